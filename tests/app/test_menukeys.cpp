#include "access/tloginform.h"
#include "app/recordcommands.h"
#include "app/searchcommand.h"
#include "app/tmainform.h"
#include "app/toolcommands.h"
#include "data/dmunit.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "exchange/tfindform.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/tworkerform.h"
#include "support/findview.h"
#include "support/programrun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

/// The program over the sample installation, logged in as the administrator, with the search's
/// command bound as well.
struct Run : ProgramRun
{
    Run()
    {
        bindSearchCommand(*mainform);
        mainform->runlink(command::Relogin);
        mainform->show();
    }

    /// Counts the runs of a command, standing in for its window.
    int& count(int number)
    {
        int& runs = counts[number];
        mainform->bindCommand(number, [&runs] { ++runs; });
        return runs;
    }

    std::map<int, int> counts;
};

/// Makes `window` the active one, so that only its own shortcuts are the window's shortcuts.
bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QWidget& keyTarget(QWidget& window)
{
    QWidget* focused = window.focusWidget();
    return focused != nullptr ? *focused : window;
}

} // namespace

/// The main menu's shortcuts from the other windows: they run while no modal window is open,
/// and a window's own shortcut of the same key wins.
class TestMenuKeys : public QObject
{
    Q_OBJECT

private slots:
    void functionKeysRunTheirCommandsFromTheBrowserAndTheSearch()
    {
        Run run;
        int& statistics = run.count(command::Statistics);
        int& exports = run.count(command::Export);
        run.mainform->runlink(command::Persons);
        Tworkerform& browser = run.context.workerForm();
        QVERIFY(browser.isVisible());
        QVERIFY(activate(browser));

        QTest::keyClick(&keyTarget(browser), Qt::Key_F4);
        QCOMPARE(statistics, 1);
        QTest::keyClick(&keyTarget(browser), Qt::Key_F3); // the search window, a real command
        Tfindform& search = run.context.findForm();
        QVERIFY(search.isVisible());

        QVERIFY(activate(search));
        QTest::keyClick(&keyTarget(search), Qt::Key_F5);
        QCOMPARE(exports, 1);
        browser.hide();
        QTest::keyClick(&keyTarget(search), Qt::Key_F2);
        QVERIFY(browser.isVisible());
    }

    void aWindowsOwnShortcutOfTheSameKeyWins()
    {
        Run run;
        int& backups = run.count(command::Backup);
        run.mainform->runlink(command::Search);
        Tfindform& search = run.context.findForm();
        QVERIFY(activate(search));
        int clears = 0;
        connect(widgets(search).clearAction, &QAction::triggered, this, [&clears] { ++clears; });

        QTest::keyClick(&keyTarget(search), Qt::Key_B, Qt::ControlModifier); // the search's "清空查询条件"
        QCOMPARE(clears, 1);
        QCOMPARE(backups, 0);

        search.hide();
        run.mainform->runlink(command::Persons);
        Tworkerform& browser = run.context.workerForm();
        QVERIFY(activate(browser));
        QTest::keyClick(&keyTarget(browser), Qt::Key_B, Qt::ControlModifier); // the browser has no Ctrl+B
        QCOMPARE(backups, 1);
        QCOMPARE(clears, 1);
    }

    void aModalWindowKeepsTheKeys()
    {
        Run run;
        int& statistics = run.count(command::Statistics);
        run.mainform->runlink(command::Persons);
        Tworkerform& browser = run.context.workerForm();
        QVERIFY(activate(browser));

        QDialog modal(run.mainform.get());
        modal.setWindowModality(Qt::ApplicationModal);
        auto* edit = new QLineEdit(&modal);
        modal.show();
        QVERIFY(QTest::qWaitForWindowActive(&modal));
        QTest::keyClick(edit, Qt::Key_F4);
        QTest::keyClick(&keyTarget(browser), Qt::Key_F4);
        QCOMPARE(statistics, 0);

        modal.close();
        QVERIFY(activate(browser));
        QTest::keyClick(&keyTarget(browser), Qt::Key_F4);
        QCOMPARE(statistics, 1);
    }
};

QTEST_MAIN(TestMenuKeys)
#include "test_menukeys.moc"
