#include "app/cli/clicommon.h"

#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/engine/database.h"
#include "data/pinyinkey.h"
#include "exchange/resultfile.h"
#include "platform/paths.h"
#include "safety/backup.h"

#include <QTextStream>

namespace cli {
namespace {

/// One field of the TSV output: as the result grid shows it, no tab or line break inside.
QString tsvField(const QVariant& value, const QString& declaredType)
{
    QString text = resultfile::cellText(value, declaredType);
    text.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return text;
}

} // namespace

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

QTextStream& out()
{
    static QTextStream stream(stdout);
    stream.setEncoding(QStringConverter::Utf8);
    return stream;
}

void printResult(const engine::ResultSet& result)
{
    out() << result.columns.join(u'\t') << '\n';
    for (const QVariantList& row : std::as_const(result.rows)) {
        QStringList fields;
        for (int i = 0; i < row.size(); ++i) {
            fields << tsvField(row[i], result.declaredTypes.value(i));
        }
        out() << fields.join(u'\t') << '\n';
    }
    out().flush();
}

/// The database file of the installation in `home`, as roster.ini names it.
QString installationDatabase(const QString& home)
{
    paths::setAppPath(home);
    return dbfile::configuredPath();
}

void openDatabase(engine::Database& db, const QString& home)
{
    const QString path = installationDatabase(home);
    // roster.ini may put the archive on a server; the file beside the program is then not read.
    const QString server = dbfile::configuredServer();
    if (!server.isEmpty()) {
        dbfile::upgradeServer(server);
        db.setServer(server);
        db.afterConnect = &ArchiveLock::share;
        db.open();
    } else {
        dbfile::upgradeFile(path);
        db.open(path);
    }
    pinyinkey::fillMissing(db);
}

bool parseOptions(const QStringList& args, Options& options)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--home") && i + 1 < args.size()) {
            options.home = args[++i];
        } else if (arg == QLatin1String("--dir") && i + 1 < args.size()) {
            options.dir = backup::pickedFolder(args[++i]);
        } else if (arg.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            options.positional << arg;
        }
    }
    paths::setAppPath(options.home);
    if (options.dir.isEmpty()) {
        options.dir = backup::defaultFolder();
    }
    return true;
}

} // namespace cli
