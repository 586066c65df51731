/*
 * Drives the import wizard Timportform directly in a window context over a fresh installation,
 * clicking its buttons and calling its handlers as a user would, and checks its pages, controls,
 * messages and the persons stored. Fixture opens the context's data module on the installation's
 * database with admin rights; the scripted interaction in that context records the messages shown
 * and hands out answers and chosen file names given in advance, so a test calls ui.choose or
 * ui.answer before the handler that asks. The helpers in the anonymous namespace read the column
 * headings, the field menu and the status panels, and assign a field to a column the way a menu
 * pick does. In these tests BitBtn2 moves to the next page, BitBtn1 goes back, BitBtn3 runs the
 * import and BitBtn4 closes the wizard.
 */
#include "app/exportcommand.h"
#include "app/tmainform.h"
#include "dataaware/gridwidths.h"
#include "exchange/timportform.h"
#include "importfixture.h"
#include "platform/errorboundary.h"
#include "platform/textfile.h"
#include "support/importview.h"
#include "support/scriptedinteraction.h"
#include "support/testcontext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>

namespace {

/// The installation, the scripted seam and a window context whose data module is on the database.
struct Fixture : importfixture::Installation
{
    // The Installation base is built first, so file.path() already names its database when the
    // data module is pointed at it and opened; menuEntryRefusesAGuest switches loginright to guest
    // to see the refusal.
    Fixture()
    {
        context.dm.db->setFileName(file.path());
        context.dm.loginright = QStringLiteral("admin");
        context.dm.db->open();
    }

    // context is declared after the base, and members are built before the constructor body runs,
    // so it exists when the body uses it.
    TestContext context;
};

/// The captions the field menu offers now for a column.
QStringList offered(Timportform& form, int column)
{
    // prepareFieldMenu sets which captions are visible for this column, hiding fields already
    // taken by other columns, so it has to run before the actions are read.
    form.prepareFieldMenu(column);
    QStringList captions;
    for (QAction* action : widgets(form).PopupMenu1->actions()) {
        // Separators and hidden captions are left out, so the list holds only what the user could
        // pick; for a column of a freshly listed file that is 31 captions.
        if (!action->isSeparator() && action->isVisible()) {
            captions << action->text();
        }
    }
    return captions;
}

void assign(Timportform& form, int column, const QString& caption)
{
    form.prepareFieldMenu(column);
    // The cancel caption has its own tag and any other caption is turned into its field's tag;
    // chooseField is given only the tag, which is why the menu is prepared for the column first.
    const int tag = caption == QStringLiteral("[取消本字段]") ? importing::CancelTag : importing::tagOfCaption(caption);
    form.chooseField(tag);
}

QString heading(Timportform& form, int column)
{
    // Column 0 of the list is the 序号 column, so the file's first column is list column 1, and a
    // heading stays empty until a field is assigned.
    return widgets(form).ListView1->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

QStringList panels(Timportform& form)
{
    QStringList texts;
    // The labels come in caption and value pairs, such as 导入状态 followed by the state, so a test
    // compares all eight as one list.
    const QList<QLabel*> statusPanels = widgets(form).StatusPanels;
    for (QLabel* panel : statusPanels) {
        texts << panel->text();
    }
    return texts;
}

/// Saves the window's picture into $ROSTER_SCREENSHOTS, when set, for a person to look at.
void grabIfAsked(QWidget& window, const char* name)
{
    const QString folder = qEnvironmentVariable("ROSTER_SCREENSHOTS");
    if (!folder.isEmpty()) {
        // Pending events are handled first so the picture shows the window as last laid out.
        QCoreApplication::processEvents();
        window.grab().save(folder + u'/' + QLatin1String(name) + QStringLiteral(".png"));
    }
}

} // namespace

/// The import wizard over the run: its pages and their checks, the column headings with the field
/// menu, the run with its report and panels, and the menu entry.
class TestImportForm : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void pagesAndTheirChecks();
    void fileBox();
    void headingsTakeFields();
    void showingAgainKeepsTheHeadingsAssigned();
    void runThroughTheWizard();
    void deletionAnsweredNoUnticksTheOption();
    void reportCanBeSaved();
    void choosersOpenWhereTheLastChoiceWent();
    void help();
    void menuEntryRefusesAGuest();
    void theHeadingLineAssignsItsColumns();
    void aSavedMappingIsChosenForTheNextFile();
    void existingPersonsAreUpdatedWhenChosen();
    void aLongFileIsListedAtOnceAndReadOnWhileTheWizardWaits();
    void anXlsxStaffListWithHeadingsImportsWithoutMappingByHand();
};

