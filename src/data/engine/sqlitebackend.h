#pragma once

#include "data/engine/backend.h"

struct sqlite3;

namespace engine {

/// The backend of an SQLite file (or of a database in memory) through SQLite's C API, with the Jet
/// functions registered on the connection.
class SqliteBackend : public Backend
{
public:
    /// Opens the file `path` read-write (never creating it), or a fresh database in memory, and
    /// reads every page once, so that a damaged file fails here and not in the middle of the user's
    /// work. Throws DbError.
    SqliteBackend(const QString& path, bool memory);
    ~SqliteBackend() override;
    SqliteBackend(const SqliteBackend&) = delete;
    SqliteBackend& operator=(const SqliteBackend&) = delete;

    /// For the database-file service's copies, which use SQLite's backup API.
    sqlite3* handle() const { return m_db; }

    bool isServer() const override { return false; }
    std::unique_ptr<BackendStatement> prepare(const QString& sql) override;
    std::unique_ptr<BackendStatement> prepareReadOnly(const QString& sql) override;
    std::unique_ptr<BackendStatement> prepareStreaming(const QString& sql) override;
    void executeScript(const QString& sql) override;
    bool inTransaction() const override;
    qint64 lastInsertRowId() override;
    QStringList tableNames() override;
    QList<QPair<QString, QString>> tableColumns(const QString& table) override;
    QStringList indexColumns(const QString& index) override;
    void copyRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) override;
    std::vector<RequiredColumn> requiredColumns(const QString& table) override;
    std::vector<RefusedRow> appendRows(const QString& table, const QStringList& columns,
                                       const std::vector<StagedRow>& rows) override;
    QStringList check() override;
    void vacuum() override;

private:
    void configure();
    QStringList pragmaLines(const QString& pragma);

    sqlite3* m_db = nullptr;
};

} // namespace engine
