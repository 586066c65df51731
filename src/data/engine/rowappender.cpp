#include "data/engine/rowappender.h"

#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/statement.h"
#include "data/engine/valuecheck.h"

namespace engine {

namespace {

QString quoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

/// Runs a statement kept for many runs and readies it for the next one's bindings; returns the
/// number of rows it changed.
int runAgain(Statement& statement)
{
    int changed = 0;
    try {
        changed = statement.run();
    } catch (...) {
        statement.reset();
        throw;
    }
    statement.reset();
    return changed;
}

} // namespace

RowAppender::RowAppender(Database& db, const QString& table, const QStringList& columns)
    : m_db(db), m_quotedTable(quoteName(table))
{
    db.ensureOpen();
    for (const QString& column : columns) {
        const auto kind = db.schema().columnKind(table, column);
        if (!kind) {
            throw DbError(QStringLiteral("找不到字段 %1").arg(column));
        }
        m_quotedColumns << quoteName(column);
        m_kinds.push_back(fieldKindOf(*kind));
    }
    m_savepoint = std::make_unique<Statement>(db, QStringLiteral("SAVEPOINT roster_row"));
    m_release = std::make_unique<Statement>(db, QStringLiteral("RELEASE roster_row"));
    m_rollback = std::make_unique<Statement>(db, QStringLiteral("ROLLBACK TO roster_row"));
    begin();
}

RowAppender::~RowAppender() = default;

void RowAppender::begin()
{
    // Filled in place: the buffers of the last row are reused, not allocated again for each row.
    if (m_values.size() != m_quotedColumns.size()) {
        m_values = QVariantList(m_quotedColumns.size());
        m_set = QByteArray(m_quotedColumns.size(), '0');
        m_texts.resize(size_t(m_quotedColumns.size()));
        m_inText.resize(size_t(m_quotedColumns.size()));
    }
    m_set.fill('0');
}

void RowAppender::setText(int index, QStringView text)
{
    const size_t at = size_t(index);
    if (m_kinds[at] == FieldKind::Text && !text.isEmpty()) {
        // Texts are most of an import: checked, then straight into the UTF-8 the INSERT binds.
        if (const QString reason = controlCharacterRefusal(text); !reason.isEmpty()) {
            throw ValueRefused(reason);
        }
        m_texts[at] = text.toUtf8();
        m_inText[at] = true;
    } else {
        const QVariant value = storedValueOfText(text.toString(), m_kinds[at]);
        m_inText[at] = value.typeId() == QMetaType::QString;
        if (m_inText[at]) {
            m_texts[at] = value.toString().toUtf8();
        } else {
            m_values[index] = value;
        }
    }
    m_set[index] = '1';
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
        const QString where = QStringLiteral(" WHERE %1=?%2").arg(m_quotedColumns[keyIndex]).arg(keyParameter);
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
        if (m_inText[size_t(i)]) {
            // Bound from the buffer, which outlives the step, without a copy.
            statement.bindBorrowedText(parameter, m_texts[size_t(i)]);
        } else {
            statement.bind(parameter, m_values[i]);
        }
    }
}

int RowAppender::runRow(Statement& statement)
{
    runAgain(*m_savepoint);
    int changed = 0;
    try {
        changed = runAgain(statement);
    } catch (const DbError&) {
        runAgain(*m_rollback);
        runAgain(*m_release);
        throw;
    }
    runAgain(*m_release);
    return changed;
}

void RowAppender::store()
{
    Statement& insert = insertFor(m_set);
    bindRow(insert);
    runRow(insert);
}

bool RowAppender::storeOver(int keyIndex)
{
    Statement& update = updateFor(m_set, keyIndex);
    bindRow(update);
    return runRow(update) > 0;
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
