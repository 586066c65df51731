/*
 * Runs whole-file operations on SQLite database files through short-lived raw connections of their
 * own: creating a file from scripts, reading its version, checking its schema and pages,
 * compacting, reindexing, copying with the backup API and salvaging a damaged file. RawConnection
 * owns one sqlite3 handle for the length of one call, turns its last error into a DbError or a
 * text through engineFailure and engineText, and its each() steps a statement to its end.
 * salvageInto makes the target with createDatabaseFile, then copies each table in rowid order
 * through readFrom; after a read failure, resumePoint finds the next readable rowid by probing
 * forward and then bisecting. checkDatabaseFile gathers what it finds into a FileCheck rather than
 * throwing it.
 */
#include "data/engine/dbfile.h"

#include "data/engine/database.h"
#include "platform/errors.h"

#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>
#include <sqlite3.h>

namespace engine {

namespace {

/// One raw connection owned for the length of a file operation.
class RawConnection
{
public:
    // The open's result stays in m_rc; sqlite3_open_v2 usually hands back a handle even when
    // opening fails, so error() prefers that handle's message and the destructor closes it in
    // either case.
    RawConnection(const QString& path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        m_rc = sqlite3_open_v2(name.constData(), &m_db, flags, nullptr);
        if (m_rc == SQLITE_OK) {
            // Extended codes let errorCode() tell apart failures such as a short read from a plain
            // I/O error.
            sqlite3_extended_result_codes(m_db, 1);
        }
    }
    ~RawConnection() { sqlite3_close_v2(m_db); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool ok() const { return m_rc == SQLITE_OK; }
    sqlite3* handle() const { return m_db; }
    // Without a handle only the open's result code is left to describe the failure.
    QString error() const { return QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(m_rc)); }
    int errorCode() const { return m_db ? sqlite3_extended_errcode(m_db) : m_rc; }
    /// The last failure in the engine's words, naming `file` after the engine's own text.
    QString failureText(const QString& file = {}) const
    {
        // When a file is given its name follows the engine's text after a colon, as in "disk I/O
        // error: a.db".
        return engineText(errorCode(), errorCode(), file.isEmpty() ? error() : error() + QStringLiteral(": ") + file);
    }
    DbError failure(const QString& file = {}) const
    {
        return engineFailure(errorCode(), errorCode(),
                             file.isEmpty() ? error() : error() + QStringLiteral(": ") + file);
    }

    /// Steps a statement to its end; `row` sees each row. False (with error()) on failure.
    bool each(const char* sql, const std::function<void(sqlite3_stmt*)>& row)
    {
        sqlite3_stmt* stmt = nullptr;
        // A statement that does not compile leaves nothing to finalize, and error() then holds the
        // compiler's message.
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            row(stmt);
        }
        sqlite3_finalize(stmt);
        // A step that ends in an error rather than SQLITE_DONE is a failure even when earlier rows
        // already reached `row`.
        return rc == SQLITE_DONE;
    }

private:
    sqlite3* m_db = nullptr;
    int m_rc = SQLITE_OK;
};

// A NULL column gives a null pointer here, which becomes an empty string.
QString columnText(sqlite3_stmt* stmt, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)));
}

// Copies every page of `source` into the file `target`, creating it when absent; throws DbError
// naming the file.
void backupInto(sqlite3* source, const QString& sourceName, const QString& target)
{
    RawConnection destination(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!destination.ok()) {
        throw destination.failure(target);
    }
    // When init fails, the error is recorded on the destination connection, so that is the handle
    // reported.
    sqlite3_backup* backup = sqlite3_backup_init(destination.handle(), "main", source, "main");
    if (backup == nullptr) {
        throw destination.failure();
    }
    // -1 copies every page in one step, holding the source's read lock throughout.
    const int stepRc = sqlite3_backup_step(backup, -1);
    // Finish runs even after a failed step, releasing the backup and the source's read lock.
    const int finishRc = sqlite3_backup_finish(backup);
    if (stepRc != SQLITE_DONE || finishRc != SQLITE_OK) {
        // The step's code wins because it names the first failure; finish mostly repeats it.
        const int rc = stepRc != SQLITE_DONE ? stepRc : finishRc;
        QString message = QString::fromUtf8(sqlite3_errmsg(source));
        // When the source's handle holds no error, its message says nothing useful, so the generic
        // text of the code is used instead.
        if (sqlite3_errcode(source) == SQLITE_OK) {
            message = QString::fromUtf8(sqlite3_errstr(rc));
        }
        throw engineFailure(rc, rc, QStringLiteral("%1: %2").arg(message, sourceName));
    }
}

} // namespace

