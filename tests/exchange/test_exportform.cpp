/*
 * Drives the export wizard Texportform through its widgets, with a scripted interaction standing
 * in for dialogs and the desktop. Fixture connects a TestContext's data module to an exportfixture
 * installation. tick and formatChoice reach the field list and the three format buttons. The tests
 * cover layout and paging, how ticked fields become a Selection, and what each format writes,
 * shows and opens. They also cover writes that fail, the whole-archive choice on the first page,
 * and how the main window reaches its one wizard.
 */
#include "app/exportcommand.h"
#include "app/tmainform.h"
#include "desk/commands.h"
#include "exchange/texportform.h"
#include "exchange/xlsxreader.h"
#include "exportfixture.h"
#include "platform/errors.h"
#include "support/exportview.h"
#include "support/scriptedinteraction.h"
#include "support/testcontext.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

using exporting::Format;
using exporting::Source;
using Rows = QList<QStringList>;

// Lets Format serve as a column type in the data-driven tests.
Q_DECLARE_METATYPE(exporting::Format)

namespace {

/// The installation, the scripted seam and a window context whose data module is on the database.
struct Fixture : exportfixture::Folder
{
    // The data module is connected to the installation's database before any form is built on the
    // context.
    Fixture() { exportfixture::connect(context.dm, file); }
    void search(const QString& condition) { exportfixture::search(context.dm, condition); }

    TestContext context;
};

void tick(Texportform& form, int row)
{
    // Only ever ticks; a row past the list's end would give a null item.
    widgets(form).CheckListBox1->item(row)->setCheckState(Qt::Checked);
}

QRadioButton* formatChoice(Texportform& form, Format format)
{
    // RadioButton3 serves every format other than Word and Excel, Web among them.
    switch (format) {
    case Format::Word:
        return widgets(form).RadioButton1;
    case Format::Excel:
        return widgets(form).RadioButton2;
    default:
        return widgets(form).RadioButton3;
    }
}

} // namespace

/// The export wizard over the writers: its pages, its field list, its choices and what an export
/// shows and opens.
class TestExportForm : public QObject
{
    Q_OBJECT

private slots:
    void layout();
    void navigation_data();
    void navigation();
    void selectionFollowsTheList();
    void aClickTicksAFieldOnce();
    void exports_data();
    void exports();
    void theClerkOpensTheFileOrItsFolder_data();
    void theClerkOpensTheFileOrItsFolder();
    void wordWithoutAQuery();
    void unwritable_data();
    void unwritable();
    void closingKeepsTheChoices();
    void wholeArchiveFromTheFirstPage();
    void mainWindowEntries();
};

void TestExportForm::layout()
{
    Fixture home;
    Texportform form(home.context.context);
    QCOMPARE(form.windowTitle(), QStringLiteral("数据库输出"));
    QCOMPARE(form.size(), QSize(500, 314));
    QCOMPARE(widgets(form).Label1->text(), QStringLiteral("欢迎使用roster数据输出向导"));
    QCOMPARE(widgets(form).GroupBox1->title(), QStringLiteral("第一步：请选择要输出的类型"));
    QCOMPARE(widgets(form).GroupBox2->title(), QStringLiteral("第二步：请选择要输出的字段"));
    QCOMPARE(widgets(form).GroupBox3->title(), QStringLiteral("第三步：开始输出"));
    // RadioButton1, the Word choice in formatChoice, and RadioButton4 start checked.
    QVERIFY(widgets(form).RadioButton1->isChecked());
    QVERIFY(widgets(form).RadioButton4->isChecked());
    QCOMPARE(widgets(form).RadioButton5->text(), QStringLiteral("查询结果"));
    QVERIFY(widgets(form).Memo1->isReadOnly());
    QCOMPARE(widgets(form).Memo1->toPlainText().split(u'\n'),
             (QStringList{"注意事项:", "", "如果是数据输出到Word或者Excel格式请先检查", "",
                          "一下你系统中是否装有Microsoft Office系列", "",
                          "软件，如果有，请点击\"数据输出\"按钮，输出数据。"}));
    // The field list in the section's order, all unticked.
    QStringList captions;
    for (int i = 0; i < widgets(form).CheckListBox1->count(); ++i) {
        QCOMPARE(widgets(form).CheckListBox1->item(i)->checkState(), Qt::Unchecked);
        captions << widgets(form).CheckListBox1->item(i)->text();
    }
    QCOMPARE(captions, (QStringList{"工号", "姓名", "出生日期", "家庭住址", "年龄", "无此字段", "空字段"}));
    // The note of the first two pages.
    const auto notes = form.findChildren<QLabel*>();
    // The same note is on each of the first two pages, so exactly two labels carry it.
    QCOMPARE(
        std::count_if(notes.begin(), notes.end(),
                      [](QLabel* l) { return l->text() == QStringLiteral("选择完后请点击“下一步“按钮继续本向导"); }),
        2);
}

