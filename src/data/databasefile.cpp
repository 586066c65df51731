#include "data/databasefile.h"

#include "data/archivelock.h"
#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "data/engine/pgbackend.h"
#include "data/engine/serverlogins.h"
#include "data/engine/serverschema.h"
#include "data/engine/serverupgrade.h"
#include "data/engine/serverupkeep.h"
#include "data/engine/statement.h"
#include "data/installationlock.h"
#include "data/schema.h"
#include "data/schemaversion.h"
#include "data/sidefiles.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace dbfile {

namespace {

const QStringList& journalSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

/// The installation lock of a file for a step that changes it: this process's own lock when it
/// holds it (the program), else taken for the step (LockHeld when another live process has it).
class LockScope
{
public:
    explicit LockScope(const QString& databasePath)
    {
        if (!InstallationLock::heldHere(databasePath)) {
            m_lock.emplace(databasePath);
        }
    }

private:
    std::optional<InstallationLock> m_lock;
};

/// What a file must hold for the program to work with it (a file with only person(ID, name)
/// restores, and then nobody can log in): the schema of the file's own version, which the upgrade
/// at opening brings to the newest.
QList<engine::TableColumns> requiredTables(int version)
{
    return schemaversion::requiredFor(version);
}

/// A file of a newer version than the program's is no file the program can work with.
Check withVersionCheck(Check result)
{
    if (result.isDatabase && result.version > schemaversion::current()) {
        result.problems << NewerSchema::describe(result.version);
    }
    return result;
}

/// Rolls back the journal a process left when it died during a commit, before the file is read:
/// a file sound after the rollback is sound. Under the installation lock, so that no process of
/// ours writes the file meanwhile; while another live process holds the lock, the journal belongs
/// to its open transaction (or its connection has rolled it back already) and is left alone.
void settleJournal(const QString& path)
{
    if (!QFile::exists(path + QStringLiteral("-journal"))) {
        return;
    }
    try {
        const LockScope lock(path);
        engine::rollBackHotJournal(path);
    } catch (const LockHeld&) {
        // The file is in another process's hands; the check reads it as it is.
    }
}

/// rename(2): replaces the target in one step, or fails and changes nothing.
void renameOver(const QString& from, const QString& to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        throw FileError(fileFailureText(
            QStringLiteral("无法把文件 %1 改名为 %2").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to)),
            QString::fromLocal8Bit(std::strerror(errno))));
    }
}

QString workFileFor(const QString& target)
{
    return target + QStringLiteral(".work");
}

void removeFile(const QString& path)
{
    if (QFile::exists(path) && !QFile::remove(path)) {
        throw FileError(QStringLiteral("无法删除文件 %1").arg(QDir::toNativeSeparators(path)));
    }
}

/// Makes the copy at `target` through a work file: `copy` fills the work file, the check decides.
template <typename Copy> Check copyThroughWorkFile(const QString& target, Copy copy)
{
    const QString work = workFileFor(target);
    removeFile(work);
    removeJournals(work);
    try {
        copy(work);
        const Check result = check(work);
        if (!result.sound()) {
            throw CheckFailed(target, result);
        }
        renameOver(work, target);
        return result;
    } catch (...) {
        QFile::remove(work);
        removeJournals(work);
        throw;
    }
}

/// The old file's copy for `keep`, with the journal files that belong to it. A copy, not a link: a
/// repair changes the file in place afterwards.
void keepOldFile(const QString& databasePath, Keep keep)
{
    const QString kept = keptCopyOf(databasePath, keep);
    removeFile(kept);
    removeJournals(kept);
    if (!QFile::exists(databasePath)) {
        return;
    }
    for (const QString& suffix : QStringList{QString()} + journalSuffixes()) {
        if (QFile::exists(databasePath + suffix) && !QFile::copy(databasePath + suffix, kept + suffix)) {
            throw FileError(QStringLiteral("无法保留原数据库文件 %1").arg(QDir::toNativeSeparators(kept + suffix)));
        }
    }
}

QString problemsText(const Check& result)
{
    return result.problems.mid(0, 5).join(QStringLiteral("；"));
}

