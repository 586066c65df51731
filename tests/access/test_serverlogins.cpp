// One server login per clerk: the two roles hold a guest to what the windows let him do, also
// through another program; the login window connects with the clerk's login; a migration makes
// logins without passwords that `passwd` lets in; the user administration and roster-cli manage the
// logins on a server as they manage the password table on a file; an empty password is refused.
#include "access/loginrules.h"
#include "access/tloginform.h"
#include "access/useradmin.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/serverlogins.h"
#include "data/engine/serverschema.h"
#include "data/engine/statement.h"
#include "data/engine/table.h"
#include "data/personrecords.h"
#include "data/pinyinkey.h"
#include "data/schema.h"
#include "desk/windowcontext.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "tools/tnoteform.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace {

// Expected both on a command's error output and among the texts the user administration shows.
const QString kEmptyRefused = QStringLiteral("服务器档案的用户密码不能为空！");

/// A server archive with the sample's rows, as `roster-cli create-db --server` builds it.
QString sampleArchive()
{
    // Each call makes a fresh database on the shared PostgreSQL server, so rows do not carry over
    // between cases. Logins, however, are server-wide.
    const QString conninfo = PgServer::shared().newDatabase();
    const auto sample = testdb::memory({}, true);
    // Pinyin keys are filled in on the in-memory sample before it is copied to the server.
    pinyinkey::fillMissing(*sample);
    engine::createServerArchive(conninfo, schemaSql(), sample.get());
    return conninfo;
}

std::unique_ptr<engine::Database> connectTo(const QString& conninfo)
{
    // Opens with the conninfo unchanged, the login used here to create clerks and look at the
    // server.
    auto db = std::make_unique<engine::Database>();
    db->setServer(conninfo);
    db->open();
    return db;
}

/// `sql` run by psql, a program of its own, under the login `user` with its password; the
/// server's refusal is returned as its text, success as "ok".
QString runAs(const QString& conninfo, const QString& user, const QString& password, const QString& sql)
{
    try {
        // The login and password are appended to the conninfo for this run. Any runtime_error
        // becomes its message, so cases can look for the server's refusal text.
        PgServer::shared().runSql(conninfo + QStringLiteral(" user='%1' password='%2'").arg(user, password), sql);
        return QStringLiteral("ok");
    } catch (const std::runtime_error& refused) {
        return QString::fromStdString(refused.what());
    }
}

/// An installation whose roster.ini puts the archive on the server `conninfo` (the test server's
/// own login: what the administrator's roster-cli connects with).
struct ServerHome
{
    explicit ServerHome(const QString& conninfo)
    {
        // `file` is constructed before this body runs, so its folder already exists. The ini holds
        // only a [database] section naming the server.
        QFile ini(file.folder() + QStringLiteral("/roster.ini"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(("[database]\nserver=" + conninfo + "\n").toUtf8()) < 0) {
            throw std::runtime_error("cannot write roster.ini");
        }
        // The sample file is deleted, so the installation's archive is the server alone.
        QFile::remove(file.path());
    }
    testdb::TempFile file;
    QString folder() const { return file.folder(); }
};

QString serverValue(const QString& conninfo, const QString& sql)
{
    // Runs under the server's own login. A multi-row answer comes as lines of `|`-separated
    // values, for example "admin|f|t\nguest|f|f".
    return PgServer::shared().runSql(conninfo, sql).trimmed();
}

} // namespace

class TestServerLogins : public QObject
{
    Q_OBJECT

private slots:
    void aGuestIsHeldToHisRightsAtTheServer_data();
    void aGuestIsHeldToHisRightsAtTheServer();
    void theGuestsTablesAreTheDetailTables();
    void aSecondArchiveFindsTheRoles();
    void theLoginWindowConnectsWithTheClerksLogin();
    void aReloginReadsTheOpenListsAgain();
    void migrationMakesLoginsThatPasswdLetsIn();
    void usersAreAddedListedAndRemoved_data();
    void usersAreAddedListedAndRemoved();
    void anEmptyServerPasswordIsRefused();
    void nobodyRemovesHimselfNorTheLastAdministrator_data();
    void nobodyRemovesHimselfNorTheLastAdministrator();
    void theUserAdministrationManagesTheLogins();
    void loginNamesAreQuotedNotPasted();
    void aGuestChangesHisPasswordWithoutTheFileUserTable();
};