void TestImportForm::layout()
{
    Fixture home;
    Timportform form(home.context.context);
    QCOMPARE(form.windowTitle(), QStringLiteral("Roster 数据导入向导"));
    QCOMPARE(form.size(), QSize(660, 483));
    QVERIFY(!form.isModal());
    // Three pages; on the first, back and run are disabled and only next is enabled.
    QCOMPARE(widgets(form).Notebook1->count(), 3);
    QCOMPARE(form.page(), 0);
    QVERIFY(!widgets(form).BitBtn1->isEnabled());
    QVERIFY(widgets(form).BitBtn2->isEnabled());
    QVERIFY(!widgets(form).BitBtn3->isEnabled());
    QCOMPARE(widgets(form).BitBtn4->text(), QStringLiteral("退出"));
    QVERIFY(widgets(form).RadioButton1->isChecked());
    QVERIFY(widgets(form).CheckBox1->isChecked());
    QVERIFY(!widgets(form).CheckBox2->isChecked());
    QVERIFY(!widgets(form).CheckBox3->isChecked());
    QCOMPARE(widgets(form).CheckBox2->text(), QStringLiteral("数据导入时删除数据库中原有所有的纪录"));
    QCOMPARE(widgets(form).Memo1->toPlainText(), QStringLiteral("\n        roster 数据导入工具"));
    QCOMPARE(panels(form),
             QStringList({"导入状态", "空闲中……", "列表记录总数", "0", "当前正在导入", "0", "导入过程出错次数", "0"}));
    const QStringList headings = {"Roster数据库导入第一步：", "Roster数据库导入第二步：", "Roster数据库导入第三步："};
    for (int page = 0; page < 3; ++page) {
        auto* label =
            widgets(form).Notebook1->widget(page)->findChild<QLabel*>(QStringLiteral("HeadingLabel%1").arg(page + 1));
        QVERIFY(label != nullptr);
        QVERIFY(label->text().contains(headings[page]));
    }
    // Every control lies inside the window.
    for (QWidget* child : form.findChildren<QWidget*>()) {
        if (child->window() != &form || child->objectName().startsWith("qt_") || child->size().isEmpty()) {
            continue; // the parts Qt makes inside its own widgets, and their pop-ups
        }
        // Each control's rectangle is mapped to window coordinates, and a failure names the
        // control with its position and size.
        const QRect inWindow(child->mapTo(&form, QPoint(0, 0)), child->size());
        QVERIFY2(form.rect().contains(inWindow), qPrintable(child->objectName() + QStringLiteral(" %1,%2 %3x%4")
                                                                                      .arg(inWindow.x())
                                                                                      .arg(inWindow.y())
                                                                                      .arg(inWindow.width())
                                                                                      .arg(inWindow.height())));
    }
}

