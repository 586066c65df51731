/*
 * Copies an archive's tables from one database into another, then proves the copy by comparing a
 * row count and a SHA-256 digest per table. copyArchive holds a SnapshotRead on the source, runs
 * copyTable for each table of the schema, and lets the optional beforeVerify touch the receiving
 * side. It then runs verifyTable for each table. copyTable and tableSum both read through
 * readAllSql, so both sides are read with the column list copiedColumns fixes and in rowid order.
 * addValue writes each value as kind, length and bytes, so the digests of the two backends compare
 * alike.
 */
#include "data/engine/archivecopy.h"

#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "data/engine/statement.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <sqlite3.h>

namespace engine {

namespace {

// Doubles each embedded double quote and wraps the result in quotes, so the name a"b becomes
// "a""b" and can stand as an SQL identifier.
QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

/// The rowid, then every column that is not the rowid itself under another name.
QStringList copiedColumns(const ServerSchema::Table& table)
{
    // The rowid is always at index 0; copyTable reads it there to track the largest rowid.
    QStringList columns{QStringLiteral("rowid")};
    for (const ServerColumn& column : table.columns) {
        if (!column.isRowid) {
            columns << column.name;
        }
    }
    return columns;
}

QString readAllSql(const ServerSchema::Table& table)
{
    QStringList selected;
    for (const QString& column : copiedColumns(table)) {
        selected << quoted(column);
    }
    // Ordering by rowid gives both sides the same row order, so their digests can be compared.
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(selected.join(u','), quoted(table.name));
}

void addValue(QCryptographicHash& hash, const QVariant& value)
{
    char kind = 'n';
    QByteArray bytes;
    if (!value.isNull()) {
        // Int and LongLong both hash as 'i', so a whole number read back as either type matches;
        // any type not listed hashes as UTF-8 text.
        switch (value.typeId()) {
        case QMetaType::LongLong:
        case QMetaType::Int:
            kind = 'i';
            bytes = QByteArray::number(value.toLongLong());
            break;
        case QMetaType::Double:
            kind = 'r';
            bytes = QByteArray::number(value.toDouble(), 'g', 17);
            break;
        case QMetaType::QByteArray:
            kind = 'b';
            bytes = value.toByteArray();
            break;
        default:
            kind = 't';
            bytes = value.toString().toUtf8();
        }
    }
    // Hashing the length as 8 big-endian bytes before the bytes fixes where each value ends: the
    // texts "ab","c" and "a","bc" give different digests.
    const quint64 length = qToBigEndian(quint64(bytes.size()));
    hash.addData(QByteArrayView(&kind, 1));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&length), sizeof length));
    hash.addData(bytes);
}

void copyTable(Database& from, Database& to, const ServerSchema::Table& table)
{
    const QStringList columns = copiedColumns(table);
    Statement read(from, readAllSql(table));
    QList<QVariantList> batch;
    qint64 largest = 0;
    try {
        while (read.step()) {
            QVariantList row;
            for (int i = 0; i < columns.size(); ++i) {
                row << read.value(i);
            }
            largest = std::max(largest, row.first().toLongLong());
            batch << row;
            // Rows go to the backend 10 000 at a time; the call after the loop sends the rest,
            // which may be an empty list.
            if (batch.size() == 10000) {
                to.backend().copyRows(table.name, columns, batch);
                batch.clear();
            }
        }
        to.backend().copyRows(table.name, columns, batch);
    } catch (const DbError& e) {
        // The table's name is put in front of the message, while the codes, SQL and detail of the
        // failure are kept.
        throw DbError(QStringLiteral("复制表 %1 时出错：%2").arg(table.name, e.message()), e.rc(), e.extendedRc(),
                      e.sql(), e.detail());
    }
    // Nothing is set when the table was empty or no rowid was above 0, and only a server has a
    // sequence to set.
    if (largest > 0 && to.isServer()) {
        // Rows added later must not take a copied row's rowid.
        Statement identity(to, QStringLiteral("SELECT setval(pg_get_serial_sequence(?1, 'rowid'), ?2)"));
        identity.bindAll({quoted(table.name), largest});
        identity.run();
    }
}

void verifyTable(Database& from, Database& to, const ServerSchema::Table& table)
{
    const TableSum source = tableSum(from, table);
    const TableSum copy = tableSum(to, table);
    // The row count is checked first, so that message can give both counts.
    if (source.rows != copy.rows) {
        throw DbError(QStringLiteral("表 %1 复制后行数不一致：原有 %2 行，复制得 %3 行，已撤销")
                          .arg(table.name)
                          .arg(source.rows)
                          .arg(copy.rows),
                      SQLITE_MISMATCH);
    }
    if (source.digest != copy.digest) {
        throw DbError(QStringLiteral("表 %1 复制后内容不一致（校验和不同），已撤销").arg(table.name), SQLITE_MISMATCH);
    }
}

} // namespace

TableSum tableSum(Database& db, const ServerSchema::Table& table)
{
    const int columns = int(copiedColumns(table).size());
    Statement read(db, readAllSql(table));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    TableSum sum;
    while (read.step()) {
        for (int i = 0; i < columns; ++i) {
            addValue(hash, read.value(i));
        }
        ++sum.rows;
    }
    sum.digest = hash.result();
    return sum;
}

SnapshotRead::SnapshotRead(Database& db) : m_transaction(std::make_unique<Transaction>(db))
{
    if (db.isServer()) {
        // Before the transaction's first read, which takes the snapshot.
        db.executeScript(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY"));
    }
}

SnapshotRead::~SnapshotRead() = default; // the Transaction rolls back: nothing was changed

void copyArchive(Database& from, Database& to, const ServerSchema& schema, const BeforeVerify& beforeVerify)
{
    // The snapshot lives until copyArchive returns, so verification reads the same source state
    // the copy read.
    const SnapshotRead snapshot(from);
    for (const ServerSchema::Table& table : schema.tables) {
        copyTable(from, to, table);
    }
    if (beforeVerify) {
        beforeVerify(to);
    }
    for (const ServerSchema::Table& table : schema.tables) {
        verifyTable(from, to, table);
    }
}

} // namespace engine