// Columns: whether the administrator's login runs the statement, the SQL, and whether the server
// lets it through.
void TestServerLogins::aGuestIsHeldToHisRightsAtTheServer_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("allowed");
    const QString insertPerson = QStringLiteral("INSERT INTO person(id, name) VALUES ('G001', '新人')");
    const QString deleteFamily = QStringLiteral("DELETE FROM family WHERE id = 'A001'");
    const QString renamePerson = QStringLiteral("UPDATE person SET name = '改名' WHERE id = 'A001'");
    const QString notes = QStringLiteral("UPDATE person SET comments = '备注' WHERE id = 'A001'");
    const QString detail = QStringLiteral("UPDATE family SET phone = '110' WHERE id = 'A001'");
    QTest::newRow("guest inserts a person") << false << insertPerson << false;
    QTest::newRow("guest adds a detail row")
        << false << QStringLiteral("INSERT INTO family(id, name) VALUES ('A001', '新')") << false;
    QTest::newRow("guest deletes a detail row") << false << deleteFamily << false;
    QTest::newRow("guest deletes a person") << false << QStringLiteral("DELETE FROM person WHERE id = 'A001'") << false;
    QTest::newRow("guest renames a person") << false << renamePerson << false;
    QTest::newRow("guest changes the address book")
        << false << QStringLiteral("UPDATE addrbook SET name = 'x'") << false;
    // `end_date = end_date` stores the same value but still needs update rights on the contracts
    // table.
    QTest::newRow("guest stores a contract")
        << false << QStringLiteral("UPDATE contracts SET end_date = end_date, comment = 'x'") << true;
    // The guest may store detail rows but not move them: changing `person_id` or `id` is refused.
    QTest::newRow("guest moves a contract to another person")
        << false << QStringLiteral("UPDATE contracts SET person_id = 'A002'") << false;
    QTest::newRow("guest moves a family member to nobody")
        << false << QStringLiteral("UPDATE family SET id = 'ZZZ' WHERE id = 'A001'") << false;
    QTest::newRow("guest moves a redeployment to another person")
        << false << QStringLiteral("UPDATE redeployments SET person_id = 'A002'") << false;
    QTest::newRow("guest stores a redeployment")
        << false << QStringLiteral("UPDATE redeployments SET reason = 'x'") << true;
    QTest::newRow("guest creates a login") << false << QStringLiteral("CREATE ROLE intruder LOGIN") << false;
    QTest::newRow("guest stores a detail row") << false << detail << true;
    QTest::newRow("guest stores the notes") << false << notes << true;
    QTest::newRow("guest reads the archive's tables")
        << false << QStringLiteral("SELECT count(*) FROM person, family, changelog, namedtexts") << true;
    // The file archive's salted digests of every user's password.
    const QString fileUsers = QStringLiteral("SELECT count(*) FROM password");
    QTest::newRow("guest reads the file's user table") << false << fileUsers << false;
    QTest::newRow("guest reads a column of the file's user table")
        << false << QStringLiteral("SELECT passwd FROM password") << false;
    QTest::newRow("admin reads the file's user table") << true << fileUsers << true;
    // A login may change its own password without any extra right.
    QTest::newRow("guest changes his password")
        << false << QStringLiteral("ALTER ROLE \"guest1\" PASSWORD 'new secret'") << true;
    // Every program holds the archive's key shared; one held alone would keep every clerk out.
    QTest::newRow("guest shares an advisory lock")
        << false << QStringLiteral("SELECT pg_try_advisory_lock_shared(42)") << true;
    QTest::newRow("guest takes an advisory lock alone")
        << false << QStringLiteral("SELECT pg_try_advisory_lock(42)") << false;
    QTest::newRow("guest waits for an advisory lock alone")
        << false << QStringLiteral("SELECT pg_advisory_lock(42)") << false;
    QTest::newRow("guest takes a transaction's advisory lock alone")
        << false << QStringLiteral("SELECT pg_advisory_xact_lock(42)") << false;
    // Taking the archive key alone is left to the administrator's login.
    QTest::newRow("admin takes an advisory lock alone")
        << true << QStringLiteral("SELECT pg_try_advisory_lock(42)") << true;
    QTest::newRow("admin inserts a person") << true << insertPerson << true;
    QTest::newRow("admin deletes a detail row") << true << deleteFamily << true;
    QTest::newRow("admin renames a person") << true << renamePerson << true;
    QTest::newRow("admin creates a login") << true << QStringLiteral("CREATE ROLE newclerk LOGIN") << true;
}

