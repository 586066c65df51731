/*
 * Runs the roster-cli commands that write the whole archive to one workbook and read such a
 * workbook back. Both commands first pull the file out of --archive, then pass the remaining
 * arguments to parseOptions, which refuses unknown options and any positional argument. Export
 * opens the installation's database directly and prints the row count of each sheet. Import also
 * takes --update and --check, holds the installation lock, opens the database through a
 * console-driven Tdm and prints the import report.
 */
#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/installationlock.h"
#include "exchange/archiveexport.h"
#include "exchange/archiveimport.h"
#include "platform/interaction.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace cli {

namespace {

/// FILE after --archive and the remaining options; false when --archive has no file.
bool takeArchive(const QStringList& args, QString& file, QStringList& rest)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--archive")) {
            // When --archive is the last argument it has no file, so the command shows its usage.
            if (i + 1 >= args.size()) {
                return false;
            }
            file = args[++i];
        } else {
            rest << args[i];
        }
    }
    // A repeated --archive keeps the last file; with no --archive at all the file stays empty and
    // the usage is shown.
    return !file.isEmpty();
}

} // namespace

int runArchiveExport(const QStringList& args)
{
    const QString usageText = QStringLiteral("用法：roster-cli export --archive 文件.xlsx [--home 文件夹]");
    QString file;
    QStringList rest;
    Options common;
    if (!takeArchive(args, file, rest) || !parseOptions(rest, common) || !common.positional.isEmpty()) {
        err() << usageText << Qt::endl;
        return 2;
    }
    engine::Database db;
    openDatabase(db, common.home);
    const QList<exporting::SheetCount> counts = exporting::exportArchive(db, file);
    QStringList sheets;
    for (const exporting::SheetCount& count : counts) {
        sheets << QStringLiteral("%1 %2 行").arg(count.sheet).arg(count.rows);
    }
    out() << QStringLiteral("已写入 %1（%2）").arg(QDir::toNativeSeparators(file), sheets.join(QStringLiteral("，")))
          << Qt::endl;
    return 0;
}

int runArchiveImport(const QStringList& args)
{
    const QString usageText =
        QStringLiteral("用法：roster-cli import --archive 文件.xlsx [--update] [--check] [--home 文件夹]");
    QString file;
    QStringList rest;
    importing::ArchiveOptions options;
    if (!takeArchive(args, file, rest)) {
        err() << usageText << Qt::endl;
        return 2;
    }
    // --update and --check are taken out here because parseOptions would refuse them as unknown
    // options.
    QStringList remaining;
    for (const QString& arg : std::as_const(rest)) {
        if (arg == QLatin1String("--update")) {
            options.existing = importing::ExistingPerson::Update;
        } else if (arg == QLatin1String("--check")) {
            options.dryRun = true;
        } else {
            remaining << arg;
        }
    }
    Options common;
    if (!parseOptions(remaining, common) || !common.positional.isEmpty()) {
        err() << usageText << Qt::endl;
        return 2;
    }
    // This check comes before the lock is taken and the database is opened, so a missing file
    // touches neither.
    if (!QFileInfo(file).isFile()) {
        err() << QStringLiteral("请选择要导入的文件") << ' ' << file << Qt::endl;
        return 1;
    }
    const QString database = installationDatabase(common.home);
    // The lock is held until the function returns, so it covers the whole import.
    InstallationLock lock(database, dbfile::configuredServer());
    interaction::ConsoleInteraction console;
    Tdm dm(console);
    dm.db->setFileName(database);
    dm.db->open();
    const importing::ArchiveResult result = importing::importArchive(dm, file, options, dm.now());
    for (const QString& line : result.report) {
        out() << line << '\n';
    }
    out().flush();
    // Any import error gives exit code 1, even after the full report has been printed.
    return result.errors == 0 ? 0 : 1;
}

} // namespace cli
