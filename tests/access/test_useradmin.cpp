/*
 * Exercises the user administration against an in-memory password table seeded with three users.
 * The tests check which confirmations, deletions and admin-box entries are allowed, what each one
 * writes and which messages it shows. Each test gets a fresh database and a table cursor in init.
 * It places the cursor with select, queues yes/no answers into a ScriptedInteraction, then
 * compares the result code, the shown texts and the stored row before and after. Successful stores
 * are also checked by logging in through LoginSession from the rows as listed in the database, so
 * the stored digest and key must agree with what login reads. Key numbers come from a fixed list,
 * so each expected key is known in advance.
 */
#include "access/loginrules.h"
#include "access/md5hex.h"
#include "access/useradmin.h"
#include "data/engine/table.h"
#include "platform/errors.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QTest>

using access::ConfirmResult;
using access::UserAdmin;

namespace {

// Expected message texts, compared verbatim against ScriptedInteraction::texts(); any change of
// wording in the code under test has to be mirrored here.
const QString kNotOwn = QStringLiteral("你不是系统管理员，只能修改自己的密码！");
const QString kIncomplete = QStringLiteral("请检查资料是否齐全，两次输入密码是否一致！");
const QString kSelf = QStringLiteral("不能删除自己！");
const QString kAskDelete = QStringLiteral("你真的要删除本条记录吗？");
const QString kOwnRight = QStringLiteral("不能操作自己的权限设置！");
const QString kOutsideGbk = QStringLiteral("密码中有GBK编码以外的字符（例如表情符号），请换用其他字符！");
const QString kNameTaken = QStringLiteral("用户名已存在！");

/// Three users: an administrator, a guest and a second guest, each with its own key.
QString usersSql()
{
    // The administrator's isadmin is -1 and the guests' is 0; the keys keyFor(1), keyFor(2) and
    // keyFor(3) are what the collision tests count on being already taken.
    return QStringLiteral("INSERT INTO password(user,passwd,isadmin,key) VALUES"
                          " ('管理员','%1',-1,'%4'), ('张三','%2',0,'%5'), ('李四','%3',0,'%6');")
        .arg(access::passwordDigest("root"), access::passwordDigest("zs"), access::passwordDigest("ls"),
             access::keyFor(1), access::keyFor(2), access::keyFor(3));
}

/// Numbers handed out in turn; the last one repeats.
access::KeyNumbers numbers(QList<int> list)
{
    // i counts calls and std::min clamps it to the last index, so {2, 3, 77} yields 2, 3, 77, 77,
    // … and {42} yields 42 on every call.
    return [list, i = 0]() mutable { return list.at(std::min(i++, int(list.size()) - 1)); };
}

} // namespace

/// The rules of the user administration: who may change which record, what reaches the table,
/// the key of each confirmation, and the password change of the command line.
class TestUserAdmin : public QObject
{
    Q_OBJECT

private:
    // Both members are rebuilt in init for every test function and every data row, so writes made
    // by one case never reach the next.
    std::unique_ptr<engine::Database> m_db;
    // Cursor over the password table through the subkey index; UserAdmin acts on its current row
    // and its state.
    std::unique_ptr<engine::Table> m_users;

    // Moves the cursor to the first row whose user field equals the name exactly, comparing
    // through the cursor rather than SQL; a name that is not there fails the test.
    void select(const QString& user)
    {
        for (int row = 0; row < m_users->recordCount(); ++row) {
            m_users->moveTo(row);
            if (m_users->field("user").asString() == user) {
                return;
            }
        }
        QFAIL(qPrintable("no user " + user));
    }

    // Reads straight from the database, bypassing the cursor, so it shows only what was committed;
    // an empty list means no such user, and with duplicate names only the first returned row is
    // used.
    QVariantList stored(const QString& user)
    {
        const auto rows = m_db->selectRows("SELECT passwd, key, isadmin FROM password WHERE user = ?", {user});
        return rows.isEmpty() ? QVariantList() : rows.first();
    }

