#pragma once

#include "data/engine/database.h"

#include <QDate>
#include <QString>
#include <QStringList>

/// The reminder lists drawn from the personnel data: the persons in service whose birthday falls
/// in the current month, and the contracts of persons in service that end within 30 days, both
/// the Jet queries the lists have always run ("today" is the engine's Date()); and the findings
/// of the labour contract law about the persons in service, computed by its rules for a given day.
namespace reminders {

enum class List
{
    Birthdays,
    Contracts,
    ContractLaw,
};

/// The caption of the list's group box (and its heading on the command line).
QString caption(List list);
/// The query's lines, each one SQL line; empty for a list its rules compute (ContractLaw).
QStringList sqlLines(List list);
/// The list's rows: its query's, or those its rules compute for `today`.
engine::ResultSet select(engine::Database& db, List list, const QDate& today);

/// How many persons each list names now.
struct Counts
{
    int birthdays = 0;
    int contracts = 0;   ///< persons, however many of their contracts end
    int contractLaw = 0; ///< persons, however many findings each has
    bool any() const { return birthdays > 0 || contracts > 0 || contractLaw > 0; }
};
Counts counts(engine::Database& db, const QDate& today);

} // namespace reminders
