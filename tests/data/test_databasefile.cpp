/*
 * Tests the dbfile service and InstallationLock on files in a fresh temporary home folder that
 * init sets up for each test. It covers how the configured database path resolves, and what check
 * and peek report for sound, missing, foreign and damaged files. It covers consistent copies taken
 * while other connections read or write, and replacement, restore, compaction and repair,
 * including keeping the old file and its journal. makeCrashedDatabase fakes a process that died
 * mid-commit, so each operation can be shown to roll the hot journal back first. The lock tests
 * use helper processes to hold, abandon or probe the lock file.
 */
#include "data/databasefile.h"
#include "data/engine/database.h"
#include "data/engine/dbfile.h"
#include "data/engine/query.h"
#include "data/installationlock.h"
#include "platform/paths.h"
#include "support/foreignlock.h"
#include "support/testdb.h"
#include "support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Seed rows. The tests tell files apart by person IDs: A-prefixed in the current file, B-prefixed
// in the replacement.
const char* const twoPersons = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1),('A002','李四',1);";
const char* const threePersons =
    "INSERT INTO person(ID,name,status) VALUES ('B001','王五',1),('B002','赵六',1),('B003','钱七',2);";

/// What a process that dies during a commit leaves: at `path` a database file with `rows`, part way
/// through a transaction that added 40 long rows (pages already written into the file, with a small
/// cache), and beside it the journal that holds the pages as they were before.
void makeCrashedDatabase(const QString& path, const QString& rows)
{
    testdb::TempFile live(rows);
    engine::Database db;
    db.open(live.path());
    // A cache of two pages forces SQLite to write changed pages into the database file before
    // commit. The copied file then holds uncommitted pages that only the journal can undo.
    db.executeScript(QStringLiteral("PRAGMA cache_size=2; BEGIN;"));
    for (int i = 0; i < 40; ++i) {
        // 40 rows of 3000 characters each take far more pages than the cache holds.
        db.execute(QStringLiteral("INSERT INTO person(ID,name,status,addr) VALUES (?1,'未提交',1,?2)"),
                   {QStringLiteral("Z%1").arg(i), QString(3000, u'y')});
    }
    // Changing the committed rows as well means those rows are altered in the file, not just
    // extended with new ones.
    db.executeScript(QStringLiteral("UPDATE person SET name = name || '!';"));
    // Without a journal present, the copy would not be a crash state.
    QVERIFY(QFile::exists(live.path() + "-journal"));
    // The file and its journal are copied under matching names, the journal beside path with the
    // -journal suffix, so opening path finds a hot journal.
    QVERIFY(QFile::copy(live.path(), path));
    QVERIFY(QFile::copy(live.path() + "-journal", path + "-journal"));
    // Only the live transaction is rolled back, and the copies keep the crashed state.
    db.executeScript(QStringLiteral("ROLLBACK;"));
}

} // namespace

/// The database-file service: checks, consistent copies, replacement and the installation lock.
class TestDatabaseFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void resolvesAsTheConnection_data();
    void resolvesAsTheConnection();

    void check_data();
    void check();

    void copyWhileDatasetsAreOpenAndAnotherWriterIsBusy();
    void copyRefusedInsideOwnTransaction();
    void failedCopyKeepsTheTargetAndLeavesNoWorkFile();

    void replacementRemovesJournalsAndKeepsTheOldFile_data();
    void replacementRemovesJournalsAndKeepsTheOldFile();
    void replacementRefusedWhileAnotherProcessHoldsTheLock();
    void restoreOfADamagedFileReplacesNothing();
    void salvageSkipsATableSharingNoColumnAndSavesTheRest();

    void fileWithoutTheProgramsSchemaIsRefused_data();
    void fileWithoutTheProgramsSchemaIsRefused();

    void hotJournalIsRolledBackBeforeTheFileIsJudged_data();
    void hotJournalIsRolledBackBeforeTheFileIsJudged();
    void journalOfAnotherLiveProcessIsLeftAlone();

    void lockHeldElsewhereIsRefused();
    void staleLockIsTakenOver();
    void lockSharedWithinTheProcess();
    void uncreatableLockRunsWithout();

