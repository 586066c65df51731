/*
 * Runs the command-line import against a fresh installation per test and checks its printed
 * report, its exit code and which person IDs end up stored. Each test builds an Installation from
 * importfixture, writes a source file into its folder, and calls runCli, which puts the import
 * command and that installation's folder before the test's own arguments. The exit codes checked
 * are 0 when every row is stored, 1 when a file cannot be read or some rows or fields failed, 2
 * when the arguments or the column mapping are refused, and 3 while another process holds the
 * installation lock. Each installation here starts with the persons A001 and A002, which is why
 * those IDs open every expected list.
 */
#include "data/installationlock.h"
#include "importfixture.h"
#include "platform/textfile.h"
#include "support/clirun.h"
#include "support/foreignlock.h"

#include <QFileInfo>

using importfixture::Installation;

namespace {

// The run is pointed at this installation's folder with --home, so it works on this test's own
// database; the caller's args follow the fixed import and home arguments.
clirun::Result runCli(const Installation& home, const QStringList& args)
{
    return clirun::run(QStringList{"import", "--home", home.folder()} + args);
}

} // namespace

/// roster-cli import: the wizard's run from the command line, with its report and exit codes.
class TestImportCli : public QObject
{
    Q_OBJECT

private slots:
    void importsAndReports();
    void checkStoresNothing();
    void aUtf8LineInAGbkFileIsReported();
    void clearReplacesEveryPerson();
    void exitCodes_data();
    void exitCodes();
    void refusedWhileTheProgramHoldsTheLock();
    void idNumberFindingsAreReportedAndOldNumbersConverted();
    void withoutColumnsTheHeadingsMapAndEveryUnmappedColumnIsNamed();
    void updateOverwritesExistingPersons();
    void anXlsxStaffListImportsByItsHeadings();
};

void TestImportCli::importsAndReports()
{
    Installation home;
    const QString file =
        home.write("p.csv", importfixture::gbk("工号;备注;姓名;性别\nQ1;x;甲;男\nA001;y;乙;女\nQ2;z;丙\n"));
    // With --columns the heading line is not stored and counts as list position 0, so Q1 is
    // position 1, A001 position 2 and Q2 position 3; the 备注 column is skipped by "-".
    const auto result = runCli(home, {file, "--columns", "工号,-,姓名,性别", "--separator", ";"});
    QCOMPARE(result.exitCode, 1); // one row and one field failed, the others stored
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    // Five report lines: the backup notice, the refusal of A001 at position 2 (that ID already
    // exists), the missing 性别 field of Q2 at position 3, and the start and end lines.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("原有数据库文件已经备份为[") + home.folder() + QStringLiteral("/roster.bak]"));
    QCOMPARE(lines[1], QStringLiteral("开始导入记录!"));
    QVERIFY(lines[2].startsWith(QStringLiteral("在列表第2处,数据库追加记录失败!")));
    QCOMPARE(lines[3], QStringLiteral("在列表第3处,字段性别导入失败!"));
    QCOMPARE(lines[4], QStringLiteral("数据导入过程结束!"));
    // Q2 is still stored although its 性别 field failed; only the A001 row is refused as a whole,
    // and roster.bak holds the database as it was before this run.
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "Q1", "Q2"}));
    QCOMPARE(testdb::personIds(home.folder() + "/roster.bak"), QStringList({"A001", "A002"}));

    // A second run replaces roster.bak without asking; --first-line imports the first line too.
    const QString clean = home.write("q.csv", "Q3,丁\nQ4,戊\n");
    const auto again = runCli(home, {clean, "--columns", "工号,姓名", "--first-line"});
    QCOMPARE(again.exitCode, 0);
    // The backup now holds the four IDs present after the first run, so it was rewritten rather
    // than kept from the first run.
    QCOMPARE(testdb::personIds(home.folder() + "/roster.bak"), QStringList({"A001", "A002", "Q1", "Q2"}));
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "Q1", "Q2", "Q3", "Q4"}));
}

void TestImportCli::checkStoresNothing()
{
    Installation home;
    const QString file = home.write("p.csv", "工号,姓名\nR1,甲\nR1,乙\n");
    // --check goes through the whole file and reports the second R1 at position 2, yet it stores
    // no row and writes no backup file.
    const auto checked = runCli(home, {file, "--columns", "工号,姓名", "--check"});
    QCOMPARE(checked.exitCode, 1);
    QVERIFY(checked.out.contains(QStringLiteral("在列表第2处,数据库追加记录失败!")));
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
    QVERIFY(!QFileInfo::exists(home.folder() + "/roster.bak"));
}

