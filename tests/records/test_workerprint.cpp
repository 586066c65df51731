/*
 * Drives the worker browser form through its preview and print buttons and checks what reaches
 * PdfPrinting. init builds a temporary database seeded with four persons and two history rows, an
 * ini file with one filter field, a scripted interaction, a fixed clock, and the window context
 * that the form and PdfPrinting share. Each test opens a fresh form with a login right, triggers a
 * button or menu entry, and reads the resulting PDF back as positioned words through pdftext.
 */
#include "data/dmunit.h"
#include "data/engine/query.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/tworkerform.h"
#include "report/report.h"
#include "support/pdfprinting.h"
#include "support/pdftext.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "support/workerview.h"

#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using pdftext::Word;

namespace {

// Only A001 and A003 have names beginning with 张, which the filter tests rely on; only A001 and
// A002 have a history row, so a detail print of A002 must not show A001's company.
const char* const kRows = "INSERT INTO person(ID,name,status) VALUES ('A001','张伟',1),('A002','李娜',1),"
                          " ('A003','张敏',1),('B001','王强',2);"
                          "INSERT INTO history(id,date1,company) VALUES ('A001','1998-07-01','第一机床厂'),"
                          " ('A002','2001-01-01','纺织厂');";

// Collects each action's text in menu order, so a whole menu compares as one string list.
QStringList entries(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << action->text();
    }
    return texts;
}

/// The person numbers on the pages of a printed document, one list per page.
QList<QStringList> idsByPage(const QString& pdf)
{
    const QList<Word> words = pdftext::words(pdf);
    // There is one empty list per page, indexed by word.page - 1, because pdftext numbers pages
    // from 1.
    QList<QStringList> pages(pdftext::pageCount(pdf));
    for (const Word& word : words) {
        // Only words shaped like the seeded person numbers count. A number repeated on a page is
        // kept once, in the order the words come.
        if (QRegularExpression(QStringLiteral("^[AB]00\\d$")).match(word.text).hasMatch() &&
            !pages[word.page - 1].contains(word.text)) {
            pages[word.page - 1] << word.text;
        }
    }
    return pages;
}

} // namespace

/// The browser's print buttons: enabled by page, their menus on the person page, and what each
/// entry sends to the preview or the printer.
class TestWorkerPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void buttonsByPageAndRight_data();
    void buttonsByPageAndRight();
    void menusOfThePersonPage();
    void menuEntriesPrintTheirRange_data();
    void menuEntriesPrintTheirRange();
    void detailPageButtonsPrintItsTable_data();
    void detailPageButtonsPrintItsTable();
    void noPrinter();

private:
    void open(const QString& right);

    // All members are created in init and released in cleanup, so every test function starts from
    // a new database, data module and form.
    std::unique_ptr<testdb::TempFile> m_file;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<ScriptedInteraction> m_seam;
    std::unique_ptr<WindowContext> m_context;
    std::unique_ptr<Tworkerform> m_form;
    std::unique_ptr<PdfPrinting> m_printing;
};

void TestWorkerPrint::initTestCase()
{
    // Font substitutes are installed once, before any report of any test is rendered.
    report::installFontSubstitutes();
}

void TestWorkerPrint::init()
{
    m_file = std::make_unique<testdb::TempFile>(QString::fromUtf8(kRows));
    paths::setAppPath(m_file->folder());
    QDir(m_file->folder()).mkpath("data");
    // The system ini has one filter item mapping the label to the name column, so field 0 chosen
    // in the range test filters by name.
    textfile::writeLines(paths::sysinifile(), {"[FilterItemList]", "姓名=name"});
    m_seam = std::make_unique<ScriptedInteraction>();
    m_dm = std::make_unique<Tdm>(*m_seam);
    m_dm->db->setFileName(m_file->path());
    // The fixed clock makes the print date predictable; the detail print test expects 2010-01-02
    // in the footer.
    m_dm->clock = [] { return QDateTime(QDate(2010, 1, 2), QTime(9, 0)); };
    m_context = std::make_unique<WindowContext>(*m_dm);
    m_printing = std::make_unique<PdfPrinting>(*m_context);
}

void TestWorkerPrint::cleanup()
{
    // Objects are released in reverse of their dependencies: the form and PdfPrinting refer to the
    // context, the context to the data module, and the data module to the interaction and the
    // database file.
    m_form.reset();
    m_printing.reset();
    m_context.reset();
    m_seam.reset();
    m_dm.reset();
    m_file.reset();
}

void TestWorkerPrint::open(const QString& right)
{
    // The right is set before the form is constructed, so the new form starts under it.
    m_dm->loginright = right;
    m_form = std::make_unique<Tworkerform>(*m_context);
    m_form->show();
}

void TestWorkerPrint::buttonsByPageAndRight_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("menus");
    // Page 0 is the person page and 8 the notes page. For both rights the buttons are enabled on
    // every page but notes, and only the person page gives them menus.
    QTest::newRow("admin, person page") << "admin" << 0 << true << true;
    QTest::newRow("admin, family") << "admin" << 1 << true << false;
    QTest::newRow("admin, redeployments") << "admin" << 7 << true << false;
    QTest::newRow("admin, notes") << "admin" << 8 << false << false;
    QTest::newRow("guest, person page") << "guest" << 0 << true << true;
    QTest::newRow("guest, contracts") << "guest" << 6 << true << false;
    QTest::newRow("guest, notes") << "guest" << 8 << false << false;
}

