#include "data/engine/serverupkeep.h"

#include "data/engine/database.h"
#include "data/engine/statement.h"

#include <sqlite3.h>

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
    // The identities are left as they are (restarting them needs the owner of the tables): the
    // copy sets each past the largest rowid it writes.
    server.executeScript(QStringLiteral("TRUNCATE TABLE %1").arg(tables.join(QStringLiteral(", "))));
}

void refuseUnlessOwner(Database& server, const QString& work)
{
    // The server lets only a table's owner rebuild or compact it, and passes over the others with
    // a mere warning: a clerk who is not the owner is told before anything is done.
    Statement owned(server, QStringLiteral("SELECT pg_get_userbyid(c.relowner) FROM pg_class c JOIN pg_namespace n "
                                           "ON n.oid = c.relnamespace WHERE n.nspname = current_schema() AND "
                                           "c.relkind IN ('r', 'p') AND NOT pg_has_role(c.relowner, 'USAGE') "
                                           "ORDER BY c.relname LIMIT 1"));
    if (owned.step()) {
        const QString owner = owned.value(0).toString();
        owned.reset();
        throw DbError(QStringLiteral("只有档案的所有者（%1）才能%2服务器上的档案").arg(owner, work), SQLITE_AUTH);
    }
}

void reindexArchive(Database& server)
{
    refuseUnlessOwner(server, QStringLiteral("修复"));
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
