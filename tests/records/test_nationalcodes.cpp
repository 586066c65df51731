/*
 * Checks the code lists shipped under install/roster/data against fixed expectations and against
 * the sample data. `shipped` reads a list file from the source tree, and three tests compare its
 * lines with exact names, counts and order. One data-driven test checks that every distinct value
 * of a person column in the sample database appears in the matching list. The last test runs the
 * CMake assemble script on a temporary home folder and checks two things: a list already there
 * stays byte for byte, and a list that was absent is written in GBK with CRLF line ends.
 */
#include "support/testdb.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList shipped(const QString& name)
{
    // ROSTER_SOURCE_DIR is a string literal joined to the folder path at compile time, so the
    // files come from the source tree and not from an installed copy.
    QFile file(QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data/") + name);
    // A file that cannot be opened gives an empty list, so the callers fail on a size or list
    // comparison instead of indexing past the end.
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Only '\n' is a separator, so a CRLF file would leave '\r' on each entry and fail the exact
    // comparisons. SkipEmptyParts drops the empty entry after a final newline.
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

/// The code lists an installation starts with follow the national standards; an installation that
/// has its own lists keeps them.
class TestNationalCodes : public QObject
{
    Q_OBJECT

private slots:
    void nationalitiesInTheOrderOfGb3304();
    void politicalStatusOfGbt4762();
    void educationOfGbt4658();
    void theSampleUsesTheListsValues_data();
    void theSampleUsesTheListsValues();
    void anExistingInstallationKeepsItsLists();
};

void TestNationalCodes::nationalitiesInTheOrderOfGb3304()
{
    const QStringList folk = shipped("folk.txt");
    QCOMPARE(folk.size(), 56);
    // The set removes repeats, so a name listed twice shows up here even when the line count is
    // 56.
    QCOMPARE(QSet<QString>(folk.cbegin(), folk.cend()).size(), 56);
    // Codes 01, 02, 03, 10, 17, 29, 43, 56.
    QCOMPARE(folk[0], QString("汉族"));
    // Each index is the code minus one: code 02 is at index 1, code 10 at 9 and code 56 at 55.
    QCOMPARE(folk[1], QString("蒙古族"));
    QCOMPARE(folk[2], QString("回族"));
    QCOMPARE(folk[9], QString("朝鲜族"));
    QCOMPARE(folk[16], QString("哈萨克族"));
    QCOMPARE(folk[28], QString("柯尔克孜族"));
    QCOMPARE(folk[42], QString("乌孜别克族"));
    QCOMPARE(folk[55], QString("基诺族"));
}

void TestNationalCodes::politicalStatusOfGbt4762()
{
    // The whole list is compared, so the count, the order and each spelling must all match.
    QCOMPARE(shipped("political.txt"),
             QStringList({"中共党员", "中共预备党员", "共青团员", "民革会员", "民盟盟员", "民建会员", "民进会员",
                          "农工党党员", "致公党党员", "九三学社社员", "台盟盟员", "无党派人士", "群众"}));
}

void TestNationalCodes::educationOfGbt4658()
{
    QCOMPARE(shipped("education.txt"), QStringList({"博士研究生", "硕士研究生", "大学本科", "大学专科", "中专",
                                                    "职业高中", "技工学校", "高中", "初中", "小学", "其他"}));
}

void TestNationalCodes::theSampleUsesTheListsValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("list");
    // Each row gives a person column name and the list file its values must come from.
    QTest::newRow("民族") << "folk"
                          << "folk.txt";
    QTest::newRow("政治面貌") << "political"
                              << "political.txt";
    QTest::newRow("文化程度") << "education"
                              << "education.txt";
}

void TestNationalCodes::theSampleUsesTheListsValues()
{
    QFETCH(QString, field);
    QFETCH(QString, list);
    const QStringList values = shipped(list);
    auto db = testdb::memory({}, true);
    // The field name is put into the SQL with arg, so it must be a plain column of person.
    // DISTINCT means each value is checked once.
    for (const QVariantList& row : db->selectRows(QStringLiteral("SELECT DISTINCT %1 FROM person").arg(field))) {
        const QString value = row.value(0).toString();
        // Empty values pass. A failing row reports the value that is not in the list.
        QVERIFY2(value.isEmpty() || values.contains(value), qPrintable(value));
    }
}

void TestNationalCodes::anExistingInstallationKeepsItsLists()
{
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath("data"));
    QFile own(home.filePath("data/folk.txt"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    // The installation's own list uses CRLF and unusual content, so any rewrite or re-encoding
    // would change the bytes compared below.
    own.write("own list\r\n");
    own.close();
    QProcess assemble;
    // Runs cmake in script mode (-P) with SOURCE, HOME and CLI defined, as an installation step
    // would run it.
    assemble.start(QStringLiteral(ROSTER_CMAKE),
                   {"-DSOURCE=" ROSTER_SOURCE_DIR "/install", "-DHOME=" + home.path(), "-DCLI=" ROSTER_CLI, "-P",
                    ROSTER_SOURCE_DIR "/cmake/assemble.cmake"});
    // Waits up to 120000 ms, two minutes. A timeout fails the test before the exit code is read.
    QVERIFY(assemble.waitForFinished(120000));
    QCOMPARE(assemble.exitCode(), 0);
    QFile kept(home.filePath("data/folk.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("own list\r\n"));
    // A list the installation lacked is added, in the installation's GBK.
    QFile added(home.filePath("data/political.txt"));
    QVERIFY(added.open(QIODevice::ReadOnly));
    // The expected bytes are the first entry encoded as GBK with CRLF, so one check covers both
    // the encoding and the line ends. startsWith leaves the later entries unchecked.
    const QByteArray firstLine = QStringEncoder("GBK")(QStringLiteral("中共党员\r\n"));
    QVERIFY(added.readAll().startsWith(firstLine));
}

QTEST_GUILESS_MAIN(TestNationalCodes)
#include "test_nationalcodes.moc"
