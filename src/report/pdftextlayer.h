#pragma once

#include <QByteArray>

namespace report {

class DrawnText;

/// The text a PDF gives back is the text that was drawn into it.
///
/// The PDF writer names each glyph of a font (its ToUnicode map) by the lowest code point that the
/// face maps to that glyph; the CJK faces map a radical and its ideograph to one glyph, so 工 was
/// written as the radical ⼯ and 页 as ⻚, and a search for the ideograph found nothing. This pass
/// renames each such glyph after the character the document drew with it.
namespace pdftextlayer {

/// The PDF with every glyph named after the character drawn with it; the document as it was when no
/// name changes. Throws RosterError (in Chinese, the PDF library's text in brackets) when the
/// document cannot be read or written.
QByteArray withDrawnText(const QByteArray& pdf, const DrawnText& drawn);

} // namespace pdftextlayer
} // namespace report
