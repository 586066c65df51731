#pragma once

#include "data/engine/changenotice.h"
#include "platform/errors.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace jet {
class SchemaInfo;
enum class Dialect;
} // namespace jet

namespace engine {

class Backend;
class StatementCache;
struct ServerNotice;

/// A failure reported by the database engine. The message is a Chinese text (engineText); the
/// codes let handlers decide by the kind of failure instead of searching the text.
class DbError : public RosterError
{
public:
    /// `detail` is the engine's own text where the message adds to it; without one the message is it.
    explicit DbError(const QString& message, int rc = 0, int extendedRc = 0, const QString& sql = {},
                     const QString& detail = {});

    int rc() const { return m_rc; }                 ///< SQLite's primary result code (19 = constraint)
    int extendedRc() const { return m_extendedRc; } ///< e.g. 1299 NOT NULL, 2067 UNIQUE, 275 CHECK
    QString sql() const { return m_sql; }

    /// The row broke a rule of the schema (required, unique, check, relation).
    bool isConstraint() const;
    /// A required value is missing: NOT NULL, or a CHECK that refuses an empty text.
    bool isMissingValue() const;
    /// A value that must be unique is already stored (UNIQUE or PRIMARY KEY).
    bool isDuplicate() const;
    /// The Jet error number the old engine raised for the same failure (3022 duplicate,
    /// 3314 missing value, 3315 empty text), 0 when there is none.
    int jetCode() const;
    /// The engine's own text of the failure.
    QString detail() const { return m_detail.isEmpty() ? message() : m_detail; }
    /// A full disk, a lock, a damaged, unreadable or read-only file (not a missing one): the
    /// engine's Chinese text for it, the engine's own text in brackets.
    QString causeText() const override;

private:
    int m_rc;
    int m_extendedRc;
    QString m_sql;
    QString m_detail;
};

/// The message of a failure the engine reports: a Chinese text chosen by the engine's result code
/// (for a Jet function's failure, by its text), then the engine's own detail in brackets, in the
/// form of causeMessage. The one place where the engine's result codes become words.
QString engineText(int rc, int extendedRc, const QString& detail);

/// The error for a failure the engine reports with `detail`, its own text (which may end with the
/// file it concerns).
DbError engineFailure(int rc, int extendedRc, const QString& detail, const QString& sql = {});

/// The error for a failure a PostgreSQL server reports with its SQLSTATE and its own text: the
/// state becomes SQLite's result code of the same kind (a duplicate key a UNIQUE constraint, a lost
/// connection one that cannot open), so that callers decide alike on both backends.
DbError serverFailure(const QString& sqlstate, const QString& detail, const QString& sql = {});

/// The engine ended the whole running transaction after a failure (a full disk, an I/O error):
/// every change since its BEGIN is undone. Every statement after it, and the commit, fail with
/// the same error until the Transaction objects have ended, so that nothing runs outside the
/// transaction its caller believes in and nothing reports a commit that did not happen.
class TransactionLost : public DbError
{
public:
    explicit TransactionLost(const DbError& cause);
    QString causeText() const override { return message(); }
};

/// The statement was refused because it is not one read-only SELECT.
class RefusedStatement : public DbError
{
public:
    using DbError::DbError;
};

/// Column names and rows of a SELECT, every row read to the end.
struct ResultSet
{
    QStringList columns;
    QStringList declaredTypes; ///< the schema's declared type of a plain column, else empty
    QList<QVariantList> rows;
};

/// The connection to one database: an SQLite file, or a PostgreSQL server when one is set. A file is
/// opened read-write and never created: a missing, empty, non-database or damaged file fails with a
/// DbError carrying the engine's message. Every SQL text passes through the Jet translator before
/// the backend sees it. Closing closes every dataset on the connection; a dataset that opens while
/// the connection is closed opens it again.
class Database : public QObject
{
    Q_OBJECT

public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    /// The file opened by open() and by a reopen on demand; a name without folder is resolved
    /// against the current directory at the time of opening (after beforeConnect).
    void setFileName(const QString& fileName);
    QString fileName() const { return m_fileName; }
    /// A libpq connection string (host, port, dbname, user; the password comes from PGPASSFILE or
    /// ~/.pgpass, and a string that holds one is refused): open() then connects to that server
    /// instead of opening the file. Empty: the file.
    void setServer(const QString& conninfo) { m_server = conninfo; }
    QString server() const { return m_server; }
    /// A clerk's own server login (the login window's user and password), used by every opening
    /// instead of the string's user; kept in memory only. Empty: the string's user.
    void setServerLogin(const QString& user, const QString& password)
    {
        m_serverUser = user;
        m_serverPassword = password;
    }
    /// The login the clerk of this program gave for the archive at `conninfo` (an empty user forgets
    /// it): every later opening of a connection to it that names no login of its own uses it, so
    /// that a backup, a restore or a lock, which each connect on their own, act as the clerk who
    /// asked for them. Kept in memory only.
    static void setClerkLogin(const QString& conninfo, const QString& user, const QString& password);
    /// The login of the connection: the clerk's, else empty (the string's user).
    QString serverUser() const { return m_serverUser; }
    /// Its password, for a second connection of the same clerk (never written anywhere).
    QString serverPassword() const { return m_serverPassword; }
    /// The archive lies on a server (the open connection's, else the one set to be opened).
    bool isServer() const;

