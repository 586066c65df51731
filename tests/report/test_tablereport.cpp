/*
 * Renders TableReport objects to PDF and checks where the frame, headings and cells land, using
 * words read back with the pdftext helper. Each word carries its page and its box in 96-per-inch
 * units, so positions are compared with A4 page and margin sizes within a few units. render writes
 * every report to the same file in the temporary folder and can also return the page count. The
 * cases cover the placement of the detail frame, a list-style frame, rows running over many pages,
 * columns too wide for one page, wrapping inside narrow columns, an empty table and an unwritable
 * path.
 */
#include "platform/errors.h"
#include "report/tablereport.h"
#include "support/pdftext.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using pdftext::Word;
using report::TableColumn;
using report::TableFrame;
using report::TableReport;
using report::TableRows;

namespace {

// 210 mm at 96 units per inch is about 793.7 units; the height below is about 1122.5, and the 2 cm
// margin is about 75.6.
constexpr double kPageWidth = 210 / 25.4 * 96;
constexpr double kPageHeight = 297 / 25.4 * 96;
constexpr double kMargin = 2 / 2.54 * 96;

TableFrame detailFrame()
{
    TableFrame frame;
    frame.title = QStringLiteral("测试报表");
    // The rule is drawn as 29 '=' signs and reads back as a single word of that length.
    frame.ruleLength = 29;
    frame.headerLeft = QStringLiteral("编号: A1    姓名: 张三");
    // PageToken is replaced on each page by its number, so page 1 reads back as the word found on
    // page 1 below.
    frame.footerCentre = QStringLiteral("第") + report::PageToken + QStringLiteral("页");
    frame.footerRight = QStringLiteral("打印日期:2026-01-02");
    return frame;
}

QList<QStringList> numberedRows(int count, int columns)
{
    QList<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) {
            // Row numbers are padded to three digits, so row 7, column 0 gives "r007c0"; the
            // pagination test rebuilds the same form to check order.
            row << QStringLiteral("r%1c%2").arg(r, 3, 10, QLatin1Char('0')).arg(c);
        }
        rows << row;
    }
    return rows;
}

} // namespace

class TestTableReport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frameAndColumnsAtTheirPlaces();
    void listFrameWithDateAtTheRight();
    void rowsRunOverPagesWithTheFrameOnEach();
    void columnsWiderThanThePageContinueOnLaterPages();
    void aLongValueWrapsWithinItsColumnAndTheRowGrows();
    void anEmptyTableStillPrintsItsTitleAndHeadings();
    void anUnwritableFileFailsAndLeavesNothing();

private:
    QList<Word> render(const TableReport& table, int* pages = nullptr);

    QTemporaryDir m_dir;
};

void TestTableReport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    report::installFontSubstitutes();
}

QList<Word> TestTableReport::render(const TableReport& table, int* pages)
{
    // Every call writes the same file, so each render replaces the previous test's PDF.
    const QString file = m_dir.filePath(QStringLiteral("table.pdf"));
    report::writePdf(table, file);
    if (pages) {
        *pages = pdftext::pageCount(file);
    }
    return pdftext::words(file);
}

