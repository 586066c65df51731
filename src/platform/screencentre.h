#pragma once

class QWidget;

/// Moves a window so that its frame stands in the middle of the work area of its screen.
void centreOnScreen(QWidget& window);

/// Shows a reused window raised and active: the first time (`placed` turns true) at the place it
/// keeps (windowmemory) or else centred, where the user left it afterwards.
void presentReused(QWidget& window, bool& placed);
