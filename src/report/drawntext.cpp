/*
 * Records which characters each font face drew with each of its glyphs. It also reads a face's
 * PostScript name from its naming table, so the record can be matched to the fonts a PDF names.
 * add lays out a text and, run by run, files the glyphs in first-drawn order and the characters
 * whose glyph the run holds. faceOf keys faces by PostScript name and caches that name by family
 * and style, so each naming table is parsed once.
 */
#include "report/drawntext.h"

#include <QFont>
#include <QGlyphRun>
#include <QSet>
#include <QTextLayout>

#include <limits>

namespace report {

namespace {

constexpr quint16 kPostscriptNameId = 6;

// Reads past the end give 0. A missing or truncated table therefore reads as zero records, and
// postscriptName returns an empty name.
quint16 bigEndian16(const QByteArray& data, qsizetype at)
{
    if (at < 0 || at + 2 > data.size()) {
        return 0;
    }
    return quint16((uchar(data[at]) << 8) | uchar(data[at + 1]));
}

/// A name record's text: one byte per character on the Macintosh platform, UTF-16 (big-endian)
/// on the others; PostScript names are plain ASCII either way.
QByteArray nameRecordText(const QByteArray& record, quint16 platform)
{
    if (platform == 1) {
        return record;
    }
    // Keeps the low byte of each big-endian UTF-16 unit, starting at index 1: 00 41 00 42 gives
    // "AB".
    QByteArray ascii;
    for (qsizetype i = 1; i < record.size(); i += 2) {
        ascii.append(record[i]);
    }
    return ascii;
}

} // namespace

QByteArray postscriptName(const QRawFont& font)
{
    const QByteArray table = font.fontTable("name");
    // The OpenType naming table holds its record count at byte 2 and its strings' offset at byte
    // 4. Its 12-byte records start at byte 6 and carry platform, encoding, language, name id,
    // length and offset at +0, +2, +4, +6, +8 and +10.
    const int count = bigEndian16(table, 2);
    const int strings = bigEndian16(table, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype record = 6 + 12 * qsizetype(i);
        if (bigEndian16(table, record + 6) != kPostscriptNameId) {
            continue;
        }
        const qsizetype length = bigEndian16(table, record + 8);
        const qsizetype offset = strings + bigEndian16(table, record + 10);
        // The first name-6 record whose text lies inside the table wins; one that runs past the
        // end is skipped.
        if (offset + length <= table.size()) {
            // The PDF writer puts '_' for the blanks a name may hold.
            return nameRecordText(table.mid(offset, length), bigEndian16(table, record)).replace(' ', '_');
        }
    }
    return {};
}

quint32 DrawnText::Face::glyph(char32_t codePoint) const
{
    const auto known = glyphOfCharacter.constFind(codePoint);
    if (known != glyphOfCharacter.constEnd()) {
        return *known;
    }
    // When a character maps to anything but exactly one glyph, it counts as glyph 0. That 0 is
    // cached too, so the look-up is not repeated.
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    const quint32 found = glyphs.size() == 1 ? glyphs[0] : 0;
    glyphOfCharacter.insert(codePoint, found);
    return found;
}

DrawnText::Face& DrawnText::faceOf(const QRawFont& font)
{
    // Family and style joined by a newline form the cache key for the parsed name.
    const QString key = font.familyName() + u'\n' + font.styleName();
    auto name = m_postscriptNames.find(key);
    if (name == m_postscriptNames.end()) {
        name = m_postscriptNames.insert(key, postscriptName(font));
    }
    // Fonts with the same PostScript name share one Face, which keeps the QRawFont first seen.
    auto face = m_faces.find(*name);
    if (face == m_faces.end()) {
        face = m_faces.insert(*name, Face{font, {}, {}, {}, {}});
    }
    return *face;
}

void DrawnText::add(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Unlimited width keeps each text on one line, so no wrapping splits a run.
        line.setLineWidth(std::numeric_limits<int>::max());
    }
    layout.endLayout();
    // Every character of the text is tried against every run, because a run does not say which
    // characters it covers. The runGlyphs test below filters them.
    const QList<uint> characters = text.toUcs4();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> glyphs = run.glyphIndexes();
        const QSet<quint32> runGlyphs(glyphs.begin(), glyphs.end());
        Face& face = faceOf(run.rawFont());
        for (const quint32 glyph : glyphs) {
            // Glyph 0, the face's empty glyph, heads every subset.
            if (glyph != 0 && !face.ordered.contains(glyph)) {
                face.ordered.insert(glyph);
                face.order.append(glyph);
            }
        }
        for (const uint c : characters) {
            const quint32 glyph = face.glyph(c);
            // A character the face maps but another face of the font drew is not this face's.
            if (glyph != 0 && runGlyphs.contains(glyph)) {
                face.drawn[glyph].insert(c);
            }
        }
    }
}

const DrawnText::Face* DrawnText::face(const QByteArray& postscriptName) const
{
    const auto found = m_faces.constFind(postscriptName);
    return found == m_faces.constEnd() ? nullptr : &*found;
}

} // namespace report