void TestServerLogins::aGuestIsHeldToHisRightsAtTheServer()
{
    QFETCH(bool, admin);
    QFETCH(QString, sql);
    QFETCH(bool, allowed);
    // The static is set up on the first data row only. Every row then shares one archive and the
    // guest1 (guest) and admin1 (administrator) logins.
    static const QString conninfo = [] {
        const QString archive = sampleArchive();
        const auto db = connectTo(archive);
        engine::createLogin(*db, QStringLiteral("guest1"), false, QStringLiteral("guest secret"));
        engine::createLogin(*db, QStringLiteral("admin1"), true, QStringLiteral("admin secret"));
        return archive;
    }();
    const QString user = admin ? QStringLiteral("admin1") : QStringLiteral("guest1");
    const QString password = admin ? QStringLiteral("admin secret") : QStringLiteral("guest secret");
    // Each statement in a transaction rolled back, so that the cases do not change each other's rows.
    const QString answer = runAs(conninfo, user, password, QStringLiteral("BEGIN; %1; ROLLBACK;").arg(sql));
    // An allowed statement must give exactly "ok". A refused one must fail with a permission
    // error, so a statement that fails for another reason does not count as refused.
    if (allowed) {
        QCOMPARE(answer, QStringLiteral("ok"));
    } else {
        QVERIFY2(answer.contains(QLatin1String("permission denied")), qPrintable(answer));
    }
}

// The tables a guest may update at the server must be exactly the person record detail tables.
void TestServerLogins::theGuestsTablesAreTheDetailTables()
{
    QStringList details;
    for (const personrecords::DetailTable& table : personrecords::detailTables()) {
        // Lower-cased to match how guestUpdatableTables names them, and both lists are sorted so
        // order does not matter.
        details << table.table.toLower();
    }
    QStringList granted = engine::guestUpdatableTables();
    details.sort();
    granted.sort();
    QCOMPARE(granted, details);
}

void TestServerLogins::aSecondArchiveFindsTheRoles()
{
    // Roles belong to the whole server. The second archive must find the group roles the first one
    // made, and a login made through it reads both archives.
    const QString first = sampleArchive();
    const QString second = sampleArchive();
    const auto db = connectTo(second);
    engine::createLogin(*db, QStringLiteral("second1"), false, QStringLiteral("pw"));
    QCOMPARE(
        runAs(first, QStringLiteral("second1"), QStringLiteral("pw"), QStringLiteral("SELECT count(*) FROM person")),
        QStringLiteral("ok"));
    QCOMPARE(
        runAs(second, QStringLiteral("second1"), QStringLiteral("pw"), QStringLiteral("SELECT count(*) FROM person")),
        QStringLiteral("ok"));
}

