#include "report/pdftextlayer.h"

#include "platform/errors.h"
#include "report/drawntext.h"

#include <QMap>
#include <QRegularExpression>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <vector>

namespace report::pdftextlayer {

namespace {

/// The entries of a ToUnicode map: glyph code → text, and the lines that say how long a code is.
struct ToUnicodeMap
{
    QByteArray codespace;
    int codeDigits = 4;
    QMap<quint32, QString> texts;
};

/// The tokens of a CMap that carry its entries: hex strings, brackets and words.
QList<QByteArray> cmapTokens(const QByteArray& cmap)
{
    static const QRegularExpression token(QStringLiteral("<[0-9A-Fa-f\\s]*>|\\[|\\]|[^\\s<>\\[\\]]+"));
    QList<QByteArray> tokens;
    const QString text = QString::fromLatin1(cmap);
    for (auto it = token.globalMatch(text); it.hasNext();) {
        tokens.append(it.next().captured().toLatin1());
    }
    return tokens;
}

bool isHex(const QByteArray& token)
{
    return token.startsWith('<');
}

QByteArray hexBytes(const QByteArray& token)
{
    return QByteArray::fromHex(token.mid(1, token.size() - 2));
}

quint32 codeOf(const QByteArray& token)
{
    quint32 code = 0;
    for (const char byte : hexBytes(token)) {
        code = (code << 8) | uchar(byte);
    }
    return code;
}

/// UTF-16 (big-endian) as the map writes its texts.
QString textOf(const QByteArray& token)
{
    const QByteArray bytes = hexBytes(token);
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(char16_t((uchar(bytes[i]) << 8) | uchar(bytes[i + 1]))));
    }
    return text;
}

/// "<lo> <hi> <first>" gives lo the text first and each next code the text one higher in its last unit.
void readRange(const QList<QByteArray>& tokens, qsizetype& at, ToUnicodeMap& map)
{
    const quint32 low = codeOf(tokens[at]);
    const quint32 high = codeOf(tokens[at + 1]);
    at += 2;
    if (tokens[at] == "[") {
        quint32 code = low;
        for (++at; at < tokens.size() && tokens[at] != "]"; ++at) {
            map.texts.insert(code++, textOf(tokens[at]));
        }
        ++at;
        return;
    }
    const QString first = textOf(tokens[at++]);
    for (quint64 code = low; code <= high && !first.isEmpty(); ++code) {
        QString text = first;
        text.back() = QChar(char16_t(text.back().unicode() + (code - low)));
        map.texts.insert(quint32(code), text);
    }
}

ToUnicodeMap readMap(const QByteArray& cmap)
{
    ToUnicodeMap map;
    static const QRegularExpression codespace(QStringLiteral("\\d+\\s+begincodespacerange.*?endcodespacerange"),
                                              QRegularExpression::DotMatchesEverythingOption);
    map.codespace = codespace.match(QString::fromLatin1(cmap)).captured().toLatin1();
    const QList<QByteArray> tokens = cmapTokens(cmap);
    enum
    {
        Outside,
        Chars,
        Ranges
    } part = Outside;
    for (qsizetype at = 0; at < tokens.size();) {
        const QByteArray& token = tokens[at];
        if (token == "beginbfchar" || token == "beginbfrange") {
            part = token == "beginbfchar" ? Chars : Ranges;
            ++at;
        } else if (token.startsWith("endbf")) {
            part = Outside;
            ++at;
        } else if (part == Chars && isHex(token) && at + 1 < tokens.size()) {
            map.codeDigits = int(token.size()) - 2;
            map.texts.insert(codeOf(token), textOf(tokens[at + 1]));
            at += 2;
        } else if (part == Ranges && isHex(token) && at + 2 < tokens.size()) {
            map.codeDigits = int(token.size()) - 2;
            readRange(tokens, at, map);
        } else {
            ++at;
        }
    }
    return map;
}

QByteArray hexOf(const QString& text)
{
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    }
    return '<' + bytes.toHex().toUpper() + '>';
}