private:
    // init recreates it before each test, so each test starts in an empty folder. Replacing the
    // pointer destroys the previous QTemporaryDir, which removes its folder.
    std::unique_ptr<QTemporaryDir> m_home;
    QString home(const QString& name) const { return m_home->filePath(name); }
};

void TestDatabaseFile::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    // Points the program's home at the temporary folder, so roster.ini and relative database names
    // resolve inside it.
    paths::setAppPath(m_home->path());
}

void TestDatabaseFile::resolvesAsTheConnection_data()
{
    QTest::addColumn<QString>("configured"); // empty: no roster.ini entry
    QTest::addColumn<QString>("expected");   // relative to the home folder unless absolute
    QTest::newRow("default") << ""
                             << "roster5.dat";
    QTest::newRow("bare name") << "other.dat"
                               << "other.dat";
    // The relative path is normalised, so "sub/.." drops out.
    QTest::newRow("relative folder") << "sub/../data/x.dat"
                                     << "data/x.dat";
    QTest::newRow("absolute") << "/srv/roster/y.dat"
                              << "/srv/roster/y.dat";
}

void TestDatabaseFile::resolvesAsTheConnection()
{
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    if (!configured.isEmpty()) {
        // Without a configured entry no roster.ini is written, and the default name is expected.
        testfiles::writeBytes(paths::rosterini(), "[database]\r\nfilepath=" + configured.toUtf8() + "\r\n");
    }
    // Relative expectations are taken under the home folder.
    const QString want = expected.startsWith('/') ? expected : home(expected);
    QCOMPARE(dbfile::configuredPath(), want);
    engine::Database db;
    db.setFileName(configured.isEmpty() ? QStringLiteral("roster5.dat") : configured);
    // pathOf on a connection given the same name must agree with configuredPath.
    QCOMPARE(dbfile::pathOf(db), want);
}

// Rows give how to build the file and the expected isDatabase, hasPersons and soundness. persons
// is compared only for a sound file.
void TestDatabaseFile::check_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("isDatabase");
    QTest::addColumn<bool>("hasPersons");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<qint64>("persons");
    QTest::newRow("sound") << "sound" << true << true << true << qint64(2);
    QTest::newRow("missing") << "missing" << false << false << false << qint64(-1);
    // An empty file counts as a database that lacks person, so it is not sound.
    QTest::newRow("zero bytes") << "empty" << true << false << false << qint64(-1);
    QTest::newRow("text file") << "text" << false << false << false << qint64(-1);
    QTest::newRow("database without person") << "foreign" << true << false << false << qint64(-1);
    // Overwriting person's root page keeps the table listed but makes the file unsound.
    QTest::newRow("a page of person overwritten") << "damaged" << true << true << false << qint64(-1);
}

void TestDatabaseFile::check()
{
    QFETCH(QString, kind);
    QFETCH(bool, isDatabase);
    QFETCH(bool, hasPersons);
    QFETCH(bool, sound);
    QFETCH(qint64, persons);
    const QString path = home("x.dat");
    // A damaged file starts as a sound one, and the missing kind writes nothing.
    if (kind == "sound" || kind == "damaged") {
        testdb::makeDatabase(path, twoPersons);
    } else if (kind == "empty") {
        testfiles::writeBytes(path, {});
    } else if (kind == "text") {
        testfiles::writeBytes(path, QByteArray("这不是数据库\r\n").repeated(200));
    } else if (kind == "foreign") {
        engine::createDatabaseFile(path, {"CREATE TABLE other(a);"});
    }
    if (kind == "damaged") {
        testdb::damagePage(path, testdb::rootPage(path, "person"));
    }
    const QByteArray before = testfiles::readBytes(path);
    const dbfile::Check result = dbfile::check(path);
    QCOMPARE(result.isDatabase, isDatabase);
    QCOMPARE(result.hasPersons, hasPersons);
    QCOMPARE(result.sound(), sound);
    QCOMPARE(result.problems.isEmpty(), sound);
    if (sound) {
        QCOMPARE(result.persons, persons);
    }
    QCOMPARE(testfiles::readBytes(path), before); // a check only reads
    // The unchanged bytes and the absent journal show that the check opened the file without
    // writing to it.
    QVERIFY(!QFile::exists(path + "-journal"));
}