// Runs the data module against a server archive with one guest login, one administrator login and
// a login outside the archive's roles.
void TestServerLogins::theLoginWindowConnectsWithTheClerksLogin()
{
    const QString conninfo = sampleArchive();
    {
        const auto db = connectTo(conninfo);
        engine::createLogin(*db, QStringLiteral("办事员"), false, QStringLiteral("guest pw"));
        engine::createLogin(*db, QStringLiteral("主管"), true, QStringLiteral("admin pw"));
        // `outsider` is made directly, with a password but no role of the archive, so it can
        // connect but is not a clerk.
        db->executeScript(QStringLiteral("CREATE ROLE outsider LOGIN PASSWORD 'out pw'"));
    }
    ServerHome home(conninfo);
    // Points the program at the folder whose roster.ini names this server.
    paths::setAppPath(home.folder());
    ScriptedInteraction ui;
    Tdm dm(ui);
    WindowContext context(dm);
    int quits = 0;
    context.setQuitHandler([&quits] { ++quits; });

    // On a server the chooser is editable and starts empty, so the name is typed rather than
    // chosen.
    const auto press = [](Tloginform& form, const QString& user, const QString& password) {
        form.userChooser()->setEditText(user);
        form.passwordEdit()->setText(password);
        form.loginButton()->click();
    };
    const auto sessionUser = [&dm] {
        // The data module's connection reports which login it runs under.
        engine::Statement read(*dm.db, QStringLiteral("SELECT session_user"));
        read.step();
        return read.value(0);
    };

    // The guest: his own connection, the guest right and its message.
    Tloginform guestForm(context);
    QVERIFY(guestForm.userChooser()->isEditable());
    QCOMPARE(guestForm.userChooser()->count(), 0);
    press(guestForm, QStringLiteral("办事员"), QStringLiteral("guest pw"));
    QVERIFY(guestForm.succeeded());
    QCOMPARE(dm.loginuser, QStringLiteral("办事员"));
    QCOMPARE(dm.loginright, QStringLiteral("guest"));
    QCOMPARE(sessionUser().toString(), QStringLiteral("办事员"));
    QVERIFY(ui.texts().contains(QStringLiteral("你只是普通用户，只能浏览数据，不能对数据进行修改增添！")));
    // Through the data module he stores a person's notes, and the server refuses him a name.
    dm.personquery->open();
    dm.personquery->edit();
    dm.personquery->field(QStringLiteral("comments")).setAsString(QStringLiteral("客人的备注"));
    // Storing notes is within the guest's rights, and the server's own login sees the stored
    // value.
    dm.personquery->post();
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM person WHERE comments = '客人的备注'")),
             QStringLiteral("1"));
    dm.personquery->edit();
    dm.personquery->field(QStringLiteral("name")).setAsString(QStringLiteral("改名"));
    // The post may throw with the server's refusal; the test goes on to check the message shown
    // and the unchanged row.
    try {
        dm.personquery->post();
    } catch (const std::exception&) {
        // The refusal is shown; the row stays in edit for the clerk to cancel.
    }
    QVERIFY2(ui.texts().join(u'\n').contains(QStringLiteral("没有执行此操作的权限")),
             qPrintable(ui.texts().join(u'\n')));
    dm.personquery->cancel();
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM person WHERE name = '改名'")),
             QStringLiteral("0"));

    // Relogin as the administrator: a wrong password and a login of no role are counted failures.
    ui.clear();
    Tloginform adminForm(context);
    press(adminForm, QStringLiteral("主管"), QStringLiteral("guest pw"));
    QVERIFY(!adminForm.succeeded());
    QVERIFY(ui.texts().contains(QStringLiteral("密码错误！不能进入系统，请重新输入！")));
    press(adminForm, QStringLiteral("outsider"), QStringLiteral("out pw"));
    QVERIFY(!adminForm.succeeded());
    // After the outsider's attempt the data module holds no open connection.
    QVERIFY(!dm.db->isOpen());
    press(adminForm, QStringLiteral("主管"), QStringLiteral("admin pw"));
    QVERIFY(adminForm.succeeded());
    QCOMPARE(dm.loginright, QStringLiteral("admin"));
    QCOMPARE(sessionUser().toString(), QStringLiteral("主管"));
    // Two failures so far, below the limit, so no quit.
    QCOMPARE(quits, 0);

    // The data module's lists read through the clerk's connection.
    dm.personquery->open();
    QVERIFY(dm.personquery->rowCount() > 0);

    // A third failure of the run ends it.
    ui.clear();
    Tloginform last(context);
    press(last, QStringLiteral("主管"), QStringLiteral("nope"));
    QCOMPARE(quits, 1);
    QVERIFY(ui.texts().contains(QStringLiteral("你不是本系统用户，你无权使用本数据库！")));
}

/// On a server each login is a connection of its own; a list left open while the clerk logs in
/// again is read through the new one, not left empty with the old connection.
void TestServerLogins::aReloginReadsTheOpenListsAgain()
{
    // Sets up two logins on a fresh archive and an installation pointing at it.
    const QString conninfo = sampleArchive();
    {
        const auto db = connectTo(conninfo);
        engine::createLogin(*db, QStringLiteral("科长"), true, QStringLiteral("admin pw"));
        engine::createLogin(*db, QStringLiteral("文员"), false, QStringLiteral("guest pw"));
    }
    ServerHome home(conninfo);
    paths::setAppPath(home.folder());
    ScriptedInteraction ui;
    Tdm dm(ui);
    WindowContext context(dm);
    const auto login = [&context](const QString& user, const QString& password) {
        Tloginform form(context);
        form.userChooser()->setEditText(user);
        form.passwordEdit()->setText(password);
        form.loginButton()->click();
        return form.succeeded();
    };
    // The notes window opens the notes list under the administrator's connection.
    QVERIFY(login(QStringLiteral("科长"), QStringLiteral("admin pw")));
    Tnoteform notes(context);
    notes.show();
    const int shown = dm.notequery->rowCount();
    QVERIFY(shown > 0);

    QVERIFY(login(QStringLiteral("文员"), QStringLiteral("guest pw")));
    // After logging in as the clerk, the list is still open and holds the same rows, read through
    // the new connection.
    QVERIFY(dm.notequery->active());
    QCOMPARE(dm.notequery->rowCount(), shown);
    // A refused login leaves the former one's lists as they were.
    QVERIFY(!login(QStringLiteral("科长"), QStringLiteral("wrong")));
    QCOMPARE(dm.notequery->rowCount(), shown);
    // Logging back in as the administrator reads the same rows again.
    QVERIFY(login(QStringLiteral("科长"), QStringLiteral("admin pw")));
    QCOMPARE(dm.notequery->rowCount(), shown);
}

