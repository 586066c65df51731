#include "exchange/importsource.h"

#include "exchange/xlsxsource.h"
#include "platform/errors.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>

namespace importing {

namespace {

constexpr qint64 BlockSize = 1024 * 1024;
/// How far a quoted field may run over line breaks before its quote counts as never closed: a
/// stray quote must not take the rest of a large file into one field.
constexpr qsizetype QuotedFieldLimit = 1024 * 1024;

const QString kUnclosedQuote = QStringLiteral("引号没有闭合");

/// How far the cutting of a row has come.
enum class State
{
    FieldStart,
    Unquoted,
    Quoted,
    QuoteInQuoted, ///< a quote inside quotes: the closing one, or the first of a doubled pair
};

/// Cuts one line of a row into `fields`, going on from `state` (a quoted field left open by the
/// line before). `strayText` tells that text followed a closing quote.
void cutLine(QStringView line, QChar separator, State& state, QString& field, QStringList& fields, bool& strayText)
{
    for (const QChar c : line) {
        switch (state) {
        case State::FieldStart:
            if (c == u'"') {
                state = State::Quoted;
            } else if (c == separator) {
                fields << QString();
            } else {
                field += c;
                state = State::Unquoted;
            }
            break;
        case State::Unquoted:
            if (c == separator) {
                fields << field;
                field.clear();
                state = State::FieldStart;
            } else {
                field += c;
            }
            break;
        case State::Quoted:
            if (c == u'"') {
                state = State::QuoteInQuoted;
            } else {
                field += c;
            }
            break;
        case State::QuoteInQuoted:
            if (c == u'"') {
                field += c;
                state = State::Quoted;
            } else if (c == separator) {
                fields << field;
                field.clear();
                state = State::FieldStart;
            } else {
                // As spreadsheet programs read it: the text is kept after the quoted part.
                field += c;
                state = State::Unquoted;
                strayText = true;
            }
            break;
        }
    }
}

/// Cuts a line without quoting at every separator into views, in the list the last row left.
void cutPlain(QStringView line, QChar separator, QList<QStringView>& fields)
{
    fields.resize(0);
    qsizetype start = 0;
    while (true) {
        const qsizetype at = line.indexOf(separator, start);
        fields.append(line.sliced(start, (at < 0 ? line.size() : at) - start));
        if (at < 0) {
            break;
        }
        start = at + 1;
    }
}

bool startsAQuotedField(QStringView line, QChar separator)
{
    // Most lines hold no quote at all: one search for the character answers them.
    if (!line.contains(u'"')) {
        return false;
    }
    if (line.startsWith(u'"')) {
        return true;
    }
    const QChar pair[] = {separator, u'"'};
    return line.contains(QStringView(pair, 2));
}

} // namespace

QStringList SourceRow::texts() const
{
    QStringList result;
    result.reserve(fields.size());
    for (const QStringView field : fields) {
        result << field.toString();
    }
    return result;
}

void SourceRow::setFields(const QStringList& values)
{
    text = values.join(QString());
    fields.resize(0);
    qsizetype at = 0;
    for (const QString& value : values) {
        fields.append(QStringView(text).sliced(at, value.size()));
        at += value.size();
    }
}

DelimitedSource::DelimitedSource(const QString& path, QChar separator)
    : m_separator(separator), m_gbk("GBK", QStringConverter::Flag::Stateless)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        throw FileError(fileFailureText(QStringLiteral("无法打开文件 %1").arg(path), file->errorString()));
    }
    m_device = std::move(file);
    start();
}

DelimitedSource::DelimitedSource(const QByteArray& bytes, QChar separator)
    : m_separator(separator), m_gbk("GBK", QStringConverter::Flag::Stateless)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_device = std::move(buffer);
    start();
}

DelimitedSource::~DelimitedSource() = default;

void DelimitedSource::start()
{
    // The encoding from the first bytes beyond ASCII: a file that is ASCII for its first
    // megabytes is read on until one comes, without keeping what was read.
    QByteArray sample = m_device->read(BlockSize);
    int bomLength = 0;
    m_encoding = detectEncoding(sample, &bomLength);
    while (bomLength == 0 && m_encoding == Encoding::Gbk && !m_device->atEnd() &&
           std::all_of(sample.cbegin(), sample.cend(), [](char c) { return (uchar(c) & 0x80) == 0; })) {
        sample = m_device->read(BlockSize);
        // A window that starts at the block: the one before was ASCII.
        m_encoding = detectEncoding(sample + m_device->peek(64 * 1024));
    }
    m_bodyStart = bomLength;
    seek(m_bodyStart);
}

void DelimitedSource::seek(qint64 position)
{
    if (position >= m_bufferStart && position <= m_bufferStart + m_buffer.size()) {
        m_at = position - m_bufferStart;
        return;
    }
    m_device->seek(position);
    m_buffer.clear();
    m_bufferStart = position;
    m_at = 0;
    m_deviceEnd = false;
}

bool DelimitedSource::fill()
{
    if (m_deviceEnd) {
        return false;
    }
    // What is left of the block moves to the front; the new block follows it.
    m_buffer.remove(0, m_at);
    m_bufferStart += m_at;
    m_at = 0;
    if (m_device->pos() != m_bufferStart + m_buffer.size()) {
        m_device->seek(m_bufferStart + m_buffer.size());
    }
    const QByteArray more = m_device->read(BlockSize);
    if (more.isEmpty()) {
        m_deviceEnd = true;
        return false;
    }
    m_buffer += more;
    return true;
}