void TestTableReport::frameAndColumnsAtTheirPlaces()
{
    const TableReport table(detailFrame(),
                            {{QStringLiteral("甲"), 60}, {QStringLiteral("乙"), 100}, {QStringLiteral("丙"), 80}},
                            TableRows::fromList({{"a1", "b1", "c1"}, {"a2", "b2", "c2"}}));
    int pages = 0;
    const QList<Word> words = render(table, &pages);
    QCOMPARE(pages, 1);

    const Word title = pdftext::find(words, QStringLiteral("测试报表"));
    QVERIFY(title.page == 1);
    QVERIFY(qAbs(title.box.center().x() - kPageWidth / 2) < 3);
    const Word rule = pdftext::find(words, QString(29, u'='));
    QVERIFY(rule.page == 1);
    QVERIFY(rule.box.top() > title.box.top());

    const Word header = pdftext::find(words, QStringLiteral("编号:"));
    QVERIFY(qAbs(header.box.left() - kMargin) < 2);
    QVERIFY(qAbs(header.box.top() - kMargin) < 4);
    QVERIFY(header.box.bottom() < title.box.top());
    // The page text starts with the header and then the title, showing that the header is drawn
    // above the title in reading order.
    QVERIFY(pdftext::pageText(words, 1).startsWith(QStringLiteral("编号: A1 姓名: 张三 测试报表")));

    const Word footer = pdftext::find(words, QStringLiteral("打印日期:2026-01-02"));
    QVERIFY(qAbs(footer.box.right() - (kPageWidth - kMargin)) < 3);
    QVERIFY(qAbs(footer.box.bottom() - (kPageHeight - kMargin)) < 5);
    const Word pageNumber = pdftext::find(words, QStringLiteral("第1页"));
    QVERIFY(qAbs(pageNumber.box.center().x() - kPageWidth / 2) < 3);

    // Column titles centred over their columns, cells at the columns' left edges.
    const double left[] = {kMargin, kMargin + 60, kMargin + 160};
    const double width[] = {60, 100, 80};
    const QString titles[] = {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")};
    for (int c = 0; c < 3; ++c) {
        const Word heading = pdftext::find(words, titles[c]);
        QVERIFY2(qAbs(heading.box.center().x() - (left[c] + width[c] / 2)) < 2, qPrintable(titles[c]));
        QVERIFY(heading.box.top() > rule.box.bottom());
        const Word first = pdftext::find(words, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(1));
        const Word second = pdftext::find(words, QStringLiteral("%1%2").arg(QChar(u'a' + c)).arg(2));
        // Cell text starts 3 units inside its column's left edge, with 2 units of tolerance.
        QVERIFY(qAbs(first.box.left() - (left[c] + 3)) < 2);
        QVERIFY(first.box.top() > heading.box.bottom());
        QVERIFY(second.box.top() > first.box.bottom());
    }
}

void TestTableReport::listFrameWithDateAtTheRight()
{
    // The frame of a list: a brush-style title with a longer rule, the date at the top right of
    // every page, a note under the title, the page number centred at the bottom.
    TableFrame frame;
    frame.title = QStringLiteral("我的通讯录");
    frame.titleFamily = QStringLiteral("隶书");
    frame.titlePoints = 22;
    frame.ruleLength = 37;
    frame.headerRight = QStringLiteral("打印日期：2026-01-02");
    frame.note = QStringLiteral("共3人");
    frame.footerCentre = QStringLiteral("第") + report::PageToken + QStringLiteral("页");
    const TableReport table(frame, {{QStringLiteral("姓名"), 80}}, TableRows::fromList({{"张三"}, {"李四"}}));
    const QList<Word> words = render(table);
    const Word title = pdftext::find(words, QStringLiteral("我的通讯录"));
    QVERIFY(qAbs(title.box.center().x() - kPageWidth / 2) < 3);
    // 22 pt at 96 dpi is about 29.3 units, so a box taller than 25 shows the title size was used.
    QVERIFY(title.box.height() > 25); // 22 pt
    const Word rule = pdftext::find(words, QString(37, u'='));
    // The rule may overlap the title box by up to 2 units and still count as below it.
    QVERIFY(rule.box.top() >= title.box.bottom() - 2);
    const Word date = pdftext::find(words, QStringLiteral("打印日期：2026-01-02"));
    QVERIFY(qAbs(date.box.right() - (kPageWidth - kMargin)) < 3);
    QVERIFY(date.box.bottom() < title.box.top());
    const Word note = pdftext::find(words, QStringLiteral("共3人"));
    QVERIFY(qAbs(note.box.right() - (kPageWidth - kMargin)) < 3);
    QVERIFY(note.box.top() >= rule.box.bottom() - 2);
    QVERIFY(note.box.bottom() < pdftext::find(words, QStringLiteral("姓名")).box.top());
    const Word page = pdftext::find(words, QStringLiteral("第1页"));
    QVERIFY(qAbs(page.box.center().x() - kPageWidth / 2) < 3);
    QVERIFY(qAbs(page.box.bottom() - (kPageHeight - kMargin)) < 5);
}

void TestTableReport::rowsRunOverPagesWithTheFrameOnEach()
{
    const int rowCount = 120;
    TableFrame frame = detailFrame();
    const TableReport table(frame, {{QStringLiteral("编号"), 90}}, TableRows::fromList(numberedRows(rowCount, 1)));
    int pages = 0;
    const QList<Word> words = render(table, &pages);
    QVERIFY(pages >= 3);

    int next = 0;
    for (int page = 1; page <= pages; ++page) {
        // The column heading and the header label differ only by the colon, so each is counted
        // separately: once on every page, while the title appears only on page 1.
        QCOMPARE(pdftext::count(words, QStringLiteral("编号"), page), 1);
        QCOMPARE(pdftext::count(words, QStringLiteral("编号:"), page), 1);
        QCOMPARE(pdftext::count(words, QStringLiteral("测试报表"), page), page == 1 ? 1 : 0);
        const Word footer = pdftext::find(words, QStringLiteral("打印日期:2026-01-02"), page);
        QCOMPARE(footer.page, page);
        QCOMPARE(pdftext::count(words, QStringLiteral("第%1页").arg(page), page), 1);
        for (const Word& word : words) {
            if (word.page == page && word.text.startsWith(u'r')) {
                // Every row once, in order, above the footer.
                QCOMPARE(word.text, QStringLiteral("r%1c0").arg(next, 3, 10, QLatin1Char('0')));
                QVERIFY(word.box.bottom() < footer.box.top());
                ++next;
            }
        }
    }
    QCOMPARE(next, rowCount);
}

void TestTableReport::columnsWiderThanThePageContinueOnLaterPages()
{
    QList<TableColumn> columns;
    // Twelve columns of 100 need 1200 units, while the page body is about 642.5 units wide, so the
    // columns must go on to later pages.
    for (int c = 0; c < 12; ++c) {
        columns.append({QStringLiteral("列%1").arg(c), 100});
    }
    const TableReport table(detailFrame(), columns, TableRows::fromList(numberedRows(3, 12)));
    int pages = 0;
    const QList<Word> words = render(table, &pages);
    QVERIFY(pages >= 2);
    for (int c = 0; c < 12; ++c) {
        int headings = 0;
        for (int page = 1; page <= pages; ++page) {
            headings += pdftext::count(words, QStringLiteral("列%1").arg(c), page);
            for (const Word& word : words) {
                if (word.page == page && word.text == QStringLiteral("列%1").arg(c)) {
                    // No heading may end past the right margin, allowing 1 unit for rounding.
                    QVERIFY(word.box.right() <= kPageWidth - kMargin + 1);
                }
            }
        }
        // Each heading is printed exactly once across all pages, so the overflowing columns are
        // moved rather than repeated.
        QCOMPARE(headings, 1);
        for (int r = 0; r < 3; ++r) {
            const QString cell = QStringLiteral("r%1c%2").arg(r, 3, 10, QLatin1Char('0')).arg(c);
            QVERIFY2(std::any_of(words.begin(), words.end(), [&](const Word& w) { return w.text == cell; }),
                     qPrintable(cell));
        }
    }
}

void TestTableReport::aLongValueWrapsWithinItsColumnAndTheRowGrows()
{
    // Columns as narrow as a screen grid's; the values are read back whole, line after line inside
    // their column, in type no smaller than 8 pt, and the next row starts under the tallest cell.
    const QString name = QStringLiteral("中国电子技术标准化研究院");
    const QString number = QStringLiteral("110101197501011234");
    const QString company = QStringLiteral("杭州某软件有限公司");
    // Twelve ideographs cannot fit in 56 units, and neither can 18 digits in 60, so both must
    // wrap; the company name may fit in 100, hence only one line is required for the third column.
    const double widths[] = {56, 60, 100};
    const TableReport table(detailFrame(),
                            {{QStringLiteral("单位"), widths[0]},
                             {QStringLiteral("身份证号"), widths[1]},
                             {QStringLiteral("公司"), widths[2]}},
                            TableRows::fromList({{name, number, company}, {"next", "x", "y"}}));
    const QList<Word> words = render(table);
    const Word next = pdftext::find(words, QStringLiteral("next"));
    QCOMPARE(next.page, 1);
    const QString values[] = {name, number, company};
    double left = kMargin;
    for (int c = 0; c < 3; ++c) {
        QString read;
        int lines = 0;
        for (const Word& word : words) {
            // A word belongs to a column when its box centre lies strictly between the column's
            // edges.
            const bool inColumn = word.box.center().x() > left && word.box.center().x() < left + widths[c];
            // Only page-1 words between the bottom of the heading row and the top of the next row
            // are counted, which isolates the first row's cells.
            if (word.page != 1 || !inColumn ||
                word.box.top() < pdftext::find(words, QStringLiteral("单位")).box.bottom() ||
                word.box.top() >= next.box.top()) {
                continue;
            }
            QVERIFY2(word.box.left() >= left && word.box.right() <= left + widths[c], qPrintable(word.text));
            // 8 pt is about 10.7 units; the 0.9 factor allows for glyph boxes drawn slightly
            // tighter than the type size.
            QVERIFY2(word.box.height() >= 8 / 72.0 * 96 * 0.9, qPrintable(word.text)); // 8 pt at least
            read += word.text;
            ++lines;
        }
        // The words joined in reading order must give back the whole value, so wrapping neither
        // dropped nor reordered characters.
        QCOMPARE(read, values[c]);
        QVERIFY2(lines >= (c == 2 ? 1 : 2), qPrintable(values[c]));
        left += widths[c];
    }
}

void TestTableReport::anEmptyTableStillPrintsItsTitleAndHeadings()
{
    const TableReport table(detailFrame(), {{QStringLiteral("姓名"), 80}}, TableRows::fromList({}));
    int pages = 0;
    const QList<Word> words = render(table, &pages);
    QCOMPARE(pages, 1);
    // The whole page-1 text is fixed: header, title, rule, the single heading and the footer, with
    // no row between them.
    QCOMPARE(
        pdftext::pageText(words, 1),
        QStringLiteral("编号: A1 姓名: 张三 测试报表 ============================= 姓名 第1页 打印日期:2026-01-02"));
}

void TestTableReport::anUnwritableFileFailsAndLeavesNothing()
{
    const TableReport table(detailFrame(), {{QStringLiteral("姓名"), 80}}, TableRows::fromList({}));
    // The parent folders of this path do not exist, so the write cannot succeed.
    const QString file = m_dir.filePath(QStringLiteral("missing/folder/table.pdf"));
    QVERIFY_THROWS_EXCEPTION(FileError, report::writePdf(table, file));
    // After the FileError, no partial file may be left at the path.
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestTableReport)
#include "test_tablereport.moc"
