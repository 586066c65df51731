#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

class Database;
struct ServerSchema;

/// The server role of the administrators: reads and writes every table of the archive and, through
/// CREATEROLE on each of its logins, creates and changes the clerks' logins.
QString adminRole();
/// The server role of the guests: reads every table and changes only what a guest may change in the
/// windows (the existing rows of the detail tables and a person's notes), and his own password.
QString guestRole();

/// The detail tables whose existing rows a guest may store on the server.
const QStringList& guestUpdatableTables();

/// Makes the two roles unless the server already has them (roles belong to the whole server: a
/// second archive on it finds them there) and grants them their rights on the archive's tables and
/// its side texts.
/// Runs inside the building transaction of the archive.
void grantArchiveRoles(Database& server, const ServerSchema& schema);
/// Lets both roles read the log of changes (made after the archive's rows are copied).
void grantChangeLogReading(Database& server);

/// A clerk's login on the server: a member of one of the two roles.
struct ServerLogin
{
    QString name;
    bool admin = false;
};

/// The logins of the archive's clerks, administrators first, then by name.
QList<ServerLogin> serverLogins(Database& db);
/// The login called `name` among them, or nullptr (the list must outlive the pointer).
const ServerLogin* findLogin(const QList<ServerLogin>& logins, const QString& name);

/// The right of the connection's own login: "admin" (a member of the administrators' role, or a
/// superuser), "guest", or empty for a login that is neither.
QString sessionRight(Database& db);
/// Whether the session served by the server process `pid` is logged in as an administrator of
/// the archive; false for a session that has ended.
bool isAdministratorSession(Database& db, int pid);

/// What the server answered to a clerk's login.
enum class LoginAnswer
{
    Admin,
    Guest,
    WrongPassword,  ///< unknown login, wrong password, or a login without one yet: the server does
                    ///< not say which
    NotArchiveUser, ///< the login is valid but belongs to neither role
};

/// Connects `db` (a server archive, closed by this) with the clerk's login and tells his right; a
/// refused login leaves it closed without the login. A server out of reach throws DbError.
LoginAnswer openWithLogin(Database& db, const QString& user, const QString& password);

/// Whether the server archive `db` names can be reached before any clerk has logged in: opens and
/// closes a connection with the connection string's own login. A server that refuses it for want
/// of a password counts as reached (the clerk's login follows); any other failure throws.
void reachArchive(Database& db);

/// The refusal of an empty password on a server: the server would clear the password and the login
/// could never log in again.
QString emptyPasswordText();
/// Why `name` cannot be a login's name, or "" when it can.
QString loginNameRefusal(const QString& name);

/// Creates a login with the right's role and the password; refuses an empty password, a name
/// loginNameRefusal refuses and a name the server already knows ("用户名已存在！"). Throws.
void createLogin(Database& db, const QString& name, bool admin, const QString& password);
/// Gives a login a new password and lets it log in. Refuses an empty password.
void setLoginPassword(Database& db, const QString& name, const QString& password);
/// Moves a login to the administrators' or the guests' role.
void setLoginRight(Database& db, const QString& name, bool admin);
void renameLogin(Database& db, const QString& from, const QString& to);
void dropLogin(Database& db, const QString& name);

/// What a migration did with one user of the file's password table.
struct MigratedLogin
{
    QString name;
    bool admin = false;
    bool existed = false; ///< the server had the login already: it keeps its password and gets the role
};
/// One user of the file's password table.
struct FileUser
{
    QString name;
    bool admin = false;
};
/// The logins of a migrated archive: for each user a login with his right that may not log in
/// before an administrator gives it a password (a salted digest cannot become a server password); a
/// login the server already has keeps its password and gets the role unless it holds one. The login
/// running the migration becomes the first administrator. Runs in the migration's transaction.
QList<MigratedLogin> createMigratedLogins(Database& server, const QList<FileUser>& users);

} // namespace engine
