#include "exchange/importfile.h"

#include "platform/errors.h"
#include "platform/textfile.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>

namespace importing {

QString encodingName(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Utf8:
        return QStringLiteral("UTF-8");
    case Encoding::Utf8Bom:
        return QStringLiteral("UTF-8（带BOM）");
    case Encoding::Gbk:
        break;
    }
    return QStringLiteral("GBK");
}

namespace {

bool isAscii(QByteArrayView bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (uchar(c) & 0x80) == 0; });
}

bool isUtf8(QByteArrayView bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return !utf8.hasError();
}

/// GBK's structure: ASCII and 0x80 alone, any other byte beyond ASCII leads a pair whose second
/// byte is 0x40 to 0xFE but not 0x7F.
bool isGbk(QByteArrayView bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar lead = uchar(bytes[i]);
        if (lead <= 0x80) {
            continue;
        }
        if (lead == 0xFF || i + 1 == bytes.size()) {
            return false;
        }
        const uchar trail = uchar(bytes[++i]);
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) {
            return false;
        }
    }
    return true;
}

LineFault faultOf(QByteArrayView line, Encoding encoding)
{
    if (isAscii(line)) {
        return LineFault::None;
    }
    if (encoding != Encoding::Gbk) {
        return isUtf8(line) ? LineFault::None : LineFault::NotInEncoding;
    }
    if (!isGbk(line)) {
        return LineFault::NotInEncoding;
    }
    return isUtf8(line) ? LineFault::LooksUtf8 : LineFault::None;
}

/// The faults of the lines, cut at CR, LF or CR LF as textfile::splitLines cuts the text: neither
/// encoding has those bytes inside a character.
std::vector<LineFault> lineFaults(QByteArrayView bytes, Encoding encoding)
{
    std::vector<LineFault> faults;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            faults.push_back(faultOf(bytes.sliced(start, i - start), encoding));
            if (c == '\r' && i + 1 < n && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    if (start < n) {
        faults.push_back(faultOf(bytes.sliced(start), encoding));
    }
    return faults;
}

} // namespace

QString lineFaultText(LineFault fault, Encoding encoding)
{
    switch (fault) {
    case LineFault::NotInEncoding:
        return QStringLiteral("不是%1编码")
            .arg(encoding == Encoding::Gbk ? QStringLiteral("GBK") : QStringLiteral("UTF-8"));
    case LineFault::LooksUtf8:
        return QStringLiteral("疑为UTF-8编码");
    case LineFault::None:
        break;
    }
    return {};
}

FileText decode(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        const QByteArrayView body = QByteArrayView(bytes).sliced(bom.size());
        return {QString::fromUtf8(body), Encoding::Utf8Bom, lineFaults(body, Encoding::Utf8Bom)};
    }
    if (!isAscii(bytes)) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        if (!utf8.hasError()) {
            // Valid throughout: no line has a fault.
            return {text, Encoding::Utf8, {}};
        }
    }
    return {textfile::decode(bytes), Encoding::Gbk, lineFaults(bytes, Encoding::Gbk)};
}

FileText readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(fileFailureText(QStringLiteral("无法打开文件 %1").arg(path), file.errorString()));
    }
    return decode(file.readAll());
}

QChar separatorChar(Separator choice, const QString& otherText)
{
    switch (choice) {
    case Separator::Semicolon:
        return u';';
    case Separator::Blank:
        return u' ';
    case Separator::Tab:
        return u'\t';
    case Separator::Other:
        return otherText.isEmpty() ? QChar(u',') : otherText.front();
    case Separator::Comma:
        break;
    }
    return u',';
}

LineList::LineList(const QString& text, QChar separator)
    : m_lines(textfile::splitLines(text)), m_ticked(size_t(m_lines.size()), true), m_separator(separator)
{
    if (m_lines.isEmpty()) {
        throw FileError(QStringLiteral("该文件不存在或者不能打开，请重新选择！"));
    }
    m_ticked.front() = false;
    m_dataColumns = int(m_lines.front().count(separator)) + 1;
}

LineList::LineList(const FileText& file, QChar separator) : LineList(file.text, separator)
{
    m_faults = file.lineFaults;
    m_encoding = file.encoding;
}

QStringList LineList::fields(int row) const
{
    return m_lines.at(row).split(m_separator);
}

QList<QStringView> LineList::fieldViews(int row) const
{
    return QStringView(m_lines.at(row)).split(m_separator);
}

void LineList::setAllTicked(bool ticked)
{
    std::fill(m_ticked.begin(), m_ticked.end(), ticked);
}

} // namespace importing