void TestDatabaseFile::copyWhileDatasetsAreOpenAndAnotherWriterIsBusy()
{
    testdb::TempFile file(QString(), true);
    engine::Database db;
    db.open(file.path());
    // An open dataset positioned on its first row keeps a read going on the connection while the
    // copy runs.
    engine::Query persons(&db);
    persons.setSql({"SELECT * FROM person ORDER BY ID"});
    persons.open();
    persons.next();
    // The count committed before the writer starts is what the copy must match.
    const qint64 committed = db.selectValue("SELECT count(*) FROM person").toLongLong();

    // Another connection is in the middle of a write: its rows are not part of a consistent state.
    engine::Database writer;
    writer.open(file.path());
    // The writer's transaction stays open for the rest of the test, so Z999 is never committed.
    engine::Transaction pending(writer);
    writer.execute("INSERT INTO person(ID,name,status) VALUES (\"Z999\",\"未提交\",1)");

    // The copy must hold only committed rows and leave no .work file beside the target.
    const dbfile::Check copied = dbfile::copyDatabase(db, home("copy.dat"));
    QVERIFY2(copied.sound(), qPrintable(copied.problems.join('\n')));
    QCOMPARE(copied.persons, committed);
    QCOMPARE(dbfile::check(home("copy.dat")).persons, committed);
    QVERIFY(!testdb::personIds(home("copy.dat")).contains("Z999"));
    QVERIFY(!QFile::exists(home("copy.dat.work")));
    QVERIFY(persons.active()); // the copy leaves the connection and its datasets alone
}

void TestDatabaseFile::copyRefusedInsideOwnTransaction()
{
    testdb::TempFile file(QString::fromUtf8(twoPersons));
    engine::Database db;
    db.open(file.path());
    testfiles::writeBytes(home("copy.dat"), "older copy");
    engine::Transaction open(db);
    db.execute("DELETE FROM person");
    // With its own transaction open and an uncommitted delete, copyDatabase throws rather than
    // copying, and the older copy stays as it was.
    QVERIFY_THROWS_EXCEPTION(engine::DbError, dbfile::copyDatabase(db, home("copy.dat")));
    QCOMPARE(testfiles::readBytes(home("copy.dat")), QByteArray("older copy"));
}

void TestDatabaseFile::failedCopyKeepsTheTargetAndLeavesNoWorkFile()
{
    testdb::TempFile file(QString::fromUtf8(twoPersons));
    testdb::damagePage(file.path(), testdb::rootPage(file.path(), "person"));
    testfiles::writeBytes(home("copy.dat"), "older copy");
    // A damaged source fails the copy. The target keeps its old bytes and the work file is
    // removed.
    QVERIFY_THROWS_EXCEPTION(RosterError, dbfile::copyFile(file.path(), home("copy.dat")));
    QCOMPARE(testfiles::readBytes(home("copy.dat")), QByteArray("older copy"));
    QVERIFY(!QFile::exists(home("copy.dat.work")));
    // A missing source is refused the same way.
    QVERIFY_THROWS_EXCEPTION(RosterError, dbfile::copyFile(home("missing.dat"), home("copy.dat")));
    QCOMPARE(testfiles::readBytes(home("copy.dat")), QByteArray("older copy"));
}

