#pragma once

#include <QString>
#include <QStringList>

/// The commands of roster-cli, one function each, grouped by subsystem in the files beside this
/// one. Each returns the exit code: 0 success; 1 a data or file failure, or missing input; 2 bad
/// arguments or a refused statement. A held installation lock leaves them as `LockHeld` (exit 3).
namespace cli {

// The installation (installcli.cpp)
int createDb(const QString& folder);
int createServerDb(const QString& conninfo);
int installText(const QString& source, const QString& target);

// The data store (datacli.cpp)
int runSql(const QStringList& args);
int runCheck(const QStringList& args);
int runCompact(const QStringList& args);
int runRepair(const QStringList& args);
int runUpgrade(const QStringList& args);

// Query and exchange (exchangecli.cpp)
int runStat(const QStringList& args);
int runExport(const QStringList& args);
int runImport(const QStringList& args);
// The whole archive in one workbook (archivecli.cpp): export and import with --archive FILE.
int runArchiveExport(const QStringList& args);
int runArchiveImport(const QStringList& args);

// Personnel records (recordcli.cpp)
int printCards(const QStringList& args);
int findPersons(const QStringList& args);
/// changes [--id ID] [--since DATE]: the server archive's log of changes, oldest first.
int listChanges(const QStringList& args);

// Database safety (safetycli.cpp)
int runBackup(const QStringList& args);
int runRestore(const QStringList& args);
/// migrate --to CONNINFO: the installation's file into an empty server database;
/// migrate --from CONNINFO --to FILE: a server archive into a new file.
int runMigrate(const QStringList& args);

// Users and access (accesscli.cpp)
int listUsers(const QStringList& args);
int changePassword(const QStringList& args);
/// useradd USER [--admin]: a new user (a login on a server) with the password from standard input.
int addUser(const QStringList& args);
/// userdel USER: removes a user (his login on a server).
int removeUser(const QStringList& args);

// Office tools (toolcli.cpp)
int remind(const QStringList& args);

} // namespace cli
