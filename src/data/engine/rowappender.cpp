#include "data/engine/rowappender.h"

#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/statement.h"
#include "data/engine/valuecheck.h"

#include <optional>

#include <sqlite3.h>

namespace engine {

namespace {

QString quoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

/// Runs a statement kept for many runs and readies it for the next one's bindings; returns the
/// number of rows it changed.
int runAgain(const Database& db, Statement& statement)
{
    int changed = 0;
    try {
        changed = statement.run();
    } catch (const TransactionLost&) {
        statement.reset();
        throw;
    } catch (const DbError& error) {
        statement.reset();
        // A server ends the whole transaction with a refused statement: what follows would run
        // in vain and the commit would undo everything while it seemed to succeed.
        if (db.isServer()) {
            throw TransactionLost(error);
        }
        throw;
    }
    statement.reset();
    return changed;
}

/// Puts the UTF-8 of `text` into `out`, in the storage `out` already has.
void toUtf8Into(QStringView text, QByteArray& out)
{
    out.resize(text.size() * 3);
    char* end = out.data();
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            *end++ = char(unit);
        } else if (unit < 0x800) {
            *end++ = char(0xC0 | (unit >> 6));
            *end++ = char(0x80 | (unit & 0x3F));
        } else if (!c.isSurrogate()) {
            *end++ = char(0xE0 | (unit >> 12));
            *end++ = char(0x80 | ((unit >> 6) & 0x3F));
            *end++ = char(0x80 | (unit & 0x3F));
        } else {
            // Characters beyond the basic plane (and a lone half of a pair) as Qt encodes them.
            out = text.toUtf8();
            return;
        }
    }
    out.resize(end - out.constData());
}

/// The whole number of a text of at most nine ASCII digits, with a minus sign or not; nothing for any
/// other text, which the field's conversion reads.
std::optional<qint64> plainWholeNumber(QStringView text)
{
    const bool negative = text.startsWith(u'-');
    const QStringView digits = negative ? text.sliced(1) : text;
    if (digits.isEmpty() || digits.size() > 9) {
        return std::nullopt;
    }
    qint64 number = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
        number = number * 10 + (c.unicode() - u'0');
    }
    return negative ? -number : number;
}

} // namespace

QDate storedFormDate(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') {
        return {};
    }
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (qsizetype i = 0; i < 10; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 4 || i == 7) {
            ++part;
        } else if (c >= u'0' && c <= u'9') {
            parts[part] = parts[part] * 10 + (c - u'0');
        } else {
            return {};
        }
    }
    return QDate(parts[0], parts[1], parts[2]);
}

RowAppender::RowAppender(Database& db, const QString& table, const QStringList& columns)
    : m_db(db), m_table(table), m_columns(columns)
{
    db.ensureOpen();
    // The server's names are the schema's in lower case.
    const bool server = db.dialect() == jet::Dialect::Postgres;
    m_quotedTable = quoteName(server ? table.toLower() : table);
    for (const QString& column : columns) {
        const auto kind = db.schema().columnKind(table, column);
        if (!kind) {
            throw DbError(QStringLiteral("找不到字段 %1").arg(column));
        }
        m_quotedColumns << quoteName(server ? column.toLower() : column);
        m_kinds.push_back(fieldKindOf(*kind));
    }
    for (const RequiredColumn& required : db.backend().requiredColumns(server ? table.toLower() : table)) {
        int at = -1;
        for (int i = 0; i < columns.size(); ++i) {
            if (columns[i].compare(required.column, Qt::CaseInsensitive) == 0) {
                at = i;
            }
        }
        m_required.push_back({at, required});
    }
    begin();
}

RowAppender::~RowAppender() = default;

void RowAppender::begin()
{
    // Filled in place: the buffers of the last row are reused, not allocated again for each row.
    const size_t columns = size_t(m_quotedColumns.size());
    if (m_held.size() != columns) {
        m_set = QByteArray(qsizetype(columns), '0');
        m_held.resize(columns);
        m_texts.resize(columns);
        m_numbers.resize(columns);
        m_values = QVariantList(qsizetype(columns));
    }
    m_set.fill('0');
}

