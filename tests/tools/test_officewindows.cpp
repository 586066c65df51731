/*
 * Tests the address book window (Tworkform with its entry dialog Taddform) and the notepad window
 * (Tnoteform) by acting as a user would, on a fresh temporary database for each test. init builds
 * a Module that writes kRows to a temporary file, points the application path and the data module
 * at it and logs in as admin; cleanup drops it, so no test sees another's rows. Tests type, press
 * keys and click through widgets(), then check the data module's queries, direct table counts, the
 * messages ScriptedInteraction records and the PDF files PdfPrinting captures. context() sets the
 * login right before handing out the shared window context, and the windows read that right when
 * they are shown.
 */
#include "data/dmunit.h"
#include "dataaware/datagrid.h"
#include "dataaware/dateedit.h"
#include "platform/paths.h"
#include "report/report.h"
#include "support/addview.h"
#include "support/officelistview.h"
#include "support/pdfprinting.h"
#include "support/pdftext.h"
#include "support/scriptedinteraction.h"
#include "support/testcontext.h"
#include "support/testdb.h"
#include "tools/taddform.h"
#include "tools/tnoteform.h"
#include "tools/tworkform.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Five entries, one with a double quote and one starting with "*", for quoting and wild-card
// searches. Three notes, two of them dated 2026-12, so a search for "2026-12" finds exactly two.
const char* const kRows = "INSERT INTO addrbook(name,sex,mphone,oicq,email) VALUES"
                          " ('张三','男','139','1001','zs@a.cn'),"
                          " ('李四','女','137','2002','ls@b.cn'),"
                          " ('张明远','男','138','1003','zmy@a.cn'),"
                          " ('王\"五','男','136','','wang@c.cn'),"
                          " ('*号','女','135','','star@c.cn');"
                          "INSERT INTO notepad(date,sort,caption,comments) VALUES"
                          " ('2026-11-02','工作','周会','议程'),"
                          " ('2026-12-05','生活','体检','带卡'),"
                          " ('2026-12-09','工作','报表','月报');";

/// A window context whose data module works on a temporary database with a few entries and notes.
struct Module
{
    // file is declared before test, so the database file with its rows exists before the test
    // context is built. The body then points the application path at the file's folder and the
    // data module at the file.
    Module() : file(QString::fromUtf8(kRows))
    {
        paths::setAppPath(file.folder());
        test.dm.db->setFileName(file.path());
        test.dm.loginright = QStringLiteral("admin");
    }
    // Counts stored rows straight from the database, so the result ignores any search filter on
    // the open queries. The table name is pasted into the SQL as given, which suits the literal
    // names used here.
    int count(const char* table) const
    {
        return test.dm.db->selectValue(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    }
    testdb::TempFile file;
    TestContext test;
};

// Reads one field from every row the dataset holds now, in its current order, so the result
// reflects both the search and the sort. An empty dataset gives an empty list.
QStringList column(engine::Dataset& data, const QString& field)
{
    QStringList values;
    for (int row = 0; row < data.rowCount(); ++row) {
        values << data.peek(row, data.fieldIndex(field)).toString();
    }
    return values;
}

/// Types a text as the user would (the key simulation knows only ASCII).
void type(QLineEdit* edit, const QString& text)
{
    // The edit must have focus and the cursor where typing would go, because insert puts the text
    // at the cursor and replaces any selected text.
    edit->setFocus();
    edit->insert(text);
}

// The cursor goes to the end first, so the text is appended to what the memo holds. changingANote
// relies on this: "带卡" plus "和表" gives "带卡和表".
void type(QPlainTextEdit* memo, const QString& text)
{
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    memo->insertPlainText(text);
}

// One press and release sent to the given widget; used for the Enter chains, Esc, Insert and
// Delete.
void press(QWidget* widget, Qt::Key key)
{
    QTest::keyClick(widget, key);
}

} // namespace

// Each slot builds its own windows on the data module and context of the current Module.
class TestOfficeWindows : public QObject
{
    Q_OBJECT

private:
    // Rebuilt by init before every test slot and dropped by cleanup after it.
    std::unique_ptr<Module> m_module;

