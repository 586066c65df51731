#pragma once

#include <QObject>

class QAction;
class QKeyEvent;
class QMainWindow;
class QWidget;

/// Lets the main menu's shortcuts work from every other window, as the main form's menu answered
/// keys pressed in any form: a key that no shortcut of the window itself took runs the main
/// menu's entry with that shortcut, before the focused control sees it (as a shortcut comes
/// first in the main window). While a modal window is open nothing runs, so the modal window
/// keeps its keys to itself.
class MainMenuKeys : public QObject
{
    Q_OBJECT

public:
    /// Watches the application's key presses for `mainWindow`, whose menu bar and window
    /// actions hold the entries.
    explicit MainMenuKeys(QMainWindow& mainWindow);

    /// The enabled entry of the main menu with the pressed key as its shortcut, or nullptr.
    QAction* entryFor(const QKeyEvent& key) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool answersFor(const QWidget& window) const;

    QMainWindow& m_mainWindow;
};