    void open();
    void open(const QString& fileName);
    /// A fresh empty database in memory, for tests and scratch work; `script` is raw SQLite SQL
    /// (for example install/schema.sql) run before the connection is used.
    void openMemory(const QString& script = {});
    void close();
    bool isOpen() const { return m_backend != nullptr; }
    /// Opens the connection with the last file name when it is closed (a memory database cannot be
    /// reopened and throws). A server connection that was lost while no transaction ran is made
    /// again with the same settings and login, keeping the datasets as they are; a server still
    /// out of reach throws the failure to connect.
    void ensureOpen();

    /// Runs once just before the connection opens (the data module sets the current directory).
    std::function<void(Database&)> beforeConnect;
    /// Runs once the connection is open, before anyone is told (opened) or reads through it; a
    /// failure closes the connection again and reaches the caller of open() (the data module takes
    /// the server archive's shared lock here).
    std::function<void(Database&)> afterConnect;

    /// The Jet text as the backend will see it.
    QString translate(const QString& jetSql) const;
    /// The SQL the connection's backend speaks, for whoever translates Jet text on its own.
    jet::Dialect dialect() const;

    /// Runs one Jet statement (not a SELECT); returns the number of rows changed.
    /// `params` bind to ?1, ?2, ... of the translated text.
    int execute(const QString& jetSql, const QVariantList& params = {});
    /// Runs one Jet SELECT and reads every row.
    ResultSet select(const QString& jetSql, const QVariantList& params = {});
    /// The rows of a SELECT, for tests and small look-ups.
    QList<QVariantList> selectRows(const QString& jetSql, const QVariantList& params = {});
    /// The first column of the first row, or an invalid QVariant when there is no row.
    QVariant selectValue(const QString& jetSql, const QVariantList& params = {});

    /// Runs a user's statement only when it is exactly one read-only SELECT (or WITH ... SELECT);
    /// anything else throws RefusedStatement before it runs. An authorizer denies every write,
    /// PRAGMA, ATTACH and transaction while the statement is prepared.
    ResultSet selectReadOnly(const QString& jetSql);

    /// Raw SQL of the backend, untranslated, possibly several statements (schema scripts, fixtures).
    void executeScript(const QString& sql);

    qint64 lastInsertRowId();

    /// The version of the archive's schema: the file's PRAGMA user_version, or on a server the one
    /// row of the table roster_schema, which create-db writes (a server has no such pragma).
    int schemaVersion();
    void setSchemaVersion(int version);
    bool inTransaction() const;

    /// Work outside the database that belongs to the running Transaction (a photo file renamed
    /// with its person's rows): `undo` runs when that transaction, or the savepoint that was
    /// innermost when the work was added, is rolled back; `finish` runs once the outermost
    /// transaction is committed. Without a running Transaction the work is final: `finish` runs
    /// at once. A failure of either is only reported to qWarning: the rows are already decided.
    void addTransactionWork(std::function<void()> finish, std::function<void()> undo);

    /// Declared types of a table's columns, in order (names as the schema spells them).
    QList<QPair<QString, QString>> tableColumns(const QString& table) const;
    /// Column names of a named index, in index order; empty when there is no such index.
    QStringList indexColumns(const QString& indexName) const;
    QStringList tableNames() const;

