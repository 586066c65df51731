/*
 * Renders the person printouts to PDF and reads the words back with their page and box, to check
 * content and layout. Before each test, init builds a fresh temporary database from kRows, sets
 * the app path to its folder, opens a Tdm on it and moves to A001. cleanup drops the data module
 * before the file it uses. render writes a report with report::writePdf into m_out and extracts
 * its words. Other tests produce PDFs through roster-cli via clirun::run, or through the toolkit's
 * print preview. They check page counts, exit codes, messages, and that no file is left after a
 * failure.
 */
#include "data/dmunit.h"
#include "data/engine/query.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "records/personprint.h"
#include "report/printing.h"
#include "support/clirun.h"
#include "support/pdftext.h"
#include "support/testdb.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using pdftext::Word;
using report::Range;

namespace {

// A4 in units of 96 per inch: 210 mm / 25.4 × 96 ≈ 793.7 wide and 297 mm gives ≈ 1122.5 high. The
// margin is 2 cm, ≈ 75.6. Tests compare word boxes with these values within a few units.
constexpr double kPageWidth = 210 / 25.4 * 96;
constexpr double kPageHeight = 297 / 25.4 * 96;
constexpr double kMargin = 2 / 2.54 * 96;

// A001 has a row in every detail list, A002 in two of them, A003 in none; A"4 has a quote.
const char* const kRows =
    "INSERT INTO person(ID,name,status) VALUES ('A001','张伟',1),('A002','李娜',1),('A003','张敏',1),"
    " ('B001','王强',2),('A\"4','赵丽',1);"
    "INSERT INTO family(id,name,relation,date) VALUES ('A001','张父','父亲','1950-02-03'),"
    " ('A002','李母','母亲','1955-04-05');"
    "INSERT INTO history(id,date1,date2,company) VALUES ('A001','1998-07-01','2003-02-28','第一机床厂'),"
    " ('A002','2001-01-01',NULL,'纺织厂');"
    "INSERT INTO honor(id,sorts,date1,reason1) VALUES ('A001','嘉奖','2005-05-01','技术革新');"
    "INSERT INTO assess(id,tech,mode) VALUES ('A001','工程师','评审');"
    "INSERT INTO train(id,mode,subject) VALUES ('A001','脱产','焊接');"
    "INSERT INTO contracts(person_id,contract_no,name) VALUES ('A001','HT-01','劳动合同');"
    "INSERT INTO redeployments(person_id,date,category,from_value,to_value) VALUES"
    " ('A001','2006-01-01','部门','一车间','二车间');";

/// Prints the report from the toolkit's print preview into a PDF file, as a user does: the preview's
/// print button, then the print dialog (or, where the toolkit asks so, the file chooser) accepted
/// with the file.
void printToFileFromPreview(const report::Report& report, const QString& pdf)
{
    // preview() below blocks in its own modal loop. This zero timer is queued first, so it runs
    // inside that loop, where the active modal widget is the preview.
    QTimer::singleShot(0, [pdf] {
        auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        QVERIFY(preview != nullptr);
        preview->printer()->setOutputFormat(QPrinter::PdfFormat);
        preview->printer()->setOutputFileName(pdf);
        // This timer is queued before the print action fires, so it runs inside the dialog that
        // the trigger opens. It picks the file if that dialog is a file chooser, then accepts
        // whichever dialog is up.
        QTimer::singleShot(0, [pdf] {
            QWidget* asked = QApplication::activeModalWidget();
            if (auto* chooser = qobject_cast<QFileDialog*>(asked)) {
                chooser->selectFile(pdf);
            }
            if (auto* dialog = qobject_cast<QDialog*>(asked)) {
                dialog->accept();
            }
        });
        // The print button is found by its text "Print". If there is none, the preview is rejected
        // first so that preview() returns, and then QFAIL leaves the lambda.
        const QList<QAction*> actions = preview->findChildren<QAction*>();
        const auto print = std::find_if(actions.begin(), actions.end(),
                                        [](QAction* action) { return action->text() == QLatin1String("Print"); });
        if (print == actions.end()) {
            preview->reject();
            QFAIL("the preview has no print button");
        }
        (*print)->trigger();
    });
    report::toolkitPrinting().preview(report, nullptr);
}

/// The page on which a word stands first, 0 when it is nowhere.
int pageOf(const QList<Word>& words, const QString& text)
{
    // Returns the page of the first match in reading order, so a title printed on several pages
    // reports the earliest one.
    for (const Word& word : words) {
        if (word.text == text) {
            return word.page;
        }
    }
    return 0;
}

} // namespace

