/*
 * Tests the export of person records to a Word document, an Excel workbook and a web page. Most
 * tests build an exportfixture::Installation, pick fields by caption with exporting::getinfo from
 * the system ini file, and run exporting::exportPersons with a fixed date. They then read the
 * output back with the fixture's docx and xlsx readers, or by scanning the page's table lines.
 * Other tests cover the status column, empty selections and searches, the progress callback,
 * unwritable paths, leaving the query cursor in place, and DocxWriter's column width calculation.
 */
#include "exchange/docxwriter.h"
#include "exchange/exporter.h"
#include "exportfixture.h"
#include "platform/errors.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

using exporting::Format;
using exporting::Source;
using Rows = QList<QStringList>;

// These declarations let QTest::addColumn and QFETCH carry the format enum and the width vectors
// as data columns.
Q_DECLARE_METATYPE(exporting::Format)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// A fixed report date, so the date paragraph and the age cells come out the same on every run.
const QDate Today(2026, 12, 11);

/// The text of an HTML cell: character references and the four escaped characters resolved.
QString unescape(QString html)
{
    // Each pass replaces only the first hex reference and then searches again from the start,
    // because replacing shifts the offsets of any later match.
    static const QRegularExpression reference(QStringLiteral("&#x([0-9A-F]+);"));
    for (auto match = reference.match(html); match.hasMatch(); match = reference.match(html)) {
        // The code point is kept as a char32_t, so fromUcs4 gives a surrogate pair above U+FFFF:
        // &#x1F600; becomes two UTF-16 units and &#xD55C; becomes one.
        const char32_t cp = match.captured(1).toUInt(nullptr, 16);
        html.replace(match.capturedStart(), match.capturedLength(), QString::fromUcs4(&cp, 1));
    }
    // &amp; is resolved last, so an escaped "&amp;lt;" ends as the text "&lt;" and not as "<".
    // Traced: "a&lt;b &amp; &quot;c&quot;" becomes a<b & "c".
    return html.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

/// The heading and record rows of a written document, read by the format's real reader (the web
/// page by its table cells; its exact bytes are pinned separately).
Rows rowsOf(Format format, const QString& path)
{
    // Word and Excel files go through the fixture's readers, named by file type. Only the web page
    // is parsed here.
    if (format == Format::Word) {
        return exportfixture::documentTable(exportfixture::readBack(QStringLiteral("docx"), path));
    }
    if (format == Format::Excel) {
        return exportfixture::workbookRows(exportfixture::readBack(QStringLiteral("xlsx"), path));
    }
    // If the file cannot be opened, an empty byte array is decoded, so no lines match and the
    // result has no rows.
    const QString page = textfile::decode([&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    Rows rows;
    // One cell per line: a th or td element, with or without attributes, spanning the whole line
    // after leading spaces.
    static const QRegularExpression cell(QStringLiteral("^ *<t[hd][^>]*>(.*)</t[hd]>$"));
    for (const QString& line : textfile::splitLines(page)) {
        // Only a line of exactly two spaces and "<tr>" opens a row. A cell line seen before any
        // such line would make rows.last() act on an empty list.
        if (line == QLatin1String("  <tr>")) {
            rows << QStringList();
        } else if (const auto match = cell.match(line); match.hasMatch()) {
            // The page writes &nbsp; for an empty value, so it reads back as an empty string and
            // compares equal to the other formats.
            rows.last() << (match.captured(1) == QLatin1String("&nbsp;") ? QString() : unescape(match.captured(1)));
        }
    }
    return rows;
}

// The default path's file name, used to label data rows per format.
QString fileName(Format format)
{
    return QFileInfo(exporting::defaultPath(format)).fileName();
}

} // namespace

/// The three documents of the export, read back with real readers, over the record sources.
class TestExportWriters : public QObject
{
    Q_OBJECT

private slots:
    void webPageBytes();
    void document();
    void workbook();
    void contents_data();
    void contents();
    void noStatusColumnWhileEveryoneIsOnTheJob();
    void documentColumnsFitTheirContent();
    void documentColumnWidths_data();
    void documentColumnWidths();
    void wordNeedsAnOpenQuery();
    void noFieldTicked();
    void unwritable_data();
    void unwritable();
    void readsWithoutMoving();
    void fieldList();
};

// Pins every byte of the web page, from its head and styles through its escaping, line endings and
// encoding.
void TestExportWriters::webPageBytes()
{
    exportfixture::Installation home;
    const QString path = exporting::defaultPath(Format::Web);
    const auto selection = exporting::getinfo({"工号", "姓名", "家庭住址"}, paths::sysinifile());
    // A003 is departed, so a status column follows the three ticked captions.
    QVERIFY(exporting::exportPersons(home.dm, {Format::Web, Source::AllPersons, selection, path, Today}));

    const QStringList lines = {
        R"(<html>)",
        R"(<head>)",
        R"(<title>人员资料明晰表</title>)",
        R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)",
        R"(<style type="text/css">)",
        R"(<!--)",
        R"(.title {  font-family: "黑体"; font-size: 36px; font-style: normal; })",
        R"(.line {  border-color: #CCCCCC black black; border-style: outset; border-top-width: medium})",
        R"(.info {  font-family: "宋体"; font-size: 12pt; color: #0066FF})",
        R"(body {  font-family: "宋体"; font-size: 12pt})",
        R"(.dataTable{border-collapse:collapse;background-color:white;border:1px solid #BBBBBB;})",
        ".dataTable td, .dataTable th {\tborder:1px solid #E6E6E6;padding:2px 1px 2px 5px;vertical-align:top;"
        "line-height: 22px;\tborder-left:1px solid #D6D6D6;border-right:1px solid #D6D6D6;}",
        R"(.dataTable th {color: #000000;background-color: #EEEEEE;text-align: center;font-weight: bold;)"
        R"(padding: 1px;line-height: 28px;border:1px solid #BBBBBB;})",
        R"(-->)",
        R"(</style>)",
        R"(</head>)",
        R"()",
        R"(<body bgcolor="#FFFFFF" text="#000000">)",
        R"(<p align="center" class="title">人员资料明晰表</p>)",
        R"(<p>制表日期：2026-12-11<br>)",
        R"(</p>)",
        R"(<table class="dataTable"  width="480" >)",
        R"(  <tr>)",
        R"(     <th width="80">工号</th>)",
        R"(     <th width="80">姓名</th>)",
        R"(     <th width="80">家庭住址</th>)",
        R"(     <th width="80">状态</th>)",
        R"(  </tr>)",
        R"(  <tr>)",
        R"(    <td >007</td>)",
        R"(    <td >张三</td>)",
        R"(    <td >a&lt;b &amp; &quot;c&quot;</td>)",
        R"(    <td >在职</td>)",
        R"(  </tr>)",
        R"(  <tr>)",
        R"(    <td >A002</td>)",
        R"(    <td >李四</td>)",
        R"(    <td >&nbsp;</td>)",
        R"(    <td >在职</td>)",
        R"(  </tr>)",
        R"(  <tr>)",
        R"(    <td >A003</td>)",
        R"(    <td >王五&#xD55C;&#x1F600;</td>)",
        R"(    <td >x</td>)",
        R"(    <td >离职</td>)",
        R"(  </tr>)",
        R"(</table>)",
        R"(</body>)",
        R"(</html>)",
    };
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // GBK with CR LF: 张三 as its two GBK characters.
    QVERIFY(bytes.contains("<td >\xD5\xC5\xC8\xFD</td>\r\n"));
    // Compares the whole file, so any change in header, style, spacing or escaping fails the test.
    QCOMPARE(bytes, textfile::joinLines(lines));
}

void TestExportWriters::document()
{
    exportfixture::Installation home;
    const QString path = exporting::defaultPath(Format::Word);
    const auto selection = exporting::getinfo({"工号", "姓名", "出生日期"}, paths::sysinifile());
    QVERIFY(exporting::exportPersons(home.dm, {Format::Word, Source::AllPersons, selection, path, Today}));

    const QJsonArray blocks = exportfixture::readBack(QStringLiteral("docx"), path).array();
    // Six blocks: three paragraphs, the table at index 3 and two empty paragraphs after it.
    QCOMPARE(blocks.size(), 6);
    const QList<QPair<QString, QString>> paragraphs = {
        {"人员资料明晰表", "CENTER"}, {"制表日期：2026-12-11", "LEFT"}, {"明晰表：", "LEFT"}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(blocks[i][QLatin1String("p")].toString(), paragraphs[i].first);
        QCOMPARE(blocks[i][QLatin1String("align")].toString(), paragraphs[i].second);
    }
    // The table is pulled from the same blocks the paragraphs were checked in.
    const Rows table = exportfixture::documentTable(QJsonDocument(blocks));
    // 全库数据 holds a departed person: the status column tells him apart.
    QCOMPARE(table, (Rows{{"工号", "姓名", "出生日期", "状态"},
                          {"007", "张三", "1980-05-01", "在职"},
                          {"A002", "李四", "", "在职"},
                          {"A003", "王五한😀", "1990-01-31", "离职"}}));
    for (int i = 4; i < 6; ++i) {
        QCOMPARE(blocks[i][QLatin1String("p")].toString(), QString());
    }
}

void TestExportWriters::workbook()
{
    exportfixture::Installation home;
    const QString path = exporting::defaultPath(Format::Excel);
    const auto selection = exporting::getinfo({"工号", "出生日期", "家庭住址", "年龄"}, paths::sysinifile());
    QVERIFY(exporting::exportPersons(home.dm, {Format::Excel, Source::AllPersons, selection, path, Today}));

    const QJsonDocument book = exportfixture::readBack(QStringLiteral("xlsx"), path);
    // Every cell is text: the code keeps its zeros, the date and the age stay as the program writes them.
    QCOMPARE(book[QLatin1String("rows")].toArray()[1].toArray()[3].toString(), QStringLiteral("46"));
    QCOMPARE(exportfixture::workbookRows(book), (Rows{{"工号", "出生日期", "家庭住址", "年龄", "状态"},
                                                      {"007", "1980-05-01", "a<b & \"c\"", "46", "在职"},
                                                      {"A002", "", "", "", "在职"},
                                                      {"A003", "1990-01-31", "x", "36", "离职"}}));
    // Every row, the heading included, has the text format "@" in each of its five columns.
    for (const QStringList& formats : exportfixture::workbookRows(book, "formats")) {
        QCOMPARE(formats, QStringList(5, QStringLiteral("@")));
    }
}

void TestExportWriters::contents_data()
{
    QTest::addColumn<Format>("format");
    // The empty and non-empty values of this column also choose between AllPersons and
    // FoundPersons in contents().
    QTest::addColumn<QString>("search"); // empty: 全库数据; else 查询结果 after that search
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<Rows>("rows");

    const Rows heading = {{"工号", "姓名"}};
    for (const Format format : {Format::Word, Format::Excel, Format::Web}) {
        const QByteArray name = fileName(format).toUtf8();
        // Each format gets the same five cases, so the three writers must agree cell for cell.
        QTest::newRow(name + ": every person, departed too, with their status")
            << format << QString() << QStringList{"工号", "姓名"}
            << Rows{{"工号", "姓名", "状态"},
                    {"007", "张三", "在职"},
                    {"A002", "李四", "在职"},
                    {"A003", "王五한😀", "离职"}};
        // The search leaves 张三 and the departed A003. Only 张三 is written, with no status column,
        // in the order the captions were ticked.
        QTest::newRow(name + ": found persons, on the job only")
            << format << QStringLiteral("ID <> \"A002\"") << QStringList{"姓名", "工号"}
            << Rows{{"姓名", "工号"}, {"张三", "007"}};
        QTest::newRow(name + ": a search that found nothing")
            << format << QStringLiteral("ID = \"none\"") << QStringList{"工号", "姓名"} << heading;
        // A caption whose field is not in the table still gets its heading, and the status column
        // still appears, but no record rows are written.
        QTest::newRow(name + ": a caption over no field")
            << format << QString() << QStringList{"工号", "无此字段"} << Rows{{"工号", "无此字段", "状态"}};
        // A caption mapped to an empty field name likewise yields only the heading row.
        QTest::newRow(name + ": a caption over an empty name")
            << format << QStringLiteral("1=1") << QStringList{"空字段", "工号"} << Rows{{"空字段", "工号"}};
    }
}

void TestExportWriters::contents()
{
    QFETCH(Format, format);
    QFETCH(QString, search);
    QFETCH(QStringList, ticked);
    QFETCH(Rows, rows);

    exportfixture::Installation home;
    if (!search.isEmpty()) {
        home.search(search);
    }
    const QString path = exporting::defaultPath(format);
    const auto selection = exporting::getinfo(ticked, paths::sysinifile());
    const Source source = search.isEmpty() ? Source::AllPersons : Source::FoundPersons;
    // -1 marks that the progress callback never ran.
    int done = -1;
    // Each call must report the record count as its total. The last reported count is kept. For
    // the first case, total is 3 and done ends as 3.
    QVERIFY(exporting::exportPersons(home.dm, {format, source, selection, path, Today}, [&](int records, int total) {
        QCOMPARE(total, int(rows.size()) - 1);
        done = records;
    }));
    QCOMPARE(rowsOf(format, path), rows);
    // With records, the final count equals their number. With none, the callback must not be
    // called at all.
    QCOMPARE(done, rows.size() > 1 ? int(rows.size()) - 1 : -1);
}

void TestExportWriters::noStatusColumnWhileEveryoneIsOnTheJob()
{
    exportfixture::Installation home;
    // With status set to 1 for every person, the export leaves out the status column.
    home.dm.db->execute(QStringLiteral("UPDATE person SET status=1"));
    const QString path = exporting::defaultPath(Format::Excel);
    const auto selection = exporting::getinfo({"工号"}, paths::sysinifile());
    QVERIFY(exporting::exportPersons(home.dm, {Format::Excel, Source::AllPersons, selection, path, Today}));
    QCOMPARE(rowsOf(Format::Excel, path), (Rows{{"工号"}, {"007"}, {"A002"}, {"A003"}}));
}

void TestExportWriters::documentColumnsFitTheirContent()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("table.docx"));
    const QString idNumber = QStringLiteral("110101199001011234");
    {
        // The writer is used directly and lives in its own block, so it is destroyed before the
        // file is converted.
        exporting::DocxWriter writer(path, exporting::reportTitle(), QStringLiteral("明晰表："), Today);
        writer.heading({"工号", "姓名", "性别", "身份证号", "联系地址", "部门", "职务", "手机"});
        writer.record({"A001", "张三", "男", idNumber, "北京市朝阳区望京西园三区312号楼2单元501室，靠近地铁站",
                       "总经理办公室", "总经理", "13814327784"});
        writer.finish();
    }
    // Laid out by a real word processor: the ID number, the mobile number and the name stay whole
    // on one line (the page turns to landscape: upright, they would not fit).
    QProcess office;
    office.setWorkingDirectory(dir.path());
    // Needs soffice and pdftotext on the PATH. The LibreOffice profile is placed in the temporary
    // folder so that conversion starts from a fresh profile.
    office.start(QStringLiteral("soffice"),
                 {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                  QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                  QStringLiteral("--outdir"), dir.path(), path});
    QVERIFY(office.waitForFinished(120000));
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), dir.filePath(QStringLiteral("table.pdf")), QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(60000));
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    // Office's stderr is appended to the first failure message, since an empty text usually means
    // the conversion failed.
    QVERIFY2(text.contains(QStringLiteral("总经理办公室")), qPrintable(text + office.readAllStandardError()));
    QVERIFY2(text.contains(idNumber), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("13814327784")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
}

