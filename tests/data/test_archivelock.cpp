// Work that needs a server archive alone: two clerks on one throw-away server, each with his own
// login. Every connection of a program holds the archive's lock shared; a restore, a repair and an
// import that first deletes every person take it alone, refused while another clerk is connected
// (named by his login) and refusing newcomers while they run; roster-cli ends with exit code 3
// there as it does at the file archive's installation lock, which a server archive does not use.
#include "data/archivelock.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/installationlock.h"
#include "desk/windowcontext.h"
#include "exchange/statshome.h"
#include "platform/paths.h"
#include "safety/backup.h"
#include "safety/tbakform.h"
#include "support/bakview.h"
#include "support/clirun.h"
#include "support/foreignlock.h"
#include "support/pgserver.h"
#include "support/samplearchive.h"
#include "support/scriptedinteraction.h"

#include <QtTest>

#include <memory>
#include <optional>

namespace {

/// The second clerk's login, made once in the test server (logins belong to the whole server).
const QString otherClerk = QStringLiteral("张三");
const QString clerkPassword = QStringLiteral("zhang-3");

/// A server archive built by roster-cli create-db with the sample, and an installation whose
/// roster.ini names it; the first clerk is the server's own login, the second `otherClerk`.
struct ServerArchive
{
    ServerArchive()
    {
        conninfo = newSampleServerArchive();
        PgServer::shared().runSql(
            conninfo, QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE "
                                     "rolname = '%1') THEN CREATE ROLE \"%1\" LOGIN PASSWORD '%2'; END IF; END$$")
                          .arg(otherClerk, clerkPassword));
        // An administrator too: only an administrator's work may take the archive alone.
        PgServer::shared().runSql(conninfo, QStringLiteral("GRANT roster_admin TO \"%1\"").arg(otherClerk));
        home.writeText(QStringLiteral("roster.ini"), QStringLiteral("[database]\nserver=") + conninfo + u'\n');
    }

    /// A program's connection as the clerk `login`: open, holding the shared lock.
    std::unique_ptr<engine::Database> clerk(const QString& login = {}) const
    {
        auto db = std::make_unique<engine::Database>();
        db->setServer(conninfo);
        if (!login.isEmpty()) {
            db->setServerLogin(login, clerkPassword);
        }
        db->afterConnect = &ArchiveLock::share;
        db->open();
        return db;
    }

    int persons() const
    {
        return PgServer::shared().runSql(conninfo, QStringLiteral("SELECT count(*) FROM person")).trimmed().toInt();
    }

    clirun::Result cli(QStringList args) const
    {
        args << QStringLiteral("--home") << home.folder();
        return clirun::run(args);
    }

    QString conninfo;
    StatsHome home;
};