void TestExportForm::aClickTicksAFieldOnce()
{
    Fixture home;
    Texportform form(home.context.context);
    form.show();
    widgets(form).BitBtn2->click();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QListWidget* list = widgets(form).CheckListBox1;
    QListWidgetItem* item = list->item(1);
    const QRect rect = list->visualItemRect(item);
    // On the tick box itself, then on the caption: each click ticks or unticks, once.
    const QPoint box(rect.left() + rect.height() / 2, rect.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(item->checkState(), Qt::Checked);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(item->checkState(), Qt::Unchecked);
    // Space ticks the current field.
    list->setCurrentItem(item);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Space);
    QCOMPARE(item->checkState(), Qt::Checked);
    // Space changes the current item only, so row 0 stays unticked.
    QCOMPARE(list->item(0)->checkState(), Qt::Unchecked);
}

void TestExportForm::navigation_data()
{
    QTest::addColumn<QString>("clicks"); // n = 下一步, p = 上一步
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("enabled"); // 上一步, 下一步, 数据输出

    // enabled gives the three buttons as 1 or 0: 上一步 is off on page 0, 下一步 is off on the last
    // page, and 数据输出 is on only there.
    QTest::newRow("at creation") << "" << 0 << "010";
    QTest::newRow("page 2") << "n" << 1 << "110";
    QTest::newRow("page 3: export enabled") << "nn" << 2 << "101";
    QTest::newRow("back from page 3") << "nnp" << 1 << "110";
    QTest::newRow("back to page 1") << "nnpp" << 0 << "010";
}

void TestExportForm::navigation()
{
    QFETCH(QString, clicks);
    QFETCH(int, page);
    QFETCH(QString, enabled);

    Fixture home;
    Texportform form(home.context.context);
    for (const QChar click : clicks) {
        (click == u'n' ? widgets(form).BitBtn2 : widgets(form).BitBtn1)->click();
    }
    QCOMPARE(form.page(), page);
    // The page the form reports and the notebook's shown index must agree.
    QCOMPARE(widgets(form).Notebook1->currentIndex(), page);
    const QString state = QString::number(widgets(form).BitBtn1->isEnabled()) +
                          QString::number(widgets(form).BitBtn2->isEnabled()) +
                          QString::number(widgets(form).BitBtn3->isEnabled());
    QCOMPARE(state, enabled);
}

void TestExportForm::selectionFollowsTheList()
{
    Fixture home;
    Texportform form(home.context.context);
    tick(form, 3);
    tick(form, 0);
    tick(form, 2);
    // Ticked as rows 3, 0, 2, the selection still follows the list's order 0, 2, 3, with the field
    // names in the same order as the captions.
    const exporting::Selection selection = form.getinfo();
    QCOMPARE(selection.captions, (QStringList{"工号", "出生日期", "家庭住址"}));
    QCOMPARE(selection.fields, (QStringList{"ID", "birth", "addr"}));
}

void TestExportForm::exports_data()
{
    QTest::addColumn<Format>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("document") << Format::Word << "reports/detail.docx" << QStringList{"创建报表完毕！\n已导出到 "};
    QTest::newRow("workbook") << Format::Excel << "reports/detail.xlsx" << QStringList{"已导出到 "};
    QTest::newRow("web page") << Format::Web << "reports/detail.htm" << QStringList{"已导出到 "};
}

