#pragma once

#include "data/agerule.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace engine {
class Database;
} // namespace engine

/// The recomputation of every person's age and years of service from his dates, as the data
/// module's 重新计算年龄 runs it.
namespace agerecalc {

/// What the recomputation stores in a field of years for its stored date: the whole years from the
/// date until now, "0" for no date or a date not before now. Throws DbError for a text that is no
/// date, which leaves the field as it was.
QString derivedYears(const QString& stored, const QDateTime& now);

/// The recomputation on a server archive, inside the caller's transaction: every person's row is
/// read once, his three fields of years computed as the file's recomputation computes them (with
/// the pinyin key where it is missing and the retirement month, which every store of a person
/// keeps), and only the rows that change are stored, a batch at a time with one UPDATE each. A
/// row another clerk changed since it was read keeps his change and is read and computed again
/// (its version tells); one he deleted is left out. `progress` hears of each row computed.
/// Throws DbError.
void storeOnServer(engine::Database& db, const agerule::Clock& now,
                   const std::function<void(int done, int total)>& progress);

} // namespace agerecalc
