#pragma once

#include "data/engine/backend.h"

#include <memory>

namespace engine {

struct PgConnection;
class PgNoticeListener;

/// Refuses connection settings that libpq cannot read (DbError with libpq's text) and settings that
/// hold a password: the password belongs in PGPASSFILE or ~/.pgpass, never in the installation's
/// settings. Connects to nothing.
void checkServerSettings(const QString& conninfo);

/// The backend of an archive on a PostgreSQL server through libpq: statements prepared on the
/// server (PQprepare, PQexecPrepared with text parameters, bytes in binary), column origins from
/// PQftable/PQftablecol, transactions and savepoints in SQL, bulk copy through COPY.
class PgBackend : public Backend
{
public:
    /// Connects with a libpq connection string. A string that holds a password is refused: the
    /// password belongs in PGPASSFILE or ~/.pgpass, never in the installation's settings. Throws
    /// DbError when the server cannot be reached or refuses the login.
    /// `user` and `password`, when given, are a clerk's own login typed into the login window:
    /// they are handed to libpq beside the string (never pasted into it) and override its user.
    explicit PgBackend(const QString& conninfo, const QString& user = {}, const QString& password = {});
    ~PgBackend() override;
    PgBackend(const PgBackend&) = delete;
    PgBackend& operator=(const PgBackend&) = delete;

    bool isServer() const override { return true; }
    bool connectionLost() const override;
    std::unique_ptr<BackendStatement> prepare(const QString& sql) override;
    std::unique_ptr<BackendStatement> prepareReadOnly(const QString& sql) override;
    std::unique_ptr<BackendStatement> prepareStreaming(const QString& sql) override;
    void executeScript(const QString& sql) override;
    bool inTransaction() const override;
    qint64 lastInsertRowId() override;
    QStringList tableNames() override;
    QList<QPair<QString, QString>> tableColumns(const QString& table) override;
    QStringList versionedTables() override;
    QStringList indexColumns(const QString& index) override;
    void copyRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) override;
    std::vector<RequiredColumn> requiredColumns(const QString& table) override;
    std::vector<RefusedRow> appendRows(const QString& table, const QStringList& columns,
                                       const std::vector<StagedRow>& rows) override;
    QStringList check() override;
    void vacuum() override;
    void listen(const QStringList& channels, std::function<void(const QList<ServerNotice>&)> deliver) override;
    void notify(const QString& channel, const QString& payload) override;

    /// `name` as a quoted SQL identifier, by libpq's escaping (for statements that cannot take
    /// parameters, such as CREATE ROLE).
    QString quoteIdentifier(const QString& name) const;
    /// `text` as a quoted SQL literal, by libpq's escaping.
    QString quoteLiteral(const QString& text) const;
    /// The server's digest of a login's password (libpq computes it in the server's own method), so
    /// that the clear password never travels in a statement nor reaches the server's log.
    QString passwordDigest(const QString& user, const QString& password) const;

private:
    std::shared_ptr<PgConnection> m_connection;
    std::unique_ptr<PgNoticeListener> m_listener;
};

/// A statement's text with SQLite's numbered parameters ?1, ?2 (and a bare ?, the number after
/// the highest before it)
/// written as PostgreSQL's $1, $2; quoted texts, quoted names and comments are left alone.
/// `count` receives the highest number.
QString numberedParameters(const QString& sql, int* count);

} // namespace engine
