/*
 * Qt Test cases for the login rules and the login window. `outcomes` runs a LoginSession directly
 * on sample user records and checks the result, the right, the user and the exact messages shown
 * for each password. The other cases drive a Tloginform through a TestContext, whose store
 * supplies the user rows and whose quit handler counts into m_quits. Together they check that
 * failures are counted across login windows for the whole run, that choosing no user is no
 * failure, and how empty or unreadable user tables, closing the window and the chooser's order
 * behave.
 */
#include "access/loginrules.h"
#include "access/md5hex.h"
#include "access/tloginform.h"
#include "support/scriptedinteraction.h"
#include "support/testcontext.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using access::LoginResult;
using access::LoginSession;
using access::UserRecord;

namespace {

// Messages compared exactly with the texts the scripted interaction records.
const QString kWrong = QStringLiteral("密码错误！不能进入系统，请重新输入！");
const QString kRefused = QStringLiteral("你不是本系统用户，你无权使用本数据库！");
const QString kGuest = QStringLiteral("你只是普通用户，只能浏览数据，不能对数据进行修改增添！");
const QString kChoose = QStringLiteral("请选择用户名！");

// Five users with a name, a stored digest, a third text field and an isadmin value. Per the
// outcome rows, -1 gives the admin right, while 0 and a null value both give the guest right.
QList<UserRecord> sampleUsers()
{
    return {
        {QStringLiteral("张三"), access::passwordDigest(QStringLiteral("zs")), QStringLiteral("0000000A"), QVariant(0)},
        {QStringLiteral("admin"), access::passwordDigest(QStringLiteral("123")), QStringLiteral("0000000B"),
         QVariant(-1)},
        {QStringLiteral("空密码"), access::passwordDigest(QString()), QStringLiteral("0000000C"), QVariant(-1)},
        {QStringLiteral("小写"), access::passwordDigest(QStringLiteral("abc")).toLower(), QStringLiteral("0000000D"),
         QVariant(-1)},
        {QStringLiteral("无权限"), access::passwordDigest(QStringLiteral("x")), QStringLiteral("0000000E"), QVariant()},
    };
}

/// Presses "登陆" in the window with the given user and password.
void attempt(Tloginform& form, const QString& user, const QString& password)
{
    // findText returns -1 for an unknown name, and setCurrentIndex(-1) leaves no user chosen.
    form.userChooser()->setCurrentIndex(form.userChooser()->findText(user));
    form.passwordEdit()->setText(password);
    form.loginButton()->click();
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT

private:
    // How often the context's quit handler ran; init resets it before every test function.
    int m_quits = 0;

private slots:
    void init() { m_quits = 0; }

    void outcomes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("messages");
        // Columns: user, typed password, expected LoginResult, expected right (empty on failure)
        // and the exact list of messages shown.
        QTest::newRow("administrator") << "admin"
                                       << "123" << int(LoginResult::LoggedIn) << "admin" << QStringList();
        QTest::newRow("guest gets the notice") << "张三"
                                               << "zs" << int(LoginResult::LoggedIn) << "guest" << QStringList{kGuest};
        QTest::newRow("null isadmin is a guest") << "无权限"
                                                 << "x" << int(LoginResult::LoggedIn) << "guest" << QStringList{kGuest};
        // An empty password matches a stored digest of the empty string.
        QTest::newRow("empty password, stored empty") << "空密码"
                                                      << "" << int(LoginResult::LoggedIn) << "admin" << QStringList();
        QTest::newRow("empty password, stored other")
            << "admin"
            << "" << int(LoginResult::WrongPassword) << "" << QStringList{kWrong};
        QTest::newRow("lower-case digest never matches")
            << "小写"
            << "abc" << int(LoginResult::WrongPassword) << "" << QStringList{kWrong};
        QTest::newRow("password is case-sensitive")
            << "张三"
            << "ZS" << int(LoginResult::WrongPassword) << "" << QStringList{kWrong};
    }

