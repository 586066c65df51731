/*
 * Measures how much wider a font draws than the design font. The ratio is the larger of the
 * ideograph and digit ratios, never below 1. Design widths are multiplied by it.
 */
#include "platform/fontscale.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace fontscale {

namespace {

constexpr double kIdeographPixels = 12;
constexpr double kDigitPixels = 6;

} // namespace

double designScale(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const double ideographs = metrics.horizontalAdvance(QStringLiteral("中")) / kIdeographPixels;
    const double digits = metrics.horizontalAdvance(QStringLiteral("0123456789")) / (10 * kDigitPixels);
    return std::max({1.0, ideographs, digits});
}

int scaledWidth(int designWidth, double scale, int textMargins)
{
    // Rounds up, so the result is never narrower than the exact scaled width: for example, 100 at
    // scale 1.25 with margins 8 gives ceil(125) + 8 = 133.
    return int(std::ceil(designWidth * scale)) + textMargins;
}

} // namespace fontscale
