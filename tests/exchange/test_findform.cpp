/*
 * Drives the search window Tfindform through a TestContext on a database prepared by
 * searchfixture. Each test builds a Fixture, works the window's widgets through widgets(form), and
 * runs the search by button, key, menu action or direct call. It then reads back the person
 * query's "where" macro, the found ids, the grid and the result line. The scripted interaction
 * records each message box and plays back prepared answers to the confirmations, so tests can
 * check which texts were shown and choose Yes or No. Hooks on the form (showBrowser, statusClock)
 * and on the data module (clock) stand in for the browser and the clocks so that counts and dates
 * are fixed.
 */
#include "app/recordcommands.h"
#include "app/searchcommand.h"
#include "app/tmainform.h"
#include "data/dmunit.h"
#include "dataaware/choicebox.h"
#include "dataaware/datagrid.h"
#include "dataaware/gridwidths.h"
#include "desk/commands.h"
#include "exchange/searchrules.h"
#include "exchange/texportform.h"
#include "exchange/tfindform.h"
#include "exchange/tfrmstat.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/deptdropform.h"
#include "records/depttree.h"
#include "records/tworkerform.h"
#include "searchfixture.h"
#include "support/deptdropview.h"
#include "support/exportview.h"
#include "support/findview.h"
#include "support/pdfprinting.h"
#include "support/pdftext.h"
#include "support/scriptedinteraction.h"
#include "support/testcontext.h"
#include "support/workerview.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

/// The installation, the scripted seam, a window context on the database and its search window.
struct Fixture : searchfixture::Folder
{
    // The right the session logs in with; guestIsRefused passes "guest" to check that deletion is
    // refused. connect opens the folder's database file for the context's data module with that
    // right.
    explicit Fixture(const QString& right = QStringLiteral("admin"))
    {
        searchfixture::connect(context.dm, file, right);
    }
    // The context hands back the same window every time, as layout checks by address.
    Tfindform& form() { return context.context.findForm(); }
    engine::Query& persons() { return *context.dm.personquery; }
    // The current WHERE text of the person query, which is where a search leaves its condition.
    QString where() { return persons().macro(QStringLiteral("where")); }
    // The ids of the person query's rows in the query's own order; tests sort them only where that
    // order is not being checked.
    QStringList found() { return searchfixture::ids(persons()); }

    TestContext context;
};

// Takes the list by value and sorts the copy, so that results can be compared whatever order the
// query returns.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Turns a menu into comparable strings: each action becomes its text, a tab and its shortcut (for
// example "&1.按条件查询\tCtrl+F"), and each separator becomes "-".
QStringList entries(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text() + u'\t' + action->shortcut().toString());
    }
    return texts;
}

// Clicks the centre of column 1 of the given row. Passing Ctrl adds the row to the current
// selection instead of replacing it.
void clickRow(DataGrid* grid, int row, Qt::KeyboardModifiers modifiers = {})
{
    const QRect cell = grid->visualRect(grid->model()->index(row, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
}

} // namespace

/// The search window "人事档案资料综合查询": its layout, the search through its inputs, the
/// department box, the code lists, the grid's deletion, the menu's commands and the main window's
/// entries.
class TestFindForm : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void searchForANameFragment();
    void aSparseSearchPaintsFirstAndCountsAfter();
    void searchForANameByPinyin_data();
    void searchForANameByPinyin();
    void termsFollowTheTableNotTheFillingOrder();
    void exactModeAndClear();
    void mendedFaults();
    void departmentBoxFillsThreeBoxes();
    void codeListsReloadOnEntry();
    void doubleClickOpensTheBrowser();
    void ctrlDeleteInTheGrid();
    void guestIsRefused();
    void deletingTheFoundPersons();
    void printsTheFoundList();
    void exportAndStatistics();
    void menuShortcutsWinInTextBoxes();
    void closing();
    void mainWindowEntries();
};

