/*
 * Reads PDFs back by running poppler-utils programs and parsing their standard output. pdftotext's
 * bounding-box output gives the words with their page and box, and pdfinfo gives the page count.
 * The pdfimages listing gives the pictures on each page. A tool that fails gives empty output, so
 * words returns an empty list and pageCount returns -1.
 */
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace pdftext {

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A run longer than 60 s, a crash or a non-zero exit all count as failure. The error text is
    // logged and an empty array is returned instead of throwing.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

QList<Word> words(const QString& pdfFile)
{
    // pdftotext gives points at 72 per inch; scaling by 96/72 gives pixels at 96 per inch, so an
    // xMin of 72 becomes 96.
    constexpr double kPixelsPerPoint = 96.0 / 72.0;
    QList<Word> result;
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")}));
    int page = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        if (xml.name() == QLatin1String("page")) {
            // Each word takes the number of the last page element opened before it, so the first
            // page is 1.
            ++page;
        } else if (xml.name() == QLatin1String("word")) {
            const auto a = xml.attributes();
            const QPointF topLeft(a.value(QLatin1String("xMin")).toDouble(), a.value(QLatin1String("yMin")).toDouble());
            const QPointF bottomRight(a.value(QLatin1String("xMax")).toDouble(),
                                      a.value(QLatin1String("yMax")).toDouble());
            Word word;
            word.page = page;
            word.box = QRectF(topLeft * kPixelsPerPoint, bottomRight * kPixelsPerPoint);
            // readElementText consumes the text up to the word's end tag, so the box is built from
            // the attributes first.
            word.text = xml.readElementText();
            result.append(word);
        }
    }
    return result;
}

QString pageText(const QList<Word>& words, int page)
{
    QStringList texts;
    for (const Word& word : words) {
        if (word.page == page) {
            texts << word.text;
        }
    }
    // A page with no words gives an empty string.
    return texts.join(u' ');
}

Word find(const QList<Word>& words, const QString& text, int page)
{
    for (const Word& word : words) {
        if (word.page == page && word.text == text) {
            return word;
        }
    }
    // A default Word has page 0, which no real word has, so callers can tell that nothing was
    // found.
    return {};
}

int count(const QList<Word>& words, const QString& text, int page)
{
    return int(std::count_if(words.begin(), words.end(),
                             [&](const Word& word) { return word.page == page && word.text == text; }));
}

int pageCount(const QString& pdfFile)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {pdfFile}));
    const auto match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption).match(info);
    // Takes the number on the line starting with "Pages:"; it is -1 when pdfinfo failed or printed
    // no such line.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QList<int> imagesPerPage(const QString& pdfFile)
{
    QList<int> perPage(pageCount(pdfFile), 0);
    const QStringList lines =
        QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdfFile})).split(u'\n');
    // Two heading lines, then "page num type ..." per picture; soft masks are not pictures.
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(u' ');
        // Field 0 is the page and field 2 the type. Shorter lines, such as the trailing empty one,
        // are skipped.
        if (fields.size() > 2 && fields[2] != QLatin1String("smask")) {
            const int page = fields[0].toInt();
            // A page that is non-numeric (toInt gives 0) or beyond the count is ignored rather
            // than indexing out of range.
            if (page >= 1 && page <= perPage.size()) {
                ++perPage[page - 1];
            }
        }
    }
    return perPage;
}

} // namespace pdftext