void TestServerLogins::migrationMakesLoginsThatPasswdLetsIn()
{
    // The file sample has an administrator `admin` and a guest `guest`.
    testdb::TempFile file({}, true); // the sample: admin (administrator) and guest
    const QString conninfo = PgServer::shared().newDatabase();
    const clirun::Result migrated = clirun::run({"migrate", "--to", conninfo, "--home", file.folder()});
    QCOMPARE(migrated.exitCode, 0);
    // Each user gets a tab-separated line: name, whether an administrator, and what was done.
    QVERIFY2(migrated.out.contains(QStringLiteral("admin\t是\t已创建，尚无密码\n")), qPrintable(migrated.out));
    QVERIFY(migrated.out.contains(QStringLiteral("guest\t否\t已创建，尚无密码\n")));
    QVERIFY2(migrated.out.contains(QStringLiteral("为尚无密码的用户设置密码，设置后才能登录\n")),
             qPrintable(migrated.out));
    QVERIFY(migrated.out.contains(QStringLiteral("roster-cli passwd")));

    // Neither may log in, and the one who migrated is the first administrator.
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT rolname, rolcanlogin, rolcreaterole FROM pg_roles WHERE "
                                                  "rolname IN ('admin', 'guest') ORDER BY 1")),
             QStringLiteral("admin|f|t\nguest|f|f"));
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT pg_has_role('roster', 'roster_admin', 'MEMBER') AND "
                                                  "pg_has_role('guest', 'roster_guest', 'MEMBER') AND NOT "
                                                  "pg_has_role('guest', 'roster_admin', 'MEMBER')")),
             QStringLiteral("t"));
    engine::Database clerk;
    clerk.setServer(conninfo);
    // Before `passwd`, even the user's own name as a password is refused.
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("guest"), QStringLiteral("guest")),
             engine::LoginAnswer::WrongPassword);

    // From here the commands read the server from roster.ini instead of the file.
    ServerHome home(conninfo);
    const clirun::Result listed = clirun::run({"users", "--home", home.folder()});
    QCOMPARE(listed.exitCode, 0);
    QVERIFY2(listed.out.startsWith(QStringLiteral("用户名\t系统管理员\nadmin\t是\n")), qPrintable(listed.out));
    QVERIFY(listed.out.contains(QStringLiteral("\nguest\t否\n")));

    // `passwd` reads the new password from standard input. Only guest gets one, so admin is still
    // refused afterwards.
    const clirun::Result passwd = clirun::run({"passwd", "guest", "--home", home.folder()}, "guest secret\n");
    QCOMPARE(passwd.exitCode, 0);
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("guest"), QStringLiteral("wrong")),
             engine::LoginAnswer::WrongPassword);
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("guest"), QStringLiteral("guest secret")),
             engine::LoginAnswer::Guest);
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("admin"), QStringLiteral("admin")),
             engine::LoginAnswer::WrongPassword);

    // A second archive migrated onto the same server finds the logins there and leaves their passwords.
    const QString again = PgServer::shared().newDatabase();
    const clirun::Result second = clirun::run({"migrate", "--to", again, "--home", file.folder()});
    QCOMPARE(second.exitCode, 0);
    // An existing login is reported as kept, and its password set above still works.
    QVERIFY(second.out.contains(QStringLiteral("guest\t否\t已存在，保留原密码\n")));
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("guest"), QStringLiteral("guest secret")),
             engine::LoginAnswer::Guest);
}