void TestExportWriters::documentColumnWidths_data()
{
    QTest::addColumn<std::vector<double>>("lineEms");
    QTest::addColumn<std::vector<double>>("runEms");
    QTest::addColumn<std::vector<int>>("widths");

    // 1000 twips of text, 100 per em; a column's padding is 240.
    QTest::newRow("all fit: the rest in proportion")
        << std::vector<double>{1, 2} << std::vector<double>{1, 2} << std::vector<int>{435, 564};
    // The short column gets exactly 1×100+240 = 340, and the long, wrapping column takes the
    // remaining 660.
    QTest::newRow("a long text wraps, the short one stays whole")
        << std::vector<double>{1, 20} << std::vector<double>{1, 1} << std::vector<int>{340, 660};
    QTest::newRow("short lines wrap before a number breaks")
        << std::vector<double>{4, 20} << std::vector<double>{3, 1} << std::vector<int>{570, 430};
    QTest::newRow("runs wider than the page")
        << std::vector<double>{6, 6} << std::vector<double>{6, 6} << std::vector<int>{840, 840};
}

void TestExportWriters::documentColumnWidths()
{
    QFETCH(std::vector<double>, lineEms);
    QFETCH(std::vector<double>, runEms);
    QFETCH(std::vector<int>, widths);
    // Arguments: each column's longest line and longest unbreakable run, both in em, then the text
    // width and twips per em from the comment above.
    QCOMPARE(exporting::DocxWriter::columnWidths(lineEms, runEms, 1000, 100), widths);
}

