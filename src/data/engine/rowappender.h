#pragma once

#include "data/engine/dataset.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace engine {

class Database;

/// Appends rows to one table for bulk work inside a running transaction: each row is one prepared
/// INSERT under its own savepoint, so a row the table refuses is undone alone and the rows before it
/// stay. Only the columns given a value are named in the INSERT, so every other column keeps the
/// table's default, as a dataset's append does.
class RowAppender
{
public:
    /// `columns` are the table's columns this appender may set; a name the table lacks throws DbError.
    RowAppender(Database& db, const QString& table, const QStringList& columns);

    /// Starts a row with no column set.
    void begin();
    /// Sets the column at `index` of the constructor's list from a text, converted as a field of its
    /// kind converts it ("" stores NULL). Throws DbError for a text the column cannot take, which then
    /// stays unset.
    void setText(int index, const QString& text);
    /// Stores the row begun. A failure rolls the row back to its savepoint and throws DbError.
    void store();

private:
    QString insertText();

    Database& m_db;
    QString m_quotedTable;
    QStringList m_quotedColumns;
    std::vector<FieldKind> m_kinds;
    QVariantList m_values;
    QByteArray m_set;                     ///< '1' for each column given a value in this row
    QHash<QByteArray, QString> m_inserts; ///< INSERT text by the columns set
};

/// The rowids of every row of a table, in storage order.
QList<qint64> rowidsOf(Database& db, const QString& table);
/// Deletes one row of a table by its rowid; throws DbError.
void deleteRowid(Database& db, const QString& table, qint64 rowid);

} // namespace engine