void createDatabaseFile(const QString& path, const QStringList& scripts)
{
    // Refusing an existing file also keeps the clean-up below from deleting someone else's file.
    if (QFile::exists(path)) {
        throw FileError(QStringLiteral("文件已存在，不会被替换：%1").arg(path));
    }
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // A failed open may still allocate a handle, which is closed once its message has been taken.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const DbError error = engineFailure(sqlite3_errcode(db), sqlite3_extended_errcode(db),
                                            QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errmsg(db)), path));
        sqlite3_close(db);
        throw error;
    }
    // All scripts run in one transaction, so a failing statement commits nothing; two scripts A
    // and B become "BEGIN;\nA\nB\nCOMMIT;".
    QString script = QStringLiteral("BEGIN;\n") + scripts.join(u'\n') + QStringLiteral("\nCOMMIT;");
    char* error = nullptr;
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const DbError failure = engineFailure(sqlite3_errcode(db), sqlite3_extended_errcode(db),
                                              QStringLiteral("%1: %2").arg(QString::fromUtf8(error), path));
        sqlite3_free(error);
        sqlite3_close(db);
        // The half-made file is removed so that a retry is not refused by the existence check
        // above.
        QFile::remove(path);
        throw failure;
    }
    sqlite3_close(db);
}

void rollBackHotJournal(const QString& path)
{
    // Only a file with a journal beside it has anything to roll back; otherwise nothing is opened.
    if (!QFile::exists(path + QStringLiteral("-journal")) || !QFile::exists(path)) {
        return;
    }
    RawConnection db(path, SQLITE_OPEN_READWRITE);
    if (db.ok()) {
        // The read is what makes SQLite roll back the hot journal; its count is thrown away, and a
        // failure is left for the later check to report.
        db.each("SELECT count(*) FROM sqlite_schema", [](sqlite3_stmt*) {});
    }
}

QString FileCheck::missingText() const
{
    if (missing.isEmpty()) {
        return {};
    }
    return QStringLiteral("缺少本系统所需的表或列：") + missing.join(QStringLiteral("；"));
}

namespace {

QStringList columnNames(RawConnection& db, const QString& table)
{
    QStringList names;
    const QByteArray sql = QStringLiteral("SELECT name FROM pragma_table_info(?1)").toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray name = table.toUtf8();
        sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            names << columnText(stmt, 0);
        }
    }
    sqlite3_finalize(stmt);
    return names;
}

} // namespace

// A required table counts as absent when `columnsOf` gives it no columns.
QStringList missingParts(const QList<TableColumns>& required,
                         const std::function<QStringList(const QString&)>& columnsOf)
{
    QStringList missing;
    int tablesMissing = 0;
    for (const TableColumns& table : required) {
        const QStringList present = columnsOf(table.table);
        if (present.isEmpty()) {
            missing << QStringLiteral("表 %1").arg(table.table);
            ++tablesMissing;
            continue;
        }
        QStringList columns;
        for (const QString& column : table.columns) {
            // Column names are compared without case, as SQLite itself treats them.
            if (!present.contains(column, Qt::CaseInsensitive)) {
                columns << column;
            }
        }
        if (!columns.isEmpty()) {
            missing << QStringLiteral("表 %1 的列 %2").arg(table.table, columns.join(QStringLiteral("、")));
        }
    }
    // With three tables required and all three absent, nothing is returned; with two of them
    // absent, two table lines come back plus any column lines for the third.
    return tablesMissing == required.size() ? QStringList() : missing;
}