const engine::ServerSchema& archiveSchema()
{
    static const engine::ServerSchema schema = engine::ServerSchema::fromSqlite(schemaSql());
    return schema;
}

std::unique_ptr<engine::Database> connectToServer(const QString& conninfo, const QString& user = {},
                                                  const QString& password = {})
{
    auto server = std::make_unique<engine::Database>();
    server->setServer(conninfo);
    server->setServerLogin(user, password);
    server->open();
    return server;
}

/// The archive's schema as an archive of `version` holds it: without the columns later steps add.
engine::ServerSchema archiveSchemaOf(int version)
{
    engine::ServerSchema schema = archiveSchema();
    const QList<engine::TableColumns> required = schemaversion::requiredFor(version);
    for (engine::ServerSchema::Table& table : schema.tables) {
        for (const engine::TableColumns& columns : required) {
            if (columns.table.compare(table.name, Qt::CaseInsensitive) == 0) {
                table.columns.removeIf([&columns](const engine::ServerColumn& column) {
                    return !columns.columns.contains(column.name, Qt::CaseInsensitive);
                });
            }
        }
    }
    // A table whose every column a later step adds came with that step.
    schema.tables.removeIf([](const engine::ServerSchema::Table& table) { return table.columns.isEmpty(); });
    return schema;
}

/// An older server archive in a file of the program's schema at `target`: the columns it has copied
/// and compared, then the values the later steps give their new columns, as its upgrade will.
Check copyOlderServer(engine::Database& server, int version, const QString& target)
{
    return copyThroughWorkFile(target, [&](const QString& work) {
        engine::createDatabaseFile(work, {schemaSql()});
        engine::Database file;
        file.open(work);
        engine::Transaction transaction(file);
        engine::copyArchive(server, file, archiveSchemaOf(version));
        schemaversion::fillFrom(file, version);
        transaction.commit();
    });
}

/// Only the owner of the archive's tables may add to them: anyone else is told who may, before the
/// archive is taken from the other clerks.
void refuseForeignUpgrader(engine::Database& server, int version)
{
    engine::Statement owner(server,
                            QStringLiteral("SELECT pg_get_userbyid(c.relowner)::text, pg_has_role(c.relowner, 'USAGE') "
                                           "FROM pg_class c WHERE c.oid = to_regclass('roster_schema')"));
    if (owner.step() && !owner.value(1).toBool()) {
        throw RosterError(QStringLiteral("服务器上的档案结构版本是 %1，比本程序的结构版本 %2 旧，只有档案的所有者"
                                         "（%3）能升级它：请由他登录本程序，或运行 roster-cli upgrade")
                              .arg(version)
                              .arg(schemaversion::current())
                              .arg(owner.value(0).toString()));
    }
}

/// A program older than the archive lock holds no lock: its connection is found among the
/// server's sessions on this database (this process's own, which hold the lock alone, aside).
void refuseUnlockedSessions(engine::Database& server)
{
    engine::Statement sessions(
        server, QStringLiteral("SELECT DISTINCT usename::text FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid() AND backend_type = "
                               "'client backend' AND pid NOT IN (SELECT pid FROM pg_locks WHERE "
                               "locktype = 'advisory' AND mode = 'ExclusiveLock' AND granted) ORDER BY 1"));
    QStringList logins;
    while (sessions.step()) {
        logins << sessions.value(0).toString();
    }
    if (!logins.isEmpty()) {
        throw ArchiveInUse(logins);
    }
}

} // namespace

CheckFailed::CheckFailed(const QString& path, const Check& result)
    : CheckFailed(
          result,
          QStringLiteral("数据库文件 %1 校验失败：%2").arg(QDir::toNativeSeparators(path), problemsText(result)))
{
}

CheckFailed::CheckFailed(const Check& result, const QString& message) : FileError(message), m_result(result) {}

CheckFailed CheckFailed::onServer(const QString& conninfo, const Check& result)
{
    return CheckFailed(result, QStringLiteral("%1校验失败：%2").arg(describeServer(conninfo), problemsText(result)));
}

