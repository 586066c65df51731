/*
 * Keeps texts named by their path below the data folder as rows of the namedtexts table on the
 * server, each held as its lines. The namedtexts functions each run one statement on the table.
 * ServerTexts turns a path into a name with nameOf, opens the connection with ensureOpen and then
 * calls them. A path outside the folder gets an empty name: read throws, readIfPresent and exists
 * report nothing, write throws and remove does nothing.
 */
#include "data/engine/servertexts.h"

#include "data/engine/database.h"
#include "data/engine/statement.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <QDir>

namespace engine {
namespace namedtexts {

QString tableSql()
{
    return QStringLiteral("CREATE TABLE namedtexts (name text PRIMARY KEY, body text NOT NULL);\n");
}

std::optional<QStringList> read(Database& server, const QString& name)
{
    Statement select(server, QStringLiteral("SELECT body FROM namedtexts WHERE name = ?1"));
    select.bind(1, name);
    // No row means no text of that name, which is kept apart from a text that is stored but empty.
    if (!select.step()) {
        return std::nullopt;
    }
    return textfile::splitLines(select.value(0).toString());
}

void write(Database& server, const QString& name, const QStringList& lines)
{
    // Every line ends in a line feed, so that one empty line and no line stay apart.
    QString body;
    // For example, {"a", ""} becomes "a\n\n", {""} becomes "\n" and {} becomes "".
    for (const QString& line : lines) {
        body += line + u'\n';
    }
    // A new name is inserted. For an existing name the update runs only when the body differs, so
    // writing the same lines again changes no row.
    Statement upsert(server, QStringLiteral("INSERT INTO namedtexts (name, body) VALUES (?1, ?2) "
                                            "ON CONFLICT (name) DO UPDATE SET body = EXCLUDED.body "
                                            "WHERE namedtexts.body IS DISTINCT FROM EXCLUDED.body"));
    upsert.bind(1, name);
    upsert.bind(2, body);
    upsert.run();
}

void remove(Database& server, const QString& name)
{
    Statement erase(server, QStringLiteral("DELETE FROM namedtexts WHERE name = ?1"));
    erase.bind(1, name);
    erase.run();
}

QStringList names(Database& server)
{
    Statement select(server, QStringLiteral("SELECT name FROM namedtexts ORDER BY name"));
    QStringList names;
    while (select.step()) {
        names << select.value(0).toString();
    }
    return names;
}

} // namespace namedtexts

QString ServerTexts::nameOf(const QString& path) const
{
    // The trailing slash is added after cleanPath. A sibling such as ".../data2/x" then fails the
    // prefix test, and so does the folder itself. For example, ".../data/sql/../dept.txt" cleans
    // to ".../data/dept.txt" and gets the name "dept.txt".
    const QString folder = QDir::cleanPath(paths::datapath()) + u'/';
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(folder)) {
        return {};
    }
    return clean.mid(folder.size());
}

QStringList ServerTexts::read(const QString& path) const
{
    if (auto lines = readIfPresent(path)) {
        return *lines;
    }
    throw FileError(QStringLiteral("服务器档案中没有 %1").arg(QDir::toNativeSeparators(path)));
}

std::optional<QStringList> ServerTexts::readIfPresent(const QString& path) const
{
    const QString name = nameOf(path);
    if (name.isEmpty()) {
        return std::nullopt;
    }
    // The path is checked before the connection is opened, so a path outside the folder never
    // opens it.
    m_server.ensureOpen();
    return namedtexts::read(m_server, name);
}

bool ServerTexts::exists(const QString& path) const
{
    // This reads the whole body just to learn whether the row is there.
    return readIfPresent(path).has_value();
}

void ServerTexts::write(const QString& path, const QStringList& lines)
{
    const QString name = nameOf(path);
    if (name.isEmpty()) {
        throw FileError(QStringLiteral("无法写入 %1：服务器档案只保存数据文件夹 %2 中的文本")
                            .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(paths::datapath())));
    }
    m_server.ensureOpen();
    namedtexts::write(m_server, name, lines);
}

void ServerTexts::remove(const QString& path)
{
    const QString name = nameOf(path);
    if (name.isEmpty()) {
        // Unlike write, a path outside the folder is passed over without an error.
        return;
    }
    m_server.ensureOpen();
    namedtexts::remove(m_server, name);
}

} // namespace engine
