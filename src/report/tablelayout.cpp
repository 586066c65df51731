/*
 * Wraps texts into lines that fit a column and sizes columns from their content, working only
 * through the width function the caller passes in. wrapLines turns every line ending into a plain
 * break and hands each paragraph to wrapParagraph. wrapParagraph splits the paragraph into pieces
 * where a break is allowed and fills each line greedily, falling back to breaks between single
 * characters only for a piece wider than the whole line. contentWidths sums the design and the
 * needs and picks one of three ways to size the columns.
 */
#include "report/tablelayout.h"

#include <algorithm>
#include <numeric>

namespace report {

namespace {

/// Ideographs, kana, hangul and full-width forms: a line may break before and after each.
bool breaksAround(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

/// The pieces between which a line may break: runs of blanks, runs of other characters that belong
/// together (a word, a number), and single ideographs.
QStringList pieces(const QString& paragraph)
{
    QStringList result;
    QString run;
    bool runIsBlank = false;
    auto flush = [&] {
        if (!run.isEmpty()) {
            result << run;
            run.clear();
        }
    };
    for (int i = 0; i < paragraph.size();) {
        // A high surrogate at the very end of the text has no partner, so it is taken alone and
        // the read never goes past the end.
        const int length = paragraph.at(i).isHighSurrogate() && i + 1 < paragraph.size() ? 2 : 1;
        const QString character = paragraph.mid(i, length);
        const char32_t code = character.toUcs4().value(0);
        i += length;
        // An ideograph ends the current run and becomes a piece of its own, so "ab工c" gives "ab",
        // "工", "c".
        if (breaksAround(code)) {
            flush();
            result << character;
            continue;
        }
        const bool blank = character.at(0).isSpace();
        // A run ends wherever blank and non-blank meet, so "12 34" gives "12", " " and "34".
        if (!run.isEmpty() && blank != runIsBlank) {
            flush();
        }
        runIsBlank = blank;
        run += character;
    }
    flush();
    return result;
}

/// The characters of a text, surrogate pairs kept whole.
QStringList characters(const QString& text)
{
    QStringList result;
    for (int i = 0; i < text.size();) {
        const int length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        result << text.mid(i, length);
        i += length;
    }
    return result;
}

void wrapParagraph(const QString& paragraph, double width, const TextMeasure& measure, QStringList& lines)
{
    QString line;
    auto finish = [&] {
        // Blanks at a break are the break itself, shown on neither line.
        while (!line.isEmpty() && line.back().isSpace()) {
            line.chop(1);
        }
        lines << line;
        line.clear();
    };
    for (const QString& piece : pieces(paragraph)) {
        // Blanks are never put at the start of a line. Blanks inside a line are kept until finish
        // trims any left at its end.
        if (piece.at(0).isSpace()) {
            if (!line.isEmpty()) {
                line += piece;
            }
            continue;
        }
        if (measure(line + piece) <= width) {
            line += piece;
            continue;
        }
        // This check keeps an empty line from being emitted when the first piece of a paragraph is
        // already too wide.
        if (!line.trimmed().isEmpty()) {
            finish();
        }
        line.clear();
        if (measure(piece) <= width) {
            line = piece;
            continue;
        }
        // A run wider than the whole line: broken where the line is full.
        for (const QString& character : characters(piece)) {
            // A character always goes onto an empty line, even one wider than the width. So each
            // line holds at least one character and the loop always moves on.
            if (!line.isEmpty() && measure(line + character) > width) {
                finish();
            }
            line += character;
        }
    }
    // This emits the last line. An empty paragraph yields one empty line, so "a\n\nb" gives three
    // lines.
    finish();
}

} // namespace

QStringList wrapLines(const QString& text, double width, const TextMeasure& measure)
{
    QStringList lines;
    QString normal = text;
    // "\r\n" is replaced before a lone "\r", so it counts as one break and not two.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    for (const QString& paragraph : normal.split(u'\n')) {
        wrapParagraph(paragraph, width, measure, lines);
    }
    return lines;
}

QList<double> contentWidths(const QList<double>& design, const QList<double>& needed, double available)
{
    const double designed = std::accumulate(design.begin(), design.end(), 0.0);
    const double wanted = std::accumulate(needed.begin(), needed.end(), 0.0);
    // The design comes back unchanged when it sums to zero or less, is already wider than the
    // room, or has a different count from the needs.
    if (designed <= 0 || designed > available || design.size() != needed.size()) {
        return design;
    }
    QList<double> widths;
    if (wanted <= available) {
        for (int i = 0; i < design.size(); ++i) {
            // With design 100,100, needs 50,30 and 200 available, the 120 left over is split
            // 60/60, giving 110 and 90.
            widths << needed[i] + (available - wanted) * design[i] / designed;
        }
        return widths;
    }
    double lacking = 0;
    for (int i = 0; i < design.size(); ++i) {
        // Here the needs exceed the room, which is at least the design, so some column lacks width
        // and `lacking` is above zero. With design 100,100, needs 150,40 and 200 available, the
        // columns first get 100 and 40. The spare 60 then goes to the first column, giving 160 and
        // 40.
        widths << std::min(design[i], needed[i]);
        lacking += needed[i] - widths[i];
    }
    const double spare = available - std::accumulate(widths.begin(), widths.end(), 0.0);
    for (int i = 0; i < design.size(); ++i) {
        widths[i] += spare * (needed[i] - widths[i]) / lacking;
    }
    return widths;
}

} // namespace report
