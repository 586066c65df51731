/*
 * Places windows: it centres one on its screen's work area, and it positions a reused window only
 * at its first showing.
 */
#include "platform/screencentre.h"

#include "platform/windowmemory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget& window)
{
    QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame = window.frameGeometry();
    // The frame, title bar included, is centred on the available geometry, which leaves out panels
    // and docks.
    frame.moveCenter(screen->availableGeometry().center());
    window.move(frame.topLeft());
}

void presentReused(QWidget& window, bool& placed)
{
    if (!placed) {
        if (!windowmemory::restorePlace(window)) {
            centreOnScreen(window);
        }
        // Later calls skip placing, so the window reappears wherever the user moved it.
        placed = true;
    }
    window.show();
    window.raise();
    window.activateWindow();
}
