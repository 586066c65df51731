/*
 * Maps the personnel browser's detail pages, 1 to 7, to their detail table, the data module's
 * query member and the values a new row starts with. The public lookups go through one static
 * table and give null, an empty field or no values for any other page number.
 */
#include "data/detailpages.h"

#include "data/dmunit.h"

#include <array>

namespace detailpages {
namespace {

// Pages 1 to 7: NotesPage 8 minus 1 gives seven entries.
constexpr std::size_t DetailCount = NotesPage - 1;

/// Pages 1 to 7 in the order of the detail tables, which is the order of the browser's pages.
const std::array<DetailPage, DetailCount>& pages()
{
    const QList<personrecords::DetailTable>& tables = personrecords::detailTables();
    // Built once, on the first call, from the detail tables; the entry of page p sits at index p -
    // 1.
    static const std::array<DetailPage, DetailCount> table{{
        {tables.at(0), &Tdm::familyquery, {{"name", QStringLiteral("新成员")}}},
        {tables.at(1), &Tdm::histquery, {{"date1", QString(), true}, {"date2", QString(), true}}},
        {tables.at(2), &Tdm::honorquery, {{"sorts", QStringLiteral("新类别")}}},
        {tables.at(3), &Tdm::assessquery, {{"tech", QStringLiteral("新建资格名")}}},
        {tables.at(4), &Tdm::trainquery, {{"mode", QStringLiteral("新建培训")}}},
        {tables.at(5), &Tdm::contractquery, {{"contract_no", QStringLiteral("新建合同")}}},
        {tables.at(6), &Tdm::redeployquery, {}},
    }};
    return table;
}

} // namespace

bool isDetailPage(int page)
{
    return page > PersonPage && page < NotesPage;
}

const DetailPage* detailPage(int page)
{
    // For example page 3 reads index 2, the honor entry.
    return isDetailPage(page) ? &pages()[std::size_t(page - 1)] : nullptr;
}

QString tieField(int page)
{
    const DetailPage* facts = detailPage(page);
    return facts ? facts->table.keyField : QString();
}

QList<QPair<QString, QString>> newRowDefaults(int page, const QDate& today)
{
    QList<QPair<QString, QString>> values;
    if (const DetailPage* facts = detailPage(page)) {
        for (const NewRowValue& value : facts->newRow) {
            // A value marked today takes the given date as yyyy-MM-dd, as the history page does
            // for date1 and date2.
            values.append({value.field, value.today ? today.toString(QStringLiteral("yyyy-MM-dd")) : value.text});
        }
    }
    return values;
}

} // namespace detailpages