/// The printed tables of the detail pages, the whole archive of a person, and the card command
/// of roster-cli, rendered to PDF and read back.
class TestPersonPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void detailTableOfEachPage_data();
    void detailTableOfEachPage();
    void detailTableFrameAtItsPlaces();
    void aLongDetailValueIsPrintedWholeOverSeveralLines();
    void wholeArchiveListsOnlyTheNonEmptyTables_data();
    void wholeArchiveListsOnlyTheNonEmptyTables();
    void everyCardFollowedByItsOwnLists();
    void selectPersonFindsAnyStatus_data();
    void selectPersonFindsAnyStatus();
    void cliCardsOfTheSampleInstallation();
    void aCardReadsBackAsDrawn_data();
    void aCardReadsBackAsDrawn();
    void cliFailures_data();
    void cliFailures();

private:
    // Writes the report to the same print.pdf each time. When pages is given, it also receives the
    // PDF's page count.
    QList<Word> render(const report::Report& report, int* pages = nullptr);

    // Lives for the whole test object and collects every PDF the tests write.
    QTemporaryDir m_out;
    // Recreated for each test in init, so changes one test makes to the data never reach the next.
    std::unique_ptr<testdb::TempFile> m_file;
    interaction::ConsoleInteraction m_ui;
    // Declared after m_ui, which it is built on. cleanup resets it explicitly before m_file.
    std::unique_ptr<Tdm> m_dm;
};

void TestPersonPrint::initTestCase()
{
    // Runs once, before any test renders.
    report::installFontSubstitutes();
}

void TestPersonPrint::init()
{
    // The UPDATE and INSERT that some tests make are lost when the next test starts.
    m_file = std::make_unique<testdb::TempFile>(QString::fromUtf8(kRows));
    // The app path is the database's folder. The CLI runs get the same folder through --home, so
    // both routes read the same data.
    paths::setAppPath(m_file->folder());
    m_dm = std::make_unique<Tdm>(m_ui);
    m_dm->db->setFileName(m_file->path());
    m_dm->personquery->open();
    // Tests that do not move again print person A001, who has a row in every detail list.
    testdb::moveToPerson(*m_dm->personquery, "A001");
}

void TestPersonPrint::cleanup()
{
    // The data module goes first, while the file it opened still exists.
    m_dm.reset();
    m_file.reset();
}

QList<Word> TestPersonPrint::render(const report::Report& report, int* pages)
{
    const QString file = m_out.filePath(QStringLiteral("print.pdf"));
    report::writePdf(report, file);
    if (pages) {
        *pages = pdftext::pageCount(file);
    }
    return pdftext::words(file);
}

void TestPersonPrint::detailTableOfEachPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("1 family") << 1 << "家庭成员报表" << QStringList{"成员姓名", "与本人关系", "出生日期"}
                              << QStringList{"张父", "父亲", "1950-02-03"};
    QTest::newRow("2 history") << 2 << "工作经历报表" << QStringList{"开始时间", "结束时间", "工作单位"}
                               << QStringList{"1998-07-01", "2003-02-28", "第一机床厂"};
    QTest::newRow("3 honours") << 3 << "奖惩记录报表" << QStringList{"奖惩种类", "奖惩日期", "奖惩原因"}
                               << QStringList{"嘉奖", "2005-05-01", "技术革新"};
    QTest::newRow("4 titles") << 4 << "职称评定报表" << QStringList{"专业技术资格名", "取得方式"}
                              << QStringList{"工程师", "评审"};
    QTest::newRow("5 training") << 5 << "培训纪录报表" << QStringList{"培训方式", "所学专业"}
                                << QStringList{"脱产", "焊接"};
    QTest::newRow("6 contracts") << 6 << "合同" << QStringList{"合同编号", "合同名称"}
                                 << QStringList{"HT-01", "劳动合同"};
    QTest::newRow("7 redeployments") << 7 << "调动记录报表" << QStringList{"日期", "类别", "调动前", "调动后"}
                                     << QStringList{"2006-01-01", "部门", "一车间", "二车间"};
}