void TestExportWriters::wordNeedsAnOpenQuery()
{
    exportfixture::Installation home;
    const auto selection = exporting::getinfo({"工号", "姓名"}, paths::sysinifile());
    // No search has run, so the found-persons query is not open.
    QVERIFY(!home.dm.personquery->active());
    const QString document = exporting::defaultPath(Format::Word);
    // Word refuses a found-persons export without an open query, and no file is created.
    QVERIFY(!exporting::exportPersons(home.dm, {Format::Word, Source::FoundPersons, selection, document, Today}));
    QVERIFY(!QFile::exists(document));

    // The other two write their heading row only.
    for (const Format format : {Format::Excel, Format::Web}) {
        const QString path = exporting::defaultPath(format);
        QVERIFY(exporting::exportPersons(home.dm, {format, Source::FoundPersons, selection, path, Today}));
        QCOMPARE(rowsOf(format, path), (Rows{{"工号", "姓名"}}));
    }
}

void TestExportWriters::noFieldTicked()
{
    exportfixture::Installation home;
    for (const Format format : {Format::Word, Format::Excel, Format::Web}) {
        QVERIFY(
            exporting::exportPersons(home.dm, {format, Source::AllPersons, {}, exporting::defaultPath(format), Today}));
    }
    // The document keeps its paragraphs but has no table: a table of no columns is not valid.
    const QJsonArray blocks =
        exportfixture::readBack(QStringLiteral("docx"), exporting::defaultPath(Format::Word)).array();
    QStringList texts;
    for (const QJsonValue& block : blocks) {
        QVERIFY(block[QLatin1String("p")].isString());
        texts << block[QLatin1String("p")].toString();
    }
    QCOMPARE(texts, (QStringList{"人员资料明晰表", "制表日期：2026-12-11", "明晰表：", "", ""}));
    // The workbook has no rows at all, not even an empty heading.
    QCOMPARE(rowsOf(Format::Excel, exporting::defaultPath(Format::Excel)), Rows());
    // The page: width 0, an empty heading row and one empty row per person.
    QFile page(exporting::defaultPath(Format::Web));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QByteArray bytes = page.readAll();
    QVERIFY(bytes.contains("<table class=\"dataTable\"  width=\"0\" >\r\n  <tr>\r\n  </tr>\r\n"));
    // Four empty rows: the heading row and one for each of the three persons.
    QCOMPARE(bytes.count("  <tr>\r\n  </tr>\r\n"), 4);
}

