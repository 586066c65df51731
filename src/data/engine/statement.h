#pragma once

#include "data/engine/backend.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <unordered_map>

namespace engine {

class Database;
struct ResultSet;

/// A prepared statement borrowed from the connection's cache for one use: bound, stepped to
/// its end and reset when this object goes, so no read stays open across user interaction.
class Statement
{
public:
    /// `sql` is the backend's own text (the Jet translator's output, or the engine's).
    Statement(const Database& db, const QString& sql);
    /// Takes over a statement prepared outside the cache (the read-only guard prepares its own);
    /// it is dropped when this object goes.
    Statement(const Database& db, std::unique_ptr<BackendStatement> prepared, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value) { m_stmt->bind(index, value); }
    /// Binds UTF-8 text without a copy: `utf8` must stay unchanged until the statement is reset.
    void bindBorrowedText(int index, const QByteArray& utf8) { m_stmt->bindBorrowedText(index, utf8); }
    void bindAll(const QVariantList& values);
    /// True while a row is available; throws DbError on failure.
    bool step();
    /// Steps a statement that returns no rows; returns the number of rows changed.
    int run();
    /// Reads every row left, with the columns' titles and declared types (database.h has ResultSet).
    ResultSet readAll();
    /// Ready for another run with new bindings, for a statement kept for many runs.
    void reset() { m_stmt->reset(); }
    QVariant value(int column) const { return m_stmt->value(column); }
    qint64 int64(int column) const { return m_stmt->int64(column); }
    int columnCount() const { return m_stmt->columnCount(); }
    QString columnName(int column) const { return m_stmt->columnName(column); }
    ColumnOrigin origin(int column) const { return m_stmt->origin(column); }

private:
    const Database& m_db;
    QString m_sql;
    std::unique_ptr<BackendStatement> m_stmt;
    quint64 m_connection = 0;
    bool m_cached = true;
};

/// Prepared statements keyed by their text, dropped when the connection closes.
class StatementCache
{
public:
    /// A prepared statement taken out of the cache, or newly prepared (which may throw DbError).
    /// Give it back with release(), which resets it.
    std::unique_ptr<BackendStatement> acquire(Backend& backend, const QString& sql);
    void release(const QString& sql, std::unique_ptr<BackendStatement> stmt);
    void clear() { m_statements.clear(); }

private:
    std::unordered_map<QString, std::unique_ptr<BackendStatement>> m_statements;
};

} // namespace engine
