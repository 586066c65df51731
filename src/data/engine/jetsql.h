#pragma once

#include "platform/errors.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

/// The Jet SQL dialect the program and the statistics files are written in, and its translation
/// into SQLite's or PostgreSQL's. Nothing here touches a database: translate() is a pure function
/// of the text, the schema's column kinds and the dialect.
namespace jet {

/// A statement the translator cannot read (bad literal, unbalanced brackets, stray characters).
class SqlError : public RosterError
{
public:
    using RosterError::RosterError;
};

enum class ColumnKind
{
    Text,
    Integer,
    Real,
    Date,
    DateTime,
    Boolean,
    Blob
};

/// Column kinds by table and column (names without regard to case); filled by the connection from
/// the schema.
class SchemaInfo
{
public:
    void addColumn(const QString& table, const QString& column, ColumnKind kind);
    std::optional<ColumnKind> columnKind(const QString& table, const QString& column) const;
    /// The kind of a column of that name in any table, when every table that has it agrees.
    std::optional<ColumnKind> columnKind(const QString& column) const;
    /// Column names of a table in the order they were added.
    QStringList columns(const QString& table) const;

    /// "DATE" -> Date, "DATETIME"/"TIMESTAMP" -> DateTime, "BOOLEAN"/"BIT"/"YESNO" -> Boolean,
    /// otherwise SQLite's affinity rules (INT -> Integer, CHAR/CLOB/TEXT -> Text, none/BLOB -> Blob, else Real).
    static ColumnKind kindFromDeclaredType(const QString& declType);

private:
    struct Table
    {
        QStringList columns;
        QHash<QString, ColumnKind> kinds; // by folded column name
    };
    QHash<QString, Table> m_tables; // by folded table name
};

/// The SQL a statement is written in: the file archive's SQLite, or a PostgreSQL 15 server whose
/// database holds the functions of serverFunctionsSql() (jetpgfunctions.h) in the schema `jet`.
enum class Dialect
{
    Sqlite,
    Postgres
};

/// One Jet statement as SQLite or PostgreSQL text, with what the dataset layer needs to know about it.
struct Translation
{
    QString sql;
    QStringList tables; ///< tables named by the statement (FROM, JOIN, INTO, UPDATE), first use order
    bool isSelect = false;

    /// SELECT <list> FROM <one table> [WHERE ...] [ORDER BY ...] with no join, subquery source,
    /// grouping, aggregate, DISTINCT, TOP or UNION: its rows map one to one onto the table's rows.
    bool isSimpleSelect = false;
    QString table;      ///< the table of a simple SELECT, as written
    QString tableAlias; ///< its alias, empty when none
    QString selectList; ///< translated select list of a SELECT ("*", "rowid, name", ...)
    QString where;      ///< translated WHERE condition without the keyword; empty when none
    QString orderBy;    ///< translated ORDER BY list without the keywords; empty when none
    /// The highest parameter number: the statement's parameters (?, ?N, :name) are written ?1 to ?N
    /// on both dialects, so that a statement built around this one numbers its own after them.
    int parameterCount = 0;

    QStringList warnings; ///< literals read with a guess (a #date# taken day-first)
};

/// Translates one Jet statement (a trailing ";" is allowed); throws SqlError on bad syntax.
/// The statement's parameters (?, ?N, :name) all become ?N, numbered as SQLite numbers them, so
/// the same values bind in the same order on both (the server backend writes ?N as $N).
Translation translate(const QString& jetSql, const SchemaInfo& schema, Dialect dialect = Dialect::Sqlite);

/// Translates a bare condition (a dataset filter such as "status=1") in the scope of one table.
/// Returns text of the dialect usable after WHERE; throws SqlError.
QString translateCondition(const QString& jetCondition, const SchemaInfo& schema, const QString& table,
                           Dialect dialect = Dialect::Sqlite);

/// The ISO text ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss") of the inside of a Jet #date# literal, or an
/// empty string when it is no date. `dayFirst` is set when an impossible month/day order was swapped.
QString parseDateLiteral(const QString& inside, bool* dayFirst = nullptr);

} // namespace jet