void TestImportForm::pagesAndTheirChecks()
{
    Fixture home;
    Timportform form(home.context.context);
    // Next with no file chosen asks for a file and stays on page 0.
    form.BitBtn2Click();
    QCOMPARE(home.context.ui.lastText(), QStringLiteral("请选择要导入的文件"));
    QCOMPARE(form.page(), 0);

    // An empty file has no first line to count the columns by: told, and the page stays.
    widgets(form).FilenameEdit1->setText(home.write("empty.csv", {}));
    // runGuarded returns false, so the click ends in an error that reaches the interaction as a
    // message instead of returning normally.
    QVERIFY(!runGuarded(home.context.ui, [&form] { form.BitBtn2Click(); }));
    QCOMPARE(home.context.ui.lastText(), QStringLiteral("该文件不存在或者不能打开，请重新选择！"));
    QCOMPARE(form.page(), 0);

    // A GBK file with | as separator and CRLF line ends: the list has the 序号 column plus three
    // file columns and one row per line, and "1;2" stays one field because ; is not the separator.
    widgets(form).FilenameEdit1->setText(
        home.write("p.txt", importfixture::gbk("编号|名字|备注\r\n001|张三|\r\n1;2\r\n")));
    widgets(form).Edit1->setText("|");
    widgets(form).RadioButton5->setChecked(true);
    form.BitBtn2Click();
    QCOMPARE(form.page(), 1);
    QVERIFY(widgets(form).BitBtn1->isEnabled());
    QCOMPARE(widgets(form).ListView1->model()->columnCount(), 4);
    QCOMPARE(widgets(form).ListView1->model()->rowCount(), 3);
    QCOMPARE(heading(form, 0), QStringLiteral("序号"));
    QCOMPARE(heading(form, 1), QString());
    QCOMPARE(widgets(form).ListView1->columnWidth(2), gridwidths::designed(*widgets(form).ListView1, 80));
    const QAbstractItemModel& list = *widgets(form).ListView1->model();
    QCOMPARE(list.index(1, 0).data().toInt(), 2);
    // The heading line is listed unticked and the data lines ticked, so by default the heading is
    // not imported.
    QCOMPARE(list.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QCOMPARE(list.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(list.index(1, 3).data().toString(), QString());
    QCOMPARE(list.index(2, 1).data().toString(), QStringLiteral("1;2"));

    widgets(form).Button3->click();
    QVERIFY(!form.lines().ticked(1));
    widgets(form).Button2->click();
    QVERIFY(form.lines().ticked(0));

    // With only 工号 assigned, next refuses to leave the page; 工号 and 姓名 are both required.
    assign(form, 1, "工号");
    home.context.ui.clear();
    form.BitBtn2Click();
    QCOMPARE(home.context.ui.texts(), QStringList{"工号和姓名字段必须指定!"});
    QCOMPARE(form.page(), 1);
    assign(form, 2, "姓名");
    form.BitBtn2Click();
    QCOMPARE(form.page(), 2);
    QVERIFY(!widgets(form).BitBtn2->isEnabled());
    QVERIFY(widgets(form).BitBtn3->isEnabled());

    // Two steps back reach page 0, where back and run are disabled again.
    form.BitBtn1Click();
    form.BitBtn1Click();
    QCOMPARE(form.page(), 0);
    QVERIFY(!widgets(form).BitBtn1->isEnabled());
    QVERIFY(!widgets(form).BitBtn3->isEnabled());
}

void TestImportForm::fileBox()
{
    Fixture home;
    Timportform form(home.context.context);
    // Typing into the box of 其他 chooses it; an empty box gives the comma.
    QTest::keyClicks(widgets(form).Edit1, "|");
    QVERIFY(widgets(form).RadioButton5->isChecked());
    QCOMPARE(form.separator(), QChar(u'|'));
    widgets(form).Edit1->clear();
    QCOMPARE(form.separator(), QChar(u','));

    // The BOM is not shown in the preview but named in the encoding label, which also counts the
    // lines.
    const QString utf8 =
        home.write("u.csv", QByteArray("\xEF\xBB\xBF") + QStringLiteral("工号,姓名\n甲,乙\n").toUtf8());
    home.context.ui.choose({utf8});
    form.BrowseButton1Click();
    QCOMPARE(widgets(form).FilenameEdit1->text(), utf8);
    QCOMPARE(widgets(form).GroupBox3->title(), QStringLiteral("文件") + utf8 + QStringLiteral("预览"));
    QCOMPARE(widgets(form).Memo1->toPlainText(), QStringLiteral("工号,姓名\n甲,乙\n"));
    QCOMPARE(widgets(form).EncodingLabel->text(), QStringLiteral("编码：UTF-8（带BOM），共2行"));

    // A name that cannot be read still names the preview; the old file's text does not stay under it.
    const QString missing = home.folder() + "/nothing.csv";
    widgets(form).FilenameEdit1->setText(missing);
    form.FilenameEdit1Exit();
    QCOMPARE(home.context.ui.lastText(), QStringLiteral("该文件不存在或者不能打开，请重新选择！"));
    QCOMPARE(widgets(form).GroupBox3->title(), QStringLiteral("文件") + missing + QStringLiteral("预览"));
    QVERIFY(widgets(form).Memo1->toPlainText().isEmpty());
}

void TestImportForm::headingsTakeFields()
{
    Fixture home;
    Timportform form(home.context.context);
    widgets(form).FilenameEdit1->setText(home.write("p.csv", "a,b,c\n"));
    form.BitBtn2Click();
    // A fresh file offers 31 captions for column 1; once 工号 is assigned there it is no longer
    // offered for another column.
    QCOMPARE(offered(form, 1).size(), 31);
    assign(form, 1, "工号");
    QCOMPARE(heading(form, 1), QStringLiteral("工号"));
    QVERIFY(!offered(form, 2).contains("工号"));
    // Reassigning the column offers 工号 again and hides 姓名.
    assign(form, 1, "姓名");
    QVERIFY(offered(form, 2).contains("工号"));
    QVERIFY(!offered(form, 2).contains("姓名"));
    // Cancelling empties the heading and gives the field back, so another column sees all 31
    // captions again.
    assign(form, 1, "[取消本字段]");
    QCOMPARE(heading(form, 1), QString());
    QCOMPARE(offered(form, 3).size(), 31);
    // "序号" opens no menu.
    form.ListView1ColumnClick(0);
    QVERIFY(!widgets(form).PopupMenu1->isVisible());
    // A file column opens the menu; it is hidden again so it does not stay open past the test.
    form.ListView1ColumnClick(2);
    QVERIFY(widgets(form).PopupMenu1->isVisible());
    widgets(form).PopupMenu1->hide();
}

void TestImportForm::showingAgainKeepsTheHeadingsAssigned()
{
    Fixture home;
    Timportform form(home.context.context);
    // present() leaves the report memo holding a single line break and opens the person table.
    form.present();
    QCOMPARE(widgets(form).Memo2->toPlainText(), QStringLiteral("\n"));
    QVERIFY(home.context.dm.persontable->active());
    widgets(form).FilenameEdit1->setText(home.write("p.csv", "工号,姓名\nM1,甲\n"));
    form.BitBtn2Click();
    assign(form, 1, "工号");
    assign(form, 2, "姓名");
    // BitBtn4 hides the wizard without destroying it, so its page and assignments are still there
    // at the next present().
    widgets(form).BitBtn4->click();
    QVERIFY(!form.isVisible());

    form.present();
    QCOMPARE(form.page(), 1);
    QCOMPARE(heading(form, 1), QStringLiteral("工号"));
    // The kept assignment still hides 工号 from the menu, and next passes the required-field check
    // with no message.
    QVERIFY(!offered(form, 1).contains("工号"));
    home.context.ui.clear();
    form.BitBtn2Click();
    QVERIFY(home.context.ui.texts().isEmpty());
    QCOMPARE(form.page(), 2);
    form.hide();
}

void TestImportForm::runThroughTheWizard()
{
    Fixture home;
    Tdm& dm = home.context.dm;
    // The person query is opened before the run so its count after closing can be compared with
    // this one.
    dm.personquery->open();
    const int before = dm.personquery->recordCount();
    Timportform form(home.context.context);
    form.present();
    widgets(form).FilenameEdit1->setText(
        home.write("p.csv", importfixture::gbk("工号,姓名,性别\nN1,甲,男\nA001,乙,女\nN2,丙\n")));
    form.BitBtn2Click();
    assign(form, 1, "工号");
    assign(form, 2, "姓名");
    assign(form, 3, "性别");
    form.BitBtn2Click();
    // The run stores N1, refuses A001 as an existing ID at position 2, and stores N2 though its 性别
    // field is missing at position 3.
    form.BitBtn3Click();
    QVERIFY(widgets(form).BitBtn3->isEnabled());
    const QStringList report = widgets(form).Memo2->toPlainText().split(u'\n');
    QCOMPARE(report.size(), 7);
    QCOMPARE(report[0] + report[1], QString()); // the two lines showing the wizard appended
    QCOMPARE(report[2], QStringLiteral("原有数据库文件已经备份为[") + importing::backupFile() + u']');
    QCOMPARE(report[3], QStringLiteral("开始导入记录!"));
    QVERIFY(report[4].startsWith(QStringLiteral("在列表第2处,数据库追加记录失败!")));
    QCOMPARE(report[5], QStringLiteral("在列表第3处,字段性别导入失败!"));
    QCOMPARE(report[6], QStringLiteral("数据导入过程结束!"));
    // Four list lines counting the heading, all four passed through, and two errors: the refused
    // row and the failed field.
    QCOMPARE(panels(form), QStringList({"导入状态", "数据导入完毕!", "列表记录总数", "4", "当前正在导入", "4",
                                        "导入过程出错次数", "2"}));
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "N1", "N2"}));
    // The person table opened by present() already counts the imported persons.
    QCOMPARE(dm.persontable->recordCount(), 4);
    // Closing shows the imported persons in the open person query.
    widgets(form).BitBtn4->click();
    // The two added are N1 and N2.
    QCOMPARE(dm.personquery->recordCount(), before + 2);
}

