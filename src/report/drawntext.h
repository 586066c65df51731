#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>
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
    /// Records a text drawn in a font, with the faces the toolkit chooses for each of its characters.
    void add(const QString& text, const QFont& font);

    /// The characters drawn with the glyph that `codePoint` stands for in the face with this
    /// PostScript name; empty when that face or that glyph drew nothing.
    std::set<char32_t> charactersOfGlyph(const QByteArray& postscriptName, char32_t codePoint) const;

private:
    struct Face
    {
        QRawFont font;
        mutable QHash<char32_t, quint32> glyphOfCharacter; ///< the face's own map, filled as asked
        QHash<quint32, std::set<char32_t>> drawn;

        quint32 glyph(char32_t codePoint) const;
    };

    Face& faceOf(const QRawFont& font);

    QHash<QByteArray, Face> m_faces;              ///< by PostScript name
    QHash<QString, QByteArray> m_postscriptNames; ///< by family and style
};

/// The PostScript name a face gives in its naming table, the name a PDF writer gives the font.
QByteArray postscriptName(const QRawFont& font);

} // namespace report
