/*
 * Drives the reminder user interface: the modal TfrmList window, which shows one reminder list in
 * a read-only grid; the main window's four reminder entries; and the ReminderBar, whose counts a
 * ReminderDesk fills. Each test builds a temporary database and a Tdm bound to a
 * ScriptedInteraction. It also builds a WindowContext whose quit handler does nothing, and windows
 * are opened through that context. The bar stays hidden until a login or an AlarmClock tick past
 * midnight fills it. Its counts then follow the data module's clock and the changes made to
 * persons, contracts and the whole file. closeNextList queues a click that dismisses the next
 * modal list, so a test that opens one can continue.
 */
#include "access/loginrules.h"
#include "access/md5hex.h"
#include "access/tloginform.h"
#include "app/remindercommands.h"
#include "app/tmainform.h"
#include "data/dmunit.h"
#include "dataaware/datagrid.h"
#include "dataaware/gridwidths.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "records/statuschange.h"
#include "remindersfixture.h"
#include "support/reminderlistview.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "tools/alarmclock.h"
#include "tools/reminderbar.h"
#include "tools/reminderdesk.h"
#include "tools/tfrmlist.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

/// Closes the next modal list window with "确定" once it runs, after noting its group caption.
void closeNextList(QString* caption)
{
    // A zero-delay single shot fires once an event loop runs, which is inside the list window's
    // own modal loop, so by then the window is shown.
    QTimer::singleShot(0, [caption] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // Hidden list windows are passed over; only the one on screen is read and closed.
            if (auto* list = qobject_cast<TfrmList*>(widget); list && list->isVisible()) {
                *caption = widgets(*list).GroupBox1->title();
                // The click accepts and hides the window, as listWindow checks, which lets the
                // call that opened the list return.
                widgets(*list).BitBtn1->click();
            }
        }
    });
}

} // namespace

