/*
 * Turns the server's change notifications into RowChange values and writes the SQL that makes the
 * server send them. changeNoticeSql creates one plpgsql function and, on each table,
 * statement-level triggers for INSERT, UPDATE, DELETE and TRUNCATE that call it. The payloads the
 * function builds are the texts parseRowChange accepts: a kind, a table name and, for a one-row
 * change, that row's rowid.
 */
#include "data/engine/changenotice.h"

#include "data/engine/serverschema.h"

#include <QHash>

namespace engine {

std::optional<RowChange> parseRowChange(const QString& payload)
{
    static const QHash<QString, RowChange::Kind> kinds{
        {QStringLiteral("INSERT"), RowChange::Kind::Insert},
        {QStringLiteral("UPDATE"), RowChange::Kind::Update},
        {QStringLiteral("DELETE"), RowChange::Kind::Delete},
    };
    // Split on spaces with empty parts dropped: "UPDATE person 42" gives three parts and "DELETE
    // family" two. Any other count, or a first word not in kinds, yields nothing.
    const QStringList parts = payload.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2 || parts.size() > 3 || !kinds.contains(parts[0])) {
        return std::nullopt;
    }
    RowChange change;
    change.kind = kinds.value(parts[0]);
    change.table = parts[1];
    if (parts.size() == 3) {
        bool number = false;
        change.rowid = parts[2].toLongLong(&number);
        // A third part that is not a number, or is 0 or less, rejects the payload, since rowid 0
        // is how RowChange marks a change of many rows.
        if (!number || change.rowid <= 0) {
            return std::nullopt;
        }
    }
    return change;
}

QString changeNoticeSql(const ServerSchema& schema)
{
    // Statement-level triggers with transition tables: a statement that changes 100 000 rows sends
    // one notification, not 100 000. Two rows of the transition table tell one row from several.
    QString sql =
        QStringLiteral("CREATE FUNCTION roster_notify_change() RETURNS trigger LANGUAGE plpgsql AS $notify$\n"
                       "DECLARE\n"
                       "    keys bigint[];\n"
                       "BEGIN\n"
                       "    IF TG_OP = 'TRUNCATE' THEN\n"
                       "        PERFORM pg_notify('%1', 'DELETE ' || TG_TABLE_NAME);\n"
                       "        RETURN NULL;\n"
                       "    END IF;\n"
                       "    SELECT array_agg(\"rowid\") INTO keys FROM (SELECT \"rowid\" FROM changed_rows LIMIT 2) AS "
                       "first_rows;\n"
                       "    IF cardinality(keys) = 1 THEN\n"
                       "        PERFORM pg_notify('%1', TG_OP || ' ' || TG_TABLE_NAME || ' ' || keys[1]);\n"
                       "    ELSIF cardinality(keys) > 1 THEN\n"
                       "        PERFORM pg_notify('%1', TG_OP || ' ' || TG_TABLE_NAME);\n"
                       "    END IF;\n"
                       "    RETURN NULL;\n"
                       "END\n"
                       "$notify$;\n")
            .arg(QLatin1String(changeChannel));
    // A trigger with transition tables serves one event only.
    const QList<std::pair<const char*, const char*>> events{{"INSERT", "NEW"}, {"UPDATE", "NEW"}, {"DELETE", "OLD"}};
    for (const ServerSchema::Table& each : schema.tables) {
        const QString& table = each.name;
        const QString quoted = u'"' + QString(table).replace(u'"', QLatin1String("\"\"")) + u'"';
        // Each table gets one trigger per event, since each needs its own transition table: NEW
        // rows for INSERT and UPDATE, OLD rows for DELETE, always named changed_rows for the
        // function.
        for (const auto& [event, rows] : events) {
            sql += QStringLiteral("CREATE TRIGGER \"%1_notify_%2\" AFTER %3 ON %4 REFERENCING %5 TABLE AS "
                                  "changed_rows FOR EACH STATEMENT EXECUTE FUNCTION roster_notify_change();\n")
                       .arg(table, QString::fromLatin1(event).toLower(), QLatin1String(event), quoted,
                            QLatin1String(rows));
        }
        // The TRUNCATE trigger has no REFERENCING clause; the function answers it with "DELETE
        // <table>", which parseRowChange reads as a Delete of many rows.
        sql += QStringLiteral("CREATE TRIGGER \"%1_notify_truncate\" AFTER TRUNCATE ON %2 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION roster_notify_change();\n")
                   .arg(table, quoted);
    }
    return sql;
}

} // namespace engine