// Keep mode, and the name the old file is kept under. Keep::Nothing keeps no file.
void TestDatabaseFile::replacementRemovesJournalsAndKeepsTheOldFile_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("keptName");
    QTest::newRow("restore") << int(dbfile::Keep::BeforeRestore) << "roster5.dat.before-restore";
    QTest::newRow("repair") << int(dbfile::Keep::BeforeRepair) << "roster5.dat.before-repair";
    QTest::newRow("compaction keeps none") << int(dbfile::Keep::Nothing) << "";
}

void TestDatabaseFile::replacementRemovesJournalsAndKeepsTheOldFile()
{
    QFETCH(int, keep);
    QFETCH(QString, keptName);
    const QString target = home("roster5.dat");
    testdb::makeDatabase(target, twoPersons);
    const QByteArray oldBytes = testfiles::readBytes(target);
    // What a crash leaves behind: a journal of the old file, and an older kept copy.
    testfiles::writeBytes(target + "-journal", "stale journal of the old file");
    // Leftover write-ahead and journal files must both be gone after the replacement.
    testfiles::writeBytes(target + "-wal", "stale wal");
    if (!keptName.isEmpty()) {
        // This older kept copy must be overwritten by the current old file.
        testfiles::writeBytes(home(keptName), "an older kept copy");
    }
    testdb::makeDatabase(home("new.dat"), threePersons);

    // As after a crash: the connection is closed (opening it would replay or drop the journal).
    engine::Database db;
    db.setFileName(target);
    // The old file moves to the kept name or is dropped, and new.dat takes its place.
    dbfile::replaceDatabase(db, home("new.dat"), dbfile::Keep(keep));

    QVERIFY(!db.isOpen());
    // The replacement is moved in, not copied.
    QVERIFY(!QFile::exists(home("new.dat")));
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        QVERIFY2(!QFile::exists(target + suffix), suffix);
    }
    QCOMPARE(testdb::personIds(target), (QStringList{"B001", "B002", "B003"}));
    QVERIFY(dbfile::check(target).sound());
    if (keptName.isEmpty()) {
        // With Keep::Nothing no file with a .before- suffix is left in the home folder.
        QCOMPARE(QDir(m_home->path()).entryList({"*.before-*"}, QDir::Files), QStringList());
    } else {
        QCOMPARE(testfiles::readBytes(home(keptName)), oldBytes);
        // The journal belongs to the kept file and goes with it.
        QCOMPARE(testfiles::readBytes(home(keptName) + "-journal"), QByteArray("stale journal of the old file"));
    }
}

void TestDatabaseFile::replacementRefusedWhileAnotherProcessHoldsTheLock()
{
    const QString target = home("roster5.dat");
    testdb::makeDatabase(target, twoPersons);
    const QByteArray oldBytes = testfiles::readBytes(target);
    testdb::makeDatabase(home("new.dat"), threePersons);
    // ForeignLock holds the installation lock file from outside this process's own locks, so this
    // process cannot take it.
    ForeignLock other(InstallationLock::lockFileFor(target));
    QVERIFY(other.locked());

    engine::Database db;
    db.open(target);
    // Both replace and restore refuse with LockHeld before touching any file: the connection stays
    // open, the target and new.dat are unchanged, and no before-restore file is made.
    QVERIFY_THROWS_EXCEPTION(LockHeld, dbfile::replaceDatabase(db, home("new.dat"), dbfile::Keep::BeforeRestore));
    QVERIFY_THROWS_EXCEPTION(LockHeld, dbfile::restoreDatabase(db, home("new.dat")));
    QVERIFY(db.isOpen());
    QCOMPARE(testfiles::readBytes(target), oldBytes);
    QVERIFY(QFile::exists(home("new.dat")));
    QVERIFY(!QFile::exists(target + ".before-restore"));
}

