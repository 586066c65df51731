#include "data/schemaversion.h"

#include "data/engine/database.h"
#include "data/engine/serverschema.h"
#include "data/engine/serverupgrade.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "data/schema.h"

namespace schemaversion {

const QList<Step>& steps()
{
    static const QList<Step> list{
        // 1: the pinyin key of a person's and a contact's name, for pinyin order and pinyin search;
        // and the indexes the browser's two orders over the persons on the job are read by (工号,
        // and 姓名, which sorts by the key), both directions, so that a list shows its first rows
        // without reading and sorting every rowid first.
        {QStringLiteral("ALTER TABLE person ADD COLUMN namekey VARCHAR(120);"
                        "ALTER TABLE person ADD COLUMN nameinitials VARCHAR(20);"
                        "ALTER TABLE person ADD COLUMN namespell VARCHAR(120);"
                        "CREATE INDEX person_namekey ON person(namekey, name);"
                        "CREATE INDEX person_nameinitials ON person(nameinitials);"
                        "CREATE INDEX person_namespell ON person(namespell);"
                        "CREATE INDEX person_status_id ON person(status, ID);"
                        "CREATE INDEX person_status_name ON person(status, namekey, name);"
                        "ALTER TABLE addrbook ADD COLUMN namekey VARCHAR(120);"
                        "ALTER TABLE addrbook ADD COLUMN nameinitials VARCHAR(20);"
                        "ALTER TABLE addrbook ADD COLUMN namespell VARCHAR(120);"),
         {{QStringLiteral("person"),
           {QStringLiteral("namekey"), QStringLiteral("nameinitials"), QStringLiteral("namespell")}},
          {QStringLiteral("addrbook"),
           {QStringLiteral("namekey"), QStringLiteral("nameinitials"), QStringLiteral("namespell")}}},
         &pinyinkey::fillMissing},
        // 2: the retirement category and the retirement month it gives, kept with the person so
        // that the reminder and statistics read the month; the index serves the reminder's count,
        // read again after every change of a person.
        {QStringLiteral("ALTER TABLE person ADD COLUMN retirekind VARCHAR(20) COLLATE NOCASE;"
                        "ALTER TABLE person ADD COLUMN retiremonth VARCHAR(7);"
                        "CREATE INDEX person_status_retiremonth ON person(status, retiremonth);"),
         {{QStringLiteral("person"), {QStringLiteral("retirekind"), QStringLiteral("retiremonth")}}},
         &retirementrule::fillAll},
        // 3: the end of a contract's probation (试用期至), which the probation rules of the labour
        // contract law check against the contract's term; older contracts start without one.
        {QStringLiteral("ALTER TABLE contracts ADD COLUMN probation_end DATE;"),
         {{QStringLiteral("contracts"), {QStringLiteral("probation_end")}}},
         {}},
    };
    return list;
}

int current()
{
    return int(steps().size());
}

QList<engine::TableColumns> requiredFor(int version)
{
    static const QList<engine::TableColumns> newest = engine::tablesOfSchema(schemaSql());
    QList<engine::TableColumns> required = newest;
    for (int i = qMax(version, 0); i < current(); ++i) {
        for (const engine::TableColumns& added : steps()[i].additions) {
            for (engine::TableColumns& table : required) {
                if (table.table.compare(added.table, Qt::CaseInsensitive) == 0) {
                    for (const QString& column : added.columns) {
                        table.columns.removeIf(
                            [&column](const QString& c) { return c.compare(column, Qt::CaseInsensitive) == 0; });
                    }
                }
            }
        }
    }
    return required;
}

void upgrade(engine::Database& db, int version)
{
    // The steps' statements are SQLite's: a server gets the columns they add as the one description
    // of the archive has them, written for the server.
    static const engine::ServerSchema serverSchema = engine::ServerSchema::fromSqlite(schemaSql());
    for (int i = qMax(version, 0); i < current(); ++i) {
        const Step& step = steps()[i];
        if (db.isServer()) {
            engine::serverupgrade::addMissingColumns(db, serverSchema, step.additions);
        } else {
            db.executeScript(step.sql);
        }
        db.reloadSchema();
        if (step.fill) {
            step.fill(db);
        }
    }
    if (db.isServer()) {
        engine::serverupgrade::addMissingIndexes(db, serverSchema);
    }
    db.setSchemaVersion(current());
}

void fillFrom(engine::Database& db, int version)
{
    for (int i = qMax(version, 0); i < current(); ++i) {
        if (steps()[i].fill) {
            steps()[i].fill(db);
        }
    }
}

} // namespace schemaversion