void TestPersonPrint::detailTableOfEachPage()
{
    QFETCH(int, page);
    QFETCH(QString, title);
    QFETCH(QStringList, headings);
    QFETCH(QStringList, cells);
    // selectdetail loads that page's detail query before shownRows reads it. The fixed date keeps
    // the footer text predictable.
    m_dm->selectdetail(page);
    const auto table = personprint::detailTable(
        page, "A001", "张伟", personprint::shownRows(*m_dm->detailQuery(page), page), QDate(2009, 1, 2));
    int pages = 0;
    const QList<Word> words = render(*table, &pages);
    QCOMPARE(pages, 1);
    QCOMPARE(pdftext::count(words, title), 1);
    // Headings and cells stand left to right in the grid's order, the cells under the headings.
    double x = 0;
    for (const QString& heading : headings) {
        const Word word = pdftext::find(words, heading);
        QVERIFY2(word.page == 1 && word.box.left() > x, qPrintable(heading));
        x = word.box.left();
    }
    const double headingBottom = pdftext::find(words, headings.first()).box.bottom();
    x = 0;
    for (const QString& cell : cells) {
        const Word word = pdftext::find(words, cell);
        QVERIFY2(word.page == 1 && word.box.left() > x && word.box.top() > headingBottom, qPrintable(cell));
        x = word.box.left();
    }
}

void TestPersonPrint::detailTableFrameAtItsPlaces()
{
    m_dm->selectdetail(2);
    const auto table =
        personprint::detailTable(2, "A001", "张伟", personprint::shownRows(*m_dm->histquery, 2), QDate(2009, 1, 2));
    const QList<Word> words = render(*table);
    // The page text starts with the header, the title and a rule of 29 '=' characters.
    QVERIFY(pdftext::pageText(words, 1).startsWith(QStringLiteral("编号: A001 姓名: 张伟 工作经历报表 ") +
                                                   QString(29, u'=')));

    const Word header = pdftext::find(words, "编号:");
    // The header must be within 2 units of the left margin (≈ 75.6) and within 4 of the top
    // margin.
    QVERIFY(qAbs(header.box.left() - kMargin) < 2);
    QVERIFY(qAbs(header.box.top() - kMargin) < 4);
    const Word title = pdftext::find(words, "工作经历报表");
    // The title is centred: its centre must be within 3 units of 793.7 / 2 ≈ 396.9.
    QVERIFY(qAbs(title.box.center().x() - kPageWidth / 2) < 3);
    QVERIFY(title.box.height() > header.box.height() * 1.4); // 15 pt against 9 pt
    QCOMPARE(pdftext::find(words, QString(29, u'=')).page, 1);
    const Word footer = pdftext::find(words, "打印日期:2009-01-02");
    QCOMPARE(footer.page, 1);
    // The footer is aligned to the bottom-right corner of the margins: right edge at ≈ 793.7 −
    // 75.6 = 718.1, bottom at ≈ 1122.5 − 75.6 = 1046.9.
    QVERIFY(qAbs(footer.box.right() - (kPageWidth - kMargin)) < 3);
    QVERIFY(qAbs(footer.box.bottom() - (kPageHeight - kMargin)) < 5);
    QCOMPARE(footer.box.height(), header.box.height());
    // The first column stands at the left margin at its screen width of 80.
    QVERIFY(qAbs(pdftext::find(words, "开始时间").box.center().x() - (kMargin + 40)) < 2);
    QVERIFY(qAbs(pdftext::find(words, "结束时间").box.center().x() - (kMargin + 120)) < 2);
}

