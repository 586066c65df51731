#include "dataaware/gridwidths.h"

#include "platform/fontscale.h"

#include <QAbstractItemView>
#include <QStyle>

namespace gridwidths {

int designed(const QAbstractItemView& view, int designWidth)
{
    // The item delegate keeps this margin on each side of a cell's text.
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return fontscale::scaledWidth(designWidth, fontscale::designScale(view.font()), 2 * margin);
}

} // namespace gridwidths
