#include "exchange/xlsxreader.h"

#include "platform/errors.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace importing {

namespace {

/// The widest sheet a spreadsheet program writes; a reference beyond it is a damaged file, not a
/// reason to build a row of millions of fields.
constexpr int ColumnLimit = 16384;
/// The significant digits a spreadsheet keeps of a number.
constexpr int KeptDigits = 15;

/// One member of the archive, read as it is inflated.
class ZipEntryDevice : public QIODevice
{
public:
    explicit ZipEntryDevice(zip_file_t* file) : m_file(file) { open(QIODevice::ReadOnly); }
    ~ZipEntryDevice() override { zip_fclose(m_file); }
    ZipEntryDevice(const ZipEntryDevice&) = delete;
    ZipEntryDevice& operator=(const ZipEntryDevice&) = delete;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const zip_int64_t read = zip_fread(m_file, data, zip_uint64_t(maxSize));
        if (read < 0) {
            setErrorString(QString::fromLocal8Bit(zip_file_strerror(m_file)));
            return -1;
        }
        return read;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file_t* m_file;
};

/// An archive member and the XML reader over it.
struct XmlPart
{
    std::unique_ptr<ZipEntryDevice> device;
    QXmlStreamReader xml;
};

bool isElement(const QXmlStreamReader& xml, QLatin1String name)
{
    return xml.isStartElement() && xml.name() == name;
}

/// The value of a relationship id attribute (r:id), whatever prefix the file gives its namespace.
QString relationshipId(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty()) {
            return attribute.value().toString();
        }
    }
    return {};
}

/// A relationship's target as an archive name, relative to the folder of the part that names it.
QString resolveTarget(const QString& baseFolder, const QString& target)
{
    if (target.startsWith(QLatin1Char('/'))) {
        return target.mid(1);
    }
    return QDir::cleanPath(baseFolder.isEmpty() ? target : baseFolder + QLatin1Char('/') + target);
}

/// A text with the escapes of characters XML cannot hold resolved: _xHHHH_ is the UTF-16 unit
/// HHHH (a carriage return is written _x000D_, an underscore before such a pattern _x005F_).
QString unescapeXstring(const QString& text)
{
    if (!text.contains(QLatin1String("_x"))) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        bool ok = false;
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && text[i + 6] == u'_') {
            const ushort unit = QStringView(text).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                result += QChar(unit);
                i += 6;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

/// The texts of a string item (<si> or <is>): its <t> elements, rich-text runs included, the
/// phonetic guides (<rPh>) left out. The reader stands on the item's start and ends on its end.
QString stringItem(QXmlStreamReader& xml)
{
    QString text;
    const QString item = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t")) {
                const QString part = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                if (phonetic == 0) {
                    text += unescapeXstring(part);
                }
            }
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (xml.name() == item) {
                break;
            }
        }
    }
    return text;
}

/// The zero-based column of a cell reference ("AB12" → 27); -1 when it has no letters.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') {
            break;
        }
        column = column * 26 + (u - u'A' + 1);
        if (column > ColumnLimit) {
            return ColumnLimit;
        }
        ++letters;
    }
    return letters == 0 ? -1 : column - 1;
}

} // namespace

struct XlsxReader::Workbook
{
    zip_t* archive = nullptr;
    QString folder; ///< the folder of the workbook part, which its relationships are relative to
    QStringList sheetNames;
    QStringList sheetParts;
    QStringList sharedStrings;
    std::vector<bool> dateStyles; ///< per cell style (xf) index: its number format shows a date
    bool date1904 = false;

    ~Workbook()
    {
        if (archive != nullptr) {
            zip_discard(archive);
        }
    }

    /// The member's reader, or null when the archive has no such member.
    std::unique_ptr<XmlPart> part(const QString& name) const
    {
        const QByteArray utf8 = name.toUtf8();
        zip_file_t* file = zip_fopen(archive, utf8.constData(), ZIP_FL_NOCASE);
        if (file == nullptr) {
            return nullptr;
        }
        auto result = std::make_unique<XmlPart>();
        result->device = std::make_unique<ZipEntryDevice>(file);
        result->xml.setDevice(result->device.get());
        return result;
    }

