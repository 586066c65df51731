#pragma once

#include <QString>

#include <sys/types.h>

/// A throw-away PostgreSQL 15 server for tests, one per test program, started on first use.
///
///     PgServer& server = PgServer::shared();            // initdb + start, about a second, once
///     server.runSql(server.templateConnection(), ddl);   // optional: what every new database holds
///     const QString conninfo = server.newDatabase();     // a database of the test's own, copied from
///                                                        // the template (about 0.1 s)
///     server.runSql(conninfo, "CREATE TABLE t(a bigint)");
///     const QString rows = server.runSql(conninfo, "SELECT a FROM t"); // psql -At: rows by line,
///                                                                      // fields by '|'
///
/// The server runs from /usr/lib/postgresql/15/bin with its data folder and its unix socket in a
/// temporary folder, no TCP (listen_addresses=''), fsync off, UTF8 with the C.UTF-8 locale, the
/// login role `roster` (a superuser) trusted without a password and every other login asked for its
/// password (scram-sha-256). PostgreSQL refuses to run as root, so under root
/// initdb and pg_ctl run as the `postgres` user (which Debian's postgresql-15 package creates) through
/// `runuser`, and the folder is handed to that user. The connection strings name the socket folder,
/// the port, the database and the user, so libpq needs no environment.
///
/// The server never outlives the program: a watchdog process, in a session of its own so that a
/// terminal's or ctest's signals do not reach it, waits for the end of a pipe the program holds. When
/// the program ends in any way (a normal exit, a failed assertion's abort, a crash, a kill), the
/// kernel closes the pipe, and the watchdog stops the server at once and removes the folder. At a
/// normal exit the program waits for it, so nothing runs after the test program. A server that
/// cannot start fails the test with initdb's or the server's own text; it is never skipped.
class PgServer
{
public:
    /// The program's server, started on the first call; a failure throws std::runtime_error.
    static PgServer& shared();

    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;
    ~PgServer();

    /// A new empty database copied from the template, as a libpq connection string.
    QString newDatabase();
    /// The template every new database is copied from; nobody may stay connected to it.
    QString templateConnection() const { return connectionTo(QStringLiteral("roster_template")); }
    /// The connection string of the database `name` on this server.
    QString connectionTo(const QString& name) const;
    /// Runs `sql` through psql (stopping at the first error) and returns its unaligned output;
    /// a failure throws std::runtime_error with psql's text.
    QString runSql(const QString& conninfo, const QString& sql) const;
    /// The temporary folder holding the data folder, the socket folder and the server's log.
    QString folder() const { return m_folder; }

private:
    PgServer();
    void initCluster();
    void startWatchdog();
    void stopWatchdog();
    void startServer();
    QString serverLog() const;

    QString m_folder;
    int m_watchdogPipe = -1;
    pid_t m_watchdog = -1;
    int m_databases = 0;
};