/// The refusal of an exclusive step, with what it said.
QString refusalOf(engine::Database& db)
{
    try {
        const ArchiveLock alone(db);
    } catch (const ArchiveInUse& e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestArchiveLock : public QObject
{
    Q_OBJECT

private slots:
    void workAloneIsRefusedWhileAnotherClerkIsConnectedNamingHim();
    void workAloneGoesOnOnceTheOtherClerkHasLeft();
    void aNewcomerIsRefusedWhileTheArchiveIsWorkedOnAlone();
    void theWorkersOwnConnectionMayOpenAgainDuringTheWork();
    void theRestoreWindowIsRefusedWhileAnotherClerkIsConnected();
    void rosterCliEndsWithThreeWhileTheLockIsHeld_data();
    void rosterCliEndsWithThreeWhileTheLockIsHeld();
    void theInstallationLockDoesNotApplyToAServerArchive();
};

void TestArchiveLock::workAloneIsRefusedWhileAnotherClerkIsConnectedNamingHim()
{
    const ServerArchive archive;
    const auto first = archive.clerk();
    const auto second = archive.clerk(otherClerk);
    try {
        const ArchiveLock alone(*first);
        QFAIL("the archive was taken alone under another clerk");
    } catch (const ArchiveInUse& e) {
        // Only the other clerk: the one asking is not in his own way.
        QCOMPARE(e.logins(), QStringList{otherClerk});
        QVERIFY2(e.message().startsWith(QStringLiteral("以下用户正在使用档案：张三")), qPrintable(e.message()));
    }
    // The refused clerk is still one of the clerks: the other cannot take the archive alone either.
    QCOMPARE(refusalOf(*second).section(u'\n', 0, 0), QStringLiteral("以下用户正在使用档案：roster"));
}

void TestArchiveLock::workAloneGoesOnOnceTheOtherClerkHasLeft()
{
    const ServerArchive archive;
    const auto first = archive.clerk();
    auto second = archive.clerk(otherClerk);
    QVERIFY(!refusalOf(*first).isEmpty());
    second->close();
    QCOMPARE(refusalOf(*first), QString());
    // The lock taken alone is given up at its end and the clerk's shared one is back.
    QCOMPARE(refusalOf(*archive.clerk(otherClerk)).section(u'\n', 0, 0),
             QStringLiteral("以下用户正在使用档案：roster"));
}

void TestArchiveLock::aNewcomerIsRefusedWhileTheArchiveIsWorkedOnAlone()
{
    const ServerArchive archive;
    const auto first = archive.clerk();
    {
        const ArchiveLock alone(*first);
        engine::Database newcomer;
        newcomer.setServer(archive.conninfo);
        newcomer.setServerLogin(otherClerk, clerkPassword);
        newcomer.afterConnect = &ArchiveLock::share;
        try {
            newcomer.open();
            QFAIL("a newcomer came in while the archive was worked on alone");
        } catch (const ArchiveInUse& e) {
            QVERIFY(e.logins().isEmpty());
            QCOMPARE(e.message(),
                     QStringLiteral("档案正由其他用户单独使用（恢复、修复、清空后导入或升级），请稍后再试！"));
        }
        QVERIFY(!newcomer.isOpen());
    }
    // Once the work is over, he comes in.
    QVERIFY(archive.clerk(otherClerk)->isOpen());
}

void TestArchiveLock::theWorkersOwnConnectionMayOpenAgainDuringTheWork()
{
    const ServerArchive archive;
    const auto first = archive.clerk();
    const ArchiveLock alone(*first);
    first->close();
    first->open();
    QCOMPARE(first->selectValue(QStringLiteral("SELECT count(*) FROM person")).toInt(), archive.persons());
    // Reopening let nobody in.
    QVERIFY_THROWS_EXCEPTION(ArchiveInUse, archive.clerk(otherClerk));
}

void TestArchiveLock::theRestoreWindowIsRefusedWhileAnotherClerkIsConnected()
{
    const ServerArchive archive;
    paths::setAppPath(archive.home.folder());
    // A sound backup in the installation's list, made of the sample file.
    engine::Database sample;
    sample.setFileName(archive.home.db.path());
    backup::makeBackup(sample, backup::defaultFolder(), QDate::currentDate());
    const int before = archive.persons();

    const auto other = archive.clerk(otherClerk);
    ScriptedInteraction ui;
    Tdm dm(ui);
    WindowContext context(dm);
    dm.db->open();
    dm.loginright = QStringLiteral("admin");
    Tbakform form(context, false);
    QCOMPARE(widgets(form).ListBox1->count(), 1);
    widgets(form).ListBox1->setCurrentRow(0);
    ui.answer({true, false}); // restore, but do not ask the others to leave
    widgets(form).BitBtn4->click();
    QCOMPARE(ui.texts().size(), 3); // the question, whether to ask them to leave, then the refusal
    QVERIFY2(ui.texts()[1].startsWith(QStringLiteral("以下用户正在使用档案：张三\n\n是否请他们退出？")),
             qPrintable(ui.texts()[1]));
    QVERIFY2(ui.texts().last().contains(QStringLiteral("以下用户正在使用档案：张三")), qPrintable(ui.texts().last()));
    QCOMPARE(archive.persons(), before);
    // The clerk who was refused is still connected, as one of the clerks.
    QVERIFY(dm.db->isOpen());
    QVERIFY(!refusalOf(*other).isEmpty());
}

void TestArchiveLock::rosterCliEndsWithThreeWhileTheLockIsHeld_data()
{
    QTest::addColumn<bool>("otherWorksAlone");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("said");
    const QString connected = QStringLiteral("以下用户正在使用档案：张三");
    const QString alone = QStringLiteral("档案正由其他用户单独使用");
    QTest::newRow("import --clear beside a clerk")
        << false << QStringList{"import", "@p.csv", "--columns", "工号,姓名", "--first-line", "--clear", "--no-backup"}
        << connected;
    QTest::newRow("restore beside a clerk") << false << QStringList{"restore", "@p.csv"} << connected;
    QTest::newRow("repair beside a clerk") << false << QStringList{"repair"} << connected;
    QTest::newRow("a list while another works alone") << true << QStringList{"sql", "@q.sql"} << alone;
    QTest::newRow("an import while another works alone")
        << true << QStringList{"import", "@p.csv", "--columns", "工号,姓名", "--first-line", "--no-backup"} << alone;
}

void TestArchiveLock::rosterCliEndsWithThreeWhileTheLockIsHeld()
{
    QFETCH(bool, otherWorksAlone);
    QFETCH(QStringList, args);
    QFETCH(QString, said);
    const ServerArchive archive;
    archive.home.writeText(QStringLiteral("p.csv"), QStringLiteral("Z1,甲\n"));
    archive.home.writeText(QStringLiteral("q.sql"), QStringLiteral("SELECT count(*) FROM person\n"));
    args.replaceInStrings(QStringLiteral("@"), archive.home.folder() + u'/');
    const int before = archive.persons();

    const auto other = archive.clerk(otherClerk);
    std::optional<ArchiveLock> alone;
    if (otherWorksAlone) {
        alone.emplace(*other);
    }
    const clirun::Result result = archive.cli(args);
    QCOMPARE(result.exitCode, 3);
    QVERIFY2(result.err.contains(said), qPrintable(result.err));
    QCOMPARE(archive.persons(), before);
}

void TestArchiveLock::theInstallationLockDoesNotApplyToAServerArchive()
{
    const ServerArchive archive;
    archive.home.writeText(QStringLiteral("p.csv"), QStringLiteral("Z1,甲\n"));
    // Another program of the installation holds the file's lock, as beside a file archive.
    ForeignLock program(InstallationLock::lockFileFor(archive.home.db.path()));
    QVERIFY(program.locked());
    const clirun::Result result = archive.cli({"import", archive.home.folder() + QStringLiteral("/p.csv"), "--columns",
                                               "工号,姓名", "--first-line", "--no-backup"});
    // The command goes past the lock to its rows, whatever becomes of them on the server.
    QVERIFY2(result.exitCode != 3, qPrintable(result.err));
    QVERIFY2(result.out.startsWith(QStringLiteral("开始导入记录!")), qPrintable(result.out));
    // The lock of a file archive is taken as before.
    QVERIFY_THROWS_EXCEPTION(LockHeld, InstallationLock(archive.home.db.path(), QString()));
    const InstallationLock serverInstallation(archive.home.db.path(), archive.conninfo);
    QVERIFY(!serverInstallation.held());
}

QTEST_MAIN(TestArchiveLock)
#include "test_archivelock.moc"