    /// The workbook part as the package's relationships name it; xl/workbook.xml is what every
    /// writer uses.
    QString workbookPart() const
    {
        if (auto rels = part(QStringLiteral("_rels/.rels"))) {
            while (!rels->xml.atEnd()) {
                rels->xml.readNext();
                if (isElement(rels->xml, QLatin1String("Relationship")) &&
                    rels->xml.attributes().value(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument"))) {
                    return resolveTarget({}, rels->xml.attributes().value(QLatin1String("Target")).toString());
                }
            }
        }
        return QStringLiteral("xl/workbook.xml");
    }

    /// The sheets' names and relationship ids, and the date system. Empty `damage` when read.
    QStringList readSheetList(XmlPart& workbook, QString& damage)
    {
        QStringList sheetIds;
        while (!workbook.xml.atEnd()) {
            workbook.xml.readNext();
            if (isElement(workbook.xml, QLatin1String("workbookPr"))) {
                const auto flag = workbook.xml.attributes().value(QLatin1String("date1904"));
                date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
            } else if (isElement(workbook.xml, QLatin1String("sheet"))) {
                sheetNames << workbook.xml.attributes().value(QLatin1String("name")).toString();
                sheetIds << relationshipId(workbook.xml.attributes());
            }
        }
        if (workbook.xml.hasError()) {
            damage = workbook.xml.errorString();
        } else if (sheetNames.isEmpty()) {
            damage = QStringLiteral("没有工作表");
        }
        return sheetIds;
    }

    /// The sheets' parts and the shared strings and styles parts from the workbook's relationships.
    void readRelationships(const QString& workbookName, const QStringList& sheetIds, QString& sharedStringsPart,
                           QString& stylesPart, QString& damage)
    {
        QHash<QString, QString> targets;
        const QString relsName = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/") +
                                 QFileInfo(workbookName).fileName() + QStringLiteral(".rels");
        if (const auto rels = part(relsName)) {
            while (!rels->xml.atEnd()) {
                rels->xml.readNext();
                if (isElement(rels->xml, QLatin1String("Relationship"))) {
                    const auto attributes = rels->xml.attributes();
                    const QString target = resolveTarget(folder, attributes.value(QLatin1String("Target")).toString());
                    const auto type = attributes.value(QLatin1String("Type"));
                    targets.insert(attributes.value(QLatin1String("Id")).toString(), target);
                    if (type.endsWith(QLatin1String("/sharedStrings"))) {
                        sharedStringsPart = target;
                    } else if (type.endsWith(QLatin1String("/styles"))) {
                        stylesPart = target;
                    }
                }
            }
            if (rels->xml.hasError()) {
                damage = rels->xml.errorString();
            }
        }
        for (const QString& id : sheetIds) {
            sheetParts << targets.value(id);
        }
    }

    void readSharedStrings(const QString& name, QString& damage)
    {
        if (const auto strings = name.isEmpty() ? nullptr : part(name)) {
            while (!strings->xml.atEnd()) {
                strings->xml.readNext();
                if (isElement(strings->xml, QLatin1String("si"))) {
                    sharedStrings << stringItem(strings->xml);
                }
            }
            if (strings->xml.hasError()) {
                damage = strings->xml.errorString();
            }
        }
    }

    /// Which cell styles show a date: their number formats, built-in or custom.
    void readStyles(const QString& name, QString& damage)
    {
        const auto styles = name.isEmpty() ? nullptr : part(name);
        if (!styles) {
            return;
        }
        QHash<int, QString> codes;
        std::vector<int> formatOfStyle;
        bool inCellStyles = false;
        while (!styles->xml.atEnd()) {
            styles->xml.readNext();
            if (isElement(styles->xml, QLatin1String("numFmt"))) {
                const auto attributes = styles->xml.attributes();
                codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                             attributes.value(QLatin1String("formatCode")).toString());
            } else if (isElement(styles->xml, QLatin1String("cellXfs"))) {
                inCellStyles = true;
            } else if (styles->xml.isEndElement() && styles->xml.name() == QLatin1String("cellXfs")) {
                inCellStyles = false;
            } else if (inCellStyles && isElement(styles->xml, QLatin1String("xf"))) {
                formatOfStyle.push_back(styles->xml.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        }
        if (styles->xml.hasError()) {
            damage = styles->xml.errorString();
        }
        for (const int id : formatOfStyle) {
            dateStyles.push_back(isDateFormat(id, codes.value(id)));
        }
    }
};

struct XlsxReader::Sheet
{
    std::unique_ptr<XmlPart> part;
};

XlsxReader::XlsxReader() = default;
XlsxReader::~XlsxReader() = default;

bool XlsxReader::fail(const QString& reason, QString* error)
{
    m_sheet.reset();
    if (error != nullptr) {
        *error = reason;
    }
    return false;
}

bool XlsxReader::open(const QString& path, QString* error)
{
    m_book.reset();
    m_sheet.reset();
    m_error.clear();
    m_path = path;
    const QString shown = QDir::toNativeSeparators(path);

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(fileFailureText(QStringLiteral("无法打开文件 %1").arg(shown), file.errorString()), error);
    }
    file.close();

    auto book = std::make_unique<Workbook>();
    int zipError = 0;
    book->archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &zipError);
    const QString workbookName = book->archive == nullptr ? QString() : book->workbookPart();
    const auto workbook = workbookName.isEmpty() ? nullptr : book->part(workbookName);
    if (!workbook) {
        return fail(QStringLiteral("%1 不是 Excel 工作簿（.xlsx），请重新选择！").arg(shown), error);
    }
    book->folder = QFileInfo(workbookName).path();
    if (book->folder == QLatin1String(".")) {
        book->folder.clear();
    }

