#pragma once

#include "data/engine/serverschema.h"

namespace engine {

class Database;

/// Empties every table of `schema` on the server inside the running transaction, each identity
/// started again, so that a restore copies its rows into an archive that holds nothing else.
void emptyArchive(Database& server, const ServerSchema& schema);

/// Rebuilds every index of every table of the archive on the server (REINDEX TABLE), one table at
/// a time, so that a damaged index of one table does not hold up the others. Throws DbError naming
/// the table whose indexes could not be rebuilt.
void reindexArchive(Database& server);

} // namespace engine