void TestFindForm::layout()
{
    Fixture home;
    Tfindform& form = home.form();
    QCOMPARE(form.windowTitle(), QStringLiteral("人事档案资料综合查询"));
    // The window opens at its design size, and equal minimum and maximum sizes keep the user from
    // resizing it.
    QCOMPARE(form.size(), QSize(Tfindform::DesignWidth, Tfindform::DesignHeight));
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QVERIFY(form.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!form.isModal());
    // Asking the context again gives the same object, so there is only one search window.
    QCOMPARE(&home.context.context.findForm(), &form); // one instance

    QCOMPARE(widgets(form).conditionsGroup->title(), QStringLiteral("请输入查询条件"));
    QCOMPARE(widgets(form).deptGroup->title(), QStringLiteral("部门信息"));
    QCOMPARE(widgets(form).personGroup->title(), QStringLiteral("个人信息"));
    QCOMPARE(widgets(form).dateGroup->title(), QStringLiteral("日期信息"));

    // The 22 inputs in creation order with their hints, the operators exactly.
    QStringList hints;
    // conditionInputs and conditionWidgets follow the same creation order, and that order decides
    // the order of the terms in the WHERE clause.
    for (const findconditions::Input& input : form.conditionInputs()) {
        hints << input.hint;
    }
    for (QWidget* input : form.conditionWidgets()) {
        QVERIFY(widgets(form).conditionsGroup->isAncestorOf(input));
        // The hints are query fragments; a clerk's tooltip never shows them.
        QVERIFY2(input->toolTip().isEmpty(), qPrintable(input->toolTip()));
    }
    QCOMPARE(hints,
             (QStringList{"duty",   "technical", "isworker",  "aboutpay", "name",      "dept_2",  "dept_1", "dept",
                          "sex",    "education", "political", "age >=",   "age <=",    "ismarry", "native", "folk",
                          "school", "subject",   "cardID",    "date2 >=", "date2 <= ", "birth ="}));
    // The two lower department boxes sit at indexes 5 and 6, matching the hints "dept_2" and
    // "dept_1".
    QCOMPARE(form.conditionWidgets().at(5), widgets(form).dept2Edit);
    QCOMPARE(form.conditionWidgets().at(6), widgets(form).dept1Edit);
    QVERIFY(widgets(form).deptGroup->isAncestorOf(widgets(form).nameEdit));
    QVERIFY(widgets(form).personGroup->isAncestorOf(widgets(form).ageToEdit));
    QVERIFY(widgets(form).dateGroup->isAncestorOf(widgets(form).birthPicker));
    for (const findconditions::Input& input : form.conditionInputs()) {
        QVERIFY(input.text.isEmpty());
        QVERIFY(!input.ticked);
    }
    QCOMPARE(widgets(form).sexBox->count(), 2);
    QCOMPARE(widgets(form).sexBox->itemText(0), QStringLiteral("男"));
    QCOMPARE(widgets(form).sexBox->itemText(1), QStringLiteral("女"));
    // The marriage box starts with no items; code lists are loaded on entry, as
    // codeListsReloadOnEntry shows.
    QCOMPARE(widgets(form).ismarryBox->count(), 0);
    // The pickers hold dates from the start, but an unticked picker adds nothing to the search.
    QVERIFY(!widgets(form).date2FromPicker->isTicked());
    QCOMPARE(widgets(form).date2FromPicker->date(), QDate(2003, 1, 1));
    QCOMPARE(widgets(form).date2ToPicker->date(), QDate(2003, 1, 1));
    QCOMPARE(widgets(form).birthPicker->date(), QDate(1980, 1, 1));
    QCOMPARE(widgets(form).birthPicker->edit->displayFormat(), QStringLiteral("yyyy-MM-dd"));

    QCOMPARE(widgets(form).exactBox->text(), QStringLiteral("精确匹配"));
    QVERIFY(!widgets(form).exactBox->isChecked());
    QCOMPARE(widgets(form).searchButton->text(), QStringLiteral("按条件查询"));
    QVERIFY(widgets(form).searchButton->isDefault());
    QCOMPARE(widgets(form).clearButton->text(), QStringLiteral("清空条件"));
    QCOMPARE(widgets(form).printButton->text(), QStringLiteral("打印结果"));
    QCOMPARE(widgets(form).exportButton->text(), QStringLiteral("输出结果"));
    QCOMPARE(widgets(form).closeButton->text(), QStringLiteral("退出"));
    QVERIFY(!widgets(form).animation->isVisible());

    const QList<QMenu*> menus = widgets(form).menuBar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly);
    QCOMPARE(menus.size(), 2);
    QCOMPARE(menus[0]->title(), QStringLiteral("查询选项(&F)"));
    QCOMPARE(entries(menus[0]), (QStringList{"&1.按条件查询\tCtrl+F", "-", "&2.清空查询条件\tCtrl+B", "-",
                                             "&3.显示所有人员\tCtrl+A", "-", "&4.帮助\tF1", "-", "&5.退出\tCtrl+Q"}));
    QCOMPARE(menus[1]->title(), QStringLiteral("数据处理(&M)"));
    QCOMPARE(entries(menus[1]), (QStringList{"&1.打印查询结果\tCtrl+P", "-", "&2.查询结果输出\tCtrl+E", "-",
                                             "&3.人事资料统计\tCtrl+Y", "-", "4.删除查询到的数据\tCtrl+D"}));

    // The read-only grid, several rows selectable.
    const QStringList titles{"工号", "姓名",     "性别",     "出生日期", "年龄",     "婚否",        "职务",
                             "职称", "职工类型", "工资类别", "文化程度", "政治面貌", "入本单位时间"};
    // Design widths in the form's units. gridwidths::designed converts each one for the grid, so
    // the test compares against the converted value.
    const QList<int> widths{40, 50, 28, 60, 28, 28, 40, 40, 50, 50, 50, 50, 75};
    QCOMPARE(widgets(form).grid->model()->columnCount(), titles.size());
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(widgets(form).grid->model()->headerData(i, Qt::Horizontal).toString(), titles[i]);
        QCOMPARE(widgets(form).grid->columnWidth(i), gridwidths::designed(*widgets(form).grid, widths[i]));
    }
    QCOMPARE(widgets(form).grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(widgets(form).grid->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Ctrl+Delete in this grid asks before it deletes, as ctrlDeleteInTheGrid checks.
    QVERIFY(widgets(form).grid->deleteConfirmed());
    QCOMPARE(widgets(form).statusPanel1->width(), 200);
    QCOMPARE(widgets(form).statusPanel2->width(), 50);
    QCOMPARE(widgets(form).resultLabel->palette().color(QPalette::WindowText), QColor(Qt::white));

    // Help.
    widgets(form).helpAction->trigger();
    QCOMPARE(home.context.ui.texts(), QStringList{"输入或者选择你要查找的条件，单项或者多项并列均可！"});
}

void TestFindForm::searchForANameFragment()
{
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    widgets(form).searchButton->click();
    // The typed fragment becomes a substring term in the person query's WHERE macro.
    QCOMPARE(home.where(), QStringLiteral("WHERE  name LIKE  \"*张*\""));
    QCOMPARE(widgets(form).grid->model()->rowCount(), 3);
    QCOMPARE(sorted(home.found()), (QStringList{"A001", "A002", "A005"}));
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  3  条记录!  双击可以查看更详细信息。"));
    QVERIFY(!widgets(form).animation->isVisible());

    // Enter in a text box runs the search too (the default button).
    widgets(form).nameEdit->clear();
    widgets(form).nameEdit->setText(QStringLiteral("李"));
    // Return in a text box activates the default button, which is the search button.
    QTest::keyClick(widgets(form).nameEdit, Qt::Key_Return);
    QCOMPARE(home.found(), QStringList{"A003"});
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  1  条记录!  双击可以查看更详细信息。"));

    // "&3.显示所有人员" leaves the result line alone.
    widgets(form).showAllAction->trigger();
    QCOMPARE(home.found().size(), 5);
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  1  条记录!  双击可以查看更详细信息。"));

    // Nothing found.
    widgets(form).nameEdit->setText(QStringLiteral("赵"));
    // An empty result changes the line's text but shows no message box.
    widgets(form).searchAction->trigger();
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("没有找到符合条件的记录，请检查一下查询条件是否有误！"));
    QVERIFY(home.context.ui.shown.isEmpty());
}