void TestImportForm::deletionAnsweredNoUnticksTheOption()
{
    Fixture home;
    Timportform form(home.context.context);
    widgets(form).FilenameEdit1->setText(home.write("p.csv", "工号,姓名\nP1,甲\n"));
    form.BitBtn2Click();
    assign(form, 1, "工号");
    assign(form, 2, "姓名");
    form.BitBtn2Click();
    // The backup is turned off and delete-all turned on; the scripted answer declines the
    // confirmation that follows.
    widgets(form).CheckBox1->setChecked(false);
    widgets(form).CheckBox2->setChecked(true);
    home.context.ui.answer({false});
    form.BitBtn3Click();
    QCOMPARE(home.context.ui.texts(), QStringList{"真的要删除原数据库中的所有记录吗？"});
    // Declining unticks the option and returns before anything is deleted or imported, leaving run
    // enabled.
    QVERIFY(!widgets(form).CheckBox2->isChecked());
    QVERIFY(widgets(form).BitBtn3->isEnabled());
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
    QVERIFY(!widgets(form).Memo2->toPlainText().contains(QStringLiteral("开始导入记录!")));
}

void TestImportForm::reportCanBeSaved()
{
    Fixture home;
    Timportform form(home.context.context);
    widgets(form).Memo2->setPlainText(QStringLiteral("开始导入记录!\n数据导入过程结束!"));
    const QString path = home.folder() + QStringLiteral("/报告.txt");
    home.context.ui.choose({path});
    form.SaveReportButtonClick();
    QCOMPARE(textfile::readLines(path), QStringList({"开始导入记录!", "数据导入过程结束!"}));
    home.context.ui.choose({QString()}); // cancelled: nothing written, nothing said
    home.context.ui.clear();
    form.SaveReportButtonClick();
    QVERIFY(home.context.ui.texts().isEmpty());
}

