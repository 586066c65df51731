#include "exchange/docxwriter.h"

#include "platform/errors.h"

#include <QDir>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace exporting {

namespace {

// A4 in twentieths of a point, with the margins of a Chinese word processor's blank document.
constexpr int PageShort = 11906;
constexpr int PageLong = 16838;
constexpr int MarginTopBottom = 1440;
constexpr int MarginLeftRight = 1800;
// A wide table (landscape) gets narrow margins and 7.5 pt text, so that more than a few characters
// fit in a column.
constexpr int WideMargin = 720;
const char* const WideText = R"(<w:sz w:val="15"/><w:szCs w:val="15"/>)";
// An em of the body text (10.5 pt) and of the wide table's (7.5 pt).
constexpr int BodyEm = 210;
constexpr int WideEm = 150;
// A cell's left and right margins (the table style's 108 each) and a little air.
constexpr int CellPadding = 2 * 108 + 24;
// A line this long (in ems) is kept whole as long as the page allows: names and short words.
constexpr double ShortLine = 4;
// Bold captions are a little wider than the values.
constexpr double BoldFactor = 1.1;

/// The width of a character in ems: Chinese and other full-width characters one em, a pair of
/// surrogates one em, a digit a little more than Times New Roman's half em, anything else a
/// generous half.
double charEms(QChar c)
{
    const char16_t u = c.unicode();
    if (c.isLowSurrogate()) {
        return 0;
    }
    if (u >= 0x2E80 || c.isHighSurrogate()) {
        return 1.0;
    }
    return c.isDigit() ? 0.52 : 0.6;
}

/// What each column of a table asks, in twentieths of a point: at least its longest unbreakable
/// run, comfortably its short lines whole as well, at most its longest line.
struct ColumnNeeds
{
    ColumnNeeds(const std::vector<double>& lineEms, const std::vector<double>& runEms, int em)
    {
        for (size_t i = 0; i < lineEms.size(); ++i) {
            const double line = std::ceil(lineEms[i] * em) + CellPadding;
            const double least = std::ceil(runEms[i] * em) + CellPadding;
            lines.push_back(line);
            leasts.push_back(least);
            comfortables.push_back(std::max(least, std::min(line, std::ceil(ShortLine * em) + CellPadding)));
        }
    }
    static double sum(const std::vector<double>& widths) { return std::accumulate(widths.begin(), widths.end(), 0.0); }

    std::vector<double> lines;
    std::vector<double> leasts;
    std::vector<double> comfortables;
};

/// `from` grown towards `to` in proportion to what each lacks, until the widths sum to `total`.
std::vector<double> grow(const std::vector<double>& from, const std::vector<double>& to, double total)
{
    const double have = ColumnNeeds::sum(from);
    const double lack = ColumnNeeds::sum(to) - have;
    std::vector<double> widths(from.size());
    for (size_t i = 0; i < from.size(); ++i) {
        widths[i] = from[i] + (lack > 0 ? (total - have) * (to[i] - from[i]) / lack : 0);
    }
    return widths;
}

/// Where a line may break: at a blank, and on either side of a Chinese character.
bool breaksAround(QChar c)
{
    return c.isSpace() || c.unicode() >= 0x2E80;
}

const char* const ContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/word/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
    R"(</Types>)";

const char* const PackageRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(</Relationships>)";

const char* const DocumentRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/>)"
    R"(</Relationships>)";

QByteArray borders()
{
    QByteArray xml("<w:tblBorders>");
    for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        xml += QByteArray("<w:") + side + R"( w:val="single" w:sz="4" w:space="0" w:color="auto"/>)";
    }
    return xml + "</w:tblBorders>";
}

