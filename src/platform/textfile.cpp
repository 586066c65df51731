/*
 * Reads and writes the installation's text files. Read bytes are decoded (UTF-8 after a byte order
 * mark, GBK otherwise) and split into lines. Written lines are each encoded in GBK and ended with
 * CR LF, then handed to atomicfile. A file read with a mark is therefore written back in GBK
 * without one.
 */
#include "platform/textfile.h"

#include "platform/atomicfile.h"
#include "platform/errors.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace textfile {

QString decode(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        // The mark's three bytes are dropped before decoding.
        return QString::fromUtf8(bytes.mid(bom.size()));
    }
    QStringDecoder gbk("GBK");
    return gbk(bytes);
}

QByteArray encodeGbk(const QString& text)
{
    QStringEncoder gbk("GBK");
    return gbk(text);
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(text.mid(start, i - start));
            // CR followed by LF is one break: "a\r\nb\n" gives ["a", "b"], while "a\n\nb" keeps an
            // empty middle line.
            if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    // Text after the last break is a final line; an empty text gives no lines.
    if (start < n) {
        lines.append(text.mid(start));
    }
    return lines;
}

QByteArray joinLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += encodeGbk(line);
        // Every line, the last included, ends in CR LF.
        out += "\r\n";
    }
    return out;
}

std::optional<QStringList> readLinesIfPresent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A missing and an unreadable file alike give nothing instead of a throw.
        return std::nullopt;
    }
    return splitLines(decode(file.readAll()));
}

QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(fileFailureText(QStringLiteral("无法打开文件 %1").arg(path), file.errorString()));
    }
    return splitLines(decode(file.readAll()));
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    // atomicfile does the writing and leaves a file that already holds these bytes untouched.
    atomicfile::writeIfChanged(path, bytes);
}

void writeLines(const QString& path, const QStringList& lines)
{
    writeBytes(path, joinLines(lines));
}

} // namespace textfile