void TestDatabaseFile::restoreOfADamagedFileReplacesNothing()
{
    const QString target = home("roster5.dat");
    testdb::makeDatabase(target, twoPersons);
    const QByteArray oldBytes = testfiles::readBytes(target);
    testdb::makeDatabase(home("backup.bak"), threePersons);
    testdb::damagePage(home("backup.bak"), testdb::rootPage(home("backup.bak"), "person"));

    engine::Database db;
    db.open(target);
    // The backup's person root page is damaged, so restore throws. Afterwards neither a kept copy
    // nor a .restore work file exists, and the target is unchanged.
    QVERIFY_THROWS_EXCEPTION(RosterError, dbfile::restoreDatabase(db, home("backup.bak")));
    QCOMPARE(testfiles::readBytes(target), oldBytes);
    QVERIFY(!QFile::exists(target + ".before-restore"));
    QVERIFY(!QFile::exists(target + ".restore"));

    // The same call with a sound file restores it and keeps the replaced one.
    testdb::makeDatabase(home("good.bak"), threePersons);
    // restoreDatabase returns the check of the restored file, here with three B persons.
    QCOMPARE(dbfile::restoreDatabase(db, home("good.bak")).persons, qint64(3));
    QCOMPARE(testdb::personIds(target).size(), 3);
    // The file that restore replaced is kept under .before-restore.
    QCOMPARE(testfiles::readBytes(target + ".before-restore"), oldBytes);
}

// Rows give SQL and the fragments missingText must contain. SQL starting with CREATE builds a
// whole file, and any other SQL runs on a file with the full schema and two persons.
void TestDatabaseFile::fileWithoutTheProgramsSchemaIsRefused_data()
{
    QTest::addColumn<QString>("schema"); // SQL run on a file with the full schema and two persons, or a whole file
    QTest::addColumn<QStringList>("missing");
    // A bare person table: the missing person columns and the whole family and password tables are
    // reported.
    QTest::newRow("only person(ID, name)")
        << "CREATE TABLE person(ID, name); INSERT INTO person VALUES ('A001','张三');"
        << QStringList{"表 person 的列 sex、age、birth、", "表 family", "表 password"};
    // The index is dropped before the column. Then only that one column is reported missing.
    QTest::newRow("a column of the users dropped")
        << "DROP INDEX subkey; ALTER TABLE password DROP COLUMN isadmin;" << QStringList{"表 password 的列 isadmin"};
    QTest::newRow("a detail table dropped") << "DROP TABLE train;" << QStringList{"表 train"};
}

void TestDatabaseFile::fileWithoutTheProgramsSchemaIsRefused()
{
    QFETCH(QString, schema);
    QFETCH(QStringList, missing);
    const QString foreign = home("foreign.bak");
    if (schema.startsWith("CREATE")) {
        engine::createDatabaseFile(foreign, {schema});
    } else {
        testdb::makeDatabase(foreign, twoPersons);
        engine::Database db;
        db.open(foreign);
        db.executeScript(schema);
    }
    const QByteArray foreignBytes = testfiles::readBytes(foreign);

    // check and peek must agree in rejecting the file and in naming every missing part.
    for (const dbfile::Check& found : {dbfile::check(foreign), dbfile::peek(foreign)}) {
        QVERIFY(!found.sound());
        for (const QString& part : missing) {
            QVERIFY2(found.missingText().contains(part), qPrintable(found.missingText()));
        }
    }

    // Neither copied, nor restored, nor "repaired" into a file that looks like ours.
    QVERIFY_THROWS_EXCEPTION(dbfile::CheckFailed, dbfile::copyFile(foreign, home("copy.bak")));
    // A refused copy leaves no target file behind.
    QVERIFY(!QFile::exists(home("copy.bak")));
    const QString target = home("roster5.dat");
    testdb::makeDatabase(target, threePersons);
    const QByteArray targetBytes = testfiles::readBytes(target);
    engine::Database db;
    db.open(target);
    try {
        dbfile::restoreDatabase(db, foreign);
        QFAIL("a file without the program's tables was restored");
    } catch (const dbfile::CheckFailed& e) {
        // missingLine extracts the missing-part text from the CheckFailed, which must contain the
        // first expected fragment.
        QVERIFY2(dbfile::missingLine(e).contains(missing.first()), qPrintable(e.message()));
    }
    QCOMPARE(testfiles::readBytes(target), targetBytes);
    // Repair refuses too, leaving the file as it was and making no .before-repair copy.
    QVERIFY_THROWS_EXCEPTION(dbfile::CheckFailed, dbfile::repairFile(foreign));
    QCOMPARE(testfiles::readBytes(foreign), foreignBytes);
    QVERIFY(!QFile::exists(foreign + ".before-repair"));
}

