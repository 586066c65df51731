#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {

class Database;

/// Builds a new database file from SQL scripts (run in one transaction). Used by the
/// installation tool only; the program itself never creates a database. Refuses to replace an
/// existing file. Throws DbError or FileError.
void createDatabaseFile(const QString& path, const QStringList& scripts);

/// What a full integrity check of a database file found. The file is only read.
struct FileCheck
{
    bool isDatabase = false; ///< an SQLite file whose schema could be read
    bool hasPersons = false; ///< it has the table person
    qint64 persons = -1;     ///< rows of person, -1 when they could not be counted
    QStringList problems;    ///< the check's findings or the engine's error; empty when sound
    /// What of the schema the program needs the file lacks: "表 password", "表 person 的列 sex、birth". Also
    /// one line of `problems`. Empty for a file that holds none of it (not ours at all).
    QStringList missing;
    int version = -1; ///< the file's schema version (PRAGMA user_version), -1 when unread

    bool sound() const { return isDatabase && hasPersons && persons >= 0 && problems.isEmpty(); }
    /// "缺少本系统所需的表或列：表 password；表 person 的列 sex、birth", or empty when nothing is missing.
    QString missingText() const;
};

/// A table of a schema with its column names.
struct TableColumns
{
    QString table;
    QStringList columns;
};

/// What of `required` a database lacks, as FileCheck::missing lists it, with `columnsOf` giving a
/// table's column names (none for a table that is not there); nothing for a database that holds
/// none of it (an empty file, another program's database), which is simply not ours: listing every
/// table would say nothing more.
QStringList missingParts(const QList<TableColumns>& required,
                         const std::function<QStringList(const QString& table)>& columnsOf);

/// The tables and columns a script of CREATE statements makes (run on a database in memory).
/// Throws DbError when the script does not run.
QList<TableColumns> tablesOfSchema(const QString& schema);

/// Rolls back the journal a process left beside a database file when it died during a commit, as
/// the next connection that may write does at its first read: a read-only connection cannot, and
/// reports the sound file as "attempt to write a readonly database". Opens the file read-write for
/// one read of its schema, only where a journal lies beside it. A file that cannot be written keeps
/// its journal, and the check that follows says what it finds.
void rollBackHotJournal(const QString& path);

/// The tables and columns a file of a schema version must hold.
using RequiredTables = std::function<QList<TableColumns>(int version)>;

/// Runs PRAGMA integrity_check (every page, every index) on a file opened read-only, compares its
/// tables and columns with what `required` names for the file's own schema version (a file the
/// program cannot work with is not sound, whatever its pages say) and counts its persons; with
/// `integrity` false only the schema and the count are read. Never throws: a missing or foreign
/// file is reported in the result.
FileCheck checkDatabaseFile(const QString& path, const RequiredTables& required, bool integrity = true);

/// The schema version of a file (PRAGMA user_version), read-only; -1 when it cannot be read.
int schemaVersion(const QString& path);

/// Copies the open connection's database into `target` (created or overwritten) with SQLite's
/// backup API, in one step under one read transaction, so the copy is a consistent state even while
/// other connections write. Refused while the connection itself is inside a transaction, whose
/// uncommitted rows would be copied. Throws DbError.
void backupDatabase(Database& source, const QString& target);

/// The same from a database file that no connection of ours has open; the source is opened
/// read-only, so nothing of it (not even a journal beside it) is changed.
void backupDatabaseFile(const QString& source, const QString& target);

/// Compacts a closed database file into `target` (which must not exist) with VACUUM INTO, on a
/// private read-only connection. A failure throws DbError and leaves no target behind.
void vacuumInto(const QString& source, const QString& target);

/// Rebuilds every index of a closed database file in place (REINDEX). Throws DbError.
void reindexFile(const QString& path);

/// What a salvage copied, per table: rows read and rows lost (the damaged table's own count when it
/// could still be read, -1 when not).
struct SalvagedTable
{
    QString table;
    qint64 copied = 0;
    bool damaged = false; ///< a read failed and rows were skipped
};

/// Copies every readable row of every table of the damaged file `source` into the fresh file
/// `target` made from `schema`, table by table in rowid order with the rows' own rowids; after a
/// read failure it seeks forward to the first rowid that can be read again, so one lost page loses
/// only its own rows. Columns are matched by name. Throws DbError when not one table could be read.
QList<SalvagedTable> salvageInto(const QString& source, const QString& target, const QString& schema);

} // namespace engine
