#pragma once

#include "data/engine/archivecopy.h"
#include "data/engine/dbfile.h"
#include "data/engine/serverlogins.h"
#include "data/photofiles.h"
#include "platform/errors.h"

#include <QList>
#include <QString>

namespace engine {
class Database;
}

/// The one service for everything that copies, replaces or checks the database file: the last-use
/// copy, backups and restores, compaction, repair and the recovery wizard go through it.
namespace dbfile {

using Check = engine::FileCheck;

/// A copy was made but is not a sound database; the copy is gone again.
class CheckFailed : public FileError
{
public:
    CheckFailed(const QString& path, const Check& result);
    /// The same of the archive on the server `conninfo`.
    static CheckFailed onServer(const QString& conninfo, const Check& result);
    const Check& result() const { return m_result; }

private:
    CheckFailed(const Check& result, const QString& message);

    Check m_result;
};

/// A file made by a newer program, whose schema this one does not know.
class NewerSchema : public RosterError
{
public:
    NewerSchema(const QString& path, int version);
    /// "它的结构版本是 2，比本程序的结构版本 1 新，请使用新版本的程序".
    static QString describe(int version);
};

/// Where the file as it was before an upgrade is kept: `<database>.before-upgrade`.
QString beforeUpgradeCopyOf(const QString& databasePath);

/// Brings a closed database file to the program's schema version: a file of an older version is
/// first copied (checked) into `<database>.before-upgrade`, then upgraded in one transaction under
/// the installation lock. A file of the current version, or one that cannot be read, is left
/// alone. Throws NewerSchema for a file newer than the program, and FileError naming the copy when
/// the copy fails (the file is then neither upgraded nor to be opened). Returns the version the
/// file had.
int upgradeFile(const QString& path);

/// The schema version check of an archive on the server `conninfo`: returns the version it has
/// when that is the program's; one older (to be upgraded first, upgradeServer) or newer than the
/// program is refused (RosterError) before anything reads it. `user` and `password`, when given,
/// are the clerk's own login.
int checkServerVersion(const QString& conninfo, const QString& user = {}, const QString& password = {});

/// Where an upgrade keeps the server archive of `version` as it was: bak/before-upgrade-<version>.dat
/// beside the program.
QString beforeServerUpgradeCopy(int version);

/// Brings the archive on the server `conninfo` to the program's schema, as upgradeFile does a file,
/// and gives an archive built before several clerks could share it what they need. An archive of
/// the program's version is left alone; a newer one is refused (RosterError), and so is a login
/// that does not own the archive's tables (only the owner may change them). Otherwise the archive is
/// taken alone (ArchiveLock; ArchiveInUse naming the logins of the other connections, also those of
/// older programs that hold no lock), copied and checked into beforeServerUpgradeCopy (the rows as
/// a file of the program's version, as the upgrade will have them; a failed copy throws FileError
/// and nothing changes), then in one transaction on the server the steps' columns, the missing
/// indexes and the clerk features are added (schemaversion::upgrade, serverupgrade) and the version
/// set. Returns the version the archive had. `user` and `password` are the clerk's own login.
int upgradeServer(const QString& conninfo, const QString& user = {}, const QString& password = {});

/// Grants the administrators' and the guests' roles on the server archive `conninfo` what this
/// program gives them, as an upgrade does, for an archive of the program's version made by an
/// older build. Only the owner of the archive's tables can: for another login nothing is done and
/// false returned.
bool grantServerRoles(const QString& conninfo);

/// For a message that refuses a file: a line break and what of the program's schema the file
/// lacks, when that is why it was refused; empty otherwise.
QString missingLine(const Check& result);
QString missingLine(const std::exception& failure);

/// A configured database file name as the connection resolves it: a name without folder (or a
/// relative one) against the program's folder, where the data module's connect step puts the
/// current directory.
QString resolve(const QString& fileName);
/// The database file that roster.ini names (`database`/`filepath`, default "roster5.dat"), resolved.
QString configuredPath();
/// The server that roster.ini names for the archive (`database`/`server`): a libpq connection
/// string with host, port, dbname and user, never a password (that lies in PGPASSFILE or ~/.pgpass).
/// Empty where the archive is the file.
QString configuredServer();
/// Puts the archive on the server `conninfo` in roster.ini (`database`/`server`), as the recovery
/// wizard's connection settings do. Settings that hold a password, or that libpq cannot read, are
/// refused (DbError) and roster.ini keeps what it had.
void setConfiguredServer(const QString& conninfo);
/// "服务器上的档案（host=... dbname=...）": how messages name an archive on a server.
QString describeServer(const QString& conninfo);
/// The file the connection opens.
QString pathOf(const engine::Database& db);

/// A full integrity check of a file with its person count. It only reads, except that a journal
/// left by a process that died during a commit is rolled back first (under the installation lock,
/// unless another live process holds it), as the next connection would: a file sound after that
/// rollback is sound. Copies, compaction and repair do the same before they read a file.
Check check(const QString& path);
/// Only the schema and the person count, for showing what a file holds (no page-by-page check).
Check peek(const QString& path);

/// The check of the archive on the server `conninfo`, reported as a file's: the tables and columns
/// its schema version needs, every table counted and every row read on the server, the person
/// count. Never throws: a server that cannot be reached is reported in the result.
Check checkServer(const QString& conninfo);

/// A consistent copy of the connection's database at `target`: SQLite's backup API into a work
/// file beside the target, checked, then renamed into place. A closed connection is not opened:
/// its file is copied as copyFile does. An archive on a server is copied as copyServer does. A failure throws and
/// leaves an existing target as it was and no work file behind. Returns the copy's check.
Check copyDatabase(engine::Database& db, const QString& target);
/// The same from a file no connection of ours has open (it is only read).
Check copyFile(const QString& source, const QString& target);

/// A copy of the archive on the server `conninfo` in the SQLite file `target`, of the program's
/// schema version: read on a connection of its own in one REPEATABLE READ snapshot (clerks go on
/// working meanwhile), written into a work file beside the target in one transaction, every table
/// compared with the server by its row count and TableSum, the file checked, then renamed into
/// place over an older target. A failure leaves the target as it was and no work file.
Check copyServer(const QString& conninfo, const QString& target, const engine::BeforeVerify& beforeVerify = {});

/// What a replacement keeps of the file it replaces.
enum class Keep
{
    Nothing,       ///< compaction: the new file holds the same rows
    BeforeRestore, ///< `<name>.before-restore`, so a restore chosen by mistake can be undone
    BeforeRepair,  ///< `<name>.before-repair`, the damaged file as it was
};

QString keptCopyOf(const QString& databasePath, Keep keep);

/// Puts `newFile` in the place of the connection's database file. The connection is closed first;
/// the installation lock must be this process's or free (else LockHeld, and nothing changes). The
/// old file is kept as `keep` says (an older copy of that name replaced, with the journal files
/// that belong to it), `newFile` takes the name in one rename(2), and no -journal, -wal or -shm of
/// the old file stays beside the new one, where SQLite would replay it. The connection stays
/// closed. Throws FileError when the new file cannot take the name; the old file is then in place.
void replaceDatabase(engine::Database& db, const QString& newFile, Keep keep);

/// Restores `source` (a backup, the last-use copy) into the connection's database file: a
/// consistent copy of it beside the database, checked against the schema of its own version, then
/// put in place by replaceDatabase with the `.before-restore` copy and upgraded to the program's
/// version. A source that is not a sound database throws before anything is replaced. Returns the
/// check of the restored file as it came. On a server the connection is closed and the source
/// restored by restoreServer, the archive as it was kept as `<database>.before-restore`.
Check restoreDatabase(engine::Database& db, const QString& source);

/// Restores the SQLite file `source` (a backup of the server or of a file) into the archive on the
/// server `conninfo`: the file is copied and checked as a file's restore does, an older one brought
/// to the program's version on that copy, the archive as it was copied (copyServer) to `keptCopy`;
/// then, in one transaction on the server, every table emptied and the copy's rows stored with
/// their rowids, each identity set past the largest, and every table compared by its row count and
/// TableSum (`beforeVerify` running in between): a difference rolls everything back and names the
/// table. A server archive of another schema version than the program's is refused first. Returns
/// the check of `source` as it came.
Check restoreServer(const QString& conninfo, const QString& source, const QString& keptCopy,
                    const engine::BeforeVerify& beforeVerify = {});

/// Puts `newFile` in the place of `target` (any database file, the connection's or another):
/// the lock of `target` must be this process's or free; the old file is kept as `keep` says, the new
/// one takes the name in one rename(2) (or through a copy beside the target when the two lie on
/// different file systems), and the old file's journals are removed.
void replaceFile(const QString& target, const QString& newFile, Keep keep);

/// Compacts the connection's database: the connection is closed, VACUUM INTO `workFile` (a leftover
/// one removed first) on a private connection, the result checked and put in the database file's
/// place by replaceDatabase, keeping nothing. A failure throws and leaves the database file as it
/// was and no work file; the connection stays closed either way. On a server the connection is
/// closed and the archive compacted by compactServer; `workFile` is not used.
void compactDatabase(engine::Database& db, const QString& workFile);

/// Compacts the archive on the server `conninfo`: VACUUM ANALYZE, outside any transaction, which
/// gives the space of deleted rows back and refreshes the planner's statistics.
void compactServer(const QString& conninfo);

/// How a repair ended.
enum class Repair
{
    Sound,     ///< nothing to mend: the file is unchanged and not copied
    Reindexed, ///< only indexes were wrong: rebuilt in place
    Salvaged,  ///< every readable row copied into a fresh file that took the damaged file's place
};

struct RepairResult
{
    Repair how = Repair::Sound;
    Check check; ///< of the repaired file
    QList<engine::SalvagedTable> tables;
};

/// Repairs a closed database file: a sound file is left alone; a file that is no database of this
/// program (not SQLite, or without a table or column of the built-in schema) throws and stays unchanged; otherwise the
/// file is first kept with its journals as `<name>.before-repair`, then mended by REINDEX when only indexes are wrong,
/// else salvaged into a fresh file made from the built-in schema, which replaces it. Throws when nothing could be read.
/// Needs the lock of the file, as replaceFile does.
RepairResult repairFile(const QString& path);

/// Repairs the archive on the server `conninfo`: one that is not this program's archive (a table or
/// column of its schema version missing) throws CheckFailed and is left alone; otherwise every
/// table's indexes are rebuilt (REINDEX) and the archive checked again (checkServer). What still
/// cannot be read throws CheckFailed naming each table and the server's reason; nothing is lost
/// or copied. Returns Repair::Reindexed with the check.
RepairResult repairServer(const QString& conninfo);

/// One table of a salvage as the repair reports it: name, rows copied and, when rows were skipped,
/// "有损坏的行未能读出", separated by tabs.
QString salvageLine(const engine::SalvagedTable& table);

/// What a repair lost, for the message after "本地数据库修复完成！": empty when no row was lost;
/// otherwise the line of each table that lost rows and where the file as it was is kept.
QString lossReport(const QString& databasePath, const RepairResult& result);

/// Moves the archive of the open connection `db` (a file) into the empty database of the server
/// `conninfo`: the server's schema built from the program's, every table's rows with their rowids,
/// then each table compared with the file by its row count and TableSum, all in one transaction on
/// the server, so a failure or a difference leaves the server database empty. The side files of
/// the installation's data folder go into the server's table of texts in that transaction too
/// (sidefiles). The file is only read. Refuses a server database that holds tables or was not made
/// in UTF8 with the C.UTF-8 locale. Throws DbError naming the table that differs. In the same
/// transaction every user of the file's password table becomes a server login with his right that
/// cannot log in before an administrator gives it a password, and the login running the migration
/// an administrator. The photo files of the installation's folder `photo` go into the persons'
/// pictures in that transaction too, each read back and compared (photofiles::storeOnServer); a
/// file that is no readable image or is too large is skipped and named.
struct ServerMigration
{
    QList<engine::MigratedLogin> logins;
    photofiles::Carried photos;
};
ServerMigration migrateToServer(engine::Database& db, const QString& conninfo,
                                const engine::BeforeVerify& beforeVerify = {});

/// Copies the archive on the server `conninfo` into the new file `target`, of the program's schema
/// version: read in one REPEATABLE READ snapshot, written into a work file beside the target in one
/// transaction, every table compared with the server by its row count and TableSum, the file
/// checked, then renamed into place. Refuses an existing target; a failure leaves no file behind.
/// Then the server's texts are written as the side files of the folder `data` beside the target
/// (sidefiles::writeFiles), and the persons' pictures as the photo files of the folder `photo`
/// beside it (photofiles::writeFiles), so that an installation in file mode shows them.
struct FileMigration
{
    Check check; ///< of the new file
    photofiles::Carried photos;
};
FileMigration migrateFromServer(const QString& conninfo, const QString& target,
                                const engine::BeforeVerify& beforeVerify = {});

/// Removes the -journal, -wal and -shm files of a database file.
void removeJournals(const QString& databasePath);

} // namespace dbfile
