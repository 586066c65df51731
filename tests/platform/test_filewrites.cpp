/*
 * Tests that the program's file writers report a failed write as a FileError naming the path, and
 * leave an existing file byte for byte. Each data row gives a Writer callable that writes one kind
 * of file at a path. fullDiskKeepsTheOldFile puts old content on a small mounted file system,
 * fills it, and runs the writer. The other slots check that rewriting identical content on a full
 * disk succeeds, that a missing folder throws without being created, and that a device taking only
 * some bytes is caught both by atomicfile::writeAll and by the export's BufferedOutput.
 */
#include "exchange/docxwriter.h"
#include "exchange/exportdata.h"
#include "exchange/resultfile.h"
#include "exchange/webpagewriter.h"
#include "exchange/workbookwriter.h"
#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/textfile.h"
#include "platform/textstore.h"
#include "records/codelist.h"
#include "records/depttree.h"
#include "report/tablereport.h"
#include "support/faildevice.h"
#include "support/fullfilesystem.h"
#include "support/testfiles.h"
#include "tools/setupsettings.h"
#include "tools/toolentries.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

using Writer = std::function<void(const QString& path)>;

// Known bytes, including a CRLF line end, are compared exactly after the failed write.
const QByteArray OldContent("old content that must survive\r\n");

// Calls heading, then 200 records, then finish, in that order.
void writeTable(exporting::TableWriter& writer)
{
    writer.heading({QStringLiteral("工号"), QStringLiteral("姓名")});
    for (int i = 0; i < 200; ++i) {
        writer.record({QStringLiteral("A%1").arg(i), QStringLiteral("张三")});
    }
    writer.finish();
}

// Builds a result with two columns, one empty declared type per column, and 100 rows of text and a
// whole number.
engine::ResultSet someResult()
{
    engine::ResultSet result;
    result.columns = QStringList{QStringLiteral("部门"), QStringLiteral("人数")};
    result.declaredTypes = QStringList{QString(), QString()};
    for (int i = 0; i < 100; ++i) {
        result.rows << QVariantList{QStringLiteral("部门%1").arg(i), qlonglong(i)};
    }
    return result;
}

} // namespace

// Registers Writer so a callable can be a QTest data column.
Q_DECLARE_METATYPE(Writer)

/// Every writer of a text, settings, list, result, export or report file: a failed write (a full
/// disk, a missing folder, a device that stops taking bytes) says so, naming the file, and leaves
/// the old file byte for byte.
class TestFileWrites : public QObject
{
    Q_OBJECT

private slots:
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void unchangedContentIsNotWrittenOnAFullDisk();
    void missingFolderIsReported();
    void deviceThatStopsTakingBytesIsReported_data();
    void deviceThatStopsTakingBytesIsReported();
};

void TestFileWrites::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Writer>("write");
    QTest::newRow("code list") << "folk.txt" << Writer([](const QString& path) {
        codelist::write(textstore::files(), path, {QStringLiteral("汉族"), QStringLiteral("回族")});
    });
    QTest::newRow("department tree") << "dept.txt" << Writer([](const QString& path) {
        depttree::writeFile(textstore::files(), path, {{QStringLiteral("总部"), {{QStringLiteral("技术部"), {}}}}});
    });
    QTest::newRow("tools menu") << "menus.cfg" << Writer([](const QString& path) {
        toolentries::save(textstore::files(), path,
                          {{QStringLiteral("记事本"), QStringLiteral("/usr/bin/true"), QString()}});
    });
    QTest::newRow("setup settings") << "roster.ini" << Writer([](const QString& path) {
        setupsettings::write(path, {QStringLiteral("系统"), QStringLiteral("公司"), setupsettings::CloseChoice::Exit});
    });
    QTest::newRow("settings key") << "backup.ini" << Writer([](const QString& path) {
        ini::writeString(path, QStringLiteral("bakfile"), QStringLiteral("2024-05-01"), QStringLiteral("x.bak"));
    });
    QTest::newRow("import report") << "数据导入报告.txt" << Writer([](const QString& path) {
        textfile::writeLines(path, {QStringLiteral("第1行：导入成功")});
    });
    QTest::newRow("result as text") << "result.txt" << Writer([](const QString& path) {
        resultfile::write(someResult(), path, resultfile::Format::Text, QString());
    });
    QTest::newRow("result as workbook") << "result.xlsx" << Writer([](const QString& path) {
        resultfile::write(someResult(), path, resultfile::Format::Workbook, QString());
    });
    QTest::newRow("web export") << "detail.htm" << Writer([](const QString& path) {
        exporting::WebPageWriter writer(path, QStringLiteral("人员名单"), QDate(2024, 5, 1));
        writeTable(writer);
    });
    QTest::newRow("document export") << "detail.docx" << Writer([](const QString& path) {
        exporting::DocxWriter writer(path, QStringLiteral("人员名单"), QStringLiteral("工号 姓名"), QDate(2024, 5, 1));
        writeTable(writer);
    });
    QTest::newRow("workbook export") << "detail.xlsx" << Writer([](const QString& path) {
        exporting::WorkbookWriter writer(path);
        writeTable(writer);
    });
    QTest::newRow("report as PDF") << "list.pdf" << Writer([](const QString& path) {
        report::TableFrame frame;
        frame.title = QStringLiteral("人员名单");
        report::writePdf(report::TableReport(frame, {{QStringLiteral("姓名"), 80}},
                                             report::TableRows::fromList({{QStringLiteral("张三")}})),
                         path);
    });
}

