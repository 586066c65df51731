/*
 * Runs the data-maintenance commands, each against either the installation's database file or its
 * configured server archive: a read-only SQL query, an integrity check, a schema upgrade,
 * compaction and repair. Each command parses its own arguments and returns 2 for a usage error, 1
 * when the work fails or finds a problem, and 0 on success. Results go to out() and messages to
 * err(). The file upgrade, compaction and repair hold an InstallationLock until they return, and
 * repair also holds an ArchiveLock. The server upgrade and repair pass a LockHeld on to the caller
 * instead of printing it.
 */
#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/engine/database.h"
#include "data/engine/dbfile.h"
#include "data/idnumberaudit.h"
#include "data/installationlock.h"
#include "data/personrecords.h"
#include "data/schemaversion.h"
#include "exchange/statistics.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace cli {

int runSql(const QStringList& args)
{
    QString source;
    // Nine slots, one for each of --param1 … --param9. The digit d fills slot d-1, so --param3 x
    // puts x at index 2. Slots that are never set stay empty strings.
    QStringList params(9);
    bool anyParam = false;
    QString home = QCoreApplication::applicationDirPath();
    // --home and --paramN take the next argument as their value. Given as the last argument, such
    // an option fails its own branch, starts with "--", and so ends as an unknown argument with
    // exit code 2.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--home") && i + 1 < args.size()) {
            home = args[++i];
        } else if (arg.startsWith(QLatin1String("--param")) && arg.size() == 8 && arg[7] >= u'1' && arg[7] <= u'9' &&
                   i + 1 < args.size()) {
            // arg[7] has already been checked to be 1–9, so the index is always 0–8.
            params[arg[7].digitValue() - 1] = args[++i];
            anyParam = true;
        } else if (source.isEmpty() && (arg == QLatin1String("-") || !arg.startsWith(QLatin1String("--")))) {
            // The first argument that is "-" or does not start with "--" becomes the source. A
            // second such argument falls to the unknown-argument branch.
            source = arg;
        } else {
            err() << "roster-cli sql：未知的参数 " << arg << Qt::endl;
            return 2;
        }
    }
    if (source.isEmpty()) {
        err() << "用法：roster-cli sql 文件|- [--home 文件夹] [--param1 值 ... --param9 值]" << Qt::endl;
        return 2;
    }
    QStringList lines;
    // "-" reads the whole statement from standard input as UTF-8. If standard input cannot be
    // opened, FileError is thrown out of the command rather than becoming an exit code.
    if (source == QLatin1String("-")) {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            throw FileError(QStringLiteral("无法读取标准输入"));
        }
        lines = textfile::splitLines(QString::fromUtf8(in.readAll()));
    } else {
        // Statistics files are installation texts (GBK, or UTF-8 with a byte order mark).
        lines = textfile::readLines(source);
    }
    // Substitution runs only when at least one --paramN was given, so text without parameters
    // reaches the engine exactly as read.
    if (anyParam) {
        lines = stats::replaceParams(lines, params);
    }
    engine::Database db;
    openDatabase(db, home);
    engine::ResultSet result;
    try {
        // All lines are joined with single spaces into one statement, so line breaks only separate
        // tokens. A statement refused by the read-only guard gives exit code 2; other engine
        // errors are not caught here.
        result = db.selectReadOnly(lines.join(u' '));
    } catch (const engine::RefusedStatement& e) {
        err() << "roster-cli sql: " << e.message() << Qt::endl;
        return 2;
    }
    printResult(result);
    return 0;
}

namespace {

/// Detail rows whose 工号 belongs to no person (left by deletions that did not take them along):
/// one line per table and 工号 with the number of rows. Nothing when there are none.
void printOrphans(engine::Database& db)
{
    const QList<personrecords::Orphans> found = personrecords::orphans(db);
    if (found.isEmpty()) {
        return;
    }
    out() << QStringLiteral("不属于任何人员的明细记录（表、工号、条数）：") << '\n';
    for (const personrecords::Orphans& orphan : found) {
        out() << orphan.table << '\t' << orphan.key << '\t' << orphan.count << '\n';
    }
    // The loop writes '\n' rather than endl, so this one flush sends the buffered lines together.
    out() << Qt::flush;
}

} // namespace

