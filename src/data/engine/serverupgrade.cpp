#include "data/engine/serverupgrade.h"

#include "data/engine/changenotice.h"
#include "data/engine/database.h"
#include "data/engine/jetpgfunctions.h"
#include "data/engine/serverlogins.h"
#include "data/engine/serverschema.h"
#include "data/engine/servertexts.h"
#include "data/engine/statement.h"

#include <QSet>

namespace engine::serverupgrade {

namespace {

/// The names a catalogue query `sql` yields with `value` bound to its one parameter.
QSet<QString> catalogueNames(Database& server, const QString& sql, const QString& value)
{
    Statement read(server, sql);
    read.bind(1, value);
    QSet<QString> names;
    while (read.step()) {
        names.insert(read.value(0).toString());
    }
    return names;
}

/// The names of one kind of the archive's schema (`kinds` of pg_class.relkind).
QSet<QString> relationNames(Database& server, const QString& kinds)
{
    return catalogueNames(server,
                          QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                         "c.relnamespace WHERE n.nspname = current_schema() AND "
                                         "c.relkind = ANY (string_to_array(?1, ','))"),
                          kinds);
}

QSet<QString> columnNames(Database& server, const QString& table)
{
    return catalogueNames(server,
                          QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = "
                                         "a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE "
                                         "n.nspname = current_schema() AND c.relname = ?1 AND a.attnum > 0 AND "
                                         "NOT a.attisdropped"),
                          table);
}

/// Drops the program's trigger functions of the archive's schema and, with them, the triggers
/// that call them: whatever an older program made is made again as this one writes it.
void dropTriggerFunctions(Database& server)
{
    Statement read(server, QStringLiteral("SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON "
                                          "n.oid = p.pronamespace WHERE n.nspname = current_schema() AND "
                                          "p.proname LIKE 'roster\\_%'"));
    QString sql;
    while (read.step()) {
        sql += QStringLiteral("DROP FUNCTION IF EXISTS %1 CASCADE;\n").arg(read.value(0).toString());
    }
    read.reset();
    if (!sql.isEmpty()) {
        server.executeScript(sql);
    }
}

} // namespace

void addMissingColumns(Database& server, const ServerSchema& schema, const QList<TableColumns>& columns)
{
    const QSet<QString> tables = relationNames(server, QStringLiteral("r,p"));
    QString sql;
    for (const ServerSchema::Table& table : schema.tables) {
        if (!tables.contains(table.name)) {
            sql += schema.createTableSql(table.name);
        }
    }
    for (const TableColumns& added : columns) {
        const QString table = added.table.toLower();
        if (!tables.contains(table)) {
            continue; // made whole above
        }
        const QSet<QString> existing = columnNames(server, table);
        for (const QString& column : added.columns) {
            if (!existing.contains(column.toLower())) {
                sql += schema.addColumnSql(table, column.toLower());
            }
        }
    }
    if (!sql.isEmpty()) {
        server.executeScript(sql);
    }
}

void addMissingIndexes(Database& server, const ServerSchema& schema)
{
    const QSet<QString> indexes = relationNames(server, QStringLiteral("i"));
    QString sql;
    for (const ServerIndex& index : schema.indexes) {
        if (!indexes.contains(index.name)) {
            sql += schema.createIndexSql(index);
        }
    }
    if (!sql.isEmpty()) {
        server.executeScript(sql);
    }
}

void addClerkFeatures(Database& server, const ServerSchema& schema)
{
    // What is there already is said in English notices ("already exists, skipping", "drop cascades
    // to"), which no clerk should read.
    server.executeScript(QStringLiteral("SET LOCAL client_min_messages = warning;"));
    server.executeScript(jet::serverFunctionsSql());
    if (!relationNames(server, QStringLiteral("r")).contains(QStringLiteral("namedtexts"))) {
        server.executeScript(namedtexts::tableSql());
    }
    dropTriggerFunctions(server);
    server.executeScript(changeNoticeSql(schema));
    grantArchiveRoles(server, schema);
    addChangeTracking(server, schema);
    grantChangeLogReading(server);
}

} // namespace engine::serverupgrade
