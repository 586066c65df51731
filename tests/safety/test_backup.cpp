/*
 * Tests dated backups of the roster database together with their per-folder index, the checks run
 * when a backup is made, the listing of backups, and restores through roster-cli. init gives every
 * test a new temporary home, sets it as the application path and creates a database with two
 * persons there, so the default backup folder and the ini files resolve inside it. Some tests call
 * the backup functions directly on an open engine::Database. Others run the command line through
 * clirun with --home and inspect its exit code, output and the files left behind. The restore
 * cases cover a date, a file path, a damaged backup, a deleted backup, an unlisted date and a lock
 * held by a running program.
 */
#include "data/databasefile.h"
#include "data/engine/database.h"
#include "data/engine/query.h"
#include "data/installationlock.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "safety/backup.h"
#include "support/clirun.h"
#include "support/foreignlock.h"
#include "support/testdb.h"
#include "support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const twoPersons = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1),('A002','李四',1);";

} // namespace

/// Dated, checked backups with their index, and the restore through the database-file service,
/// from the core and from roster-cli.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void pickedFolder_data();
    void pickedFolder();

    void twoBackupsOnOneDay();
    void foldersListedSeparately();
    void listShowsSizeAndPersons();
    void listMarksAFileWithoutTheProgramsTablesAsNotUsable();
    void configuredDatabaseIsTheOneCopied();
    void unsoundBackupLeavesNothing();

    void cliBackupTwiceOnOneDay();
    void cliRestore_data();
    void cliRestore();
    void cliRestoreWhileTheProgramRuns();

private:
    // Held through unique_ptr so that init can replace it before each test, deleting the previous
    // temporary folder.
    std::unique_ptr<QTemporaryDir> m_home;
    QString home(const QString& name) const { return m_home->filePath(name); }
    QString database() const { return home("roster5.dat"); }
    // A fixed day keeps the backup file names and listed dates predictable, unlike the command
    // line, which uses the current date.
    const QDate m_day{2026, 3, 9};
};

void TestBackup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // The application path is set before the database is made, so that the database, rosterini and
    // the default backup folder all fall under the temporary home.
    paths::setAppPath(m_home->path());
    testdb::makeDatabase(database(), twoPersons);
}

void TestBackup::pickedFolder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    // pickedFolder adds a trailing separator unless the text is empty or already ends with one;
    // listedFile results are built by plain concatenation onto that folder.
    QTest::newRow("separator appended") << "/mnt/usb"
                                        << "/mnt/usb/";
    QTest::newRow("ending with one unchanged") << "/mnt/usb/"
                                               << "/mnt/usb/";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestBackup::pickedFolder()
{
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QCOMPARE(backup::pickedFolder(text), folder);
}

void TestBackup::twoBackupsOnOneDay()
{
    engine::Database db;
    db.open(database());
    const backup::Made first = backup::makeBackup(db, backup::defaultFolder(), m_day);
    QCOMPARE(first.path, home("bak/2026-03-09.bak"));
    QCOMPARE(first.check.persons, qint64(2));
    db.execute("INSERT INTO person(ID,name,status) VALUES (\"A003\",\"王五\",1)");
    // A second backup on the same day writes the same file and keeps a single index entry, and the
    // three person IDs show that the later copy replaced the first.
    const backup::Made second = backup::makeBackup(db, backup::defaultFolder(), m_day);
    QCOMPARE(second.path, first.path);
    QCOMPARE(QDir(home("bak")).entryList({"*.bak"}), QStringList{"2026-03-09.bak"});
    QCOMPARE(testdb::personIds(second.path), (QStringList{"A001", "A002", "A003"}));
    QCOMPARE(backup::listedDates(backup::defaultFolder()), QStringList{"2026-03-09"});
    QCOMPARE(backup::listedFile(backup::defaultFolder(), "2026-03-09"), first.path);
    backup::makeBackup(db, backup::defaultFolder(), m_day.addDays(1));
    QCOMPARE(backup::listedDates(backup::defaultFolder()), (QStringList{"2026-03-09", "2026-03-10"}));
}

void TestBackup::foldersListedSeparately()
{
    engine::Database db;
    db.open(database());
    const QString other = backup::pickedFolder(home("elsewhere"));
    backup::makeBackup(db, backup::defaultFolder(), m_day);
    backup::makeBackup(db, other, m_day.addDays(2));
    QCOMPARE(backup::listedDates(backup::defaultFolder()), QStringList{"2026-03-09"});
    QCOMPARE(backup::listedDates(other), QStringList{"2026-03-11"});
    // A date listed in one folder is not found in the other.
    QCOMPARE(backup::listedFile(other, "2026-03-09"), QString());
    QCOMPARE(backup::listedFile(other, "2026-03-11"), other + "2026-03-11.bak");
}

