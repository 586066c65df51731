#pragma once

#include <QList>
#include <QString>

#include <vector>

/// Which person field each column of the import's line list takes: the field menu, its availability
/// mask and the column map.
namespace importing {

/// The menu entry that clears a column's field.
constexpr int CancelTag = 99;
/// One mask position per menu entry: 29 fields and the cancel entry.
constexpr int MaskLength = 30;

struct MenuEntry
{
    int tag;
    QString caption;
    QString field; ///< the column of table person; empty for the cancel entry
};

/// The field menu in its order: 工号 (tag 1) to 职务 (tag 29), then "[取消本字段]" (tag 99).
const QList<MenuEntry>& fieldMenu();
/// The field of table person a tag names; empty for any other tag.
QString fieldOfTag(int tag);
/// The tag of a menu caption, 0 when no field entry has it.
int tagOfCaption(const QString& caption);

/// The assignment of fields to the columns of one parsed file. Column 0 is "序号" and never takes a
/// field; a column counts as assigned while it shows a heading, the caption of its field's entry.
/// The mask has a "T" for each menu entry still offered and an "F" for each field a column has
/// taken.
class ColumnMap
{
public:
    /// After a parse: `columns` columns including "序号", none assigned, every field offered.
    void reset(int columns);

    int columnCount() const { return int(m_tags.size()); }
    /// The caption of the column's field; empty when it has none.
    QString heading(int column) const;
    bool isAssigned(int column) const;
    /// The tag of an assigned column; 0 for a column without field.
    int tagOf(int column) const { return m_tags[size_t(column)]; }

    const QString& mask() const { return m_mask; }
    /// Whether the menu offers the entry at `position` (1 to 30).
    bool offered(int position) const { return m_mask.at(position - 1) == u'T'; }
    /// Both 工号 and 姓名 are taken by a column.
    bool idAndNameAssigned() const { return !offered(1) && !offered(2); }

    /// The menu's choice for a column: a field's tag takes the field (offering the column's previous
    /// one again), CancelTag clears the column. A tag the menu does not offer, and column 0, change
    /// nothing; false then.
    bool choose(int column, int tag);

    /// Sets the mask from the headings shown (the wizard shown again keeps its headings).
    void rebuildMask();

    struct Assigned
    {
        int column;
        QString heading;
        QString field;
    };
    /// The assigned columns in column order.
    QList<Assigned> assigned() const;

private:
    void toggle(int tag);

    QString m_mask = QString(MaskLength, u'T');
    std::vector<int> m_tags; ///< by column; 0 for a column without field
};

} // namespace importing