NewerSchema::NewerSchema(const QString& path, int version)
    : RosterError(QStringLiteral("数据库文件 %1 不能打开：%2").arg(QDir::toNativeSeparators(path), describe(version)))
{
}

QString NewerSchema::describe(int version)
{
    return QStringLiteral("它的结构版本是 %1，比本程序的结构版本 %2 新，请使用新版本的程序")
        .arg(version)
        .arg(schemaversion::current());
}

QString beforeUpgradeCopyOf(const QString& databasePath)
{
    return databasePath + QStringLiteral(".before-upgrade");
}

int upgradeFile(const QString& path)
{
    settleJournal(path);
    const int version = engine::schemaVersion(path);
    if (version < 0 || version == schemaversion::current()) {
        return version; // a file that cannot be read is reported by whoever opens it
    }
    if (version > schemaversion::current()) {
        throw NewerSchema(path, version);
    }
    const LockScope lock(path);
    const QString copy = beforeUpgradeCopyOf(path);
    try {
        copyFile(path, copy);
    } catch (const std::exception& e) {
        throw FileError(QStringLiteral("无法把数据库文件备份为 %1，数据库没有升级，也没有打开：%2")
                            .arg(QDir::toNativeSeparators(copy), exceptionText(e)));
    }
    engine::Database db;
    db.open(path);
    engine::Transaction transaction(db);
    schemaversion::upgrade(db, version);
    transaction.commit();
    return version;
}

namespace {

/// The schema version of the server archive on the open connection `server`; one newer than the
/// program's is refused: this program cannot know what it holds.
int openableServerVersion(engine::Database& server)
{
    const int version = server.schemaVersion();
    if (version > schemaversion::current()) {
        throw RosterError(QStringLiteral("服务器上的档案不能打开：%1").arg(NewerSchema::describe(version)));
    }
    return version;
}

} // namespace

int checkServerVersion(const QString& conninfo, const QString& user, const QString& password)
{
    const int version = openableServerVersion(*connectToServer(conninfo, user, password));
    if (version < schemaversion::current()) {
        throw RosterError(
            QStringLiteral("服务器上的档案结构版本是 %1，比本程序的结构版本 %2 旧，请先升级它（roster-cli upgrade）")
                .arg(version)
                .arg(schemaversion::current()));
    }
    return version;
}

QString beforeServerUpgradeCopy(int version)
{
    return paths::apppath() + QStringLiteral("bak/before-upgrade-%1.dat").arg(version);
}

int upgradeServer(const QString& conninfo, const QString& user, const QString& password)
{
    const auto connection = connectToServer(conninfo, user, password);
    engine::Database& server = *connection;
    const int version = openableServerVersion(server);
    if (version == schemaversion::current()) {
        return version;
    }
    refuseForeignUpgrader(server, version);
    const ArchiveLock alone(server);
    refuseUnlockedSessions(server);
    const QString copy = beforeServerUpgradeCopy(version);
    try {
        QDir().mkpath(QFileInfo(copy).absolutePath());
        copyOlderServer(server, version, copy);
    } catch (const std::exception& e) {
        throw FileError(QStringLiteral("无法把服务器上的档案备份为 %1，档案没有升级：%2")
                            .arg(QDir::toNativeSeparators(copy), exceptionText(e)));
    }
    engine::Transaction transaction(server);
    schemaversion::upgrade(server, version);
    engine::serverupgrade::addClerkFeatures(server, archiveSchema());
    transaction.commit();
    return version;
}

bool grantServerRoles(const QString& conninfo)
{
    const auto server = connectToServer(conninfo);
    engine::Statement owner(*server, QStringLiteral("SELECT pg_has_role(c.relowner, 'USAGE') FROM pg_class c "
                                                    "WHERE c.oid = to_regclass('roster_schema')"));
    const bool owned = owner.step() && owner.value(0).toBool();
    owner.reset();
    if (!owned) {
        return false;
    }
    engine::Transaction transaction(*server);
    engine::grantArchiveRoles(*server, archiveSchema());
    engine::grantChangeLogReading(*server);
    transaction.commit();
    return true;
}

