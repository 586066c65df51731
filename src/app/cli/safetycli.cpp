/*
 * Commands that protect the archive. backup writes a checked copy; restore replaces the archive
 * with a backup chosen by date or file; migrate moves the archive from a file to a server or from
 * a server to a file. Each works on the installation's configured file or server. Restore and the
 * file-to-server migration hold an InstallationLock until they return, and restore also holds an
 * ArchiveLock.
 */
#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/engine/database.h"
#include "data/installationlock.h"
#include "platform/errors.h"
#include "safety/backup.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QMap>
#include <QTextStream>

namespace cli {

int runBackup(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || !options.positional.isEmpty()) {
        err() << "用法：roster-cli backup [--dir 文件夹] [--home 文件夹]" << Qt::endl;
        return 2;
    }
    engine::Database db;
    // No lock is taken and the Database is not opened here; it only carries the configured file
    // and server into makeBackup.
    db.setFileName(dbfile::configuredPath());
    db.setServer(dbfile::configuredServer());
    try {
        const backup::Made made = backup::makeBackup(db, options.dir, QDate::currentDate());
        // Only the path of the made backup is printed. A backup that fails its check gives exit
        // code 1; other errors go to the caller.
        out() << made.path << Qt::endl;
        return 0;
    } catch (const dbfile::CheckFailed& e) {
        err() << QStringLiteral("备份文件校验失败！") << '\n' << e.message() << Qt::endl;
        return 1;
    }
}

int runRestore(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || options.positional.size() != 1) {
        err() << "用法：roster-cli restore 日期|文件 [--dir 文件夹] [--home 文件夹]" << Qt::endl;
        return 2;
    }
    const QString database = dbfile::configuredPath();
    const QString server = dbfile::configuredServer();
    InstallationLock lock(database, server);
    const ArchiveLock alone(server);
    // restoreSource turns the date or file argument, together with --dir, into a path, and that
    // path must be an existing file.
    const QString source = backup::restoreSource(options.positional.first(), options.dir);
    if (!QFileInfo(source).isFile()) {
        err() << QStringLiteral("你选择的文件已被破坏或删除，请重新选择！") << ' ' << source << Qt::endl;
        return 1;
    }
    engine::Database db;
    db.setFileName(database);
    db.setServer(server);
    try {
        // The Database carries both file and server into restoreDatabase; any RosterError from it
        // gives exit code 1.
        dbfile::restoreDatabase(db, source);
    } catch (const RosterError& e) {
        err() << QStringLiteral("数据库恢复失败") << '\n' << e.message() << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("数据库恢复成功") << ' ' << (server.isEmpty() ? database : dbfile::describeServer(server))
          << Qt::endl;
    return 0;
}

namespace {

/// How many photos a migration carried, and each photo file it left out with the reason.
void printPhotos(const photofiles::Carried& photos, const QString& countLine)
{
    // countLine holds a %1 placeholder for the count. Skipped files go to err(), one per line.
    out() << countLine.arg(photos.count) << Qt::endl;
    if (!photos.skipped.isEmpty()) {
        err() << QStringLiteral("以下照片没有迁移：") << '\n' << photos.skipped.join(u'\n') << Qt::endl;
    }
}

} // namespace

int runMigrate(const QStringList& args)
{
    // --home starts as the application folder, so it has a value even when not given.
    QMap<QString, QString> values{{QStringLiteral("--home"), QCoreApplication::applicationDirPath()}};
    // Arguments are pairs. An odd count, or any option other than --from, --to or --home, sets
    // known to false and stops the loop. For example, --to X --home Y leaves known true, to X and
    // home Y.
    bool known = args.size() % 2 == 0;
    for (int i = 0; known && i + 1 < args.size(); i += 2) {
        known = (args[i] == QLatin1String("--from") || args[i] == QLatin1String("--to") ||
                 args[i] == QLatin1String("--home"));
        values[args[i]] = args[i + 1];
    }
    const QString from = values.value(QStringLiteral("--from"));
    const QString to = values.value(QStringLiteral("--to"));
    const QString home = values.value(QStringLiteral("--home"));
    // --to is always required. --home belongs only to the file-to-server direction, so --from
    // together with --home is a usage error.
    if (!known || to.isEmpty() || (!from.isEmpty() && args.contains(QLatin1String("--home")))) {
        err() << "用法：roster-cli migrate --to 连接串 [--home 文件夹] | migrate --from 连接串 --to 文件" << Qt::endl;
        return 2;
    }
    if (!from.isEmpty()) {
        // With --from, the server archive is written to the absolute path of --to; no
        // InstallationLock is taken on this path.
        const QString target = QFileInfo(to).absoluteFilePath();
        const dbfile::FileMigration migration = dbfile::migrateFromServer(from, target);
        out() << QStringLiteral("档案已从服务器迁移到文件") << ' ' << target << Qt::endl;
        printPhotos(migration.photos, QStringLiteral("写出照片文件 %1 个"));
        return 0;
    }
    const QString database = installationDatabase(home);
    // No program may change the file while its rows move: they would be missing on the server.
    InstallationLock lock(database);
    engine::Database db;
    openDatabase(db, home);
    const dbfile::ServerMigration migration = dbfile::migrateToServer(db, to);
    out() << QStringLiteral("档案已迁移到服务器") << Qt::endl;
    printPhotos(migration.photos, QStringLiteral("迁移照片 %1 张"));
    // The file's password digests cannot become server passwords: each login waits for one.
    out() << QStringLiteral("用户名\t系统管理员\t服务器登录") << '\n';
    // One line per migrated login: the name, whether it is an administrator, and whether the login
    // already existed on the server or was created.
    for (const engine::MigratedLogin& login : migration.logins) {
        out() << login.name << '\t' << (login.admin ? QStringLiteral("是") : QStringLiteral("否")) << '\t'
              << (login.existed ? QStringLiteral("已存在，保留原密码") : QStringLiteral("已创建，尚无密码")) << '\n';
    }
    out() << QStringLiteral("请用 roster-cli passwd 用户名 为尚无密码的用户设置密码，设置后才能登录") << Qt::endl;
    return 0;
}

} // namespace cli