void TestExportForm::exports()
{
    QFETCH(Format, format);
    QFETCH(QString, file);
    QFETCH(QStringList, messages);

    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Texportform form(home.context.context);
    formatChoice(form, format)->setChecked(true);
    tick(form, 1);
    tick(form, 0);
    // The search runs before openWith(FoundPersons), so the export covers A002 only.
    home.search(QStringLiteral("ID = \"A002\""));
    form.openWith(Source::FoundPersons);
    // Two 下一步 clicks reach the last page, where 数据输出 is enabled.
    widgets(form).BitBtn2->click();
    widgets(form).BitBtn2->click();
    // Action 0 of the choice shown after the export opens the file.
    ui.pickActions({0});
    widgets(form).BitBtn3->click();

    const QString path = home.folder() + u'/' + file;
    QCOMPARE(ui.openedFiles, QStringList{path});
    // Only the document's message starts with 创建报表完毕！; every format then names the file's native
    // path.
    QCOMPARE(ui.texts(), QStringList{messages.first() + QDir::toNativeSeparators(path)});
    QCOMPARE(ui.actionChoices, (QList<QStringList>{{"打开文件", "打开所在文件夹"}}));
    if (format == Format::Excel) {
        QCOMPARE(exportfixture::workbookRows(exportfixture::readBack(QStringLiteral("xlsx"), path)),
                 (Rows{{"工号", "姓名"}, {"A002", "李四"}}));
    } else if (format == Format::Word) {
        QCOMPARE(exportfixture::documentTable(exportfixture::readBack(QStringLiteral("docx"), path)),
                 (Rows{{"工号", "姓名"}, {"A002", "李四"}}));
    } else {
        QFile page(path);
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The web page is checked as raw bytes: A002's row closes the table, with CRLF line ends.
        QVERIFY(page.readAll().contains("    <td >A002</td>\r\n    <td >\xC0\xEE\xCB\xC4</td>\r\n  </tr>\r\n</table>"));
    }
}

void TestExportForm::theClerkOpensTheFileOrItsFolder_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QString>("opened"); ///< below the installation, empty for nothing
    QTest::addColumn<bool>("refused");
    QTest::newRow("the file") << 0 << true << "reports/detail.htm" << false;
    QTest::newRow("its folder") << 1 << true << "reports" << false;
    // -1 closes the choice without opening anything.
    QTest::newRow("closed") << -1 << true << "" << false;
    QTest::newRow("no program for it") << 0 << false << "reports/detail.htm" << true;
}

void TestExportForm::theClerkOpensTheFileOrItsFolder()
{
    QFETCH(int, action);
    QFETCH(bool, desktopOpens);
    QFETCH(QString, opened);
    QFETCH(bool, refused);

    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    ui.desktopOpensFiles = desktopOpens;
    Texportform form(home.context.context);
    formatChoice(form, Format::Web)->setChecked(true);
    tick(form, 0);
    form.openWith(Source::AllPersons);
    ui.pickActions({action});
    // BitBtn3Click runs the export directly, without paging to the last page.
    form.BitBtn3Click();

    const QString path = home.folder() + QStringLiteral("/reports/detail.htm");
    QVERIFY(QFile::exists(path));
    QCOMPARE(ui.openedFiles, opened.isEmpty() ? QStringList{} : QStringList{home.folder() + u'/' + opened});
    QCOMPARE(ui.opened, QStringList{}); // never as an address the desktop would parse
    const QString where = QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path);
    const QStringList expected =
        refused ? QStringList{where, QStringLiteral("系统中找不到能打开“%1”的程序，文件保存在 %2。")
                                         .arg(QDir::toNativeSeparators(path),
                                              QDir::toNativeSeparators(home.folder() + QStringLiteral("/reports")))}
                : QStringList{where};
    QCOMPARE(ui.texts(), expected);
    if (refused) {
        // The refusal is shown as an error, not as information.
        QCOMPARE(ui.shown.last().kind, ScriptedInteraction::Kind::Error);
    }
}

void TestExportForm::wordWithoutAQuery()
{
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Texportform form(home.context.context);
    tick(form, 0);
    form.openWith(Source::FoundPersons);
    form.BitBtn3Click();
    // FoundPersons without a search leaves nothing to export: a message, and no file is written.
    QCOMPARE(ui.texts(), QStringList{"没找到任何查询数据！"});
    QVERIFY(ui.openedFiles.isEmpty());
    // No document may exist at the path a Word export would use by default.
    QVERIFY(!QFile::exists(exporting::defaultPath(Format::Word)));
}

void TestExportForm::unwritable_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("document") << Format::Word;
    QTest::newRow("workbook") << Format::Excel;
    QTest::newRow("web page") << Format::Web;
}

