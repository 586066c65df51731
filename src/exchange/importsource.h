#pragma once

#include "exchange/importfile.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

#include <memory>
#include <vector>

/// The rows an import reads, from whatever kind of file: the preview, the column map, the checks
/// and the report see only rows of fields, so a new kind of file is one more RowSource.
namespace importing {

/// One row of a source.
struct SourceRow
{
    /// The fields, as views into `text`: a large file's rows are cut without a string per field.
    /// A copy of the row keeps the text its views point into.
    QList<QStringView> fields;
    QString text; ///< holds the characters of the fields
    /// Why every field beyond ASCII is refused: the line's bytes are not text of the file's
    /// encoding (empty when they are).
    QString textFault;
    /// Why the whole row is refused (a quote that never closes); its fields are then its first
    /// line cut at every separator, as a file without quoting is cut.
    QString rowFault;
    /// Per field, whether it came from a number of more than 15 significant digits: a
    /// spreadsheet program keeps 15, so the digits beyond are not the ones typed. Empty for text.
    QList<bool> lostDigits;

    /// The fields as texts.
    QStringList texts() const;
    /// Makes `values` the fields.
    void setFields(const QStringList& values);
};

/// Rows in file order, read one at a time so that a file of any size is held only a block at a time.
class RowSource
{
public:
    virtual ~RowSource() = default;
    /// The next row into `row`; false after the last one.
    virtual bool next(SourceRow& row) = 0;
    /// Where the next row starts: seek() with it reads that row again.
    virtual qint64 position() const = 0;
    virtual void seek(qint64 position) = 0;
    /// What the preview says of the file: its encoding, or that it is a workbook.
    virtual QString kindName() const = 0;
};

/// Delimited text as spreadsheet programs write it. A field that starts with a double quote runs
/// to the next single double quote: it may hold the separator, doubled quotes (one quote each)
/// and line breaks, and its quotes are removed. Any other field is the text between separators,
/// quotes included, so a file without a quote at the start of a field is cut exactly at every
/// separator. A quote that does not close on its line and is not closed properly on a later one
/// (at the end of the file, after 1 MiB, or by a closing quote followed by more text) makes its
/// first line a failed row; reading goes on at the line after it.
///
/// A small state machine rather than Debian's libcsv: the reader has to know the byte span of
/// each line (the encoding checks and the seek of the line list work on lines), to resume at the
/// next line after an unclosed quote, and to leave quote-less lines as they always were; libcsv
/// hands out fields only and would need all three rebuilt around it.
class DelimitedSource : public RowSource
{
public:
    /// Reads a file; throws FileError when it cannot be opened.
    DelimitedSource(const QString& path, QChar separator);
    /// Reads bytes held in memory.
    DelimitedSource(const QByteArray& bytes, QChar separator);
    ~DelimitedSource() override;

    bool next(SourceRow& row) override;
    qint64 position() const override { return m_bufferStart + m_at; }
    void seek(qint64 position) override;
    QString kindName() const override { return encodingName(m_encoding); }
    Encoding encoding() const { return m_encoding; }

private:
    void start();
    /// The next line's bytes without its line break, and that line break; false at the end.
    bool readLine(QByteArrayView& line, QByteArrayView& lineBreak);
    bool fill();
    QString decodeLine(QByteArrayView line, LineFault& fault);

    std::unique_ptr<QIODevice> m_device;
    QChar m_separator;
    Encoding m_encoding = Encoding::Gbk;
    qint64 m_bodyStart = 0; ///< after a byte order mark
    QByteArray m_buffer;
    qsizetype m_at = 0;
    qint64 m_bufferStart = 0; ///< the file offset of m_buffer's first byte
    bool m_deviceEnd = false;
    QStringDecoder m_gbk;
};

/// The source for a file by its name: "*.xlsx" is the first worksheet of an Excel workbook (the
/// separator plays no part), anything else delimited text. Throws FileError when it cannot be read.
std::unique_ptr<RowSource> openSource(const QString& path, QChar separator);

/// Whether a file name is an Excel workbook's.
bool isWorkbook(const QString& path);

/// The wizard's line list over a source: one entry per row, in file order, each with its tick. Rows
/// are read in portions (the first at once, the rest as the wizard finds time), and only where each
/// row starts is kept: a shown row is read again from the source. The number of data columns is the
/// first row's number of fields.
class LineList
{
public:
    LineList() = default;
    /// Reads the first portion of rows. Throws FileError "该文件不存在或者不能打开，请重新选择！"
    /// for a source without rows: there is no first row to count the columns by. Every row but the
    /// first (commonly the headings) is ticked.
    explicit LineList(std::unique_ptr<RowSource> source, int firstRows = FirstPortion);
    /// Every row of a text, cut at `separator`.
    LineList(const QString& text, QChar separator);
    LineList(LineList&&) noexcept;
    LineList& operator=(LineList&&) noexcept;
    ~LineList();

    static constexpr int FirstPortion = 1000;

    /// Reads up to `rows` more rows (every one when negative); false once every row is read.
    bool readMore(int rows);
    bool complete() const { return m_complete; }

    /// The rows read so far.
    int rowCount() const { return int(m_positions.size()); }
    int dataColumns() const { return m_dataColumns; }

    /// A row read so far, read again from the source; valid until the next call.
    const SourceRow& row(int row) const;
    /// Its fields, all of them (also those beyond the data columns).
    QStringList fields(int row) const { return this->row(row).texts(); }

    /// A row's tick; a row not read yet has the tick 全选 or 全不选 gave last (ticked at first).
    bool ticked(int row) const { return size_t(row) < m_ticked.size() ? bool(m_ticked[size_t(row)]) : m_allTicked; }
    void setTicked(int row, bool ticked) { m_ticked[size_t(row)] = ticked; }
    void setAllTicked(bool ticked);

    /// The source at its first row, for a run that reads the rows once more.
    RowSource& rewound() const;

private:
    std::unique_ptr<RowSource> m_source;
    std::vector<qint64> m_positions;
    std::vector<bool> m_ticked;
    qint64 m_readOn = 0; ///< where the next portion starts
    bool m_complete = true;
    bool m_allTicked = true; ///< the tick of rows still unread, after 全选 or 全不选
    int m_dataColumns = 0;
    mutable int m_cachedRow = -1;
    mutable SourceRow m_cached;
};

} // namespace importing