    /// Logs in as the login window would, from the table as stored now; its messages are not looked at.
    access::LoginResult login(const QString& user, const QString& password)
    {
        ScriptedInteraction ui;
        // A fresh counter for each call, so failed attempts in one call never count against
        // another.
        int failures = 0;
        // Listed anew on every call, so a password stored a moment ago is the one the attempt
        // checks; an unknown name is passed on as a null record.
        const QList<access::UserRecord> users = access::listUsers(*m_db);
        const auto chosen =
            std::find_if(users.begin(), users.end(), [&](const access::UserRecord& r) { return r.user == user; });
        access::LoginSession session(ui, failures);
        return session.attempt(chosen == users.end() ? nullptr : &*chosen, password);
    }

private slots:
    // Runs before each test function and each data row, reseeding the three users and opening a
    // new cursor on them.
    void init()
    {
        m_db = testdb::memory(usersSql());
        m_users = std::make_unique<engine::Table>(m_db.get());
        m_users->setTableName("password");
        m_users->setIndexName("subkey");
        m_users->open();
    }

    // The table is released before the database, since it was built on the raw pointer m_db.get().
    void cleanup()
    {
        m_users.reset();
        m_db.reset();
    }

    // Each row gives the logged-in user and right, the record under the cursor, both password
    // boxes, the queued answers, the expected ConfirmResult as an int and the exact messages. A
    // guest may only touch his own record, unequal or half-filled boxes give Incomplete, and two
    // empty boxes lead to a yes/no question.
    void confirm_data()
    {
        QTest::addColumn<QString>("loginuser");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("texts");
        // Names the first guest because both rows that reach this question have him as the record.
        const QString askEmpty = QStringLiteral("用户\"张三\"真的要不设置密码吗？");
        QTest::newRow("guest on another user's record")
            << "张三"
            << "guest"
            << "李四"
            << "new"
            << "new" << QList<bool>{} << int(ConfirmResult::NotOwnRecord) << QStringList{kNotOwn};
        QTest::newRow("guest on his own record")
            << "张三"
            << "guest"
            << "张三"
            << "new"
            << "new" << QList<bool>{} << int(ConfirmResult::Stored) << QStringList{};
        QTest::newRow("administrator on another user's record")
            << "管理员"
            << "admin"
            << "张三"
            << "new"
            << "new" << QList<bool>{} << int(ConfirmResult::Stored) << QStringList{};
        QTest::newRow("two different passwords")
            << "管理员"
            << "admin"
            << "张三"
            << "new"
            << "New" << QList<bool>{} << int(ConfirmResult::Incomplete) << QStringList{kIncomplete};
        QTest::newRow("second box empty")
            << "张三"
            << "guest"
            << "张三"
            << "new"
            << "" << QList<bool>{} << int(ConfirmResult::Incomplete) << QStringList{kIncomplete};
        QTest::newRow("both empty, no") << "张三"
                                        << "guest"
                                        << "张三"
                                        << ""
                                        << "" << QList<bool>{false} << int(ConfirmResult::Declined)
                                        << QStringList{askEmpty};
        QTest::newRow("characters outside GBK")
            << "张三"
            << "guest"
            << "张三"
            << "😀😀"
            << "😀😀" << QList<bool>{} << int(ConfirmResult::BadPassword) << QStringList{kOutsideGbk};
        // The Euro sign alone is accepted, as the passwordRefusal check in a later test shows, so
        // the refusal here comes from the last character only.
        QTest::newRow("one character outside GBK among others")
            << "管理员"
            << "admin"
            << "张三"
            << "ab\u20ACc\U0001F600"
            << "ab\u20ACc\U0001F600" << QList<bool>{} << int(ConfirmResult::BadPassword) << QStringList{kOutsideGbk};
        QTest::newRow("both empty, yes") << "张三"
                                         << "guest"
                                         << "张三"
                                         << ""
                                         << "" << QList<bool>{true} << int(ConfirmResult::Stored)
                                         << QStringList{askEmpty};
    }

