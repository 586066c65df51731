/*
 * Maps a list key to its file through the installation's FieldSetFile settings, and tests, reads
 * and writes code lists through the given TextStore; read gives an empty list for a list that does
 * not exist.
 */
#include "records/codelist.h"

#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textstore.h"

QString codelistfile(const QString& key)
{
    return paths::datapath() + ini::readString(paths::sysinifile(), QStringLiteral("FieldSetFile"), key, QString());
}

namespace codelist {

bool exists(const TextStore& texts, const QString& path)
{
    return texts.exists(path);
}

QStringList read(const TextStore& texts, const QString& path)
{
    if (!exists(texts, path)) {
        return {};
    }
    return texts.read(path);
}

void write(TextStore& texts, const QString& path, const QStringList& entries)
{
    texts.write(path, entries);
}

} // namespace codelist