namespace {

/// Every person whose identity number is invalid, another person's too, or disagrees with his
/// birth date or sex: 工号, 姓名, 身份证号 and the finding, tab-separated. 1 when there is one.
int checkIdNumbers(const QString& home)
{
    engine::Database db;
    openDatabase(db, home);
    const QList<idnumberaudit::Finding> found = idnumberaudit::audit(db, QDate::currentDate());
    for (const idnumberaudit::Finding& f : found) {
        out() << f.id << '\t' << f.name << '\t' << f.number << '\t' << f.finding << '\n';
    }
    out() << Qt::flush;
    return found.isEmpty() ? 0 : 1;
}

} // namespace

int runCheck(const QStringList& args)
{
    Options options;
    QStringList rest = args;
    // --ids is removed before parseOptions sees the rest, so the shared parser never meets it. Any
    // number of --ids counts as one.
    const bool ids = rest.removeAll(QStringLiteral("--ids")) > 0;
    if (!parseOptions(rest, options) || !options.positional.isEmpty()) {
        err() << "用法：roster-cli check [--ids] [--home 文件夹]" << Qt::endl;
        return 2;
    }
    // With --ids only the identity-number audit runs; the structure check below is skipped.
    if (ids) {
        return checkIdNumbers(options.home);
    }
    // An empty configured server means the installation uses its file. Otherwise `database` holds
    // the server's description, used only in messages, and the check runs against the server.
    const QString server = dbfile::configuredServer();
    const QString database = server.isEmpty() ? dbfile::configuredPath() : dbfile::describeServer(server);
    const QString named = server.isEmpty() ? QStringLiteral("数据库文件 ") + database : database;
    const dbfile::Check result = server.isEmpty() ? dbfile::check(database) : dbfile::checkServer(server);
    // The version is compared before soundness, so a newer archive is reported as one this program
    // cannot check, never as damaged.
    if (result.version > schemaversion::current()) {
        // Not damaged: made by a newer program, which alone can check it.
        err() << QStringLiteral("%1 不能由本程序检查：").arg(named) << dbfile::NewerSchema::describe(result.version)
              << Qt::endl;
        return 1;
    }
    if (!result.sound()) {
        // At most the first 20 problems are printed, each on its own line below the heading.
        err() << QStringLiteral("%1 已损坏：").arg(named) << '\n' << result.problems.mid(0, 20).join(u'\n') << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("数据库完好：%1，%2 人，结构版本 %3").arg(database).arg(result.persons).arg(result.version)
          << Qt::endl;
    // An older version still counts as sound and exits 0, with a note on how it will be raised.
    if (result.version < schemaversion::current()) {
        out() << QStringLiteral("本程序的结构版本是 %1：数据库将在下次打开时升级（或用 roster-cli upgrade）")
                     .arg(schemaversion::current())
              << Qt::endl;
    }
    // A second connection is opened for the orphan listing: with a server it opens with an empty
    // file name, with a file it opens the checked path. Orphans are listed but leave the exit code
    // at 0.
    engine::Database db;
    db.setServer(server);
    db.open(server.isEmpty() ? database : QString());
    printOrphans(db);
    return 0;
}

namespace {

int upgradeServer(const QString& server)
{
    int from = 0;
    // `from` receives the version the archive had before the upgrade, which the messages below
    // report.
    try {
        from = dbfile::upgradeServer(server);
    } catch (const LockHeld&) {
        throw;
    } catch (const RosterError& e) {
        err() << e.message() << Qt::endl;
        return 1;
    }
    // Equal versions mean nothing was upgraded. The roles' rights are granted instead, and the
    // message mentions this only when grantServerRoles reports that it did.
    if (from == schemaversion::current()) {
        // An archive of this version made by an earlier build may lack rights this one gives the
        // roles: its owner gets them made again by the command that brings an archive up to date.
        bool granted = false;
        try {
            granted = dbfile::grantServerRoles(server);
        } catch (const RosterError& e) {
            err() << e.message() << Qt::endl;
            return 1;
        }
        out() << QStringLiteral("服务器上的档案已是结构版本 %1，无需升级").arg(from)
              << (granted ? QStringLiteral("；两个角色（系统管理员、普通用户）的权限已重新授予") : QString())
              << Qt::endl;
    } else {
        // The location of the pre-upgrade copy is looked up from the old version number.
        out() << QStringLiteral("服务器上的档案已从结构版本 %1 升级到 %2；升级前的档案保存在：%3")
                     .arg(from)
                     .arg(schemaversion::current())
                     .arg(dbfile::beforeServerUpgradeCopy(from))
              << Qt::endl;
    }
    return 0;
}

} // namespace

int runUpgrade(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || !options.positional.isEmpty()) {
        err() << "用法：roster-cli upgrade [--home 文件夹]" << Qt::endl;
        return 2;
    }
    const QString server = dbfile::configuredServer();
    if (!server.isEmpty()) {
        return upgradeServer(server);
    }
    const QString database = dbfile::configuredPath();
    // Only the file path takes the InstallationLock, and it lasts until the function returns.
    InstallationLock lock(database);
    int from = 0;
    try {
        from = dbfile::upgradeFile(database);
    } catch (const RosterError& e) {
        err() << e.message() << Qt::endl;
        return 1;
    }
    // A negative version is how upgradeFile reports a file it could not read, as distinct from a
    // thrown error.
    if (from < 0) {
        err() << QStringLiteral("无法读取数据库文件 %1").arg(database) << Qt::endl;
        return 1;
    }
    if (from == schemaversion::current()) {
        out() << QStringLiteral("数据库已是结构版本 %1，无需升级").arg(from) << Qt::endl;
    } else {
        out() << QStringLiteral("数据库已从结构版本 %1 升级到 %2；升级前的文件保存在：%3")
                     .arg(from)
                     .arg(schemaversion::current())
                     .arg(dbfile::beforeUpgradeCopyOf(database))
              << Qt::endl;
    }
    return 0;
}