void TestServerLogins::usersAreAddedListedAndRemoved_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// The same commands must behave alike on the file table and on the server's logins.
void TestServerLogins::usersAreAddedListedAndRemoved()
{
    QFETCH(bool, server);
    testdb::TempFile file({}, true);
    std::unique_ptr<ServerHome> serverHome;
    QString conninfo;
    if (server) {
        conninfo = sampleArchive();
        serverHome = std::make_unique<ServerHome>(conninfo);
    }
    const QString home = server ? serverHome->folder() : file.folder();
    // Logins are server-wide, so the server case uses a name different from the file case.
    const QString name = server ? QStringLiteral("王五s") : QStringLiteral("王五");

    // The password is read from standard input; `--admin` makes an administrator and its absence a
    // guest.
    const clirun::Result added = clirun::run({"useradd", name, "--admin", "--home", home}, "wang pw\n");
    QCOMPARE(added.exitCode, 0);
    const clirun::Result guest = clirun::run({"useradd", name + "2", "--home", home}, "wang2 pw\n");
    QCOMPARE(guest.exitCode, 0);
    const clirun::Result twice = clirun::run({"useradd", name, "--home", home}, "other\n");
    QCOMPARE(twice.exitCode, 1);
    QVERIFY(twice.err.contains(QStringLiteral("用户名已存在！")));
    // A name that differs from a user's only in letter case is his, on the server as in the file.
    for (const QString& variant : {QStringLiteral("ADMIN"), (name + "2").toUpper()}) {
        const clirun::Result other = clirun::run({"useradd", variant, "--home", home}, "other\n");
        QCOMPARE(other.exitCode, 1);
        QVERIFY2(other.err.contains(QStringLiteral("用户名已存在！")), qPrintable(variant + ": " + other.err));
    }

    const clirun::Result listed = clirun::run({"users", "--home", home});
    // The list prints the administrator flag as 是 or 否 after a tab.
    QVERIFY2(listed.out.contains(u'\n' + name + QStringLiteral("\t是\n")), qPrintable(listed.out));
    QVERIFY(listed.out.contains(u'\n' + name + QStringLiteral("2\t否\n")));

    // Each can log in with his password and his right.
    if (server) {
        engine::Database clerk;
        clerk.setServer(conninfo);
        QCOMPARE(engine::openWithLogin(clerk, name, QStringLiteral("wang pw")), engine::LoginAnswer::Admin);
        QCOMPARE(engine::openWithLogin(clerk, name + "2", QStringLiteral("wang2 pw")), engine::LoginAnswer::Guest);
    } else {
        engine::Database db;
        db.open(file.path());
        ScriptedInteraction ui;
        int failures = 0;
        for (const access::UserRecord& user : access::listUsers(db)) {
            // startsWith picks both the administrator `name` and the guest `name + "2"`.
            if (user.user.startsWith(name)) {
                access::LoginSession session(ui, failures);
                QCOMPARE(
                    session.attempt(&user, user.user == name ? QStringLiteral("wang pw") : QStringLiteral("wang2 pw")),
                    access::LoginResult::LoggedIn);
                QCOMPARE(session.right(), user.user == name ? QStringLiteral("admin") : QStringLiteral("guest"));
            }
        }
        QCOMPARE(failures, 0);
    }

    const clirun::Result removed = clirun::run({"userdel", name, "--home", home});
    QCOMPARE(removed.exitCode, 0);
    // Deleting a user who is already gone exits with 1 and a message naming the missing user.
    const clirun::Result unknown = clirun::run({"userdel", name, "--home", home});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.err.contains(QStringLiteral("没有名为")));
    const clirun::Result after = clirun::run({"users", "--home", home});
    QVERIFY(!after.out.contains(u'\n' + name + u'\t'));
    QVERIFY(after.out.contains(u'\n' + name + QStringLiteral("2\t否\n")));
    if (server) {
        // On the server, deleting the user drops the login itself.
        QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '%1'").arg(name)),
                 QStringLiteral("0"));
    }
}

void TestServerLogins::anEmptyServerPasswordIsRefused()
{
    const QString conninfo = sampleArchive();
    {
        const auto db = connectTo(conninfo);
        engine::createLogin(*db, QStringLiteral("empty1"), false, QStringLiteral("pw"));
        // The engine refuses an empty password both when changing it and when creating a login.
        QVERIFY_THROWS_EXCEPTION(RosterError, engine::setLoginPassword(*db, QStringLiteral("empty1"), QString()));
        QVERIFY_THROWS_EXCEPTION(RosterError, engine::createLogin(*db, QStringLiteral("empty2"), false, QString()));
    }
    ServerHome home(conninfo);
    for (const QStringList& args :
         {QStringList{"passwd", "empty1", "--allow-empty"}, QStringList{"useradd", "empty3", "--allow-empty"}}) {
        // "\n" on standard input gives an empty password; `--allow-empty` does not get it past the
        // server rule.
        const clirun::Result result = clirun::run(args + QStringList{"--home", home.folder()}, "\n");
        QCOMPARE(result.exitCode, 1);
        QVERIFY2(result.err.contains(kEmptyRefused), qPrintable(result.err));
    }
    // The login still logs in with its password, and neither new one was made.
    engine::Database clerk;
    clerk.setServer(conninfo);
    // The refused change left empty1's old password working.
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("empty1"), QStringLiteral("pw")), engine::LoginAnswer::Guest);
    QCOMPARE(
        serverValue(conninfo, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname IN ('empty2', 'empty3')")),
        QStringLiteral("0"));
}

