/*
 * Tests what a second login does to windows that are already open. Run fixes the clock, and
 * snapshot writes every row of ten tables into one string, so the database can be compared before
 * and after. The first test leaves unsaved work in the person browser, the address entry, the
 * notepad and the import wizard as administrator, then logs in as guest. It checks that the
 * controls turn off at once, the wizard hides and nothing pending is stored. The second test runs
 * each changing action as a guest with every question answered yes, expecting only refusals and
 * unchanged data. The third test checks that an administrator login restores the rights.
 */
#include "access/tloginform.h"
#include "app/recordcommands.h"
#include "app/tmainform.h"
#include "app/toolcommands.h"
#include "data/dmunit.h"
#include "dataaware/datagrid.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "exchange/importmapping.h"
#include "exchange/tfindform.h"
#include "exchange/timportform.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/redeployment.h"
#include "records/statuschange.h"
#include "records/tworkerform.h"
#include "support/addview.h"
#include "support/importview.h"
#include "support/officelistview.h"
#include "support/programrun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "support/workerview.h"
#include "tools/taddform.h"
#include "tools/tnoteform.h"
#include "tools/tworkform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Shown whenever a guest's change is refused. The second test expects exactly seven of these.
const QString kRefusal = QStringLiteral("你是普通用户，无法完成这项操作，请找管理员协商！");
// The only text a guest login is expected to show, so the relogin raises no reminders or
// questions.
const QString kGuestLogin = QStringLiteral("你只是普通用户，只能浏览数据，不能对数据进行修改增添！");

/// Every table a window left open could change, row by row.
QString snapshot(engine::Database& db)
{
    // Values are joined with '|' and each row ends with a newline. Any changed, added or removed
    // row therefore changes the string.
    QString all;
    for (const char* table : {"person", "family", "history", "honor", "assess", "train", "contracts", "redeployments",
                              "addrbook", "notepad"}) {
        const engine::ResultSet rows = db.selectReadOnly(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
        for (const QVariantList& row : rows.rows) {
            for (const QVariant& value : row) {
                all += value.toString() + u'|';
            }
            all += u'\n';
        }
    }
    return all;
}

// Inserting counts as unsaved work, just as editing does.
bool editing(const engine::Dataset& dataset)
{
    return dataset.state() == engine::DatasetState::Edit || dataset.state() == engine::DatasetState::Insert;
}

/// The program on a fixed day, so that the reminder counts of each login are the same.
struct Run : ProgramRun
{
    Run() : ProgramRun([] { return QDateTime(QDate(2009, 6, 15), QTime(9, 0)); }) {}
};

} // namespace

/// A login while windows stay open: each applies the new right at once, as it would when shown,
/// and each action that changes data reads the right again when it runs.
class TestRelogin : public QObject
{
    Q_OBJECT

private slots:
    void everyOpenWindowTakesTheGuestRightAtOnce()
    {
        Run run;
        run.login("admin", "admin");

        // The administrator leaves work begun in every window.
        run.mainform->runlink(command::Persons);
        Tworkerform& browser = run.context.workerForm();
        QVERIFY(browser.isVisible());
        QVERIFY(widgets(browser).addButton->isEnabled());
        engine::Query& persons = *run.dm.personquery;
        // Leaves the current person in edit state with a changed name that has not been posted.
        persons.edit();
        persons.field("name").setAsString("改过的名字");

        run.mainform->runlink(command::Addressbook);
        auto& addresses = run.kept<Tworkform>();
        auto& entry = run.kept<Taddform>();
        widgets(addresses).ToolButton1->click();
        QVERIFY(entry.isVisible());
        widgets(entry).DBEdit1->insert("新朋友"); // the key simulation knows only ASCII

        run.mainform->runlink(command::Notepad);
        auto& notes = run.kept<Tnoteform>();
        widgets(notes).ToolButton1->click();
        // After the notepad's add, its save button BitBtn1 is enabled, which marks a pending new
        // note.
        QVERIFY(widgets(notes).BitBtn1->isEnabled());

        Timportform& wizard = run.context.importForm();
        wizard.present();
        QVERIFY(wizard.isVisible());
        // Taken after all work has begun but before anything is stored. The guest login must leave
        // the database in exactly this state.
        const QString before = snapshot(*run.dm.db);

        run.ui.clear();
        run.login("guest", "guest");
        QCOMPARE(run.ui.texts(), QStringList{kGuestLogin});

        // Without being activated or shown again.
        for (QWidget* refused :
             {static_cast<QWidget*>(widgets(browser).addButton), static_cast<QWidget*>(widgets(browser).deleteButton),
              static_cast<QWidget*>(widgets(browser).statusButton),
              static_cast<QWidget*>(widgets(browser).redeployButton), widgets(browser).personPage}) {
            QVERIFY2(!refused->isEnabled(), qPrintable(refused->objectName()));
        }
        // Under the guest, detail grid 1 reports that deletion is not confirmed; the third test
        // shows it is confirmed again for the administrator.
        QVERIFY(!browser.detailGrids[1]->deleteConfirmed());
        for (OfficeListWindow* list :
             {static_cast<OfficeListWindow*>(&addresses), static_cast<OfficeListWindow*>(&notes)}) {
            QVERIFY(!widgets(*list).ToolButton1->isEnabled());
            QVERIFY(!widgets(*list).ToolButton2->isEnabled());
            QVERIFY(!widgets(*list).ToolButton3->isEnabled());
            QVERIFY(widgets(*list).ToolButton4->isEnabled()); // printing stays
        }
        QVERIFY(!wizard.isVisible());

        // What the administrator left unstored is not stored under the guest.
        QVERIFY(!editing(persons));
        QVERIFY(!entry.isVisible());
        QVERIFY(!editing(*run.dm.adbkquery));
        QVERIFY(!widgets(notes).BitBtn1->isEnabled());
        QVERIFY(!editing(*run.dm.notequery));
        // Moving to another record after the relogin, then comparing snapshots, checks that the
        // dropped name edit is not written by a later move.
        persons.next();
        QCOMPARE(snapshot(*run.dm.db), before);
    }