    void outcomes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, result);
        QFETCH(QString, right);
        QFETCH(QStringList, messages);
        ScriptedInteraction ui;
        const QList<UserRecord> users = sampleUsers();
        const auto chosen =
            std::find_if(users.begin(), users.end(), [&](const UserRecord& r) { return r.user == user; });
        QVERIFY(chosen != users.end());
        // The failure counter the session adds to; this case checks only the outcome of one
        // attempt.
        int failures = 0;
        LoginSession session(ui, failures);
        QCOMPARE(int(session.attempt(&*chosen, password)), result);
        QCOMPARE(session.succeeded(), result == int(LoginResult::LoggedIn));
        QCOMPARE(session.right(), right);
        // The user is set only on success, so a failed attempt leaves it empty.
        QCOMPARE(session.user(), session.succeeded() ? user : QString());
        QCOMPARE(ui.texts(), messages);
    }

    // Two wrong passwords, then success, then one more failure in a new window makes three for the
    // run, and that third one refuses and quits.
    void failureCountSpansLoginWindows()
    {
        TestContext t;
        t.context.setQuitHandler([this] { ++m_quits; });
        t.store.userRows = sampleUsers();
        {
            Tloginform first(t.context);
            attempt(first, "admin", "1");
            attempt(first, "admin", "12");
            QCOMPARE(t.ui.texts(), (QStringList{kWrong, kWrong}));
            QCOMPARE(first.passwordEdit()->text(), QString("12")); // kept for another try
            attempt(first, "admin", "123");
            QVERIFY(first.succeeded());
            QCOMPARE(first.loginRight(), QString("admin"));
            QCOMPARE(t.store.loginuser, QString("admin")); // the session of the run
            QCOMPARE(t.store.loginright, QString("admin"));
        }
        QCOMPARE(t.context.loginFailures(), 2);
        t.ui.clear();
        Tloginform relogin(t.context);
        attempt(relogin, "admin", "bad");
        // The third failure shows the refusal text as an error instead of the wrong-password text.
        QCOMPARE(t.ui.texts(), QStringList{kRefused});
        QCOMPARE(t.ui.shown.first().kind, ScriptedInteraction::Kind::Error);
        QCOMPARE(m_quits, 1);
        QVERIFY(!relogin.succeeded());
    }

    void noUserChosenIsNotAFailure()
    {
        TestContext t;
        t.context.setQuitHandler([this] { ++m_quits; });
        t.store.userRows = sampleUsers();
        Tloginform form(t.context);
        QCOMPARE(form.userChooser()->currentText(), QString());
        form.passwordEdit()->setText("123");
        // Four clicks with no user chosen: more than the three failures that end a run, yet none
        // of them counts.
        for (int i = 0; i < 4; ++i) {
            form.loginButton()->click();
        }
        QCOMPARE(t.ui.texts(), QStringList(4, kChoose));
        QCOMPARE(t.context.loginFailures(), 0);
        QCOMPARE(m_quits, 0);
    }

    void emptyOrUnreadablePasswordTableOffersNoName_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty table") << false << QStringList{kChoose};
        // An unreadable table first shows the read error, then the same prompt to choose a name as
        // an empty table.
        QTest::newRow("unreadable table is shown")
            << true << QStringList{QStringLiteral("无法读取用户表（no such table: password）"), kChoose};
    }

    void emptyOrUnreadablePasswordTableOffersNoName()
    {
        QFETCH(bool, unreadable);
        QFETCH(QStringList, messages);
        TestContext t;
        t.context.setQuitHandler([this] { ++m_quits; });
        t.store.userRows.clear();
        t.store.failUsers = unreadable;
        Tloginform form(t.context);
        QCOMPARE(form.userChooser()->count(), 0);
        form.loginButton()->click();
        QCOMPARE(t.ui.texts(), messages);
        // With no user to choose, the quit button is the way out; it calls the quit handler once.
        form.quitButton()->click();
        QCOMPARE(m_quits, 1);
    }

    void refusesToCloseBeforeSuccess()
    {
        TestContext t;
        t.context.setQuitHandler([this] { ++m_quits; });
        t.store.userRows = sampleUsers();
        Tloginform form(t.context);
        form.show();
        // Before a successful login, close() is refused and the window stays shown without
        // quitting.
        QVERIFY(!form.close());
        QVERIFY(form.isVisible());
        QCOMPARE(m_quits, 0);
        attempt(form, "admin", "123");
        QVERIFY(form.succeeded());
        QVERIFY(!form.isVisible());
    }

    void chooserListsUsersInTableOrder()
    {
        TestContext t;
        t.context.setQuitHandler([this] { ++m_quits; });
        t.store.userRows = sampleUsers();
        Tloginform form(t.context);
        QCOMPARE(form.userChooser()->count(), 5);
        QCOMPARE(form.userChooser()->itemText(0), QString("张三"));
        // The chooser lists users in the table's order, and each item holds the record's third
        // field as its data; index 1 is admin.
        QCOMPARE(form.userChooser()->itemData(1).toString(), QString("0000000B"));
        QCOMPARE(form.passwordEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(form.loginButton()->isDefault());
    }
};

QTEST_MAIN(TestLogin)
#include "test_login.moc"
