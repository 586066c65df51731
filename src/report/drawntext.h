#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QSet>
#include <QString>

#include <set>

class QFont;

namespace report {

/// What a report drew, face by face: for each glyph of a face, the characters drawn with it.
///
/// A face may draw several characters with one glyph (the CJK faces draw the radical ⼯ and the
/// ideograph 工 alike), and a PDF writer that names each glyph by one of them may name the wrong
/// one; this record tells which of them the document really holds.
class DrawnText
{
public:
    /// What one face drew.
    struct Face
    {
        QRawFont font;
        /// Every glyph the face drew, in the order of its first drawing: the order in which the PDF
        /// writer numbers the glyphs of its subset of the face, after the empty glyph 0.
        QList<quint32> order;
        QSet<quint32> ordered; ///< the glyphs of `order`
        QHash<quint32, std::set<char32_t>> drawn;
        mutable QHash<char32_t, quint32> glyphOfCharacter; ///< the face's own map, filled as asked

        /// The glyph the face draws for a character; 0 when it has none.
        quint32 glyph(char32_t codePoint) const;
    };

    /// Records a text drawn in a font, with the faces the toolkit chooses for each of its characters.
    void add(const QString& text, const QFont& font);

    /// The face with this PostScript name; nullptr when it drew nothing.
    const Face* face(const QByteArray& postscriptName) const;

private:
    Face& faceOf(const QRawFont& font);

    QHash<QByteArray, Face> m_faces;              ///< by PostScript name
    QHash<QString, QByteArray> m_postscriptNames; ///< by family and style
};

/// The PostScript name a face gives in its naming table, the name a PDF writer gives the font.
QByteArray postscriptName(const QRawFont& font);

} // namespace report