QList<TableColumns> tablesOfSchema(const QString& schema)
{
    // The schema runs on a throwaway in-memory database, so no file is touched.
    RawConnection db(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    char* error = nullptr;
    // When the open fails, exec is skipped and `error` stays null, so the message comes from the
    // connection instead.
    if (!db.ok() || sqlite3_exec(db.handle(), schema.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : db.error();
        sqlite3_free(error);
        throw engineFailure(db.errorCode(), db.errorCode(), message);
    }
    QList<TableColumns> tables;
    // SQLite's internal tables (sqlite_ names) are left out; the rest come back in sqlite_schema's
    // rowid order.
    db.each("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
            [&](sqlite3_stmt* stmt) {
                tables << TableColumns{columnText(stmt, 0), {}};
            });
    for (TableColumns& table : tables) {
        table.columns = columnNames(db, table.table);
    }
    return tables;
}

int schemaVersion(const QString& path)
{
    if (!QFile::exists(path)) {
        return -1;
    }
    RawConnection db(path, SQLITE_OPEN_READONLY);
    int version = -1;
    if (db.ok()) {
        db.each("PRAGMA user_version", [&](sqlite3_stmt* stmt) { version = sqlite3_column_int(stmt, 0); });
    }
    return version;
}

FileCheck checkDatabaseFile(const QString& path, const RequiredTables& required, bool integrity)
{
    FileCheck result;
    // The existence test runs first so that a missing file is reported with its path in the
    // engine's own "unable to open" wording.
    if (!QFile::exists(path)) {
        result.problems << engineText(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                                      QStringLiteral("unable to open database file: %1").arg(path));
        return result;
    }
    RawConnection db(path, SQLITE_OPEN_READONLY);
    if (!db.ok()) {
        result.problems << db.failureText();
        return result;
    }
    // Reading the schema tells an SQLite file from anything else (a zero-byte file reads as empty).
    const bool schemaRead = db.each("SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* stmt) {
        // The table name is matched without case, so "Person" also counts.
        if (columnText(stmt, 0).compare(QLatin1String("person"), Qt::CaseInsensitive) == 0) {
            result.hasPersons = true;
        }
    });
    if (!schemaRead) {
        result.problems << db.failureText();
        return result;
    }
    result.isDatabase = true;
    db.each("PRAGMA user_version", [&](sqlite3_stmt* stmt) { result.version = sqlite3_column_int(stmt, 0); });
    result.missing =
        missingParts(required(result.version), [&db](const QString& table) { return columnNames(db, table); });
    if (!result.missing.isEmpty()) {
        result.problems << result.missingText();
    }
    // With `integrity` false the || short-circuits and `checked` stays true; a sound file yields
    // the single line "ok", and each other line is one finding.
    const bool checked = !integrity || db.each("PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        const QString line = columnText(stmt, 0);
        if (line != QLatin1String("ok")) {
            result.problems << engineText(SQLITE_CORRUPT, SQLITE_CORRUPT, line);
        }
    });
    if (!checked) {
        result.problems << db.failureText();
    }
    // Persons are counted only when the table exists; otherwise `persons` stays -1 and sound() is
    // false.
    if (result.hasPersons && !db.each("SELECT count(*) FROM person",
                                      [&](sqlite3_stmt* stmt) { result.persons = sqlite3_column_int64(stmt, 0); })) {
        result.problems << db.failureText();
    }
    if (!result.hasPersons) {
        result.problems << engineText(SQLITE_ERROR, SQLITE_ERROR, QStringLiteral("no such table: person"));
    }
    return result;
}

void vacuumInto(const QString& source, const QString& target)
{
    RawConnection db(source, SQLITE_OPEN_READONLY);
    if (!db.ok()) {
        throw db.failure(source);
    }
    QString literal = target;
    // Single quotes are doubled for the SQL literal, so O'Neil.db becomes 'O''Neil.db'.
    literal.replace(u'\'', QStringLiteral("''"));
    const QByteArray sql = QStringLiteral("VACUUM INTO '%1'").arg(literal).toUtf8();
    if (!db.each(sql.constData(), [](sqlite3_stmt*) {})) {
        const DbError error = db.failure(source);
        // A failed VACUUM INTO leaves an empty target behind.
        QFile::remove(target);
        throw error;
    }
}

void reindexFile(const QString& path)
{
    RawConnection db(path, SQLITE_OPEN_READWRITE);
    // The handle's error is reported whether the open or the REINDEX failed.
    if (!db.ok() || !db.each("REINDEX", [](sqlite3_stmt*) {})) {
        throw db.failure(path);
    }
}

namespace {

struct Column
{
    QString name;
    bool rowidAlias = false;
};

QString quoted(const QString& name)
{
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

/// The columns of a table by name, empty when its definition cannot be read.
QList<Column> columnsOf(RawConnection& db, const QString& table)
{
    QList<Column> columns;
    QList<Column> keys;
    // In table_info's rows, column 1 is the name, 2 the declared type and 5 the column's place in
    // the primary key (0 when not part of it).
    const QByteArray sql = QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)).toUtf8();
    db.each(sql.constData(), [&](sqlite3_stmt* stmt) {
        Column column{columnText(stmt, 1), false};
        if (sqlite3_column_int(stmt, 5) > 0) {
            // Only the exact type INTEGER (any case) aliases the rowid; a column declared INT does
            // not.
            column.rowidAlias = columnText(stmt, 2).compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
            keys << column;
        }
        columns << column;
    });
    // A key over several columns, or no key at all, aliases nothing.
    if (keys.size() != 1) {
        for (Column& column : columns) {
            column.rowidAlias = false;
        }
    }
    return columns;
}

