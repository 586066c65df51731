/*
 * Checks that text drawn into a PDF by the report code comes back character for character when the
 * PDF is read with pdftotext. LinesReport paints a list of lines in one font family and starts a
 * new page whenever the next line would pass the bottom margin. textOf runs pdftotext and strips
 * every whitespace character, so only the drawn characters are compared. One case draws all 3755
 * first-level GB 2312 characters in three families, another draws short mixed texts, and a third
 * hands a damaged PDF to the text-layer writer and expects a RosterError. initTestCase installs
 * the font substitutes before any report is written.
 */
#include "platform/errors.h"
#include "report/drawntext.h"
#include "report/pdftextlayer.h"
#include "report/report.h"

#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// Every character of GB 2312's first level (rows 16 to 55, the common characters in the order of
/// their readings), decoded from their codes so that none is missing or doubled.
QString gb2312LevelOne()
{
    QStringDecoder gb2312("GB2312");
    QString characters;
    // Rows 16 to 55 are 40 rows; 39 full rows of 94 plus 89 cells in row 55 give 3666 + 89 = 3755
    // characters, the count checked later.
    for (int row = 16; row <= 55; ++row) {
        // Row 55 ends at cell 89; the decoder, which reads GB 18030, gives private characters after it.
        const int cells = row == 55 ? 89 : 94;
        for (int cell = 1; cell <= cells; ++cell) {
            // Each code is two bytes, 0xA0 plus the row and 0xA0 plus the cell, so row 16, cell 1
            // gives 0xB0 0xA1.
            const char code[2] = {char(0xA0 + row), char(0xA0 + cell)};
            characters += gb2312.decode(QByteArrayView(code, 2));
        }
    }
    return characters;
}

/// Lines of text, one under another, in one of the reports' fonts.
class LinesReport : public report::Report
{
public:
    LinesReport(QStringList lines, QString family) : m_lines(std::move(lines)), m_family(std::move(family)) {}

    QString title() const override { return QStringLiteral("文字"); }

    void paint(report::Canvas& canvas) const override
    {
        const QFont font = canvas.font(m_family, 9);
        const double line = canvas.lineHeight(font);
        // Starting y at the page height makes the first line fail the fit test, so startPage is
        // always called before any text is drawn.
        double y = canvas.pageSize().height();
        for (const QString& text : m_lines) {
            if (y + line > canvas.pageSize().height() - 40) {
                canvas.startPage();
                y = 40;
            }
            // The text box leaves 40 units on each side, which is why 80 is taken off the page
            // width.
            canvas.text(QRectF(40, y, canvas.pageSize().width() - 80, line), text, font, Qt::AlignLeft);
            y += line;
        }
    }

private:
    QStringList m_lines;
    QString m_family;
};

/// The file's text as pdftotext gives it, without the blanks and line ends of its layout.
QString textOf(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A timeout, a failed start or a non-zero exit gives an empty string, so the caller's size
    // comparison fails instead of reading partial output.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        return {};
    }
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    // Blanks inside the drawn lines are removed along with the layout's own spaces and line ends,
    // so expected strings must be stripped in the same way.
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    return text;
}

// Splits text into pieces of length UTF-16 units, with a shorter last piece; 3755 characters cut
// by 40 give 94 pieces, the last holding 35. Empty text gives an empty list.
QStringList cut(const QString& text, int length)
{
    QStringList pieces;
    for (qsizetype at = 0; at < text.size(); at += length) {
        pieces << text.mid(at, length);
    }
    return pieces;
}

} // namespace

/// A PDF gives back the characters drawn into it, even those whose glyph the font shares with a
/// radical.
class TestPdfTextLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCommonCharacterReadsBackAsDrawn_data();
    void everyCommonCharacterReadsBackAsDrawn();
    void textsReadBackAsDrawn_data();
    void textsReadBackAsDrawn();
    void aDamagedDocumentIsRefusedInChinese();

private:
    QTemporaryDir m_out;
};