// Each row runs one operation on the crashed file, and every one must see the committed state.
void TestDatabaseFile::hotJournalIsRolledBackBeforeTheFileIsJudged_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("check") << "check";
    QTest::newRow("peek") << "peek";
    QTest::newRow("backup") << "copy";
    QTest::newRow("restore from it") << "restore";
    QTest::newRow("compaction") << "compact";
    QTest::newRow("repair") << "repair";
}

void TestDatabaseFile::hotJournalIsRolledBackBeforeTheFileIsJudged()
{
    QFETCH(QString, operation);
    const QString crashed = home("roster5.dat");
    makeCrashedDatabase(crashed, twoPersons);
    // Only the two seed rows were committed. The 40 Z rows and the renamed names were not.
    const QStringList committed{"A001", "A002"};

    // The outcome is read from the crashed file itself, except for the copy.
    QString result = crashed; // the file that holds the outcome
    if (operation == "check" || operation == "peek") {
        const dbfile::Check found = operation == "check" ? dbfile::check(crashed) : dbfile::peek(crashed);
        QVERIFY2(found.sound(), qPrintable(found.problems.join('\n')));
        QCOMPARE(found.persons, qint64(2));
    } else if (operation == "copy") {
        result = home("copy.bak");
        QCOMPARE(dbfile::copyFile(crashed, result).persons, qint64(2));
    } else if (operation == "restore") {
        // The file and its journal are moved together under names that still pair them, so the hot
        // journal follows the backup.
        QVERIFY(QFile::rename(crashed, home("crashed.bak")));
        QVERIFY(QFile::rename(crashed + "-journal", home("crashed.bak-journal")));
        // A different current file, with three persons, is what the restore replaces.
        testdb::makeDatabase(crashed, threePersons);
        engine::Database db;
        db.open(crashed);
        QCOMPARE(dbfile::restoreDatabase(db, home("crashed.bak")).persons, qint64(2));
    } else if (operation == "compact") {
        engine::Database db;
        // Compaction works from the file name alone, with the connection closed.
        db.setFileName(crashed);
        dbfile::compactDatabase(db, home("temp.dat"));
    } else {
        // Once the journal is rolled back the file needs no repair, hence Repair::Sound.
        QCOMPARE(dbfile::repairFile(crashed).how, dbfile::Repair::Sound);
    }
    // Two IDs rather than 42 show the journal was rolled back.
    QCOMPARE(testdb::personIds(result), committed);
    QVERIFY(dbfile::check(result).sound());
}

void TestDatabaseFile::journalOfAnotherLiveProcessIsLeftAlone()
{
    const QString crashed = home("roster5.dat");
    makeCrashedDatabase(crashed, twoPersons);
    const QByteArray journal = testfiles::readBytes(crashed + "-journal");
    // While another process holds the lock, the journal may belong to that process's live
    // transaction, so check must not roll it back.
    ForeignLock other(InstallationLock::lockFileFor(crashed));
    QVERIFY(other.locked());
    // The check result is not inspected, since only the journal bytes matter.
    dbfile::check(crashed);
    QCOMPARE(testfiles::readBytes(crashed + "-journal"), journal);
}

void TestDatabaseFile::lockHeldElsewhereIsRefused()
{
    const QString target = home("roster5.dat");
    ForeignLock other(InstallationLock::lockFileFor(target));
    QVERIFY(other.locked());
    try {
        // Taking the lock throws LockHeld, whose message names the database path.
        InstallationLock lock(target);
        QFAIL("the lock was taken while another process holds it");
    } catch (const LockHeld& e) {
        QVERIFY(e.message().contains(target));
        QVERIFY(e.message().contains("另一个运行中的"));
    }
    // A refused attempt leaves this process holding nothing.
    QVERIFY(!InstallationLock::heldHere(target));
}

