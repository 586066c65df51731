// roster-cli: the installation's command-line tool.
//   roster-cli create-db DIR           builds DIR/roster5.dat from schema.sql and sample.sql
//   roster-cli create-db --server CONNINFO
//                                      builds the same archive in an empty PostgreSQL database
//                                      (created in UTF8 with the C.UTF-8 locale), named by a libpq
//                                      connection string without password
//   roster-cli migrate --to CONNINFO [--home DIR]
//                                      the installation's file into an empty server database
//   roster-cli migrate --from CONNINFO --to FILE
//                                      a server archive into a new file
//   roster-cli install-text SRC DST    writes a UTF-8 source text as an installation text (GBK, CR LF)
//   roster-cli sql FILE|- [--home DIR] [--param1 V ... --param9 V]
//                                      runs one Jet SELECT against the installation's database and
//                                      prints tab-separated UTF-8 lines with a heading line
//   roster-cli card --pdf FILE (--id ID | --all) [--full] [--home DIR]
//                                      writes personnel cards (with --full each person's whole
//                                      archive) as a PDF file
//   roster-cli find TEXT [--home DIR]  prints the persons (工号, 姓名, 部门, 状态) whose 工号 is TEXT or
//                                      begins with it, whose 姓名 holds it or, for Latin letters, whose
//                                      pinyin initials or full pinyin begin with it; exit 1 when none
//   roster-cli stat NAME [--save FILE] [--home DIR]
//                                      runs the statistic NAME of sysdata.ini as the statistics
//                                      window does; prints it like sql or saves FILE (txt, csv, htm,
//                                      rtf or xlsx by its extension)
//   roster-cli backup [--dir DIR] [--home DIR]
//                                      makes today's checked backup (default folder bak/), lists it in
//                                      the folder's backup.ini and prints its path
//   roster-cli restore DATE|FILE [--dir DIR] [--home DIR]
//                                      puts a backup (a date listed in the folder's backup.ini, else a
//                                      file) in the database's place; the old file is kept as
//                                      <database>.before-restore (on a server: the archive is refilled
//                                      from the backup in one transaction, and kept as it was in
//                                      <database>.before-restore)
//   roster-cli check [--home DIR]      full integrity check of the database and its person count, then
//                                      the detail rows that belong to no person; exit code 0 only when
//                                      it is sound (only reads, takes no lock)
//   roster-cli check --ids [--home DIR]
//                                      lists every person whose identity number is invalid, held by
//                                      another person too, or disagrees with his birth date or sex
//                                      (工号, 姓名, 身份证号, the finding); exit code 0 only when none
//   roster-cli upgrade [--home DIR]    brings an older database file to the program's schema version
//                                      (the file as it was kept as <database>.before-upgrade)
//   roster-cli compact [--home DIR]    compacts the database file (on a server: VACUUM ANALYZE)
//   roster-cli repair [FILE] [--home DIR]
//                                      repairs the database file (or FILE); a damaged file is kept as
//                                      <name>.before-repair (on a server: REINDEX of every table, then
//                                      what still cannot be read is reported)
//   roster-cli changes [--id ID] [--since DATE] [--home DIR]
//                                      lists a server archive's log of changes (time, login, table,
//                                      row, 工号, insert/update/delete, each field's old and new
//                                      value), of one person and his rows, from a day on
//   roster-cli users [--home DIR]      lists the users and whether each is an administrator
//   roster-cli passwd USER [--home DIR]
//                                      sets a user's password from standard input (the way back in
//                                      for an administrator who has forgotten his); on a server the
//                                      login's password, which also lets a migrated login log in
//   roster-cli useradd USER [--admin] [--home DIR]
//                                      adds a user (on a server a login) with the password from
//                                      standard input, a guest unless --admin
//   roster-cli userdel USER [--home DIR]
//                                      removes a user (on a server his login)
//   (on a server the users are the server's logins of the roles roster_admin and roster_guest)
//   roster-cli remind [birthdays|contracts|retirements|contract-law] [--months N] [--home DIR]
//                                      prints the reminder lists with their headings (without a
//                                      name every list); the retirement list looks N months ahead
//                                      (6 unless given)
//   roster-cli export --format doc|xls|web [--fields CAPTION,...] [--found CONDITION] [--out FILE]
//                     [--home DIR]         writes the export wizard's document of every person, or of
//                                      the persons on the job that CONDITION finds, with the fields
//                                      of section export (all of them without --fields)
//   roster-cli import FILE [--columns SPEC] [--separator C] [--first-line] [--update] [--clear] [--check]
//                     [--no-backup] [--home DIR]
//                                      imports persons from a delimited text file or a workbook (.xlsx)
//                                      as the import wizard does; SPEC names the field of each column in
//                                      order ("-" skips one), without it the heading line names them;
//                                      --update overwrites persons whose 工号 exists, --check runs the
//                                      import and rolls it back
//   roster-cli export --archive FILE.xlsx [--home DIR]
//                                      writes the whole archive into one workbook: a sheet of the
//                                      persons and one for each detail list
//   roster-cli import --archive FILE.xlsx [--update] [--check] [--home DIR]
//                                      reads such a workbook back in one transaction; persons whose
//                                      工号 exists are skipped, or updated with --update

