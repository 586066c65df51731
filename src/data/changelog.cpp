/*
 * Reads the server archive's changelog table into Entry values, oldest or newest first. Each JSON
 * changes text is split into per-field before and after values according to the row's action. read
 * builds its WHERE clause from optional person and date filters. lastChange fetches only the
 * newest row for one person and first checks that the log exists. changesText turns an entry's
 * fields into one line for display.
 */
#include "data/changelog.h"

#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/statement.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace changelog {

namespace {

// entriesOf reads these columns by position 0 to 6, so any change to their order must be matched
// there.
const QString selected = QStringLiteral("SELECT stamp, login, tablename, rowkey, person_id, action, changes "
                                        "FROM changelog");

/// The log keeps an update as [old, new] per field, an insertion as the new row and a deletion as
/// the old row.
QList<FieldChange> changesOf(const QString& action, const QString& json)
{
    QList<FieldChange> changes;
    // Text that is not a JSON object gives an empty object, and then the entry has no field
    // changes.
    const QJsonObject fields = QJsonDocument::fromJson(json.toUtf8()).object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (action == u"insert") {
            changes << FieldChange{it.key(), QVariant(), it.value().toVariant()};
        } else if (action == u"delete") {
            changes << FieldChange{it.key(), it.value().toVariant(), QVariant()};
        } else {
            const QJsonArray values = it.value().toArray();
            // For an update, each field holds a two-element array: index 0 is the old value and
            // index 1 is the new one.
            changes << FieldChange{it.key(), values.at(0).toVariant(), values.at(1).toVariant()};
        }
    }
    return changes;
}

QList<Entry> entriesOf(engine::Statement& stmt)
{
    QList<Entry> entries;
    while (stmt.step()) {
        entries << Entry{stmt.value(0).toString(),
                         stmt.value(1).toString(),
                         stmt.value(2).toString(),
                         stmt.int64(3),
                         stmt.value(4).toString(),
                         stmt.value(5).toString(),
                         changesOf(stmt.value(5).toString(), stmt.value(6).toString())};
    }
    return entries;
}

QString shown(const QVariant& value)
{
    return value.isNull() ? QStringLiteral("（空）") : value.toString();
}

} // namespace

bool isKept(engine::Database& db)
{
    // A file archive is never counted as keeping the log. On a server, the changelog table must
    // exist with columns.
    return db.isServer() && !db.schema().columns(QStringLiteral("changelog")).isEmpty();
}

QList<Entry> read(engine::Database& db, const QString& personId, const QDate& since)
{
    QStringList conditions;
    QVariantList values;
    if (!personId.isEmpty()) {
        values << personId;
        // Placeholders are numbered by how many values are already bound, so they always match
        // bindAll's order. For example, with only a date, the condition becomes stamp >= ?1.
        conditions << QStringLiteral("jet.nocase(person_id) = jet.nocase(?%1)").arg(values.size());
    }
    if (since.isValid()) {
        values << since.toString(Qt::ISODate);
        // The ISO date compares as text against the yyyy-MM-dd HH:mm:ss stamp, so a whole day from
        // midnight on counts.
        conditions << QStringLiteral("stamp >= ?%1").arg(values.size());
    }
    // Ordering by rowid keeps the order in which rows were logged, so entries come oldest first.
    engine::Statement stmt(
        db,
        selected +
            (conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QLatin1String(" AND "))) +
            QStringLiteral(" ORDER BY rowid"));
    stmt.bindAll(values);
    return entriesOf(stmt);
}

std::optional<Entry> lastChange(engine::Database& db, const QString& personId)
{
    // Unlike read, this checks isKept first, so a file archive or an empty identifier gives no
    // entry instead of a failed query.
    if (personId.isEmpty() || !isKept(db)) {
        return std::nullopt;
    }
    engine::Statement stmt(
        db, selected + QStringLiteral(" WHERE jet.nocase(person_id) = jet.nocase(?1) ORDER BY rowid DESC LIMIT 1"));
    stmt.bind(1, personId);
    const QList<Entry> entries = entriesOf(stmt);
    if (entries.isEmpty()) {
        return std::nullopt;
    }
    return entries.first();
}

QString changesText(const Entry& entry)
{
    QStringList parts;
    for (const FieldChange& change : entry.changes) {
        // shown renders null as （空）, so an inserted field reads "（空） → value" and a deleted one
        // the reverse.
        parts << QStringLiteral("%1: %2 → %3").arg(change.field, shown(change.before), shown(change.after));
    }
    return parts.join(QStringLiteral("；"));
}

} // namespace changelog
