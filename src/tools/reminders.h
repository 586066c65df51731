#pragma once

#include "data/engine/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

/// The reminder lists drawn from the personnel data: the persons in service whose birthday falls
/// in the current month, the contracts of persons in service that end within 30 days, the
/// findings of the labour contract law about the persons in service, and the persons in service
/// who reach their retirement month within the next months. The first two are the Jet queries the
/// lists have always run, whose "today" is the engine's Date(); the contract-law findings are
/// computed by its rules for the date they are given and the retirement list compares with that
/// date, the data module's clock, so tests set it.
namespace reminders {

enum class List
{
    Birthdays,
    Contracts,
    ContractLaw,
    Retirements,
};

/// How many months past the current one the retirement list looks.
constexpr int RetirementMonthsAhead = 6;

/// The caption of the list's group box (and its heading on the command line).
QString caption(List list);
/// The query's lines, each one SQL line; empty for a list its rules compute (ContractLaw). The
/// retirement list names the persons whose retirement month is at most `today`'s month +
/// `monthsAhead`, those past it included.
QStringList sqlLines(List list, const QDate& today, int monthsAhead = RetirementMonthsAhead);
/// The list's rows: its query's, or those its rules compute for `today`.
engine::ResultSet select(engine::Database& db, List list, const QDate& today, int monthsAhead = RetirementMonthsAhead);

/// How many persons each list names now.
struct Counts
{
    int birthdays = 0;
    int contracts = 0;   ///< persons, however many of their contracts end
    int contractLaw = 0; ///< persons, however many findings each has
    int retirements = 0;
    bool any() const { return birthdays > 0 || contracts > 0 || contractLaw > 0 || retirements > 0; }
};
Counts counts(engine::Database& db, const QDate& today);

} // namespace reminders