/// The list window, and the main window's reminder entries and counts after a login.
class TestReminderWindows : public QObject
{
    Q_OBJECT

private slots:
    // Both lists come from the same fixture, which gives three rows for each; only the caption and
    // the column titles differ.
    void listWindow_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("birthdays") << int(reminders::List::Birthdays) << "本月过生日的员工"
                                   << QStringList{"姓名", "生日", "部门", "职务"};
        QTest::newRow("contracts") << int(reminders::List::Contracts) << "一个月内合同到期的员工"
                                   << QStringList{"姓名",     "起始日期", "到期日",  "合同编号",
                                                  "合同名称", "合同类别", "合同性质"};
    }

    void listWindow()
    {
        QFETCH(int, list);
        QFETCH(QString, caption);
        QFETCH(QStringList, titles);
        ScriptedInteraction ui;
        testdb::TempFile file(reminderRows(QDate::currentDate()));
        Tdm dm(ui);
        dm.db->open(file.path());
        WindowContext context(dm);
        context.setQuitHandler([] {});
        TfrmList form(context);
        // The list is chosen before the window is shown; the window title is the same for every
        // list, and only the group caption changes.
        form.openList(reminders::List(list));
        form.show();
        QCOMPARE(form.windowTitle(), QString("提醒"));
        // The window opens at its design size.
        QCOMPARE(form.size(), QSize(TfrmList::DesignWidth, TfrmList::DesignHeight));
        QCOMPARE(widgets(form).GroupBox1->title(), caption);
        QAbstractItemModel* model = widgets(form).DBGrid1->model();
        QCOMPARE(model->rowCount(), 3);
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c) {
            shown << model->headerData(c, Qt::Horizontal).toString();
            // Every column gets the width gridwidths::designed computes for TfrmList::ColumnWidth
            // on this grid.
            QCOMPARE(widgets(form).DBGrid1->columnWidth(c),
                     gridwidths::designed(*widgets(form).DBGrid1, TfrmList::ColumnWidth));
        }
        QCOMPARE(shown, titles);
        QCOMPARE(model->index(0, 0).data().toString(), QString("一号"));
        // The grid is read-only and selects whole rows.
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(widgets(form).DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
        // The grid grows with the window.
        const int before = widgets(form).DBGrid1->width();
        form.resize(800, 500);
        // QTRY_VERIFY waits for the layout to pass the new size on to the grid instead of
        // expecting it at once.
        QTRY_VERIFY(widgets(form).DBGrid1->width() > before);
        // Clicking the button accepts the dialog, and that closes it.
        widgets(form).BitBtn1->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
    }

    /// The computed list reads the data module's clock when it opens, not the machine's.
    void contractLawListOnTheClocksDay()
    {
        const QDate day(2031, 3, 31);
        ScriptedInteraction ui;
        testdb::TempFile file(contractLawRows(day));
        Tdm dm(ui);
        dm.db->open(file.path());
        // The clock is fixed at 9:30 on the day the rows are built for; if the list read the
        // machine's date, the rows would not match contractLawListed(day).
        dm.clock = [day] { return QDateTime(day, QTime(9, 30)); };
        WindowContext context(dm);
        context.setQuitHandler([] {});
        TfrmList form(context);
        form.openList(reminders::List::ContractLaw);
        form.show();
        QCOMPARE(widgets(form).GroupBox1->title(), QString("劳动合同提醒"));
        QTableView* list = widgets(form).DBGrid1;
        QAbstractItemModel* model = list->model();
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c) {
            titles << model->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(list->columnWidth(c), gridwidths::designed(*list, TfrmList::ColumnWidth));
        }
        QCOMPARE(titles, QStringList({"工号", "姓名", "部门", "合同编号", "提醒内容", "日期"}));
        QStringList rows;
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList fields;
            for (int c = 0; c < model->columnCount(); ++c) {
                fields << model->index(r, c).data().toString();
            }
            rows << fields.join(u'|');
        }
        QCOMPARE(rows, contractLawListed(day));
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        // Opened again on another list, the window shows that one alone.
        form.openList(reminders::List::Birthdays);
        // Four columns, the birthday list's, so no contract-law column is left from the earlier
        // list.
        QCOMPARE(widgets(form).DBGrid1->model()->columnCount(), 4);
    }

    void mainWindowEntriesAndCounts()
    {
        ScriptedInteraction ui;
        // An admin user with password 123 is added so that the login below can succeed. The
        // password is stored as access::passwordDigest gives it.
        testdb::TempFile file(reminderRows(QDate::currentDate()) +
                              "INSERT INTO password(user,passwd,isadmin,key) VALUES('admin','" +
                              access::passwordDigest("123") + "',-1,'0000000A');");
        // The database is not opened by hand here; the app path is set to the folder of the
        // temporary file instead.
        paths::setAppPath(file.folder());
        Tdm dm(ui);
        WindowContext context(dm);
        context.setQuitHandler([] {});
        Tmainform mainform(context);
        bindReminderCommands(mainform);
        // All four entries are enabled once bindReminderCommands has run, before any login.
        QVERIFY(mainform.birthdayEntry()->isEnabled());
        QVERIFY(mainform.contractEntry()->isEnabled());
        QVERIFY(mainform.contractLawEntry()->isEnabled());
        QVERIFY(mainform.retirementEntry()->isEnabled());
        auto* bar = mainform.findChild<ReminderBar*>();
        QVERIFY(bar);
        QVERIFY(bar->isHidden()); // nothing before a login

        // Every modal dialog runs through this runner. A login dialog, once its own loop runs,
        // gets the first user, password 123 and a click on the login button; any other dialog runs
        // unchanged.
        context.setModalRunner([](QDialog& dialog) {
            if (auto* login = qobject_cast<Tloginform*>(&dialog)) {
                QTimer::singleShot(0, login, [login] {
                    login->userChooser()->setCurrentIndex(0);
                    login->passwordEdit()->setText("123");
                    login->loginButton()->click();
                });
            }
            return dialog.exec();
        });
        // Relogin shows the login dialog through the runner, and the bar is filled only after that
        // login.
        mainform.runlink(command::Relogin);
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->plainText(), QString("本月过生日：3人  合同即将到期：2人  劳动合同提醒：2人  即将退休：0人"));
        // The bar shares its parent widget with the main form's clock.
        QCOMPARE(bar->parentWidget(), mainform.clock()->parentWidget());

        // A new contract shows at the next login.
        dm.db->execute("INSERT INTO contracts(person_id,end_date) VALUES('P2',date())");
        // The new contract ends on the database's current date, inside the window. The bar shows 3
        // only after the second Relogin, because the counts are read at login.
        mainform.runlink(command::Relogin);
        QCOMPARE(bar->plainText(), QString("本月过生日：3人  合同即将到期：3人  劳动合同提醒：2人  即将退休：0人"));

        QString caption;
        // Each closeNextList is queued before the action that opens a list, because opening runs a
        // modal loop that returns only when the queued click lands.
        closeNextList(&caption);
        // Bar links name the list to open; each link and each main-window entry must open the list
        // with the matching caption.
        emit bar->linkActivated("contracts");
        QCOMPARE(caption, QString("一个月内合同到期的员工"));
        closeNextList(&caption);
        mainform.birthdayEntry()->trigger();
        QCOMPARE(caption, QString("本月过生日的员工"));
        closeNextList(&caption);
        mainform.contractLawEntry()->trigger();
        QCOMPARE(caption, QString("劳动合同提醒"));
        closeNextList(&caption);
        emit bar->linkActivated("contract-law");
        QCOMPARE(caption, QString("劳动合同提醒"));
        closeNextList(&caption);
        emit bar->linkActivated("retirements");
        QCOMPARE(caption, QString("即将退休的员工"));
        closeNextList(&caption);
        mainform.retirementEntry()->trigger();
        QCOMPARE(caption, QString("即将退休的员工"));
        // The ScriptedInteraction recorded no texts during the logins and lists.
        QVERIFY(ui.texts().isEmpty());
    }

    void countsAfterMidnight()
    {
        ScriptedInteraction ui;
        testdb::TempFile file(reminderRows(QDate::currentDate()));
        Tdm dm(ui);
        dm.db->open(file.path());
        WindowContext context(dm);
        context.setQuitHandler([] {});
        // The clock and bar are parented to owner, so they are destroyed with it.
        QWidget owner;
        AlarmClock clock(&owner);
        // The time source starts one second before midnight. The first tick stays within
        // 2026-03-01 and leaves the bar hidden; two seconds later the tick falls on 2026-03-02,
        // and the desk fills the bar.
        QDateTime now(QDate(2026, 3, 1), QTime(23, 59, 59));
        clock.setTimeSource([&now] { return now; });
        ReminderBar bar(&owner);
        ReminderDesk desk(context, clock, bar);
        clock.tick();
        QVERIFY(bar.isHidden());
        now = now.addSecs(2);
        clock.tick();
        QVERIFY(!bar.isHidden());
        QCOMPARE(bar.plainText(), QString("本月过生日：3人  合同即将到期：2人  劳动合同提醒：2人  即将退休：0人"));
    }

    /// The retirement count and list are read as of the data module's clock each time they are
    /// shown: a later day reaches further.
    void retirementCountAndListFollowTheClock()
    {
        ScriptedInteraction ui;
        testdb::TempFile file(retirementRows());
        Tdm dm(ui);
        dm.db->open(file.path());
        QDate today = retirementToday;
        // The lambda captures today by reference, so setting today later moves the date the desk
        // and the list read.
        dm.clock = [&today] { return QDateTime(today, QTime(8, 0)); };
        WindowContext context(dm);
        context.setQuitHandler([] {});
        QWidget owner;
        AlarmClock clock(&owner);
        ReminderBar bar(&owner);
        ReminderDesk desk(context, clock, bar);
        // The counts are refreshed by hand; in this test no login or tick happens.
        desk.refreshCounts();
        QVERIFY2(bar.plainText().endsWith(QString("即将退休：4人")), qPrintable(bar.plainText()));
        // Opens a new list window each time and returns its caption followed by the IDs in column
        // 0.
        const auto listed = [&context] {
            TfrmList form(context);
            form.openList(reminders::List::Retirements);
            QAbstractItemModel* model = widgets(form).DBGrid1->model();
            QStringList ids{widgets(form).GroupBox1->title()};
            for (int row = 0; row < model->rowCount(); ++row) {
                ids << model->index(row, 0).data().toString();
            }
            return ids;
        };
        QCOMPARE(listed(), (QStringList{"即将退休的员工", "T1", "T2", "T3", "T4"}));

        // From 2026-07-01 the six-month horizon reaches 2027-01 and takes in T5, in the count and
        // in the list alike.
        today = QDate(2026, 7, 1);
        desk.refreshCounts();
        QVERIFY2(bar.plainText().endsWith(QString("即将退休：5人")), qPrintable(bar.plainText()));
        QCOMPARE(listed(), (QStringList{"即将退休的员工", "T1", "T2", "T3", "T4", "T5"}));
    }

    void countsFollowStatusChangesDeletionsAndFileChanges()
    {
        ScriptedInteraction ui;
        testdb::TempFile file(reminderRows(QDate::currentDate()));
        Tdm dm(ui);
        dm.db->open(file.path());
        dm.loginright = "admin";
        WindowContext context(dm);
        context.setQuitHandler([] {});
        QWidget owner;
        AlarmClock clock(&owner);
        ReminderBar bar(&owner);
        ReminderDesk desk(context, clock, bar);
        // Counts as the fixture gives them, before any change below.
        desk.refreshCounts();
        QCOMPARE(bar.plainText(), QString("本月过生日：3人  合同即将到期：2人  劳动合同提醒：2人  即将退休：0人"));

        // 外月 leaves: his contract no longer counts.
        dm.personquery->setMacro("where", "WHERE id = 'P6'");
        // The where macro limits the person query to P6, so changeStatus acts on that person
        // alone.
        dm.personquery->open();
        // A scripted yes for the question changeStatus puts.
        ui.answer({true});
        QVERIFY(statuschange::changeStatus(dm, statuschange::Status::Departed));
        // QTRY_COMPARE polls, so the bar may be updated after the status change returns.
        QTRY_COMPARE(bar.plainText(), QString("本月过生日：3人  合同即将到期：1人  劳动合同提醒：2人  即将退休：0人"));

        // 一号 is deleted, his birthday and both his contracts with him.
        dm.personquery->close();
        dm.personquery->setMacro("where", "WHERE id = 'P1'");
        dm.personquery->open();
        dm.personquery->remove();
        QTRY_COMPARE(bar.plainText(), QString("本月过生日：2人  合同即将到期：0人  劳动合同提醒：1人  即将退休：0人"));

        // A change of the whole file, as an import or a restore makes it.
        dm.changeDatabaseFile(
            [&dm] { dm.db->execute("INSERT INTO contracts(person_id,end_date) VALUES('P2',date())"); });
        // The callback's insert makes one contract end today again, so the contract count goes
        // from 0 to 1 after the whole-file change.
        QTRY_COMPARE(bar.plainText(), QString("本月过生日：2人  合同即将到期：1人  劳动合同提醒：1人  即将退休：0人"));

        // A contract stored and deleted through the contract query: 末号's open-ended contract with
        // a probation beyond six months is a finding about one more person, until it goes.
        dm.personquery->close();
        dm.personquery->setMacro("where", "WHERE id = 'P2'");
        dm.personquery->open();
        // The contract query is limited to P2, so the appended row belongs to P2.
        dm.contractquery->setMacro("where", "WHERE person_id = 'P2'");
        dm.contractquery->open();
        dm.contractquery->append();
        dm.contractquery->field("contract_no").setAsString("C99");
        dm.contractquery->field("start_date").setAsString("2020-01-01");
        // A probation from 2020-01-01 to 2020-12-31 runs twelve months, and no end date is set.
        dm.contractquery->field("probation_end").setAsString("2020-12-31");
        dm.contractquery->post();
        QTRY_COMPARE(bar.plainText(), QString("本月过生日：2人  合同即将到期：1人  劳动合同提醒：2人  即将退休：0人"));
        // remove() deletes the current row, the one just posted, and the contract-law count falls
        // back to 1.
        dm.contractquery->remove();
        QTRY_COMPARE(bar.plainText(), QString("本月过生日：2人  合同即将到期：1人  劳动合同提醒：1人  即将退休：0人"));
    }
};

// Generates main(), which runs every private slot; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestReminderWindows)
#include "test_reminderwindows.moc"
