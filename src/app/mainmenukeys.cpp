#include "app/mainmenukeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

QAction* findEntry(const QList<QAction*>& actions, const QKeySequence& pressed)
{
    for (QAction* action : actions) {
        if (action->menu() != nullptr) {
            if (QAction* inner = findEntry(action->menu()->actions(), pressed)) {
                return inner;
            }
        } else if (action->isEnabled() && !action->shortcut().isEmpty() && action->shortcut() == pressed) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

MainMenuKeys::MainMenuKeys(QMainWindow& mainWindow) : QObject(&mainWindow), m_mainWindow(mainWindow)
{
    qApp->installEventFilter(this);
}

QAction* MainMenuKeys::entryFor(const QKeyEvent& key) const
{
    const QKeySequence pressed(key.keyCombination());
    if (QAction* entry = findEntry(m_mainWindow.menuBar()->actions(), pressed)) {
        return entry;
    }
    return findEntry(m_mainWindow.actions(), pressed);
}

bool MainMenuKeys::answersFor(const QWidget& window) const
{
    // Popups (an open menu, a combo box's list) keep their keys; the main window's own shortcuts
    // already work there.
    return &window != &m_mainWindow && window.windowType() != Qt::Popup && window.windowType() != Qt::ToolTip &&
           QApplication::activeModalWidget() == nullptr && QApplication::activePopupWidget() == nullptr &&
           m_mainWindow.isEnabled();
}

bool MainMenuKeys::eventFilter(QObject* watched, QEvent* event)
{
    // A key press arrives here only when no shortcut of its own window took it. As in the main
    // window, the menu's key then comes before the focused control's own use of it (a line
    // edit's Ctrl+B, a grid's F2).
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    if (window == nullptr || !answersFor(*window)) {
        return false;
    }
    QAction* entry = entryFor(*static_cast<QKeyEvent*>(event));
    if (entry == nullptr) {
        return false;
    }
    entry->trigger();
    return true;
}