void TestImportForm::choosersOpenWhereTheLastChoiceWent()
{
    Fixture home;
    QVERIFY(QDir(home.folder()).mkpath(QStringLiteral("sources")));
    const QString source = home.write("sources/p.csv", QByteArray("1,2\n"));
    {
        // The first wizard lives only in this block, so the folder of its choice outlasts it and
        // reaches the second one.
        Timportform first(home.context.context);
        home.context.ui.choose({source});
        first.BrowseButton1Click();
    }
    Timportform form(home.context.context);
    widgets(form).Memo2->setPlainText(QStringLiteral("开始导入记录!"));
    // Both choosers are cancelled; only the folder and path they were opened with are checked.
    home.context.ui.choose({QString(), QString()});
    form.BrowseButton1Click();
    form.SaveReportButtonClick();
    // The report chooser opens in the same sources folder and proposes 数据导入报告.txt there.
    QCOMPARE(home.context.ui.startFolders.last(), home.folder() + QStringLiteral("/sources"));
    QCOMPARE(home.context.ui.proposedPaths.last(), home.folder() + QStringLiteral("/sources/数据导入报告.txt"));
}

void TestImportForm::help()
{
    Fixture home;
    Timportform form(home.context.context);
    // Button1 and Button4 both open the help page; while the page is missing the click only
    // reports that.
    widgets(form).Button1->click();
    QCOMPARE(home.context.ui.lastText(), QStringLiteral("帮助文件不存在!"));
    QVERIFY(QDir(home.folder()).mkpath("html"));
    home.write("html/rshelpimport.htm", "<html></html>");
    widgets(form).Button4->click();
    // The page was written into the installation folder and is expected opened by its path under
    // paths::apppath().
    QCOMPARE(home.context.ui.opened, QStringList{paths::apppath() + "html/rshelpimport.htm"});
}

