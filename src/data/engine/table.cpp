/*
 * Builds the SELECT text that a table dataset reads, ordered by the columns of a named index or by
 * a list of field names.
 */
#include "data/engine/table.h"

#include <QRegularExpression>

namespace engine {

Table::Table(Database* database, QObject* parent) : Dataset(database, parent) {}

QString Table::selectText() const
{
    QStringList order;
    // A named index takes precedence, but only when an open database can give its columns;
    // otherwise the field-name list is used.
    if (!m_indexName.isEmpty() && database() && database()->isOpen()) {
        order = database()->indexColumns(m_indexName);
        if (order.isEmpty()) {
            throw DbError(QStringLiteral("找不到索引 %1").arg(m_indexName));
        }
    } else if (!m_indexFieldNames.isEmpty()) {
        // For example "name; birth" ends the query in ORDER BY [name], [birth]: empty parts are
        // dropped, and each name is trimmed below.
        order = m_indexFieldNames.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    }
    QString text = QStringLiteral("SELECT * FROM [%1]").arg(m_tableName);
    if (!order.isEmpty()) {
        QStringList names;
        for (const QString& name : order) {
            names << u'[' + name.trimmed() + u']';
        }
        text += QStringLiteral(" ORDER BY ") + names.join(QStringLiteral(", "));
    }
    return text;
}

} // namespace engine
