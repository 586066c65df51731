/*
 * Builds the printed person reports: one table per detail page of a person, laid out from that
 * page's grid columns, and person cards. A full card set also carries those tables after each
 * card. personRows reads a page's rows for one person through a new query. That query copies the
 * shown page's SQL and order but narrows its where macro to the person, so the page's own query is
 * not moved or refiltered.
 */
#include "records/personprint.h"

#include "data/detailpages.h"
#include "data/dmunit.h"
#include "data/engine/query.h"
#include "records/cardreport.h"
#include "records/workerpages.h"
#include "report/datasetrows.h"

namespace personprint {

namespace {

// Quotes a text as a string literal by doubling each inner quote, so ab"c becomes "ab""c".
QString jetString(const QString& text)
{
    return u'"' + QString(text).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QStringList gridFields(int page)
{
    QStringList fields;
    for (const workerpages::GridColumn& column : workerpages::description(page).columns) {
        fields << column.field;
    }
    return fields;
}

} // namespace

std::unique_ptr<report::TableReport> detailTable(int page, const QString& personId, const QString& name,
                                                 report::TableRows rows, const QDate& printDate)
{
    report::TableFrame frame;
    frame.title = workerpages::description(page).printTitle;
    frame.ruleLength = 29;
    frame.headerLeft = QStringLiteral("编号: ") + personId + QStringLiteral("    姓名: ") + name;
    frame.footerRight = QStringLiteral("打印日期:") + printDate.toString(QStringLiteral("yyyy-MM-dd"));
    QList<report::TableColumn> columns;
    for (const workerpages::GridColumn& column : workerpages::description(page).columns) {
        columns.append({column.title, double(column.width)});
    }
    return std::make_unique<report::TableReport>(frame, columns, std::move(rows));
}

report::TableRows shownRows(engine::Query& detail, int page)
{
    return report::datasetRows(detail, gridFields(page));
}

report::TableRows personRows(Tdm& dm, int page, const QString& personId)
{
    // The shown query is only read for its SQL and its order macro. The copy has its own cursor
    // and is handed over to datasetRows with the field list.
    const engine::Query& shown = *dm.detailQuery(page);
    auto query = std::make_shared<engine::Query>(dm.db);
    query->setSql(shown.sql());
    query->defineMacro(QStringLiteral("where"), {});
    query->setMacro(QStringLiteral("where"), QStringLiteral("WHERE ") + detailpages::tieField(page) +
                                                 QStringLiteral(" = ") + jetString(personId));
    query->defineMacro(QStringLiteral("order"), shown.macro(QStringLiteral("order")));
    query->open();
    return report::datasetRows(std::move(query), gridFields(page));
}

void selectPerson(engine::Query& persons, const QString& personId)
{
    // Closing first lets the where macro change before reopening. The filter is switched off so
    // nothing but the where clause decides which row shows.
    persons.close();
    persons.setFiltered(false);
    persons.setMacro(QStringLiteral("where"), QStringLiteral("WHERE ID = ") + jetString(personId));
    persons.open();
}

std::unique_ptr<report::Report> cards(Tdm& dm, report::Range range, const QDate& printDate, bool full)
{
    auto report = std::make_unique<CardReport>(*dm.personquery, range, printDate);
    if (full) {
        // The appendix keeps dm by reference and printDate by value, so dm must outlive the
        // painting of the report.
        report->setAppendix([&dm, printDate](report::Canvas& canvas, const QString& id, const QString& name) {
            for (int page = 0; page < workerpages::PageCount; ++page) {
                if (!workerpages::isDetailPage(page) || !workerpages::description(page).prints) {
                    continue;
                }
                report::TableRows rows = personRows(dm, page, id);
                // A page without rows for this person prints nothing, not an empty table.
                if (rows.count > 0) {
                    detailTable(page, id, name, std::move(rows), printDate)->paint(canvas);
                }
            }
        });
    }
    return report;
}

} // namespace personprint
