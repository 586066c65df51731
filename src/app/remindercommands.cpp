/*
 * Puts the reminder bar beside the clock and makes a desk that opens each of the four reminder
 * lists from its own entry.
 */
#include "app/remindercommands.h"

#include "app/tmainform.h"
#include "tools/reminderbar.h"
#include "tools/reminderdesk.h"

void bindReminderCommands(Tmainform& mainform)
{
    auto* bar = new ReminderBar;
    mainform.addBesideClock(bar);
    auto* desk = new ReminderDesk(mainform.context(), *mainform.clock(), *bar);
    mainform.bindEntry(mainform.birthdayEntry(), [desk] { desk->openList(reminders::List::Birthdays); });
    mainform.bindEntry(mainform.contractEntry(), [desk] { desk->openList(reminders::List::Contracts); });
    mainform.bindEntry(mainform.contractLawEntry(), [desk] { desk->openList(reminders::List::ContractLaw); });
    mainform.bindEntry(mainform.retirementEntry(), [desk] { desk->openList(reminders::List::Retirements); });
    // The counts are refreshed only when the main form reports a login, not at binding.
    QObject::connect(&mainform, &Tmainform::loggedIn, desk, &ReminderDesk::refreshCounts);
}
