/*
 * Keeps dated database backups in a folder, with an index of them in that folder's backup.ini
 * under one section, keyed by the date text. makeBackup copies the database to folder + date text
 * + ".bak" and only then writes the index entry. Listing reads the keys back in file order, then
 * looks up each key's path and inspects that file for its size and person count. restoreSource
 * lets a command-line argument be either a listed date or a plain path.
 */
#include "safety/backup.h"

#include "platform/inifile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace backup {

namespace {

// The writer and all the readers share this one section name; the function-local static builds it
// once, on first use.
const QString& section()
{
    static const QString name = QStringLiteral("bakfile");
    return name;
}

} // namespace

QString defaultFolder()
{
    return paths::apppath() + QStringLiteral("bak/");
}

QString pickedFolder(const QString& text)
{
    // An empty text stays empty so callers can treat it as "no folder chosen". A text already
    // ending in "/" or the native separator is returned as it is, so the separator is never
    // doubled.
    if (text.isEmpty() || text.endsWith(u'/') || text.endsWith(QDir::separator())) {
        return text;
    }
    return text + u'/';
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString indexFile(const QString& folder)
{
    return folder + QStringLiteral("backup.ini");
}

Made makeBackup(engine::Database& db, const QString& folder, const QDate& date)
{
    QDir().mkdir(folder); // one level; an existing folder or a failure shows in the copy
    const QString key = dateText(date);
    Made made;
    made.path = folder + key + QStringLiteral(".bak");
    made.check = dbfile::copyDatabase(db, made.path);
    // Reached only when copyDatabase returned without throwing, so a failed copy leaves no index
    // line. A second backup on the same day writes the same key again, so the index keeps one
    // entry per day.
    ini::writeString(indexFile(folder), section(), key, made.path);
    return made;
}

QStringList listedDates(const QString& folder)
{
    return ini::sectionKeys(indexFile(folder), section());
}

QString listedFile(const QString& folder, const QString& date)
{
    return ini::readString(indexFile(folder), section(), date, QString());
}

QList<Entry> listBackups(const QString& folder)
{
    QList<Entry> entries;
    for (const QString& date : listedDates(folder)) {
        Entry entry;
        entry.date = date;
        entry.path = listedFile(folder, date);
        const QFileInfo info(entry.path);
        // An empty path (a date listed without a value) or a path that is not a file counts as
        // missing. Size and persons then keep their defaults of 0 and -1.
        entry.exists = !entry.path.isEmpty() && info.isFile();
        if (entry.exists) {
            entry.size = info.size();
            const dbfile::Check found = dbfile::peek(entry.path);
            // The person count is taken only when the peek found no problems, so a damaged file
            // keeps -1 while missing still records what it lacks. describe uses persons < 0 to
            // choose the "not usable" text.
            if (found.problems.isEmpty()) {
                entry.persons = found.persons;
            }
            entry.missing = found.missingText();
        }
        entries << entry;
    }
    return entries;
}

QString describe(const Entry& entry)
{
    if (!entry.exists) {
        return QStringLiteral("文件不存在");
    }
    const QString size = QLocale(QLocale::Chinese, QLocale::China).formattedDataSize(entry.size);
    if (entry.persons < 0) {
        // The reason is appended in full-width parentheses only when there is one.
        const QString why = entry.missing.isEmpty() ? QString() : QStringLiteral("（%1）").arg(entry.missing);
        return QStringLiteral("%1，不是可用的数据库").arg(size) + why;
    }
    return QStringLiteral("%1，%2 人").arg(size).arg(entry.persons);
}

QString restoreSource(const QString& argument, const QString& folder)
{
    const QString listed = listedFile(folder, argument);
    // The date lookup comes first; an argument that is not a listed key comes back unchanged and
    // is used as a path.
    return listed.isEmpty() ? argument : listed;
}

} // namespace backup