void TestBackup::listShowsSizeAndPersons()
{
    engine::Database db;
    db.open(database());
    const QString folder = backup::defaultFolder();
    const QString kept = backup::makeBackup(db, folder, m_day).path;
    const QString deleted = backup::makeBackup(db, folder, m_day.addDays(1)).path;
    const QString replaced = backup::makeBackup(db, folder, m_day.addDays(2)).path;
    // Of the three backups, one is deleted and one is overwritten with text, while the index still
    // lists all three.
    QVERIFY(QFile::remove(deleted));
    QFile text(replaced);
    QVERIFY(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    text.write("no database");
    text.close();

    const QList<backup::Entry> entries = backup::listBackups(folder);
    // The listing follows the index rather than the folder contents, so the deleted file still has
    // an entry, marked as not existing.
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries[0].date, QString("2026-03-09"));
    QVERIFY(entries[0].exists);
    QCOMPARE(entries[0].size, QFileInfo(kept).size());
    QCOMPARE(entries[0].persons, qint64(2));
    QVERIFY(backup::describe(entries[0]).endsWith("，2 人"));
    QVERIFY(!entries[1].exists);
    QCOMPARE(backup::describe(entries[1]), QString("文件不存在"));
    QVERIFY(entries[2].exists);
    // A person count of -1 marks a file that is not a usable database.
    QCOMPARE(entries[2].persons, qint64(-1));
    QVERIFY(backup::describe(entries[2]).endsWith("不是可用的数据库"));
}

void TestBackup::listMarksAFileWithoutTheProgramsTablesAsNotUsable()
{
    const QString folder = backup::defaultFolder();
    QDir().mkpath(folder);
    const QString foreign = folder + "2026-03-09.bak";
    // The file has a person table but lacks the program's other tables, and it is registered by
    // writing the index key directly rather than through makeBackup.
    engine::createDatabaseFile(foreign, {"CREATE TABLE person(ID, name); INSERT INTO person VALUES ('A001','张三');"});
    ini::writeString(backup::indexFile(folder), "bakfile", "2026-03-09", foreign);

    const QList<backup::Entry> entries = backup::listBackups(folder);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].persons, qint64(-1));
    const QString shown = backup::describe(entries[0]);
    // The description must say the file is unusable and must name the password table.
    QVERIFY2(shown.contains("不是可用的数据库") && shown.contains("表 password"), qPrintable(shown));
}

void TestBackup::configuredDatabaseIsTheOneCopied()
{
    testdb::makeDatabase(home("other.dat"), "INSERT INTO person(ID,name,status) VALUES ('O001','其他',1);");
    // The database path in rosterini is relative; the command-line backup copies other.dat, as its
    // single person ID O001 shows.
    ini::writeString(paths::rosterini(), "database", "filepath", "other.dat");
    const clirun::Result result = clirun::run({"backup", "--home", m_home->path()});
    QCOMPARE(result.exitCode, 0);
    const QString made = result.out.trimmed();
    QVERIFY(made.startsWith(home("bak/")));
    QCOMPARE(testdb::personIds(made), QStringList{"O001"});
}

void TestBackup::unsoundBackupLeavesNothing()
{
    engine::Database db;
    db.open(database());
    const QString earlier = backup::makeBackup(db, backup::defaultFolder(), m_day).path;
    const QByteArray earlierBytes = testfiles::readBytes(earlier);
    const QByteArray index = testfiles::readBytes(backup::indexFile(backup::defaultFolder()));
    // Damages the page of the live database that holds the person table's root, located through
    // the earlier backup copy, so the check of any new backup must fail.
    testdb::damagePage(database(), testdb::rootPage(earlier, "person"));
    QVERIFY_THROWS_EXCEPTION(dbfile::CheckFailed, backup::makeBackup(db, backup::defaultFolder(), m_day));
    QVERIFY_THROWS_EXCEPTION(dbfile::CheckFailed, backup::makeBackup(db, backup::defaultFolder(), m_day.addDays(1)));
    // After both failures, the earlier backup's bytes, the folder's file list and the index bytes
    // are all unchanged.
    QCOMPARE(testfiles::readBytes(earlier), earlierBytes);
    QCOMPARE(QDir(home("bak")).entryList(QDir::Files), (QStringList{"2026-03-09.bak", "backup.ini"}));
    QCOMPARE(testfiles::readBytes(backup::indexFile(backup::defaultFolder())), index);
}

