/*
 * Keeps one folder per dialog purpose under [LastFolders] in the roster settings file, keyed by
 * keyOf. folder reads a remembered folder back and drops it once it is gone. proposal builds a
 * save path from that folder. rememberFile and rememberFolder write back after a dialog returns.
 */
#include "platform/lastfolders.h"

#include "platform/errorboundary.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

namespace lastfolders {

namespace {

const QString kSection = QStringLiteral("LastFolders");

QString keyOf(Purpose purpose)
{
    // Every Purpose has a key; the empty result after the switch is reached only by values outside
    // the enum.
    switch (purpose) {
    case Purpose::Statistics:
        return QStringLiteral("statistics");
    case Purpose::Import:
        return QStringLiteral("import");
    case Purpose::Backup:
        return QStringLiteral("backup");
    }
    return {};
}

} // namespace

QString folder(Purpose purpose, const QString& fallback)
{
    const QString kept = ini::readString(paths::rosterini(), kSection, keyOf(purpose), QString());
    // A folder deleted since it was kept gives the fallback, so a dialog does not start in a
    // folder that is gone.
    return !kept.isEmpty() && QFileInfo(kept).isDir() ? kept : fallback;
}

QString proposal(Purpose purpose, const QString& proposed)
{
    const QFileInfo name(proposed);
    // A relative proposal gives no fallback, so it comes back unchanged while nothing is
    // remembered. "/home/a/r.csv" with "/data" remembered becomes "/data/r.csv"; with nothing
    // remembered it stays "/home/a/r.csv".
    const QString fallback = name.isAbsolute() ? name.absolutePath() : QString();
    const QString start = folder(purpose, fallback);
    return start.isEmpty() ? proposed : QDir(start).filePath(name.fileName());
}

void rememberFolder(Purpose purpose, const QString& chosen)
{
    if (chosen.isEmpty()) {
        return;
    }
    // Stored absolute, so a relative choice still names the same folder later.
    const QString where = QFileInfo(chosen).absoluteFilePath();
    // A settings file that cannot be written must not stop the file the clerk chose.
    ignoreErrors("last folder", [&] { ini::writeString(paths::rosterini(), kSection, keyOf(purpose), where); });
}

void rememberFile(Purpose purpose, const QString& chosen)
{
    if (!chosen.isEmpty()) {
        // Only the file's folder is remembered.
        rememberFolder(purpose, QFileInfo(chosen).absolutePath());
    }
}

} // namespace lastfolders
