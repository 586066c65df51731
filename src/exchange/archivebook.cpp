/*
 * Derives the sheets of the archive workbook from the import field menu and from the detail pages'
 * grid descriptions, each list built once on first call into a function-local static, and converts
 * a person's status between its stored number and its word. Export and import both take their
 * columns from here, so changing the field menu or a page's grid changes what is written and what
 * is read back together.
 */
#include "exchange/archivebook.h"

#include "data/engine/valuecheck.h"
#include "data/personrecords.h"
#include "exchange/importmapping.h"
#include "records/workerpages.h"

#include <array>

namespace archivebook {

namespace {

const QString KeyCaption = QStringLiteral("工号");

/// The years the program computes from a person's dates whenever he is stored.
bool isDerived(const QString& field)
{
    // Exact, lower-case field names; these three are left out of the person sheet.
    return field == QLatin1String("age") || field == QLatin1String("workage") || field == QLatin1String("hereworkage");
}

} // namespace

const Sheet& personSheet()
{
    static const Sheet sheet = [] {
        // The person sheet's key field is ID; its columns start empty and are filled from the
        // field menu.
        Sheet person{QStringLiteral("人员"), QStringLiteral("person"), QStringLiteral("ID"), {}};
        for (const importing::MenuEntry& entry : importing::fieldMenu()) {
            // Menu entries with an empty field name no column and are skipped.
            if (!entry.field.isEmpty() && !isDerived(entry.field)) {
                person.columns.append({entry.caption, entry.field});
            }
        }
        // 备注 and 状态 always come last, after every menu field.
        person.columns.append({QStringLiteral("备注"), QStringLiteral("comments")});
        person.columns.append({QStringLiteral("状态"), StatusField});
        return person;
    }();
    return sheet;
}

const QList<Sheet>& detailSheets()
{
    // The sheets' names in the order of the detail tables (the browser's pages 1 to 7).
    static const std::array<QString, 7> names = {
        QStringLiteral("家庭成员"), QStringLiteral("工作经历"), QStringLiteral("奖惩纪录"), QStringLiteral("职称评定"),
        QStringLiteral("培训纪录"), QStringLiteral("劳动合同"), QStringLiteral("调动记录"),
    };
    static const QList<Sheet> sheets = [] {
        QList<Sheet> result;
        const QList<personrecords::DetailTable>& tables = personrecords::detailTables();
        // The loop stops at the shorter of the two lists, so a table beyond the seventh name gets
        // no sheet.
        for (int i = 0; i < tables.size() && i < int(names.size()); ++i) {
            // Each detail sheet opens with a 工号 column mapped to the table's key field; detail
            // table i is shown on browser page i + 1, hence the page number passed to description.
            Sheet sheet{names[size_t(i)], tables[i].table, tables[i].keyField, {{KeyCaption, tables[i].keyField}}};
            // The browser's grid of the page shows every field of the table but the key.
            for (const workerpages::GridColumn& column : workerpages::description(i + 1).columns) {
                sheet.columns.append({column.title, column.field});
            }
            result.append(sheet);
        }
        return result;
    }();
    return sheets;
}

QString statusText(const QVariant& status)
{
    // A null status gives an empty text, so an unset status writes an empty cell.
    if (status.isNull()) {
        return {};
    }
    switch (status.toInt()) {
    case 1:
        return QStringLiteral("在职");
    case 2:
        return QStringLiteral("离职");
    default:
        // Any other value is written as it stands: status 3 gives "3".
        return status.toString();
    }
}

QVariant statusValue(const QString& text)
{
    const QString trimmed = text.trimmed();
    // An empty or blank text gives an invalid QVariant, which the import takes as "no status
    // given".
    if (trimmed.isEmpty()) {
        return {};
    }
    if (trimmed == u"在职") {
        return 1;
    }
    if (trimmed == u"离职") {
        return 2;
    }
    // Texts are trimmed first, so " 在职 " still matches; a number such as "3" is stored as 3, while
    // a text such as "x" throws.
    bool number = false;
    const int value = trimmed.toInt(&number);
    if (!number) {
        throw engine::ValueRefused(QStringLiteral("状态只能是在职或离职"));
    }
    return value;
}

} // namespace archivebook
