#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

/// Where a window stood when it was last closed, kept in roster.ini's [Windows] so that it opens
/// there again, and brought back onto a screen when the screens have changed since.
namespace windowplace {

/// The text a place is kept as: "x,y,width,height".
QString toText(const QRect& place);
/// The place of a kept text; none for a text that is not four whole numbers with a positive size.
std::optional<QRect> fromText(const QString& text);

/// The place to show a window at: `kept` itself when it lies inside one of the work areas;
/// otherwise moved into the work area it overlaps most (the first one when it overlaps none),
/// room left above it for the title bar, and, when `resizable`, made no larger than that area.
QRect onScreen(const QRect& kept, const QList<QRect>& workAreas, bool resizable);

/// The place kept for the window named `key`; none when nothing (or nothing readable) is kept.
std::optional<QRect> kept(const QString& key);
/// Keeps the window's place; a settings file that cannot be written only reaches the log.
void keep(const QString& key, const QRect& place);

/// The pane sizes kept under `key` (a splitter's), "a,b,..."; empty when none or a damaged text.
QList<int> keptSizes(const QString& key);
/// Keeps pane sizes; as keep(), a file that cannot be written only reaches the log.
void keepSizes(const QString& key, const QList<int>& sizes);

} // namespace windowplace
