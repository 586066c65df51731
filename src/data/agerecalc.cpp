#include "data/agerecalc.h"

#include "data/engine/database.h"
#include "data/engine/dataset.h"
#include "data/engine/jetsql.h"
#include "data/engine/statement.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "platform/errorboundary.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

#include <array>
#include <vector>

namespace agerecalc {

QString derivedYears(const QString& stored, const QDateTime& now)
{
    const QString text = stored.trimmed();
    if (text.isEmpty()) {
        return QStringLiteral("0");
    }
    QDate date;
    QTime time;
    if (!engine::parseIsoDateTime(text, &date, &time)) {
        throw engine::DbError(QStringLiteral("“%1”不是有效的日期和时间").arg(stored));
    }
    // Wall-clock values on both sides: no time zone is looked up for each of the many rows.
    const QDateTime from(date, time, Qt::UTC);
    const QDateTime wallNow(now.date(), now.time(), Qt::UTC);
    if (wallNow > from) {
        return QString::number(agerule::yearsBetween(from, wallNow));
    }
    return QStringLiteral("0");
}

namespace {

/// Rows stored with one UPDATE: a few hundred kilobytes of parameters.
constexpr int batchRows = 5000;

/// The columns a row is read with, in this order; the first two are the key and the version.
enum Column
{
    Rowid,
    Version,
    Birth,
    Date1,
    Date2,
    Age,
    Workage,
    Hereworkage,
    Name,
    Namekey,
    Nameinitials,
    Namespell,
    Sex,
    Retirekind,
    Retiremonth,
    ColumnCount
};

const char* const columnNames[ColumnCount] = {
    "rowid", "row_version", "birth",        "date1",     "date2", "age",        "workage",    "hereworkage",
    "name",  "namekey",     "nameinitials", "namespell", "sex",   "retirekind", "retiremonth"};

/// The fields the recomputation may store, among the columns above.
constexpr std::array<Column, 7> storedColumns = {Age,          Workage,   Hereworkage, Namekey,
                                                 Nameinitials, Namespell, Retiremonth};

/// What the person table offers of the columns above.
struct Layout
{
    bool versioned = false;
    bool pinyin = false;     ///< name and its three keys
    bool retirement = false; ///< the retirement month and what it is computed from

    bool offers(Column column) const
    {
        return (column != Version || versioned) && (column < Name || column > Namespell || pinyin) &&
               (column < Sex || retirement);
    }
};

Layout layoutOf(engine::Database& db)
{
    const auto has = [&db](const char* column) {
        return db.schema().columnKind(QStringLiteral("person"), QLatin1String(column)).has_value();
    };
    for (const Column column : {Birth, Date1, Date2, Age, Workage, Hereworkage}) {
        if (!has(columnNames[column])) {
            throw engine::DbError(QStringLiteral("人员表中缺少计算年龄和工龄所需的字段"));
        }
    }
    Layout layout;
    layout.versioned = db.hasRowVersions(QStringLiteral("person"));
    layout.pinyin = has("name") && has("namekey") && has("nameinitials") && has("namespell");
    layout.retirement = has("retiremonth") && has("sex") && has("retirekind");
    return layout;
}

QString selectSql(const Layout& layout)
{
    QStringList columns;
    for (int column = 0; column < ColumnCount; ++column) {
        columns << (layout.offers(Column(column)) ? QStringLiteral("\"%1\"").arg(QLatin1String(columnNames[column]))
                                                  : QStringLiteral("NULL"));
    }
    return QStringLiteral("SELECT %1 FROM \"person\"").arg(columns.join(u','));
}

/// The stored value of a field set from a text, as a field of its kind stores it ("" is Null).
QVariant storedText(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool sameValue(const QVariant& stored, const QVariant& computed)
{
    if (stored.isNull() || computed.isNull()) {
        return stored.isNull() && computed.isNull();
    }
    return stored.toString() == computed.toString();
}

/// One person read: his row and the values the recomputation stores.
struct Person
{
    QVariantList row;
    std::array<QVariant, storedColumns.size()> values;
    bool changed = false;
};

/// Computes a row's stored fields as the file's recomputation and its store's hooks do.
Person computed(const QVariantList& row, const Layout& layout, const agerule::Clock& now)
{
    Person person;
    person.row = row;
    for (size_t i = 0; i < storedColumns.size(); ++i) {
        person.values[i] = row.value(storedColumns[i]);
    }
    const std::array<std::pair<Column, size_t>, 3> pairs = {{{Birth, 0}, {Date1, 1}, {Date2, 2}}};
    for (const auto& [date, target] : pairs) {
        // Each pair on its own: a date that cannot be read leaves its target as it was.
        ignoreErrors("age recomputation", [&, date = date, target = target] {
            person.values[target] = QVariant(derivedYears(row.value(date).toString(), now()).toLongLong());
        });
    }
    if (layout.pinyin && row.value(Namekey).toString().isEmpty()) {
        const pinyinkey::Key key = pinyinkey::keyOf(row.value(Name).toString());
        person.values[3] = storedText(key.full);
        person.values[4] = storedText(key.initials);
        person.values[5] = storedText(key.spelled);
    }
    if (layout.retirement) {
        person.values[6] = storedText(retirementrule::storedMonth(
            row.value(Birth).toString(), row.value(Sex).toString(), row.value(Retirekind).toString()));
    }
    for (size_t i = 0; i < storedColumns.size(); ++i) {
        person.changed = person.changed || !sameValue(row.value(storedColumns[i]), person.values[i]);
    }
    return person;
}

/// A server array's text form of values: numbers as they are, texts quoted, Null as NULL.
QString arrayText(const std::vector<Person>& people, const std::function<QVariant(const Person&)>& valueOf)
{
    QString text = QStringLiteral("{");
    for (const Person& person : people) {
        if (text.size() > 1) {
            text += u',';
        }
        const QVariant value = valueOf(person);
        if (value.isNull()) {
            text += QLatin1String("NULL");
        } else if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int) {
            text += QString::number(value.toLongLong());
        } else {
            text += u'"' + value.toString().replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\"")) +
                    u'"';
        }
    }
    return text + u'}';
}