void TestFindForm::aSparseSearchPaintsFirstAndCountsAfter()
{
    Fixture home;
    // Adds enough matching persons that the first screen of the grid cannot hold them all.
    home.context.dm.db->executeScript(QString::fromUtf8(searchfixture::sparsePersons));
    Tfindform& form = home.form();
    form.present();
    widgets(form).nameEdit->setText(QStringLiteral("张伟"));
    widgets(form).deptBox->setEditText(QStringLiteral("技术研发部"));
    widgets(form).searchButton->click();
    // Back from the search with the first screen's rows only: the rest comes between events.
    QVERIFY(home.persons().hasUnreadKeys());
    const int read = widgets(form).grid->model()->rowCount();
    QVERIFY(read > 0 && read < searchfixture::sparseMatches);
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("已找到  %1  条记录…").arg(read));
    // QTRY lets the event loop read the rest; when it finishes, the line shows the final count of
    // 150 matches.
    QTRY_COMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  150  条记录!  双击可以查看更详细信息。"));
    QCOMPARE(widgets(form).grid->model()->rowCount(), searchfixture::sparseMatches);

    // "&3.显示所有人员" stops the reading of the found rows: the line keeps what it had.
    widgets(form).searchButton->click();
    QVERIFY(home.persons().hasUnreadKeys());
    const QString partial = widgets(form).resultLabel->text();
    widgets(form).showAllAction->trigger();
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
    }
    QCOMPARE(widgets(form).resultLabel->text(), partial);
    QVERIFY(home.context.ui.shown.isEmpty());
}

