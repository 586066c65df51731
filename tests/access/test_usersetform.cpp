/*
 * Drives the user administration window offscreen over a temporary password table, logged in
 * either as the administrator or as the ordinary user 张三. Window builds the data module, points it
 * and the application path at the temporary file and shows the form; each test then selects rows
 * through the grid, presses buttons reached through widgets(), and reads back the form's width and
 * state, the dataset state, the messages ScriptedInteraction recorded and the digests stored in
 * the file. The form is given a function returning 4711, and an added user is expected to carry
 * keyFor(4711), so that number decides the new record's key. The added user is finally logged in
 * through Tloginform on the same context, which reads the real table.
 */
#include "access/md5hex.h"
#include "access/tloginform.h"
#include "access/tusersetform.h"
#include "access/useradmin.h"
#include "data/dmunit.h"
#include "dataaware/datagrid.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "support/usersetview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The confirmation shown after a successful save.
const QString kSaved = QStringLiteral("个人资料修改成功");

QString usersSql()
{
    // Three distinct passwords, so a stored digest tells exactly which record a save touched.
    return QStringLiteral("INSERT INTO password(user,passwd,isadmin,key) VALUES"
                          " ('管理员','%1',-1,'AAAAAAAA'), ('张三','%2',0,'BBBBBBBB'), ('李四','%3',0,'CCCCCCCC');")
        .arg(access::passwordDigest("root"), access::passwordDigest("zs"), access::passwordDigest("ls"));
}

/// Types a text as an input method commits it (QTest's key clicks know only ASCII).
void type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    // A committed input method event goes through the edit's user-input path, so textEdited is
    // emitted, which setText would not do.
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(edit, &event);
}

/// The window over a temporary database, logged in as `user` with `right`.
struct Window
{
    // Members are built in declaration order: ui, then the seeded file, then dm over ui, then the
    // context over dm, so context(dm) sees a constructed data module. The application path and
    // file name are set before the form exists, so anything the form opens uses the temporary
    // database.
    Window(const QString& user, const QString& right) : file(usersSql()), context(dm)
    {
        paths::setAppPath(file.folder());
        dm.db->setFileName(file.path());
        dm.loginuser = user;
        dm.loginright = right;
        form = std::make_unique<Tusersetform>(context, nullptr, [] { return 4711; });
        form->show();
        form->activateWindow();
        // On failure QVERIFY records it and returns from the constructor, leaving the test already
        // failed.
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }

    void select(const QString& user)
    {
        // Scans the table for the named user, moves the grid's current index to that row, then
        // checks that moving the grid also moved the dataset's current record; a missing name
        // fails the test.
        for (int row = 0; row < dm.tblpass->rowCount(); ++row) {
            if (dm.tblpass->peek(row, dm.tblpass->fieldIndex("user")).toString() == user) {
                widgets(*form).dbgrid1->setCurrentIndex(widgets(*form).dbgrid1->model()->index(row, 0));
                QCOMPARE(dm.tblpass->field("user").asString(), user);
                return;
            }
        }
        QFAIL(qPrintable("no user " + user));
    }

    QString storedDigest(const QString& user)
    {
        // Reads the file through a bound parameter, so the result reflects what was saved rather
        // than the dataset's buffer.
        return dm.db->selectValue("SELECT passwd FROM password WHERE user = ?", {user}).toString();
    }

    void typePasswords(const QString& first, const QString& second)
    {
        // The two password edits are filled with setText; only the data-aware DBEdit1 is typed
        // through type().
        widgets(*form).Edit1->setText(first);
        widgets(*form).Edit2->setText(second);
    }

    ScriptedInteraction ui;
    testdb::TempFile file;
    Tdm dm{ui};
    WindowContext context; ///< the data module itself is the store: the login reads the real table
    std::unique_ptr<Tusersetform> form;
};

} // namespace

