#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace engine {

/// A notification another session sent on a channel this connection listens to.
struct ServerNotice
{
    QString channel;
    QString payload;
    int senderPid = 0; ///< the server process of the session that sent it
};

/// A row for Backend::appendRows(): its values in the order of the columns, which of them it sets
/// ('1' each: a column it does not set keeps the table's default), and the caller's position of it.
struct StagedRow
{
    qint64 position = 0;
    QVariantList values;
    QByteArray set;
};

/// A column that must hold a value (NOT NULL), and whether the table gives it one by default.
struct RequiredColumn
{
    QString column;
    bool hasDefault = false;
};

/// A row Backend::appendRows() left out because the table refuses it: SQLite's extended result code
/// of the rule it breaks (NOT NULL, UNIQUE) and SQLite's own text of it, on every backend, so that
/// the import's report reads the same whatever holds the archive.
struct RefusedRow
{
    qint64 position = 0;
    int extendedRc = 0;
    QString detail; ///< e.g. "UNIQUE constraint failed: person.ID"
};

/// Where a result column comes from.
struct ColumnOrigin
{
    QString table;        ///< the table a plain column is read from; empty for an expression
    QString column;       ///< the column's name as the schema spells it; empty for an expression
    QString declaredType; ///< the schema's declared type of a plain column; empty for an expression
};

/// One prepared statement of a backend. Parameters are numbered from 1 and written ?1, ?2, ... in
/// the statement's text on every backend. Failures throw DbError; the statement is then reset.
class BackendStatement
{
public:
    virtual ~BackendStatement() = default;

    /// NULL (an invalid or null QVariant), whole numbers, reals, yes/no as -1/0, bytes, dates as ISO text.
    virtual void bind(int index, const QVariant& value) = 0;
    /// Binds UTF-8 text without copying it: `utf8` must stay unchanged until the statement is reset.
    virtual void bindBorrowedText(int index, const QByteArray& utf8) = 0;
    /// Runs the statement on the first call; true while a row is available.
    virtual bool step() = 0;
    /// Ready to run again; the bindings stay.
    virtual void reset() = 0;
    virtual void clearBindings() = 0;
    /// Rows changed by the last run of an INSERT, UPDATE or DELETE.
    virtual int changes() const = 0;

    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    /// A column of the current row (NULL = invalid QVariant): qint64, double, QString or QByteArray.
    virtual QVariant value(int column) const = 0;
    virtual qint64 int64(int column) const = 0;
    /// Known once prepared, before the first step.
    virtual ColumnOrigin origin(int column) const = 0;
};

/// One connection to a database: an SQLite file (or memory) or a PostgreSQL server. Everything the
/// engine asks of the database itself goes through here; the statements' texts are the engine's
/// (the Jet translator writes them for the backend). Failures throw DbError.
class Backend
{
public:
    virtual ~Backend() = default;

    virtual bool isServer() const = 0;
    /// The server has gone away under this connection (it stopped, or ended the session): every
    /// statement fails until a new connection takes its place. A file never loses its connection.
    virtual bool connectionLost() const { return false; }
    virtual std::unique_ptr<BackendStatement> prepare(const QString& sql) = 0;
    /// Prepares a statement that can only read (the user's statistics): anything that could write
    /// throws RefusedStatement, at the latest when it runs.
    virtual std::unique_ptr<BackendStatement> prepareReadOnly(const QString& sql) = 0;
    /// Prepares a statement whose rows are read one at a time as step() asks for them, not the
    /// whole result at once (an export of every person). Until its last row is read or it is
    /// reset, nothing else may run on the connection.
    virtual std::unique_ptr<BackendStatement> prepareStreaming(const QString& sql) = 0;
    /// Raw SQL of the backend, possibly several statements.
    virtual void executeScript(const QString& sql) = 0;
    virtual bool inTransaction() const = 0;
    /// The rowid the last INSERT on this connection gave its row.
    virtual qint64 lastInsertRowId() = 0;

    /// The tables, by name.
    virtual QStringList tableNames() = 0;
    /// A table's columns with their declared types, in order; the key column rowid is left out on
    /// every backend, as SQLite leaves out its implicit one, and so is a server's row_version, which
    /// only the storing of rows reads.
    virtual QList<QPair<QString, QString>> tableColumns(const QString& table) = 0;
    /// The tables (by lower-case name) whose rows carry a row_version that each change raises; none
    /// on a file.
    virtual QStringList versionedTables() { return {}; }
    /// The keys of a named index in order (a column's name, or an expression's text); empty when
    /// there is no such index.
    virtual QStringList indexColumns(const QString& index) = 0;

    /// Appends `rows` (values in the order of `columns`) to `table` in one go, inside the running
    /// transaction if there is one: the bulk path of a copy between archives and of the import.
    virtual void copyRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows) = 0;
    /// The columns of `table` that must hold a value, in the table's order.
    virtual std::vector<RequiredColumn> requiredColumns(const QString& table) = 0;
    /// Appends `rows` to `table` inside the running transaction with the outcome of one INSERT per
    /// row in their order: a row the table refuses (a required column without a value, a unique key
    /// already stored or given by an earlier row of `rows`) is left out and returned, the others
    /// are stored. `columns` are spelled as the schema spells them; the texts of the refusals use
    /// that spelling.
    virtual std::vector<RefusedRow> appendRows(const QString& table, const QStringList& columns,
                                               const std::vector<StagedRow>& rows) = 0;
    /// Reads everything once and returns what is wrong, each finding a line; empty when sound.
    virtual QStringList check() = 0;
    /// Gives free space back and refreshes the planner's statistics.
    virtual void vacuum() = 0;

    /// Listens on `channels` from now on: `deliver` receives what other sessions send there, never
    /// this connection's own notifications, from the event loop between statements (also with an
    /// empty list, when only the queue may be looked at again). A file has no other sessions:
    /// nothing arrives.
    virtual void listen(const QStringList& channels, std::function<void(const QList<ServerNotice>&)> deliver)
    {
        Q_UNUSED(channels);
        Q_UNUSED(deliver);
    }
    /// Sends `payload` to the sessions listening on `channel` when the running transaction commits
    /// (at once without one). A file has no other sessions: nothing is sent.
    virtual void notify(const QString& channel, const QString& payload)
    {
        Q_UNUSED(channel);
        Q_UNUSED(payload);
    }
};

} // namespace engine
