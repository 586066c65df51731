#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <vector>

/// The import wizard's source file: its text (GBK, or UTF-8 with or without a byte order mark,
/// told apart by the bytes) and its lines cut into fields at one separator character.
namespace importing {

enum class Encoding
{
    Gbk,
    Utf8,
    Utf8Bom,
};

/// "GBK", "UTF-8" or "UTF-8（带BOM）", as the preview names it.
QString encodingName(Encoding encoding);

/// Whether a line's bytes are text of the file's encoding.
enum class LineFault
{
    None,
    NotInEncoding, ///< a byte sequence the encoding does not have
    LooksUtf8,     ///< in a GBK file, a line beyond ASCII that is valid UTF-8: most UTF-8 Chinese
                   ///< is also valid GBK, and would be stored as other characters
};

/// The reason a field of a line with that fault is refused ("" for None).
QString lineFaultText(LineFault fault, Encoding encoding);

struct FileText
{
    QString text;
    Encoding encoding = Encoding::Gbk;
    /// One per line of `text`, in the order LineList cuts them.
    std::vector<LineFault> lineFaults;
};

/// A byte order mark means UTF-8; bytes that are valid UTF-8 with at least one character beyond
/// ASCII are UTF-8 (spreadsheet programs write it without the mark); anything else is GBK. Each
/// line is checked against the encoding chosen.
FileText decode(const QByteArray& bytes);
/// Reads and decodes a file; throws FileError when it cannot be read.
FileText readFile(const QString& path);

/// The separator choices of page 1, in their order.
enum class Separator
{
    Comma,
    Semicolon,
    Blank,
    Tab,
    Other,
};

/// The separator character: "其他" takes the first character of its box, an empty box the comma.
QChar separatorChar(Separator choice, const QString& otherText);

/// The parsed file: one row per line of the file, in file order, each with its tick. Fields are the
/// texts between separators (no quoting: quotes stay in the values and a separator inside them still
/// cuts); the number of data columns is the first line's separators plus one.
class LineList
{
public:
    LineList() = default;
    /// Throws FileError "该文件不存在或者不能打开，请重新选择！" for a text without lines: there
    /// is no first line to count the columns by. Every line but the first (commonly the headings)
    /// is ticked.
    LineList(const QString& text, QChar separator);
    /// The same for a file's text, keeping the faults of its lines.
    LineList(const FileText& file, QChar separator);

    int rowCount() const { return int(m_lines.size()); }
    int dataColumns() const { return m_dataColumns; }
    QChar separator() const { return m_separator; }

    /// The fields of a row, all of them (also those beyond the data columns).
    QStringList fields(int row) const;
    /// The same as views into the list's text, valid while the list is.
    QList<QStringView> fieldViews(int row) const;

    /// The fault of a row's line (None for a list made from a plain text).
    LineFault fault(int row) const { return size_t(row) < m_faults.size() ? m_faults[size_t(row)] : LineFault::None; }
    Encoding encoding() const { return m_encoding; }

    bool ticked(int row) const { return m_ticked[size_t(row)]; }
    void setTicked(int row, bool ticked) { m_ticked[size_t(row)] = ticked; }
    void setAllTicked(bool ticked);

private:
    QStringList m_lines;
    std::vector<bool> m_ticked;
    std::vector<LineFault> m_faults;
    Encoding m_encoding = Encoding::Gbk;
    QChar m_separator = u',';
    int m_dataColumns = 0;
};

} // namespace importing
