/*
 * Sends every delivered event through the error boundary. Once a display is set, errors are shown
 * there; before that, they are ignored under a start-up label.
 */
#include "app/rosterapplication.h"

#include "platform/errorboundary.h"

RosterApplication::RosterApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool RosterApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    const auto deliver = [&] { handled = QApplication::notify(receiver, event); };
    if (m_ui) {
        runGuarded(*m_ui, deliver);
    } else {
        ignoreErrors("event before start-up", deliver);
    }
    return handled;
}