bool DelimitedSource::readLine(QByteArrayView& line, QByteArrayView& lineBreak)
{
    qsizetype searchFrom = m_at;
    while (true) {
        const char* begin = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = searchFrom;
        while (i < size && begin[i] != '\n' && begin[i] != '\r') {
            ++i;
        }
        // A CR at the end of the block may be the first half of CR LF.
        if (i < size && !(begin[i] == '\r' && i + 1 == size && !m_deviceEnd)) {
            const qsizetype breakLength = begin[i] == '\r' && i + 1 < size && begin[i + 1] == '\n' ? 2 : 1;
            line = QByteArrayView(begin + m_at, i - m_at);
            lineBreak = QByteArrayView(begin + i, breakLength);
            m_at = i + breakLength;
            return true;
        }
        const qsizetype consumed = i - m_at;
        if (!fill()) {
            if (m_at >= m_buffer.size()) {
                return false;
            }
            // The last line, without a line break.
            line = QByteArrayView(m_buffer.constData() + m_at, m_buffer.size() - m_at);
            lineBreak = QByteArrayView();
            m_at = m_buffer.size();
            return true;
        }
        searchFrom = m_at + std::max<qsizetype>(0, consumed - 1);
    }
}

QString DelimitedSource::decodeLine(QByteArrayView line, LineFault& fault)
{
    if (m_encoding == Encoding::Gbk) {
        fault = lineFault(line, m_encoding);
        return m_gbk.decode(line);
    }
    // Decoded once: only a line whose text has a replacement character is looked at closely.
    QString text = QString::fromUtf8(line);
    fault = text.contains(QChar::ReplacementCharacter) ? lineFault(line, m_encoding) : LineFault::None;
    return text;
}

bool DelimitedSource::next(SourceRow& row)
{
    const qint64 rowStart = position();
    QByteArrayView line;
    QByteArrayView lineBreak;
    if (!readLine(line, lineBreak)) {
        return false;
    }
    row.textFault.clear();
    row.rowFault.clear();
    row.lostDigits.clear();
    LineFault fault = LineFault::None;
    const QString first = decodeLine(line, fault);
    if (fault != LineFault::None) {
        row.textFault = lineFaultText(fault, m_encoding);
    }
    if (!startsAQuotedField(first, m_separator)) {
        // No quoting on this line: cut at every separator, as always.
        row.text = first;
        cutPlain(row.text, m_separator, row.fields);
        return true;
    }

    QStringList fields;
    State state = State::FieldStart;
    QString field;
    bool strayText = false;
    cutLine(first, m_separator, state, field, fields, strayText);
    qint64 afterFirstLine = position();
    bool unclosed = false;
    while (state == State::Quoted) {
        // The quoted field goes on over the line break.
        field += QString::fromLatin1(lineBreak);
        if (field.size() > QuotedFieldLimit || !readLine(line, lineBreak)) {
            unclosed = true;
            break;
        }
        const QString more = decodeLine(line, fault);
        if (fault != LineFault::None && row.textFault.isEmpty()) {
            row.textFault = lineFaultText(fault, m_encoding);
        }
        cutLine(more, m_separator, state, field, fields, strayText);
        if (strayText) {
            // A quote closed on a later line and followed by text: more likely a stray quote than
            // a field over several lines.
            unclosed = true;
            break;
        }
    }
    if (unclosed) {
        seek(rowStart);
        readLine(line, lineBreak);
        afterFirstLine = position();
        row.setFields(decodeLine(line, fault).split(m_separator));
        row.rowFault = kUnclosedQuote;
        seek(afterFirstLine);
        return true;
    }
    fields << field;
    row.setFields(fields);
    return true;
}

bool isWorkbook(const QString& path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

std::unique_ptr<RowSource> openSource(const QString& path, QChar separator)
{
    if (isWorkbook(path)) {
        return std::make_unique<XlsxSource>(path);
    }
    return std::make_unique<DelimitedSource>(path, separator);
}

// --- the line list --------------------------------------------------------------------------

LineList::LineList(std::unique_ptr<RowSource> source, int firstRows) : m_source(std::move(source))
{
    m_readOn = m_source->position();
    m_complete = false;
    readMore(firstRows);
    if (m_positions.empty()) {
        throw FileError(QStringLiteral("该文件不存在或者不能打开，请重新选择！"));
    }
}

LineList::LineList(const QString& text, QChar separator)
    : LineList(std::make_unique<DelimitedSource>(text.toUtf8(), separator), -1)
{
}

LineList::LineList(LineList&&) noexcept = default;
LineList& LineList::operator=(LineList&&) noexcept = default;
LineList::~LineList() = default;

bool LineList::readMore(int rows)
{
    if (m_complete) {
        return false;
    }
    m_source->seek(m_readOn);
    m_cachedRow = -1;
    SourceRow row;
    for (int read = 0; rows < 0 || read < rows; ++read) {
        const qint64 at = m_source->position();
        if (!m_source->next(row)) {
            m_complete = true;
            break;
        }
        if (m_positions.empty()) {
            m_dataColumns = int(row.fields.size());
        }
        m_ticked.push_back(!m_positions.empty() && m_allTicked);
        m_positions.push_back(at);
    }
    m_readOn = m_source->position();
    return !m_complete;
}

const SourceRow& LineList::row(int row) const
{
    if (row != m_cachedRow) {
        m_source->seek(m_positions[size_t(row)]);
        m_cached = SourceRow();
        m_source->next(m_cached);
        m_cachedRow = row;
    }
    return m_cached;
}

RowSource& LineList::rewound() const
{
    m_source->seek(m_positions.front());
    m_cachedRow = -1;
    return *m_source;
}

void LineList::setAllTicked(bool ticked)
{
    std::fill(m_ticked.begin(), m_ticked.end(), ticked);
    m_allTicked = ticked;
}

} // namespace importing