// 五号 (10.5 pt) 宋体 as the body text of a Chinese document; the grid table style that the
// original's table format stood for.
QByteArray stylesXml(bool wideTable)
{
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
           R"(<w:docDefaults><w:rPrDefault><w:rPr>)"
           R"(<w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="宋体" w:cs="Times New Roman"/>)"
           R"(<w:sz w:val="21"/><w:szCs w:val="21"/><w:lang w:val="en-US" w:eastAsia="zh-CN"/>)"
           R"(</w:rPr></w:rPrDefault><w:pPrDefault/></w:docDefaults>)"
           R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>)"
           R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/>)"
           R"(<w:tblPr><w:tblInd w:w="0" w:type="dxa"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/>)"
           R"(<w:left w:w="108" w:type="dxa"/><w:bottom w:w="0" w:type="dxa"/><w:right w:w="108" w:type="dxa"/>)"
           R"(</w:tblCellMar></w:tblPr></w:style>)"
           R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/>)"
           R"(<w:basedOn w:val="TableNormal"/><w:tblPr>)" +
           borders() + R"(</w:tblPr></w:style>)" +
           R"(<w:style w:type="character" w:customStyle="1" w:styleId="TableText"><w:name w:val="Table Text"/>)" +
           R"(<w:rPr>)" + (wideTable ? WideText : "") + R"(</w:rPr></w:style></w:styles>)";
}

/// Text fit for a WordprocessingML run: markup characters escaped, characters XML cannot carry
/// left out, line breaks and tabs as the run's own elements.
QByteArray runContent(const QString& text)
{
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != u'&' && u != u'<' && u != u'>' && !c.isSurrogate() && u < 0xFFFE;
    };
    if (std::all_of(text.cbegin(), text.cend(), plain)) {
        return R"(<w:t xml:space="preserve">)" + text.toUtf8() + "</w:t>";
    }
    QString out;
    out.reserve(text.size() + 16);
    out += QLatin1String(R"(<w:t xml:space="preserve">)");
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n') {
            if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
            out += QLatin1String(R"(</w:t><w:br/><w:t xml:space="preserve">)");
        } else if (u == u'\t') {
            out += QLatin1String(R"(</w:t><w:tab/><w:t xml:space="preserve">)");
        } else if (u == u'&') {
            out += QLatin1String("&amp;");
        } else if (u == u'<') {
            out += QLatin1String("&lt;");
        } else if (u == u'>') {
            out += QLatin1String("&gt;");
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (u >= 0x20 && !c.isSurrogate() && u != 0xFFFE && u != 0xFFFF) {
            out += c;
        }
    }
    out += QLatin1String("</w:t>");
    return out.toUtf8();
}

QByteArray paragraph(const QString& text, const char* alignment)
{
    return QByteArray(R"(<w:p><w:pPr><w:jc w:val=")") + alignment + R"("/></w:pPr><w:r>)" + runContent(text) +
           "</w:r></w:p>";
}

[[noreturn]] void zipFailed(const QString& path, const QString& reason)
{
    throw FileError(fileFailureText(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)), reason));
}

/// One zip archive written in the file's place when it is closed (libzip writes a work file
/// beside it and renames it).
class ZipPackage
{
public:
    explicit ZipPackage(const QString& path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (m_zip == nullptr) {
            zip_error_t ze;
            zip_error_init_with_code(&ze, error);
            const QString reason = QString::fromLocal8Bit(zip_error_strerror(&ze));
            zip_error_fini(&ze);
            zipFailed(path, reason);
        }
    }
    ~ZipPackage()
    {
        if (m_zip != nullptr) {
            zip_discard(m_zip);
        }
    }
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    /// `bytes` must stay alive until close().
    void addBuffer(const char* name, const char* bytes)
    {
        add(name, zip_source_buffer(m_zip, bytes, qstrlen(bytes), 0));
    }
    /// The file is read when the archive is closed. Compressed at the fastest level: a body of
    /// 100 000 rows is tens of megabytes of very repetitive markup.
    void addFile(const char* name, const QString& file)
    {
        const zip_int64_t index = add(name, zip_source_file(m_zip, QFile::encodeName(file).constData(), 0, -1));
        if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0) {
            failed();
        }
    }
    void close()
    {
        if (zip_close(m_zip) != 0) {
            failed();
        }
        m_zip = nullptr;
    }

