#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <QByteArrayView>

/// The encodings of the import's text files (GBK, or UTF-8 with or without a byte order mark,
/// told apart by the bytes) and the separator choices.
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
};

/// The text of bytes in the encoding detectEncoding() finds for them.
FileText decode(const QByteArray& bytes);
/// The first lines of a file, at most about `maxBytes` of it cut after a line break, decoded as
/// decode() does; throws FileError when it cannot be read.
FileText readStart(const QString& path, qint64 maxBytes);

/// The encoding of a file from a part of it: a byte order mark means UTF-8 (`bomLength` is then
/// 3); otherwise the first 64 KiB from the first byte beyond ASCII are UTF-8 or GBK; ASCII alone
/// is GBK.
Encoding detectEncoding(QByteArrayView bytes, int* bomLength = nullptr);
/// Whether a line's bytes are text of the encoding.
LineFault lineFault(QByteArrayView line, Encoding encoding);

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

} // namespace importing
