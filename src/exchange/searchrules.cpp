#include "exchange/searchrules.h"

#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/query.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "report/datasetrows.h"
#include "report/tablereport.h"

namespace searchrules {

namespace {

const QString kWhere = QStringLiteral("where");

} // namespace

SearchOutcome search(engine::Query& persons, const QList<findconditions::Input>& inputs, bool exact,
                     interaction::Interaction& ui)
{
    QString condition;
    try {
        condition = findconditions::conditionText(inputs, exact);
    } catch (const findconditions::AgeError&) {
        // As a failed reopening would leave it, but without the text ever reaching the database.
        persons.close();
        ui.ShowError(kConditionError);
        return SearchOutcome::Failed;
    } catch (const RosterError& e) {
        ui.ShowError(e.message());
        return SearchOutcome::Refused;
    }
    const QString where = findconditions::whereValue(condition);
    if (where.isEmpty()) {
        return SearchOutcome::Untouched;
    }
    try {
        persons.close();
        persons.setMacro(kWhere, where);
        persons.open();
    } catch (const std::exception& e) {
        showFailure(ui, e, kConditionError, "search");
        return SearchOutcome::Failed;
    }
    return SearchOutcome::Searched;
}

QString resultLine(const engine::Query& persons)
{
    if (persons.active() && persons.hasUnreadKeys()) {
        // The count would read every key first; the rows read so far are enough to paint.
        return QStringLiteral("已找到  ") + QString::number(persons.loadedRowCount()) + QStringLiteral("  条记录…");
    }
    const int count = persons.active() ? persons.recordCount() : 0;
    if (count <= 0) {
        return kNoneFound;
    }
    return QStringLiteral("找到  ") + QString::number(count) + QStringLiteral("  条记录!  双击可以查看更详细信息。");
}

bool readFurther(engine::Query& persons)
{
    if (!persons.active() || !persons.hasUnreadKeys()) {
        return false;
    }
    persons.readMoreKeys();
    return persons.hasUnreadKeys();
}

void showAll(engine::Query& persons, interaction::Interaction& ui)
{
    try {
        if (persons.active()) {
            persons.close();
        }
        persons.clearMacro(kWhere);
        persons.open();
    } catch (const std::exception& e) {
        showFailure(ui, e, kConditionError, "showing every person");
    }
}

void closeSearch(engine::Query& persons, interaction::Interaction& ui)
{
    try {
        persons.close();
        persons.clearMacro(kWhere);
    } catch (const std::exception& e) {
        showFailure(ui, e, kConditionError, "closing the search");
    }
}

QString deletingText(int i)
{
    return QStringLiteral("正在删除第") + QString::number(i) + QStringLiteral("条记录");
}

QString deleteFailedText(int i)
{
    return QStringLiteral("删除第") + QString::number(i) + QStringLiteral("条记录时出错");
}

DeleteOutcome deleteFound(Tdm& dm, interaction::Interaction& ui, const std::function<void(const QString&)>& status)
{
    // A guest may look things up, not delete every found person.
    if (dm.refusesGuest()) {
        return DeleteOutcome::Nothing;
    }
    engine::Query& persons = *dm.personquery;
    if (!persons.active() || persons.isEmpty()) {
        return DeleteOutcome::Nothing;
    }
    persons.first();
    if (!ui.AskYesNo(QStringLiteral("真的要删除查询到的所有记录吗？"))) {
        return DeleteOutcome::Nothing;
    }
    status(kDeleteStarted);
    const int count = persons.recordCount();
    // One transaction: 10 000 deletions take seconds instead of one disk sync each. What was
    // deleted before a failure stays deleted: the transaction is committed at the failure too.
    engine::Transaction transaction(*persons.database());
    for (int i = 0; i < count; ++i) {
        try {
            persons.remove();
        } catch (const std::exception&) {
            transaction.commit();
            status(deleteFailedText(i));
            return DeleteOutcome::Stopped;
        }
        status(deletingText(i));
    }
    transaction.commit();
    status(kDeleteDone);
    return DeleteOutcome::Deleted;
}

std::unique_ptr<report::Report> foundList(engine::Query& persons, const QDate& printDate)
{
    report::TableFrame frame;
    frame.title = QStringLiteral("人事档案查询明晰表");
    frame.titlePoints = 16;
    frame.ruleLength = 60;
    frame.note = QStringLiteral("打印日期：") + printDate.toString(QStringLiteral("yyyy-MM-dd"));
    frame.footerCentre = QStringLiteral("第") + report::PageToken + QStringLiteral("页");
    // No layout prescribes these widths: the columns share the page by what they hold.
    frame.columnsFromContent = true;

    const struct
    {
        const char* title;
        const char* field;
        double width;
    } columns[] = {{"工号", "id", 70},    {"姓名", "name", 80},    {"性别", "sex", 40},           {"年龄", "age", 40},
                   {"部门", "dept", 150}, {"籍贯", "native", 150}, {"入本单位时间", "date2", 110}};
    QList<report::TableColumn> tableColumns;
    QStringList fields;
    for (const auto& column : columns) {
        tableColumns.append({QString::fromUtf8(column.title), column.width});
        fields << QString::fromLatin1(column.field);
    }
    // The whole set, first to last, whatever range the browser's own printing used last.
    report::TableRows rows = persons.active() ? report::datasetRows(persons, fields) : report::TableRows{};
    return std::make_unique<report::TableReport>(frame, tableColumns, rows);
}

} // namespace searchrules