    QString damage;
    const QStringList sheetIds = book->readSheetList(*workbook, damage);
    QString sharedStringsPart;
    QString stylesPart;
    if (damage.isEmpty()) {
        book->readRelationships(workbookName, sheetIds, sharedStringsPart, stylesPart, damage);
    }
    if (damage.isEmpty()) {
        book->readSharedStrings(sharedStringsPart, damage);
    }
    if (damage.isEmpty()) {
        book->readStyles(stylesPart, damage);
    }
    if (!damage.isEmpty()) {
        return fail(QStringLiteral("Excel 工作簿 %1 已损坏（%2）").arg(shown, damage), error);
    }
    m_book = std::move(book);
    return openSheet(m_book->sheetNames.first(), error);
}

QStringList XlsxReader::sheetNames() const
{
    return m_book ? m_book->sheetNames : QStringList();
}

bool XlsxReader::openSheet(const QString& name, QString* error)
{
    m_sheet.reset();
    m_error.clear();
    m_nextRow = 1;
    m_pendingRow = 0;
    const qsizetype index = m_book ? m_book->sheetNames.indexOf(name) : -1;
    if (index < 0) {
        return fail(QStringLiteral("Excel 工作簿中没有工作表“%1”").arg(name), error);
    }
    auto part = m_book->part(m_book->sheetParts.at(index));
    if (!part) {
        return fail(
            QStringLiteral("Excel 工作簿 %1 已损坏：缺少工作表“%2”的内容").arg(QDir::toNativeSeparators(m_path), name),
            error);
    }
    m_sheet = std::make_unique<Sheet>();
    m_sheet->part = std::move(part);
    return true;
}