void TestExportForm::unwritable()
{
    QFETCH(Format, format);
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    // The reports folder is a file: nothing can be written below it.
    QVERIFY(QDir(home.folder()).rmdir(QStringLiteral("reports")));
    textfile::writeLines(home.folder() + QStringLiteral("/reports"), {});
    Texportform form(home.context.context);
    formatChoice(form, format)->setChecked(true);
    tick(form, 0);
    bool thrown = false;
    try {
        form.BitBtn3Click();
    } catch (const FileError&) {
        thrown = true;
    }
    // The document says so itself; the other two reach the default error display.
    QCOMPARE(thrown, format != Format::Word);
    QCOMPARE(ui.texts(), format == Format::Word ? QStringList{"数据导出过程出现错误，中断数据导出"} : QStringList{});
    QVERIFY(ui.openedFiles.isEmpty());
}

void TestExportForm::wholeArchiveFromTheFirstPage()
{
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Texportform form(home.context.context);
    form.openWith(Source::AllPersons);
    auto* archive = widgetNamed<QRadioButton>(form, "ArchiveRadioButton");
    archive->setChecked(true);
    // Nothing to choose on the later pages: the export is written from the first.
    QVERIFY(!widgets(form).BitBtn2->isEnabled());
    QVERIFY(widgets(form).BitBtn3->isEnabled());
    // -1 dismisses the open choice after the export.
    ui.pickActions({-1});
    widgets(form).BitBtn3->click();

    const QString path = home.folder() + QStringLiteral("/reports/archive.xlsx");
    QCOMPARE(ui.texts(), QStringList{QStringLiteral("创建报表完毕！\n已导出到 ") + QDir::toNativeSeparators(path)});
    importing::XlsxReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The archive workbook has one sheet per list, 8 in all.
    QCOMPARE(reader.sheetNames().size(), 8);
    int persons = 0;
    QStringList fields;
    // Without openSheet, the rows come from the first sheet, the persons'.
    while (reader.readRow(fields)) {
        ++persons;
    }
    QCOMPARE(persons, 4); // the heading and every person, the departed one too

    // Leaving the archive choice brings paging back: 下一步 is on and 数据输出 is off on the first page.
    archive->setChecked(false);
    widgets(form).RadioButton2->setChecked(true);
    QVERIFY(widgets(form).BitBtn2->isEnabled());
    QVERIFY(!widgets(form).BitBtn3->isEnabled());
}

void TestExportForm::closingKeepsTheChoices()
{
    Fixture home;
    Texportform form(home.context.context);
    form.openWith(Source::FoundPersons);
    QVERIFY(form.isVisible());
    // openWith shows the wizard without making it modal.
    QVERIFY(!form.isModal());
    QCOMPARE(form.source(), Source::FoundPersons);
    widgets(form).RadioButton3->setChecked(true);
    tick(form, 4);
    widgets(form).BitBtn2->click();
    // BitBtn4 hides the wizard; the next openWith keeps its page, format and ticks and changes
    // only the source.
    widgets(form).BitBtn4->click();
    QVERIFY(!form.isVisible());

    form.openWith(Source::AllPersons);
    QVERIFY(form.isVisible());
    QCOMPARE(form.page(), 1);
    QCOMPARE(form.format(), Format::Web);
    QCOMPARE(form.source(), Source::AllPersons);
    // The field ticked at row 4 is 年龄.
    QCOMPARE(form.getinfo().captions, QStringList{"年龄"});
}

void TestExportForm::mainWindowEntries()
{
    Fixture home;
    Tmainform mainform(home.context.context);
    home.context.context.setOwner(&mainform);
    QAction* entry = mainform.commandAction(command::Export);
    QCOMPARE(entry->text(), QStringLiteral("档案数据导出(&E)"));
    QCOMPARE(entry->shortcut(), QKeySequence(QStringLiteral("F5")));
    // The entry stays disabled until bindExportCommand connects it.
    QVERIFY(!entry->isEnabled());
    bindExportCommand(mainform);
    QVERIFY(entry->isEnabled());

    // The search window opens the one wizard with the found persons; the main window's entries
    // (the menu, the toolbar and navigation command 28 fire the same action) with every person.
    Texportform& wizard = home.context.context.exportForm();
    // exportForm() builds the wizard under the owner set above; the later call returns the same
    // one.
    QCOMPARE(wizard.parentWidget(), &mainform);
    wizard.openWith(Source::FoundPersons);
    wizard.hide();
    mainform.runlink(28);
    QCOMPARE(&home.context.context.exportForm(), &wizard);
    QVERIFY(wizard.isVisible());
    // Opened from the main window, the wizard's source is reset to every person.
    QCOMPARE(wizard.source(), Source::AllPersons);
}

QTEST_MAIN(TestExportForm)
#include "test_exportform.moc"