QString missingLine(const Check& result)
{
    return result.missing.isEmpty() ? QString() : u'\n' + result.missingText();
}

QString missingLine(const std::exception& failure)
{
    const auto* refused = dynamic_cast<const CheckFailed*>(&failure);
    return refused ? missingLine(refused->result()) : QString();
}

QString resolve(const QString& fileName)
{
    return QDir::cleanPath(QDir(paths::apppath()).absoluteFilePath(fileName));
}

QString configuredPath()
{
    return resolve(ini::readString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("filepath"),
                                   QStringLiteral("roster5.dat")));
}

QString configuredServer()
{
    return ini::readString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("server"), QString())
        .trimmed();
}

void setConfiguredServer(const QString& conninfo)
{
    engine::checkServerSettings(conninfo);
    ini::writeString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("server"), conninfo.trimmed());
}

QString describeServer(const QString& conninfo)
{
    return QStringLiteral("服务器上的档案（%1）").arg(conninfo);
}

QString pathOf(const engine::Database& db)
{
    return resolve(db.fileName());
}

Check check(const QString& path)
{
    settleJournal(path);
    return withVersionCheck(engine::checkDatabaseFile(path, &requiredTables));
}

Check peek(const QString& path)
{
    settleJournal(path);
    return withVersionCheck(engine::checkDatabaseFile(path, &requiredTables, false));
}

Check checkServer(const QString& conninfo)
{
    Check result;
    try {
        const auto server = connectToServer(conninfo);
        result.version = server->schemaVersion();
        result.isDatabase = true;
        result.hasPersons = server->tableNames().contains(QStringLiteral("person"));
        result.missing = engine::missingParts(requiredTables(result.version), [&server](const QString& table) {
            QStringList names;
            for (const auto& column : server->tableColumns(table.toLower())) {
                names << column.first;
            }
            return names;
        });
        if (!result.missing.isEmpty()) {
            result.problems << result.missingText();
        }
        // Every table counted and every row read on the server: a value that cannot be read fails there.
        result.problems << server->backend().check();
        if (result.hasPersons) {
            result.persons = server->selectValue(QStringLiteral("SELECT count(*) FROM person")).toLongLong();
        } else {
            result.problems << QStringLiteral("缺少表 person");
        }
    } catch (const std::exception& e) {
        result.problems << exceptionText(e);
    }
    return withVersionCheck(result);
}

Check copyServer(const QString& conninfo, const QString& target, const engine::BeforeVerify& beforeVerify)
{
    // A connection of the copy's own: the program's may be inside a clerk's transaction.
    const auto server = connectToServer(conninfo);
    return copyThroughWorkFile(target, [&](const QString& work) {
        engine::createDatabaseFile(work, {schemaSql()});
        engine::Database file;
        file.open(work);
        engine::Transaction transaction(file);
        engine::copyArchive(*server, file, archiveSchema(), beforeVerify);
        transaction.commit();
    });
}

Check copyDatabase(engine::Database& db, const QString& target)
{
    if (db.isServer()) {
        return copyServer(db.server(), target);
    }
    if (!db.isOpen()) {
        return copyFile(pathOf(db), target);
    }
    return copyThroughWorkFile(target, [&db](const QString& work) { engine::backupDatabase(db, work); });
}

Check copyFile(const QString& source, const QString& target)
{
    settleJournal(source);
    return copyThroughWorkFile(target, [&source](const QString& work) { engine::backupDatabaseFile(source, work); });
}

QString salvageLine(const engine::SalvagedTable& table)
{
    return table.table + u'\t' + QString::number(table.copied) +
           (table.damaged ? QStringLiteral("\t有损坏的行未能读出") : QString());
}

QString lossReport(const QString& databasePath, const RepairResult& result)
{
    QStringList lines;
    for (const engine::SalvagedTable& table : result.tables) {
        if (table.damaged) {
            lines << salvageLine(table);
        }
    }
    if (lines.isEmpty()) {
        return {};
    }
    lines.prepend(QStringLiteral("以下数据表有损坏的行未能读出（表名、读出的行数）："));
    lines << QStringLiteral("修复前的数据库文件保存在：%1")
                 .arg(QDir::toNativeSeparators(keptCopyOf(databasePath, Keep::BeforeRepair)));
    return lines.join(u'\n');
}

