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

/// Valid UTF-8 throughout. A decoded line without a replacement character is; a decoder that
/// reports its errors is asked only for lines that have one.
bool isUtf8(QByteArrayView bytes)
{
    if (!QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter)) {
        return true;
    }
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

} // namespace

LineFault lineFault(QByteArrayView line, Encoding encoding)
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

Encoding detectEncoding(QByteArrayView bytes, int* bomLength)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bomLength != nullptr) {
        *bomLength = 0;
    }
    if (bytes.startsWith(bom)) {
        if (bomLength != nullptr) {
            *bomLength = int(bom.size());
        }
        return Encoding::Utf8Bom;
    }
    const auto beyond = std::find_if(bytes.cbegin(), bytes.cend(), [](char c) { return (uchar(c) & 0x80) != 0; });
    if (beyond == bytes.cend()) {
        return Encoding::Gbk;
    }
    // Spreadsheet programs write UTF-8 without the mark; a window of text tells it from GBK, whose
    // Chinese is hardly ever valid UTF-8 for long. A character cut at the window's end is left out.
    QByteArrayView window = bytes.sliced(beyond - bytes.cbegin());
    window = window.first(std::min<qsizetype>(window.size(), 64 * 1024));
    qsizetype end = window.size();
    for (qsizetype back = 1; back <= 3 && back <= window.size(); ++back) {
        const uchar c = uchar(window[window.size() - back]);
        if ((c & 0xC0) == 0xC0) {
            end = window.size() - back; // the lead byte of a character the window cuts
            break;
        }
        if ((c & 0xC0) != 0x80) {
            break;
        }
    }
    return isUtf8(window.first(end)) ? Encoding::Utf8 : Encoding::Gbk;
}

FileText decode(const QByteArray& bytes)
{
    int bomLength = 0;
    const Encoding encoding = detectEncoding(bytes, &bomLength);
    const QByteArrayView body = QByteArrayView(bytes).sliced(bomLength);
    const QString text = encoding == Encoding::Gbk ? textfile::decode(body.toByteArray()) : QString::fromUtf8(body);
    return {text, encoding};
}

FileText readStart(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(fileFailureText(QStringLiteral("无法打开文件 %1").arg(path), file.errorString()));
    }
    QByteArray bytes = file.read(maxBytes);
    if (!file.atEnd()) {
        // Whole lines only: a line cut in the middle could also cut a character.
        const qsizetype lastBreak = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        if (lastBreak > 0) {
            bytes.truncate(lastBreak + 1);
        }
    }
    return decode(bytes);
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

} // namespace importing