/// The user administration window driven offscreen: its two widths, the guest's limits, adding,
/// confirming, cancelling and the administrator box of one's own record.
class TestUsersetForm : public QObject
{
    Q_OBJECT

private slots:
    void widthsAndCaptions()
    {
        // Starts narrow with details hidden; BitBtn2 toggles the width and its caption, and the
        // default button moves from BitBtn1 to BitBtn5 while details show.
        Window w("管理员", "admin");
        QCOMPARE(w.form->windowTitle(), QString("数据库用户设置"));
        QCOMPARE(w.form->width(), Tusersetform::NarrowWidth);
        QVERIFY(!w.form->detailsShown());
        QCOMPARE(widgets(*w.form).BitBtn2->text(), QString("资料>>"));
        QVERIFY(widgets(*w.form).BitBtn1->isDefault());
        QCOMPARE(widgets(*w.form).dbgrid1->model()->headerData(0, Qt::Horizontal).toString(), QString("用户名"));
        QCOMPARE(widgets(*w.form).dbgrid1->model()->rowCount(), 3);
        QCOMPARE(widgets(*w.form).Edit1->echoMode(), QLineEdit::Password);

        widgets(*w.form).BitBtn2->click();
        QCOMPARE(w.form->width(), Tusersetform::WideWidth);
        QVERIFY(w.form->detailsShown());
        QCOMPARE(widgets(*w.form).BitBtn2->text(), QString("资料<<"));
        QVERIFY(widgets(*w.form).BitBtn5->isDefault());

        widgets(*w.form).BitBtn2->click();
        QCOMPARE(w.form->width(), Tusersetform::NarrowWidth);
        QCOMPARE(widgets(*w.form).BitBtn2->text(), QString("资料>>"));
        // Any width short of the wide one opens the details.
        w.form->setFormWidth(400);
        QVERIFY(!w.form->detailsShown());
        widgets(*w.form).BitBtn2->click();
        QCOMPARE(w.form->width(), Tusersetform::WideWidth);
    }

    void guestLimits()
    {
        // The ordinary user may open details but not add or delete, cannot edit the name, and a
        // click on the administrator box neither toggles it nor starts an edit.
        Window w("张三", "guest");
        QVERIFY(!widgets(*w.form).BitBtn1->isEnabled());
        QVERIFY(!widgets(*w.form).BitBtn3->isEnabled());
        QVERIFY(widgets(*w.form).BitBtn2->isEnabled());
        QVERIFY(widgets(*w.form).DBEdit1->isReadOnly());
        w.select("李四");
        widgets(*w.form).BitBtn2->click();
        const bool before = widgets(*w.form).DBCheckBox1->isChecked();
        QTest::mouseClick(widgets(*w.form).DBCheckBox1, Qt::LeftButton);
        QCOMPARE(widgets(*w.form).DBCheckBox1->isChecked(), before);
        QCOMPARE(w.dm.tblpass->state(), engine::DatasetState::Browse);
    }

    void guestConfirmingAnotherUsersRecord()
    {
        // Confirming a password on someone else's record shows the warning, clears both password
        // edits, stores nothing and keeps the details open.
        Window w("张三", "guest");
        w.select("李四");
        widgets(*w.form).BitBtn2->click();
        w.typePasswords("hack", "hack");
        widgets(*w.form).BitBtn5->click();
        QCOMPARE(w.ui.texts(), QStringList{"你不是系统管理员，只能修改自己的密码！"});
        QCOMPARE(widgets(*w.form).Edit1->text(), QString());
        QCOMPARE(widgets(*w.form).Edit2->text(), QString());
        QCOMPARE(w.storedDigest("李四"), access::passwordDigest("ls"));
        QVERIFY(w.form->detailsShown());
    }

    void guestChangesHisOwnPassword()
    {
        // On the user's own record the save stores the new digest, clears both edits and narrows
        // the window again.
        Window w("张三", "guest");
        w.select("张三");
        widgets(*w.form).BitBtn2->click();
        w.typePasswords("新密码", "新密码");
        widgets(*w.form).BitBtn5->click();
        QCOMPARE(w.ui.texts(), QStringList{kSaved});
        QCOMPARE(w.storedDigest("张三"), access::passwordDigest("新密码"));
        QCOMPARE(widgets(*w.form).Edit1->text(), QString());
        QCOMPARE(widgets(*w.form).Edit2->text(), QString());
        QCOMPARE(w.form->width(), Tusersetform::NarrowWidth);
    }

    void differentPasswordsStayInTheWindow()
    {
        // A mismatch shows the completeness message and, unlike the other refusals, keeps what was
        // typed.
        Window w("管理员", "admin");
        w.select("张三");
        widgets(*w.form).BitBtn2->click();
        w.typePasswords("one", "two");
        widgets(*w.form).BitBtn5->click();
        QCOMPARE(w.ui.texts(), QStringList{"请检查资料是否齐全，两次输入密码是否一致！"});
        QCOMPARE(w.storedDigest("张三"), access::passwordDigest("zs"));
        QCOMPARE(widgets(*w.form).Edit1->text(), QString("one"));
        QVERIFY(w.form->detailsShown());
    }