void TestExportWriters::unwritable_data()
{
    QTest::addColumn<Format>("format");
    for (const Format format : {Format::Word, Format::Excel, Format::Web}) {
        QTest::newRow(fileName(format).toUtf8()) << format;
    }
}

void TestExportWriters::unwritable()
{
    QFETCH(Format, format);
    exportfixture::Installation home;
    const auto selection = exporting::getinfo({"工号"}, paths::sysinifile());
    // A folder that is a file: nothing can be created below it.
    const QString blocker = home.folder() + QStringLiteral("/reports/blocker");
    // A file is created where a folder is needed, so no path beneath it can be created.
    textfile::writeLines(blocker, {});
    const QString path = blocker + QStringLiteral("/") + fileName(format);
    try {
        exporting::exportPersons(home.dm, {format, Source::AllPersons, selection, path, Today});
        // Reached only if the export returns without throwing.
        QFAIL("no error for a file that cannot be written");
    } catch (const FileError& e) {
        // The error names the target in native separators, so the user sees the path as their
        // system shows it.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
    }
    // Nothing is left behind in the reports folder.
    QCOMPARE(QDir(home.folder() + QStringLiteral("/reports")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"blocker"});
}

void TestExportWriters::readsWithoutMoving()
{
    exportfixture::Installation home;
    home.search(QStringLiteral("1=1"));
    // Moves the cursor to the last found record, whose ID is A002.
    home.dm.personquery->last();
    int scrolls = 0;
    // Counts every scroll of the query. The export must read the records without firing this hook.
    home.dm.personquery->afterScroll = [&](engine::Dataset&) { ++scrolls; };
    const auto selection = exporting::getinfo({"工号"}, paths::sysinifile());
    QVERIFY(exporting::exportPersons(
        home.dm, {Format::Web, Source::FoundPersons, selection, exporting::defaultPath(Format::Web), Today}));
    QCOMPARE(scrolls, 0);
    // The cursor is still on the record it was on before the export.
    QCOMPARE(home.dm.personquery->field(QStringLiteral("ID")).asString(), QStringLiteral("A002"));
}

void TestExportWriters::fieldList()
{
    exportfixture::Installation home;
    QStringList captions;
    QStringList fields;
    for (const auto& entry : exporting::readFieldList(paths::sysinifile())) {
        captions << entry.caption;
        fields << entry.field;
    }
    // The field list keeps the order of the ini file, including a caption over a field that is not
    // in the table and one over an empty name.
    QCOMPARE(captions, (QStringList{"工号", "姓名", "出生日期", "家庭住址", "年龄", "无此字段", "空字段"}));
    QCOMPARE(fields, (QStringList{"ID", "name", "birth", "addr", "age", "nosuch", ""}));
    // The selection reads the field names when the export starts; a caption gone from the file
    // has an empty name.
    textfile::writeLines(paths::sysinifile(), {"[export]", "姓名=ID"});
    const auto selection = exporting::getinfo({"工号", "姓名"}, paths::sysinifile());
    QCOMPARE(selection.captions, (QStringList{"工号", "姓名"}));
    // getinfo reads the file at call time. The removed caption 工号 keeps its place with an empty
    // field name.
    QCOMPARE(selection.fields, (QStringList{"", "ID"}));
}

QTEST_GUILESS_MAIN(TestExportWriters)
#include "test_exportwriters.moc"
