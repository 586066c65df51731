#pragma once

#include "data/engine/dataset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace engine {

class Database;
class Statement;

/// Appends rows to one table for bulk work inside a running transaction: each row is one prepared
/// INSERT under its own savepoint, so a row the table refuses is undone alone and the rows before it
/// stay. Only the columns given a value are named in the INSERT, so every other column keeps the
/// table's default, as a dataset's append does.
class RowAppender
{
public:
    /// `columns` are the table's columns this appender may set; a name the table lacks throws DbError.
    RowAppender(Database& db, const QString& table, const QStringList& columns);
    ~RowAppender();
    RowAppender(const RowAppender&) = delete;
    RowAppender& operator=(const RowAppender&) = delete;

    /// Starts a row with no column set.
    void begin();
    /// Sets the column at `index` of the constructor's list from a text, converted as a field of its
    /// kind converts it ("" stores NULL). Throws DbError for a text the column cannot take (ValueRefused
    /// for a value no field may hold), which then stays unset.
    void setText(int index, QStringView text);
    /// Stores the row begun. A failure rolls the row back to its savepoint and throws DbError.
    void store();
    /// Stores the row begun over the table's row whose column `keyIndex` (which must be set) has
    /// the same value in the column's collation: the columns set replace that row's, every other
    /// column keeps its value. False, with nothing changed, when there is no such row. A failure
    /// rolls the row back to its savepoint and throws DbError.
    bool storeOver(int keyIndex);

private:
    Statement& insertFor(const QByteArray& set);
    Statement& updateFor(const QByteArray& set, int keyIndex);
    void bindRow(Statement& statement);
    /// Runs the statement under the row's savepoint; returns the number of rows it changed.
    int runRow(Statement& statement);

    Database& m_db;
    QString m_quotedTable;
    QStringList m_quotedColumns;
    std::vector<FieldKind> m_kinds;
    QVariantList m_values;
    QByteArray m_set;                ///< '1' for each column given a value in this row
    std::vector<QByteArray> m_texts; ///< the row's texts in UTF-8 while its INSERT runs
    std::vector<bool> m_inText;      ///< whether a column's value is in m_texts, else in m_values
    // Prepared once for the whole run: a bulk run spends its time on the rows, not on finding
    // its statements again.
    std::map<QByteArray, std::unique_ptr<Statement>> m_inserts; ///< by the columns set
    std::map<QByteArray, std::unique_ptr<Statement>> m_updates; ///< by the columns set and the key's
    std::unique_ptr<Statement> m_savepoint;
    std::unique_ptr<Statement> m_release;
    std::unique_ptr<Statement> m_rollback;
};

/// The rowids of every row of a table, in storage order.
QList<qint64> rowidsOf(Database& db, const QString& table);
/// Deletes one row of a table by its rowid; throws DbError.
void deleteRowid(Database& db, const QString& table, qint64 rowid);

} // namespace engine