bool XlsxReader::readRow(QStringList& fields, QVector<bool>* lostDigits)
{
    fields.clear();
    if (lostDigits != nullptr) {
        lostDigits->clear();
    }
    if (!m_sheet) {
        return false;
    }
    QXmlStreamReader& xml = m_sheet->part->xml;
    if (m_pendingRow == 0) {
        while (!xml.atEnd() && !isElement(xml, QLatin1String("row"))) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("sheetData")) {
                break;
            }
        }
        if (!isElement(xml, QLatin1String("row"))) {
            if (xml.hasError()) {
                m_error = QStringLiteral("Excel 工作簿 %1 已损坏（%2）")
                              .arg(QDir::toNativeSeparators(m_path), xml.errorString());
            }
            m_sheet.reset();
            return false;
        }
        bool numbered = false;
        const int number = xml.attributes().value(QLatin1String("r")).toInt(&numbered);
        m_pendingRow = numbered && number > 0 ? number : m_nextRow;
    }
    if (m_pendingRow > m_nextRow) {
        // A row the file leaves out is a row of empty cells.
        ++m_nextRow;
        return true;
    }
    while (!xml.atEnd()) {
        xml.readNext();
        if (isElement(xml, QLatin1String("c"))) {
            if (!readCell(fields, lostDigits)) {
                break;
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            break;
        }
    }
    if (xml.hasError() || !m_error.isEmpty()) {
        if (m_error.isEmpty()) {
            m_error =
                QStringLiteral("Excel 工作簿 %1 已损坏（%2）").arg(QDir::toNativeSeparators(m_path), xml.errorString());
        }
        m_sheet.reset();
        fields.clear();
        return false;
    }
    m_nextRow = std::max(m_nextRow, m_pendingRow) + 1;
    m_pendingRow = 0;
    // Trailing cells that hold nothing (a style without a value) add no fields.
    while (!fields.isEmpty() && fields.last().isEmpty()) {
        fields.removeLast();
    }
    if (lostDigits != nullptr) {
        lostDigits->resize(fields.size());
    }
    return true;
}

bool XlsxReader::readCell(QStringList& fields, QVector<bool>* lostDigits)
{
    QXmlStreamReader& xml = m_sheet->part->xml;
    const QXmlStreamAttributes attributes = xml.attributes();
    int column = columnOf(attributes.value(QLatin1String("r")));
    if (column < 0) {
        column = int(fields.size());
    }
    if (column >= ColumnLimit) {
        m_error = QStringLiteral("Excel 工作簿 %1 已损坏：单元格位置“%2”超出范围")
                      .arg(QDir::toNativeSeparators(m_path), attributes.value(QLatin1String("r")));
        return false;
    }
    const QString type = attributes.value(QLatin1String("t")).toString();
    const int style = attributes.value(QLatin1String("s")).toInt();

    QString value;
    QString inlineText;
    while (!xml.atEnd()) {
        xml.readNext();
        if (isElement(xml, QLatin1String("v"))) {
            value = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isElement(xml, QLatin1String("is"))) {
            inlineText = stringItem(xml);
        } else if (xml.isStartElement()) {
            xml.skipCurrentElement();
        } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
            break;
        }
    }

    QString text;
    bool lost = false;
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (ok && index >= 0 && index < m_book->sharedStrings.size()) {
            text = m_book->sharedStrings.at(index);
        } else if (!value.isEmpty()) {
            m_error = QStringLiteral("Excel 工作簿 %1 已损坏：共享字符串%2不存在")
                          .arg(QDir::toNativeSeparators(m_path), value);
            return false;
        }
    } else if (type == QLatin1String("inlineStr")) {
        text = inlineText;
    } else if (type == QLatin1String("b")) {
        text = value.isEmpty()                         ? QString()
               : value.trimmed() == QLatin1String("0") ? QStringLiteral("FALSE")
                                                       : QStringLiteral("TRUE");
    } else if (type == QLatin1String("d")) {
        // An ISO 8601 date cell: its day.
        text = value.left(10);
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        text = value;
    } else if (!value.isEmpty()) {
        const bool dateStyle =
            style >= 0 && size_t(style) < m_book->dateStyles.size() && m_book->dateStyles[size_t(style)];
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        if (dateStyle && isNumber) {
            text = dateText(number, m_book->date1904);
        }
        if (text.isEmpty()) {
            text = decimalText(value, &lost);
            if (text.isEmpty()) {
                text = value;
            }
        }
    }

    if (fields.size() <= column) {
        fields.resize(column + 1);
    }
    fields[column] = text;
    if (lostDigits != nullptr) {
        if (lostDigits->size() <= column) {
            lostDigits->resize(column + 1);
        }
        (*lostDigits)[column] = lost;
    }
    return true;
}