#include "app/cli/clicommon.h"
#include "app/cli/commands.h"
#include "data/installationlock.h"
#include "platform/errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QTextStream>

#include <functional>
#include <memory>

#include <unistd.h>

using cli::err;

namespace {

int usage()
{
    err()
        << "用法：roster-cli create-db 文件夹 | create-db --server 连接串 | install-text 源文件 目标文件\n"
           "       roster-cli sql 文件|- [--home 文件夹] [--paramN 值]\n"
           "       roster-cli card --pdf 文件 (--id 工号 | --all) [--full] [--home 文件夹]\n"
           "       roster-cli stat 统计名 [--save 文件] [--home 文件夹] | find 文字 [--home 文件夹]\n"
           "       roster-cli backup [--dir 文件夹] [--home 文件夹] | restore 日期|文件 [--dir 文件夹] [--home "
           "文件夹]\n"
           "       roster-cli check [--ids] [--home 文件夹] | compact [--home 文件夹] | repair [文件] [--home 文件夹]\n"
           "       roster-cli upgrade [--home 文件夹]\n"
           "       roster-cli migrate --to 连接串 [--home 文件夹] | migrate --from 连接串 --to 文件\n"
           "       roster-cli changes [--id 工号] [--since 日期] [--home 文件夹]\n"
           "       roster-cli useradd 用户名 [--admin] [--home 文件夹] | userdel 用户名 [--home 文件夹]\n"
           "       roster-cli users [--home 文件夹] | passwd 用户名 [--home 文件夹] | remind "
           "[birthdays|contracts|retirements|contract-law] [--months 月数] [--home 文件夹]\n"
           "       roster-cli export --format doc|xls|web [--fields 字段名,...] [--found 条件] [--out 文件] "
           "[--home 文件夹]\n"
           "       roster-cli import 文件 [--columns 各列字段名] [--separator 字符] [--first-line] [--update] "
           "[--clear] "
           "[--check] [--no-backup] [--home 文件夹]\n"
           "       roster-cli export --archive 文件.xlsx [--home 文件夹] | import --archive 文件.xlsx [--update] "
           "[--check] [--home 文件夹]\n"
           "退出码：0 成功；1 数据出错或缺少输入（文件、统计、用户、工号，或有记录没有导入）；\n"
           "  2 参数不对或语句被拒绝；3 数据库正被另一个进程锁定"
        << Qt::endl;
    return 2;
}

/// The card command paints pages, which needs the GUI library's fonts but never a screen.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "card") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            // A scheduled job has no desktop session: the drawing gets a private runtime folder,
            // which Qt would otherwise make itself with an English warning in the job's output.
            const QString runtime = QDir::tempPath() + QStringLiteral("/roster-runtime-%1").arg(getuid());
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    const auto app = makeApplication(argc, argv);
    const QStringList args = app->arguments().mid(1);
    // The commands that take the rest of the line; create-db and install-text take exact arguments.
    const QMap<QString, std::function<int(const QStringList&)>> commands = {
        {QStringLiteral("sql"), cli::runSql},          {QStringLiteral("card"), cli::printCards},
        {QStringLiteral("stat"), cli::runStat},        {QStringLiteral("backup"), cli::runBackup},
        {QStringLiteral("restore"), cli::runRestore},  {QStringLiteral("check"), cli::runCheck},
        {QStringLiteral("compact"), cli::runCompact},  {QStringLiteral("repair"), cli::runRepair},
        {QStringLiteral("users"), cli::listUsers},     {QStringLiteral("passwd"), cli::changePassword},
        {QStringLiteral("remind"), cli::remind},       {QStringLiteral("export"), cli::runExport},
        {QStringLiteral("import"), cli::runImport},    {QStringLiteral("upgrade"), cli::runUpgrade},
        {QStringLiteral("find"), cli::findPersons},    {QStringLiteral("migrate"), cli::runMigrate},
        {QStringLiteral("changes"), cli::listChanges}, {QStringLiteral("useradd"), cli::addUser},
        {QStringLiteral("userdel"), cli::removeUser},
    };
    try {
        if (args.size() == 3 && args[0] == QLatin1String("create-db") && args[1] == QLatin1String("--server")) {
            return cli::createServerDb(args[2]);
        }
        if (args.size() == 2 && args[0] == QLatin1String("create-db")) {
            return cli::createDb(args[1]);
        }
        if (args.size() == 3 && args[0] == QLatin1String("install-text")) {
            return cli::installText(args[1], args[2]);
        }
        if (!args.isEmpty() && commands.contains(args[0])) {
            return commands.value(args[0])(args.mid(1));
        }
        return usage();
    } catch (const LockHeld& e) {
        err() << e.message() << Qt::endl;
        return 3;
    } catch (const std::exception& e) {
        err() << exceptionText(e) << Qt::endl;
        return 1;
    }
}
