#include "data/engine/serverlogins.h"

#include "data/engine/database.h"
#include "data/engine/pgbackend.h"
#include "data/engine/serverschema.h"
#include "data/engine/statement.h"
#include "platform/errors.h"

// The engine's failures carry SQLite's result codes on every backend (DbError).
#include <sqlite3.h>

namespace engine {
namespace {

/// The longest name the server keeps whole (NAMEDATALEN - 1 bytes): a longer one it would cut
/// short without a word, and two long names could become one login.
constexpr int longestName = 63;

PgBackend& serverOf(Database& db)
{
    auto* server = dynamic_cast<PgBackend*>(&db.backend());
    if (!server) {
        throw DbError(QStringLiteral("只有服务器上的档案才有服务器登录"), SQLITE_MISUSE, SQLITE_MISUSE);
    }
    return *server;
}

bool roleExists(Database& db, const QString& name)
{
    Statement find(db, QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = ?1"));
    find.bind(1, name);
    return find.step();
}

/// Whether `name` is a login on the server, or the name of a clerk of the archive (but `except`) in
/// other letter case: the file archive's user names differ in more than their case, and so do the
/// logins, whatever the server itself would accept.
bool nameTaken(Database& db, const QString& name, const QString& except = {})
{
    if (roleExists(db, name)) {
        return true;
    }
    for (const ServerLogin& login : serverLogins(db)) {
        if (login.name != except && login.name.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

/// The attributes and membership of a right: an administrator's login needs CREATEROLE itself,
/// as the server does not pass that attribute on through a role's membership.
QString rightClause(bool admin)
{
    return admin ? QStringLiteral("CREATEROLE IN ROLE ") + adminRole()
                 : QStringLiteral("NOCREATEROLE IN ROLE ") + guestRole();
}

void refuseEmptyPassword(const QString& password)
{
    if (password.isEmpty()) {
        throw RosterError(emptyPasswordText());
    }
}

} // namespace

QString adminRole()
{
    return QStringLiteral("roster_admin");
}

QString guestRole()
{
    return QStringLiteral("roster_guest");
}

const QStringList& guestUpdatableTables()
{
    // The seven detail tables of the personnel browser's pages, whose existing rows a guest edits
    // and stores; a test holds this list to the data module's.
    static const QStringList tables{
        QStringLiteral("family"), QStringLiteral("history"),   QStringLiteral("honor"),        QStringLiteral("assess"),
        QStringLiteral("train"),  QStringLiteral("contracts"), QStringLiteral("redeployments")};
    return tables;
}

void grantArchiveRoles(Database& server, const ServerSchema& schema)
{
    // Another archive on the server may have made the roles a moment ago: its creation is then
    // simply not repeated.
    QString sql;
    for (const QString& role : {adminRole(), guestRole()}) {
        sql +=
            QStringLiteral("DO $$ BEGIN CREATE ROLE %1 NOLOGIN; EXCEPTION WHEN duplicate_object THEN NULL; END $$;\n")
                .arg(role);
    }
    const QString both = adminRole() + QStringLiteral(", ") + guestRole();
    sql += QStringLiteral("GRANT USAGE ON SCHEMA public, jet TO %1;\n").arg(both);
    // Table by table rather than ALL TABLES: a table that no clerk may change (a log) gets its own
    // grants where it is made.
    for (const ServerSchema::Table& table : schema.tables) {
        const QString name = QLatin1Char('"') + table.name + QLatin1Char('"');
        sql += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2;\n").arg(name, adminRole());
        // The file archive's user table holds a salted digest of every user's password: of no use
        // on a server, whose logins are the server's, and nothing a guest may read. Revoked by
        // name, so that an archive built when guests could read it loses that at its upgrade.
        sql += (table.name == u"password" ? QStringLiteral("REVOKE ALL ON %1 FROM %2;\n")
                                          : QStringLiteral("GRANT SELECT ON %1 TO %2;\n"))
                   .arg(name, guestRole());
    }
    // A restore empties the archive's tables and sets each identity past the rows it copied: what
    // an administrator who does not own the tables needs for it. The log of changes is not among
    // these tables and keeps only its reading grant.
    QStringList tables;
    for (const ServerSchema::Table& table : schema.tables) {
        sql += QStringLiteral("GRANT TRUNCATE ON \"%1\" TO %2;\n").arg(table.name, adminRole());
        tables << QLatin1Char('\'') + table.name + QLatin1Char('\'');
    }
    sql += QStringLiteral("DO $$ DECLARE t text; BEGIN FOREACH t IN ARRAY ARRAY[%1]::text[] LOOP "
                          "EXECUTE format('GRANT USAGE, UPDATE ON SEQUENCE %s TO %2', "
                          "pg_get_serial_sequence(quote_ident(t), 'rowid')); END LOOP; END $$;\n")
               .arg(tables.join(QStringLiteral(", ")), adminRole());
    // The schema version is read before the login's right is known: a login of neither role is
    // then told that it is no clerk of the archive, not refused the version.
    sql += QStringLiteral("GRANT SELECT ON roster_schema TO PUBLIC;\n");
    // Every field of those rows but the one that ties a row to its person: the windows never let a
    // guest move a row to another person or to nobody.
    for (const ServerSchema::Table& table : schema.tables) {
        if (!guestUpdatableTables().contains(table.name)) {
            continue;
        }
        QStringList columns;
        for (const ServerColumn& column : table.columns) {
            if (column.name != QLatin1String("id") && column.name != QLatin1String("person_id")) {
                columns << QLatin1Char('"') + column.name + QLatin1Char('"');
            }
        }
        sql += QStringLiteral("GRANT UPDATE (%1) ON \"%2\" TO %3;\n")
                   .arg(columns.join(QStringLiteral(", ")), table.name, guestRole());
    }
    sql += QStringLiteral("GRANT UPDATE (comments) ON person TO %1;\n").arg(guestRole());
    // Beside the archive's tables: the shared side texts (the department tree, the code lists, the
    // statistics), which an administrator edits and every clerk reads.
    sql += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON namedtexts TO %1;\n").arg(adminRole());
    sql += QStringLiteral("GRANT SELECT ON namedtexts TO %1;\n").arg(both);
    // An advisory lock taken alone keeps every clerk out of the archive (each program holds the
    // archive's key shared while it runs): only an administrator's work may take one. The
    // functions are the server's own, so only a superuser can withdraw them from everybody, and
    // does so in this database alone; another login leaves them as they are.
    const QString aloneLocks =
        QStringLiteral("pg_catalog.pg_advisory_lock(bigint), pg_catalog.pg_try_advisory_lock(bigint), "
                       "pg_catalog.pg_advisory_xact_lock(bigint), pg_catalog.pg_try_advisory_xact_lock(bigint)");
    sql += QStringLiteral("DO $$ BEGIN IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN "
                          "REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC; GRANT EXECUTE ON FUNCTION %1 TO %2; "
                          "END IF; END $$;\n")
               .arg(aloneLocks, adminRole());
    server.executeScript(sql);
}

void grantChangeLogReading(Database& server)
{
    // Every clerk reads who changed what; only the log's own trigger writes it.
    server.executeScript(QStringLiteral("GRANT SELECT ON changelog TO %1, %2;").arg(adminRole(), guestRole()));
}

QList<ServerLogin> serverLogins(Database& db)
{
    Statement read(db, QStringLiteral("SELECT r.rolname, pg_has_role(r.oid, ?1, 'MEMBER') "
                                      "FROM pg_roles r WHERE r.rolname NOT IN (?1, ?2) AND EXISTS (SELECT 1 FROM "
                                      "pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid WHERE m.member = r.oid "
                                      "AND g.rolname IN (?1, ?2)) ORDER BY 2 DESC, 1"));
    read.bind(1, adminRole());
    read.bind(2, guestRole());
    QList<ServerLogin> logins;
    while (read.step()) {
        logins << ServerLogin{read.value(0).toString(), read.value(1).toBool()};
    }
    return logins;
}

const ServerLogin* findLogin(const QList<ServerLogin>& logins, const QString& name)
{
    for (const ServerLogin& login : logins) {
        if (login.name == name) {
            return &login;
        }
    }
    return nullptr;
}

QString sessionRight(Database& db)
{
    Statement read(db, QStringLiteral("SELECT pg_has_role(session_user, ?1, 'MEMBER'), "
                                      "pg_has_role(session_user, ?2, 'MEMBER')"));
    read.bind(1, adminRole());
    read.bind(2, guestRole());
    read.step();
    if (read.value(0).toBool()) {
        return QStringLiteral("admin");
    }
    return read.value(1).toBool() ? QStringLiteral("guest") : QString();
}

bool isAdministratorSession(Database& db, int pid)
{
    Statement read(db, QStringLiteral("SELECT pg_has_role(usename, ?2, 'MEMBER') FROM pg_stat_activity "
                                      "WHERE pid = ?1 AND usename IS NOT NULL"));
    read.bind(1, qint64(pid));
    read.bind(2, adminRole());
    return read.step() && read.value(0).toBool();
}

namespace {

/// libpq gives the server's refusal as text only. A login a migration made has no password: the
/// server refuses it as a wrong one.
bool refusedForPassword(const DbError& failure)
{
    return failure.rc() == SQLITE_CANTOPEN && failure.detail().contains(QLatin1String("password"));
}

} // namespace

void reachArchive(Database& db)
{
    try {
        db.open();
    } catch (const DbError& failure) {
        // A server that asks for a password has been reached: the login window gives it.
        if (!refusedForPassword(failure)) {
            throw;
        }
        return;
    }
    db.close();
}

LoginAnswer openWithLogin(Database& db, const QString& user, const QString& password)
{
    db.close();
    db.setServerLogin(user, password);
    try {
        db.open();
    } catch (const DbError& failure) {
        db.setServerLogin({}, {});
        if (refusedForPassword(failure)) {
            return LoginAnswer::WrongPassword;
        }
        throw;
    }
    const QString right = sessionRight(db);
    if (right.isEmpty()) {
        db.close();
        db.setServerLogin({}, {});
        return LoginAnswer::NotArchiveUser;
    }
    Database::setClerkLogin(db.server(), user, password);
    return right == QLatin1String("admin") ? LoginAnswer::Admin : LoginAnswer::Guest;
}

QString emptyPasswordText()
{
    return QStringLiteral("服务器档案的用户密码不能为空！");
}

QString loginNameRefusal(const QString& name)
{
    if (name.trimmed().isEmpty()) {
        return QStringLiteral("用户名不能为空！");
    }
    if (name.toUtf8().size() > longestName) {
        return QStringLiteral("用户名太长：服务器的登录名最多 %1 个字节（一个汉字占 3 个字节）").arg(longestName);
    }
    if (name == adminRole() || name == guestRole() || name.startsWith(QLatin1String("pg_"))) {
        return QStringLiteral("\"%1\"是数据库服务器保留的名字，不能用作用户名").arg(name);
    }
    return {};
}

void createLogin(Database& db, const QString& name, bool admin, const QString& password)
{
    refuseEmptyPassword(password);
    if (const QString refusal = loginNameRefusal(name); !refusal.isEmpty()) {
        throw RosterError(refusal);
    }
    if (nameTaken(db, name)) {
        throw RosterError(QStringLiteral("用户名已存在！"));
    }
    PgBackend& server = serverOf(db);
    db.executeScript(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2 %3")
                         .arg(server.quoteIdentifier(name), server.quoteLiteral(server.passwordDigest(name, password)),
                              rightClause(admin)));
}

void setLoginPassword(Database& db, const QString& name, const QString& password)
{
    refuseEmptyPassword(password);
    PgBackend& server = serverOf(db);
    const QString login = server.quoteIdentifier(name);
    db.executeScript(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                         .arg(login, server.quoteLiteral(server.passwordDigest(name, password))));
    // A guest changes his own password, but no attribute: he may already log in.
    Statement canLogin(db, QStringLiteral("SELECT rolcanlogin FROM pg_roles WHERE rolname = ?1"));
    canLogin.bind(1, name);
    if (canLogin.step() && !canLogin.value(0).toBool()) {
        db.executeScript(QStringLiteral("ALTER ROLE %1 LOGIN").arg(login));
    }
}

void setLoginRight(Database& db, const QString& name, bool admin)
{
    const QString login = serverOf(db).quoteIdentifier(name);
    const QString granted = admin ? adminRole() : guestRole();
    const QString revoked = admin ? guestRole() : adminRole();
    db.executeScript(
        QStringLiteral("GRANT %1 TO %3; REVOKE %2 FROM %3; ALTER ROLE %3 %4")
            .arg(granted, revoked, login, admin ? QStringLiteral("CREATEROLE") : QStringLiteral("NOCREATEROLE")));
}

void renameLogin(Database& db, const QString& from, const QString& to)
{
    if (const QString refusal = loginNameRefusal(to); !refusal.isEmpty()) {
        throw RosterError(refusal);
    }
    if (nameTaken(db, to, from)) {
        throw RosterError(QStringLiteral("用户名已存在！"));
    }
    PgBackend& server = serverOf(db);
    db.executeScript(
        QStringLiteral("ALTER ROLE %1 RENAME TO %2").arg(server.quoteIdentifier(from), server.quoteIdentifier(to)));
}

void dropLogin(Database& db, const QString& name)
{
    db.executeScript(QStringLiteral("DROP ROLE %1").arg(serverOf(db).quoteIdentifier(name)));
}

QList<MigratedLogin> createMigratedLogins(Database& server, const QList<FileUser>& users)
{
    PgBackend& backend = serverOf(server);
    QList<MigratedLogin> done;
    for (const FileUser& user : users) {
        if (const QString refusal = loginNameRefusal(user.name); !refusal.isEmpty()) {
            throw RosterError(QStringLiteral("用户\"%1\"不能迁移到服务器：%2").arg(user.name, refusal));
        }
        MigratedLogin migrated{user.name, user.admin, roleExists(server, user.name)};
        const QString login = backend.quoteIdentifier(user.name);
        if (!migrated.existed) {
            server.executeScript(QStringLiteral("CREATE ROLE %1 NOLOGIN %2").arg(login, rightClause(user.admin)));
        } else if (!findLogin(serverLogins(server), user.name)) {
            server.executeScript(QStringLiteral("GRANT %1 TO %2").arg(user.admin ? adminRole() : guestRole(), login));
            if (user.admin) {
                server.executeScript(QStringLiteral("ALTER ROLE %1 CREATEROLE").arg(login));
            }
        }
        done << migrated;
    }
    Statement self(server, QStringLiteral("SELECT session_user"));
    self.step();
    const QString name = self.value(0).toString();
    if (!findLogin(serverLogins(server), name)) {
        server.executeScript(QStringLiteral("GRANT %1 TO %2").arg(adminRole(), backend.quoteIdentifier(name)));
    }
    return done;
}

} // namespace engine