/// Reads the rows of one table from `first` on, in rowid order, handing each to `row`; returns the
/// rowid after the last row read, or stops at the first read failure (`failed` set).
qint64 readFrom(RawConnection& source, const QByteArray& select, qint64 first, bool& failed,
                const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* stmt = nullptr;
    failed = sqlite3_prepare_v2(source.handle(), select.constData(), -1, &stmt, nullptr) != SQLITE_OK;
    if (failed) {
        return first;
    }
    // ?1 is the lower bound of the caller's "rowid >= ?1", so a retry continues where the failure
    // occurred.
    sqlite3_bind_int64(stmt, 1, first);
    qint64 next = first;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        // `next` moves before the row is handled, so it always points one past the last row
        // actually read.
        next = sqlite3_column_int64(stmt, 0) + 1;
        row(stmt);
    }
    sqlite3_finalize(stmt);
    // On failure `next` is where the unreadable stretch begins, which resumePoint searches from.
    failed = rc != SQLITE_DONE;
    return next;
}

/// Whether a seek to the first rowid at or after `at` can be read: 1 a row, 0 no row left, -1 a
/// read failure.
int probe(RawConnection& source, const QString& table, qint64 at)
{
    int result = -1;
    const QByteArray sql =
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid >= ?1 ORDER BY rowid LIMIT 1").arg(quoted(table)).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(source.handle(), sql.constData(), -1, &stmt, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(stmt, 1, at);
        const int rc = sqlite3_step(stmt);
        // A seek that finds no row left still succeeded, so it returns 0 rather than -1.
        result = rc == SQLITE_ROW ? 1 : rc == SQLITE_DONE ? 0 : -1;
    }
    sqlite3_finalize(stmt);
    return result;
}

/// The first rowid after a read failure at `failedAt` from which reading works again: steps
/// forward by doubling, then narrows down by halving. Returns -1 when nothing after it can be read.
/// The rowids the program makes are positive, so a failure before them goes on from 1.
qint64 resumePoint(RawConnection& source, const QString& table, qint64 failedAt)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    // Failures before rowid 1 start from 0, so the first probe is rowid 1.
    qint64 bad = std::max<qint64>(failedAt, 0);
    qint64 good = -1;
    // The step doubles and is capped at the largest rowid so bad + step cannot overflow; with a
    // failure at 10 the probes go to 11, 13, 17, 25 and so on.
    for (qint64 step = 1; step <= largest - bad; step = step > largest / 2 ? largest : step * 2) {
        if (probe(source, table, bad + step) >= 0) {
            good = bad + step;
            break;
        }
        bad += step;
        // Once the capped step has been tried nothing further can be probed.
        if (step == largest) {
            break;
        }
    }
    if (good < 0) {
        return -1;
    }
    // Bisection keeps `bad` unreadable and `good` readable; with bad 13 and good 17 it probes 15,
    // then 14 or 16, and returns the first rowid that reads.
    while (good - bad > 1) {
        const qint64 middle = bad + (good - bad) / 2;
        (probe(source, table, middle) >= 0 ? good : bad) = middle;
    }
    return good;
}

} // namespace