void TestServerLogins::nobodyRemovesHimselfNorTheLastAdministrator_data()
{
    QTest::addColumn<bool>("server");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

void TestServerLogins::nobodyRemovesHimselfNorTheLastAdministrator()
{
    QFETCH(bool, server);
    testdb::TempFile file({}, true);
    std::unique_ptr<ServerHome> serverHome;
    QString conninfo;
    QString self;
    if (server) {
        conninfo = sampleArchive();
        serverHome = std::make_unique<ServerHome>(conninfo);
        // The login the command line uses; granting it the administrator role makes it a clerk the
        // list shows.
        self = serverValue(conninfo, QStringLiteral("SELECT session_user"));
        // The administrator who works at the command line is a clerk of the archive, as after a migration.
        PgServer::shared().runSql(conninfo, QStringLiteral("GRANT roster_admin TO \"%1\"").arg(self));
    }
    const QString home = server ? serverHome->folder() : file.folder();
    const auto userList = [&home] { return clirun::run({"users", "--home", home}).out; };

    if (server) {
        // Refused even though the server has other logins: it would remove the login doing the
        // removing.
        const clirun::Result himself = clirun::run({"userdel", self, "--home", home});
        QCOMPARE(himself.exitCode, 1);
        QVERIFY2(himself.err.contains(QStringLiteral("不能删除自己！")), qPrintable(himself.err));
        QVERIFY(userList().contains(u'\n' + self + QStringLiteral("\t是\n")));
    } else {
        // The sample's only administrator: without him nobody manages the users in the windows.
        const clirun::Result last = clirun::run({"userdel", "admin", "--home", home});
        QCOMPARE(last.exitCode, 1);
        QVERIFY2(last.err.contains(QStringLiteral("不能删除最后一个系统管理员！")), qPrintable(last.err));
        QVERIFY(userList().contains(QStringLiteral("\nadmin\t是\n")));
        // With a second administrator the first may go.
        QCOMPARE(clirun::run({"useradd", "second", "--admin", "--home", home}, "pw2\n").exitCode, 0);
        QCOMPARE(clirun::run({"userdel", "admin", "--home", home}).exitCode, 0);
        QVERIFY(!userList().contains(QStringLiteral("\nadmin\t")));
    }
}

void TestServerLogins::theUserAdministrationManagesTheLogins()
{
    const QString conninfo = sampleArchive();
    const auto db = connectTo(conninfo);
    engine::createLogin(*db, QStringLiteral("窗口员"), false, QStringLiteral("old pw"));
    // Afterwards the logins can be read through a table named `password` on this connection, with
    // the `subkey` index.
    access::loadServerUsers(*db);
    engine::Table users(db.get());
    users.setTableName(QStringLiteral("password"));
    users.setIndexName(QStringLiteral("subkey"));
    users.open();
    ScriptedInteraction ui;
    // The administration works as the `roster` user with the admin right.
    access::UserAdmin admin(ui, users, QStringLiteral("roster"), QStringLiteral("admin"));
    // Linear search by the `user` column; returns -1 when no row has the name.
    const auto row = [&users](const QString& name) {
        for (int i = 0; i < users.rowCount(); ++i) {
            if (users.peek(i, users.fieldIndex(QStringLiteral("user"))).toString() == name) {
                return i;
            }
        }
        return -1;
    };
    QVERIFY(row(QStringLiteral("窗口员")) >= 0);

    // A new user: an empty password is refused with the server's text, a real one makes the login.
    admin.append();
    users.field(QStringLiteral("user")).setAsString(QStringLiteral("新员工"));
    users.field(QStringLiteral("isadmin")).setAsBoolean(true);
    // Empty password and confirmation: the server's refusal text is shown and no login is made.
    QCOMPARE(admin.confirm(QString(), QString()), access::ConfirmResult::BadPassword);
    QVERIFY(ui.texts().contains(kEmptyRefused));
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '新员工'")),
             QStringLiteral("0"));
    // The same row with a real password is stored, and as an administrator row it logs in with the
    // admin right.
    QCOMPARE(admin.confirm(QStringLiteral("new pw"), QStringLiteral("new pw")), access::ConfirmResult::Stored);
    engine::Database clerk;
    clerk.setServer(conninfo);
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("新员工"), QStringLiteral("new pw")),
             engine::LoginAnswer::Admin);

    // The existing login renamed, made an administrator and given a new password.
    users.moveTo(row(QStringLiteral("窗口员")));
    users.edit();
    users.field(QStringLiteral("user")).setAsString(QStringLiteral("窗口员甲"));
    users.field(QStringLiteral("isadmin")).setAsBoolean(true);
    QCOMPARE(admin.confirm(QStringLiteral("pw 2"), QStringLiteral("pw 2")), access::ConfirmResult::Stored);
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("窗口员甲"), QStringLiteral("pw 2")),
             engine::LoginAnswer::Admin);
    // The old name no longer logs in. A login that does not exist answers the same as a wrong
    // password.
    QCOMPARE(engine::openWithLogin(clerk, QStringLiteral("窗口员"), QStringLiteral("old pw")),
             engine::LoginAnswer::WrongPassword);

    // Deleted: the login goes from the server.
    ui.answer({true});
    users.moveTo(row(QStringLiteral("新员工")));
    QVERIFY(admin.remove());
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = '新员工'")),
             QStringLiteral("0"));
}

