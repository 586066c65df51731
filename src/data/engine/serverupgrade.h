#pragma once

#include "data/engine/dbfile.h"

#include <QList>
#include <QString>

namespace engine {

class Database;
struct ServerSchema;

/// Brings an archive on a server that an older program built to the program's schema, in the
/// caller's transaction, each part as createServerArchive builds it and each only where it is
/// missing, so that running it again changes nothing.
namespace serverupgrade {

/// Adds the tables of `schema` the archive lacks and the columns of `columns` its tables lack, as
/// the schema describes them.
void addMissingColumns(Database& server, const ServerSchema& schema, const QList<TableColumns>& columns);
/// Adds every index of `schema` the archive lacks, by name (once its columns are there).
void addMissingIndexes(Database& server, const ServerSchema& schema);

/// What several clerks on one archive need, as create-db makes it: the jet functions, the table of
/// named texts, the change notices, the row versions with the log of changes (rows already logged
/// kept), the roles with their grants. The program's own trigger functions (named roster_…) are
/// made anew, and with them every trigger, so that the archive gets this program's.
void addClerkFeatures(Database& server, const ServerSchema& schema);

} // namespace serverupgrade

} // namespace engine
