#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

/// Which person field each column of the import's line list takes: the field menu, its availability
/// mask and the column map.
namespace importing {

/// The menu entry that clears a column's field.
constexpr int CancelTag = 99;
/// One mask position per menu entry: 30 fields and the cancel entry.
constexpr int MaskLength = 31;

struct MenuEntry
{
    int tag;
    QString caption;
    QString field; ///< the column of table person; empty for the cancel entry
};

/// The field menu in its order: 工号 (tag 1) to 职务 (tag 29), 退休类别 (tag 30), then "[取消本字段]"
/// (tag 99).
const QList<MenuEntry>& fieldMenu();
/// The field of table person a tag names; empty for any other tag.
QString fieldOfTag(int tag);
/// The tag of a menu caption, 0 when no field entry has it.
int tagOfCaption(const QString& caption);

/// A heading as it is compared with the names of fields: without letter case and blanks.
QString headingKey(const QString& text);

/// The field tags a heading may name, by headingKey: the field menu's captions, the fields' names
/// and the captions of section `export` of `iniFile` (those over a field of the menu).
QHash<QString, int> headingTags(const QString& iniFile);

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

    /// Assigns each column whose text in `headings` (column 1 first) names a field by `tags`; a field
    /// named twice goes to the first such column. Returns the columns (from 1) whose text named
    /// none; a column already assigned keeps its field.
    QList<int> assignByHeadings(const QStringList& headings, const QHash<QString, int>& tags);

    /// The menu captions by column from 1, "-" for a column without field: a saved mapping.
    QStringList captions() const;
    /// Assigns the columns from saved captions ("-" or an unknown caption leaves a column free);
    /// the columns beyond the list are left free. Every earlier assignment is cleared.
    void applyCaptions(const QStringList& captions);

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

/// Saved mappings ("保存映射"): named lists of captions in section `mappings` of
/// data/importmap.ini, for the next file with the same columns.
namespace savedmappings {

QString file();
/// The names in the order they were first saved.
QStringList names();
/// The captions saved under `name` (letter case ignored); empty for an unknown name.
QStringList captions(const QString& name);
/// Saves or replaces a mapping. Throws FileError for a name the file cannot hold (empty, or with
/// "=", "[", "]" or a line break) and when the file cannot be written.
void save(const QString& name, const QStringList& captions);

} // namespace savedmappings

} // namespace importing