void TestPersonPrint::aLongDetailValueIsPrintedWholeOverSeveralLines()
{
    // 工作单位 is 70 wide on screen and on paper: the name runs over three lines of that column.
    const QString company = QStringLiteral("中国电子技术标准化研究院");
    // Only A002's history row changes. A001's rows stay as in kRows.
    m_dm->db->execute(QStringLiteral("UPDATE history SET company = \"%1\" WHERE id = \"A002\"").arg(company));
    const auto table =
        personprint::detailTable(2, "A002", "李娜", personprint::personRows(*m_dm, 2, "A002"), QDate(2009, 1, 2));
    const QList<Word> words = render(*table);
    // The third column starts after two columns of 80, at margin + 160, and is 70 wide. Words
    // centred in that band below the heading are its cells.
    const double left = kMargin + 160;
    const double headingBottom = pdftext::find(words, "工作单位").box.bottom();
    QString read;
    int lines = 0;
    for (const Word& word : words) {
        if (word.page == 1 && word.box.top() > headingBottom && word.box.center().x() > left &&
            word.box.center().x() < left + 70) {
            QVERIFY2(word.box.left() >= left && word.box.right() <= left + 70, qPrintable(word.text));
            // The words are joined in reading order. Matching the whole name proves that no
            // character is lost and that the pieces come top to bottom.
            read += word.text;
            ++lines;
        }
    }
    QCOMPARE(read, company);
    // Each piece is one word, so two or more words means the value wrapped instead of being cut or
    // widened.
    QVERIFY(lines >= 2);
}

void TestPersonPrint::wholeArchiveListsOnlyTheNonEmptyTables_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("every list") << "A001" << QStringList{"家庭成员报表", "工作经历报表", "奖惩记录报表", "职称评定报表",
                                                         "培训纪录报表", "合同",         "调动记录报表"};
    QTest::newRow("two lists") << "A002" << QStringList{"家庭成员报表", "工作经历报表"};
    QTest::newRow("no lists") << "A003" << QStringList{};
}

void TestPersonPrint::wholeArchiveListsOnlyTheNonEmptyTables()
{
    QFETCH(QString, id);
    QFETCH(QStringList, titles);
    testdb::moveToPerson(*m_dm->personquery, id);
    int pages = 0;
    // With the last argument true, the card on page 1 is followed by one page for each non-empty
    // detail list, in the order of titles. For A003 that is the card alone.
    const QList<Word> words = render(*personprint::cards(*m_dm, Range::Current, QDate(2009, 1, 2), true), &pages);
    QCOMPARE(pages, 1 + titles.size());
    QCOMPARE(pageOf(words, "职工人事档案报表"), 1);
    for (int i = 0; i < titles.size(); ++i) {
        QCOMPARE(pageOf(words, titles[i]), i + 2);
        QCOMPARE(pdftext::find(words, id, i + 2).page, i + 2); // the header names the person
    }
}

void TestPersonPrint::everyCardFollowedByItsOwnLists()
{
    // The where macro limits the person query to A002 and A003. The query is closed and reopened
    // so that the new condition applies.
    m_dm->personquery->setMacro("where", "WHERE ID IN (\"A002\", \"A003\")");
    m_dm->personquery->close();
    m_dm->personquery->open();
    int pages = 0;
    const QList<Word> words = render(*personprint::cards(*m_dm, Range::All, QDate(2009, 1, 2), true), &pages);
    // The expected 4 pages are A002's card and its two lists, then A003's card alone.
    QCOMPARE(pages, 4);
    const QStringList expected{"A002 职工人事档案报表", "A002 家庭成员报表 李母", "A002 工作经历报表 纺织厂",
                               "A003 职工人事档案报表"};
    for (int page = 1; page <= 4; ++page) {
        const QString text = pdftext::pageText(words, page);
        for (const QString& part : expected[page - 1].split(u' ')) {
            QVERIFY2(text.contains(part), qPrintable(QStringLiteral("page %1: %2").arg(page).arg(text)));
        }
        // No page shows the other person: pages 1 to 3 lack A003 and page 4 lacks A002.
        QVERIFY(!text.contains(page < 4 ? "A003" : "A002"));
    }
    // Page numbers run on across persons, so page 4 carries "第4页" once.
    QCOMPARE(pdftext::count(words, "第4页", 4), 1);
}

void TestPersonPrint::selectPersonFindsAnyStatus_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("found");
    QTest::newRow("on the job") << "A002" << 1;
    QTest::newRow("departed") << "B001" << 1;
    // A number containing a double quote must still be found, and "A00" must not match A001 or
    // A002 as a prefix.
    QTest::newRow("quote in the number") << "A\"4" << 1;
    QTest::newRow("unknown") << "Z999" << 0;
    QTest::newRow("no prefix match") << "A00" << 0;
}

void TestPersonPrint::selectPersonFindsAnyStatus()
{
    QFETCH(QString, id);
    QFETCH(int, found);
    personprint::selectPerson(*m_dm->personquery, id);
    QCOMPARE(m_dm->personquery->rowCount(), found);
    if (found) {
        QCOMPARE(m_dm->personquery->field("id").asString(), id);
    }
}

