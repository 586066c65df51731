#include "data/engine/rowappender.h"

#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/statement.h"

namespace engine {

namespace {

QString quoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

const QString& savepointText()
{
    static const QString text = QStringLiteral("SAVEPOINT roster_row");
    return text;
}

const QString& releaseText()
{
    static const QString text = QStringLiteral("RELEASE roster_row");
    return text;
}

const QString& rollbackText()
{
    static const QString text = QStringLiteral("ROLLBACK TO roster_row");
    return text;
}

} // namespace

RowAppender::RowAppender(Database& db, const QString& table, const QStringList& columns)
    : m_db(db), m_quotedTable(quoteName(table))
{
    db.ensureOpen();
    for (const QString& column : columns) {
        const auto kind = db.schema().columnKind(table, column);
        if (!kind) {
            throw DbError(QStringLiteral("Field '%1' not found").arg(column));
        }
        m_quotedColumns << quoteName(column);
        m_kinds.push_back(fieldKindOf(*kind));
    }
    begin();
}

void RowAppender::begin()
{
    m_values = QVariantList(m_quotedColumns.size());
    m_set = QByteArray(m_quotedColumns.size(), '0');
}

void RowAppender::setText(int index, const QString& text)
{
    m_values[index] = storedValueOfText(text, m_kinds[size_t(index)]);
    m_set[index] = '1';
}

QString RowAppender::insertText()
{
    QString& sql = m_inserts[m_set];
    if (sql.isEmpty()) {
        QStringList names;
        QStringList marks;
        for (int i = 0; i < m_set.size(); ++i) {
            if (m_set[i] == '1') {
                names << m_quotedColumns[i];
                marks << QStringLiteral("?%1").arg(marks.size() + 1);
            }
        }
        sql = names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_quotedTable)
                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(m_quotedTable, names.join(u','), marks.join(u','));
    }
    return sql;
}

void RowAppender::store()
{
    Statement(m_db, savepointText()).run();
    try {
        Statement insert(m_db, insertText());
        int parameter = 0;
        for (int i = 0; i < m_set.size(); ++i) {
            if (m_set[i] == '1') {
                insert.bind(++parameter, m_values[i]);
            }
        }
        insert.run();
    } catch (const DbError&) {
        Statement(m_db, rollbackText()).run();
        Statement(m_db, releaseText()).run();
        throw;
    }
    Statement(m_db, releaseText()).run();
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
