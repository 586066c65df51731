#include "data/sidefiles.h"

#include "data/engine/servertexts.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/textfile.h"

#include <QDir>

namespace sidefiles {
namespace {

const QString SettingsName = QStringLiteral("sysdata.ini");
const QString StatisticSection = QStringLiteral("statistic");

/// The names below the data folder of the files that describe the archive, sysdata.ini aside.
QStringList sideFileNames(const QString& dataFolder)
{
    const QDir folder(dataFolder);
    QStringList names = folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    if (QFileInfo(folder.filePath(QStringLiteral("menus.cfg"))).isFile()) {
        names << QStringLiteral("menus.cfg");
    }
    const QDir sql(folder.filePath(QStringLiteral("sql")));
    // The "sql/" prefix is kept in the name, so writeFiles recreates the subfolder from it.
    for (const QString& name : sql.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        names << QStringLiteral("sql/") + name;
    }
    return names;
}

// Any trimmed line starting with '[' counts as a heading and ends the section before it.
bool isSectionLine(const QString& line)
{
    return line.trimmed().startsWith(u'[');
}

bool isStatisticHeading(const QString& line)
{
    const QString t = line.trimmed();
    // For example "[ Statistic ]" matches: the brackets are cut, the rest trimmed and compared
    // without case.
    return t.startsWith(u'[') && t.endsWith(u']') &&
           t.mid(1, t.size() - 2).trimmed().compare(StatisticSection, Qt::CaseInsensitive) == 0;
}

/// The section `statistic` of a settings file as a text of its own: its heading and its keys.
QStringList statisticSection(const QString& file)
{
    // Only keys and their values are written, so comments inside the section are not carried.
    QStringList lines{QLatin1Char('[') + StatisticSection + QLatin1Char(']')};
    for (const QString& key : ini::sectionKeys(file, StatisticSection)) {
        lines << key + u'=' + ini::readString(file, StatisticSection, key, QString());
    }
    return lines;
}

/// The lines of a settings file with its sections `statistic` replaced by `section`.
QStringList withStatisticSection(const QStringList& lines, const QStringList& section)
{
    QStringList kept;
    bool inside = false;
    // `inside` flips at each heading, so the lines of every statistic section, heading included,
    // are dropped. Lines before the first heading are always kept.
    for (const QString& line : lines) {
        if (isSectionLine(line)) {
            inside = isStatisticHeading(line);
        }
        if (!inside) {
            kept << line;
        }
    }
    // Trailing blank lines go, then one blank line separates the kept text from the appended
    // section. An empty input yields the section alone.
    while (!kept.isEmpty() && kept.last().trimmed().isEmpty()) {
        kept.removeLast();
    }
    if (!kept.isEmpty()) {
        kept << QString();
    }
    return kept + section;
}

} // namespace

QStringList storeOnServer(engine::Database& server, const QString& dataFolder)
{
    const QDir folder(dataFolder);
    QStringList stored;
    for (const QString& name : sideFileNames(dataFolder)) {
        engine::namedtexts::write(server, name, textfile::readLines(folder.filePath(name)));
        stored << name;
    }
    const QString settings = folder.filePath(SettingsName);
    if (QFileInfo(settings).isFile()) {
        engine::namedtexts::write(server, SettingsName, statisticSection(settings));
        stored << SettingsName;
    }
    return stored;
}

QStringList writeFiles(engine::Database& server, const QString& dataFolder)
{
    const QDir folder(dataFolder);
    QStringList written;
    for (const QString& name : engine::namedtexts::names(server)) {
        // A listed name with no text is written as an empty file.
        const QStringList lines = engine::namedtexts::read(server, name).value_or(QStringList());
        const QString path = QDir::cleanPath(folder.filePath(name));
        // For example "../x.txt" cleans to a path beside the folder and throws; files written
        // earlier in the loop stay written.
        if (!path.startsWith(QDir::cleanPath(dataFolder) + u'/')) {
            // A name is written by whoever may write the table; it never leads out of the folder.
            throw FileError(QStringLiteral("服务器档案中的文本名“%1”不在数据文件夹中，没有写出").arg(name));
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (name == SettingsName) {
            textfile::writeLines(
                path, withStatisticSection(textfile::readLinesIfPresent(path).value_or(QStringList()), lines));
        } else {
            textfile::writeLines(path, lines);
        }
        written << name;
    }
    return written;
}

} // namespace sidefiles