void TestFindForm::searchForANameByPinyin_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Pinyin initials or the full pinyin of a name find it, case-insensitively.
    QTest::newRow("initials") << "zxm" << QStringList{"A002"};
    QTest::newRow("full pinyin, upper case") << "ZHANGX" << QStringList{"A002"};
    QTest::newRow("a surname's initial") << "z" << QStringList{"A001", "A002", "A005"};
    QTest::newRow("Latin characters of a name still match") << "Neil" << QStringList{"A004"};
    // Pinyin matches from the start of the spelling, so a piece from the middle finds nobody,
    // unlike a Chinese fragment, which matches anywhere.
    QTest::newRow("not the pinyin's middle") << "xm" << QStringList{};
}

void TestFindForm::searchForANameByPinyin()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    widgets(form).nameEdit->setText(typed);
    widgets(form).searchButton->click();
    QCOMPARE(sorted(home.found()), found);
}

void TestFindForm::termsFollowTheTableNotTheFillingOrder()
{
    Fixture home;
    Tfindform& form = home.form();
    widgets(form).sexBox->setEditText(QStringLiteral("男"));
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    widgets(form).dutyBox->setEditText(QStringLiteral("职员"));
    widgets(form).birthPicker->setTicked(true);
    widgets(form).birthPicker->setDate(QDate(1980, 1, 1));
    widgets(form).ageToEdit->setText(QStringLiteral("30"));
    // search() directly; the terms come out in input order whatever order the boxes were filled
    // in.
    form.search();
    QCOMPARE(home.where(), QStringLiteral("WHERE  duty LIKE  \"*职员*\" and name LIKE  \"*张*\" and sex LIKE  \"*男*\" "
                                          "and age <=30 and birth =#1980-01-01#"));
    QCOMPARE(home.found(), QStringList{"A002"});

    // Nothing filled: the query is not touched, the line reports its count.
    form.clearConditions();
    form.search();
    QCOMPARE(home.where(), QStringLiteral("WHERE  duty LIKE  \"*职员*\" and name LIKE  \"*张*\" and sex LIKE  \"*男*\" "
                                          "and age <=30 and birth =#1980-01-01#"));
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  1  条记录!  双击可以查看更详细信息。"));
}

void TestFindForm::exactModeAndClear()
{
    Fixture home;
    Tfindform& form = home.form();
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    // Exact mode uses "=" and finds only the person whose name is exactly 张, not the others who
    // contain it.
    widgets(form).exactBox->setChecked(true);
    form.search();
    QCOMPARE(home.where(), QStringLiteral("WHERE  name =  \"张\""));
    QCOMPARE(home.found(), QStringList{"A005"});

    widgets(form).date2FromPicker->setTicked(true);
    widgets(form).folkBox->setEditText(QStringLiteral("汉"));
    widgets(form).ageFromEdit->setText(QStringLiteral("1"));
    // Clearing empties every text and unticks every picker, including the ticked date and the
    // typed age.
    widgets(form).clearButton->click();
    for (const findconditions::Input& input : form.conditionInputs()) {
        QVERIFY(input.text.isEmpty());
        QVERIFY(!input.ticked);
    }
    // The mode, the result line and the query stay as they were.
    QVERIFY(widgets(form).exactBox->isChecked());
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  1  条记录!  双击可以查看更详细信息。"));
    QCOMPARE(home.found(), QStringList{"A005"});
}

void TestFindForm::mendedFaults()
{
    Fixture home;
    Tfindform& form = home.form();
    // O"Neil is found.
    widgets(form).nameEdit->setText(QStringLiteral("O\"Neil"));
    form.search();
    QCOMPARE(home.found(), QStringList{"A004"});
    QVERIFY(home.context.ui.shown.isEmpty());

    // SQL typed into an age box closes the query, keeps its where and says so.
    widgets(form).nameEdit->clear();
    // An age box holding SQL throws AgeError during the search. The query is left closed, its
    // WHERE keeps the previous name condition, and one error text is shown.
    widgets(form).ageFromEdit->setText(QStringLiteral("30 or 1=1"));
    form.search();
    QVERIFY(!home.persons().active());
    QCOMPARE(home.where(), QStringLiteral("WHERE  name LIKE  \"*O\"\"Neil*\""));
    QCOMPARE(home.context.ui.texts(), QStringList{"查询条件有错，请检查！"});
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("没有找到符合条件的记录，请检查一下查询条件是否有误！"));
    QVERIFY(!widgets(form).animation->isVisible());

    // An invalid pattern: one error box, the query as it was.
    home.context.ui.clear();
    form.showAll();
    widgets(form).ageFromEdit->clear();
    widgets(form).nameEdit->setText(QStringLiteral("[张"));
    // An unclosed bracket in a substring search gives one error box naming the text. The query
    // still shows all 5 persons, and the line reports 5.
    form.search();
    QCOMPARE(home.context.ui.shown.size(), 1);
    QVERIFY(home.context.ui.lastText().contains(QStringLiteral("[张")));
    QCOMPARE(home.found().size(), 5);
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  5  条记录!  双击可以查看更详细信息。"));
}

