/*
 * Drives the personnel browser offscreen against a temporary database and checks what it lists,
 * shows, stores and refuses. Each test builds a Browser, which sets up the installation, writes
 * the quick filter settings, fixes the clock at 2009-06-15 09:00 and shows a Tworkerform. The test
 * then acts through the form's slots or its widgets, and reads back both the form's queries and
 * the rows stored in the file. Questions and messages go through ScriptedInteraction: answers
 * queued with answer() decide each confirmation in turn, and texts() and shown record what was
 * said. Each data-driven test pairs a _data slot that adds rows with the slot of the same name
 * that fetches them.
 */
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/dateedit.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/basedata.h"
#include "records/setdlgform.h"
#include "records/tworkerform.h"
#include "records/workerpages.h"
#include "support/scriptedinteraction.h"
#include "support/setdlgview.h"
#include "support/testdb.h"
#include "support/workerview.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using engine::DatasetState;
using namespace workerpages;

namespace {

// Four persons have status 1 and are listed by the default view, while B001 has status 2 and
// appears only in the departed view. A004's name holds a double quote for the escaping tests. Only
// A001 has a birth and a work start date, and only A001 and A002 have a family row.
const char* const kPersons =
    "INSERT INTO person(ID,name,status,birth,date1) VALUES"
    " ('A001','张伟',1,'1980-06-15','2000-07-01'),('A002','李娜',1,NULL,NULL),('A003','张敏',1,NULL,NULL),"
    " ('B001','王强',2,NULL,NULL),('A004','赵\"丽',1,NULL,NULL);"
    "INSERT INTO family(id,name) VALUES('A001','张父'),('A002','李母');";

/// The browser over a temporary installation: database, settings with the quick filter, and the
/// clock at a fixed "now".
struct Browser
{
    // rows is the SQL the test wants in the database, kPersons by default. right becomes the login
    // right, and photoOnDisk reaches the form before show().
    explicit Browser(const QString& rows = QString::fromUtf8(kPersons), const QString& right = "admin",
                     bool photoOnDisk = false)
        : file(rows)
    {
        // The application path is pointed at the temporary folder and a data subfolder is made
        // before the settings are written through paths::sysinifile().
        paths::setAppPath(file.folder());
        QDir(file.folder()).mkpath("data");
        // The quick filter gets three captions: 姓名 for name, 工号 for id, and 其他 with no field. The
        // filter tests rely on the count of three and on the empty third entry. folk is mapped to
        // folk.txt for the list editor test.
        textfile::writeLines(paths::sysinifile(), {"[FilterItemList]", "姓名=name", "工号=id", "其他=", "",
                                                   "[FieldSetFile]", "folk=folk.txt"});
        dm.db->setFileName(file.path());
        dm.loginright = right;
        // A fixed clock makes age, working years, retirement and leave the same on every run.
        // Tests that need another day replace dm.clock.
        dm.clock = [] { return QDateTime(QDate(2009, 6, 15), QTime(9, 0)); };
        // The form is made only after the data module is configured, and photoOnDisk is set before
        // the form is shown.
        form = std::make_unique<Tworkerform>(context);
        form->setPhotoOnDisk(photoOnDisk);
        form->show();
    }
    // Collects the ID of every row of the person query in its current order, reading each row by
    // index with peek.
    QStringList listed() const
    {
        QStringList ids;
        for (int row = 0; row < dm.personquery->rowCount(); ++row) {
            ids << dm.personquery->peek(row, dm.personquery->fieldIndex("ID")).toString();
        }
        return ids;
    }
    // Selects the person through the grid's current index, as a click would, then checks that the
    // person query followed. A failing QVERIFY or QCOMPARE here returns only from this helper, so
    // the calling test goes on after the failure is recorded.
    void moveTo(const QString& id)
    {
        // indexOf gives -1 for an ID that is not listed, and the QVERIFY stops before the grid is
        // asked for row -1.
        const int row = int(listed().indexOf(id));
        QVERIFY(row >= 0);
        widgets(*form).personGrid->setCurrentIndex(widgets(*form).personGrid->model()->index(row, 0));
        QCOMPARE(dm.personquery->field("ID").asString(), id);
    }
    // Reads one value from the database file itself rather than from the form's queries, so it
    // shows what was stored.
    QVariant stored(const QString& sql) { return dm.db->selectValue(sql); }
    // The result is null when the person box for field is not a DateEdit.
    DateEdit* dateBox(const QString& field) { return qobject_cast<DateEdit*>(form->personBox(field)); }
    // Some boxes, such as the date edits, pass focus to an inner widget, so the focus proxy is
    // focused when there is one.
    void personBoxFocus(const QString& field)
    {
        QWidget* box = form->personBox(field);
        (box->focusProxy() ? box->focusProxy() : box)->setFocus();
    }

    // The members are declared in the order they must be built: dm takes ui, context takes dm, and
    // the form takes context. C++ destroys members in reverse order, so the form goes first.
    testdb::TempFile file;
    ScriptedInteraction ui;
    Tdm dm{ui};
    WindowContext context{dm};
    std::unique_ptr<Tworkerform> form;
};

} // namespace

/// The personnel browser driven offscreen: views, filter, sorting, pages, adding, saving,
/// deleting, rights and the years recomputed when a date box is left.
class TestWorkerForm : public QObject
{
    Q_OBJECT

private slots:
    // Each row lists the clicked columns; column 0 sorts by name and any other column by id.
    // Repeated clicks on one column go ascending, descending, no mark, then ascending again. The
    // last row shows that a click on a new column starts over at ascending.
    void sortCycle_data()
    {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("mark");
        QTest::newRow("first click ascending") << QList<int>{0} << "name" << int(SortCycle::Mark::Ascending);
        QTest::newRow("second descending") << QList<int>{0, 0} << "name DESC" << int(SortCycle::Mark::Descending);
        QTest::newRow("third removes the mark") << QList<int>{0, 0, 0} << "" << int(SortCycle::Mark::None);
        QTest::newRow("fourth starts again") << QList<int>{0, 0, 0, 0} << "name" << int(SortCycle::Mark::Ascending);
        QTest::newRow("another column starts ascending")
            << QList<int>{0, 0, 1} << "id" << int(SortCycle::Mark::Ascending);
    }
    // Only the order text from the last click and the final mark are compared. An empty order
    // means the list is unsorted.
    void sortCycle()
    {
        QFETCH(QList<int>, clicks);
        QFETCH(QString, order);
        QFETCH(int, mark);
        SortCycle cycle;
        QString last;
        for (int column : clicks) {
            last = cycle.click(column, column == 0 ? "name" : "id");
        }
        QCOMPARE(last, order);
        QCOMPARE(int(cycle.mark()), mark);
    }

