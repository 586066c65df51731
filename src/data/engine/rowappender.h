#pragma once

#include "data/engine/backend.h"
#include "data/engine/dataset.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace engine {

class Database;
class Statement;

/// Appends rows to one table for bulk work inside a running transaction: each row is one prepared
/// INSERT (or UPDATE), and a row the table refuses is undone alone while the rows before it stay,
/// because SQLite undoes a statement it refuses and keeps the transaction (a one-row INSERT checks
/// its constraints before it writes; a statement that could fail halfway runs under SQLite's own
/// statement journal). No savepoint per row: it copies every page the row touches (the table's and
/// each index's) into a journal first, a fifth of the time of an import into table person.
/// Only the columns given a value are named in the INSERT, so every other column keeps the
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
    /// Sets the column at `index` to a whole number, as setText() of its decimal text would.
    void setNumber(int index, qint64 number);
    /// Stores the row begun. A failure leaves the table as it was before the row and throws DbError
    /// (TransactionLost when SQLite gave the whole transaction up, as on a full disk).
    void store();
    /// Stores the row begun over the table's row whose column `keyIndex` (which must be set) has
    /// the same value in the column's collation: the columns set replace that row's, every other
    /// column keeps its value. False, with nothing changed, when there is no such row. A failure
    /// leaves the table as it was before the row and throws DbError.
    bool storeOver(int keyIndex);

    /// Keeps the row begun, under `position` (rising from row to row), for storeStaged(). On a
    /// file the row is stored at once and only a refusal of it is kept.
    void stage(qint64 position);
    /// Stores the rows staged, in their order, with the outcome store() would have had for each,
    /// and returns the refused ones by position, each with the message its failure would have
    /// had on a file. On a server the rows go in bulk (Backend::appendRows). Any other failure
    /// throws DbError and leaves the transaction to be rolled back.
    struct Refusal
    {
        qint64 position;
        QString message;
    };
    std::vector<Refusal> storeStaged();

private:
    Statement& insertFor(const QByteArray& set);
    Statement& updateFor(const QByteArray& set, int keyIndex);
    void bindRow(Statement& statement);
    /// Sets a column of a kind other than text the general way, through the field's conversion.
    void setConverted(size_t at, QStringView text);
    /// Throws the failure the table would give the row for a required column left without a
    /// value, before the statement runs: on a server a refused statement ends the whole
    /// transaction, where SQLite undoes it alone.
    void refuseMissingValue(bool inserting) const;

    /// Where a column's value of this row is held.
    enum class Held : std::uint8_t
    {
        Text,   ///< in m_texts
        Number, ///< in m_numbers
        Value,  ///< in m_values
    };

    Database& m_db;
    QString m_table;
    QStringList m_columns;
    std::vector<StagedRow> m_staged;
    std::vector<Refusal> m_refusedAtOnce; ///< on a file: the rows staged and refused since storeStaged()
    std::vector<std::pair<int, RequiredColumn>> m_required; ///< with its index among the columns, or -1
    QString m_quotedTable;
    QStringList m_quotedColumns;
    std::vector<FieldKind> m_kinds;
    QByteArray m_set; ///< '1' for each column given a value in this row
    // The row's values while its INSERT runs, by column. The buffers of a row are those of the
    // rows before it: a row of thirty fields then allocates nothing.
    std::vector<Held> m_held;
    std::vector<QByteArray> m_texts; ///< texts in UTF-8
    std::vector<qint64> m_numbers;
    QVariantList m_values;
    // Prepared once for the whole run: a bulk run spends its time on the rows, not on finding
    // its statements again.
    std::map<QByteArray, std::unique_ptr<Statement>> m_inserts; ///< by the columns set
    std::map<QByteArray, std::unique_ptr<Statement>> m_updates; ///< by the columns set and the key's
};

/// The date of a text in the stored form "yyyy-MM-dd" of ASCII digits, as parseIsoDateTime() reads
/// it; invalid for any other text (which parseIsoDateTime() may still read). Bulk work checks its
/// dates here first: nearly every date it is given is in that form.
QDate storedFormDate(QStringView text);

/// The rowids of every row of a table, in storage order.
QList<qint64> rowidsOf(Database& db, const QString& table);
/// Deletes one row of a table by its rowid; throws DbError.
void deleteRowid(Database& db, const QString& table, qint64 rowid);

} // namespace engine