    void aGuestIsRefusedEveryChangeInTheWindowsLeftOpen()
    {
        Run run;
        run.login("admin", "admin");
        run.mainform->runlink(command::Persons);
        Tworkerform& browser = run.context.workerForm();
        run.mainform->runlink(command::Addressbook);
        auto& entry = run.kept<Taddform>();
        widgets(run.kept<Tworkform>()).ToolButton1->click();
        widgets(entry).DBEdit1->insert("新朋友"); // the key simulation knows only ASCII
        Tfindform& search = run.context.findForm();
        search.present();
        Timportform& wizard = run.context.importForm();
        wizard.present();
        // Writes a two-row CSV into the run's file folder and loads it into the wizard.
        widgets(wizard).FilenameEdit1->setText(file(run, "p.csv", "N1,Jia\nN2,Yi\n"));
        wizard.BitBtn2Click();
        // Maps column 1 and column 2 to the fields with these captions through the field menu, the
        // same way a user picks them.
        for (const auto& [column, caption] : {std::pair{1, "工号"}, std::pair{2, "姓名"}}) {
            wizard.prepareFieldMenu(column);
            wizard.chooseField(importing::tagOfCaption(QString::fromUtf8(caption)));
        }
        widgets(wizard).CheckBox1->setChecked(false);
        widgets(wizard).CheckBox2->setChecked(true); // deleting every person first

        // The login comes after all setup, so the actions below run with the guest right in
        // windows that still hold work begun by the administrator.
        run.login("guest", "guest");
        // Taken after the login, so anything the relogin itself dropped is already part of the
        // expected state.
        const QString before = snapshot(*run.dm.db);
        run.ui.clear();
        // Had any action gone on, every question would have been answered yes.
        run.ui.answer({true, true, true, true, true, true, true, true});

        // A person with family members, so that every deletion has a row to take.
        engine::Query& persons = *run.dm.personquery;
        // Steps from the first person to A001, stopping at the end if it is not there.
        persons.first();
        while (!persons.eof() && persons.field("ID").asString() != "A001") {
            persons.next();
        }
        // Nine actions run below, but only seven refusal messages are expected, so not every
        // refused action shows the message.
        browser.setActivePage(workerpages::PersonPage);
        browser.addClick();
        browser.setActivePage(1);
        QVERIFY(!run.dm.familyquery->isEmpty());
        browser.addClick();
        browser.deleteClick();
        browser.detailGrids[1]->confirmDelete();
        // Both record helpers return false when they are refused.
        QVERIFY(!statuschange::changeStatus(run.dm, statuschange::Status::Departed));
        QVERIFY(!redeployment::redeploy(run.dm, {"销售部", "", "", "经理", "调整"}));
        entry.BitBtn1Click();
        search.deleteFound();
        wizard.BitBtn3Click();

        // Seven copies of the refusal and nothing else, so no question was asked and no other
        // message was shown.
        QCOMPARE(run.ui.texts(), QStringList(7, kRefusal));
        QCOMPARE(snapshot(*run.dm.db), before);
        QVERIFY(!editing(*run.dm.personquery));
    }

    void anAdministratorAfterAGuestHasEveryRightAgain()
    {
        Run run;
        run.login("guest", "guest");
        run.mainform->runlink(command::Persons);
        Tworkerform& browser = run.context.workerForm();
        run.mainform->runlink(command::Notepad);
        auto& notes = run.kept<Tnoteform>();
        QVERIFY(!widgets(browser).addButton->isEnabled());
        QVERIFY(!widgets(notes).ToolButton1->isEnabled());

        run.login("admin", "admin");
        // The rights come back without reopening or reshowing any window.
        QVERIFY(widgets(browser).addButton->isEnabled());
        QVERIFY(widgets(browser).personPage->isEnabled());
        QVERIFY(browser.detailGrids[1]->deleteConfirmed());
        QVERIFY(widgets(notes).ToolButton1->isEnabled());
        // Counting rows before and after shows that the notepad's add and save, under the restored
        // right, store exactly one row.
        const int count = run.dm.db->selectValue("SELECT COUNT(*) FROM notepad").toInt();
        widgets(notes).ToolButton1->click();
        notes.BitBtn1Click();
        QCOMPARE(run.dm.db->selectValue("SELECT COUNT(*) FROM notepad").toInt(), count + 1);
    }

private:
    // Writes content into the run's file folder and returns the full path. It stops the test with
    // qFatal if the file cannot be opened or is written short.
    static QString file(Run& run, const QString& name, const QByteArray& content)
    {
        const QString path = QDir(run.file.folder()).filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(content) != content.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }
};

QTEST_MAIN(TestRelogin)
#include "test_relogin.moc"