void TestImportForm::menuEntryRefusesAGuest()
{
    Fixture home;
    Tmainform mainform(home.context.context);
    home.context.context.setOwner(&mainform);
    QAction* entry = mainform.importEntry();
    QCOMPARE(entry->text(), QStringLiteral("从文件导入数据库(&I)"));
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("F6")));
    // The entry stays disabled until bindImportCommand connects it.
    QVERIFY(!entry->isEnabled());
    bindImportCommand(mainform);
    QVERIFY(entry->isEnabled());

    home.context.dm.loginright = QStringLiteral("guest");
    home.context.ui.clear();
    // With guest rights the entry only shows the refusal and the wizard stays hidden.
    entry->trigger();
    QCOMPARE(home.context.ui.texts(), QStringList{"你是普通用户，无法完成这项操作，请找管理员协商！"});
    QVERIFY(!home.context.context.importForm().isVisible());

    home.context.dm.loginright = QStringLiteral("admin");
    entry->trigger();
    Timportform& wizard = home.context.context.importForm();
    // The wizard the context keeps is parented to the main form set as owner above.
    QCOMPARE(wizard.parentWidget(), &mainform);
    QVERIFY(wizard.isVisible());
    QCOMPARE(widgets(wizard).Memo2->toPlainText(), QStringLiteral("\n"));
    wizard.hide();
}

