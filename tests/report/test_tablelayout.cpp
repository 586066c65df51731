/*
 * Tests the table-layout helpers wrapLines and contentWidths against exact expected results.
 * fixedMeasure gives every character a fixed width, so each break and width can be worked out by
 * hand. The wrapLines cases cover text that fits, empty text, runs of ideographs, digit runs,
 * blanks, explicit line breaks, a width narrower than one character and surrogate pairs. Each
 * wrapped result is also checked to fit its width and to lose nothing but whitespace. The
 * contentWidths cases pass design widths, needed widths and an available width, and compare each
 * column to within 1e-9.
 */
#include "report/tablelayout.h"

#include <QRegularExpression>
#include <QtTest>

using report::contentWidths;
using report::wrapLines;

namespace {

/// Ideographs 12 units wide (宋体 9 pt at 96 dpi), everything else 6.
double fixedMeasure(const QString& text)
{
    double width = 0;
    for (const QChar c : text) {
        // Any UTF-16 unit at or above 0x2E80 counts 12, radicals and surrogate halves included, so
        // a pair beyond U+FFFF measures 24; for example, two ideographs measure 24 and eleven
        // digits measure 66.
        width += c.unicode() >= 0x2E80 ? 12 : 6;
    }
    return width;
}

} // namespace

class TestTableLayout : public QObject
{
    Q_OBJECT

private slots:
    void aValueWiderThanItsColumnWrapsWhole_data();
    void aValueWiderThanItsColumnWrapsWhole();
    void columnsSizedFromContent_data();
    void columnsSizedFromContent();
};

void TestTableLayout::aValueWiderThanItsColumnWrapsWhole_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("fits") << QStringLiteral("张三") << 60.0 << QStringList{"张三"};
    QTest::newRow("empty") << QString() << 60.0 << QStringList{""};
    // A width of 60 holds five 12-unit ideographs, so the 12 characters split into lines of 5, 5
    // and 2.
    QTest::newRow("long name") << QStringLiteral("中国电子技术标准化研究院") << 60.0
                               << QStringList{"中国电子技", "术标准化研", "究院"};
    // A width of 96 holds exactly eight ideographs, which leaves the ninth alone on a second line.
    QTest::newRow("one character short") << QStringLiteral("杭州某软件有限公司") << 96.0
                                         << QStringList{"杭州某软件有限公", "司"};
    // Digits are 6 units each, so 60 holds ten of them; the 18 digits split into 10 and 8.
    QTest::newRow("18-digit number") << QStringLiteral("110101197501011234") << 60.0
                                     << QStringList{"1101011975", "01011234"};
    // The two ideographs (24) and the eleven digits (66) together exceed 72, but the digits alone
    // fit, so the number moves whole to the next line instead of breaking after the ideographs.
    QTest::newRow("number kept whole after an ideograph")
        << QStringLiteral("电话13911023456") << 72.0 << QStringList{"电话", "13911023456"};
    // "Tom Smith" measures 9 × 6 = 54, which is within 60; adding " Jones" would pass it, so the
    // break falls at that blank.
    QTest::newRow("words break at blanks")
        << QStringLiteral("Tom Smith Jones") << 60.0 << QStringList{"Tom Smith", "Jones"};
    QTest::newRow("blanks at a break vanish") << QStringLiteral("ab    cd") << 24.0 << QStringList{"ab", "cd"};
    QTest::newRow("line breaks kept") << QStringLiteral("第一行\r\n第二行") << 120.0 << QStringList{"第一行", "第二行"};
    // Neither character fits in 5 units, so each stands alone on a line, which the
    // single-character exception in the check below allows.
    QTest::newRow("narrower than one character") << QStringLiteral("中国") << 5.0 << QStringList{"中", "国"};
    // Each pair measures 24 under fixedMeasure, more than the width of 12, yet it is never split
    // between its halves.
    QTest::newRow("surrogate pair kept whole")
        << QStringLiteral("𠀀𠀁") << 12.0 << QStringList{QStringLiteral("𠀀"), QStringLiteral("𠀁")};
}

void TestTableLayout::aValueWiderThanItsColumnWrapsWhole()
{
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    const QStringList wrapped = wrapLines(text, width, fixedMeasure);
    QCOMPARE(wrapped, lines);
    // Every line fits (a single character aside), and nothing but blanks is lost.
    for (const QString& line : wrapped) {
        // toUcs4 counts code points, so a lone surrogate pair counts as one character and may be
        // wider than the width.
        QVERIFY2(fixedMeasure(line) <= width || line.toUcs4().size() == 1, qPrintable(line));
    }
    const QRegularExpression blanks(QStringLiteral("\\s"));
    // The joined lines with whitespace removed must equal the input with whitespace removed, so no
    // visible character is dropped, doubled or reordered.
    QCOMPARE(wrapped.join(QString()).remove(blanks), QString(text).remove(blanks));
}

void TestTableLayout::columnsSizedFromContent_data()
{
    QTest::addColumn<QList<double>>("design");
    QTest::addColumn<QList<double>>("needed");
    QTest::addColumn<double>("available");
    QTest::addColumn<QList<double>>("widths");

    // The needed widths total 200 of 400; the spare 200 is shared by the equal design widths, 100
    // each, giving 50 + 100 and 150 + 100.
    QTest::newRow("content fits: each what it needs, the rest by design")
        << QList<double>{100, 100} << QList<double>{50, 150} << 400.0 << QList<double>{150, 250};
    // The needs total 500, more than 300; the two narrow columns take exactly what they need, 40
    // and 60, and the long one gets the remaining 200.
    QTest::newRow("narrow columns give room to a long one")
        << QList<double>{100, 100, 100} << QList<double>{40, 60, 400} << 300.0 << QList<double>{40, 60, 200};
    // The first column gives up 60 of its 100 design width; the two lacking columns are short by
    // 100 and 200, so they split that 60 as 20 and 40 and end at 120 and 140.
    QTest::newRow("two lacking share the spare by what they lack")
        << QList<double>{100, 100, 100} << QList<double>{40, 200, 300} << 300.0 << QList<double>{40, 120, 140};
    // The design widths total 600, more than the 400 available, and in that case the result is the
    // design widths unchanged.
    QTest::newRow("wider than the page keeps its design")
        << QList<double>{300, 300} << QList<double>{10, 10} << 400.0 << QList<double>{300, 300};
}

void TestTableLayout::columnsSizedFromContent()
{
    QFETCH(QList<double>, design);
    QFETCH(QList<double>, needed);
    QFETCH(double, available);
    QFETCH(QList<double>, widths);
    const QList<double> result = contentWidths(design, needed, available);
    QCOMPARE(result.size(), widths.size());
    for (int i = 0; i < widths.size(); ++i) {
        QVERIFY2(qAbs(result[i] - widths[i]) < 1e-9, qPrintable(QString::number(result[i])));
    }
}

QTEST_MAIN(TestTableLayout)
#include "test_tablelayout.moc"
