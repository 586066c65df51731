// The safety commands on an archive on a server: backups that are verified files in bak/, a restore
// in one transaction on the server, the check, VACUUM ANALYZE and REINDEX there, through the
// database-file service, the data module and roster-cli, which gives on a server installation what
// it gives on a file installation of the same data.
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/archivecopy.h"
#include "data/engine/database.h"
#include "data/engine/statement.h"
#include "data/schema.h"
#include "desk/windowcontext.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "safety/backup.h"
#include "safety/tbakform.h"
#include "safety/texitform.h"
#include "support/bakview.h"
#include "support/clirun.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using engine::Database;

namespace {

const engine::ServerSchema& archiveSchema()
{
    // Built once on first use from the program's SQLite schema and shared by every test.
    static const engine::ServerSchema schema = engine::ServerSchema::fromSqlite(schemaSql());
    return schema;
}

QString serverValue(const QString& conninfo, const QString& sql)
{
    // The output of psql is trimmed, so a single value compares as text; a result of several rows
    // comes back as lines separated by '\n'.
    return PgServer::shared().runSql(conninfo, sql).trimmed();
}

/// Every table's row count and checksum, in schema order.
QList<engine::TableSum> sumsOf(Database& db)
{
    // Kept in schema order, so two lists compare table by table with QCOMPARE.
    QList<engine::TableSum> sums;
    for (const engine::ServerSchema::Table& table : archiveSchema().tables) {
        sums << engine::tableSum(db, table);
    }
    return sums;
}

QList<engine::TableSum> serverSums(const QString& conninfo)
{
    // A fresh connection on each call, so the sums show what is committed on the server.
    Database server;
    server.setServer(conninfo);
    server.open();
    return sumsOf(server);
}

QList<engine::TableSum> fileSums(const QString& path)
{
    Database file;
    file.open(path);
    return sumsOf(file);
}

/// The sample installation on a file, and the same data moved onto a server in another folder
/// whose roster.ini names the server (no database file lies there).
struct TwoInstallations
{
    // Members are initialised in declaration order before this body runs, so onFile already holds
    // the sample file when it is opened here.
    TwoInstallations()
    {
        conninfo = PgServer::shared().newDatabase();
        Database file;
        file.open(onFile.path());
        // Copies the file's data into the new server database, so both installations start with
        // the same rows.
        dbfile::migrateToServer(file, conninfo);
        // The server folder holds only roster.ini, whose server key gives the connection string.
        ini::writeString(onServer.path() + QStringLiteral("/roster.ini"), QStringLiteral("database"),
                         QStringLiteral("server"), conninfo);
    }
    testdb::TempFile onFile{QString(), true};
    QTemporaryDir onServer;
    QString conninfo;
};

/// An administrator clerk of the archive who does not own its tables: the login `clerkadm`, a member
/// of roster_admin, whose password roster-cli finds in a password file as an installation's does.
struct AdministratorClerk
{
    explicit AdministratorClerk(const QString& archive) : conninfo(archive)
    {
        // Roles belong to the whole PostgreSQL cluster and the server is shared, so an existing
        // clerkadm is accepted rather than failing the test.
        PgServer::shared().runSql(conninfo, QStringLiteral("DO $$ BEGIN CREATE ROLE clerkadm LOGIN PASSWORD 'adm-1' "
                                                           "IN ROLE roster_admin; EXCEPTION WHEN duplicate_object "
                                                           "THEN NULL; END $$;"));
        QFile pgpass(passwordFolder.filePath(QStringLiteral("pgpass")));
        if (pgpass.open(QIODevice::WriteOnly)) {
            // A pgpass line of host:port:database:user:password with wildcards, so any database on
            // the server gets clerkadm's password.
            pgpass.write("*:*:*:clerkadm:adm-1\n");
            pgpass.close();
            // libpq ignores a password file that others can read, so only the owner may read it.
            pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        // Set in this process's environment, which child processes such as roster-cli inherit, so
        // they find the password.
        qputenv("PGPASSFILE", pgpass.fileName().toLocal8Bit());
        engine::Database::setClerkLogin(conninfo, QStringLiteral("clerkadm"), QStringLiteral("adm-1"));
    }
    ~AdministratorClerk()
    {
        // The clerk login and the password file are dropped when the object goes, so later tests
        // connect as the owner again.
        engine::Database::setClerkLogin(conninfo, QString(), QString());
        qunsetenv("PGPASSFILE");
    }
    /// `sql` run by psql under the clerk's login: "ok", or the server's refusal.
    QString run(const QString& sql) const
    {
        try {
            // The clerk's user and password are appended to the archive's connection string.
            PgServer::shared().runSql(conninfo + QStringLiteral(" user=clerkadm password=adm-1"), sql);
            return QStringLiteral("ok");
        } catch (const std::runtime_error& refused) {
            // A refusal by the server comes back as a runtime_error; its text is returned so the
            // test can look for "permission denied".
            return QString::fromStdString(refused.what());
        }
    }
    QString conninfo;
    QTemporaryDir passwordFolder;
};

} // namespace

class TestServerSafety : public QObject
{
    Q_OBJECT

private slots:
    void safetyCommandsGiveOnAServerWhatTheyGiveOnAFile_data();
    void safetyCommandsGiveOnAServerWhatTheyGiveOnAFile();
    void aBackupIsAVerifiedFileOfTheSnapshotListedInBackupIni();
    void restoreReplacesEveryTableAndKeepsTheArchiveAsItWas();
    void aDifferenceDuringTheRestoreRollsBackAndNamesTheTable();
    void aBackupThatIsNoSoundArchiveIsRefusedBeforeTheServerChanges();
    void theCheckFindsWhatTheArchiveLacks();
    void repairRebuildsTheIndexesAndRefusesAForeignArchive();
    void compactRunsVacuumAnalyze();
    void compactionTheServerWouldSkipIsRefused();
    void anAdministratorWhoIsNotTheOwnerRestoresAndTheLogStaysOutOfHisReach();
    void repairByAnAdministratorWhoIsNotTheOwnerIsRefusedUpFront();
    void theDataModulesCompactionAndRepairWorkOnTheServer();
    void theBackupWindowBacksUpAndRestoresTheServer();
    void theExitDialogOffersNoLastUseCopyOfAServerArchive();
};

void TestServerSafety::safetyCommandsGiveOnAServerWhatTheyGiveOnAFile_data()
{
    // Each step: roster-cli's arguments (<home> is the installation's folder, <today> today's
    // backup), or "~lose persons" (the test deletes persons in the archive, as a clerk's mistake).
    QTest::addColumn<QList<QStringList>>("steps");
    // Most rows end with a check, so the state the commands leave is compared as well as their
    // output.
    const QStringList check{"check"};
    QTest::newRow("check") << QList<QStringList>{check};
    QTest::newRow("backup") << QList<QStringList>{{"backup"}, check};
    QTest::newRow("backup into another folder") << QList<QStringList>{{"backup", "--dir", "<home>/elsewhere"}};
    QTest::newRow("a restore brings lost persons back")
        << QList<QStringList>{{"backup"}, {"~lose persons"}, check, {"restore", "<today>"}, check};
    QTest::newRow("restore from a file named by its path")
        << QList<QStringList>{{"backup"}, {"~lose persons"}, {"restore", "<home>/bak/<today>.bak"}, check};
    QTest::newRow("restore of a backup not listed") << QList<QStringList>{{"restore", "1999-01-01"}, check};
    QTest::newRow("restore of a file that is no database")
        << QList<QStringList>{{"~write text"}, {"restore", "<home>/notes.bak"}, check};
    QTest::newRow("compact") << QList<QStringList>{{"compact"}, check};
    QTest::newRow("repair") << QList<QStringList>{{"repair"}, check};
    QTest::newRow("usage") << QList<QStringList>{{"restore"}, {"compact", "extra"}, {"repair", "a", "b"}};
}

void TestServerSafety::safetyCommandsGiveOnAServerWhatTheyGiveOnAFile()
{
    QFETCH(QList<QStringList>, steps);
    // Every row gets a new server database, so earlier rows leave nothing behind.
    const TwoInstallations both;
    const QString today = backup::dateText(QDate::currentDate());
    struct Home
    {
        QString folder;
        QString archive; // how the commands name the archive
        std::function<void(const QString&)> run;
    };
    const QList<Home> homes{
        {QFileInfo(both.onFile.folder()).canonicalFilePath(), both.onFile.path(),
         [&](const QString& sql) {
             Database file;
             file.open(both.onFile.path());
             file.execute(sql);
         }},
        {QFileInfo(both.onServer.path()).canonicalFilePath(), dbfile::describeServer(both.conninfo),
         [&](const QString& sql) {
             Database server;
             server.setServer(both.conninfo);
             server.open();
             server.execute(sql);
         }},
    };
    // One list of step results per installation: file first, server second.
    QList<QStringList> results[2];
    for (int h = 0; h < 2; ++h) {
        const Home& home = homes[h];
        for (const QStringList& step : steps) {
            if (step.first() == "~lose persons") {
                // Removes every person after A003 in the archive, as a mistake a restore should
                // undo.
                home.run("DELETE FROM person WHERE ID > 'A003'");
                continue;
            }
            if (step.first() == "~write text") {
                // The text file is written into the installation folder, where the restore step
                // looks for notes.bak.
                QFile text(home.folder + "/notes.bak");
                QVERIFY(text.open(QIODevice::WriteOnly));
                text.write("not a database");
                continue;
            }
            QStringList args;
            for (const QString& arg : step) {
                // Placeholders are filled with this installation's folder and today's backup date.
                args << QString(arg).replace("<home>", home.folder).replace("<today>", today);
            }
            const clirun::Result result = clirun::run(args + QStringList{"--home", home.folder});
            const auto meaningful = [&](QString text) {
                // The server's archive description is no existing file, so its canonical path is
                // empty and the description itself is replaced.
                return text
                    .replace(QFileInfo(home.archive).canonicalFilePath().isEmpty()
                                 ? home.archive
                                 : QFileInfo(home.archive).canonicalFilePath(),
                             "<archive>")
                    .replace(home.archive, "<archive>")
                    .replace(home.folder, "<home>");
            };
            // A failure's first line says what failed; the lines after it name the copy it was
            // checked in, which lies elsewhere for a server.
            results[h] << QStringList{step.join(' '), QString::number(result.exitCode), meaningful(result.out),
                                      meaningful(result.err.section('\n', 0, 0))};
        }
    }
    // Both installations must give the same exit codes and texts for each step.
    QCOMPARE(results[1], results[0]);
    // The file installation's runs did what the rows say, so the comparison means something.
    bool anySuccess = false;
    for (const QStringList& result : results[0]) {
        // Column 1 is the exit code as text.
        anySuccess = anySuccess || result[1] == "0";
    }
    // If every step failed on both, the comparison would prove little; only the usage row is all
    // failures.
    QVERIFY(anySuccess || QByteArray(QTest::currentDataTag()) == "usage");
    // No database file may appear in the server installation's folder.
    QVERIFY(!QFile::exists(both.onServer.path() + "/roster5.dat"));
}

void TestServerSafety::aBackupIsAVerifiedFileOfTheSnapshotListedInBackupIni()
{
    const TwoInstallations both;
    // defaultFolder below resolves inside the server installation's folder.
    paths::setAppPath(both.onServer.path());
    Database server;
    server.setServer(both.conninfo);
    server.open();
    // The program's own connection is inside a clerk's transaction: the backup reads on its own.
    engine::Transaction clerk(server);
    server.execute("INSERT INTO person(ID, name) VALUES ('T001', '未提交')");
    const QString folder = backup::defaultFolder();
    // Dated 2026-01-02, so the file name and its entry in the backup list are known.
    const backup::Made made = backup::makeBackup(server, folder, QDate(2026, 1, 2));
    QVERIFY(made.check.sound());
    QCOMPARE(backup::listedFile(folder, "2026-01-02"), folder + "2026-01-02.bak");
    QCOMPARE(dbfile::check(made.path).persons, made.check.persons);
    // The uncommitted row is not in the backup.
    QVERIFY(!testdb::personIds(made.path).contains("T001"));
    // After rollback the server is as committed, so its sums must equal the backup's and the
    // original file's.
    clerk.rollback();
    QCOMPARE(fileSums(made.path), sumsOf(server));
    QCOMPARE(fileSums(made.path), fileSums(both.onFile.path()));
}

void TestServerSafety::restoreReplacesEveryTableAndKeepsTheArchiveAsItWas()
{
    const TwoInstallations both;
    paths::setAppPath(both.onServer.path());
    const QString kept = both.onServer.path() + "/kept.dat";
    const QList<engine::TableSum> backupSums = fileSums(both.onFile.path());
    // Persons after A003 are removed, N001 added and notepad emptied, so every kind of change must
    // be undone.
    PgServer::shared().runSql(both.conninfo, "DELETE FROM person WHERE id > 'A003';"
                                             "INSERT INTO person(id, name) VALUES ('N001', '新来');"
                                             "DELETE FROM notepad;");
    const QList<engine::TableSum> changedSums = serverSums(both.conninfo);
    QVERIFY(changedSums != backupSums);

    // The archive as it was before the restore is written to kept, and the result is the check of
    // the restored archive.
    const dbfile::Check restored = dbfile::restoreServer(both.conninfo, both.onFile.path(), kept);
    QVERIFY(restored.sound());
    QCOMPARE(serverSums(both.conninfo), backupSums);
    // The archive as it was before the restore is a verified file, should the restore be a mistake.
    QCOMPARE(fileSums(kept), changedSums);
    QVERIFY(dbfile::check(kept).sound());
    // Rows added later follow the restored rowids; the backup was only read.
    const qint64 largest = serverValue(both.conninfo, "SELECT max(rowid) FROM person").toLongLong();
    QCOMPARE(serverValue(both.conninfo, "INSERT INTO person(id, name) VALUES ('N002', '后来') RETURNING rowid"),
             QString::number(largest + 1));
    // The backup file itself is unchanged by the restore.
    QCOMPARE(fileSums(both.onFile.path()), backupSums);
}

void TestServerSafety::aDifferenceDuringTheRestoreRollsBackAndNamesTheTable()
{
    const TwoInstallations both;
    // family is emptied first, so before differs from the backup and a committed restore would
    // show.
    PgServer::shared().runSql(both.conninfo, "DELETE FROM family;");
    const QList<engine::TableSum> before = serverSums(both.conninfo);
    QTemporaryDir folder;
    // This hook alters family on the server connection during the restore, so the restored data no
    // longer matches the backup.
    const auto spoil = [](Database& server) { server.executeScript("UPDATE family SET name = name || '错'"); };
    try {
        dbfile::restoreServer(both.conninfo, both.onFile.path(), folder.filePath("kept.dat"), spoil);
        QFAIL("a restore that does not check out was committed");
    } catch (const engine::DbError& e) {
        // The error names the table that differs.
        QVERIFY2(e.message().contains("表 family"), qPrintable(e.message()));
    }
    // Unchanged sums show the whole restore was rolled back.
    QCOMPARE(serverSums(both.conninfo), before);
}

void TestServerSafety::aBackupThatIsNoSoundArchiveIsRefusedBeforeTheServerChanges()
{
    const TwoInstallations both;
    QTemporaryDir folder;
    const QString personOnly = folder.filePath("person-only.bak");
    // A backup without family and notepad, so its check fails.
    testdb::makeDatabase(personOnly, "INSERT INTO person(ID,name,status) VALUES ('L001','上次',1);");
    {
        Database file;
        file.open(personOnly);
        file.executeScript("DROP TABLE family; DROP TABLE notepad;");
    }
    const QList<engine::TableSum> before = serverSums(both.conninfo);
    try {
        dbfile::restoreServer(both.conninfo, personOnly, folder.filePath("kept.dat"));
        QFAIL("a backup without the program's tables was restored");
    } catch (const dbfile::CheckFailed& e) {
        // CheckFailed carries the check's result, whose missing list names the absent table.
        QVERIFY2(e.result().missingText().contains("表 family"), qPrintable(e.message()));
    }
    QCOMPARE(serverSums(both.conninfo), before);
    // No kept copy was written, so the check ran before anything was saved or changed.
    QVERIFY(!QFile::exists(folder.filePath("kept.dat")));
}

void TestServerSafety::theCheckFindsWhatTheArchiveLacks()
{
    const TwoInstallations both;
    const dbfile::Check sound = dbfile::checkServer(both.conninfo);
    QVERIFY2(sound.sound(), qPrintable(sound.problems.join('\n')));
    // The server's check counts the same persons and finds the same version as the file's.
    QCOMPARE(sound.persons, dbfile::check(both.onFile.path()).persons);
    QCOMPARE(sound.version, dbfile::check(both.onFile.path()).version);

    PgServer::shared().runSql(both.conninfo, "DROP TABLE honor;");
    // roster-cli finds the server through roster.ini and reports the missing table with exit code
    // 1.
    const clirun::Result cli = clirun::run({"check", "--home", both.onServer.path()});
    QCOMPARE(cli.exitCode, 1);
    QVERIFY2(cli.err.contains("缺少本系统所需的表或列：表 honor"), qPrintable(cli.err));
    PgServer::shared().runSql(both.conninfo, "ALTER TABLE person DROP COLUMN sex;");
    const dbfile::Check lacking = dbfile::checkServer(both.conninfo);
    QVERIFY(!lacking.sound());
    // The column is listed before the table.
    QCOMPARE(lacking.missing, (QStringList{"表 person 的列 sex", "表 honor"}));

    // A database that does not exist on the server is reported as no database, with its name in
    // the problems.
    const dbfile::Check unreachable = dbfile::checkServer(PgServer::shared().connectionTo("no_such_archive"));
    QVERIFY(!unreachable.isDatabase);
    QVERIFY2(unreachable.problems.join('\n').contains("no_such_archive"), qPrintable(unreachable.problems.join('\n')));
}

void TestServerSafety::repairRebuildsTheIndexesAndRefusesAForeignArchive()
{
    const TwoInstallations both;
    // One row per index on person, each the number of its file on disk; the rows come as lines of
    // one text.
    const QString fileOfIndex = "SELECT pg_relation_filenode(indexrelid) FROM pg_index "
                                "WHERE indrelid = 'person'::regclass ORDER BY indexrelid";
    const QString before = serverValue(both.conninfo, fileOfIndex);
    const dbfile::RepairResult result = dbfile::repairServer(both.conninfo);
    QCOMPARE(int(result.how), int(dbfile::Repair::Reindexed));
    QVERIFY(result.check.sound());
    const QString after = serverValue(both.conninfo, fileOfIndex);
    // The same number of lines means the same number of indexes.
    QCOMPARE(after.count('\n'), before.count('\n'));
    // REINDEX writes every index anew, into new files.
    for (const QString& node : before.split('\n')) {
        QVERIFY2(!after.split('\n').contains(node), qPrintable(before + " / " + after));
    }

    // Without the password table the archive fails the check, so repair must be refused.
    PgServer::shared().runSql(both.conninfo, "DROP TABLE password;");
    const QString untouched = serverValue(both.conninfo, fileOfIndex);
    try {
        dbfile::repairServer(both.conninfo);
        QFAIL("an archive without the password table was repaired");
    } catch (const dbfile::CheckFailed& e) {
        QVERIFY2(e.message().contains("表 password"), qPrintable(e.message()));
    }
    // The refused repair rebuilt no index.
    QCOMPARE(serverValue(both.conninfo, fileOfIndex), untouched);
}

void TestServerSafety::compactRunsVacuumAnalyze()
{
    const TwoInstallations both;
    // Tables not yet vacuumed or analysed by hand; a new archive must have some.
    const QString stamps = "SELECT count(*) FROM pg_stat_user_tables WHERE last_vacuum IS NULL OR last_analyze IS NULL";
    QVERIFY(serverValue(both.conninfo, stamps).toInt() > 0);
    dbfile::compactServer(both.conninfo);
    // Every user table now has both stamps, so VACUUM and ANALYZE ran on all of them.
    QCOMPARE(serverValue(both.conninfo, stamps), QString("0"));
}

/// The server passes over the tables a login does not own with a mere warning: an administrator
/// who is not the archive's owner is told so, not told the archive was compacted.
void TestServerSafety::compactionTheServerWouldSkipIsRefused()
{
    const TwoInstallations both;
    // A member of roster_admin that does not own the tables.
    PgServer::shared().runSql(both.conninfo,
                              QStringLiteral("CREATE ROLE 科员 LOGIN PASSWORD 'ky-1' IN ROLE roster_admin"));
    const QString stamps = "SELECT count(*) FROM pg_stat_user_tables WHERE last_vacuum IS NULL";
    // Only last_vacuum is counted; it must be the same afterwards, so no table was vacuumed.
    const QString before = serverValue(both.conninfo, stamps);
    QVERIFY(before.toInt() > 0);
    // The program's connections to the archive go in with the clerk's login.
    engine::Database::setClerkLogin(both.conninfo, QStringLiteral("科员"), QStringLiteral("ky-1"));
    QString refusal;
    try {
        dbfile::compactServer(both.conninfo);
    } catch (const engine::DbError& refused) {
        refusal = refused.message();
    }
    // Reset before the checks below, so a failed check does not leave the clerk's login to later
    // tests.
    engine::Database::setClerkLogin(both.conninfo, QString(), QString());
    QVERIFY2(refusal.contains(QStringLiteral("只有档案的所有者（roster）才能压缩服务器上的档案")), qPrintable(refusal));
    QCOMPARE(serverValue(both.conninfo, stamps), before);
}

void TestServerSafety::anAdministratorWhoIsNotTheOwnerRestoresAndTheLogStaysOutOfHisReach()
{
    const TwoInstallations both;
    paths::setAppPath(both.onServer.path());
    PgServer::shared().runSql(both.conninfo, "DELETE FROM person WHERE id > 'A003'; DELETE FROM notepad;");
    // The count and the largest rowid of the log before the restore, as "count:max".
    const QString logged = serverValue(both.conninfo, "SELECT count(*) || ':' || max(rowid) FROM changelog");
    QVERIFY(!logged.startsWith("0:"));
    const QString lastLogged = logged.section(':', 1);
    const QList<engine::TableSum> backupSums = fileSums(both.onFile.path());
    QVERIFY(serverSums(both.conninfo) != backupSums);

    const AdministratorClerk clerk(both.conninfo);
    // "t" confirms the clerk is not the owner of the tables.
    QCOMPARE(serverValue(both.conninfo, "SELECT tableowner <> 'clerkadm' FROM pg_tables WHERE tablename = 'person'"),
             QString("t"));
    QString failure;
    try {
        QVERIFY(dbfile::restoreServer(both.conninfo, both.onFile.path(), both.onServer.path() + "/kept.dat").sound());
    } catch (const std::exception& e) {
        // Any exception is turned into text and reported by the check below, not left to abort the
        // test.
        failure = exceptionText(e);
    }
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(serverSums(both.conninfo), backupSums);
    // Rows the clerk adds afterwards follow the restored rowids.
    const qint64 largest = serverValue(both.conninfo, "SELECT max(rowid) FROM person").toLongLong();
    // The insert runs as clerkadm through psql.
    QCOMPARE(clerk.run("INSERT INTO person(id, name) VALUES ('N009', '后来')"), QString("ok"));
    QCOMPARE(serverValue(both.conninfo, "SELECT rowid FROM person WHERE id = 'N009'"), QString::number(largest + 1));
    // The log keeps every row it held before; the restored rows are logged under the clerk's login.
    QCOMPARE(
        serverValue(
            both.conninfo,
            QStringLiteral("SELECT count(*) || ':' || max(rowid) FROM changelog WHERE rowid <= %1").arg(lastLogged)),
        logged);
    QVERIFY(serverValue(both.conninfo, "SELECT count(*) FROM changelog WHERE login = 'clerkadm' AND action = 'insert'")
                .toInt() > 0);
    // What restore needed gives him no hold on the log.
    for (const QString& change : {QStringLiteral("TRUNCATE changelog"), QStringLiteral("DELETE FROM changelog"),
                                  QStringLiteral("UPDATE changelog SET login = 'x'")}) {
        const QString answer = clerk.run(change);
        QVERIFY2(answer.contains("permission denied"), qPrintable(change + ": " + answer));
    }
}

void TestServerSafety::repairByAnAdministratorWhoIsNotTheOwnerIsRefusedUpFront()
{
    const TwoInstallations both;
    // The file number of every index in the public schema, so any rebuilt index shows.
    const QString fileOfIndex = "SELECT pg_relation_filenode(indexrelid) FROM pg_index i JOIN pg_class c ON "
                                "c.oid = i.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                                "WHERE n.nspname = 'public' ORDER BY indexrelid";
    const QString before = serverValue(both.conninfo, fileOfIndex);
    const QString owner = serverValue(both.conninfo, "SELECT tableowner FROM pg_tables WHERE tablename = 'person'");
    // The owner's name is read from the server, so the refusal text is known exactly.
    const QString refusal = QStringLiteral("只有档案的所有者（%1）才能修复服务器上的档案").arg(owner);
    const QString iniFile = both.onServer.path() + QStringLiteral("/roster.ini");
    // roster.ini now names the clerk, so roster-cli connects as clerkadm with the password from
    // the password file.
    ini::writeString(iniFile, QStringLiteral("database"), QStringLiteral("server"),
                     both.conninfo + QStringLiteral(" user=clerkadm"));
    const AdministratorClerk clerk(both.conninfo);
    QString failure;
    try {
        dbfile::repairServer(both.conninfo);
    } catch (const engine::DbError& e) {
        failure = e.message();
    }
    // repairServer refuses before it begins, naming the owner.
    QVERIFY2(failure.contains(refusal), qPrintable(failure));
    const clirun::Result cli = clirun::run({"repair", "--home", both.onServer.path()});
    QCOMPARE(cli.exitCode, 1);
    QVERIFY2(cli.err.contains(refusal), qPrintable(cli.err));
    // Not one index was rebuilt.
    QCOMPARE(serverValue(both.conninfo, fileOfIndex), before);

    // The windows' repair and compaction say the same.
    paths::setAppPath(both.onServer.path());
    ScriptedInteraction ui;
    Tdm dm(ui);
    // With no argument the connection opens the archive named by roster.ini in the application
    // folder.
    dm.db->open();
    dm.compactdb();
    dm.repairdb(QString());
    // One message from the compaction and one from the repair, each carrying the owner refusal.
    QCOMPARE(ui.texts().size(), 2);
    QVERIFY2(ui.texts().at(0).startsWith("本地数据库压缩出错！") &&
                 ui.texts().at(0).contains(QStringLiteral("只有档案的所有者（%1）才能压缩服务器上的档案").arg(owner)),
             qPrintable(ui.texts().at(0)));
    QVERIFY2(ui.texts().at(1).contains(refusal), qPrintable(ui.texts().at(1)));
    QCOMPARE(serverValue(both.conninfo, fileOfIndex), before);
}

void TestServerSafety::theDataModulesCompactionAndRepairWorkOnTheServer()
{
    const TwoInstallations both;
    paths::setAppPath(both.onServer.path());
    ScriptedInteraction ui;
    Tdm dm(ui);
    dm.db->open();
    // The connection is on the server, so no file is involved.
    QVERIFY(dm.db->isServer());
    dm.compactdb();
    dm.repairdb(QString());
    // No file was chosen, nothing was written beside the program, and the archive is open again.
    QCOMPARE(ui.texts(), (QStringList{"本地数据库压缩完成！", "本地数据库修复完成！"}));
    QVERIFY(dm.db->isOpen());
    QCOMPARE(dm.db->selectValue("SELECT count(*) FROM person"),
             QVariant(qint64(dbfile::checkServer(both.conninfo).persons)));
    // The folder holds only roster.ini afterwards.
    QCOMPARE(QDir(both.onServer.path()).entryList(QDir::Files), QStringList{"roster.ini"});
}

void TestServerSafety::theBackupWindowBacksUpAndRestoresTheServer()
{
    const TwoInstallations both;
    paths::setAppPath(both.onServer.path());
    ScriptedInteraction ui;
    Tdm dm(ui);
    WindowContext context(dm);
    dm.db->open();
    dm.loginright = "admin";
    // The sums before the backup, which both the backup file and the restored archive must match.
    const QList<engine::TableSum> saved = sumsOf(*dm.db);
    {
        // Built with true, the form backs up on the click; the scope destroys it before the
        // message is checked.
        Tbakform form(context, true);
        widgets(form).BitBtn1->click();
    }
    QCOMPARE(ui.texts(), QStringList{"数据库备份完成!"});
    // The backup lies in the default folder under today's date.
    const QString made = backup::defaultFolder() + backup::dateText(QDate::currentDate()) + ".bak";
    QCOMPARE(fileSums(made), saved);

    dm.db->execute("DELETE FROM person WHERE ID > 'A003'");
    ui.clear();
    // Answers yes to the restore's confirmation question.
    ui.answer({true});
    Tbakform form(context, false);
    // Selects the first listed backup, today's, before the restore button is clicked.
    widgets(form).ListBox1->setCurrentRow(0);
    widgets(form).BitBtn4->click();
    QCOMPARE(ui.texts().last(), QString("数据库恢复成功"));
    // The form closes as accepted after a successful restore.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The connection is open again, still on the server.
    QVERIFY(dm.db->isOpen() && dm.db->isServer());
    QCOMPARE(sumsOf(*dm.db), saved);
}

/// No last-use copy is made of a server archive: its exit dialog does not offer "备份后退出", while
/// a file archive's does.
void TestServerSafety::theExitDialogOffersNoLastUseCopyOfAServerArchive()
{
    const TwoInstallations both;
    for (const bool onServer : {true, false}) {
        // The file installation's application folder is the folder of its database file.
        paths::setAppPath(onServer ? both.onServer.path() : QFileInfo(both.onFile.path()).absolutePath());
        ScriptedInteraction ui;
        Tdm dm(ui);
        WindowContext context(dm);
        if (onServer) {
            dm.db->open();
        } else {
            // The file installation opens its database by path; the server one through roster.ini.
            dm.db->open(both.onFile.path());
        }
        QCOMPARE(dm.db->isServer(), onServer);
        const Texitform form(context);
        // The backup button is hidden on a server and is the default on a file; on a server the
        // exit button is default.
        QCOMPARE(form.backupButton()->isHidden(), onServer);
        QCOMPARE(form.backupButton()->isDefault(), !onServer);
        QCOMPARE(form.exitButton()->isDefault(), onServer);
        QCOMPARE(form.findChild<QLabel*>()->text().contains("备份后退出"), !onServer);
    }
}

QTEST_MAIN(TestServerSafety)
#include "test_serversafety.moc"