/// Stores the changed persons with one UPDATE, each only as he was read when the table keeps row
/// versions; returns the rowids of those stored.
QSet<qint64> storeBatch(engine::Database& db, const Layout& layout, const std::vector<Person>& people)
{
    QStringList sets;
    QStringList arrays{QStringLiteral("?1::bigint[]"), QStringLiteral("?2::bigint[]")};
    QStringList names{QStringLiteral("roster_key"), QStringLiteral("roster_version")};
    for (size_t i = 0; i < storedColumns.size(); ++i) {
        const QString column = QLatin1String(columnNames[storedColumns[i]]);
        const bool number = storedColumns[i] <= Hereworkage;
        if (!layout.offers(storedColumns[i])) {
            continue;
        }
        arrays << QStringLiteral("?%1::%2[]").arg(arrays.size() + 1).arg(number ? "bigint" : "text");
        names << column;
        sets << QStringLiteral("\"%1\" = u.\"%1\"").arg(column);
    }
    QString sql = QStringLiteral("UPDATE \"person\" AS p SET %1 FROM unnest(%2) AS u(%3) WHERE p.rowid = u.roster_key")
                      .arg(sets.join(QLatin1String(", ")), arrays.join(QLatin1String(", ")), names.join(u','));
    if (layout.versioned) {
        sql += QStringLiteral(" AND p.row_version = u.roster_version");
    }
    engine::Statement update(db, sql + QStringLiteral(" RETURNING p.rowid"));
    update.bind(1, arrayText(people, [](const Person& p) { return p.row.value(Rowid); }));
    update.bind(2, arrayText(people, [](const Person& p) { return p.row.value(Version); }));
    int parameter = 3;
    for (size_t i = 0; i < storedColumns.size(); ++i) {
        if (!layout.offers(storedColumns[i])) {
            continue;
        }
        update.bind(parameter++, arrayText(people, [i](const Person& p) { return p.values[i]; }));
    }
    QSet<qint64> stored;
    while (update.step()) {
        stored.insert(update.int64(0));
    }
    return stored;
}

/// Every row of a SELECT in the server's own SQL.
QList<QVariantList> rowsOf(engine::Database& db, const QString& sql, const QVariantList& parameters = {})
{
    engine::Statement select(db, sql);
    select.bindAll(parameters);
    return select.readAll().rows;
}

} // namespace

void storeOnServer(engine::Database& db, const agerule::Clock& now,
                   const std::function<void(int done, int total)>& progress)
{
    const Layout layout = layoutOf(db);
    const QString select = selectSql(layout);
    QList<QVariantList> rows = rowsOf(db, select + QStringLiteral(" ORDER BY \"rowid\""));
    const int total = int(rows.size());
    int done = 0;
    while (!rows.isEmpty()) {
        std::vector<Person> batch;
        QList<qint64> again;
        const auto store = [&] {
            const QSet<qint64> stored = storeBatch(db, layout, batch);
            for (const Person& person : batch) {
                if (!stored.contains(person.row.value(Rowid).toLongLong())) {
                    again << person.row.value(Rowid).toLongLong();
                }
            }
            batch.clear();
        };
        for (const QVariantList& row : rows) {
            Person person = computed(row, layout, now);
            if (person.changed) {
                batch.push_back(std::move(person));
                if (int(batch.size()) >= batchRows) {
                    store();
                }
            }
            if (progress && done < total) {
                progress(++done, total);
            }
        }
        if (!batch.empty()) {
            store();
        }
        // Rows another clerk changed meanwhile are read as he left them and computed again.
        rows.clear();
        if (!again.isEmpty()) {
            QStringList keys;
            for (const qint64 key : again) {
                keys << QString::number(key);
            }
            rows = rowsOf(db, select + QStringLiteral(" WHERE \"rowid\" = ANY(?1::bigint[]) ORDER BY \"rowid\""),
                          {u'{' + keys.join(u',') + u'}'});
        }
    }
}

} // namespace agerecalc
