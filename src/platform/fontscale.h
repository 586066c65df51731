#pragma once

class QFont;

/// Widths laid out in pixels for the design font, 宋体 9 pt at 96 dpi: its ideographs are 12 pixels
/// wide and its Latin letters and digits half as much. At another font or resolution such a width
/// holds less, so every width given in those pixels is scaled by how much wider the font draws.
namespace fontscale {

/// How much wider than the design font `font` draws: the larger of its ideographs' ratio (the
/// advance of "中" against 12 pixels) and its digits' ratio (against 6 pixels), since a list
/// shows dates and numbers beside names; at least as much as the design never shrinks below it.
double designScale(const QFont& font);

/// A design width for the font of `scale`, plus the margins a cell draws around its text
/// (which the design's widths did not include).
int scaledWidth(int designWidth, double scale, int textMargins);

} // namespace fontscale