    // A Han prefix becomes a LIKE pattern with * as its wildcard, and a typed double quote is
    // doubled inside the quoted pattern. Latin letters are lower-cased and matched as a range: Zw
    // selects values from 'zw' up to but not including 'zw{'. Because { follows z in ASCII, that
    // range covers every value starting with zw, in either the initials column or the full pinyin
    // column.
    void filterText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("where");
        QTest::newRow("prefix") << "张"
                                << "WHERE name LIKE \"张*\"";
        QTest::newRow("quote doubled") << "赵\""
                                       << "WHERE name LIKE \"赵\"\"*\"";
        QTest::newRow("empty clears") << ""
                                      << "";
        QTest::newRow("Latin letters also match the pinyin")
            << "Zw"
            << "WHERE rowid IN (SELECT rowid FROM person WHERE nameinitials >= 'zw' AND nameinitials < 'zw{' UNION "
               "SELECT rowid FROM person WHERE namespell >= 'zw' AND namespell < 'zw{')";
    }
    void filterText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, where);
        QCOMPARE(filterWhere("name", typed, "person"), where);
    }

    // setview(true) swaps to the departed view, which lists B001 alone. It renames the status
    // button, shows the stamp, and hides add and redeploy while delete stays visible.
    // setview(false) brings back all four persons and the add button.
    void viewsFilterByStatus()
    {
        Browser b;
        QCOMPARE(b.form->windowTitle(), QString("在职人员浏览"));
        QCOMPARE(b.listed(), (QStringList{"A001", "A002", "A003", "A004"}));
        QVERIFY(widgets(*b.form).stampLabel->isHidden());

        b.form->setview(true);
        QCOMPARE(b.form->windowTitle(), QString("离职人员浏览"));
        QCOMPARE(widgets(*b.form).statusButton->text(), QString("复职"));
        QCOMPARE(b.listed(), QStringList{"B001"});
        QVERIFY(!widgets(*b.form).stampLabel->isHidden());
        QVERIFY(widgets(*b.form).addButton->isHidden());
        QVERIFY(widgets(*b.form).redeployButton->isHidden());
        QVERIFY(!widgets(*b.form).deleteButton->isHidden());

        b.form->setview(false);
        QCOMPARE(widgets(*b.form).statusButton->text(), QString("离职"));
        QCOMPARE(b.listed().size(), 4);
        QVERIFY(!widgets(*b.form).addButton->isHidden());
    }

    // Each row takes one person through the status button in its own view. The confirmation is
    // answered yes, the stored status flips between 1 and 2, and the message names the new state.
    void theStatusButtonMovesThePersonToTheOtherView_data()
    {
        QTest::addColumn<bool>("departed");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("done");
        QTest::newRow("on the job, 离职") << false << "A002" << 2 << "操作成功，该人员状态已经转为离职！";
        QTest::newRow("departed, 复职") << true << "B001" << 1 << "操作成功，该人员状态已经转为复职！";
    }

    void theStatusButtonMovesThePersonToTheOtherView()
    {
        QFETCH(bool, departed);
        QFETCH(QString, id);
        QFETCH(int, status);
        QFETCH(QString, done);
        // The extra family rows for B001 and A003 give the family page one row before the change
        // and one row after it.
        Browser b{QString::fromUtf8(kPersons) + "INSERT INTO family(id,name) VALUES('B001','王妻'),('A003','张子');"};
        ScriptedInteraction& ui = b.ui;
        b.form->setview(departed);
        // Page 1 is the family page, so its query must follow whichever person is current.
        b.form->setActivePage(1);
        b.moveTo(id);
        QCOMPARE(b.dm.familyquery->recordCount(), 1);
        ui.answer({true});
        widgets(*b.form).statusButton->click();
        QCOMPARE(b.stored(QStringLiteral("SELECT status FROM person WHERE ID='%1'").arg(id)).toInt(), status);
        QCOMPARE(ui.lastText(), done);
        QVERIFY(!b.listed().contains(id));
        // The family page follows the person now current (A003, or nobody in an empty list).
        const QString current = b.dm.currentPersonId();
        // A002 sits between A001 and A003 in the list, so A003 becomes current once A002 leaves.
        // B001 was the only departed person, so that list ends empty with no current ID and no
        // family rows.
        QCOMPARE(current, departed ? QString() : QString("A003"));
        QCOMPARE(b.dm.familyquery->recordCount(), departed ? 0 : 1);
        // Every family row shown must carry the current person's id; on an empty list the loop
        // body never runs.
        for (b.dm.familyquery->first(); !b.dm.familyquery->eof(); b.dm.familyquery->next()) {
            QCOMPARE(b.dm.familyquery->field("id").asString(), current);
        }
    }

    // The person page is active at first and A001 is current, yet every detail query from page 1
    // up to, but not including, NotesPage is open.
    void detailQueriesOpenForTheCurrentPerson()
    {
        Browser b;
        QCOMPARE(b.form->activePage(), int(PersonPage));
        QCOMPARE(b.dm.personquery->field("ID").asString(), QString("A001"));
        for (int page = 1; page < NotesPage; ++page) {
            QVERIFY(b.dm.detailQuery(page)->active());
        }
        QCOMPARE(b.dm.familyquery->recordCount(), 1);
        QCOMPARE(b.dm.familyquery->field("name").asString(), QString("张父"));

        // Hiding the window closes the family query but leaves the person query open.
        b.form->hide();
        QVERIFY(!b.dm.familyquery->active());
        QVERIFY(b.dm.personquery->active());
    }

    // Before a caption is chosen, no chooser entry is selected and the value box is disabled.
    void prefixFilterAndItsClearing()
    {
        Browser b;
        QCOMPARE(widgets(*b.form).fieldChooser->count(), 3);
        QCOMPARE(widgets(*b.form).fieldChooser->currentIndex(), -1);
        QVERIFY(!widgets(*b.form).valueBox->isEnabled());

        b.form->fieldChosen(0); // 姓名
        QVERIFY(widgets(*b.form).valueBox->isEnabled());
        // Each edit of the value box refilters at once, and emptying it lists all four again.
        widgets(*b.form).valueBox->setEditText("张");
        QCOMPARE(b.listed(), (QStringList{"A001", "A003"}));
        widgets(*b.form).valueBox->setEditText("");
        QCOMPARE(b.listed().size(), 4);

        // Latin letters find the names by their pinyin initials or full pinyin.
        widgets(*b.form).valueBox->setEditText("zw");
        // zw matches only 张伟 by initials. ZHANG is lower-cased and matches both 张 names by full
        // pinyin, while zhangw narrows the match back to 张伟.
        QCOMPARE(b.listed(), QStringList{"A001"});
        widgets(*b.form).valueBox->setEditText("ZHANG");
        QCOMPARE(b.listed(), (QStringList{"A001", "A003"}));
        widgets(*b.form).valueBox->setEditText("zhangw");
        QCOMPARE(b.listed(), QStringList{"A001"});

        // A double quote typed into the value still finds the person.
        widgets(*b.form).valueBox->setEditText("赵\"");
        QCOMPARE(b.listed(), QStringList{"A004"});

        // The departed view keeps its status filter under the name filter.
        widgets(*b.form).valueBox->setEditText("王");
        // 王 matches only B001, whose status keeps it out of the list shown here.
        QVERIFY(b.listed().isEmpty());

        // showAllPersons empties the value box and lists everyone again, but the chosen caption
        // stays selected.
        b.form->showAllPersons();
        QVERIFY(widgets(*b.form).valueBox->currentText().isEmpty());
        QCOMPARE(b.listed().size(), 4);
        QCOMPARE(widgets(*b.form).fieldChooser->currentIndex(), 0);

        // A caption without a field does nothing with the list.
        b.form->fieldChosen(2);
        widgets(*b.form).valueBox->setEditText("x");
        QCOMPARE(b.listed().size(), 4);
    }

    // A filter that matches nobody leaves no current person, and the family query is then left
    // with no rows. Add, delete and save then show no message and leave the family table at its
    // two rows. Showing everyone again makes A001 current and reloads 张父.
    void anEmptyListShowsNoDetailRowAndTakesNone()
    {
        Browser b;
        b.form->setActivePage(1);
        b.moveTo("A002");
        QCOMPARE(b.dm.familyquery->recordCount(), 1);
        b.form->fieldChosen(0);
        widgets(*b.form).valueBox->setEditText("nobody");
        QVERIFY(b.listed().isEmpty());
        // Without a person the page shows nobody's rows, and adds, deletes and stores nothing.
        QCOMPARE(b.dm.familyquery->recordCount(), 0);
        b.form->addClick();
        b.form->deleteClick();
        b.form->saveClick();
        QVERIFY(b.ui.shown.isEmpty());
        QCOMPARE(b.stored("SELECT count(*) FROM family").toInt(), 2);

        b.form->showAllPersons();
        QCOMPARE(b.dm.personquery->field("ID").asString(), QString("A001"));
        QCOMPARE(b.dm.familyquery->recordCount(), 1);
        QCOMPARE(b.dm.familyquery->field("name").asString(), QString("张父"));
    }

    // After the third click removes the mark, the list keeps the descending order and the order
    // macro still reads id DESC. A bare SortCycle returns an empty order on the third click, so
    // the form does more than apply what the cycle returns.
    void thirdTitleClickKeepsTheLastOrder()
    {
        Browser b;
        b.form->personTitleClicked(1); // 工号 ascending
        QCOMPARE(b.listed(), (QStringList{"A001", "A002", "A003", "A004"}));
        b.form->personTitleClicked(1); // descending
        QCOMPARE(b.listed(), (QStringList{"A004", "A003", "A002", "A001"}));
        b.form->personTitleClicked(1); // mark removed: the order stays
        QCOMPARE(b.listed(), (QStringList{"A004", "A003", "A002", "A001"}));
        QCOMPARE(b.dm.personquery->macro("order"), QString("id DESC"));
    }

    // Builds 3000 persons, P00001 to P03000, each with status 1.
    void aLargeListShowsAndSortsWithoutReadingEveryKey()
    {
        // More persons than the first keys a list reads; the person page's marks must not ask
        // for the record count.
        Browser b(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                                 "INSERT INTO person(ID,name,status) SELECT printf('P%05d', i), '名' || i, 1 FROM n;"));
        // hasUnreadKeys must still be true after each of the three sorts. The full count of 3000
        // is asked for only after these checks.
        QVERIFY(b.dm.personquery->hasUnreadKeys());
        for (const int column : {1, 1, 0}) { // 工号 up, down, then 姓名 up
            b.form->personTitleClicked(column);
            QVERIFY2(b.dm.personquery->hasUnreadKeys(), qPrintable(b.dm.personquery->macro("order")));
        }
        QCOMPARE(b.dm.personquery->recordCount(), 3000);
    }

    // On the family page, addClick stores a row at once with A002's id and the name 新成员. The query
    // is then left in Edit, not Insert, so the rest of the row can be typed.
    void newFamilyRowBelongsToTheShownPerson()
    {
        Browser b;
        ScriptedInteraction& ui = b.ui;
        b.moveTo("A002");
        b.form->setActivePage(1);
        QCOMPARE(widgets(*b.form).addButton->text(), QString("新增家庭成员"));
        QCOMPARE(b.dm.familyquery->recordCount(), 1);

        b.form->addClick();
        QCOMPARE(b.dm.familyquery->state(), DatasetState::Edit);
        QCOMPARE(b.stored("SELECT count(*) FROM family WHERE id='A002' AND name='新成员'").toInt(), 1);

        b.dm.familyquery->field("relation").setAsString("母子");
        b.form->saveClick();
        // The save message is an information box captioned 信息.
        QCOMPARE(ui.texts(), QStringList{"家庭成员保存成功！"});
        QCOMPARE(ui.shown.first().caption, QString("信息"));
        QCOMPARE(b.stored("SELECT relation FROM family WHERE name='新成员'").toString(), QString("母子"));

        // Saving with nothing pending says nothing on a detail page.
        ui.clear();
        b.form->saveClick();
        QVERIFY(ui.texts().isEmpty());

        // One yes is queued for the delete question, and the question names the page's subject.
        ui.answer({true});
        b.form->deleteClick();
        QCOMPARE(ui.texts(), QStringList{"你真的要删除本条\"家庭成员\"吗？"});
        QCOMPARE(b.stored("SELECT count(*) FROM family WHERE name='新成员'").toInt(), 0);
    }

    // The only family row belongs to X9, who is not in person. The list is therefore empty, and
    // addClick must neither store a row nor leave Browse.
    void addDoesNothingWithoutAPersonKey()
    {
        Browser b{QStringLiteral("INSERT INTO family(id,name) VALUES('X9','某人');")};
        QVERIFY(b.listed().isEmpty());
        b.form->setActivePage(1);
        const int before = b.stored("SELECT count(*) FROM family").toInt();
        b.form->addClick();
        QCOMPARE(b.stored("SELECT count(*) FROM family").toInt(), before);
        QCOMPARE(b.dm.familyquery->state(), DatasetState::Browse);
    }

    // Every page before NotesPage sets its own add caption and enables add and delete. The notes
    // page disables add, delete, preview and print.
    void pageButtonsAndCaptions()
    {
        Browser b;
        const QStringList captions{"新建人员",     "新增家庭成员", "新增工作经历", "新增奖惩纪录",
                                   "新增职称评定", "新建培训记录", "新建合同",     "新建调动记录"};
        for (int page = 0; page < NotesPage; ++page) {
            b.form->setActivePage(page);
            QCOMPARE(widgets(*b.form).addButton->text(), captions.at(page));
            QVERIFY(widgets(*b.form).addButton->isEnabled());
            QVERIFY(widgets(*b.form).deleteButton->isEnabled());
        }
        b.form->setActivePage(NotesPage);
        // The loop left the last detail page active, so its caption is the one the notes page
        // keeps.
        QCOMPARE(widgets(*b.form).addButton->text(), captions.last()); // the notes keep the caption they had
        QVERIFY(!widgets(*b.form).addButton->isEnabled());
        QVERIFY(!widgets(*b.form).deleteButton->isEnabled());
        QVERIFY(!widgets(*b.form).previewButton->isEnabled());
        QVERIFY(!widgets(*b.form).printButton->isEnabled());
        // Leaving the notes page for a detail page enables add again.
        b.form->setActivePage(2);
        QVERIFY(widgets(*b.form).addButton->isEnabled());
    }

    // A guest cannot edit the person page, change the status, redeploy, add or delete on any page.
    // Detail cells still report themselves editable, however, and both a detail row and the notes
    // can be saved.
    void guestBrowsesButKeepsDetailsAndNotesEditable()
    {
        Browser b(QString::fromUtf8(kPersons), "guest");
        ScriptedInteraction& ui = b.ui;
        QVERIFY(!widgets(*b.form).personPage->isEnabled());
        QVERIFY(!widgets(*b.form).statusButton->isEnabled());
        QVERIFY(!widgets(*b.form).redeployButton->isEnabled());
        for (int page = 0; page <= NotesPage; ++page) {
            b.form->setActivePage(page);
            QVERIFY(!widgets(*b.form).addButton->isEnabled());
            QVERIFY(!widgets(*b.form).deleteButton->isEnabled());
        }

        b.form->setActivePage(1);
        // Cell flags are read from the grid's model for row 0 of the family page.
        QVERIFY(b.form->detailGrids[1]->model()->flags(b.form->detailGrids[1]->model()->index(0, 0)) &
                Qt::ItemIsEditable);
        b.form->detailGrids[1]->model()->setData(b.form->detailGrids[1]->model()->index(0, 1), "父亲");
        b.form->saveClick();
        QCOMPARE(ui.texts(), QStringList{"家庭成员保存成功！"});
        QCOMPARE(b.stored("SELECT relation FROM family WHERE name='张父'").toString(), QString("父亲"));

        ui.clear();
        b.form->setActivePage(NotesPage);
        widgets(*b.form).notesEdit->setFocus();
        QTest::keyClicks(widgets(*b.form).notesEdit, "note");
        b.form->saveClick();
        QCOMPARE(ui.texts(), QStringList{"备注保存成功！"});
        QCOMPARE(b.stored("SELECT comments FROM person WHERE ID='A001'").toString(), QString("note"));
    }

    // A new person starts in Insert with status 1. A save without 工号 and 姓名 is refused with a
    // message and stays in Insert, so the boxes can still be filled and saved.
    void newPersonAndItsRequiredFields()
    {
        Browser b;
        ScriptedInteraction& ui = b.ui;
        b.form->addClick();
        QCOMPARE(b.dm.personquery->state(), DatasetState::Insert);
        QCOMPARE(b.dm.personquery->field("status").asInteger(), 1);

        b.form->saveClick();
        QCOMPARE(ui.texts(), QStringList{"[工号]和[姓名]必须填写!"});
        QCOMPARE(b.dm.personquery->state(), DatasetState::Insert);

        ui.clear();
        auto* id = qobject_cast<QLineEdit*>(b.form->personBox("id"));
        auto* name = qobject_cast<QLineEdit*>(b.form->personBox("name"));
        QTest::keyClicks(id, "C001");
        QTest::keyClicks(name, "Sun Li");
        b.form->saveClick();
        QCOMPARE(ui.texts(), QStringList{"人员资料保存成功！"});
        QCOMPARE(b.stored("SELECT status FROM person WHERE ID='C001'").toInt(), 1);
        // The header's current name follows the person just stored.
        QCOMPARE(widgets(*b.form).currentName->text(), QString("Sun Li"));
    }

    // Typing into the native box puts the person query in Edit. Changing the page stores the row
    // and returns to Browse, and A003's family page then shows no rows.
    void changingThePageStoresThePendingPerson()
    {
        Browser b;
        b.moveTo("A003");
        QTest::keyClicks(qobject_cast<QLineEdit*>(b.form->personBox("native")), "Guangdong");
        QCOMPARE(b.dm.personquery->state(), DatasetState::Edit);
        b.form->setActivePage(1);
        QCOMPARE(b.dm.personquery->state(), DatasetState::Browse);
        QCOMPARE(b.stored("SELECT native FROM person WHERE ID='A003'").toString(), QString("Guangdong"));
        QCOMPARE(b.dm.familyquery->recordCount(), 0);
    }

    // Two answers are queued. The first delete is declined and changes nothing; the second is
    // accepted and removes A001 together with its family row, while A002's row stays.
    void deletingAPersonTakesItsDetailsAlong()
    {
        Browser b;
        ScriptedInteraction& ui = b.ui;
        ui.answer({false, true});
        b.form->deleteClick();
        QCOMPARE(b.listed().size(), 4);
        b.form->deleteClick();
        QCOMPARE(ui.texts(), (QStringList{"你真的要删除本条记录吗？", "你真的要删除本条记录吗？"}));
        QCOMPARE(b.listed().size(), 3);
        QCOMPARE(b.stored("SELECT count(*) FROM family WHERE id='A001'").toInt(), 0);
        QCOMPARE(b.stored("SELECT count(*) FROM family").toInt(), 1);
    }

    void listStaysInStepAfterDeleteAndCancel()
    {
        Browser b;
        ScriptedInteraction& ui = b.ui;
        // Reads column 1 of the grid's model, so comparing it with listed() checks that the grid
        // and the query agree after each change.
        auto shownIds = [&b] {
            QStringList ids;
            QAbstractItemModel* model = widgets(*b.form).personGrid->model();
            for (int row = 0; row < model->rowCount(); ++row) {
                ids << model->index(row, 1).data().toString();
            }
            return ids;
        };
        b.moveTo("A002");
        ui.answer({true});
        b.form->deleteClick();
        QCOMPARE(b.listed(), (QStringList{"A001", "A003", "A004"}));
        QCOMPARE(shownIds(), b.listed());
        // After A002 is deleted, A003 moves into row 1 and becomes current.
        QCOMPARE(widgets(*b.form).currentId->text(), QString("A003"));
        QCOMPARE(widgets(*b.form).personGrid->currentIndex().row(), 1);

        // The last person: the one before becomes current.
        b.moveTo("A004");
        ui.answer({true});
        b.form->deleteClick();
        QCOMPARE(shownIds(), (QStringList{"A001", "A003"}));
        QCOMPARE(widgets(*b.form).currentId->text(), QString("A003"));

        // A new person whose store failed is dropped by cancelling, with no second store.
        b.form->addClick();
        b.form->saveClick();
        QCOMPARE(ui.texts().count("[工号]和[姓名]必须填写!"), 1);
        b.form->cancelClick();
        QCOMPARE(ui.texts().count("[工号]和[姓名]必须填写!"), 1);
        QCOMPARE(b.dm.personquery->state(), DatasetState::Browse);
        QCOMPARE(shownIds(), (QStringList{"A001", "A003"}));
    }

    // With the family page shown, moving to another person reloads its rows, yet the focus must
    // stay on the person grid. Refiltering from the value box must likewise leave the focus inside
    // that box.
    void reselectedDetailsLeaveTheFocusAlone()
    {
        Browser b;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        b.form->setActivePage(1);
        widgets(*b.form).personGrid->setFocus();
        b.moveTo("A002");
        QCOMPARE(QApplication::focusWidget(), widgets(*b.form).personGrid);
        widgets(*b.form).valueBox->setEnabled(true);
        b.form->fieldChosen(0);
        widgets(*b.form).valueBox->setFocus();
        widgets(*b.form).valueBox->setEditText("李");
        QWidget* focus = QApplication::focusWidget();
        // A combo box may pass the focus to its line edit, so a child of valueBox counts as well.
        QVERIFY(focus == widgets(*b.form).valueBox || widgets(*b.form).valueBox->isAncestorOf(focus));
    }

    void idNumberMarkShowsTheFindings_data()
    {
        QTest::addColumn<QString>("right");
        QTest::newRow("administrator") << "admin";
        QTest::newRow("a guest sees the same marks") << "guest";
    }
    // The cardID mark is a label whose tooltip lists every finding. A001's number ends in 1 where
    // the check character should be X. A002's number agrees with her birth and sex. A003 carries
    // the same number, but was born 1950-01-01 and is marked 男, so both the date and the sex
    // disagree. The test runs for both rights because a guest must see the same marks.
    void idNumberMarkShowsTheFindings()
    {
        QFETCH(QString, right);
        Browser b(QString::fromUtf8("INSERT INTO person(ID,name,status,sex,birth,cardID) VALUES"
                                    " ('A001','张伟',1,'男','1949-12-31','110105194912310021'),"
                                    " ('A002','李娜',1,'女','1949-12-31','11010519491231002X'),"
                                    " ('A003','张敏',1,'男','1950-01-01','11010519491231002X');"),
                  right);
        auto* mark = b.form->findChild<QLabel*>("cardIDMarkLabel");
        QVERIFY(mark);
        b.moveTo("A001");
        QVERIFY(mark->isVisible());
        QCOMPARE(mark->toolTip(), QString("身份证号校验位错误（应为X）"));
        b.moveTo("A002");
        QVERIFY(!mark->isVisible());
        b.moveTo("A003");
        QCOMPARE(mark->toolTip(), QString("身份证号中的出生日期与生日不符\n身份证号中的性别与性别不符"));
        // Wide enough for 18 characters.
        auto* box = qobject_cast<QLineEdit*>(b.form->personBox("cardID"));
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance("11010519491231002X"));
    }

    // A002 has no birth and no sex, so a valid 18-character number fills both: 19491231 gives
    // 1949-12-31, and the even 17th digit gives 女. The lowercase x is stored as X. The age is 59
    // because 2009 minus 1949 is 60 and the 12-31 birthday has not come by 06-15.
    void aValidIdNumberFillsEmptyBirthAndSex()
    {
        Browser b;
        b.moveTo("A002"); // no birth date, no sex
        auto* box = qobject_cast<QLineEdit*>(b.form->personBox("cardID"));
        QTest::keyClicks(box, "11010519491231002x");
        // keyClicks types without finishing the edit, so the signal is emitted to run the form's
        // check.
        emit box->editingFinished();
        QCOMPARE(b.dm.personquery->field("cardID").asString(), QString("11010519491231002X"));
        QCOMPARE(b.dm.personquery->field("birth").asString(), QString("1949-12-31"));
        QCOMPARE(b.dm.personquery->field("sex").asString(), QString("女"));
        QCOMPARE(b.dm.personquery->field("age").asString(), QString("59")); // the clock stands at 2009-06-15
        QVERIFY(b.ui.shown.isEmpty());
        QVERIFY(!b.form->findChild<QLabel*>("cardIDMarkLabel")->isVisible());
    }

    // A001 already has a birth date, and the sex is set to 男, so the number only warns. The
    // existing birth and sex stay, and the disagreement appears both as a message and in the mark.
    void aFilledBirthIsKeptAndTheDisagreementWarned()
    {
        Browser b;
        b.moveTo("A001"); // born 1980-06-15
        auto* sex = qobject_cast<QComboBox*>(b.form->personBox("sex"));
        sex->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, the signal for a user's choice, so it is
        // emitted here.
        emit sex->activated(0); // 男
        auto* box = qobject_cast<QLineEdit*>(b.form->personBox("cardID"));
        QTest::keyClicks(box, "11010519491231002X");
        emit box->editingFinished();
        QCOMPARE(b.dm.personquery->field("birth").asString(), QString("1980-06-15"));
        QCOMPARE(b.dm.personquery->field("sex").asString(), QString("男"));
        QCOMPARE(b.ui.texts(), QStringList{"身份证号中的出生日期与生日不符\n身份证号中的性别与性别不符"});
        QVERIFY(b.form->findChild<QLabel*>("cardIDMarkLabel")->isVisible());
    }

    // A 15-digit number prompts a question that names its 18-digit form: 19 is inserted before the
    // two-digit year and a check character is appended, X here. Answering yes stores that form;
    // answering no keeps the 15 digits. The query and the box must agree either way.
    void anOldIdNumberIsConvertedWhenTheUserAgrees_data()
    {
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("stored");
        QTest::newRow("yes") << true << "11010519491231002X";
        QTest::newRow("no") << false << "110105491231002";
    }
    void anOldIdNumberIsConvertedWhenTheUserAgrees()
    {
        QFETCH(bool, agree);
        QFETCH(QString, stored);
        Browser b;
        b.moveTo("A002");
        b.ui.answer({agree});
        auto* box = qobject_cast<QLineEdit*>(b.form->personBox("cardID"));
        QTest::keyClicks(box, "110105491231002");
        emit box->editingFinished();
        // Only the first text is checked for the converted number; the joined texts are printed
        // when it fails.
        QVERIFY2(b.ui.texts().value(0).contains("11010519491231002X"), qPrintable(b.ui.texts().join('|')));
        QCOMPARE(b.dm.personquery->field("cardID").asString(), stored);
        QCOMPARE(box->text(), stored);
    }

    // Cancel drops the typed text and returns the query to Browse. A001 has no native value, so
    // the box ends empty.
    void cancelRestoresTheEditedValue()
    {
        Browser b;
        auto* native = qobject_cast<QLineEdit*>(b.form->personBox("native"));
        QTest::keyClicks(native, "Hunan");
        b.form->cancelClick();
        QCOMPARE(b.dm.personquery->state(), DatasetState::Browse);
        QVERIFY(native->text().isEmpty());
    }

    // Return in a person box moves the focus to the next box, from id to name. In a detail grid,
    // Return and Enter each move the current cell one column, and QTRY waits for the queued move.
    void enterMovesTheFocusOrTheGridColumn()
    {
        Browser b;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        QWidget* id = b.form->personBox("id");
        id->setFocus();
        QTest::keyClick(id, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b.form->personBox("name"));

        b.form->setActivePage(1);
        DataGrid* grid = b.form->detailGrids[1];
        grid->setFocus();
        const int columns = grid->model()->columnCount();
        grid->setCurrentIndex(grid->model()->index(0, columns - 1));
        // The key goes where the focus is: the cell's editor, open while the grid has the focus. It
        // moves one column, not once for each parent the key passes on its way.
        QVERIFY(grid->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(grid->currentIndex().column(), 0); // wraps from the last column to the first
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QTRY_COMPARE(grid->currentIndex().column(), 1);
        // What must not happen (a second move) cannot be waited for, only given time to happen.
        QTest::qWait(50);
        QCOMPARE(grid->currentIndex().column(), 1); // one column per key, however late the commit comes
        QVERIFY(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
    }

    /// 退休年龄, 退休日期 and 年休假 follow the person shown, a changed 退休类别, and the clock at
    /// each showing of the window.
    void personPageShowsRetirementAndAnnualLeave()
    {
        // A001 was born in 1965-01, and adding 60 years 1 month gives 2025-02. A002 was born in
        // 1971-04; once 女职工（原55岁） is chosen, adding 55 years 4 months gives 2026-08. A001 began
        // work on 2000-07-01, under ten years before the clock's day, so leave is 5 days.
        Browser b(QString::fromUtf8("INSERT INTO person(ID,name,status,sex,birth,date1) VALUES"
                                    " ('A001','张伟',1,'男','1965-01-20','2000-07-01'),"
                                    " ('A002','李娜',1,'女','1971-04-02','1999-07-02'),"
                                    " ('A003','张敏',1,'女',NULL,NULL);"));
        const auto shown = [&b](const char* field) {
            return qobject_cast<QLineEdit*>(b.form->personBox(QLatin1String(field)))->text();
        };
        b.moveTo("A001"); // the clock stands at 2009-06-15
        QCOMPARE(shown("retireAge"), QString("60岁1个月"));
        QCOMPARE(shown("retireMonth"), QString("2025-02"));
        QCOMPARE(shown("annualLeave"), QString("5天"));
        // The retirement month is only shown, never typed.
        QVERIFY(qobject_cast<QLineEdit*>(b.form->personBox("retireMonth"))->isReadOnly());
        b.moveTo("A002");
        // A002 has no retirement kind yet, so the month box says so until one of the four kinds is
        // chosen.
        QCOMPARE(shown("retireMonth"), QString("未设退休类别"));
        QCOMPARE(shown("annualLeave"), QString("5天")); // under 10 years
        auto* kind = qobject_cast<QComboBox*>(b.form->personBox("retirekind"));
        QCOMPARE(kind->count(), 4);
        kind->setCurrentIndex(kind->findText("女职工（原55岁）"));
        // The kind is set, then activated is emitted, because the form acts on the user's signal.
        emit kind->activated(kind->currentIndex());
        QCOMPARE(shown("retireAge"), QString("55岁4个月"));
        QCOMPARE(shown("retireMonth"), QString("2026-08"));
        // saveLink stores the recomputed month along with the person.
        widgets(*b.form).saveLink->click();
        QCOMPARE(b.stored("SELECT retiremonth FROM person WHERE ID='A002'").toString(), QString("2026-08"));
        // Her tenth anniversary: shown again, the window counts to the new today.
        b.form->hide();
        // A002 began work on 1999-07-02, so on 2009-07-02 she reaches ten years and her leave
        // rises from 5 to 10 days.
        b.dm.clock = [] { return QDateTime(QDate(2009, 7, 2), QTime(9, 0)); };
        b.form->show();
        b.moveTo("A002");
        QCOMPARE(shown("annualLeave"), QString("10天"));
        // A003 has neither a birth nor a start date, so both boxes stay empty.
        b.moveTo("A003");
        QCOMPARE(shown("retireMonth"), QString());
        QCOMPARE(shown("annualLeave"), QString());
    }

    // Tab from each box must land on the next field in the list. Focus inside a box, as in the
    // date edits, counts as that box.
    void tabOrderFollowsThePersonFields()
    {
        Browser b;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        const QStringList fields{"id",      "name",    "folk",       "birth",     "age",         "education",
                                 "ismarry", "sex",     "retirekind", "political", "cardID",      "native",
                                 "date1",   "workage", "isworker",   "date2",     "hereworkage", "aboutpay",
                                 "dept",    "dept_1",  "dept_2",     "duty",      "technical",   "phone",
                                 "call",    "mphone",  "school",     "subject",   "gdate",       "addr"};
        // The walk starts inside the id box through its focus proxy, if it has one.
        b.personBoxFocus("id");
        for (const QString& field : fields) {
            QWidget* box = b.form->personBox(field);
            QWidget* focus = QApplication::focusWidget();
            QVERIFY2(focus == box || box->isAncestorOf(focus), qPrintable(field));
            QTest::keyClick(focus, Qt::Key_Tab);
        }
    }

    // A cell edited on A001's family row puts the query in Edit. Moving to A002 stores the row
    // still under A001's id, and the page then shows A002's 李母.
    void aTypedDetailRowIsStoredWhenThePersonChanges()
    {
        Browser b;
        b.form->setActivePage(1);
        QAbstractItemModel* model = b.form->detailGrids[1]->model();
        QVERIFY(model->setData(model->index(0, 1), "父亲"));
        QCOMPARE(b.dm.familyquery->state(), DatasetState::Edit);
        b.moveTo("A002");
        QCOMPARE(b.stored("SELECT relation FROM family WHERE name='张父'").toString(), QString("父亲"));
        QCOMPARE(b.stored("SELECT id FROM family WHERE name='张父'").toString(), QString("A001"));
        QCOMPARE(b.dm.familyquery->field("name").asString(), QString("李母"));
    }

    // Column 4 of the family grid is the duty column. Switching to page 2 stores the edit and
    // returns the query to Browse.
    void aTypedDetailRowIsStoredWhenThePageChanges()
    {
        Browser b;
        b.form->setActivePage(1);
        QAbstractItemModel* model = b.form->detailGrids[1]->model();
        QVERIFY(model->setData(model->index(0, 4), "经理"));
        b.form->setActivePage(2);
        QCOMPARE(b.dm.familyquery->state(), DatasetState::Browse);
        QCOMPARE(b.stored("SELECT duty FROM family WHERE name='张父'").toString(), QString("经理"));
    }

    // The added 张母 is row 0 of the family grid. Both an unreadable text and an impossible day,
    // February 30, must be refused with one message each, only after the cell's editor has closed.
    // The stored date must stay 1952-03-04.
    void aCellThatIsNoDateIsReportedOnceTheViewHasFinished()
    {
        Browser b{QString::fromUtf8(kPersons) +
                  "INSERT INTO family(id,name,duty,date) VALUES('A001','张母','教师','1952-03-04');"};
        ScriptedInteraction& ui = b.ui;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        b.form->setActivePage(1);
        DataGrid* grid = b.form->detailGrids[1];
        QCOMPARE(grid->model()->index(0, 0).data().toString(), QString("张母"));
        const QModelIndex dateCell = grid->model()->index(0, 2); // 出生日期
        // A real message box runs an event loop and takes the focus while it is shown; the view
        // must have finished with the cell's editor by then.
        bool editorStillOpen = false;
        // The hook runs while a message is up. It records whether the date cell's editor still
        // exists, then moves the focus and processes events, as a real message box would.
        ui.whileShown = [&](const ScriptedInteraction::Shown&) {
            editorStillOpen = grid->indexWidget(dateCell) != nullptr;
            widgets(*b.form).saveLink->setFocus();
            QApplication::processEvents();
        };
        // Focusing the grid and setting the current cell opens the cell's editor, which takes the
        // focus. Return then commits what was typed.
        auto typeInto = [grid](const QModelIndex& cell, const QString& text) {
            grid->setFocus();
            grid->setCurrentIndex(cell);
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(grid->isAncestorOf(editor));
            QTest::keyClicks(editor, text);
            QTest::keyClick(editor, Qt::Key_Return);
        };
        for (const QString& typed : {QString("abc"), QString("2023-02-30")}) {
            ui.clear();
            typeInto(dateCell, typed);
            QTRY_COMPARE(ui.texts(), QStringList{QString("'%1'不是有效的日期").arg(typed)});
            QVERIFY2(!editorStillOpen, qPrintable(typed));
            QCOMPARE(dateCell.data().toString(), QString("1952-03-04"));
        }

        // With the hook removed, a valid text typed into row 1 commits through a queued call.
        // Saving then stores it, and the refused date stays as it was.
        ui.whileShown = nullptr;
        ui.clear();
        typeInto(grid->model()->index(1, 4), "FOO");                                // 担任职务 of the other member
        QTRY_COMPARE(grid->model()->index(1, 4).data().toString(), QString("FOO")); // the editor's queued commit
        b.form->saveClick();
        QCOMPARE(ui.texts(), QStringList{"家庭成员保存成功！"});
        QCOMPARE(b.stored("SELECT count(*) FROM family WHERE duty='FOO'").toInt(), 1);
        QCOMPARE(b.stored("SELECT date FROM family WHERE name='张母'").toString(), QString("1952-03-04"));
    }

    // H2 ends on 2009-07-31, 46 days after the clock's day, so the page reports the due contract
    // at once. Five months' probation on a seven-month contract is then reported as a second
    // finding. Changing H2's kind to 无固定期限 clears both findings, and A002, who has no contracts,
    // shows none.
    void theContractsPageShowsTheFindingsOfTheCurrentPersonForTheClocksDay()
    {
        // On the browser's day, 2009-06-15, 张伟's second fixed-term contract ends within 60 days.
        Browser b{
            QString::fromUtf8(kPersons) +
            "UPDATE person SET date2 = '2008-01-01' WHERE ID = 'A001';"
            "INSERT INTO contracts(person_id,contract_no,category,start_date,end_date) VALUES"
            " ('A001','H1','固定期限','2008-01-01','2008-12-31'),('A001','H2','劳动合同','2009-01-01','2009-07-31');"};
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        b.form->setActivePage(ContractsPage);
        auto* findings = widgetNamed<QLabel>(*b.form, "contractFindingsLabel");
        QVERIFY(findings->isVisible());
        QCOMPARE(findings->text(), QString("2009-07-31 H2 应订立无固定期限劳动合同（劳动合同法第十四条）"));

        DataGrid* grid = b.form->detailGrids[ContractsPage];
        QAbstractItemModel* model = grid->model();
        // Column 6 holds the probation end, and row 1 is H2.
        QCOMPARE(model->headerData(6, Qt::Horizontal).toString(), QString("试用期至"));
        // A probation of five months on a seven-month contract, stored: the page says so at once.
        QCOMPARE(model->index(1, 0).data().toString(), QString("H2"));
        QVERIFY(model->setData(model->index(1, 6), "2009-05-31"));
        b.form->saveClick();
        QCOMPARE(b.stored("SELECT probation_end FROM contracts WHERE contract_no = 'H2'").toString(),
                 QString("2009-05-31"));
        QCOMPARE(findings->text(), QString("2009-07-31 H2 应订立无固定期限劳动合同（劳动合同法第十四条）\n"
                                           "2009-05-31 H2 试用期超过法定上限（第十九条）"));

        // 合同类型 offers the law's three kinds and keeps a text stored before them.
        grid->setFocus();
        grid->setCurrentIndex(model->index(1, 2));
        // The first combo box found under the grid is taken as the editor of the current cell.
        auto* editor = grid->findChild<QComboBox*>();
        QVERIFY(editor);
        QVERIFY(editor->isAncestorOf(QApplication::focusWidget()) || editor == QApplication::focusWidget());
        QStringList offered;
        for (int i = 0; i < editor->count(); ++i) {
            offered << editor->itemText(i);
        }
        QCOMPARE(offered, QStringList({"固定期限", "无固定期限", "以完成一定工作任务为期限"}));
        // The stored 劳动合同 is none of the three offered kinds, yet it stays the editor's current
        // text.
        QCOMPARE(editor->currentText(), QString("劳动合同"));
        editor->setCurrentIndex(1);
        // Return commits the choice through a queued call, which is why QTRY_COMPARE waits for it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(model->index(1, 2).data().toString(), QString("无固定期限"));
        b.form->saveClick();
        // Open-ended now: nothing is due, and six months' probation are allowed.
        QVERIFY(findings->isHidden());

        b.moveTo("A002");
        QVERIFY(findings->isHidden());
    }

    // The right is changed and an ActivationChange event is sent by hand, as the window system
    // sends on reactivation. The form must then apply the guest's limits to delete, add, status
    // and the person page.
    void aReloginIsSeenWhenTheWindowIsActivatedAgain()
    {
        Browser b;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        QVERIFY(widgets(*b.form).deleteButton->isEnabled());
        b.dm.loginright = "guest";
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(b.form.get(), &activation);
        QVERIFY(!widgets(*b.form).deleteButton->isEnabled());
        QVERIFY(!widgets(*b.form).addButton->isEnabled());
        QVERIFY(!widgets(*b.form).statusButton->isEnabled());
        QVERIFY(!widgets(*b.form).personPage->isEnabled());
    }

    // Escape pressed in an open cell editor of a detail grid must close the whole window.
    void escapeClosesTheWindowFromAnyControl()
    {
        Browser b;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        b.form->setActivePage(1);
        DataGrid* grid = b.form->detailGrids[1];
        grid->setFocus();
        grid->edit(grid->model()->index(0, 0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!b.form->isVisible());
    }

    // The typed value is passed on as a pattern. An unclosed [ is reported once as an error, even
    // while more text follows, and the last good where macro and list are kept.
    void aTextThatIsNoPatternLeavesTheListAsItWas()
    {
        Browser b;
        ScriptedInteraction& ui = b.ui;
        b.form->fieldChosen(0); // 姓名
        widgets(*b.form).valueBox->setEditText("张");
        QCOMPARE(b.listed(), (QStringList{"A001", "A003"}));
        const QString where = b.dm.personquery->macro("where");

        // An unclosed list is said once while it stays unclosed; the list stays as it was.
        widgets(*b.form).valueBox->setEditText("[");
        widgets(*b.form).valueBox->setEditText("[张");
        QCOMPARE(ui.texts().size(), 1);
        QVERIFY2(ui.texts().first().startsWith("“[”不是有效的查询内容"), qPrintable(ui.texts().first()));
        QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
        QCOMPARE(b.dm.personquery->macro("where"), where);
        QVERIFY(b.dm.personquery->active());
        QCOMPARE(b.listed(), (QStringList{"A001", "A003"}));

        // Jet's wild cards keep their meaning once the list is closed; the browser goes on.
        widgets(*b.form).valueBox->setEditText("[张李]");
        // [张李] matches either first character, and ?娜 matches one character followed by 娜.
        QCOMPARE(b.listed(), (QStringList{"A001", "A002", "A003"}));
        widgets(*b.form).valueBox->setEditText("?娜");
        QCOMPARE(b.listed(), QStringList{"A002"});
        // [z-a] is an invalid range. It is reported as a second text, and the list keeps the last
        // good filter.
        widgets(*b.form).valueBox->setEditText("[z-a]");
        QCOMPARE(ui.texts().size(), 2);
        QCOMPARE(b.listed(), QStringList{"A002"});
        b.form->showAllPersons();
        QCOMPARE(b.listed().size(), 4);
    }

    // Photos are kept on disk, but the installation has no photo folder. Choosing a picture and
    // saving must then give exactly one text, an error, and never the success message.
    void aPhotoFileThatCannotBeWrittenIsNoSuccess()
    {
        Browser b(QString::fromUtf8(kPersons), "admin", true);
        ScriptedInteraction& ui = b.ui;
        const QString picture = b.file.folder() + "/chosen.jpg";
        // An 8 by 8 image is written as the file that the scripted chooser returns.
        QImage(8, 8, QImage::Format_RGB32).save(picture, "JPEG");
        // The installation has no photo folder.
        QVERIFY(!QDir(b.file.folder() + "/photo").exists());
        // The queued path answers the file dialog that choosePhotoButton opens.
        ui.choose({picture});
        widgets(*b.form).choosePhotoButton->click();
        b.form->saveClick();
        QCOMPARE(ui.texts().size(), 1);
        QVERIFY(ui.texts().first() != "人员资料保存成功！");
        QCOMPARE(ui.shown.last().kind, ScriptedInteraction::Kind::Error);
    }

    // The window is hidden and the person query closed before the photo is written and photos on
    // disk are switched on. The next showing must reopen the list at A001 and display
    // photo/A001.jpg.
    void theCurrentPhotoFileIsShownAtTheFirstOpening()
    {
        Browser b(QString::fromUtf8(kPersons), "admin", false);
        b.form->hide();
        b.dm.personquery->close();
        QDir(b.file.folder()).mkpath("photo");
        QImage(8, 8, QImage::Format_RGB32).save(b.file.folder() + "/photo/A001.jpg", "JPEG");
        b.form->setPhotoOnDisk(true);
        b.form->show();
        QCOMPARE(b.dm.personquery->field("ID").asString(), QString("A001"));
        QVERIFY(!widgets(*b.form).filePhoto->isHidden());
        QVERIFY(!widgets(*b.form).filePhoto->pixmap().isNull());
    }

    // The triggers abort every update and delete on family. Saving an edited row reports the
    // database's text as an error and leaves the row in Edit, and cancel then drops the edit.
    // Deleting asks first, then reports the same failure as a second text, and 张父 stays.
    void aDetailRowThatCannotBeStoredOrDeletedSaysWhy()
    {
        Browser b{
            QString::fromUtf8(kPersons) +
            "CREATE TRIGGER keep_family_u BEFORE UPDATE ON family BEGIN SELECT RAISE(ABORT,'family locked'); END;"
            "CREATE TRIGGER keep_family_d BEFORE DELETE ON family BEGIN SELECT RAISE(ABORT,'family locked'); END;"};
        ScriptedInteraction& ui = b.ui;
        b.form->setActivePage(1);
        QAbstractItemModel* model = b.form->detailGrids[1]->model();
        QVERIFY(model->setData(model->index(0, 1), "父亲"));
        b.form->saveClick();
        QCOMPARE(ui.texts().size(), 1);
        QVERIFY2(ui.texts().first().contains("family locked"), qPrintable(ui.texts().first()));
        QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
        QCOMPARE(b.dm.familyquery->state(), DatasetState::Edit); // the row stays as it was
        b.form->cancelClick();

        ui.clear();
        ui.answer({true});
        b.form->deleteClick();
        QCOMPARE(ui.texts().size(), 2);
        QVERIFY(ui.texts().last().contains("family locked"));
        QCOMPARE(b.stored("SELECT count(*) FROM family WHERE name='张父'").toInt(), 1);
    }

    // Ctrl+Delete in a detail grid asks 删除记录吗？ and deletes the current row on yes. On page 3, or
    // for a guest, the key does nothing.
    void ctrlDeleteAsksInTheDetailGrids_data()
    {
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("asked");
        QTest::newRow("family") << "admin" << 1 << true;
        QTest::newRow("history") << "admin" << 2 << true;
        QTest::newRow("rewards and punishments have none") << "admin" << 3 << false;
        QTest::newRow("contracts") << "admin" << 6 << true;
        QTest::newRow("redeployments") << "admin" << 7 << true;
        QTest::newRow("a guest's key does nothing") << "guest" << 1 << false;
    }
    void ctrlDeleteAsksInTheDetailGrids()
    {
        QFETCH(QString, right);
        QFETCH(int, page);
        QFETCH(bool, asked);
        // Each page tested holds two rows for A001; family gets 乙 beside the 张父 from kPersons.
        Browser b{QString::fromUtf8(kPersons) +
                      "INSERT INTO history(id,company) VALUES('A001','甲'),('A001','乙');"
                      "INSERT INTO honor(id,sorts) VALUES('A001','甲'),('A001','乙');"
                      "INSERT INTO contracts(person_id,name) VALUES('A001','甲'),('A001','乙');"
                      "INSERT INTO redeployments(person_id,reason) VALUES('A001','甲'),('A001','乙');"
                      "INSERT INTO family(id,name) VALUES('A001','乙');",
                  right};
        ScriptedInteraction& ui = b.ui;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        b.form->setActivePage(page);
        DataGrid* grid = b.form->detailGrids[size_t(page)];
        const int before = b.dm.detailQuery(page)->recordCount();
        QCOMPARE(before, 2);
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(1, 0));
        QWidget* focus = QApplication::focusWidget(); // the cell's editor where cells are edited
        // The first answer, no, keeps the row; the second, yes, deletes it.
        ui.answer({false, true});
        QTest::keyClick(focus, Qt::Key_Delete, Qt::ControlModifier);
        if (!asked) {
            QCoreApplication::sendPostedEvents(); // the question would come in a queued call
            QVERIFY(ui.texts().isEmpty());
            QCOMPARE(b.dm.detailQuery(page)->recordCount(), before);
            return;
        }
        QTRY_COMPARE(ui.texts(), QStringList{"删除记录吗？"}); // No keeps the row
        QCOMPARE(b.dm.detailQuery(page)->recordCount(), before);
        grid->setFocus();
        // The grid is focused again, and the key goes to whatever widget then holds the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        QTRY_COMPARE(ui.texts().size(), 2);
        QCOMPARE(b.dm.detailQuery(page)->recordCount(), before - 1);
    }

    // exec() runs the browser modally. A zero-delay timer then opens the folk list editor from
    // inside that loop, reads its entries, clicks 退出 and closes the browser. The scope guard
    // closes the browser even when a QVERIFY returns early from the lambda, so exec() always
    // returns.
    void aListEditorIsUsableFromTheModalBrowser()
    {
        Browser b;
        QWidget mainWindow;
        // With a main window as owner, the list editor must end up parented to it again after the
        // modal browser ends.
        b.context.setOwner(&mainWindow);
        // folk.txt is the file the settings name for the folk field, written into the data folder
        // before the editor reads it.
        textfile::writeLines(paths::datapath() + "folk.txt", {"汉族", "回族"});
        b.form->hide();
        b.form->setview(true);
        bool exitClosedIt = false;
        QStringList shownEntries;
        QTimer::singleShot(0, b.form.get(), [&] {
            const auto closeBrowser = qScopeGuard([&b] { b.form->close(); });
            openBaseData(b.context, "folk"); // what the folk box's ellipsis does
            TSetDlgForm* editor = &b.context.codeListEditor();
            QVERIFY(QTest::qWaitForWindowActive(editor));
            shownEntries = editor->entries();
            // A window the modal browser blocks takes no clicks from the window system.
            const QPoint exitCentre =
                widgets(*editor).BitBtn3->mapTo(editor, widgets(*editor).BitBtn3->rect().center());
            // The click is sent to the window handle, so it passes through the same modality
            // handling as a real click.
            QTest::mouseClick(editor->windowHandle(), Qt::LeftButton, {}, exitCentre); // 退出
            exitClosedIt = !editor->isVisible();
        });
        b.form->exec();
        b.form->setview(false);
        QCOMPARE(shownEntries, (QStringList{"汉族", "回族"}));
        QVERIFY(exitClosedIt);
        // Back with the main window once the browser is done: it outlives the browser.
        QCOMPARE(b.context.codeListEditor().parentWidget(), &mainWindow);
    }

    // The button in the date box opens its calendar, and activated is emitted as a pick would emit
    // it. Saving then stores the picked date for A001.
    void aDatePickedFromTheCalendarIsStored()
    {
        Browser b;
        ScriptedInteraction& ui = b.ui;
        DateEdit* date = b.dateBox("gdate");
        date->findChild<QToolButton*>()->click();
        auto* calendar = date->findChild<QCalendarWidget*>();
        QVERIFY(calendar);
        emit calendar->activated(QDate(2001, 7, 1));
        b.form->saveClick();
        QCOMPARE(ui.texts(), QStringList{"人员资料保存成功！"});
        QCOMPARE(b.stored("SELECT gdate FROM person WHERE ID='A001'").toString(), QString("2001-07-01"));
    }

    // February 30, month 13, April 31, and February 29 in 1999, which is not a leap year, are all
    // refused when the box is left. The box and the stored column keep their old value, which is
    // empty for date2 and gdate because A001 has neither. A valid birth day is stored with the
    // success text.
    void aDateBoxStoresOnlyAWholeValidDate_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        // A001 was born 1980-06-15 and started working 2000-07-01; "now" is 2009-06-15.
        QTest::newRow("impossible birth day") << "birth"
                                              << "2023-02-30"
                                              << "1980-06-15"
                                              << "'2023-02-30'不是有效的日期";
        QTest::newRow("impossible start of work") << "date1"
                                                  << "2001-13-01"
                                                  << "2000-07-01"
                                                  << "'2001-13-01'不是有效的日期";
        QTest::newRow("impossible joining day") << "date2"
                                                << "2005-04-31"
                                                << ""
                                                << "'2005-04-31'不是有效的日期";
        QTest::newRow("impossible graduation") << "gdate"
                                               << "1999-02-29"
                                               << ""
                                               << "'1999-02-29'不是有效的日期";
        QTest::newRow("valid birth day") << "birth"
                                         << "1979-02-03"
                                         << "1979-02-03"
                                         << "人员资料保存成功！";
    }
    void aDateBoxStoresOnlyAWholeValidDate()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        Browser b;
        ScriptedInteraction& ui = b.ui;
        QVERIFY(QTest::qWaitForWindowActive(b.form.get()));
        DateEdit* date = b.dateBox(box);
        b.personBoxFocus(box);
        QLineEdit* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(line && date->isAncestorOf(line));
        // selectAll makes the typed text replace what the box showed, and Tab leaves the box,
        // which runs its check.
        line->selectAll();
        QTest::keyClicks(line, typed);
        QTest::keyClick(line, Qt::Key_Tab); // leaving the box
        b.form->saveClick();
        QCOMPARE(ui.texts().first(), message);
        QCOMPARE(date->text(), stored);
        QCOMPARE(b.stored(QString("SELECT ifnull(%1,'') FROM person WHERE ID='A001'").arg(box)).toString(), stored);
        // A refused birth keeps 1980-06-15, so the stored age is 29 on 2009-06-15.
        if (box == "birth" && stored != typed) {
            QCOMPARE(b.stored("SELECT ifnull(age,'') FROM person WHERE ID='A001'").toString(), QString("29"));
        }
    }

    // On 2009-06-15, a birth of 1980-06-15 is exactly 29 years back, while 2019-06-16 is ten years
    // and a day ahead, giving 10. A start of 2000-07-01 gives 8, since that is eight years and
    // eleven months, and a future start gives 0. Joining on 1990-01-01 gives 19. An empty date
    // leaves the preset 77.
    void leavingTheDateBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        // "Now" is 2009-06-15 09:00.
        QTest::newRow("birth in the past") << "birth"
                                           << "1980-06-15"
                                           << "age"
                                           << "29";
        QTest::newRow("birth in the future is a positive age") << "birth"
                                                               << "2019-06-16"
                                                               << "age"
                                                               << "10";
        QTest::newRow("start of working life") << "date1"
                                               << "2000-07-01"
                                               << "workage"
                                               << "8";
        QTest::newRow("future start of working life") << "date1"
                                                      << "2010-01-01"
                                                      << "workage"
                                                      << "0";
        QTest::newRow("joined today") << "date2"
                                      << "2009-06-15"
                                      << "hereworkage"
                                      << "0";
        QTest::newRow("joined long ago") << "date2"
                                         << "1990-01-01"
                                         << "hereworkage"
                                         << "19";
        QTest::newRow("empty birth keeps the age") << "birth"
                                                   << ""
                                                   << "age"
                                                   << "77";
        QTest::newRow("empty date keeps the years") << "date1"
                                                    << ""
                                                    << "workage"
                                                    << "77";
    }
    void leavingTheDateBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, date);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        Browser b;
        // The target is preset to 77 so that an untouched value shows. The date goes straight into
        // the field, and the leave slot is called directly instead of through a change of focus.
        b.dm.personquery->edit();
        b.dm.personquery->field(target).setAsString("77");
        b.dm.personquery->field(box).setAsString(date);
        if (box == "birth") {
            b.form->leaveBirth();
        } else if (box == "date1") {
            b.form->leaveDate1();
        } else {
            b.form->leaveDate2();
        }
        QCOMPARE(b.dm.personquery->field(target).asString(), expected);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs the private slots as tests.
QTEST_MAIN(TestWorkerForm)
#include "test_workerform.moc"
