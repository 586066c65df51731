#pragma once

#include <QApplication>

namespace interaction {
class Interaction;
}

/// The application object. Actions run through the error boundary (platform/errorboundary.h);
/// an exception that still escapes an event handler ends here, the last resort, and is shown the
/// same way.
class RosterApplication : public QApplication
{
    Q_OBJECT

public:
    RosterApplication(int& argc, char** argv);
    /// Where an escaped exception is shown; until it is set, only qWarning hears of it.
    void setErrorDisplay(interaction::Interaction* ui) { m_ui = ui; }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    interaction::Interaction* m_ui = nullptr;
};