void TestPersonPrint::cliCardsOfTheSampleInstallation()
{
    testdb::TempFile sample({}, true);
    engine::Database db;
    db.open(sample.path());
    // Only persons with status 1 are counted. card --all is expected to give exactly one page for
    // each of them.
    const int onTheJob = db.selectValue("SELECT count(*) FROM person WHERE status = 1").toInt();
    const QString firstId = db.selectValue("SELECT ID FROM person WHERE status = 1 ORDER BY ID").toString();
    db.close();
    // With a single person on the job, the page count would not show that all of them were
    // printed.
    QVERIFY(onTheJob > 1);

    const QString all = m_out.filePath("all.pdf");
    clirun::Result r = clirun::run({"card", "--all", "--pdf", all, "--home", sample.folder()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(pdftext::pageCount(all), onTheJob);
    const QList<Word> words = pdftext::words(all);
    // The first person's number is expected twice on page 1.
    QCOMPARE(pdftext::count(words, firstId, 1), 2);

    const QString one = m_out.filePath("one.pdf");
    r = clirun::run({"card", "--id", firstId, "--full", "--pdf", one, "--home", sample.folder()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(pdftext::pageCount(one) > 1);
    // With --full, the first detail list follows the card on page 2.
    QCOMPARE(pageOf(pdftext::words(one), "家庭成员报表"), 2);
}

void TestPersonPrint::aCardReadsBackAsDrawn_data()
{
    QTest::addColumn<bool>("fromPreview");
    QTest::newRow("roster-cli card --pdf") << false;
    QTest::newRow("print preview to a file") << true;
}

void TestPersonPrint::aCardReadsBackAsDrawn()
{
    QFETCH(bool, fromPreview);
    // 黄, 工 and 页 share their glyphs with radicals in the CJK faces; 𠮷 lies beyond U+FFFF.
    m_dm->db->execute("INSERT INTO person(ID,name,status,addr) VALUES ('H001','黄晓明',1,'吉林市𠮷野街')");
    const QString pdf = m_out.filePath(QStringLiteral("card-%1.pdf").arg(fromPreview));
    if (fromPreview) {
        // selectPerson narrows the query to H001, so printing Range::All gives the same single
        // card as --id H001 on the CLI route.
        personprint::selectPerson(*m_dm->personquery, "H001");
        printToFileFromPreview(*personprint::cards(*m_dm, Range::All, QDate(2026, 1, 2), false), pdf);
    } else {
        // The CLI reads the same temporary database, including the H001 row inserted above.
        const clirun::Result r = clirun::run({"card", "--id", "H001", "--pdf", pdf, "--home", m_file->folder()});
        QCOMPARE(r.exitCode, 0);
    }
    const QList<Word> words = pdftext::words(pdf);
    QCOMPARE(pdftext::pageCount(pdf), 1);
    for (const QString& text : QStringList{"职工人事档案报表", "工号", "黄晓明", "第1页", "吉林市𠮷野街"}) {
        // Each text must be read back exactly once. On failure, the message shows the whole page
        // text.
        QVERIFY2(pdftext::count(words, text) == 1, qPrintable(pdftext::pageText(words, 1)));
    }
}

void TestPersonPrint::cliFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    // An unknown number exits with 1. Usage errors (no range, both ranges, an unknown option) exit
    // with 2.
    QTest::newRow("unknown number") << QStringList{"--id", "Z999"} << 1 << "没有工号为“Z999”的人员";
    QTest::newRow("no range") << QStringList{} << 2 << "用法：roster-cli card";
    QTest::newRow("both ranges") << QStringList{"--id", "A001", "--all"} << 2 << "用法：roster-cli card";
    QTest::newRow("unknown option") << QStringList{"--all", "--colour"} << 2 << "未知的参数 --colour";
}

void TestPersonPrint::cliFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    const QString pdf = m_out.filePath("failed.pdf");
    // The fixed arguments come first and each row's arguments are appended.
    const clirun::Result r = clirun::run(QStringList{"card", "--pdf", pdf, "--home", m_file->folder()} + arguments);
    QCOMPARE(r.exitCode, exitCode);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A failed run must not leave a PDF behind.
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestPersonPrint)
#include "test_personprint.moc"