    void administratorAddsAUserWhoLogsIn()
    {
        // BitBtn1 widens the window, puts the dataset in Insert and focuses the name edit; the
        // checked box stores isadmin -1 and the key comes from keyFor of the injected 4711.
        Window w("管理员", "admin");
        widgets(*w.form).BitBtn1->click();
        QCOMPARE(w.form->width(), Tusersetform::WideWidth);
        QCOMPARE(w.form->focusWidget(), widgets(*w.form).DBEdit1);
        QCOMPARE(w.dm.tblpass->state(), engine::DatasetState::Insert);
        type(widgets(*w.form).DBEdit1, "王五");
        QTest::mouseClick(widgets(*w.form).DBCheckBox1, Qt::LeftButton);
        QVERIFY(widgets(*w.form).DBCheckBox1->isChecked());
        w.typePasswords("ww", "ww");
        widgets(*w.form).BitBtn5->click();
        QCOMPARE(w.ui.texts(), QStringList{kSaved});
        const auto row = w.dm.db->selectRows("SELECT passwd, isadmin, key FROM password WHERE user = '王五'");
        QCOMPARE(row, (QList<QVariantList>{{access::passwordDigest("ww"), -1, access::keyFor(4711)}}));
        w.form->close();
        // Closing the form closes the table as well.
        QVERIFY(!w.dm.tblpass->active());

        w.ui.clear();
        Tloginform login(w.context);
        login.userChooser()->setCurrentIndex(login.userChooser()->findText("王五"));
        login.passwordEdit()->setText("ww");
        login.loginButton()->click();
        QVERIFY(login.succeeded());
        QCOMPARE(login.loginRight(), QString("admin"));
        QVERIFY(w.ui.texts().isEmpty());
    }

    void cancelDuringInsertion()
    {
        Window w("管理员", "admin");
        widgets(*w.form).BitBtn1->click();
        type(widgets(*w.form).DBEdit1, "半途");
        // The pending inserted row shows in the grid as a fourth row until BitBtn6 cancels it; the
        // file never receives it.
        QCOMPARE(widgets(*w.form).dbgrid1->model()->rowCount(), 4);
        widgets(*w.form).BitBtn6->click();
        QCOMPARE(widgets(*w.form).dbgrid1->model()->rowCount(), 3);
        QCOMPARE(w.form->width(), Tusersetform::NarrowWidth);
        QCOMPARE(w.dm.db->selectValue("SELECT COUNT(*) FROM password").toInt(), 3);
        QVERIFY(w.ui.texts().isEmpty());
    }

    void ownAdministratorBox()
    {
        // Clicking one's own administrator box shows a message, moves focus to BitBtn6 and leaves
        // both the box and the dataset unchanged.
        Window w("管理员", "admin");
        w.select("管理员");
        widgets(*w.form).BitBtn2->click();
        QVERIFY(widgets(*w.form).DBCheckBox1->isChecked());
        QTest::mouseClick(widgets(*w.form).DBCheckBox1, Qt::LeftButton);
        QCOMPARE(w.ui.texts(), QStringList{"不能操作自己的权限设置！"});
        QCOMPARE(w.form->focusWidget(), widgets(*w.form).BitBtn6);
        QVERIFY(widgets(*w.form).DBCheckBox1->isChecked());
        QCOMPARE(w.dm.tblpass->state(), engine::DatasetState::Browse);

        // Another user's box takes the click.
        w.ui.clear();
        w.select("张三");
        QTest::mouseClick(widgets(*w.form).DBCheckBox1, Qt::LeftButton);
        QVERIFY(w.ui.texts().isEmpty());
        QVERIFY(widgets(*w.form).DBCheckBox1->isChecked());
        // For another user the click toggles the box and starts an edit that nothing has posted
        // yet.
        QCOMPARE(w.dm.tblpass->state(), engine::DatasetState::Edit);
    }

    void administratorCannotDeleteHimself()
    {
        // Deleting oneself is refused outright; for another user the scripted yes answers the
        // confirmation and the row is gone from the file.
        Window w("管理员", "admin");
        w.select("管理员");
        widgets(*w.form).BitBtn3->click();
        QCOMPARE(w.ui.texts(), QStringList{"不能删除自己！"});
        w.ui.clear();
        w.ui.answer({true});
        w.select("李四");
        widgets(*w.form).BitBtn3->click();
        QCOMPARE(w.ui.texts(), QStringList{"你真的要删除本条记录吗？"});
        QCOMPARE(w.dm.db->selectValue("SELECT COUNT(*) FROM password").toInt(), 2);
    }
};

QTEST_MAIN(TestUsersetForm)
#include "test_usersetform.moc"