QTEST_MAIN(TestImportForm)
void TestImportForm::theHeadingLineAssignsItsColumns()
{
    Fixture home;
    Timportform form(home.context.context);
    form.present();
    // Headings are matched after trimming spaces, and NATIVE maps to 籍贯; 爱好 matches no field, so
    // column 4 stays empty.
    widgets(form).FilenameEdit1->setText(home.write("h.csv", "工号, 姓名 ,NATIVE,爱好\nH1,甲,北京,x\n"));
    form.BitBtn2Click();
    QCOMPARE(form.page(), 1);
    QCOMPARE(heading(form, 1), QStringLiteral("工号"));
    QCOMPARE(heading(form, 2), QStringLiteral("姓名"));
    QCOMPARE(heading(form, 3), QStringLiteral("籍贯"));
    QCOMPARE(heading(form, 4), QString());
    // The heading line that assigned the columns is itself unticked, so it is not imported.
    QVERIFY(!form.lines().ticked(0));
    QVERIFY(!offered(form, 4).contains(QStringLiteral("籍贯")));
    // Every column can still be changed.
    assign(form, 3, "联系地址");
    QCOMPARE(heading(form, 3), QStringLiteral("联系地址"));
    // Moving column 3 to 联系地址 frees 籍贯 for the other columns.
    QVERIFY(offered(form, 4).contains(QStringLiteral("籍贯")));
}

void TestImportForm::aSavedMappingIsChosenForTheNextFile()
{
    Fixture home;
    QDir(home.folder()).mkpath(QStringLiteral("data"));
    Timportform form(home.context.context);
    form.present();
    widgets(form).FilenameEdit1->setText(home.write("a.csv", "编号,名字,电话\nM1,甲,1\n"));
    form.BitBtn2Click();
    assign(form, 1, "工号");
    assign(form, 2, "姓名");
    assign(form, 3, "手机");
    // The mapping is saved under the name typed into the combo box, and the confirmation names it.
    widgets(form).MappingCombo->setEditText(QStringLiteral("人事处"));
    widgets(form).SaveMappingButton->click();
    QCOMPARE(home.context.ui.lastText(), QStringLiteral("映射已经保存为[人事处]"));

    form.BitBtn1Click();
    widgets(form).FilenameEdit1->setText(home.write("b.csv", "No,Name,Tel\nM2,乙,2\n"));
    form.BitBtn2Click();
    // No, Name and Tel match no field, so column 1 starts empty, while the saved mapping is listed
    // as the only entry.
    QCOMPARE(heading(form, 1), QString());
    QComboBox& mappings = *widgets(form).MappingCombo;
    QCOMPARE(mappings.count(), 1);
    QCOMPARE(mappings.itemText(0), QStringLiteral("人事处"));
    mappings.setCurrentIndex(0);
    // Emitting activated, as a user's pick does, applies the saved fields by column, so the file
    // then passes the required-field check.
    emit mappings.activated(0);
    QCOMPARE(heading(form, 1), QStringLiteral("工号"));
    QCOMPARE(heading(form, 2), QStringLiteral("姓名"));
    QCOMPARE(heading(form, 3), QStringLiteral("手机"));
    form.BitBtn2Click();
    QCOMPARE(form.page(), 2);
}

void TestImportForm::existingPersonsAreUpdatedWhenChosen()
{
    Fixture home;
    Timportform form(home.context.context);
    form.present();
    // With the backup off, page 1 shows ExistingCombo on skip-and-report; index 1 makes an
    // existing ID be updated from the file instead.
    widgets(form).CheckBox1->setChecked(false);
    widgets(form).FilenameEdit1->setText(home.write("u.csv", "工号,姓名\nA001,张三丰\n"));
    form.BitBtn2Click();
    QCOMPARE(widgets(form).ExistingCombo->currentText(), QStringLiteral("跳过并报告"));
    widgets(form).ExistingCombo->setCurrentIndex(1);
    QCOMPARE(widgets(form).ExistingCombo->currentText(), QStringLiteral("用文件中的值更新"));
    form.BitBtn2Click();
    form.BitBtn3Click();
    QVERIFY(widgets(form).Memo2->toPlainText().contains(QStringLiteral("在列表第1处,工号A001已更新")));
    QCOMPARE(home.context.dm.db->selectValue(QStringLiteral("SELECT name FROM person WHERE ID='A001'")),
             QVariant(QStringLiteral("张三丰")));
}