    /// The column kinds the translator works with (read from the schema at open).
    const jet::SchemaInfo& schema() const;
    /// Reads the column kinds again after the schema changed on this connection (an upgrade).
    void reloadSchema() { loadSchema(); }
    /// Whether the table's rows carry a version that each change raises (a server archive's; one
    /// built before versions lacks them), as read with the schema.
    bool hasRowVersions(const QString& table) const;

    /// Listens, on a server, to the other sessions of the archive: their committed changes of rows
    /// (rowsChangedElsewhere) and what they send on `channels` (noticeReceived). Both come from the
    /// event loop, never while a transaction runs on this connection (they wait for its end), and
    /// never this connection's own. Kept when the connection is opened again. A file has no other
    /// sessions: nothing arrives.
    void followOtherSessions(const QStringList& channels = {});
    /// Sends `payload` on `channel` to the other sessions listening there, when the running
    /// transaction commits (at once without one). Nothing is sent on a file.
    void notify(const QString& channel, const QString& payload);

    // Engine internals.
    /// The open connection's backend; throws DbError when the connection is closed.
    Backend& backend() const;
    /// The SQLite connection, nullptr on a server or when closed.
    sqlite3* handle() const;
    /// Counts the openings of this connection, so a statement of an earlier one is not reused.
    quint64 connectionNumber() const { return m_connectionNumber; }
    /// Counts the readings of the schema (each opening, each reload): what a dataset learnt of a
    /// select under one reading holds until the next.
    quint64 schemaNumber() const { return m_schemaNumber; }
    StatementCache& statements() const;
    /// Throws the failure of a statement on this connection: as TransactionLost when the engine
    /// has ended the running transaction with it.
    [[noreturn]] void raise(const DbError& failure) const;
    /// Throws TransactionLost when the running transaction has been lost; before each statement.
    void refuseLostTransaction() const;

signals:
    void opened();
    /// Datasets on the connection close themselves on this signal.
    void aboutToClose();
    void closed();
    /// Another session committed a change of rows (followOtherSessions).
    void rowsChangedElsewhere(const engine::RowChange& change);
    /// Another session, served by the server process `senderPid`, sent `payload` on one of the
    /// channels followed.
    void noticeReceived(const QString& channel, const QString& payload, int senderPid);

private:
    friend class Transaction;
    struct TransactionWork
    {
        int depth;
        std::function<void()> finish;
        std::function<void()> undo;
    };
    /// Called by Transaction once its level (1 = outermost) has been committed or rolled back.
    void transactionEnded(int depth, bool committed);

    void adopt(std::unique_ptr<Backend> backend, bool memory);
    /// A new connection to the server with the clerk's login.
    std::unique_ptr<Backend> connectServer() const;
    void reviveLostConnection();
    /// Starts listening on a newly opened connection when other sessions are followed.
    void listenOnConnection();
    void receiveNotices(const QList<ServerNotice>& notices);
    void loadSchema();

    std::unique_ptr<Backend> m_backend;
    QString m_fileName;
    QString m_server;
    QString m_serverUser;
    QString m_serverPassword;
    bool m_memory = false;
    quint64 m_connectionNumber = 0;
    quint64 m_schemaNumber = 0;
    std::unique_ptr<StatementCache> m_statements;
    std::unique_ptr<jet::SchemaInfo> m_schema;
    QSet<QString> m_versionedTables; ///< lower-case names, read with the schema
    int m_transactionDepth = 0;
    std::vector<TransactionWork> m_transactionWork;
    /// Set when a failure ended the running transaction, until its Transaction objects end.
    mutable std::shared_ptr<const TransactionLost> m_lostTransaction;
    bool m_followsOthers = false;
    QStringList m_noticeChannels;
    /// Notices that came while a transaction ran, or while earlier ones were being handed on.
    QList<ServerNotice> m_heldNotices;
    bool m_handingOn = false;
};

/// Begins a transaction (a savepoint when one is already running) and rolls it back on
/// destruction unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Database& m_db;
    QString m_savepoint;
    int m_depth = 0;
    bool m_done = false;
};

} // namespace engine