    Tdm& dm() { return m_module->test.dm; }
    /// The context, with the right of the user logged in.
    WindowContext& context(const char* right = "admin")
    {
        dm().loginright = QString::fromLatin1(right);
        return m_module->test.context;
    }

private slots:
    void init() { m_module = std::make_unique<Module>(); }
    void cleanup() { m_module.reset(); }

    // choice is the index in ComboBox1. Index 0 is "按姓名查询" and also matches pinyin initials and
    // full pinyin. Index 1 matches initials only, index 2 the QQ number and index 3 the e-mail
    // address. Example: "100" in QQ mode matches 1001 and 1003, so 张三 and 张明远. "*明" finds 张明远 and
    // not *号, so the star works as a wild card.
    void addressSearch_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name prefix") << 0 << "张" << QStringList{"张三", "张明远"};
        QTest::newRow("initials") << 1 << "zm" << QStringList{"张明远"};
        QTest::newRow("initials, upper case") << 1 << "Z" << QStringList{"张三", "张明远"};
        QTest::newRow("initials are not characters") << 1 << "张" << QStringList{};
        QTest::newRow("name by initials") << 0 << "zs" << QStringList{"张三"};
        QTest::newRow("name by full pinyin") << 0 << "zhangm" << QStringList{"张明远"};
        QTest::newRow("name by full pinyin, upper case") << 0 << "ZHANG" << QStringList{"张三", "张明远"};
        QTest::newRow("qq") << 2 << "100" << QStringList{"张三", "张明远"};
        QTest::newRow("email") << 3 << "ls" << QStringList{"李四"};
        QTest::newRow("double quote") << 0 << "王\"" << QStringList{"王\"五"};
        QTest::newRow("wild card kept") << 0 << "*明" << QStringList{"张明远"};
        QTest::newRow("no match") << 0 << "赵" << QStringList{};
    }

    // FormActivate must run before the combo box and text are set, because changing them runs the
    // search on adbkquery. Both lists are sorted because only the set of names matters. No message
    // may appear, and clearing the text brings all five entries back.
    void addressSearch()
    {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        QCOMPARE(widgets(form).ComboBox1->currentText(), QString("按姓名查询"));
        form.FormActivate();
        widgets(form).ComboBox1->setCurrentIndex(choice);
        widgets(form).Edit1->setText(typed);
        QStringList found = column(*dm().adbkquery, "name");
        found.sort();
        names.sort();
        QCOMPARE(found, names);
        QVERIFY(m_module->test.ui.shown.isEmpty());
        widgets(form).Edit1->clear();
        QCOMPARE(dm().adbkquery->rowCount(), 5);
    }

    // The same check for both windows, because both are OfficeListWindow.
    void invalidPatternLeavesTheList_data()
    {
        QTest::addColumn<bool>("notepad");
        QTest::newRow("address book") << false;
        QTest::newRow("notepad") << true;
    }

    // The search mode is chosen per window: index 2 in the notepad searches captions
    // (changingANote uses it to find 体检), index 0 in the address book searches names. A valid
    // search first fixes the row count. The unbalanced "[" must then raise exactly one error
    // message and leave the query open with that count.
    void invalidPatternLeavesTheList()
    {
        QFETCH(bool, notepad);
        Taddform entry(context());
        std::unique_ptr<OfficeListWindow> form;
        if (notepad) {
            form = std::make_unique<Tnoteform>(context("admin"));
        } else {
            form = std::make_unique<Tworkform>(context("admin"), entry);
        }
        engine::Query& query = notepad ? *dm().notequery : *dm().adbkquery;
        form->FormActivate();
        widgets(*form).ComboBox1->setCurrentIndex(notepad ? 2 : 0);
        widgets(*form).Edit1->setText(notepad ? "体" : "张");
        const int before = query.rowCount();
        widgets(*form).Edit1->setText(notepad ? "体[" : "张[");
        QCOMPARE(m_module->test.ui.shown.size(), 1);
        QCOMPARE(m_module->test.ui.shown.first().kind, ScriptedInteraction::Kind::Error);
        QVERIFY(query.active());
        QCOMPARE(query.rowCount(), before);
    }

    // Column 5 of the grid is mphone. Its first title click sorts ascending (138, 139) and its
    // second descending. The third removes the mark but keeps the DESC order macro. Clearing the
    // search then lists all five rows, still by mobile number descending.
    void titleClicksSortAndKeepTheSearch()
    {
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.FormActivate();
        widgets(form).Edit1->setText("张");
        const int mobile = 5;
        QCOMPARE(widgets(form).DBGridEh1->fieldName(mobile), QString("mphone"));
        form.DBGridEh1TitleBtnClick(mobile);
        QCOMPARE(column(*dm().adbkquery, "mphone"), (QStringList{"138", "139"}));
        form.DBGridEh1TitleBtnClick(mobile);
        QCOMPARE(column(*dm().adbkquery, "mphone"), (QStringList{"139", "138"}));
        form.DBGridEh1TitleBtnClick(mobile); // the mark goes, the order stays
        QCOMPARE(column(*dm().adbkquery, "mphone"), (QStringList{"139", "138"}));
        QCOMPARE(dm().adbkquery->macro("order"), QString("mphone DESC"));
        widgets(form).Edit1->clear();
        QCOMPARE(column(*dm().adbkquery, "mphone"), (QStringList{"139", "138", "137", "136", "135"}));
    }

    // "新增" opens the entry dialog with focus on the name field. Each round saves one entry and
    // keeps the dialog open with the saved message. The mobile number goes in by keyClicks because
    // it is ASCII. After three rounds the table holds 5 + 3 = 8 rows, three of them with mobile
    // 1380000.
    void threeEntriesInARow()
    {
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.show();
        widgets(form).ToolButton1->click();
        QVERIFY(entry.isVisible());
        QCOMPARE(entry.focusWidget(), static_cast<QWidget*>(widgets(entry).DBEdit1));
        for (const char* name : {"赵一", "钱二", "孙三"}) {
            type(widgets(entry).DBEdit1, QString::fromUtf8(name));
            QTest::keyClicks(widgets(entry).DBEdit7, "1380000");
            // Enter ends the field chain on "确认", and Enter there presses it.
            press(widgets(entry).DBEdit7, Qt::Key_Return);
            QCOMPARE(entry.focusWidget(), static_cast<QWidget*>(widgets(entry).BitBtn1));
            press(widgets(entry).BitBtn1, Qt::Key_Return);
            QCOMPARE(widgets(entry).Label11->text(), QString("记录已保存,请输入下一条纪录！"));
            QVERIFY(entry.isVisible());
        }
        // The fourth entry was only started, so cancelling must store nothing and close the
        // dialog.
        widgets(entry).BitBtn2->click(); // 取消 drops the empty fourth entry
        QVERIFY(!entry.isVisible());
        QCOMPARE(m_module->count("addrbook"), 8);
        QCOMPARE(dm().db->selectValue("SELECT COUNT(*) FROM addrbook WHERE mphone='1380000'").toInt(), 3);
        // Shown again, the information line is empty.
        entry.show();
        QVERIFY(widgets(entry).Label11->text().isEmpty());
        entry.hide();
    }

    // Searching "李" leaves only 李四 in the list, so "修改" opens that entry in change mode.
    void changingAnEntryAndTheEnterChain()
    {
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.show();
        widgets(form).Edit1->setText("李");
        widgets(form).ToolButton2->click();
        QCOMPARE(entry.mode(), Taddform::Mode::Change);
        QCOMPARE(widgets(entry).DBEdit1->text(), QString("李四"));
        // Enter walks the fields in their order and ends on "确认".
        QList<QWidget*> visited;
        // Eight presses from the name field should visit the seven fields after it and end on
        // "确认".
        widgets(entry).DBEdit1->setFocus();
        for (int i = 0; i < 8; ++i) {
            press(entry.focusWidget(), Qt::Key_Return);
            visited << entry.focusWidget();
        }
        const QList<QWidget*> chain{widgets(entry).DBComboBox1->lineEdit(),
                                    widgets(entry).DBEdit2,
                                    widgets(entry).DBEdit3,
                                    widgets(entry).DBEdit4,
                                    widgets(entry).DBEdit5,
                                    widgets(entry).DBEdit6,
                                    widgets(entry).DBEdit7,
                                    widgets(entry).BitBtn1};
        QCOMPARE(visited.size(), chain.size());
        for (int i = 0; i < chain.size(); ++i) {
            // Focus may rest on the combo box itself or on a widget it hands focus to, so a
            // visited widget counts if either one is the other's focus proxy.
            QVERIFY2(visited[i] == chain[i] || visited[i]->focusProxy() == chain[i] ||
                         chain[i]->focusProxy() == visited[i] || visited[i] == widgets(entry).DBComboBox1,
                     qPrintable(QString::number(i)));
        }
        // The old address is selected first so that the typed characters replace it instead of
        // being added to it.
        widgets(entry).DBEdit5->selectAll();
        QTest::keyClicks(widgets(entry).DBEdit5, "new@b.cn");
        widgets(entry).BitBtn1->click();
        QVERIFY(!entry.isVisible());
        QCOMPARE(dm().db->selectValue("SELECT email FROM addrbook WHERE name='李四'").toString(), QString("new@b.cn"));
    }

    // Two scripted answers are queued, "no" then "yes". The toolbar delete is refused and keeps 5
    // rows; the grid's Delete key is accepted and leaves 4. Both times the same question is asked.
    void deletingAsksFirst()
    {
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.show();
        m_module->test.ui.answer({false, true});
        widgets(form).ToolButton3->click();
        QCOMPARE(m_module->count("addrbook"), 5);
        press(widgets(form).DBGridEh1, Qt::Key_Delete);
        QCOMPARE(m_module->count("addrbook"), 4);
        QCOMPARE(m_module->test.ui.texts(), QStringList(2, "你真的要删除本条记录吗？"));
    }

    void guestsCannotChangeAnything_data()
    {
        QTest::addColumn<bool>("notepad");
        QTest::newRow("address book") << false;
        QTest::newRow("notepad") << true;
    }

    // For a guest, 新增, 修改 and 删除 are disabled while 退出 stays enabled, and the grid takes no focus.
    // Insert, Delete and a double click on the grid must show no message, open no entry dialog,
    // leave the query in Browse and change no row count.
    void guestsCannotChangeAnything()
    {
        QFETCH(bool, notepad);
        Taddform entry(context());
        std::unique_ptr<OfficeListWindow> form;
        if (notepad) {
            form = std::make_unique<Tnoteform>(context("guest"));
        } else {
            form = std::make_unique<Tworkform>(context("guest"), entry);
        }
        form->show();
        for (QToolButton* button :
             {widgets(*form).ToolButton1, widgets(*form).ToolButton2, widgets(*form).ToolButton3}) {
            QVERIFY(!button->isEnabled());
        }
        QVERIFY(widgets(*form).ToolButton5->isEnabled());
        QCOMPARE(widgets(*form).DBGridEh1->focusPolicy(), Qt::NoFocus);
        // The grid's keys follow the buttons: no question, no new row, nothing deleted.
        press(widgets(*form).DBGridEh1, Qt::Key_Insert);
        press(widgets(*form).DBGridEh1, Qt::Key_Delete);
        widgets(*form).DBGridEh1->doubleClicked(widgets(*form).DBGridEh1->model()->index(0, 0));
        QVERIFY(m_module->test.ui.shown.isEmpty());
        QVERIFY(!entry.isVisible());
        engine::Query& query = notepad ? *dm().notequery : *dm().adbkquery;
        QCOMPARE(query.state(), engine::DatasetState::Browse);
        QCOMPARE(m_module->count(notepad ? "notepad" : "addrbook"), notepad ? 3 : 5);
        // Searching still works.
        widgets(*form).Edit1->setText(notepad ? "2026-12" : "张");
        QCOMPARE(query.rowCount(), 2);
    }

    void rightsFollowTheUserLoggedInNow()
    {
        // Each showing reads the right of the user logged in then.
        Taddform entry(context());
        // The window is built under admin, but the right is switched to guest before it is shown.
        // The buttons are disabled, which shows the right is read at show time and not at
        // construction.
        Tworkform book(context("admin"), entry);
        context("guest");
        book.show();
        QVERIFY(!widgets(book).ToolButton1->isEnabled());
        QCOMPARE(widgets(book).DBGridEh1->focusPolicy(), Qt::NoFocus);
        book.close();
        context("admin");
        book.show();
        QVERIFY(widgets(book).ToolButton1->isEnabled() && widgets(book).ToolButton2->isEnabled() &&
                widgets(book).ToolButton3->isEnabled());
        QVERIFY(widgets(book).DBGridEh1->focusPolicy() != Qt::NoFocus);

        // The notepad was built under guest but is shown under admin, so adding is allowed. While
        // a note is being added, reading the rights again leaves 新增 and 删除 disabled and
        // ToolButton2 enabled. Cancelling enables 新增 again.
        Tnoteform notes(context("guest"));
        context("admin");
        notes.show();
        widgets(notes).ToolButton1->click();
        notes.applyRights(); // read again while a note is being added
        QVERIFY(!widgets(notes).ToolButton1->isEnabled());
        QVERIFY(!widgets(notes).ToolButton3->isEnabled());
        QVERIFY(widgets(notes).ToolButton2->isEnabled());
        widgets(notes).BitBtn2->click();
        QVERIFY(widgets(notes).ToolButton1->isEnabled());
    }

    // 退出 also hides the entry dialog, stores nothing of the half-typed "未存" (still 5 rows) and
    // closes adbkquery. Showing the window again reopens the query.
    void closingClosesTheQuery()
    {
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.show();
        QVERIFY(dm().adbkquery->active());
        widgets(form).ToolButton1->click();
        type(widgets(entry).DBEdit1, "未存");
        widgets(form).ToolButton5->click(); // 退出
        QVERIFY(!form.isVisible());
        QVERIFY(!entry.isVisible());
        QVERIFY(!dm().adbkquery->active());
        QCOMPARE(m_module->count("addrbook"), 5);
        form.show(); // shown again with its search text
        QVERIFY(dm().adbkquery->active());
        press(widgets(form).Edit1, Qt::Key_Escape); // Esc leaves as "退出" does
        QVERIFY(!form.isVisible());
        QVERIFY(!dm().adbkquery->active());
    }

    void openingFailureIsReported()
    {
        // The data module is pointed at a file that does not exist before either window opens.
        // Each showing must then report the opening error once, which gives two identical
        // messages.
        dm().db->setFileName(m_module->file.folder() + "/missing.dat");
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.show();
        Tnoteform notes(context("admin"));
        notes.show();
        QCOMPARE(m_module->test.ui.texts(), QStringList(2, "打开数据库出错！"));
    }

    // The notepad starts in date search mode. "确认" stays disabled until a note is under way.
    void aNewNoteIsDatedToday()
    {
        Tnoteform form(context("admin"));
        QCOMPARE(widgets(form).ComboBox1->currentText(), QString("按日期查询"));
        form.show();
        QVERIFY(!widgets(form).BitBtn1->isEnabled());
        widgets(form).ToolButton1->click();
        QVERIFY(form.editing());
        // A new note takes today's date and puts focus on the sort field.
        QCOMPARE(widgets(form).DBDateEdit1->date(), QDate::currentDate());
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(widgets(form).DBEdit1));
        // While editing the list and the buttons that would lose the note are disabled.
        QVERIFY(!widgets(form).DBGridEh1->isEnabled());
        QVERIFY(!widgets(form).ToolButton1->isEnabled());
        QVERIFY(!widgets(form).ToolButton3->isEnabled());
        QVERIFY(widgets(form).BitBtn1->isEnabled());
        type(widgets(form).DBEdit1, "工作");
        // Enter moves from the sort field to the caption and then to the memo. "确认" stores the
        // note with today's date written as yyyy-MM-dd.
        press(widgets(form).DBEdit1, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(widgets(form).DBEdit2));
        type(widgets(form).DBEdit2, "新记事");
        press(widgets(form).DBEdit2, Qt::Key_Return);
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(widgets(form).DBMemo1));
        widgets(form).BitBtn1->click();
        QVERIFY(!form.editing());
        QVERIFY(widgets(form).DBGridEh1->isEnabled());
        QCOMPARE(dm().db->selectValue("SELECT date FROM notepad WHERE caption='新记事'").toString(),
                 QDate::currentDate().toString("yyyy-MM-dd"));
    }

    void anEditInProgressEndsWhenTheDatabaseFileChanges_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("compaction") << "compact";
        QTest::newRow("repair") << "repair";
    }

    // Both windows hold an unsaved edit when the database file is compacted or repaired. For
    // repair, the scripted file choice is the test database itself. Exactly one message is
    // expected, no half-typed row may be stored, and both queries must be open again afterwards.
    void anEditInProgressEndsWhenTheDatabaseFileChanges()
    {
        QFETCH(QString, change);
        Tnoteform notes(context("admin"));
        notes.show();
        Taddform entry(context());
        Tworkform addresses(context("admin"), entry);
        addresses.show();
        widgets(notes).ToolButton1->click();
        type(widgets(notes).DBEdit2, "写了一半");
        widgets(addresses).ToolButton1->click();
        type(widgets(entry).DBEdit1, "半个人");
        m_module->test.ui.clear();
        if (change == QLatin1String("compact")) {
            dm().compactdb();
        } else {
            m_module->test.ui.choose({m_module->file.path()});
            dm().repairdb(QString());
        }
        QCOMPARE(m_module->test.ui.texts().size(), 1);
        // Neither half-typed record was stored, and both lists are open again.
        QCOMPARE(m_module->count("notepad"), 3);
        QCOMPARE(m_module->count("addrbook"), 5);
        QVERIFY(dm().notequery->active() && dm().adbkquery->active());
        QVERIFY(!notes.editing());
        QVERIFY(!widgets(notes).BitBtn1->isEnabled());
        QVERIFY(!entry.isVisible());
        // The next typing changes no note: the fields are read-only until "新增" or "修改".
        const QStringList captions = column(*dm().notequery, "caption");
        // BitBtn1Click is called directly because the disabled button cannot be clicked. The
        // captions and the stored rows must stay the same, and the query must stay in Browse.
        widgets(notes).DBEdit2->setFocus();
        QTest::keyClicks(widgets(notes).DBEdit2, "ZZ");
        notes.BitBtn1Click();
        QCOMPARE(column(*dm().notequery, "caption"), captions);
        QCOMPARE(dm().db->selectValue("SELECT count(*) FROM notepad WHERE caption LIKE '%ZZ%'").toInt(), 0);
        QCOMPARE(dm().notequery->state(), engine::DatasetState::Browse);
    }

    // "取消" drops the new note, so the count stays at 3.
    void cancellingANewNoteLeavesNothing()
    {
        Tnoteform form(context("admin"));
        form.show();
        widgets(form).ToolButton1->click();
        type(widgets(form).DBEdit2, "不要");
        widgets(form).BitBtn2->click();
        QVERIFY(!form.editing());
        QCOMPARE(m_module->count("notepad"), 3);
        // Insert in the grid adds as "新增" does; Esc is "取消".
        press(widgets(form).DBGridEh1, Qt::Key_Insert);
        QVERIFY(form.adding());
        press(widgets(form).DBEdit1, Qt::Key_Escape);
        QVERIFY(!form.editing());
        QVERIFY(form.isVisible());
        QCOMPARE(m_module->count("notepad"), 3);
        // "确认" with no note under way does nothing.
        form.BitBtn1Click();
        QVERIFY(!form.editing());
    }

    void changingANote()
    {
        Tnoteform form(context("admin"));
        form.show();
        // Index 2 searches captions, so "体" leaves only 体检. Changing it puts focus on the memo,
        // and the appended text is saved onto the old comment.
        widgets(form).ComboBox1->setCurrentIndex(2);
        widgets(form).Edit1->setText("体");
        widgets(form).ToolButton2->click();
        QVERIFY(form.changing());
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(widgets(form).DBMemo1));
        widgets(form).DBMemo1->setFocus();
        type(widgets(form).DBMemo1, "和表");
        widgets(form).BitBtn1->click();
        QVERIFY(!form.changing());
        QCOMPARE(dm().db->selectValue("SELECT comments FROM notepad WHERE caption='体检'").toString(),
                 QString("带卡和表"));
    }

    void notesSearchedByDateTextAndSorted()
    {
        Tnoteform form(context("admin"));
        form.show();
        // The default date mode matches the text against the date, so "2026-12" finds the notes of
        // 2026-12-09 and 2026-12-05.
        widgets(form).Edit1->setText("2026-12");
        QCOMPARE(column(*dm().notequery, "caption"), (QStringList{"报表", "体检"})); // stored order: date DESC
        form.DBGridEh1TitleBtnClick(2);                                              // code point order: 体 before 报
        QCOMPARE(column(*dm().notequery, "caption"), (QStringList{"体检", "报表"}));
        form.DBGridEh1TitleBtnClick(2);
        QCOMPARE(column(*dm().notequery, "caption"), (QStringList{"报表", "体检"}));
    }

    void addressBookPrintsTheListAsItStands()
    {
        // PdfPrinting captures the preview as a PDF file instead of showing it.
        PdfPrinting printing(m_module->test.context);
        dm().db->execute("UPDATE addrbook SET phone1='010-1', phone2='010-2', call='010-3', comments='备注文字'"
                         " WHERE name='张三'");
        Taddform entry(context());
        Tworkform form(context("guest"), entry); // a guest prints as well
        form.show();
        widgets(form).Edit1->setText("张");
        // Column 0 is the name, so the printout follows that sort and not the stored order.
        form.DBGridEh1TitleBtnClick(0);
        widgets(form).ToolButton4->click();
        QCOMPARE(printing.previewed.size(), 1);
        const auto words = pdftext::words(printing.previewed.first());
        const QString page = pdftext::pageText(words, 1);
        for (const char* text : {"我的通讯录", "姓名", "性别", "家庭电话", "工作电话", "联系电话", "手机", "电子邮件",
                                 "张三", "男", "010-1", "010-2", "010-3", "139", "zs@a.cn", "张明远", "第1页"}) {
            QVERIFY2(pdftext::count(words, QString::fromUtf8(text)) >= 1, text);
        }
        // One rule of 37 "=" signs and the print date each appear exactly once on the single page.
        QCOMPARE(pdftext::count(words, QString(37, '=')), 1);
        QCOMPARE(pdftext::count(words, "打印日期：" + QDate::currentDate().toString("yyyy-MM-dd")), 1);
        // Only what the search left, in the chosen order (pinyin: zhang ming yuan before zhang san);
        // no QQ number, no comments.
        QVERIFY(pdftext::find(words, "张明远").box.top() < pdftext::find(words, "张三").box.top());
        QVERIFY(!page.contains("李四"));
        QVERIFY(!page.contains("1001"));
        QVERIFY(!page.contains("QQ"));
        QVERIFY(!page.contains("备注文字"));
        QCOMPARE(pdftext::pageCount(printing.previewed.first()), 1);
    }

    void longAddressBookRunsOverPages()
    {
        PdfPrinting printing(m_module->test.context);
        // The names get a two-digit number, 联系人00 to 联系人79. With the five entries already stored,
        // the 85 rows must run past one page.
        for (int i = 0; i < 80; ++i) {
            dm().db->execute(
                QStringLiteral("INSERT INTO addrbook(name) VALUES ('联系人%1')").arg(i, 2, 10, QChar('0')));
        }
        Taddform entry(context());
        Tworkform form(context("admin"), entry);
        form.show();
        widgets(form).ToolButton4->click();
        const auto words = pdftext::words(printing.previewed.first());
        const int pages = pdftext::pageCount(printing.previewed.first());
        QVERIFY(pages >= 2);
        // Page 2 repeats the column titles and numbers itself, but the title 我的通讯录 appears only on
        // page 1.
        QCOMPARE(pdftext::count(words, "我的通讯录", 2), 0);
        QCOMPARE(pdftext::count(words, "姓名", 2), 1); // the column titles head every page
        QCOMPARE(pdftext::count(words, "第2页", 2), 1);
    }

    void longValuesArePrintedWhole()
    {
        // An e-mail address far wider than its column and a note's title wider than the page: both
        // read back whole, inside the page's margins.
        constexpr double kPageRight = 210 / 25.4 * 96;
        const QString email = QStringLiteral("personnel.office.archive.keeper@example-company.com.cn");
        const QString caption =
            QStringLiteral("关于二〇二六年度职工人事档案集中整理与数字化归档工作的安排和有关事项的说明");
        dm().db->execute(QStringLiteral("INSERT INTO addrbook(name,email) VALUES ('长地址','%1')").arg(email));
        dm().db->execute(
            QStringLiteral("INSERT INTO notepad(date,sort,caption) VALUES ('2027-01-01','工作','%1')").arg(caption));
        PdfPrinting printing(m_module->test.context);
        Taddform entry(context());
        Tworkform book(context("admin"), entry);
        book.show();
        widgets(book).Edit1->setText("长地址");
        widgets(book).ToolButton4->click();
        Tnoteform notes(context("admin"));
        notes.show();
        widgets(notes).Edit1->setText("2027");
        widgets(notes).ToolButton4->click();
        QCOMPARE(printing.previewed.size(), 2);
        const auto listed = pdftext::words(printing.previewed[0]);
        QString read; // the address's lines, top to bottom
        // The words that are pieces of the address are joined in reading order. Together they must
        // rebuild the whole address, with nothing cut off.
        for (const auto& word : listed) {
            if (email.contains(word.text)) {
                read += word.text;
            }
        }
        QCOMPARE(read, email);
        const auto noted = pdftext::words(printing.previewed[1]);
        // The caption wraps over several lines, so spaces are removed from the page text before it
        // is searched.
        QVERIFY(pdftext::pageText(noted, 1).remove(u' ').contains(caption));
        for (const auto& words : {listed, noted}) {
            for (const auto& word : words) {
                QVERIFY2(word.box.right() <= kPageRight - 40, qPrintable(word.text));
            }
        }
    }

    void notepadPrintsOneNotePerPage()
    {
        // The date search leaves two notes, and each one is printed on its own page.
        PdfPrinting printing(m_module->test.context);
        Tnoteform form(context("admin"));
        form.show();
        widgets(form).Edit1->setText("2026-12");
        widgets(form).ToolButton4->click();
        const QString file = printing.previewed.first();
        QCOMPARE(pdftext::pageCount(file), 2);
        const auto words = pdftext::words(file);
        // Stored order: the newest first.
        const struct
        {
            const char* sort;
            const char* caption;
            const char* date;
            const char* text;
        } pages[] = {{"工作", "报表", "日期：2026-12-09", "月报"}, {"生活", "体检", "日期：2026-12-05", "带卡"}};
        for (int i = 0; i < 2; ++i) {
            const int number = i + 1;
            // Each page starts with the note's sort followed by " 之". Example: page 1 begins "工作
            // 之".
            QCOMPARE(pdftext::pageText(words, number).left(QString::fromUtf8(pages[i].sort).size() + 2),
                     QString::fromUtf8(pages[i].sort) + " 之");
            for (const char* text : {pages[i].caption, pages[i].date, pages[i].text}) {
                QVERIFY2(pdftext::count(words, QString::fromUtf8(text), number) == 1, text);
            }
            // Each page has exactly one rule of 26 "=" signs and its own page number.
            QCOMPARE(pdftext::count(words, QString(26, '='), number), 1);
            QCOMPARE(pdftext::count(words, QString("第%1页").arg(number), number), 1);
            // The date stands at the right, the title across the middle.
            const auto date = pdftext::find(words, QString::fromUtf8(pages[i].date), number);
            // The date must start right of x = 400, on the right half of the page.
            QVERIFY(date.box.left() > 400);
        }
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot. The
// class is declared in this .cpp file, so the moc output is included here.
QTEST_MAIN(TestOfficeWindows)
#include "test_officewindows.moc"