void TestImportForm::aLongFileIsListedAtOnceAndReadOnWhileTheWizardWaits()
{
    Fixture home;
    // 12000 data lines plus the heading make 12001 lines, enough that reading continues after the
    // chooser returns.
    QByteArray text = "工号,姓名\n";
    for (int i = 0; i < 12000; ++i) {
        text += "L" + QByteArray::number(i) + ",某\n";
    }
    Timportform form(home.context.context);
    form.present();
    const QString path = home.write("long.csv", text);
    home.context.ui.choose({path});
    form.BrowseButton1Click();
    // The preview's count goes on in portions; the line list shows its first rows at once.
    QVERIFY(widgets(form).EncodingLabel->text().endsWith(QStringLiteral("……")));
    // QTRY_COMPARE keeps processing events until the count has finished.
    QTRY_COMPARE(widgets(form).EncodingLabel->text(), QStringLiteral("编码：UTF-8，共12001行"));
    form.BitBtn2Click();
    // Next lists only FirstPortion rows at first; the rest are added while the test waits below.
    QCOMPARE(widgets(form).ListView1->model()->rowCount(), importing::LineList::FirstPortion);
    widgets(form).Button3->click(); // 全不选 also holds for the rows still to come
    QTRY_COMPARE(widgets(form).ListView1->model()->rowCount(), 12001);
    QVERIFY(!form.lines().ticked(12000));
    QCOMPARE(widgets(form).ListView1->model()->index(12000, 1).data().toString(), QStringLiteral("L11999"));
}

void TestImportForm::anXlsxStaffListWithHeadingsImportsWithoutMappingByHand()
{
    Fixture home;
    importfixture::installShippedSettings(home.folder());
    const QString book = home.folder() + QStringLiteral("/staff.xlsx");
    const QString written = importfixture::writeStaffList(book, 200);
    QVERIFY2(written.isEmpty(), qPrintable(written));
    Timportform form(home.context.context);
    // The wizard is shown so screenshots can be taken, and the backup is turned off.
    form.present();
    form.show();
    widgets(form).CheckBox1->setChecked(false);
    home.context.ui.choose({book});
    form.BrowseButton1Click();
    // The file dialog's filter offers the xlsx entry.
    QVERIFY(home.context.ui.shown.last().text.contains(QStringLiteral("Excel 工作簿(*.xlsx)|*.xlsx")));
    // The preview shows the first sheet row with tabs between the cells.
    QVERIFY(widgets(form).Memo1->toPlainText().startsWith(QStringLiteral("工号\t姓名\t性别\t出生日期")));
    QTRY_COMPARE(widgets(form).EncodingLabel->text(), QStringLiteral("编码：Excel 工作簿，共201行"));
    grabIfAsked(form, "import-xlsx-1-preview");
    form.BitBtn2Click();
    // With the shipped settings the nine headings map with no assignment by hand.
    const QStringList expected = {"工号", "姓名",         "性别",     "生日", "身份证号",
                                  "部门", "参加工作时间", "联系地址", "手机"};
    for (int column = 1; column <= expected.size(); ++column) {
        QCOMPARE(heading(form, column), expected[column - 1]);
    }
    grabIfAsked(form, "import-xlsx-2-columns");
    form.BitBtn2Click();
    form.BitBtn3Click();
    grabIfAsked(form, "import-xlsx-3-report");
    const QString report = widgets(form).Memo2->toPlainText();
    // As on the command line, the ID number at position 3 is refused, yet all 200 rows are stored.
    QVERIFY2(report.contains(QStringLiteral("在列表第3处,字段身份证号导入失败!")), qPrintable(report));
    QCOMPARE(home.stored().size(), 2 + 200);
    // Every imported row gets a positive age and work age and an address matching the pattern.
    QCOMPARE(home.context.dm.db->selectValue(QStringLiteral("SELECT Count(*) FROM person WHERE age > 0 AND "
                                                            "workage > 0 AND addr LIKE '北京市海淀区, *'")),
             QVariant(200));
}

#include "test_importform.moc"