int runCompact(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || !options.positional.isEmpty()) {
        err() << "用法：roster-cli compact [--home 文件夹]" << Qt::endl;
        return 2;
    }
    const QString database = dbfile::configuredPath();
    const QString server = dbfile::configuredServer();
    // Both the file and the server are locked and given to the Database. compactDatabase works
    // through a scratch file named temp.dat in the application path.
    InstallationLock lock(database, server);
    engine::Database db;
    db.setFileName(database);
    db.setServer(server);
    try {
        dbfile::compactDatabase(db, paths::apppath() + QStringLiteral("temp.dat"));
    } catch (const RosterError& e) {
        err() << QStringLiteral("本地数据库压缩出错！") << '\n' << e.message() << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("本地数据库压缩完成！") << Qt::endl;
    return 0;
}

int runRepair(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || options.positional.size() > 1) {
        err() << "用法：roster-cli repair [文件] [--home 文件夹]" << Qt::endl;
        return 2;
    }
    // Without a file named, the installation's archive: on a server, its archive there.
    const QString server = options.positional.isEmpty() ? dbfile::configuredServer() : QString();
    // The installation's own file is locked even when another file is named. ArchiveLock is taken
    // with the server, which may be empty.
    InstallationLock lock(dbfile::configuredPath(), server);
    const ArchiveLock alone(server);
    const QString file = options.positional.isEmpty() ? dbfile::configuredPath()
                                                      : QFileInfo(options.positional.first()).absoluteFilePath();
    dbfile::RepairResult result;
    try {
        result = server.isEmpty() ? dbfile::repairFile(file) : dbfile::repairServer(server);
    } catch (const LockHeld&) {
        throw;
    } catch (const RosterError& e) {
        err() << QStringLiteral("数据库修复出错！") << '\n' << e.message() << Qt::endl;
        return 1;
    }
    // One line per salvaged table comes before the final line, which gives the person count from
    // the repaired archive's check.
    for (const engine::SalvagedTable& table : std::as_const(result.tables)) {
        out() << dbfile::salvageLine(table) << '\n';
    }
    out() << QStringLiteral("本地数据库修复完成！") << QStringLiteral("（%1 人）").arg(result.check.persons)
          << Qt::endl;
    return 0;
}

} // namespace cli