void RowAppender::setText(int index, QStringView text)
{
    const size_t at = size_t(index);
    if (text.isEmpty()) {
        m_values[index] = QVariant();
        m_held[at] = Held::Value;
    } else if (m_kinds[at] == FieldKind::Text) {
        // Texts are most of an import: checked, then straight into the UTF-8 the INSERT binds.
        if (const QString reason = controlCharacterRefusal(text); !reason.isEmpty()) {
            throw ValueRefused(reason);
        }
        toUtf8Into(text, m_texts[at]);
        m_held[at] = Held::Text;
    } else if (const QDate date = m_kinds[at] == FieldKind::Date ? storedFormDate(text) : QDate();
               date.isValid() && dateRefusal(date).isEmpty()) {
        // Already as a date is stored: bound as it is.
        toUtf8Into(text, m_texts[at]);
        m_held[at] = Held::Text;
    } else if (const auto number = m_kinds[at] == FieldKind::Integer ? plainWholeNumber(text) : std::nullopt) {
        setNumber(index, *number);
        return;
    } else {
        setConverted(at, text);
    }
    m_set[index] = '1';
}

void RowAppender::setNumber(int index, qint64 number)
{
    const size_t at = size_t(index);
    if (m_kinds[at] != FieldKind::Integer) {
        setText(index, QString::number(number));
        return;
    }
    if (const QString reason = wholeNumberRefusal(number); !reason.isEmpty()) {
        throw ValueRefused(reason);
    }
    m_numbers[at] = number;
    m_held[at] = Held::Number;
    m_set[index] = '1';
}

void RowAppender::setConverted(size_t at, QStringView text)
{
    const QVariant value = storedValueOfText(text.toString(), m_kinds[at]);
    if (value.typeId() == QMetaType::QString) {
        toUtf8Into(value.toString(), m_texts[at]);
        m_held[at] = Held::Text;
    } else {
        m_values[qsizetype(at)] = value;
        m_held[at] = Held::Value;
    }
}

Statement& RowAppender::insertFor(const QByteArray& set)
{
    std::unique_ptr<Statement>& insert = m_inserts[set];
    if (!insert) {
        QStringList names;
        QStringList marks;
        for (int i = 0; i < set.size(); ++i) {
            if (set[i] == '1') {
                names << m_quotedColumns[i];
                marks << QStringLiteral("?%1").arg(marks.size() + 1);
            }
        }
        insert = std::make_unique<Statement>(
            m_db, names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quotedTable)
                                  : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(m_quotedTable, names.join(u','), marks.join(u',')));
    }
    return *insert;
}

Statement& RowAppender::updateFor(const QByteArray& set, int keyIndex)
{
    QByteArray key = set;
    key.append(char('A' + keyIndex % 26)).append(QByteArray::number(keyIndex));
    std::unique_ptr<Statement>& update = m_updates[key];
    if (!update) {
        // The parameters are numbered as the INSERT's; the key's own is used in WHERE only, so the
        // stored key keeps its letter case.
        QStringList assignments;
        int parameter = 0;
        int keyParameter = 0;
        for (int i = 0; i < set.size(); ++i) {
            if (set[i] != '1') {
                continue;
            }
            ++parameter;
            if (i == keyIndex) {
                keyParameter = parameter;
            } else {
                assignments << QStringLiteral("%1=?%2").arg(m_quotedColumns[i]).arg(parameter);
            }
        }
        // The key is compared as the column compares: texts without regard to case, which on the
        // server is jet.nocase() (and its index).
        const QString where = m_db.dialect() == jet::Dialect::Postgres && m_kinds[size_t(keyIndex)] == FieldKind::Text
                                  ? QStringLiteral(" WHERE jet.nocase(%1)=jet.nocase(?%2)")
                                        .arg(m_quotedColumns[keyIndex])
                                        .arg(keyParameter)
                                  : QStringLiteral(" WHERE %1=?%2").arg(m_quotedColumns[keyIndex]).arg(keyParameter);
        // With nothing but the key set, the row is only looked for.
        update = std::make_unique<Statement>(
            m_db, assignments.isEmpty()
                      ? QStringLiteral("UPDATE %1 SET %2=%2").arg(m_quotedTable, m_quotedColumns[keyIndex]) + where
                      : QStringLiteral("UPDATE %1 SET %2").arg(m_quotedTable, assignments.join(u',')) + where);
    }
    return *update;
}

