#pragma once

#include "data/personrecords.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

class Tdm;

namespace engine {
class Query;
}

/// The personnel browser's nine pages as the data module knows them: 0 the person page, 1 to 7
/// the detail lists, 8 the notes. A detail page shows the rows of one detail table that belong to
/// the current person, through one of the data module's queries. How the browser lays a page out
/// (captions, columns, printing) lives with the browser in workerpages.
namespace detailpages {

constexpr int PersonPage = 0;
constexpr int ContractsPage = 6;
constexpr int NotesPage = 8;
constexpr int PageCount = 9;

bool isDetailPage(int page);

/// A value a new detail row starts with (besides its tie field): the text, or today's date.
struct NewRowValue
{
    QString field;
    QString text;
    bool today = false;
};

/// What the data module needs of a detail page.
struct DetailPage
{
    /// The page's table and the field of a row that holds its person's key (its tie field).
    personrecords::DetailTable table;
    /// The data module's query of the page.
    engine::Query* Tdm::*query = nullptr;
    QList<NewRowValue> newRow;
};

/// The facts of a detail page; null for the person and notes pages and for numbers outside 0 to 8.
const DetailPage* detailPage(int page);

/// The field of a detail row that holds its person's key: "ID" or "person_id"; empty for a page
/// without detail query.
QString tieField(int page);

/// The values a new detail row of the page starts with, today's date filled in.
QList<QPair<QString, QString>> newRowDefaults(int page, const QDate& today);

} // namespace detailpages
