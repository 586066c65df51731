#pragma once

class QAbstractItemView;

/// Column widths of the lists, given in pixels of the design font (see fontscale), for the font
/// and the cell margins of the view that shows them.
namespace gridwidths {

/// A design width as wide as the view's font needs it, with room for the margins the view's
/// cells keep around their text.
int designed(const QAbstractItemView& view, int designWidth);

} // namespace gridwidths