QList<SalvagedTable> salvageInto(const QString& source, const QString& target, const QString& schema)
{
    // The target is made from the schema first, which also refuses a target that already exists.
    createDatabaseFile(target, {schema});
    RawConnection from(source, SQLITE_OPEN_READONLY);
    RawConnection to(target, SQLITE_OPEN_READWRITE);
    if (!from.ok() || !to.ok()) {
        QFile::remove(target);
        // The connection that failed is reported, naming its own file.
        throw(from.ok() ? to : from).failure(from.ok() ? target : source);
    }
    QStringList tables;
    // The target schema's tables drive the copy, so source tables it lacks are ignored.
    to.each("SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid",
            [&](sqlite3_stmt* stmt) { tables << columnText(stmt, 0); });

    QList<SalvagedTable> report;
    bool anyRead = false;
    // Every insert runs in one transaction, committed only at the end so a failed salvage leaves
    // nothing behind.
    to.each("BEGIN", [](sqlite3_stmt*) {});
    for (const QString& table : std::as_const(tables)) {
        QStringList sourceNames;
        // Names are lowered so that columns match without case.
        for (const Column& column : columnsOf(from, table)) {
            sourceNames << column.name.toLower();
        }
        if (sourceNames.isEmpty()) {
            continue; // not in the damaged file, or its definition is lost
        }
        QStringList names;
        bool aliased = false;
        for (const Column& column : columnsOf(to, table)) {
            // Only columns present in both files are copied.
            if (sourceNames.contains(column.name.toLower())) {
                names << quoted(column.name);
                aliased = aliased || column.rowidAlias;
            }
        }
        // With an INTEGER PRIMARY KEY the key column carries the rowid; without one the rowid is
        // written explicitly, so the salvaged rows keep the identity they had.
        const QString insertColumns = (aliased ? QString() : QStringLiteral("rowid, ")) + names.join(u',');
        QStringList marks;
        // With three shared columns and no rowid alias this makes ?1 to ?4, the first for the
        // rowid.
        for (int i = 0; i < names.size() + (aliased ? 0 : 1); ++i) {
            marks << QStringLiteral("?%1").arg(i + 1);
        }
        // The SELECT always starts with the rowid, which readFrom uses to track where it is.
        const QByteArray select = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid >= ?1 ORDER BY rowid")
                                      .arg(names.join(u','), quoted(table))
                                      .toUtf8();
        const QByteArray insert = QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                                      .arg(quoted(table), insertColumns, marks.join(u','))
                                      .toUtf8();
        sqlite3_stmt* store = nullptr;
        if (sqlite3_prepare_v2(to.handle(), insert.constData(), -1, &store, nullptr) != SQLITE_OK) {
            // No row of this table can be stored (the two files share none of its columns): it
            // counts as damaged, and the other tables are still saved.
            report << SalvagedTable{table, 0, true};
            continue;
        }

        SalvagedTable done{table, 0, false};
        const int offset = aliased ? 1 : 0; // the rowid column of the SELECT is skipped when aliased
        // Starting at the smallest value reads every row, negative rowids included.
        qint64 next = std::numeric_limits<qint64>::min();
        for (;;) {
            bool failed = false;
            next = readFrom(from, select, next, failed, [&](sqlite3_stmt* row) {
                const int count = sqlite3_column_count(row);
                for (int i = offset; i < count; ++i) {
                    // Parameters are numbered from 1: when the key is aliased, SELECT column 1
                    // goes to ?1; otherwise the rowid in column 0 does.
                    sqlite3_bind_value(store, i - offset + 1, sqlite3_column_value(row, i));
                }
                // A row the target refuses, for example by a constraint, is skipped and marks the
                // table damaged.
                if (sqlite3_step(store) == SQLITE_DONE) {
                    ++done.copied;
                } else {
                    done.damaged = true; // a row the schema refuses is not stored
                }
                // Reset makes the statement reusable; every parameter is bound again for the next
                // row.
                sqlite3_reset(store);
            });
            // A table counts as read when it was read to its end or gave at least one stored row.
            anyRead = anyRead || !failed || done.copied > 0;
            if (!failed) {
                break;
            }
            done.damaged = true;
            // Reading goes on from the first readable rowid after the failure; -1 means nothing
            // after it can be read.
            next = resumePoint(from, table, next);
            if (next < 0) {
                break;
            }
        }
        sqlite3_finalize(store);
        report << done;
    }
    // With no table read there is nothing worth committing, so it fails like a failed COMMIT.
    if (!anyRead || !to.each("COMMIT", [](sqlite3_stmt*) {})) {
        const DbError error = anyRead ? to.failure(target)
                                      : engineFailure(SQLITE_CORRUPT, SQLITE_CORRUPT,
                                                      QStringLiteral("no table could be read: %1").arg(source));
        // The transaction is rolled back before the target is removed.
        to.each("ROLLBACK", [](sqlite3_stmt*) {});
        QFile::remove(target);
        throw error;
    }
    return report;
}

void backupDatabase(Database& source, const QString& target)
{
    // The connection is opened first, since a closed Database has no handle yet.
    source.ensureOpen();
    if (!source.handle()) {
        // SQLite's backup API copies a file's pages; an archive on a server has none.
        throw DbError(QStringLiteral("服务器上的档案不能按数据库文件复制"), SQLITE_MISUSE);
    }
    if (source.inTransaction()) {
        throw DbError(QStringLiteral("事务进行中，不能复制数据库"), SQLITE_MISUSE);
    }
    backupInto(source.handle(), source.fileName(), target);
}

void backupDatabaseFile(const QString& source, const QString& target)
{
    // A missing file is reported as the engine would word it, naming the path, without opening
    // anything.
    if (!QFile::exists(source)) {
        throw engineFailure(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                            QStringLiteral("unable to open database file: %1").arg(source));
    }
    RawConnection db(source, SQLITE_OPEN_READONLY);
    if (!db.ok()) {
        throw db.failure(source);
    }
    // The read-only connection is the backup's source, so the file itself is left as it was.
    backupInto(db.handle(), source, target);
}

} // namespace engine
