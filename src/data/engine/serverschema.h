#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

class Database;

/// A column of the archive as the server keeps it.
struct ServerColumn
{
    QString name;        ///< lower case, as every name on the server
    QString title;       ///< the name as the script spells it, the title of a result's column
    QString type;        ///< text, bigint, yesno (bigint -1/0), isodate (text), bytea, double precision
    bool nocase = false; ///< compared and ordered as SQLite's NOCASE does: through jet.nocase()
    bool notNull = false;
    bool unique = false;
    QString defaultValue; ///< the server's expression; empty for none
    bool isRowid = false; ///< the file's INTEGER PRIMARY KEY, which is its rowid: generated from it
};

/// An index of the archive; its keys are column names.
struct ServerIndex
{
    QString name;
    QString table;
    QStringList columns;
    bool unique = false;
};

/// The archive's tables as the server keeps them, read from the SQLite schema script
/// (install/schema.sql), the one description of the archive: every table gets the key column
/// `rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY`, texts of any length are text, whole
/// numbers bigint, yes/no the domain yesno over bigint, dates the domain isodate over text (the
/// ISO text the file keeps, so no stored value is refused and texts compare as in the file),
/// images bytea.
struct ServerSchema
{
    struct Table
    {
        QString name;
        QList<ServerColumn> columns;
    };
    QList<Table> tables;
    QList<ServerIndex> indexes;
    /// The script's PRAGMA user_version, kept on the server in the one row of roster_schema.
    int version = 0;

    /// Reads a script of CREATE TABLE and CREATE INDEX statements written for SQLite. Anything the
    /// server could not keep alike (another statement, type, constraint or default) throws DbError,
    /// so the two outputs cannot drift apart unnoticed.
    static ServerSchema fromSqlite(const QString& script);

    /// The PostgreSQL statements that build it: the domains, the tables, and the indexes, each key
    /// NULLS FIRST as SQLite orders, a NOCASE column's key as jet.nocase(column) followed by the
    /// column (SQLite's NOCASE order), and a unique NOCASE column unique through jet.nocase(column)
    /// (p001 beside P001 is refused, as in the file).
    QString sql() const;

    /// One table's statements as sql() writes them (an archive built before the table had it);
    /// empty for a table the schema does not hold.
    QString createTableSql(const QString& table) const;
    /// The statements that add one column of a table to an archive built before the column
    /// existed, unless it has it: the column as sql() defines it, its title and its unique key.
    QString addColumnSql(const QString& table, const QString& column) const;
    /// One index's statement as sql() writes it.
    QString createIndexSql(const ServerIndex& index) const;
    /// A temporary table of the connection with the columns of the archive's table `table` (its
    /// rowid and row version too), unless the connection has one: it hides the archive's table
    /// from the connection's statements without reading it.
    QString temporaryTableSql(const QString& table) const;
};

/// Builds the archive on the server `conninfo` from the SQLite schema script, in one transaction:
/// the functions of the schema jet, then the tables; with `rowsFrom` (an SQLite database with the
/// same schema) its rows too, each with its rowid, each identity then set past the largest, and every
/// table compared with its source (copyArchive, `beforeVerify` running in between). Refuses a
/// database not created in UTF8 with the C.UTF-8 locale (texts would compare and fold otherwise than
/// in the file) and one that already holds tables. `afterCopy` runs in the same transaction after the
/// rows are copied and compared and before the change tracking is added (a migration fills the
/// persons' pictures from their photo files there, which the comparison with the file would not
/// find). Throws DbError.
void createServerArchive(const QString& conninfo, const QString& sqliteSchema, Database* rowsFrom = nullptr,
                         const std::function<void(Database& server)>& beforeVerify = {},
                         const std::function<void(Database& server)>& afterCopy = {});

/// Gives every table of `schema` on the server a `row_version` (1 for a new row) that a trigger
/// raises with each change of the row, so that a store can tell whether the row is still the one it
/// read; and builds the table `changelog`, which triggers fill with every change (the server login,
/// the table, the row, the fields changed with their old and new values). No role but the log's
/// owner may change it: PUBLIC loses every right on it, and the program's roles are granted SELECT
/// only. Runs in the caller's transaction; throws DbError.
void addChangeTracking(Database& server, const ServerSchema& schema);

/// The function the change log's triggers call (CREATE OR REPLACE, the same name and signature, so
/// running it on an archive that has the triggers gives them this version), with the search path
/// fixed to `schemaName`, the archive's schema, so that a clerk's own objects cannot stand in for the
/// log it writes. One statement's rows are logged by one INSERT over its transition tables, written
/// from the table's columns as the catalog gives them at each statement (so a column a later schema
/// version adds is logged without a new function): an inserted or deleted row as one JSON object of
/// its columns but rowid and row_version (Nulls left out), an updated row as the columns whose value
/// changed with [old, new], hidden columns as the digest of their value. Going through jsonb instead
/// (the row made one, stripped, cut, each field paired with the other row's) cost more a row than
/// the row's own insertion with its ten indexes: an import or age recomputation of 100 000 persons
/// paid seconds for it.
QString changeLogFunctionSql(const QString& schemaName);

} // namespace engine