void TestDatabaseFile::staleLockIsTakenOver()
{
    const QString target = home("roster5.dat");
    const QString lockFile = InstallationLock::lockFileFor(target);
    {
        QProcess holder;
        // ROSTER_LOCKHOLDER is a helper program that takes the lock file given as its argument.
        // The test waits up to 10 s for its first output before killing it.
        holder.start(QStringLiteral(ROSTER_LOCKHOLDER), {lockFile});
        QVERIFY(holder.waitForReadyRead(10000));
        holder.kill(); // ends without removing its lock file
        holder.waitForFinished();
    }
    // The killed holder left its lock file behind. The lock must be taken anyway, so the file's
    // mere presence does not block it.
    QVERIFY(QFile::exists(lockFile));
    InstallationLock lock(target);
    QVERIFY(lock.held());
    QVERIFY(InstallationLock::heldHere(target));
}

void TestDatabaseFile::lockSharedWithinTheProcess()
{
    const QString target = home("roster5.dat");
    const QString lockFile = InstallationLock::lockFileFor(target);
    {
        InstallationLock program(target);
        {
            // A second lock in the same process, under a differently spelled path to the same
            // file, is held as well.
            InstallationLock command(home("./roster5.dat"));
            QVERIFY(command.held());
        }
        // Releasing the inner lock keeps the outer one and its file.
        QVERIFY(InstallationLock::heldHere(target));
        QVERIFY(QFile::exists(lockFile));
        QProcess other;
        // A separate process probing the lock file prints "refused" and exits while this process
        // holds the lock.
        other.start(QStringLiteral(ROSTER_LOCKHOLDER), {lockFile});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.readAllStandardOutput().trimmed(), QByteArray("refused"));
    }
    // When the last holder goes, the lock is released and its file removed.
    QVERIFY(!InstallationLock::heldHere(target));
    QVERIFY(!QFile::exists(lockFile));
}

void TestDatabaseFile::uncreatableLockRunsWithout()
{
    const QString target = home("no such folder/roster5.dat");
    // The failure is reported only as a warning, which the test expects.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("无法创建锁文件"));
    InstallationLock lock(target);
    // Construction does not throw and the lock is not held, so the program goes on without one.
    QVERIFY(!lock.held());
    QVERIFY(!InstallationLock::heldHere(target));
}

void TestDatabaseFile::salvageSkipsATableSharingNoColumnAndSavesTheRest()
{
    // The damaged file's table "extra" has none of the columns the fresh file's "extra" has, so
    // nothing of it can be stored there.
    testdb::TempFile damaged(QString::fromUtf8(twoPersons) + "CREATE TABLE extra(a); INSERT INTO extra VALUES (1);");
    const QString target = home("salvaged.dat");
    // The fresh file's schema is the program's plus extra(b), which shares no column with the
    // source's extra(a).
    const QList<engine::SalvagedTable> report =
        engine::salvageInto(damaged.path(), target, testdb::schemaSql() + "CREATE TABLE extra(b);");
    QStringList outcome;
    for (const engine::SalvagedTable& table : report) {
        if (table.table == "person" || table.table == "extra") {
            // Only person and extra are recorded, in report order, as table name, rows copied and
            // rows damaged.
            outcome << QStringLiteral("%1 %2 %3").arg(table.table).arg(table.copied).arg(table.damaged);
        }
    }
    // extra's one row is counted as damaged because it cannot be stored, while person's two rows
    // are copied.
    QCOMPARE(outcome, (QStringList{"person 2 0", "extra 0 1"}));
    QCOMPARE(testdb::personIds(target), (QStringList{"A001", "A002"}));
}

QTEST_GUILESS_MAIN(TestDatabaseFile)
#include "test_databasefile.moc"
