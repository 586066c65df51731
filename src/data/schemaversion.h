#pragma once

#include "data/engine/dbfile.h"

#include <QList>
#include <QString>

#include <functional>

namespace engine {
class Database;
}

/// The versions of the database's schema. A file carries its version in `PRAGMA user_version`
/// (files made before versions were counted read 0); install/schema.sql builds the newest. Each
/// step below turns a file of one version into the next; the database-file service runs them.
namespace schemaversion {

struct Step
{
    QString sql;                                 ///< raw SQLite statements run on the older file
    QList<engine::TableColumns> additions;       ///< the columns the step adds, which older files lack
    std::function<void(engine::Database&)> fill; ///< values the new columns start with, or empty
};

/// Step i upgrades version i to version i + 1.
const QList<Step>& steps();
/// The version this program builds and works with.
int current();

/// The tables and columns a file of `version` must hold: the newest schema without what later
/// steps add. A version newer than the program's is held to the newest schema.
QList<engine::TableColumns> requiredFor(int version);

/// Runs the steps from `version` to the newest on an open connection, in the caller's transaction,
/// and sets the file's version. On a server each step adds the columns of its `additions` the
/// archive lacks, as the server's schema describes them, and the indexes it lacks follow.
void upgrade(engine::Database& db, int version);

/// Only the steps' fills from `version` on, for a database whose columns are the newest already
/// (an older server archive copied into a file of the newest schema).
void fillFrom(engine::Database& db, int version);

} // namespace schemaversion