QByteArray writeMap(const ToUnicodeMap& map)
{
    QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n";
    cmap += (map.codespace.isEmpty() ? QByteArray("1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange")
                                     : map.codespace) +
            '\n';
    // A CMap block holds at most 100 entries.
    const QList<quint32> codes = map.texts.keys();
    for (qsizetype first = 0; first < codes.size(); first += 100) {
        const qsizetype count = std::min<qsizetype>(100, codes.size() - first);
        cmap += QByteArray::number(count) + " beginbfchar\n";
        for (qsizetype i = first; i < first + count; ++i) {
            const QByteArray code = QByteArray::number(codes[i], 16).toUpper().rightJustified(map.codeDigits, '0');
            cmap += '<' + code + "> " + hexOf(map.texts.value(codes[i])) + '\n';
        }
        cmap += "endbfchar\n";
    }
    return cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

/// The radicals and compatibility ideographs, which a face draws with the glyph of an ideograph.
bool isStandIn(char32_t c)
{
    return (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

/// The character to name a glyph after: the one drawn with it; of several, an ideograph before the
/// radical that shares its glyph.
char32_t drawnCharacter(const std::set<char32_t>& drawn)
{
    for (const char32_t c : drawn) {
        if (!isStandIn(c)) {
            return c;
        }
    }
    return *drawn.begin();
}

/// Renames the glyphs the writer named after a character the face shares them with; whether any
/// name changed.
bool renameSharedGlyphs(ToUnicodeMap& map, const DrawnText::Face& face)
{
    bool changed = false;
    for (auto entry = map.texts.begin(); entry != map.texts.end(); ++entry) {
        const QList<uint> named = entry->toUcs4();
        if (named.size() != 1) {
            continue;
        }
        const std::set<char32_t> characters = face.drawn.value(face.glyph(named[0]));
        if (characters.empty() || characters.count(named[0]) != 0) {
            continue;
        }
        const char32_t c = drawnCharacter(characters);
        *entry = QString::fromUcs4(&c, 1);
        changed = true;
    }
    return changed;
}

/// Whether the writer numbered the font's glyphs in the order the face drew them: every glyph it
/// named stands at the place of its first drawing.
bool numberedInDrawingOrder(const ToUnicodeMap& map, const DrawnText::Face& face)
{
    for (auto entry = map.texts.constBegin(); entry != map.texts.constEnd(); ++entry) {
        const QList<uint> named = entry->toUcs4();
        const qsizetype place = qsizetype(entry.key()) - 1;
        if (named.size() == 1 && named[0] != 0 && place >= 0 && place < face.order.size() &&
            face.order[place] != face.glyph(named[0])) {
            return false;
        }
    }
    return true;
}

/// Names the glyphs the writer left without a name (it looks for names only below U+10000, so 𠮷
/// had none) after the character drawn with them, found by their place in the drawing order.
bool nameUnnamedGlyphs(ToUnicodeMap& map, const DrawnText::Face& face)
{
    if (!numberedInDrawingOrder(map, face)) {
        return false;
    }
    bool changed = false;
    for (qsizetype place = 0; place < face.order.size(); ++place) {
        const quint32 code = quint32(place + 1);
        const std::set<char32_t> characters = face.drawn.value(face.order[place]);
        const QString named = map.texts.value(code);
        if ((!named.isEmpty() && named != QString(QChar(0))) || characters.empty()) {
            continue;
        }
        const char32_t c = drawnCharacter(characters);
        map.texts.insert(code, QString::fromUcs4(&c, 1));
        changed = true;
    }
    return changed;
}

/// The font's name without the tag of a subset ("ABCDEF+").
QByteArray fontName(QPDFObjectHandle font)
{
    QByteArray name = QByteArray::fromStdString(font.getKey("/BaseFont").getName()).mid(1);
    const qsizetype plus = name.indexOf('+');
    return plus == 6 ? name.mid(plus + 1) : name;
}

QByteArray written(QPDF& document)
{
    QPDFWriter writer(document);
    writer.setOutputMemory();
    writer.write();
    const std::shared_ptr<Buffer> buffer = writer.getBufferSharedPointer();
    return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()), qsizetype(buffer->getSize()));
}

} // namespace

QByteArray withDrawnText(const QByteArray& pdf, const DrawnText& drawn)
{
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("report", pdf.constData(), size_t(pdf.size()));
        bool changed = false;
        for (QPDFObjectHandle font : document.getAllObjects()) {
            if (!font.isDictionaryOfType("/Font") || !font.getKey("/ToUnicode").isStream() ||
                !font.getKey("/BaseFont").isName()) {
                continue;
            }
            QPDFObjectHandle stream = font.getKey("/ToUnicode");
            const std::shared_ptr<Buffer> data = stream.getStreamData();
            ToUnicodeMap map =
                readMap(QByteArray(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize())));
            const DrawnText::Face* face = drawn.face(fontName(font));
            if (face == nullptr) {
                continue;
            }
            const bool renamed = renameSharedGlyphs(map, *face);
            if (nameUnnamedGlyphs(map, *face) || renamed) {
                stream.replaceStreamData(writeMap(map).toStdString(), QPDFObjectHandle::newNull(),
                                         QPDFObjectHandle::newNull());
                changed = true;
            }
        }
        return changed ? written(document) : pdf;
    } catch (const std::exception& e) {
        throw RosterError(causeMessage(QStringLiteral("无法写出 PDF 文件的文字层"), QString::fromUtf8(e.what())));
    }
}

} // namespace report::pdftextlayer
