#pragma once

#include <QString>

class QWidget;

/// The widget side of windowplace: a window that keeps its place opens where the user left it, in
/// this run and the next.
namespace windowmemory {

/// From now on the window's place (and the pane sizes of its splitters, each under `key` and the
/// splitter's object name) is kept in roster.ini under `key` whenever it is hidden, and when the
/// program ends while it is shown.
void keepPlace(QWidget& window, const QString& key);

/// Puts a window that keeps its place where it was kept, on a screen of this desktop (a sizeable
/// window also at its kept size, its splitters at their kept pane sizes); false when nothing is
/// kept for it, so that it places itself.
bool restorePlace(QWidget& window);

} // namespace windowmemory
