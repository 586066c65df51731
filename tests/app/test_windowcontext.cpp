/*
 * Tests the window context over a throw-away installation that init builds before each test: a
 * two-person database named by roster.ini, a code-list setting and a department file, all under
 * one temporary folder that cleanup removes. The tests check that the reused windows are made
 * once, parented to the owner and deleted exactly once. They also check that a bad department file
 * is shown and the picker is still built, that the guest right is read at each call, and that the
 * main window's commands reach the windows through the context. A scripted interaction stands in
 * for messages, and a modal runner stands in for running dialogs.
 */
#include "app/recordcommands.h"
#include "app/tmainform.h"
#include "data/dmunit.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/deptdropform.h"
#include "records/setdlgform.h"
#include "records/setform5.h"
#include "records/tfrmredeploy.h"
#include "records/tworkerform.h"
#include "support/scriptedinteraction.h"
#include "support/setform5view.h"
#include "support/testdb.h"

#include <QAction>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>

/// The window context of a run over a temporary installation: the reused windows, the session's
/// right, the modal runner, and the main window's entries reaching the windows through it.
class TestWindowContext : public QObject
{
    Q_OBJECT

private:
    // The temporary database of one test; its folder becomes the application path, so every file
    // init writes lives inside it and goes with it when cleanup resets the pointer.
    std::unique_ptr<testdb::TempFile> m_file;

private slots:
    void init()
    {
        // Two persons with different status values, so the browsers have rows to show.
        m_file = std::make_unique<testdb::TempFile>(
            QStringLiteral("INSERT INTO person(ID,name,status) VALUES('A001','张伟',1),('B001','王强',2);"));
        // Set before the writes below, because the paths:: calls they use are made after it.
        paths::setAppPath(m_file->folder());
        // The department file below is written under the data path, which a fresh temporary folder
        // does not yet have.
        QDir(m_file->folder()).mkpath(QStringLiteral("data"));
        // roster.ini's database file path names the temporary file, so each Tdm made in a test
        // opens it.
        ini::writeString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("filepath"), m_file->path());
        // Maps the folk code list to folk.txt; the Folk command later expects the editor's list at
        // the data path plus that name.
        ini::writeString(paths::sysinifile(), QStringLiteral("FieldSetFile"), QStringLiteral("folk"),
                         QStringLiteral("folk.txt"));
        // A tab indents a line one level, so only the first name is first-level.
        textfile::writeLines(paths::datapath() + QStringLiteral("dept.txt"), {"销售部", "\t华东区"});
    }

    // Runs after every test, deleting the temporary installation before the next init makes a new
    // one.
    void cleanup() { m_file.reset(); }

    void reusedWindowsAreMadeOnceAsChildrenOfTheOwner()
    {
        ScriptedInteraction ui;
        Tdm dm(ui);
        // Declared outside the inner block so it can observe, after the block, whether the worker
        // form was deleted.
        QPointer<Tworkerform> kept;
        {
            QWidget owner;
            WindowContext context(dm);
            context.setOwner(&owner);
            // Called after setOwner, so the startup windows are made as children of that owner.
            context.createStartupWindows();
            Tworkerform* worker = &context.workerForm();
            // A second call returns the same object, so the window is made only once.
            QCOMPARE(&context.workerForm(), worker);
            QCOMPARE(&context.deptPicker(), &context.deptPicker());
            // All four reused windows, each checked for its parent and for staying hidden until a
            // command shows it.
            for (QWidget* window :
                 QList<QWidget*>{worker, &context.deptPicker(), &context.codeListEditor(), &context.redeployDialog()}) {
                QCOMPARE(window->parentWidget(), &owner);
                QVERIFY(!window->isVisible());
            }
            // The picker read the department file when it was made.
            QCOMPARE(context.deptPicker().firstLevelNames(), QStringList{"销售部"});
            // The context is destroyed first and then the owner, in reverse order of declaration;
            // afterwards the pointer must be null.
            kept = worker;
        }
        QVERIFY(kept.isNull());
        // Making the windows shows no message with a sound department file.
        QVERIFY(ui.shown.isEmpty());

        // Without an owner the context itself takes them away; an owner gone first leaves nothing
        // for the context to delete twice.
        {
            WindowContext context(dm);
            kept = &context.workerForm();
            // Without setOwner the window has no parent, so only the context can delete it.
            QVERIFY(kept->parentWidget() == nullptr);
        }
        QVERIFY(kept.isNull());
        {
            // The owner is destroyed while the context is still alive; the test passes only if the
            // context's destruction then does not touch the already deleted windows.
            WindowContext context(dm);
            auto owner = std::make_unique<QWidget>();
            context.setOwner(owner.get());
            context.createStartupWindows();
            owner.reset();
        }
    }

    void anUnreadableDepartmentFileIsShownAndThePickerStillComes()
    {
        ScriptedInteraction ui;
        Tdm dm(ui);
        // Overwrites the department file: the second line is indented two levels under a
        // first-level line, and a third line follows it.
        textfile::writeLines(paths::datapath() + QStringLiteral("dept.txt"), {"A", "\t\tA11", "B"});
        WindowContext context(dm);
        Tdeptdropform& picker = context.deptPicker();
        // Exactly one message, shown while the picker is made, since it reads the file then.
        QCOMPARE(ui.texts().size(), 1);
        QVERIFY(ui.texts().first().startsWith(
            "部门“A11”的缩进层级不对（Invalid level (2) for item \"A11\"）\n\n")); // then the line to mend
        // Reading stops at the bad line: B, which comes after it, is not among the names.
        QCOMPARE(picker.firstLevelNames(), QStringList{"A"});
    }

    void theGuestRightIsReadAtEachCall_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("guest");
        // Before a login the right is empty, which is not a guest.
        QTest::newRow("before a login") << QString() << false;
        QTest::newRow("administrator") << "admin" << false;
        QTest::newRow("guest") << "guest" << true;
        // Only the exact word counts; a longer right that starts with it is not a guest.
        QTest::newRow("the right is compared whole") << "guests" << false;
    }

    void theGuestRightIsReadAtEachCall()
    {
        QFETCH(QString, right);
        QFETCH(bool, guest);
        ScriptedInteraction ui;
        Tdm dm(ui);
        WindowContext context(dm);
        // Set after the context is made, so isGuest must read the data module's right when called,
        // not keep a copy from construction.
        dm.loginright = right;
        QCOMPARE(context.isGuest(), guest);
        Tsetform5 editor(context);
        editor.show();
        QCOMPARE(editor.isGuest(), guest);
        // The editor turns its first button off for a guest.
        QCOMPARE(widgets(editor).Button1->isEnabled(), !guest);
    }

    void theMainWindowsEntriesReachTheWindowsThroughTheContext()
    {
        ScriptedInteraction ui;
        Tdm dm(ui);
        dm.loginright = QStringLiteral("admin");
        WindowContext context(dm);
        QStringList modal;
        // Stands in for running a dialog: it records the class name and title the dialog has at
        // that moment, and returns Rejected at once so nothing blocks.
        context.setModalRunner([&](QDialog& dialog) {
            modal << QString::fromLatin1(dialog.metaObject()->className()) + u':' + dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        // Making the main form makes it the context's owner and opens the database, as the next
        // two checks show.
        Tmainform mainform(context);
        QCOMPARE(context.owner(), &mainform);
        QVERIFY(dm.db->isOpen());
        // Made after the main form exists, so the windows become its children.
        context.createStartupWindows();
        // Binds the record commands that runlink dispatches.
        bindRecordCommands(mainform);

        // 人员档案浏览 shows the one browser; 离职人员浏览 runs it modally in the departed view.
        mainform.runlink(command::Persons);
        Tworkerform& worker = context.workerForm();
        QVERIFY(worker.isVisible());
        QCOMPARE(worker.windowTitle(), QStringLiteral("在职人员浏览"));
        mainform.departedEntry()->trigger();
        QCOMPARE(modal, QStringList{"Tworkerform:离职人员浏览"});
        // After the modal run the browser's title is back to the serving view.
        QCOMPARE(worker.windowTitle(), QStringLiteral("在职人员浏览"));

        // The base-data entries: the code-list editor with its list, the department editor modally.
        mainform.runlink(command::Folk);
        QCOMPARE(context.codeListEditor().windowTitle(), QStringLiteral("民族档案设置"));
        // The path comes from the FieldSetFile folk entry that init wrote into the system ini.
        QCOMPARE(context.codeListEditor().listPath(), paths::datapath() + QStringLiteral("folk.txt"));
        mainform.runlink(command::Departments);
        // The department editor ran through the modal runner, not as a shown window.
        QVERIFY(modal.last().startsWith(QStringLiteral("Tsetform5:")));
        // No command in this test showed a message.
        QVERIFY(ui.shown.isEmpty());
    }

    void aFailingEntryIsShownAndTheProgramGoesOn()
    {
        ScriptedInteraction ui;
        Tdm dm(ui);
        WindowContext context(dm);
        Tmainform mainform(context);
        int runs = 0;
        // Replaces the Search command with one that counts its runs and always throws.
        mainform.bindCommand(command::Search, [&runs] {
            ++runs;
            throw RosterError(QStringLiteral("查询语句有误"));
        });
        mainform.runlink(command::Search);
        // Run a second time to show that the first failure neither stopped the program nor unbound
        // the command.
        mainform.runlink(command::Search);
        QCOMPARE(runs, 2);
        // Each failure shows the error's own text, once per run.
        QCOMPARE(ui.texts(), (QStringList{"查询语句有误", "查询语句有误"}));
        QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
    }
};

// QTEST_MAIN builds the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TestWindowContext)
#include "test_windowcontext.moc"
