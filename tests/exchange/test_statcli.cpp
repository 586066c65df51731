/*
 * Runs the command-line stat subcommand as a separate process against a fresh StatsHome folder,
 * then checks its exit code, standard output and standard error. runStat builds each command line
 * with "stat" first and "--home <folder>" last, so a test passes only the statistic name and its
 * options. The tests expect a successful run to print a tab-separated table, or to write the file
 * named by --save and print nothing. They expect a failure to leave standard output empty, name
 * the problem on standard error, and exit with 1 or 2 depending on the case.
 */
#include "platform/inifile.h"
#include "statshome.h"
#include "support/clirun.h"
#include "support/fullfilesystem.h"

#include <QProcess>
#include <QtTest>

namespace {

using Result = clirun::Result;

// The home option goes after the caller's arguments, so options such as --save always precede it
// on the command line.
Result runStat(const QString& home, const QStringList& args)
{
    return clirun::run(QStringList{"stat"} + args + QStringList{"--home", home});
}

} // namespace

/// roster-cli stat: the statistics window's run from the command line, with its exit codes.
class TestStatCli : public QObject
{
    Q_OBJECT

private slots:
    void everySampleExitsWithRows();
    void failures_data();
    void failures();
    void savesByExtension();
    void saveOnAFullDiskKeepsTheOldFileAndFails();
};

// Every key in the statistic section of the system ini file must exit with 0 and print at least
// two newline-ended lines: a header and one or more rows. addRetirementNextYear is called once
// before the loop, so every run sees that extra data.
void TestStatCli::everySampleExitsWithRows()
{
    StatsHome home;
    home.addRetirementNextYear();
    const QStringList names = ini::sectionKeys(paths::sysinifile(), QStringLiteral("statistic"));
    // An empty section would let the loop pass without running anything, so the count is checked
    // first.
    QVERIFY(!names.isEmpty());
    for (const QString& name : names) {
        const Result r = runStat(home.folder(), {name});
        QVERIFY2(r.exitCode == 0, qPrintable(name + u' ' + r.err));
        QVERIFY2(r.out.count(u'\n') >= 2, qPrintable(name + QStringLiteral(" printed no rows")));
    }
    // The headcount by department, as the window shows it.
    const Result dept = runStat(home.folder(), {QStringLiteral("按部门统计人数")});
    // The header line uses a tab between columns and ends with a newline, as in the grid's column
    // titles.
    QVERIFY(dept.out.startsWith(QStringLiteral("部门\t人数\n")));
}

// Each row holds an optional ini definition "key=value", optional SQL text stored as
// data/sql/bad.sql, the arguments, the expected exit code, and a fragment that must appear on
// standard error. An unknown name and a missing SQL file expect 1; a refused or rejected
// statement, an unsupported save extension and a missing name expect 2.
void TestStatCli::failures_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such statistic") << ""
                                       << "" << QStringList{"没有这个"} << 1 << "没有名为“没有这个”的统计";
    // The definition carries a parameter list "(1)", yet the expected message names only
    // "nofile.sql".
    QTest::newRow("missing file") << "缺文件=nofile.sql(1)"
                                  << "" << QStringList{"缺文件"} << 1 << "nofile.sql不存在！";
    QTest::newRow("writing statement") << "删除=bad.sql"
                                       << "DELETE FROM person" << QStringList{"删除"} << 2
                                       << "只能执行一条 SELECT 查询语句";
    QTest::newRow("engine rejects") << "坏列=bad.sql"
                                    << "SELECT nosuch FROM person" << QStringList{"坏列"} << 2
                                    << "SQL 语句中有未知的字段名";
    QTest::newRow("unknown file type") << ""
                                       << "" << QStringList{"按部门统计人数", "--save", "r.doc"} << 2
                                       << "文件类型只能是";
    QTest::newRow("no name") << ""
                             << "" << QStringList{} << 2 << "用法";
}

void TestStatCli::failures()
{
    QFETCH(QString, definition);
    QFETCH(QString, sql);
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    StatsHome home;
    if (!definition.isEmpty()) {
        // section(u'=', 0, 0) takes the text before the first '=' and section(u'=', 1) takes
        // everything after it. For example, "缺文件=nofile.sql(1)" writes the key 缺文件 with the value
        // nofile.sql(1).
        ini::writeString(paths::sysinifile(), QStringLiteral("statistic"), definition.section(u'=', 0, 0),
                         definition.section(u'=', 1));
    }
    if (!sql.isEmpty()) {
        home.writeText(QStringLiteral("data/sql/bad.sql"), sql);
    }
    const Result r = runStat(home.folder(), args);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // No failing case may leave partial rows on standard output.
    QCOMPARE(r.out, QString());
}

// The target ends in ".CSV" in upper case, and the run must still produce CSV. The file must begin
// with the UTF-8 byte order mark, then a comma-separated header ending in CRLF, while standard
// output stays empty.
void TestStatCli::savesByExtension()
{
    StatsHome home;
    const QString target = QDir(home.folder()).filePath(QStringLiteral("部门.CSV"));
    const Result r = runStat(home.folder(), {QStringLiteral("按部门统计人数"), QStringLiteral("--save"), target});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.out, QString());
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(QString::fromUtf8(bytes.mid(3)).startsWith(QStringLiteral("部门,人数\r\n")));
}

// The first save onto a small mounted file system must succeed. After the disk is filled, a second
// save to the same path must exit with 1, name the path on standard error, and leave the first
// file's bytes unchanged. The test is skipped where mounting is not allowed.
void TestStatCli::saveOnAFullDiskKeepsTheOldFileAndFails()
{
    StatsHome home;
    FullFileSystem disk;
    if (!disk.mounted()) {
        QSKIP("mounting a small file system is not permitted here");
    }
    const QString target = disk.folder() + QStringLiteral("部门.csv");
    const QStringList args{QStringLiteral("按部门统计人数"), QStringLiteral("--save"), target};
    QCOMPARE(runStat(home.folder(), args).exitCode, 0);
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    disk.fill();

    // A different statistic is saved here, so any overwrite would change the file's contents.
    const Result r = runStat(home.folder(), {QStringLiteral("按文化程度统计人数"), QStringLiteral("--save"), target});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(target), qPrintable(r.err));
    // The handle was closed after the first read, so it can be reopened to read the file as it is
    // now.
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), before);
}

QTEST_GUILESS_MAIN(TestStatCli)
#include "test_statcli.moc"
