#pragma once

#include "data/engine/serverschema.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace engine {

class Database;
class Transaction;

/// What a table holds, in a form both backends compute alike in C++: the number of rows and a
/// SHA-256 over the rows in rowid order. Each row is its rowid followed by the values of its columns
/// (the schema's order, a column that only repeats the rowid left out), each value written as a
/// kind byte and the value's length before its bytes: `n` NULL (no bytes, so NULL differs from an
/// empty text), `i` a whole number in decimal, `r` a real with 17 significant digits, `t` a text
/// in UTF-8, `b` a blob as it is. A value stored with another kind than its copy (a whole number
/// that came back as text) therefore counts as a difference.
struct TableSum
{
    qint64 rows = 0;
    QByteArray digest;

    bool operator==(const TableSum& other) const { return rows == other.rows && digest == other.digest; }
    bool operator!=(const TableSum& other) const { return !(*this == other); }
};

TableSum tableSum(Database& db, const ServerSchema::Table& table);

/// Reads a database in one snapshot while it lives: a read transaction that is rolled back at the
/// end, on a server at REPEATABLE READ, so every table is read as it was at the first read even
/// while clerks go on changing it.
class SnapshotRead
{
public:
    explicit SnapshotRead(Database& db);
    ~SnapshotRead();
    SnapshotRead(const SnapshotRead&) = delete;
    SnapshotRead& operator=(const SnapshotRead&) = delete;

private:
    std::unique_ptr<Transaction> m_transaction;
};

/// Runs between the copy and its verification, on the receiving database (tests spoil a value there).
using BeforeVerify = std::function<void(Database& to)>;

/// Copies every table of `schema` from `from` into the same, empty tables of `to`, in the
/// transaction running on `to`: rows with their rowids, in batches through the backend's bulk copy,
/// each identity of a server then set past the largest rowid. `from` is read in one SnapshotRead.
/// Then compares every table's row count and TableSum on both sides and throws DbError naming the
/// first table that differs; the caller's transaction then rolls the copy back.
void copyArchive(Database& from, Database& to, const ServerSchema& schema, const BeforeVerify& beforeVerify = {});

} // namespace engine