QString keptCopyOf(const QString& databasePath, Keep keep)
{
    switch (keep) {
    case Keep::BeforeRestore:
        return databasePath + QStringLiteral(".before-restore");
    case Keep::BeforeRepair:
        return databasePath + QStringLiteral(".before-repair");
    case Keep::Nothing:
        break;
    }
    return {};
}

void replaceDatabase(engine::Database& db, const QString& newFile, Keep keep)
{
    const QString target = pathOf(db);
    const LockScope lock(target);
    db.close();
    replaceFile(target, newFile, keep);
}

void replaceFile(const QString& target, const QString& newFile, Keep keep)
{
    const LockScope lock(target);
    QString moving = newFile;
    if (QFileInfo(newFile).absolutePath() != QFileInfo(target).absolutePath() && QFile::exists(newFile)) {
        // rename(2) works within one file system only: bring the file beside the target first.
        moving = workFileFor(target);
        removeFile(moving);
        if (!QFile::copy(newFile, moving)) {
            QFile::remove(moving);
            throw FileError(QStringLiteral("无法复制文件 %1").arg(QDir::toNativeSeparators(newFile)));
        }
    }
    if (keep != Keep::Nothing) {
        keepOldFile(target, keep);
    }
    renameOver(moving, target);
    if (moving != newFile) {
        QFile::remove(newFile);
    }
    // The old file's journals would be replayed into the new one at its first opening.
    removeJournals(target);
}

void compactDatabase(engine::Database& db, const QString& workFile)
{
    if (db.isServer()) {
        db.close();
        compactServer(db.server());
        return;
    }
    const QString target = pathOf(db);
    const LockScope lock(target);
    db.close();
    settleJournal(target);
    removeFile(workFile);
    removeJournals(workFile);
    engine::vacuumInto(target, workFile);
    try {
        const Check result = check(workFile);
        if (!result.sound()) {
            throw CheckFailed(workFile, result);
        }
        replaceDatabase(db, workFile, Keep::Nothing);
    } catch (...) {
        QFile::remove(workFile);
        throw;
    }
}

void compactServer(const QString& conninfo)
{
    const auto server = connectToServer(conninfo);
    engine::refuseUnlessOwner(*server, QStringLiteral("压缩"));
    server->backend().vacuum();
}

RepairResult repairServer(const QString& conninfo)
{
    RepairResult result;
    result.check = checkServer(conninfo);
    if (!result.check.isDatabase || !result.check.hasPersons || !result.check.missing.isEmpty()) {
        throw CheckFailed::onServer(conninfo, result.check);
    }
    engine::reindexArchive(*connectToServer(conninfo));
    result.check = checkServer(conninfo);
    if (!result.check.sound()) {
        throw CheckFailed::onServer(conninfo, result.check);
    }
    result.how = Repair::Reindexed;
    return result;
}

RepairResult repairFile(const QString& path)
{
    const LockScope lock(path);
    RepairResult result;
    result.check = check(path); // rolls a hot journal back first
    // A salvage into the full schema would turn a foreign file into one that looks like ours.
    if (!result.check.isDatabase || !result.check.hasPersons || !result.check.missing.isEmpty()) {
        throw CheckFailed(path, result.check);
    }
    if (result.check.sound()) {
        return result;
    }
    keepOldFile(path, Keep::BeforeRepair);
    try {
        engine::reindexFile(path);
        result.check = check(path);
        if (result.check.sound()) {
            result.how = Repair::Reindexed;
            return result;
        }
    } catch (const engine::DbError&) {
        // Damaged pages, not only wrong index entries: the rows are salvaged below.
    }
    const QString salvaged = path + QStringLiteral(".salvage");
    removeFile(salvaged);
    removeJournals(salvaged);
    try {
        result.tables = engine::salvageInto(path, salvaged, schemaSql());
        result.check = check(salvaged);
        if (!result.check.sound()) {
            throw CheckFailed(salvaged, result.check);
        }
        replaceFile(path, salvaged, Keep::Nothing); // the damaged file is kept already
    } catch (...) {
        QFile::remove(salvaged);
        throw;
    }
    result.how = Repair::Salvaged;
    return result;
}

