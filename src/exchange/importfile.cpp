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

FileText decode(const QByteArray& bytes)
{
    static const QByteArray bom("\xEF\xBB\xBF");
    if (bytes.startsWith(bom)) {
        return {QString::fromUtf8(bytes.mid(bom.size())), Encoding::Utf8Bom};
    }
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return (uchar(c) & 0x80) == 0; });
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString text = utf8(bytes);
        if (!utf8.hasError()) {
            return {text, Encoding::Utf8};
        }
    }
    return {textfile::decode(bytes), Encoding::Gbk};
}

FileText readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(QStringLiteral("无法打开文件 %1：%2").arg(path, file.errorString()));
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
