#pragma once

#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "data/engine/jetpgfunctions.h"
#include "data/engine/jetsql.h"
#include "support/pgserver.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

/// One Jet statement run on both backends: through the engine on a SQLite fixture, and, translated
/// for PostgreSQL, through psql on a server database holding the same rows. Both answers are text
/// lines, the titles first, then one line per row with the fields joined by "|" and Null as <null>.
namespace serverrows {

/// A value as the lines show it: numbers as Qt writes them (3.5, 35.42857142857143), as psql
/// writes float8 and bigint.
inline QString cell(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

inline QString literal(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toString();
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        return QStringLiteral("NULL"); // no pictures in these fixtures
    default:
        return v.isNull() ? QStringLiteral("NULL") : u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

/// The server's form of a fixture table: every column named in lower case, texts and dates as
/// text (the dates as the file keeps them), whole numbers and yes/no as bigint.
inline QString serverColumnType(jet::ColumnKind kind)
{
    switch (kind) {
    case jet::ColumnKind::Integer:
    case jet::ColumnKind::Boolean:
        return QStringLiteral("bigint");
    case jet::ColumnKind::Real:
        return QStringLiteral("float8");
    case jet::ColumnKind::Blob:
        return QStringLiteral("bytea");
    case jet::ColumnKind::Text:
    case jet::ColumnKind::Date:
    case jet::ColumnKind::DateTime:
        break;
    }
    return QStringLiteral("text");
}

/// The SQL that puts the jet functions, the tables and their rows of `db` into a server database.
inline QString copyScript(engine::Database& db, const QStringList& tables)
{
    QString script = jet::serverFunctionsSql();
    for (const QString& table : tables) {
        QStringList columns;
        QStringList names;
        for (const QString& column : db.schema().columns(table)) {
            names << jet::quoteServerName(column.toLower());
            columns << names.last() + u' ' + serverColumnType(*db.schema().columnKind(table, column));
        }
        script += QStringLiteral("\nCREATE TABLE %1 (%2);\n").arg(jet::quoteServerName(table), columns.join(u','));
        const engine::ResultSet rows = db.select(
            QStringLiteral("SELECT %1 FROM %2")
                .arg(db.schema().columns(table).join(QStringLiteral("], [")).prepend(u'[').append(u']'), table));
        for (const QVariantList& row : rows.rows) {
            QStringList values;
            for (const QVariant& v : row) {
                values << literal(v);
            }
            script += QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);\n")
                          .arg(jet::quoteServerName(table), names.join(u','), values.join(u','));
        }
    }
    return script;
}

inline QStringList lines(const engine::ResultSet& result)
{
    QStringList out{result.columns.join(u'|')};
    for (const QVariantList& row : result.rows) {
        QStringList cells;
        for (const QVariant& v : row) {
            cells << cell(v);
        }
        out << cells.join(u'|');
    }
    return out;
}

/// The statement's titles and rows on the file archive.
inline QStringList onSqlite(engine::Database& db, const QString& jetSql, const QVariantList& params = {})
{
    return lines(db.select(jetSql, params));
}

/// The statement's titles and rows on the server; parameters go through PREPARE and EXECUTE, their
/// ?N written $N as the server backend writes them (the fixtures hold no "?" in a literal).
inline QStringList onServer(const QString& conninfo, const engine::Database& db, const QString& jetSql,
                            const QVariantList& params = {})
{
    const QString sql = jet::translate(jetSql, db.schema(), jet::Dialect::Postgres).sql;
    QString script = QStringLiteral("\\pset null '<null>'\n\\pset tuples_only off\n\\pset footer off\n");
    if (params.isEmpty()) {
        script += sql + QStringLiteral(";\n");
    } else {
        QStringList values;
        for (const QVariant& v : params) {
            values << literal(v);
        }
        static const QRegularExpression marks(QStringLiteral("\\?(\\d+)"));
        script += QStringLiteral("PREPARE jet_case AS %1;\nEXECUTE jet_case(%2);\n")
                      .arg(QString(sql).replace(marks, QStringLiteral("$\\1")), values.join(u','));
    }
    QStringList out = PgServer::shared().runSql(conninfo, script).split(u'\n');
    while (!out.isEmpty() && out.last().isEmpty()) {
        out.removeLast();
    }
    return out;
}

/// The same through the engine's server backend: its own conversion of the server's values.
inline QStringList throughBackend(engine::Backend& backend, const engine::Database& db, const QString& jetSql,
                                  const QVariantList& params = {})
{
    const auto statement = backend.prepare(jet::translate(jetSql, db.schema(), jet::Dialect::Postgres).sql);
    for (int i = 0; i < params.size(); ++i) {
        statement->bind(i + 1, params[i]);
    }
    QStringList titles;
    for (int i = 0; i < statement->columnCount(); ++i) {
        titles << statement->columnName(i);
    }
    QStringList out{titles.join(u'|')};
    while (statement->step()) {
        QStringList cells;
        for (int i = 0; i < statement->columnCount(); ++i) {
            cells << cell(statement->value(i));
        }
        out << cells.join(u'|');
    }
    return out;
}

} // namespace serverrows