void RowAppender::bindRow(Statement& statement)
{
    int parameter = 0;
    for (int i = 0; i < m_set.size(); ++i) {
        if (m_set[i] != '1') {
            continue;
        }
        ++parameter;
        switch (m_held[size_t(i)]) {
        case Held::Text: {
            // Bound from the buffer, which outlives the step, without a copy.
            statement.bindBorrowedText(parameter, m_texts[size_t(i)]);
            break;
        }
        case Held::Number:
            statement.bind(parameter, QVariant(m_numbers[size_t(i)]));
            break;
        case Held::Value:
            statement.bind(parameter, m_values[i]);
            break;
        }
    }
}

void RowAppender::refuseMissingValue(bool inserting) const
{
    for (const auto& [at, required] : m_required) {
        const bool given = at >= 0 && m_set[at] == '1';
        const bool null = given && m_held[size_t(at)] == Held::Value && m_values[at].isNull();
        if (null || (!given && inserting && !required.hasDefault)) {
            const QString column = at >= 0 ? m_columns[at] : required.column;
            throw engineFailure(SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_NOTNULL,
                                QStringLiteral("NOT NULL constraint failed: %1.%2").arg(m_table, column));
        }
    }
}

void RowAppender::store()
{
    refuseMissingValue(true);
    Statement& insert = insertFor(m_set);
    bindRow(insert);
    runAgain(m_db, insert);
}

bool RowAppender::storeOver(int keyIndex)
{
    refuseMissingValue(false);
    Statement& update = updateFor(m_set, keyIndex);
    bindRow(update);
    return runAgain(m_db, update) > 0;
}

void RowAppender::stage(qint64 position)
{
    if (!m_db.isServer()) {
        // SQLite undoes a refused one-row INSERT alone: the row goes in at once, bound from its
        // buffers without a copy, and only its refusal waits for storeStaged().
        try {
            store();
        } catch (const TransactionLost&) {
            throw;
        } catch (const DbError& error) {
            m_refusedAtOnce.push_back({position, error.message()});
        }
        return;
    }
    StagedRow row;
    row.position = position;
    row.set = m_set;
    row.values.reserve(m_set.size());
    for (int i = 0; i < m_set.size(); ++i) {
        if (m_set[i] != '1') {
            row.values << QVariant();
            continue;
        }
        switch (m_held[size_t(i)]) {
        case Held::Text:
            row.values << QVariant(QString::fromUtf8(m_texts[size_t(i)]));
            break;
        case Held::Number:
            row.values << QVariant(m_numbers[size_t(i)]);
            break;
        case Held::Value:
            row.values << m_values[i];
            break;
        }
    }
    m_staged.push_back(std::move(row));
}

std::vector<RowAppender::Refusal> RowAppender::storeStaged()
{
    if (!m_db.isServer()) {
        std::vector<Refusal> refusals;
        refusals.swap(m_refusedAtOnce);
        return refusals;
    }
    std::vector<StagedRow> rows;
    rows.swap(m_staged);
    m_db.refuseLostTransaction();
    std::vector<RefusedRow> refused;
    try {
        refused = m_db.backend().appendRows(m_table, m_columns, rows);
    } catch (const DbError& error) {
        m_db.raise(error);
    }
    std::vector<Refusal> refusals;
    refusals.reserve(refused.size());
    for (const RefusedRow& row : refused) {
        refusals.push_back({row.position, engineFailure(row.extendedRc & 0xff, row.extendedRc, row.detail).message()});
    }
    return refusals;
}

QList<qint64> rowidsOf(Database& db, const QString& table)
{
    db.ensureOpen();
    QList<qint64> rowids;
    Statement select(db, QStringLiteral("SELECT rowid FROM %1").arg(quoteName(table)));
    while (select.step()) {
        rowids << select.int64(0);
    }
    return rowids;
}

void deleteRowid(Database& db, const QString& table, qint64 rowid)
{
    Statement remove(db, QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(quoteName(table)));
    remove.bind(1, rowid);
    remove.run();
}

} // namespace engine