void TestFileWrites::fullDiskKeepsTheOldFile()
{
    QFETCH(QString, name);
    QFETCH(Writer, write);
    FullFileSystem disk;
    // Where the small file system cannot be mounted, the row is skipped rather than failed.
    if (!disk.mounted()) {
        QSKIP("mounting a small file system is not permitted here");
    }
    const QString path = disk.folder() + name;
    // The old file is written while space remains; fill() then leaves no room for the writer.
    testfiles::writeBytes(path, OldContent);
    disk.fill();

    // A write that returns normally reaches QFAIL. An exception other than FileError escapes the
    // try and fails the test too.
    try {
        write(path);
        QFAIL("the write on a full disk reported success");
    } catch (const FileError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    // The old bytes must be intact, and the folder must hold only the named file, so no temporary
    // file remains.
    QCOMPARE(testfiles::readBytes(path), OldContent);
    QCOMPARE(disk.files(), QStringList{name}); // no work file left behind
}

void TestFileWrites::unchangedContentIsNotWrittenOnAFullDisk()
{
    FullFileSystem disk;
    if (!disk.mounted()) {
        QSKIP("mounting a small file system is not permitted here");
    }
    const QString list = disk.folder() + QStringLiteral("folk.txt");
    const QStringList entries{QStringLiteral("汉族"), QStringLiteral("回族")};
    // The first writes happen while the disk still has room and set the bytes to compare against.
    codelist::write(textstore::files(), list, entries);
    const QString menus = disk.folder() + QStringLiteral("menus.cfg");
    const QList<toolentries::ToolEntry> rows{{QStringLiteral("记事本"), QStringLiteral("/usr/bin/true"), QString()}};
    toolentries::save(textstore::files(), menus, rows);
    const QByteArray listBytes = testfiles::readBytes(list);
    const QByteArray menuBytes = testfiles::readBytes(menus);
    disk.fill();

    // These writes of identical content must not throw on the full disk, and the bytes stay the
    // same, so unchanged content is not rewritten.
    codelist::write(textstore::files(), list, entries);
    // editorRows reads back the saved rows, so the save is given exactly what is already on disk.
    toolentries::save(textstore::files(), menus, toolentries::editorRows(textstore::files(), menus));
    QCOMPARE(testfiles::readBytes(list), listBytes);
    QCOMPARE(testfiles::readBytes(menus), menuBytes);
}

void TestFileWrites::missingFolderIsReported()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/folk.txt"));
    QVERIFY_THROWS_EXCEPTION(FileError, codelist::write(textstore::files(), path, {QStringLiteral("汉族")}));
    // The failing write must not create the missing folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void TestFileWrites::deviceThatStopsTakingBytesIsReported_data()
{
    // FailDevice accepts capacity bytes and then stops; the last row sends more bytes than a
    // buffer holds.
    QTest::addColumn<qint64>("capacity");
    QTest::addColumn<int>("size");
    QTest::newRow("nothing taken") << qint64(0) << 100;
    QTest::newRow("part taken") << qint64(10) << 100;
    QTest::newRow("more than a buffer") << qint64(70000) << 200000;
}

void TestFileWrites::deviceThatStopsTakingBytesIsReported()
{
    QFETCH(qint64, capacity);
    QFETCH(int, size);
    const QByteArray bytes(size, 'x');
    // The path is never opened; it only has to appear in the error message while FailDevice takes
    // the bytes.
    const QString path = QStringLiteral("/some/where/result.csv");

    FailDevice direct(capacity);
    QVERIFY(direct.open(QIODevice::WriteOnly));
    try {
        // writeAll must notice a short write, even one of zero bytes, and throw.
        atomicfile::writeAll(direct, bytes, path);
        QFAIL("a short write went unnoticed");
    } catch (const FileError& e) {
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }

    // The export's buffer: the failure surfaces at the latest when it is flushed.
    FailDevice buffered(capacity);
    QVERIFY(buffered.open(QIODevice::WriteOnly));
    // BufferedOutput may hold bytes back, so the throw may come from write or from flush, and the
    // block accepts either.
    exporting::BufferedOutput out(buffered, path);
    QVERIFY_THROWS_EXCEPTION(FileError, {
        out.write(bytes);
        out.flush();
    });
}

QTEST_MAIN(TestFileWrites)
#include "test_filewrites.moc"
