#include "tools/reminderdesk.h"

#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "tools/alarmclock.h"
#include "tools/reminderbar.h"
#include "tools/tfrmlist.h"
#include "tools/twakeform.h"

#include <QTimer>

ReminderDesk::ReminderDesk(WindowContext& context, AlarmClock& clock, ReminderBar& bar)
    : QObject(&clock), m_context(context), m_clock(clock), m_bar(bar)
{
    connect(&clock, &AlarmClock::clicked, this, guarded(m_context.ui(), this, &ReminderDesk::setAlarm));
    connect(&clock, &AlarmClock::alarmed, this, guarded(m_context.ui(), this, &ReminderDesk::raiseAlarm));
    connect(&clock, &AlarmClock::dayChanged, this, &ReminderDesk::refreshCounts);
    connect(&context.dm(), &Tdm::personsChanged, this, &ReminderDesk::scheduleRefresh);
    connect(&bar, &ReminderBar::listRequested, this, guarded(m_context.ui(), this, &ReminderDesk::openList));
    // An alarm due while the note is open waits until it closes, instead of opening it twice.
    clock.setBusyCheck([this] { return m_wake && m_wake->isVisible(); });
}

Twakeform* ReminderDesk::wakeForm() const
{
    return m_wake;
}

Twakeform& ReminderDesk::wake()
{
    if (!m_wake) {
        m_wake = new Twakeform(m_context);
    }
    return *m_wake;
}

void ReminderDesk::openList(reminders::List list)
{
    TfrmList form(m_context, m_context.owner());
    form.openList(list);
    m_context.runModal(form);
}

void ReminderDesk::setAlarm()
{
    wake().prepareSet();
    runWakeForm();
}

void ReminderDesk::raiseAlarm()
{
    wake().prepareAlarm(m_clock.now().time());
    runWakeForm();
}

void ReminderDesk::runWakeForm()
{
    if (m_context.runModal(*m_wake) == QDialog::Accepted && m_wake->remind()) {
        m_clock.setAlarm(m_wake->alarmTime());
    }
}

void ReminderDesk::refreshCounts()
{
    // The counts only point the way to the lists, which report a failure themselves: a database
    // that cannot be read hides them instead of showing an error after every login and midnight.
    if (!ignoreErrors("reminder counts", [this] {
            m_bar.showCounts(reminders::counts(*m_context.dm().db, m_context.dm().now().date()));
        })) {
        m_bar.hide();
    }
}

void ReminderDesk::scheduleRefresh()
{
    // Before the first login the bar has nothing to show; the login reads the counts.
    if (m_refreshPending || m_context.dm().loginright.isEmpty()) {
        return;
    }
    m_refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        refreshCounts();
    });
}