private:
    zip_int64_t add(const char* name, zip_source_t* source)
    {
        if (source == nullptr) {
            failed();
        }
        const zip_int64_t index = zip_file_add(m_zip, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            failed();
        }
        return index;
    }
    [[noreturn]] void failed() { zipFailed(m_path, QString::fromLocal8Bit(zip_strerror(m_zip))); }

    QString m_path;
    zip_t* m_zip = nullptr;
};

} // namespace

DocxWriter::DocxWriter(const QString& path, const QString& title, const QString& captionLine, const QDate& date)
    : m_path(path), m_out(m_body, path), m_rowsOut(m_rows, path)
{
    if (!m_body.open() || !m_rows.open()) {
        throw FileError(fileFailureText(QStringLiteral("无法创建临时文件"), m_body.errorString()));
    }
    m_out.write(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                "\n"
                R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)");
    m_out.write(paragraph(title, "center"));
    m_out.write(paragraph(QStringLiteral("制表日期：") + date.toString(QStringLiteral("yyyy-MM-dd")), "left"));
    m_out.write(paragraph(captionLine, "left"));
}

void DocxWriter::heading(const QStringList& captions)
{
    m_columns = int(captions.size());
    if (m_columns == 0) {
        return;
    }
    // The text size follows the page, which is chosen when every row has been measured.
    m_cellRun = R"(<w:rPr><w:rStyle w:val="TableText"/></w:rPr>)";
    m_headerRun = R"(<w:rPr><w:rStyle w:val="TableText"/><w:b/></w:rPr>)";
    m_lineEms.assign(size_t(m_columns), 0);
    m_runEms.assign(size_t(m_columns), 0);
    measure(captions, BoldFactor);
    row(captions, true);
}

void DocxWriter::measure(const QStringList& texts, double factor)
{
    for (int column = 0; column < m_columns && column < texts.size(); ++column) {
        double line = 0;
        double run = 0;
        double& longestLine = m_lineEms[size_t(column)];
        double& longestRun = m_runEms[size_t(column)];
        for (const QChar c : texts[column]) {
            if (c == u'\n' || c == u'\r') {
                line = 0;
                run = 0;
                continue;
            }
            const double width = charEms(c) * factor;
            line += width;
            run = breaksAround(c) ? (c.isSpace() ? 0 : width) : run + width;
            longestLine = std::max(longestLine, line);
            longestRun = std::max(longestRun, run);
        }
    }
}

std::vector<int> DocxWriter::columnWidths(const std::vector<double>& lineEms, const std::vector<double>& runEms,
                                          int textWidth, int em)
{
    const ColumnNeeds needs(lineEms, runEms, em);
    std::vector<double> widths;
    if (const double lines = ColumnNeeds::sum(needs.lines); lines <= textWidth) {
        widths = needs.lines;
        for (double& width : widths) {
            width += (textWidth - lines) * width / lines;
        }
    } else if (ColumnNeeds::sum(needs.comfortables) <= textWidth) {
        widths = grow(needs.comfortables, needs.lines, textWidth);
    } else if (ColumnNeeds::sum(needs.leasts) <= textWidth) {
        widths = grow(needs.leasts, needs.comfortables, textWidth);
    } else {
        // Even the unbreakable runs do not fit: they keep their width and the table grows into
        // the margin rather than break a number.
        widths = needs.leasts;
    }
    return std::vector<int>(widths.begin(), widths.end());
}

bool DocxWriter::landscape() const
{
    // Many columns, or columns whose short lines would not stay whole on an upright page.
    return m_columns > PortraitColumns ||
           ColumnNeeds::sum(ColumnNeeds(m_lineEms, m_runEms, BodyEm).comfortables) > PageShort - 2 * MarginLeftRight;
}