void TestImportCli::aUtf8LineInAGbkFileIsReported()
{
    Installation home;
    // The last line is appended in UTF-8 after the GBK bytes; the report marks its 姓名 field as
    // failed with a hint that it looks like UTF-8, and only S1 is added.
    const QString file = home.write("p.csv", importfixture::gbk("工号,姓名\nS1,张三\n") + QByteArray("S2,李四\n"));
    const auto result = runCli(home, {file, "--columns", "工号,姓名"});
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains(QStringLiteral("在列表第2处,字段姓名导入失败!（疑为UTF-8编码）")),
             qPrintable(result.out));
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "S1"}));
}

void TestImportCli::clearReplacesEveryPerson()
{
    Installation home;
    const QString file = home.write("p.csv", "工号,姓名\nA001,新\n");
    // --clear deletes every existing person before importing, so A001 from the file is stored
    // instead of being refused as a duplicate; --no-backup leaves no roster.bak.
    const auto result = runCli(home, {file, "--columns", "工号,姓名", "--clear", "--no-backup"});
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out.split(u'\n', Qt::SkipEmptyParts),
             QStringList({"开始删除原表中的记录!", "原表中的记录删除完毕!", "开始导入记录!", "数据导入过程结束!"}));
    QCOMPARE(home.stored(), QStringList{"A001"});
    QVERIFY(!QFileInfo::exists(home.folder() + "/roster.bak"));
}

// Each row gives the arguments that follow the home folder; the first element is always a file
// name, which exitCodes turns into a path inside the installation.
void TestImportCli::exitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("missing file") << QStringList{"nothing.csv", "--columns", "工号,姓名"} << 1;
    QTest::newRow("empty file") << QStringList{"empty.csv", "--columns", "工号,姓名"} << 1;
    // A caption naming no field, a field given twice, a mapping without 姓名, more captions than the
    // file has columns and an unknown option are all refused with 2, while an unreadable or empty
    // file gives 1.
    QTest::newRow("unknown caption") << QStringList{"p.csv", "--columns", "工号,名字"} << 2;
    QTest::newRow("field twice") << QStringList{"p.csv", "--columns", "工号,工号"} << 2;
    QTest::newRow("姓名 not assigned") << QStringList{"p.csv", "--columns", "工号,-"} << 2;
    QTest::newRow("more columns than the file") << QStringList{"p.csv", "--columns", "工号,姓名,性别"} << 2;
    QTest::newRow("no SPEC: the heading line names the fields") << QStringList{"p.csv"} << 0;
    QTest::newRow("unknown option") << QStringList{"p.csv", "--columns", "工号,姓名", "--quick"} << 2;
    QTest::newRow("every row stored") << QStringList{"p.csv", "--columns", "工号,姓名"} << 0;
}

void TestImportCli::exitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    Installation home;
    home.write("p.csv", "工号,姓名\nS1,甲\n");
    home.write("empty.csv", {});
    // Prefixing the folder makes the run read the files written just above rather than a name
    // relative to the working directory.
    args[0] = home.folder() + u'/' + args[0];
    const auto result = runCli(home, args);
    QCOMPARE(result.exitCode, exitCode);
    // The installation starts with two persons and p.csv adds S1, so three means the row was
    // stored and two means nothing was; no failing case stores anything.
    QCOMPARE(home.stored().size(), exitCode == 0 ? 3 : 2);
}

void TestImportCli::refusedWhileTheProgramHoldsTheLock()
{
    Installation home;
    const QString file = home.write("p.csv", "工号,姓名\nT1,甲\n");
    // The lock file is the one InstallationLock::lockFileFor derives from the database path, so
    // the CLI finds it held, exits with 3 and stores nothing.
    ForeignLock program(InstallationLock::lockFileFor(home.file.path()));
    QVERIFY(program.locked());
    const auto result = runCli(home, {file, "--columns", "工号,姓名"});
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
}

void TestImportCli::idNumberFindingsAreReportedAndOldNumbersConverted()
{
    Installation home;
    const QString file = home.write("ids.csv", "Q1,张伟,女,11010519491231002X\nQ2,曾国藩,男,110105194912310021\n"
                                               "Q3,朴正熙,男,110105491231002\nQ4,李娜,男,11010519491231002X\n");
    // --first-line makes the first line position 0 and imports it, so Q1 is position 0, Q2
    // position 1, Q3 position 2 and Q4 position 3.
    const auto result = runCli(home, {file, "--columns", "工号,姓名,性别,身份证号", "--first-line"});
    QCOMPARE(result.exitCode, 0); // findings are reported, the rows are stored
    // Only the report lines about 身份证号 are compared: Q2's check digit at position 1, Q3's 15-digit
    // number converted at position 2, and the sex in the number disagreeing with the 性别 column for
    // Q3 and Q4.
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts).filter(QStringLiteral("身份证号"));
    QCOMPARE(lines, QStringList({"在列表第1处,身份证号校验位错误（应为X）",
                                 "在列表第2处,身份证号110105491231002是15位的旧号码，已存为18位11010519491231002X",
                                 "在列表第2处,身份证号中的性别与性别不符", "在列表第3处,身份证号中的性别与性别不符"}));
    engine::Database db;
    db.open(home.file.path());
    // An old 15-digit number is stored as its 18 digits; a wrong one as it was given.
    QCOMPARE(db.selectValue("SELECT cardID FROM person WHERE ID = 'Q3'").toString(), QString("11010519491231002X"));
    QCOMPARE(db.selectValue("SELECT cardID FROM person WHERE ID = 'Q2'").toString(), QString("110105194912310021"));
    // The imported persons have their pinyin keys.
    QCOMPARE(db.selectValue("SELECT namekey FROM person WHERE ID = 'Q2'").toString(), QString("zeng guo fan"));
    // nameinitials holds one letter per syllable of the name's pinyin, here pzx for 朴正熙.
    QCOMPARE(db.selectValue("SELECT nameinitials FROM person WHERE ID = 'Q3'").toString(), QString("pzx"));
}

