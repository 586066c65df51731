#pragma once

#include "tools/reminders.h"

#include <QObject>
#include <QPointer>

class AlarmClock;
class ReminderBar;
class Twakeform;
class WindowContext;

/// The reminders of the main window: the two list windows, the note window behind the clock with
/// its daily alarm, and the counts beside the clock after each login, after midnight and whenever
/// the persons change.
class ReminderDesk : public QObject
{
    Q_OBJECT

public:
    /// Lives as long as the clock; its windows go through the context's modal runner.
    ReminderDesk(WindowContext& context, AlarmClock& clock, ReminderBar& bar);

    void openList(reminders::List list);
    /// A click on the clock: the note window in set mode.
    void setAlarm();
    /// The clock's alarm: the note window in alarm mode.
    void raiseAlarm();
    /// Reads the counts again; a database that cannot be read hides them.
    void refreshCounts();
    /// Reads the counts again once the current event is handled: a bulk deletion asks once per
    /// person and is counted once.
    void scheduleRefresh();

    /// The note window; null before its first use.
    Twakeform* wakeForm() const;

private:
    Twakeform& wake();
    /// Shows the note window and applies "确定" with "提醒我" ticked.
    void runWakeForm();

    WindowContext& m_context;
    AlarmClock& m_clock;
    ReminderBar& m_bar;
    QPointer<Twakeform> m_wake;
    bool m_refreshPending = false;
};