void TestServerLogins::loginNamesAreQuotedNotPasted()
{
    const QString conninfo = sampleArchive();
    const auto db = connectTo(conninfo);
    // A name and a password that would end the statement if they were pasted into it.
    const QString name = QStringLiteral("x\" SUPERUSER; --");
    const QString password = QStringLiteral("a'; DROP TABLE person; --");
    engine::createLogin(*db, name, false, password);
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = 'x\" SUPERUSER; --'")),
             QStringLiteral("f"));
    engine::Database clerk;
    clerk.setServer(conninfo);
    // Name and password both work as given, and the login can read the archive.
    QCOMPARE(engine::openWithLogin(clerk, name, password), engine::LoginAnswer::Guest);
    QCOMPARE(clerk.selectRows(QStringLiteral("SELECT count(*) FROM person")).value(0).value(0).toInt() > 0, true);
    // A name the server would cut short is refused before it gets there.
    QVERIFY_THROWS_EXCEPTION(RosterError, engine::createLogin(*db, QString(22, QChar(0x4E00)), false, password));
    // The login is dropped because logins outlive this test's database on the shared server.
    engine::dropLogin(*db, name);
}

void TestServerLogins::aGuestChangesHisPasswordWithoutTheFileUserTable()
{
    const QString conninfo = sampleArchive();
    // The temporary connection under the server's own login ends with this statement.
    engine::createLogin(*connectTo(conninfo), QStringLiteral("来宾"), false, QStringLiteral("old pw"));
    engine::Database guest;
    guest.setServer(conninfo);
    QCOMPARE(engine::openWithLogin(guest, QStringLiteral("来宾"), QStringLiteral("old pw")),
             engine::LoginAnswer::Guest);
    // The user window's list, as a guest opens it: the logins, not the file's table.
    access::loadServerUsers(guest);
    engine::Table users(&guest);
    users.setTableName(QStringLiteral("password"));
    users.setIndexName(QStringLiteral("subkey"));
    users.open();
    QStringList names;
    for (int i = 0; i < users.rowCount(); ++i) {
        names << users.peek(i, users.fieldIndex(QStringLiteral("user"))).toString();
    }
    QVERIFY2(names.contains(QStringLiteral("来宾")), qPrintable(names.join(u',')));
    users.moveTo(int(names.indexOf(QStringLiteral("来宾"))));
    ScriptedInteraction ui;
    // The administration works as the guest himself with the guest right, editing his own row.
    access::UserAdmin admin(ui, users, QStringLiteral("来宾"), QStringLiteral("guest"));
    users.edit();
    // Storing a new password for his own row succeeds, and a fresh connection logs in with it.
    QCOMPARE(admin.confirm(QStringLiteral("new pw"), QStringLiteral("new pw")), access::ConfirmResult::Stored);
    engine::Database again;
    again.setServer(conninfo);
    QCOMPARE(engine::openWithLogin(again, QStringLiteral("来宾"), QStringLiteral("new pw")),
             engine::LoginAnswer::Guest);
}

QTEST_MAIN(TestServerLogins)
#include "test_serverlogins.moc"
