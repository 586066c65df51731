/*
 * Runs the roster-cli users and passwd commands as a separate process over a temporary database
 * seeded with three users, then checks the exit code, the printed text and what the password table
 * holds afterwards. Each test seeds its own file and points the tool at that folder with --home. A
 * successful change is checked end to end by reopening the file and trying the login rules. Each
 * refusal, and the run against a held installation lock, is checked by finding the administrator's
 * original digest still stored; the tests expect 0 on success, 1 for refused input, 2 for a
 * malformed command line and 3 for a held lock.
 */
#include "access/loginrules.h"
#include "access/md5hex.h"
#include "access/useradmin.h"
#include "data/installationlock.h"
#include "support/clirun.h"
#include "support/foreignlock.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QTest>

namespace {

QString usersSql()
{
    // The isadmin values -1, 0 and NULL cover every case the listing prints; 张三 and 李四 share one
    // digest, and the administrator's password is the one every refusal must leave in place.
    return QStringLiteral("INSERT INTO password(user,passwd,isadmin,key) VALUES"
                          " ('管理员','%1',-1,'AAAAAAAA'), ('张三','%2',0,'BBBBBBBB'), ('李四','%2',NULL,'CCCCCCCC');")
        .arg(access::passwordDigest("forgotten"), access::passwordDigest("zs"));
}

} // namespace

/// The way back in from the command line: roster-cli users and roster-cli passwd.
class TestUserCli : public QObject
{
    Q_OBJECT

private slots:
    void listsUsers()
    {
        testdb::TempFile file(usersSql());
        const clirun::Result result = clirun::run({"users", "--home", file.folder()});
        QCOMPARE(result.exitCode, 0);
        // Tab-separated with a header line; rows come in the same NULL, -1, 0 isadmin order that
        // listUsers returns, and a NULL flag prints as 否 just as 0 does.
        QCOMPARE(result.out, QString("用户名\t系统管理员\n李四\t否\n管理员\t是\n张三\t否\n"));
    }

    void newPasswordLogsIn()
    {
        testdb::TempFile file(usersSql());
        // The new password arrives as one line on standard input, and the login below uses it with
        // its inner space, so the whole line up to the newline has to be taken.
        const clirun::Result result = clirun::run({"passwd", "管理员", "--home", file.folder()}, "新的 密码\n");
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, QString("个人资料修改成功\n"));

        engine::Database db;
        db.open(file.path());
        const QList<access::UserRecord> users = access::listUsers(db);
        const access::UserRecord& admin = users.at(1); // NULL, then -1, then 0: the isadmin index
        QCOMPARE(admin.user, QString("管理员"));
        // A password change also replaces the eight-character key.
        QVERIFY(admin.key != "AAAAAAAA");
        QCOMPARE(admin.key.size(), 8);
        ScriptedInteraction ui;
        int failures = 0;
        access::LoginSession old(ui, failures);
        // Both sessions share the interaction and the failure counter; the first shows the old
        // password no longer opens the account.
        QCOMPARE(old.attempt(&admin, "forgotten"), access::LoginResult::WrongPassword);
        access::LoginSession session(ui, failures);
        QCOMPARE(session.attempt(&admin, "新的 密码"), access::LoginResult::LoggedIn);
        // An isadmin of -1 gives the admin right.
        QCOMPARE(session.right(), QString("admin"));
    }

    void waitsForTheRunningProgram()
    {
        testdb::TempFile file(usersSql());
        // Holding the lock file that InstallationLock derives from this database path puts passwd
        // up against a running program.
        ForeignLock program(InstallationLock::lockFileFor(file.path()));
        QVERIFY(program.locked());
        const clirun::Result result = clirun::run({"passwd", "管理员", "--home", file.folder()}, "new\n");
        QCOMPARE(result.exitCode, 3);
        // The refusal names the database file, and the digest read below is still that of the old
        // password.
        QVERIFY(result.err.contains(file.path()));
        engine::Database db;
        db.open(file.path());
        QCOMPARE(db.selectValue("SELECT passwd FROM password WHERE user = '管理员'").toString(),
                 access::passwordDigest("forgotten"));
    }

    void refusals_data()
    {
        // Each row gives the arguments without --home, which refusals appends, the bytes for
        // standard input, the expected exit code and the expected error text; an empty text leaves
        // the error stream unchecked.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown user") << QStringList{"passwd", "王五"} << QByteArray("x\n") << 1
                                      << "没有名为\"王五\"的用户\n";
        // An empty QByteArray closes standard input with no line at all, unlike the lone newline
        // of the empty-password row.
        QTest::newRow("no line on standard input")
            << QStringList{"passwd", "管理员"} << QByteArray() << 1 << "没有读到新密码\n";
        // The exit code 2 rows are command-line shape errors whose wording is not compared.
        QTest::newRow("no user named") << QStringList{"passwd"} << QByteArray("x\n") << 2 << "";
        QTest::newRow("two users named") << QStringList{"passwd", "张三", "李四"} << QByteArray("x\n") << 2 << "";
        QTest::newRow("unknown option") << QStringList{"users", "--all"} << QByteArray() << 2 << "";
        QTest::newRow("empty password without --allow-empty")
            << QStringList{"passwd", "管理员"} << QByteArray("\n") << 1
            << "密码为空，没有修改；要设置空密码，请加 --allow-empty\n";
        // Stored as "??", the digest would let "??" in.
        QTest::newRow("characters outside GBK") << QStringList{"passwd", "管理员"} << QByteArray("😀😀\n") << 1
                                                << "密码中有GBK编码以外的字符（例如表情符号），请换用其他字符！\n";
    }

    void emptyPasswordNeedsAllowEmpty()
    {
        testdb::TempFile file(usersSql());
        // With --allow-empty the lone newline is accepted and the digest of the empty string is
        // stored.
        const clirun::Result result = clirun::run({"passwd", "管理员", "--allow-empty", "--home", file.folder()}, "\n");
        QCOMPARE(result.exitCode, 0);
        engine::Database db;
        db.open(file.path());
        QCOMPARE(db.selectValue("SELECT passwd FROM password WHERE user = '管理员'").toString(),
                 access::passwordDigest(""));
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, input);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        testdb::TempFile file(usersSql());
        const clirun::Result result = clirun::run(args + QStringList{"--home", file.folder()}, input);
        QCOMPARE(result.exitCode, exitCode);
        if (!err.isEmpty()) {
            QCOMPARE(result.err, err);
        }
        // No refusal writes anything to standard output.
        QCOMPARE(result.out, QString());
        engine::Database db;
        db.open(file.path());
        QCOMPARE(db.selectValue("SELECT passwd FROM password WHERE user = '管理员'").toString(),
                 access::passwordDigest("forgotten"));
    }
};

QTEST_MAIN(TestUserCli)
#include "test_usercli.moc"