void TestFindForm::departmentBoxFillsThreeBoxes()
{
    Fixture home;
    // Each tab in a line of the department file moves the entry one level down, so 一班 sits under
    // 一车间, which sits under 生产部.
    textfile::writeLines(depttree::deptfile(), {QStringLiteral("生产部"), QStringLiteral("\t一车间"),
                                                QStringLiteral("\t\t一班"), QStringLiteral("销售部")});
    Tfindform& form = home.form();
    form.present();
    Tdeptdropform& picker = home.context.context.deptPicker();
    // Queued before showPopup so that it runs once the picker is up and the event loop turns. The
    // checks right after showPopup rely on it returning only after the picker has closed.
    QTimer::singleShot(0, &picker, [&picker] {
        // The third-level entry 一班; choosing it fills all three department boxes from its
        // ancestors.
        QTreeWidgetItem* item = widgets(picker).TreeView1->topLevelItem(0)->child(0)->child(0);
        widgets(picker).TreeView1->setCurrentItem(item);
        item->setSelected(true);
        widgets(picker).BitBtn1->click();
    });
    widgets(form).deptBox->showPopup();
    QCOMPARE(widgets(form).deptBox->currentText(), QStringLiteral("生产部"));
    QCOMPARE(widgets(form).dept1Edit->text(), QStringLiteral("一车间"));
    QCOMPARE(widgets(form).dept2Edit->text(), QStringLiteral("一班"));
    form.search();
    QCOMPARE(home.where(), QStringLiteral("WHERE  dept_2 LIKE  \"*一班*\" and dept_1 LIKE  \"*一车间*\" and dept LIKE  "
                                          "\"*生产部*\""));
    QCOMPARE(home.found(), QStringList{"A001"});

    // Cancelled: the boxes keep what they hold.
    QTimer::singleShot(0, &picker, [&picker] { widgets(picker).BitBtn2->click(); });
    widgets(form).deptBox->showPopup();
    QCOMPARE(widgets(form).deptBox->currentText(), QStringLiteral("生产部"));
    QCOMPARE(widgets(form).dept2Edit->text(), QStringLiteral("一班"));

    // A first-level department empties the two lower boxes.
    QTimer::singleShot(0, &picker, [&picker] {
        // 销售部 has no children, so choosing it clears the two lower boxes.
        QTreeWidgetItem* item = widgets(picker).TreeView1->topLevelItem(1);
        widgets(picker).TreeView1->setCurrentItem(item);
        item->setSelected(true);
        widgets(picker).BitBtn1->click();
    });
    widgets(form).deptBox->showPopup();
    QCOMPARE(widgets(form).deptBox->currentText(), QStringLiteral("销售部"));
    QCOMPARE(widgets(form).dept1Edit->text(), QString());
    QCOMPARE(widgets(form).dept2Edit->text(), QString());
}

void TestFindForm::codeListsReloadOnEntry()
{
    Fixture home;
    // The ini file maps a field to its code list file. folk gets an entry, but its file is never
    // written.
    textfile::writeLines(paths::sysinifile(), {QStringLiteral("[FieldSetFile]"), QStringLiteral("duty=duty.txt"),
                                               QStringLiteral("folk=folk.txt")});
    const QString dutyFile = paths::apppath() + QStringLiteral("data/duty.txt");
    textfile::writeLines(dutyFile, {QStringLiteral("经理"), QStringLiteral("职员")});
    Tfindform& form = home.form();
    // Sends a focus-in event directly, which counts as entering the box even before the window is
    // shown.
    auto enter = [](QWidget* box) {
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &focus);
    };
    auto items = [](QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            texts << box->itemText(i);
        }
        return texts;
    };
    QCOMPARE(widgets(form).dutyBox->count(), 0);
    widgets(form).dutyBox->setEditText(QStringLiteral("经"));
    enter(widgets(form).dutyBox);
    QCOMPARE(items(widgets(form).dutyBox), (QStringList{"经理", "职员"}));
    // Loading the items does not replace the text already typed in the box.
    QCOMPARE(widgets(form).dutyBox->currentText(), QStringLiteral("经")); // the typed text stays

    // Each entry reads the file again; a missing file keeps the items.
    textfile::writeLines(dutyFile, {QStringLiteral("厂长")});
    enter(widgets(form).dutyBox);
    QCOMPARE(items(widgets(form).dutyBox), QStringList{"厂长"});
    // With the file gone, entering the box keeps the items read last time instead of emptying the
    // list.
    QFile::remove(dutyFile);
    enter(widgets(form).dutyBox);
    QCOMPARE(items(widgets(form).dutyBox), QStringList{"厂长"});
    enter(widgets(form).folkBox); // its file is missing
    QCOMPARE(widgets(form).folkBox->count(), 0);

    // The focus given for real, by a click or a Tab.
    textfile::writeLines(dutyFile, {QStringLiteral("经理"), QStringLiteral("职员"), QStringLiteral("厂长")});
    form.present();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    widgets(form).nameEdit->setFocus();
    widgets(form).dutyBox->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(items(widgets(form).dutyBox), (QStringList{"经理", "职员", "厂长"}));
    QVERIFY(home.context.ui.shown.isEmpty());
}