QString XlsxReader::decimalText(const QString& stored, bool* lostDigits)
{
    if (lostDigits != nullptr) {
        *lostDigits = false;
    }
    const QString text = stored.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == QLatin1Char('-') || text[at] == QLatin1Char('+'))) {
        negative = text[at] == QLatin1Char('-');
        ++at;
    }
    QString digits;
    qsizetype pointAt = -1; // digits before the decimal point
    for (; at < text.size(); ++at) {
        const QChar c = text[at];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
        } else if (c == QLatin1Char('.') && pointAt < 0) {
            pointAt = digits.size();
        } else {
            break;
        }
    }
    if (digits.isEmpty()) {
        return {};
    }
    if (pointAt < 0) {
        pointAt = digits.size();
    }
    if (at < text.size()) {
        if (text[at] != QLatin1Char('e') && text[at] != QLatin1Char('E')) {
            return {};
        }
        bool ok = false;
        const int exponent = text.mid(at + 1).toInt(&ok);
        // The largest and smallest doubles are about 1E+308 and 1E-324.
        if (!ok || exponent > 400 || exponent < -400) {
            return {};
        }
        pointAt += exponent;
    }
    // Place the point: pad with zeros where it lies outside the digits.
    if (pointAt < 0) {
        digits.prepend(QString(-pointAt, QLatin1Char('0')));
        pointAt = 0;
    } else if (pointAt > digits.size()) {
        digits.append(QString(pointAt - digits.size(), QLatin1Char('0')));
    }
    QString whole = digits.left(pointAt);
    QString fraction = digits.mid(pointAt);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    while (fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    if (lostDigits != nullptr) {
        // Digits from the first non-zero one down to the last significant place: the units of a
        // whole number (its trailing zeros count, they stand for digits the spreadsheet dropped),
        // the last non-zero digit of a fraction.
        const QString all = (whole == QLatin1String("0") ? QString() : whole) + fraction;
        qsizetype first = 0;
        while (first < all.size() && all[first] == QLatin1Char('0')) {
            ++first;
        }
        *lostDigits = all.size() - first > KeptDigits;
    }
    QString result = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    if (negative && result != QLatin1String("0")) {
        result.prepend(QLatin1Char('-'));
    }
    return result;
}

QString XlsxReader::dateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466) { // 9999-12-31 is the last day
        return {};
    }
    const qint64 day = qint64(std::floor(serial));
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(day);
    } else if (day == 0 || day == 60) {
        // 0 January 1900 and the 29 February 1900 that the 1900 system counts but the calendar lacks.
        return {};
    } else {
        // Days up to 28 February 1900 count from 31 December 1899; later ones are one higher
        // for the phantom leap day.
        date = day < 60 ? QDate(1899, 12, 31).addDays(day) : QDate(1899, 12, 30).addDays(day);
    }
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

bool XlsxReader::isDateFormat(int id, const QString& code)
{
    // Built-in formats: 14–17 dates, 18–22 times and date with time, 45–47 minutes and seconds;
    // 27–31, 36 and 50–58 the dates of Chinese Excel (yyyy"年"m"月"d"日" and its kin), which
    // Chinese workbooks use without writing their code.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) {
        return true;
    }
    if (code.isEmpty()) {
        return (id >= 27 && id <= 31) || id == 36 || (id >= 50 && id <= 58);
    }
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (quoted) {
            quoted = c != QLatin1Char('"');
        } else if (bracket) {
            bracket = c != QLatin1Char(']');
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char('[')) {
            bracket = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // an escaped character, a space as wide as one, a fill character
        } else if (c == QLatin1Char(';')) {
            break; // only the format of positive numbers decides
        } else {
            const char16_t u = c.toLower().unicode();
            if (u == u'y' || u == u'm' || u == u'd') {
                return true;
            }
        }
    }
    return false;
}

} // namespace importing