Check restoreDatabase(engine::Database& db, const QString& source)
{
    if (db.isServer()) {
        db.close();
        return restoreServer(db.server(), source, keptCopyOf(configuredPath(), Keep::BeforeRestore));
    }
    const QString target = pathOf(db);
    const LockScope lock(target);
    db.close();
    // The copy lies beside the database, so that the rename below stays on one file system.
    const QString work = target + QStringLiteral(".restore");
    const Check result = copyFile(source, work);
    try {
        replaceDatabase(db, work, Keep::BeforeRestore);
    } catch (...) {
        QFile::remove(work);
        throw;
    }
    upgradeFile(target);
    return result;
}

void removeJournals(const QString& databasePath)
{
    for (const QString& suffix : journalSuffixes()) {
        removeFile(databasePath + suffix);
    }
}

ServerMigration migrateToServer(engine::Database& db, const QString& conninfo, const engine::BeforeVerify& beforeVerify)
{
    QList<engine::FileUser> users;
    for (const QVariantList& row : db.selectRows(QStringLiteral("SELECT user, isadmin FROM password ORDER BY user"))) {
        users << engine::FileUser{row.value(0).toString(), row.value(1).toBool()};
    }
    ServerMigration migration;
    engine::createServerArchive(
        conninfo, schemaSql(), &db,
        [&](engine::Database& server) {
            sidefiles::storeOnServer(server, paths::datapath());
            migration.logins = engine::createMigratedLogins(server, users);
            if (beforeVerify) {
                beforeVerify(server);
            }
        },
        // After the comparison with the file, whose rows hold no photo of file mode.
        [&](engine::Database& server) {
            migration.photos = photofiles::storeOnServer(db, server, paths::apppath() + QStringLiteral("photo"));
        });
    return migration;
}

FileMigration migrateFromServer(const QString& conninfo, const QString& target,
                                const engine::BeforeVerify& beforeVerify)
{
    if (QFileInfo::exists(target)) {
        throw FileError(QStringLiteral("文件 %1 已存在，迁移只写入新文件").arg(QDir::toNativeSeparators(target)));
    }
    // An older archive lacks columns the copy reads: said as such, not as a column the server lacks.
    checkServerVersion(conninfo);
    FileMigration migration;
    migration.check = copyServer(conninfo, target, beforeVerify);
    // A file archive keeps its side files as files: in the data folder beside the new file.
    engine::Database server;
    server.setServer(conninfo);
    server.open();
    const QDir folder = QFileInfo(target).absoluteDir();
    sidefiles::writeFiles(server, folder.filePath(QStringLiteral("data")));
    // The photos from the new file, which holds the server's snapshot already checked.
    engine::Database file;
    file.open(target);
    migration.photos = photofiles::writeFiles(file, folder.filePath(QStringLiteral("photo")));
    return migration;
}

Check restoreServer(const QString& conninfo, const QString& source, const QString& keptCopy,
                    const engine::BeforeVerify& beforeVerify)
{
    checkServerVersion(conninfo);
    // The copy is checked before anything on the server changes, and an older backup is brought
    // to the program's version there, never in the folder it was chosen from.
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        throw FileError(QStringLiteral("无法建立临时文件夹：%1").arg(folder.errorString()));
    }
    const QString work = folder.filePath(QStringLiteral("restore.dat"));
    const Check result = copyFile(source, work);
    upgradeFile(work);
    copyServer(conninfo, keptCopy);

    engine::Database file;
    file.open(work);
    const auto server = connectToServer(conninfo);
    engine::Transaction transaction(*server);
    engine::emptyArchive(*server, archiveSchema());
    engine::copyArchive(file, *server, archiveSchema(), beforeVerify);
    transaction.commit();
    return result;
}

} // namespace dbfile