void TestPdfTextLayer::initTestCase()
{
    report::installFontSubstitutes();
    QVERIFY(m_out.isValid());
}

void TestPdfTextLayer::everyCommonCharacterReadsBackAsDrawn_data()
{
    QTest::addColumn<QString>("family");
    QTest::newRow("宋体") << QStringLiteral("宋体");
    QTest::newRow("黑体") << QStringLiteral("黑体");
    QTest::newRow("隶书") << QStringLiteral("隶书");
}

void TestPdfTextLayer::everyCommonCharacterReadsBackAsDrawn()
{
    QFETCH(QString, family);
    const QString characters = gb2312LevelOne();
    // The length, the count of distinct characters and the CJK range check together show that the
    // decoder gave no replacement, private or repeated characters.
    QCOMPARE(characters.size(), 3755);
    QCOMPARE(QSet<QChar>(characters.begin(), characters.end()).size(), 3755);
    for (const QChar c : characters) {
        QVERIFY(c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF);
    }

    const QString pdf = m_out.filePath(family + QStringLiteral(".pdf"));
    report::writePdf(LinesReport(cut(characters, 40), family), pdf);
    const QString text = textOf(pdf);
    // Equal sizes are checked first so that the index loop below stays in range for both strings.
    QCOMPARE(text.size(), characters.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != characters[i]) {
            // The failure names the 1-based position, the drawn and the read-back character, and
            // both code points as four hex digits.
            QFAIL(qPrintable(QStringLiteral("第 %1 个字：画的是 %2 (U+%3)，读回 %4 (U+%5)")
                                 .arg(i + 1)
                                 .arg(characters[i])
                                 .arg(characters[i].unicode(), 4, 16, QLatin1Char('0'))
                                 .arg(text[i])
                                 .arg(text[i].unicode(), 4, 16, QLatin1Char('0'))));
        }
    }
}

void TestPdfTextLayer::textsReadBackAsDrawn_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("card") << QStringList{"职工人事档案报表", "工号 A001", "黄晓明", "第1页"};
    // The characters come from the radical blocks rather than the unified ideographs, so they must
    // not read back as the ideographs whose glyphs they share.
    QTest::newRow("radicals drawn as themselves") << QStringList{"⼯⻚⻩"};
    QTest::newRow("ideographs and digits after letters") << QStringList{"长门见风马车", "A001 B12"};
    // Characters beyond U+FFFF are surrogate pairs in QString, and each pair has to come back as
    // one character.
    QTest::newRow("characters beyond U+FFFF") << QStringList{"吉野家 𠮷野家", "王𡈼"};
}

void TestPdfTextLayer::textsReadBackAsDrawn()
{
    QFETCH(QStringList, lines);
    // The data tag names the file, so every row writes its own PDF in the shared temporary folder.
    const QString pdf = m_out.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    report::writePdf(LinesReport(lines, QStringLiteral("宋体")), pdf);
    // The lines are joined with no separator and their spaces are removed, to match what textOf
    // strips from the read-back text.
    QCOMPARE(textOf(pdf), lines.join(QString()).remove(u' '));
}

void TestPdfTextLayer::aDamagedDocumentIsRefusedInChinese()
{
    report::DrawnText drawn;
    drawn.add(QStringLiteral("工号"), QFont(QStringLiteral("Noto Serif CJK SC")));
    try {
        // The bytes start with a PDF header but hold no document, so withDrawnText must throw;
        // reaching QFAIL means the bytes were accepted.
        report::pdftextlayer::withDrawnText(QByteArray("%PDF-1.4\nnot a document"), drawn);
        QFAIL("a damaged document was taken");
    } catch (const RosterError& e) {
        // Only the fixed Chinese prefix of the message is checked, and the full message is printed
        // if the check fails.
        QVERIFY2(e.message().startsWith(QStringLiteral("无法写出 PDF 文件的文字层（")), qPrintable(e.message()));
    }
}

QTEST_MAIN(TestPdfTextLayer)
#include "test_pdftextlayer.moc"