void TestImportCli::withoutColumnsTheHeadingsMapAndEveryUnmappedColumnIsNamed()
{
    Installation home;
    const QString file = home.write("h.csv", "工号,姓名,爱好,,身高\nH1,甲,x,,170\n");
    // Without --columns the heading line maps the columns; 爱好, the empty heading and 身高 map to no
    // field, so the run is refused with 2, each such column is named on stderr by its 1-based
    // position, and nothing is stored.
    const auto refused = runCli(home, {file});
    QCOMPARE(refused.exitCode, 2);
    QVERIFY2(refused.err.contains(QStringLiteral("第3栏“爱好”，第4栏“”，第5栏“身高”")), qPrintable(refused.err));
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));

    // "-" skips a column, as always; the heading line is not imported when --columns names them.
    const auto skipped = runCli(home, {file, "--columns", "工号,姓名,-,-,-"});
    QCOMPARE(skipped.exitCode, 0);
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "H1"}));
}

void TestImportCli::updateOverwritesExistingPersons()
{
    Installation home;
    const QString file = home.write("u.csv", "ID,Name,联系电话\nA001,张三丰,010-9\nU1,新人,010-8\n");
    // ID, Name and 联系电话 are mapped from the headings without --columns; with --update, A001 at
    // position 1 is reported as updated rather than refused, and --check still stores nothing.
    const auto checked = runCli(home, {file, "--update", "--check"});
    QCOMPARE(checked.exitCode, 0);
    QVERIFY2(checked.out.contains(QStringLiteral("在列表第1处,工号A001已更新")), qPrintable(checked.out));
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));

    const auto updated = runCli(home, {file, "--update"});
    QCOMPARE(updated.exitCode, 0);
    QVERIFY(updated.out.contains(QStringLiteral("在列表第1处,工号A001已更新")));
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "U1"}));
    // The renamed person sorts and is found by his new name.
    QCOMPARE(home.dm.db->selectRows(QStringLiteral("SELECT name,phone,namekey FROM person WHERE ID='A001'")),
             (QList<QVariantList>{{"张三丰", "010-9", "zhang san feng"}}));
}

void TestImportCli::anXlsxStaffListImportsByItsHeadings()
{
    Installation home;
    // The shipped settings are installed so the workbook's headings map as they would for a user;
    // writeStaffList returns an error text, empty once the 20-row book is written.
    importfixture::installShippedSettings(home.folder());
    const QString book = home.folder() + QStringLiteral("/staff.xlsx");
    const QString written = importfixture::writeStaffList(book, 20);
    QVERIFY2(written.isEmpty(), qPrintable(written));
    const auto result = runCli(home, {book});
    // The one ID number typed as a number has lost its last digits: refused at its line.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.out.contains(
                 QStringLiteral("在列表第3处,字段身份证号导入失败!（表格中存为数字，15位以后的数字已丢失）")),
             qPrintable(result.out));
    // The refused ID field does not refuse its row: all 20 persons are stored next to the two
    // already there.
    QCOMPARE(home.stored().size(), 2 + 20);
    const auto rows = home.dm.db->selectRows(
        QStringLiteral("SELECT ID,name,cardID,birth,age,addr FROM person WHERE ID IN ('S0001','S0003') ORDER BY ID"));
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].mid(0, 4), (QVariantList{"S0001", "职工1", "110101198000000011", "1980-01-02"}));
    QVERIFY(rows[0][4].toInt() >= 40); // computed from the birth date
    QCOMPARE(rows[0][5], QVariant(QStringLiteral("北京市海淀区, 1号")));
    // S0003 is the row whose ID number was refused, so its cardID is null.
    QCOMPARE(rows[1][2], QVariant());
}

QTEST_MAIN(TestImportCli)
#include "test_importcli.moc"
