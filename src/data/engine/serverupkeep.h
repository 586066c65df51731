#pragma once

#include "data/engine/serverschema.h"

#include <QString>

namespace engine {

class Database;

/// Empties every table of `schema` on the server inside the running transaction, so that a restore
/// copies its rows into an archive that holds nothing else. The identities keep their values (the
/// copy sets each past its rows), so that an administrator who does not own the tables can do it.
void emptyArchive(Database& server, const ServerSchema& schema);

/// Throws DbError naming the owner of the archive's tables ("只有档案的所有者（…）才能`work`服务器上的档案")
/// unless the connection's login owns them all (or is a member of their owner).
void refuseUnlessOwner(Database& server, const QString& work);

/// Rebuilds every index of every table of the archive on the server (REINDEX TABLE), one table at
/// a time, so that a damaged index of one table does not hold up the others. Throws DbError naming
/// the table whose indexes could not be rebuilt; refuses up front, changing nothing, when the login
/// does not own the archive.
void reindexArchive(Database& server);

} // namespace engine