void TestFindForm::doubleClickOpensTheBrowser()
{
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    int shown = 0;
    // The hook counts browser requests in place of opening the browser.
    form.showBrowser = [&shown] { ++shown; };

    // An empty grid: nothing.
    widgets(form).nameEdit->setText(QStringLiteral("赵"));
    form.search();
    // On an empty grid neither a double click nor a direct openPerson calls the hook.
    QTest::mouseDClick(widgets(form).grid->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    form.openPerson();
    QCOMPARE(shown, 0);

    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    const QRect cell = widgets(form).grid->visualRect(widgets(form).grid->model()->index(1, 1));
    // The click makes row 1 current; the double click then opens that row's person, which becomes
    // the data module's current person.
    QTest::mouseClick(widgets(form).grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(widgets(form).grid->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(shown, 1);
    QCOMPARE(home.context.dm.currentPersonId(), home.found().at(1));

    // Without the main window's hook the context's browser is shown on that person.
    form.showBrowser = nullptr;
    form.openPerson();
    Tworkerform& browser = home.context.context.workerForm();
    QVERIFY(browser.isVisible());
    QCOMPARE(widgets(browser).currentId->text(), home.found().at(1));
    browser.hide();
}

void TestFindForm::ctrlDeleteInTheGrid()
{
    Fixture home;
    // Detail rows for three of the persons, so the test can check that deleting a person takes
    // them too.
    home.context.dm.db->executeScript(
        QStringLiteral("INSERT INTO family(id,name) VALUES ('A001','甲'),('A002','乙'),('A005','丙');"
                       "INSERT INTO contracts(person_id) VALUES ('A005');"));
    Tfindform& form = home.form();
    form.present();
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    QCOMPARE(home.found(), (QStringList{"A001", "A002", "A005"}));
    widgets(form).grid->setFocus();

    // Two rows selected with a click and a Ctrl+click; Cancel deletes nothing.
    clickRow(widgets(form).grid, 0);
    clickRow(widgets(form).grid, 2, Qt::ControlModifier);
    QCOMPARE(widgets(form).grid->rowsToDelete(), (QList<int>{0, 2}));
    // The scripted answer No makes the confirmation cancel the deletion.
    home.context.ui.answer({false});
    QTest::keyClick(widgets(form).grid, Qt::Key_Delete, Qt::ControlModifier);
    // Two selected rows give the plural question.
    QCOMPARE(home.context.ui.texts(), QStringList{"删除所有选中的记录吗？"});
    QCOMPARE(home.found().size(), 3);

    home.context.ui.answer({true});
    QTest::keyClick(widgets(form).grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(home.found(), QStringList{"A002"});
    // A001 and A005 are gone from the database file; the other persons stay.
    QCOMPARE(testdb::personIds(home.file.path()), (QStringList{"A002", "A003", "A004", "A006"}));
    // The deleted persons' detail rows went with them.
    QCOMPARE(home.context.dm.db->selectRows(QStringLiteral("SELECT id FROM family")), QList<QVariantList>{{"A002"}});
    QCOMPARE(home.context.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM contracts")).toInt(), 0);

    // One row: "删除记录吗？".
    home.context.ui.clear();
    clickRow(widgets(form).grid, 0);
    home.context.ui.answer({true});
    QTest::keyClick(widgets(form).grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(home.context.ui.texts(), QStringList{"删除记录吗？"});
    QVERIFY(home.found().isEmpty());
}

void TestFindForm::guestIsRefused()
{
    Fixture home(QStringLiteral("guest"));
    Tfindform& form = home.form();
    form.present();
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    widgets(form).grid->setFocus();
    clickRow(widgets(form).grid, 0);
    // Ctrl+Delete and the menu's delete action are both refused for the guest, with one refusal
    // each.
    QTest::keyClick(widgets(form).grid, Qt::Key_Delete, Qt::ControlModifier);
    widgets(form).deleteAction->trigger();
    const QString refusal = QStringLiteral("你是普通用户，无法完成这项操作，请找管理员协商！");
    QCOMPARE(home.context.ui.texts(), (QStringList{refusal, refusal}));
    QCOMPARE(home.found().size(), 3);
    QCOMPARE(testdb::personIds(home.file.path()).size(), 6);
    QCOMPARE(widgets(form).statusPanel1->text(), QString());
}

void TestFindForm::deletingTheFoundPersons()
{
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    // Nothing on an empty query (no question asked).
    widgets(form).nameEdit->setText(QStringLiteral("赵"));
    form.search();
    widgets(form).deleteAction->trigger();
    QVERIFY(home.context.ui.shown.isEmpty());

    // The clock stands still: the first text repaints, the rest wait for the final repaint.
    qint64 now = 1000;
    // A clock that never moves: only the first status text is repainted at once, and the rest wait
    // for the final repaint, which gives 2.
    form.statusClock = [&now] { return now; };
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    QStringList panelTexts;
    home.context.ui.answer({true});
    home.context.ui.whileShown = [&](const ScriptedInteraction::Shown&) {
        panelTexts << widgets(form).statusPanel1->text();
    };
    widgets(form).deleteAction->trigger();
    QCOMPARE(home.context.ui.texts(), QStringList{"真的要删除查询到的所有记录吗？"});
    QCOMPARE(widgets(form).statusPanel1->text(), QStringLiteral("查询到的记录删除完毕"));
    QCOMPARE(form.statusRepaints(), 2);
    QVERIFY(home.found().isEmpty());
    QCOMPARE(widgets(form).grid->model()->rowCount(), 0);
    QCOMPARE(testdb::personIds(home.file.path()), (QStringList{"A003", "A004", "A006"}));

    // A clock that moves 150 ms between texts repaints every one of them.
    form.statusClock = [&now] { return now += 150; };
    form.showAll();
    home.context.ui.answer({true});
    // Deletes every person the show-all query found. A006 is not among them, so it is the only one
    // left in the file.
    form.deleteFound();
    QCOMPARE(form.statusRepaints(), 2 + 4);
    QCOMPARE(widgets(form).statusPanel1->text(), QStringLiteral("查询到的记录删除完毕"));
    QCOMPARE(testdb::personIds(home.file.path()), QStringList{"A006"});
}

void TestFindForm::printsTheFoundList()
{
    Fixture home;
    PdfPrinting printing(home.context.context);
    // A fixed clock, so that the printed date is known.
    home.context.dm.clock = [] { return QDateTime(QDate(2026, 5, 6), QTime(9, 0)); };
    Tfindform& form = home.form();
    // Only while the person query is open.
    home.persons().close();
    widgets(form).printButton->click();
    QVERIFY(printing.previewed.isEmpty());

    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    // The browser's card printing may have moved the query; the list prints every found person.
    home.persons().last();
    widgets(form).printAction->trigger();
    QCOMPARE(printing.previewed.size(), 1);
    // Reads the words on page 1 of the single previewed document.
    const QString text = pdftext::pageText(pdftext::words(printing.previewed.first()), 1);
    QVERIFY2(text.contains(QStringLiteral("人事档案查询明晰表")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("打印日期：2026-05-06")), qPrintable(text));
    for (const char* cell : {"张三", "张小明", "A005", "入本单位时间", "第1页"}) {
        QVERIFY2(text.contains(QString::fromUtf8(cell)), cell);
    }
    // A person outside the search is not printed.
    QVERIFY(!text.contains(QStringLiteral("李四")));
    QVERIFY(home.context.ui.shown.isEmpty());
}

void TestFindForm::exportAndStatistics()
{
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    widgets(form).exportButton->click();
    Texportform& wizard = home.context.context.exportForm();
    QVERIFY(wizard.isVisible());
    // The export wizard opened from the search window takes the found persons as its source and
    // checks the matching radio button.
    QCOMPARE(wizard.source(), exporting::Source::FoundPersons);
    QVERIFY(widgets(wizard).RadioButton5->isChecked());
    wizard.hide();
    // Reopening with every person as the source and then using the export action again must set
    // the source back to the found persons.
    wizard.openWith(exporting::Source::AllPersons);
    wizard.hide();
    widgets(form).exportAction->trigger();
    QCOMPARE(wizard.source(), exporting::Source::FoundPersons);

    widgets(form).statisticsAction->trigger();
    QVERIFY(home.context.context.statWindow().isVisible());
}

void TestFindForm::menuShortcutsWinInTextBoxes()
{
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    // Waits until the window is active so that the key clicks reach its shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    widgets(form).nameEdit->setFocus();
    widgets(form).nameEdit->setText(QStringLiteral("张"));

    // Ctrl+F searches; Ctrl+A shows everybody instead of selecting the box's text.
    QTest::keyClick(widgets(form).nameEdit, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(home.found().size(), 3);
    // Ctrl+A would select all the text in a line edit; the menu shortcut takes precedence, so the
    // box's text stays unselected.
    QTest::keyClick(widgets(form).nameEdit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(home.found().size(), 5);
    QVERIFY(!widgets(form).nameEdit->hasSelectedText());

    // Ctrl+Y opens the statistics window instead of redoing in the box, from a choice box too.
    widgets(form).dutyBox->setFocus();
    // Ctrl+Y reaches the menu from a combo box and, further on, from a ticked date edit as well.
    QTest::keyClick(widgets(form).dutyBox, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(home.context.context.statWindow().isVisible());
    home.context.context.statWindow().hide();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    widgets(form).birthPicker->tick->setChecked(true);
    widgets(form).birthPicker->edit->setFocus();
    QTest::keyClick(widgets(form).birthPicker->edit, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(home.context.context.statWindow().isVisible());

    // Ctrl+B clears the conditions.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    widgets(form).nameEdit->setFocus();
    // Ctrl+B clears the texts and the ticks, so the birth picker is unticked again.
    QTest::keyClick(widgets(form).nameEdit, Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(widgets(form).nameEdit->text(), QString());
    QVERIFY(!widgets(form).birthPicker->isTicked());
}

void TestFindForm::closing()
{
    Fixture home;
    Tfindform& form = home.form();
    form.present();
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    // Closing hides the window, closes the person query and clears its WHERE macro.
    widgets(form).closeButton->click();
    QVERIFY(!form.isVisible());
    QVERIFY(!home.persons().active());
    QVERIFY(home.persons().isMacroCleared(QStringLiteral("where")));

    // Shown again with its conditions and result line; Esc and the close box close it too.
    form.present();
    QCOMPARE(widgets(form).nameEdit->text(), QStringLiteral("张"));
    QCOMPARE(widgets(form).resultLabel->text(), QStringLiteral("找到  3  条记录!  双击可以查看更详细信息。"));
    form.search();
    // Esc, close() and the close action each close the query the same way.
    QTest::keyClick(widgets(form).nameEdit, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    QVERIFY(!home.persons().active());
    form.present();
    form.search();
    form.close();
    QVERIFY(!form.isVisible());
    QVERIFY(!home.persons().active());
    QVERIFY(home.persons().isMacroCleared(QStringLiteral("where")));
    form.present();
    form.search();
    widgets(form).closeAction->trigger();
    QVERIFY(!form.isVisible());
    QVERIFY(!home.persons().active());
    QVERIFY(home.context.ui.shown.isEmpty());
}

void TestFindForm::mainWindowEntries()
{
    Fixture home;
    Tmainform mainform(home.context.context);
    home.context.context.setOwner(&mainform);
    QAction* entry = mainform.commandAction(command::Search);
    QCOMPARE(entry->text(), QStringLiteral("人员资料查询(&L)"));
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("F3")));
    QCOMPARE(entry->iconText(), QStringLiteral("档案查询"));
    // The entry stays disabled until bindSearchCommand connects it.
    QVERIFY(!entry->isEnabled());
    bindSearchCommand(mainform);
    QVERIFY(entry->isEnabled());
    QToolBar* toolbar = mainform.findChild<QToolBar*>(QStringLiteral("ToolBar1ToolBar"));
    QVERIFY(toolbar->actions().contains(entry));

    // Navigation command 5 (the menu and the toolbar fire the same entry).
    mainform.runlink(command::Search);
    Tfindform& form = home.context.context.findForm();
    QCOMPARE(form.parentWidget(), &mainform);
    QVERIFY(form.isVisible());
    form.hide();
    // The entry's action opens the same single window again.
    entry->trigger();
    QVERIFY(form.isVisible());
    QCOMPARE(&home.context.context.findForm(), &form);

    // A double click shows the browser as "人员档案浏览" does.
    bindRecordCommands(mainform);
    widgets(form).nameEdit->setText(QStringLiteral("张"));
    form.search();
    form.openPerson();
    QVERIFY(home.context.context.workerForm().isVisible());
}

// The window tests need a full GUI application, unlike the condition tests.
QTEST_MAIN(TestFindForm)
#include "test_findform.moc"
