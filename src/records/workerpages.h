#pragma once

#include "data/detailpages.h"

#include <QList>
#include <QString>
#include <QStringList>

/// What the personnel browser does differently on each of its nine pages: 0 the person page,
/// 1 to 7 the detail lists, 8 the notes. One description per page, read by the browser and the
/// printing; what the data module needs of a detail page (its query, tie field and new-row
/// values) is in detailpages.
namespace workerpages {

using detailpages::ContractsPage;
using detailpages::isDetailPage;
using detailpages::NotesPage;
using detailpages::PageCount;
using detailpages::PersonPage;

/// A column of a detail page's grid, as shown and as printed.
struct GridColumn
{
    QString field;
    QString title;
    int width;
};

struct PageDescription
{
    QString caption;
    /// The add button's caption; empty for the notes page, which keeps the caption it had.
    QString addCaption;
    QString savedMessage;
    QString deleteQuestion;
    QList<GridColumn> columns;
    /// Whether a click on a column title sorts the grid.
    bool sortable = false;
    /// Whether the grid's columns keep their widths, Tab stays out of its cells and Ctrl+Delete
    /// deletes nothing: the rewards-and-punishments grid has none of the grid's own conveniences.
    bool fixedColumns = false;
    /// Whether the print buttons print the page (the card, or the grid as a table).
    bool prints = false;
    /// The title above a printed table; empty for the person page, which prints the card.
    QString printTitle;
};

/// The description of a page; a number outside 0 to 8 gives the person page's.
const PageDescription& description(int page);

/// The texts a detail grid's cell offers (合同类型 on the contracts page); empty for a free text.
QStringList cellChoices(int page, const QString& field);

/// The `where` text of the quick filter: a prefix match on field, the typed text keeping Jet's
/// wild cards (see likeLiteral, which also throws for a text that is no valid pattern). Empty text
/// gives an empty text (the macro is then cleared). On `name` (of `table`, person or addrbook) a
/// text of Latin letters also matches the names whose pinyin initials or full pinyin begin with it.
QString filterWhere(const QString& field, const QString& typed, const QString& table);

/// The sort mark of a grid's column titles: a click cycles none → ascending → descending → none,
/// and marking one column removes the marks of the others.
class SortCycle
{
public:
    enum class Mark
    {
        None,
        Ascending,
        Descending
    };

    /// Applies a click on a title; returns the new order text ("field" or "field DESC"), or an
    /// empty text when the click removed the mark (the list then keeps its order).
    QString click(int column, const QString& field);

    Mark mark() const { return m_mark; }

private:
    int m_column = -1;
    Mark m_mark = Mark::None;
};

} // namespace workerpages
