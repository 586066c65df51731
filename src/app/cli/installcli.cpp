#include "app/cli/commands.h"

#include "data/engine/database.h"
#include "data/engine/dbfile.h"
#include "data/engine/serverschema.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "data/sidefiles.h"
#include "platform/errors.h"
#include "platform/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

namespace cli {
namespace {

QString sourceFolder()
{
    return QStringLiteral(ROSTER_INSTALL_SOURCE);
}

QString readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(fileFailureText(QStringLiteral("无法打开文件 %1").arg(path), file.errorString()));
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

int createDb(const QString& folder)
{
    const QString target = QDir(folder).filePath(QStringLiteral("roster5.dat"));
    engine::createDatabaseFile(target, {readUtf8(sourceFolder() + QStringLiteral("/schema.sql")),
                                        readUtf8(sourceFolder() + QStringLiteral("/sample.sql"))});
    engine::Database db;
    db.open(target);
    pinyinkey::fillMissing(db);  // the sample's persons and contacts get their pinyin keys
    retirementrule::fillAll(db); // and the persons their retirement months
    QTextStream(stdout) << "created " << target << Qt::endl;
    return 0;
}

int createServerDb(const QString& conninfo)
{
    // The sample is built as for the file, keys included, then copied row by row with its rowids.
    engine::Database sample;
    const QString schema = readUtf8(sourceFolder() + QStringLiteral("/schema.sql"));
    sample.openMemory(schema + readUtf8(sourceFolder() + QStringLiteral("/sample.sql")));
    pinyinkey::fillMissing(sample);
    retirementrule::fillAll(sample);
    // The shipped texts that describe the archive go with it, written as an installation holds
    // them: on a server every clerk reads them from its table.
    QTemporaryDir shipped;
    const QString data = sourceFolder() + QStringLiteral("/roster/data/");
    QDir(shipped.path()).mkpath(QStringLiteral("sql"));
    for (const QString& name : QDir(data).entryList(QDir::Files)) {
        installText(data + name, shipped.filePath(name));
    }
    for (const QString& name : QDir(data + QStringLiteral("sql")).entryList(QDir::Files)) {
        installText(data + QStringLiteral("sql/") + name, shipped.filePath(QStringLiteral("sql/") + name));
    }
    engine::createServerArchive(conninfo, schema, &sample, [&shipped](engine::Database& server) {
        sidefiles::storeOnServer(server, shipped.path());
    });
    QTextStream(stdout) << "created the archive on the server" << Qt::endl;
    return 0;
}

int installText(const QString& source, const QString& target)
{
    QString text = readUtf8(source);
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    textfile::writeLines(target, textfile::splitLines(text));
    return 0;
}

} // namespace cli