void TestBackup::cliBackupTwiceOnOneDay()
{
    const clirun::Result first = clirun::run({"backup", "--home", m_home->path(), "--dir", home("usb")});
    QCOMPARE(first.exitCode, 0);
    const clirun::Result second = clirun::run({"backup", "--home", m_home->path(), "--dir", home("usb")});
    QCOMPARE(second.exitCode, 0);
    // Both runs print the same path because the second one overwrites the same day's file in the
    // chosen folder.
    QCOMPARE(second.out, first.out);
    const QString today = backup::dateText(QDate::currentDate());
    QCOMPARE(first.out.trimmed(), home("usb/") + today + ".bak");
    QCOMPARE(QDir(home("usb")).entryList(QDir::Files), (QStringList{today + ".bak", "backup.ini"}));
    QCOMPARE(backup::listedDates(home("usb/")), QStringList{today});
    // With --dir, the default backup folder is never created.
    QVERIFY(!QDir(home("bak")).exists());

    testdb::damagePage(database(), testdb::rootPage(database(), "person"));
    const clirun::Result damaged = clirun::run({"backup", "--home", m_home->path(), "--dir", home("usb")});
    QCOMPARE(damaged.exitCode, 1);
    QVERIFY(damaged.err.contains("备份文件校验失败！"));
    // The failed run leaves the earlier backup intact, still holding two persons.
    QCOMPARE(testdb::personIds(home("usb/") + today + ".bak").size(), 2);
}

void TestBackup::cliRestore_data()
{
    QTest::addColumn<QString>("argument"); // "<date>": the listed date, "<file>": the backup's path
    QTest::addColumn<QString>("backup");   // "sound", "damaged", "missing"
    QTest::addColumn<int>("exitCode");
    QTest::newRow("by date") << "<date>"
                             << "sound" << 0;
    QTest::newRow("by file") << "<file>"
                             << "sound" << 0;
    QTest::newRow("damaged backup") << "<date>"
                                    << "damaged" << 1;
    QTest::newRow("deleted backup") << "<date>"
                                    << "missing" << 1;
    QTest::newRow("unlisted date") << "2001-01-01"
                                   << "sound" << 1;
}

void TestBackup::cliRestore()
{
    QFETCH(QString, argument);
    QFETCH(QString, backup);
    QFETCH(int, exitCode);
    QString path;
    {
        engine::Database db;
        db.open(database());
        db.execute("INSERT INTO person(ID,name,status) VALUES (\"A003\",\"王五\",1)");
        path = backup::makeBackup(db, backup::defaultFolder(), m_day).path;
        db.execute("DELETE FROM person");
    }
    const QByteArray current = testfiles::readBytes(database());
    if (backup == "damaged") {
        testdb::damagePage(path, testdb::rootPage(path, "person"));
    } else if (backup == "missing") {
        QVERIFY(QFile::remove(path));
    }
    // A hot journal of the current file would be replayed into the restored one.
    QFile journal(database() + "-journal");
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write("journal of the current file");
    journal.close();

    // The placeholders become the fixed day or the backup path; the unlisted-date row has neither
    // and passes its text unchanged.
    argument.replace("<date>", "2026-03-09").replace("<file>", path);
    const clirun::Result result = clirun::run({"restore", argument, "--home", m_home->path()});
    QCOMPARE(result.exitCode, exitCode);
    if (exitCode == 0) {
        QCOMPARE(testdb::personIds(database()), (QStringList{"A001", "A002", "A003"}));
        // A successful restore keeps the previous database byte for byte beside it as
        // .before-restore and removes the stale journal.
        QCOMPARE(testfiles::readBytes(database() + ".before-restore"), current);
        QVERIFY(!QFile::exists(database() + "-journal"));
        QVERIFY(result.out.contains("数据库恢复成功"));
    } else {
        // A failed restore leaves the database unchanged and makes no .before-restore copy.
        QCOMPARE(testfiles::readBytes(database()), current);
        QVERIFY(!QFile::exists(database() + ".before-restore"));
        QVERIFY(result.err.contains(backup == "damaged" ? "数据库恢复失败" : "你选择的文件已被破坏或删除"));
    }
    // Whatever the outcome, the restore does not leave the installation lock file behind.
    QVERIFY(!QFile::exists(InstallationLock::lockFileFor(database())));
}

void TestBackup::cliRestoreWhileTheProgramRuns()
{
    engine::Database db;
    db.open(database());
    const QString path = backup::makeBackup(db, backup::defaultFolder(), m_day).path;
    db.execute("DELETE FROM person");
    db.close();
    const QByteArray current = testfiles::readBytes(database());
    // ForeignLock holds the installation lock as a running program would, so the restore must
    // refuse with exit code 3 and name the database in its error.
    ForeignLock program(InstallationLock::lockFileFor(database()));
    QVERIFY(program.locked());
    const clirun::Result result = clirun::run({"restore", "2026-03-09", "--home", m_home->path()});
    QCOMPARE(result.exitCode, 3);
    QVERIFY(result.err.contains(database()));
    QCOMPARE(testfiles::readBytes(database()), current);
    QVERIFY(!QFile::exists(database() + ".before-restore"));
    QVERIFY(QFile::exists(path));
}

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