    // For Stored it checks the digest, that the key is keyFor(42) from the single queued number,
    // that the cursor is back in Browse, and that login takes the new password and rejects the old
    // "zs"; every other result must leave the stored row unchanged.
    void confirm()
    {
        QFETCH(QString, loginuser);
        QFETCH(QString, right);
        QFETCH(QString, record);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QList<bool>, answers);
        QFETCH(int, result);
        QFETCH(QStringList, texts);
        ScriptedInteraction ui;
        // Answers are queued in order; rows whose path asks nothing leave the queue empty.
        for (bool answer : answers) {
            ui.answer({answer});
        }
        select(record);
        // Taken before UserAdmin exists, so the comparison in the refusing branch covers anything
        // the call might have written.
        const QVariantList before = stored(record);
        UserAdmin admin(ui, *m_users, loginuser, right, numbers({42}));
        QCOMPARE(int(admin.confirm(password, again)), result);
        QCOMPARE(ui.texts(), texts);
        const QVariantList after = stored(record);
        if (result == int(ConfirmResult::Stored)) {
            QCOMPARE(after.at(0).toString(), access::passwordDigest(password));
            QCOMPARE(after.at(1).toString(), access::keyFor(42));
            QCOMPARE(m_users->state(), engine::DatasetState::Browse);
            ui.clear();
            QCOMPARE(login(record, password), access::LoginResult::LoggedIn);
            QCOMPARE(login(record, "zs"), access::LoginResult::WrongPassword);
        } else {
            QCOMPARE(after, before);
        }
    }

    // Only the inequality and the eight-character length of the second key are checked, not which
    // key replaced the taken one.
    void everyConfirmationChangesTheKey()
    {
        ScriptedInteraction ui;
        select("张三");
        // The same number each time: its key, once held by this very row, is not taken again.
        UserAdmin admin(ui, *m_users, "张三", "guest", numbers({42}));
        QCOMPARE(admin.confirm("a", "a"), ConfirmResult::Stored);
        const QString first = stored("张三").at(1).toString();
        QCOMPARE(admin.confirm("a", "a"), ConfirmResult::Stored);
        const QString second = stored("张三").at(1).toString();
        QCOMPARE(first, access::keyFor(42));
        QVERIFY(second != first);
        QCOMPARE(second.size(), 8);
    }

    // With {2, 3, 77} the first two draws hit the guests' keys and 77 is stored; with {1} every
    // draw returns the administrator's own current key, and keyFor(0) is the expected result.
    void collidingKeyIsGeneratedAgain_data()
    {
        QTest::addColumn<QList<int>>("draws");
        QTest::addColumn<QString>("key");
        // 1, 2 and 3 are the keys of the three rows.
        QTest::newRow("another row's key, then a free one") << QList<int>{2, 3, 77} << access::keyFor(77);
        QTest::newRow("a source stuck on a taken key") << QList<int>{1} << access::keyFor(0);
    }

    void collidingKeyIsGeneratedAgain()
    {
        QFETCH(QList<int>, draws);
        QFETCH(QString, key);
        ScriptedInteraction ui;
        select("管理员");
        UserAdmin admin(ui, *m_users, "管理员", "admin", numbers(draws));
        QCOMPARE(admin.confirm("root", "root"), ConfirmResult::Stored);
        QCOMPARE(stored("管理员").at(1).toString(), key);
        // No key may appear on two rows after the store, whichever path produced it.
        const auto keys = m_db->selectRows("SELECT key FROM password GROUP BY key HAVING COUNT(*) > 1");
        QVERIFY(keys.isEmpty());
    }

    // keyFor takes the eight characters from index 7 of the MD5 hex digest of the number written
    // in decimal.
    void keyIsTheMiddleOfTheDigest()
    {
        QCOMPARE(access::keyFor(12345), MD5Hex("12345").mid(7, 8));
        QCOMPARE(access::keyFor(0), QString("495D565E")); // MD5 of "0" is CFCD2084 95D565EF ...
    }

    // The new row gets its name and admin tick through the cursor, and confirm writes the whole
    // row; the tick is stored as -1, like the seeded administrator.
    void administratorAddsAUserWhoLogsIn()
    {
        ScriptedInteraction ui;
        UserAdmin admin(ui, *m_users, "管理员", "admin", numbers({500}));
        admin.append();
        m_users->field("user").setAsString("王五");
        m_users->field("isadmin").setAsBoolean(true);
        QCOMPARE(admin.confirm("ww", "ww"), ConfirmResult::Stored);
        QCOMPARE(stored("王五"), (QVariantList{access::passwordDigest("ww"), access::keyFor(500), -1}));
        QCOMPARE(login("王五", "ww"), access::LoginResult::LoggedIn);
    }

    void passwordOutsideGbkNeverOpensWithQuestionMarks()
    {
        // What the refusal guards against: the GBK bytes of "😀😀" are those of "??".
        QCOMPARE(MD5Hex("😀😀"), MD5Hex("??"));
        QVERIFY(!access::passwordRefusal("😀😀").isEmpty());
        QVERIFY(access::passwordRefusal("中文 password €").isEmpty());
        select("张三");
        // storePassword refuses by throwing RosterError; the cursor must still be back in Browse,
        // and the old password "zs" must still log in.
        QVERIFY_THROWS_EXCEPTION(RosterError, access::storePassword(*m_users, "😀😀", numbers({42})));
        QCOMPARE(m_users->state(), engine::DatasetState::Browse);
        QCOMPARE(login("张三", "zs"), access::LoginResult::LoggedIn);
    }

    // The name check ignores letter case: "ADMIN" clashes with the "admin" row that the test
    // inserts.
    void existingNameIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("same letters") << "张三";
        QTest::newRow("other letter case") << "ADMIN";
    }

    void existingNameIsRefused()
    {
        QFETCH(QString, name);
        // Inserted behind the cursor's back, then picked up with refresh so the cursor sees it.
        m_db->executeScript("INSERT INTO password(user,passwd,isadmin,key) VALUES ('admin','x',-1,'DDDDDDDD')");
        m_users->refresh();
        ScriptedInteraction ui;
        UserAdmin admin(ui, *m_users, "管理员", "admin", numbers({500}));
        admin.append();
        m_users->field("user").setAsString(name);
        QCOMPARE(admin.confirm("x", "x"), ConfirmResult::NameTaken);
        QCOMPARE(ui.texts(), QStringList{kNameTaken});
        // On refusal the row stays in Insert so the name can be corrected, and nothing is written:
        // that name still appears exactly once.
        QCOMPARE(m_users->state(), engine::DatasetState::Insert);
        QCOMPARE(m_db->selectValue("SELECT COUNT(*) FROM password WHERE user = ?", {name}).toInt(), 1);
    }

    void renamingOntoAnotherUserIsRefused()
    {
        ScriptedInteraction ui;
        select("李四");
        UserAdmin admin(ui, *m_users, "管理员", "admin", numbers({500}));
        m_users->edit();
        m_users->field("user").setAsString("张三");
        // Renaming a row in edit mode onto another user's name is refused just as an insert is.
        QCOMPARE(admin.confirm("x", "x"), ConfirmResult::NameTaken);
        // Its own name again is no clash.
        m_users->field("user").setAsString("李四");
        QCOMPARE(admin.confirm("x", "x"), ConfirmResult::Stored);
    }

    // An appended row whose admin field is never set must store 0, not NULL, and that user must
    // still be able to log in.
    void untickedAdminFlagIsStoredAsFalse()
    {
        ScriptedInteraction ui;
        UserAdmin admin(ui, *m_users, "管理员", "admin", numbers({500}));
        admin.append();
        m_users->field("user").setAsString("王五");
        QCOMPARE(admin.confirm("ww", "ww"), ConfirmResult::Stored);
        const QVariant flag = m_db->selectValue("SELECT isadmin FROM password WHERE user = '王五'");
        QVERIFY(!flag.isNull());
        QCOMPARE(flag.toInt(), 0);
        QCOMPARE(login("王五", "ww"), access::LoginResult::LoggedIn);
    }

    // An appended row with no name counts as incomplete, gets the same message as unequal boxes
    // and stays in Insert.
    void newRowWithoutNameIsRefused()
    {
        ScriptedInteraction ui;
        UserAdmin admin(ui, *m_users, "管理员", "admin", numbers({500}));
        admin.append();
        QCOMPARE(admin.confirm("x", "x"), ConfirmResult::Incomplete);
        QCOMPARE(ui.texts(), QStringList{kIncomplete});
        QCOMPARE(m_users->state(), engine::DatasetState::Insert);
    }

    // Appending puts a row into the cursor at once, taking it from 3 to 4; cancel must take it out
    // again, not merely leave insert mode, and nothing may reach the database.
    void cancelDuringInsertionRemovesTheRow()
    {
        ScriptedInteraction ui;
        // No key source is passed, so the constructor's default is used; no confirm runs here.
        UserAdmin admin(ui, *m_users, "管理员", "admin");
        admin.append();
        m_users->field("user").setAsString("半途");
        QCOMPARE(m_users->rowCount(), 4);
        admin.cancel();
        QCOMPARE(m_users->rowCount(), 3);
        QCOMPARE(m_users->state(), engine::DatasetState::Browse);
        QCOMPARE(m_db->selectValue("SELECT COUNT(*) FROM password").toInt(), 3);
    }

    // Cancel must restore the name typed over in the cursor's current row.
    void cancelDropsTypedChanges()
    {
        select("张三");
        ScriptedInteraction ui;
        UserAdmin admin(ui, *m_users, "管理员", "admin");
        m_users->edit();
        m_users->field("user").setAsString("改名");
        admin.cancel();
        QCOMPARE(m_users->field("user").asString(), QString("张三"));
    }

    // left is the expected row count afterwards, and only 2 means a row was deleted; deleting
    // oneself is refused before any question is asked.
    void remove_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("left");
        QTest::newRow("himself") << "管理员" << QList<bool>{} << QStringList{kSelf} << 3;
        QTest::newRow("another, no") << "张三" << QList<bool>{false} << QStringList{kAskDelete} << 3;
        QTest::newRow("another, yes") << "张三" << QList<bool>{true} << QStringList{kAskDelete} << 2;
    }

    void remove()
    {
        QFETCH(QString, record);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, texts);
        QFETCH(int, left);
        ScriptedInteraction ui;
        for (bool answer : answers) {
            ui.answer({answer});
        }
        select(record);
        UserAdmin admin(ui, *m_users, "管理员", "admin");
        // remove returns true only when a row was actually deleted.
        QCOMPARE(admin.remove(), left == 2);
        QCOMPARE(ui.texts(), texts);
        QCOMPARE(m_db->selectValue("SELECT COUNT(*) FROM password").toInt(), left);
        // The row is gone from the database exactly when the count dropped.
        QCOMPARE(stored(record).isEmpty(), left == 2);
    }

    // Entering the admin box is allowed on another user's record and refused with an error on the
    // logged-in user's own record.
    void adminBoxOfOnesOwnRecord()
    {
        ScriptedInteraction ui;
        UserAdmin admin(ui, *m_users, "管理员", "admin");
        select("张三");
        QVERIFY(admin.mayEnterAdminBox());
        QVERIFY(ui.texts().isEmpty());
        select("管理员");
        QVERIFY(!admin.mayEnterAdminBox());
        QCOMPARE(ui.texts(), QStringList{kOwnRight});
        QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
        // He can still change his own password.
        ui.clear();
        QCOMPARE(admin.confirm("new", "new"), ConfirmResult::Stored);
        QCOMPARE(login("管理员", "new"), access::LoginResult::LoggedIn);
    }

    // setPassword works on the database by name without a cursor; only a name held by exactly one
    // row is changed.
    void commandLinePassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("result");
        QTest::newRow("known") << "管理员" << int(access::PasswordChange::Stored);
        QTest::newRow("unknown") << "王五" << int(access::PasswordChange::UnknownUser);
        // A prefix of an existing name does not match.
        QTest::newRow("names are matched exactly") << "张" << int(access::PasswordChange::UnknownUser);
        QTest::newRow("two rows with the name") << "双" << int(access::PasswordChange::AmbiguousUser);
    }

    void commandLinePassword()
    {
        QFETCH(QString, user);
        QFETCH(int, result);
        // These two rows are added for every data row, not only the ambiguous one, so each case
        // runs with them present.
        m_db->execute("INSERT INTO password(user,passwd,isadmin,key) VALUES ('双','x',0,'A')");
        m_db->execute("INSERT INTO password(user,passwd,isadmin,key) VALUES ('双','y',0,'B')");
        // Ordered by rowid so a refused change can be compared row for row.
        const auto before = m_db->selectRows("SELECT user, passwd, key FROM password ORDER BY rowid");
        QCOMPARE(int(access::setPassword(*m_db, user, "忘了又设", numbers({9}))), result);
        if (result == int(access::PasswordChange::Stored)) {
            // Only passwd and key are compared; isadmin is not checked here.
            QCOMPARE(stored(user).mid(0, 2), (QVariantList{access::passwordDigest("忘了又设"), access::keyFor(9)}));
            ScriptedInteraction ui;
            QCOMPARE(login(user, "忘了又设"), access::LoginResult::LoggedIn);
            // Only the administrator reaches this branch, so "root" is his old password, which
            // must no longer work.
            QCOMPARE(login(user, "root"), access::LoginResult::WrongPassword);
        } else {
            QCOMPARE(m_db->selectRows("SELECT user, passwd, key FROM password ORDER BY rowid"), before);
        }
    }
};

// Generates main, which runs the private slots as tests, with init and cleanup around each.
QTEST_MAIN(TestUserAdmin)
#include "test_useradmin.moc"