void TestWorkerPrint::buttonsByPageAndRight()
{
    QFETCH(QString, right);
    QFETCH(int, page);
    QFETCH(bool, enabled);
    QFETCH(bool, menus);
    open(right);
    m_form->setActivePage(8); // from the notes page back: enabling follows the page
    m_form->setActivePage(page);
    QCOMPARE(widgets(*m_form).previewButton->isEnabled(), enabled);
    QCOMPARE(widgets(*m_form).printButton->isEnabled(), enabled);
    QCOMPARE(widgets(*m_form).previewButton->menu() != nullptr, menus);
    QCOMPARE(widgets(*m_form).printButton->menu() != nullptr, menus);
}

void TestWorkerPrint::menusOfThePersonPage()
{
    open("admin");
    QCOMPARE(entries(widgets(*m_form).previewButton->menu()),
             (QStringList{"打印预览当前记录", "打印预览全部记录", "打印完整档案"}));
    QCOMPARE(entries(widgets(*m_form).printButton->menu()),
             (QStringList{"打印当前记录", "打印全部记录", "打印完整档案"}));
}

void TestWorkerPrint::menuEntriesPrintTheirRange_data()
{
    QTest::addColumn<bool>("toPrinter");
    QTest::addColumn<int>("entry");
    QTest::addColumn<QList<QStringList>>("pages");
    // The list is filtered to the persons named 张; A003 is current.
    const QList<QStringList> current{{"A003"}};
    const QList<QStringList> listed{{"A001"}, {"A003"}};
    for (bool toPrinter : {false, true}) {
        const char* where = toPrinter ? "print" : "preview";
        // Entry 0 (current) and entry 2 (archive) print only A003 on one page; entry 1 prints A001
        // and A003 on separate pages, with A002 and B001 absent.
        QTest::addRow("%s current", where) << toPrinter << 0 << current;
        QTest::addRow("%s all listed", where) << toPrinter << 1 << listed;
        QTest::addRow("%s archive", where) << toPrinter << 2 << current;
    }
}

void TestWorkerPrint::menuEntriesPrintTheirRange()
{
    QFETCH(bool, toPrinter);
    QFETCH(int, entry);
    QFETCH(QList<QStringList>, pages);
    open("guest");
    // Filtering by name with 张 narrows the list to A001 and A003 before A003 is made current.
    m_form->fieldChosen(0);
    m_form->valueChanged("张");
    testdb::moveToPerson(*m_dm->personquery, "A003");
    QMenu* menu = toPrinter ? widgets(*m_form).printButton->menu() : widgets(*m_form).previewButton->menu();
    menu->actions().at(entry)->trigger();
    const QStringList& sent = toPrinter ? m_printing->printed : m_printing->previewed;
    // Exactly one document must go to the chosen target and none to the other.
    QCOMPARE(sent.size(), 1);
    QCOMPARE((toPrinter ? m_printing->previewed : m_printing->printed).size(), 0);
    QCOMPARE(idsByPage(sent[0]), pages);
    // Printing the whole list must leave A003 as the current record.
    QCOMPARE(m_dm->personquery->field("id").asString(), QStringLiteral("A003"));
}

void TestWorkerPrint::detailPageButtonsPrintItsTable_data()
{
    QTest::addColumn<bool>("toPrinter");
    QTest::newRow("preview") << false;
    QTest::newRow("print") << true;
}

void TestWorkerPrint::detailPageButtonsPrintItsTable()
{
    QFETCH(bool, toPrinter);
    open("admin");
    testdb::moveToPerson(*m_dm->personquery, "A002");
    // Page 2 prints the work history table, where A002 has exactly one row.
    m_form->setActivePage(2);
    (toPrinter ? widgets(*m_form).printButton : widgets(*m_form).previewButton)->click();
    const QStringList& sent = toPrinter ? m_printing->printed : m_printing->previewed;
    QCOMPARE(sent.size(), 1);
    const QList<Word> words = pdftext::words(sent[0]);
    const QString text = pdftext::pageText(words, 1);
    // The first page's text starts with the current person's number and name plus the report
    // title, and ends with the clock's date.
    QVERIFY2(text.startsWith("编号: A002 姓名: 李娜 工作经历报表"), qPrintable(text));
    QVERIFY(text.endsWith("打印日期:2010-01-02"));
    // The current person's row only, under the headings.
    const Word date = pdftext::find(words, "2001-01-01");
    const Word company = pdftext::find(words, "纺织厂");
    QVERIFY(date.page == 1 && company.page == 1);
    // A vertical gap under 3 between date and company means they share one row, and that row must
    // lie below the heading.
    QVERIFY(qAbs(date.box.center().y() - company.box.center().y()) < 3);
    QVERIFY(date.box.top() > pdftext::find(words, "开始时间").box.bottom());
    // A001's company must be absent, since the table is limited to the current person.
    QVERIFY(!text.contains("第一机床厂"));
}

void TestWorkerPrint::noPrinter()
{
    ScriptedInteraction& ui = *m_seam;
    // With noPrinter set, each of the three print menu entries must report the same message, shown
    // with the Error kind.
    m_printing->noPrinter = true;
    open("admin");
    for (int entry = 0; entry < 3; ++entry) {
        widgets(*m_form).printButton->menu()->actions().at(entry)->trigger();
    }
    QCOMPARE(ui.texts(), QStringList(3, "请按装打印机！"));
    QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
    // A table has no handler of its own: the failure goes on to the default error display.
    ui.clear();
    // Page 1's table print has no handler of its own, so a different message reaches the
    // interaction.
    m_form->setActivePage(1);
    widgets(*m_form).printButton->click();
    QCOMPARE(ui.texts(), QStringList{"没有安装打印机"});
}

QTEST_MAIN(TestWorkerPrint)
#include "test_workerprint.moc"
