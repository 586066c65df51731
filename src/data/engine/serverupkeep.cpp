#include "data/engine/serverupkeep.h"

#include "data/engine/database.h"

namespace engine {

namespace {

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace

void emptyArchive(Database& server, const ServerSchema& schema)
{
    QStringList tables;
    for (const ServerSchema::Table& table : schema.tables) {
        tables << quoted(table.name);
    }
    // One statement for all: TRUNCATE takes every table's lock at once and is undone by a rollback.
    server.executeScript(QStringLiteral("TRUNCATE TABLE %1 RESTART IDENTITY").arg(tables.join(QStringLiteral(", "))));
}

void reindexArchive(Database& server)
{
    for (const QString& table : server.tableNames()) {
        try {
            server.executeScript(QStringLiteral("REINDEX TABLE %1").arg(quoted(table)));
        } catch (const DbError& e) {
            throw DbError(QStringLiteral("表 %1 的索引无法重建：%2").arg(table, e.message()), e.rc(), e.extendedRc(),
                          e.sql(), e.detail());
        }
    }
}

} // namespace engine