void DocxWriter::writeTable(bool wide)
{
    const int textWidth = wide ? PageLong - 2 * WideMargin : PageShort - 2 * MarginLeftRight;
    const std::vector<int> widths = columnWidths(m_lineEms, m_runEms, textWidth, wide ? WideEm : BodyEm);
    int tableWidth = 0;
    QByteArray grid = "<w:tblGrid>";
    for (const int width : widths) {
        grid += R"(<w:gridCol w:w=")" + QByteArray::number(width) + R"("/>)";
        tableWidth += width;
    }
    grid += "</w:tblGrid>";
    m_out.write(R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w=")" + QByteArray::number(tableWidth) +
                R"(" w:type="dxa"/>)" + borders() +
                R"(<w:tblLayout w:type="fixed"/><w:tblLook w:val="04A0"/></w:tblPr>)" + grid);
    m_rowsOut.flush();
    if (!m_rows.flush() || !m_rows.seek(0)) {
        throw FileError(QStringLiteral("无法写入临时文件：%1").arg(m_rows.errorString()));
    }
    while (!m_rows.atEnd()) {
        const QByteArray piece = m_rows.read(1 << 20);
        if (piece.isEmpty()) {
            throw FileError(QStringLiteral("无法读取临时文件：%1").arg(m_rows.errorString()));
        }
        m_out.write(piece);
    }
    m_out.write("</w:tbl>");
}

void DocxWriter::record(const QStringList& values)
{
    if (m_columns > 0) {
        measure(values, 1.0);
        row(values, false);
    }
}

void DocxWriter::row(const QStringList& texts, bool header)
{
    QByteArray xml = header ? QByteArray("<w:tr><w:trPr><w:tblHeader/></w:trPr>") : QByteArray("<w:tr>");
    for (const QString& text : texts) {
        if (text.isEmpty()) {
            xml += "<w:tc><w:p/></w:tc>";
        } else {
            xml += "<w:tc><w:p><w:r>";
            xml += header ? m_headerRun : m_cellRun;
            xml += runContent(text);
            xml += "</w:r></w:p></w:tc>";
        }
    }
    xml += "</w:tr>";
    m_rowsOut.write(xml);
}

void DocxWriter::finish()
{
    const bool landscape = m_columns > 0 && this->landscape();
    if (m_columns > 0) {
        writeTable(landscape);
    }
    const QByteArray side = QByteArray::number(landscape ? WideMargin : MarginLeftRight);
    const QByteArray width = QByteArray::number(landscape ? PageLong : PageShort);
    const QByteArray height = QByteArray::number(landscape ? PageShort : PageLong);
    m_out.write(R"(<w:p/><w:p/><w:sectPr><w:pgSz w:w=")" + width + R"(" w:h=")" + height + '"' +
                (landscape ? R"( w:orient="landscape")" : "") + R"(/><w:pgMar w:top=")" +
                QByteArray::number(MarginTopBottom) + R"(" w:right=")" + side + R"(" w:bottom=")" +
                QByteArray::number(MarginTopBottom) + R"(" w:left=")" + side +
                R"(" w:header="851" w:footer="992" w:gutter="0"/></w:sectPr></w:body></w:document>)");
    m_out.flush();
    if (!m_body.flush()) {
        throw FileError(fileFailureText(QStringLiteral("无法写入临时文件"), m_body.errorString()));
    }

    ZipPackage package(m_path);
    package.addBuffer("[Content_Types].xml", ContentTypes);
    package.addBuffer("_rels/.rels", PackageRels);
    package.addFile("word/document.xml", m_body.fileName());
    package.addBuffer("word/_rels/document.xml.rels", DocumentRels);
    const QByteArray styles = stylesXml(landscape);
    package.addBuffer("word/styles.xml", styles.constData());
    package.close();
}

} // namespace exporting
