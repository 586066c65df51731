#pragma once

#include "platform/textstore.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace engine {

class Database;

/// The server archive's table of named texts, `namedtexts` (name → text): the texts that describe
/// the archive, which a file archive keeps as files in its data folder. A text is named by its path
/// below that folder ("dept.txt", "sql/age.sql") and kept as its lines, each followed by a line feed.
namespace namedtexts {

/// The statement that builds the table on the server.
QString tableSql();
/// The text of that name, or nothing.
std::optional<QStringList> read(Database& server, const QString& name);
/// Replaces (or adds) the text; the row is left alone when it holds these lines already.
void write(Database& server, const QString& name, const QStringList& lines);
/// Removes the text of that name, if any.
void remove(Database& server, const QString& name);
/// The names of every text, in order.
QStringList names(Database& server);

} // namespace namedtexts

/// The texts of a server archive for the paths of the installation's data folder (paths::datapath):
/// every read and write goes to the table, so one clerk's change is what the next read of another
/// clerk gets. A path outside the data folder names no text.
class ServerTexts : public TextStore
{
public:
    explicit ServerTexts(Database& server) : m_server(server) {}

    QStringList read(const QString& path) const override;
    std::optional<QStringList> readIfPresent(const QString& path) const override;
    bool exists(const QString& path) const override;
    void write(const QString& path, const QStringList& lines) override;
    void remove(const QString& path) override;

    /// The name of a path in the table: its place below the data folder; empty for the folder
    /// itself and for a path outside it.
    QString nameOf(const QString& path) const;

private:
    Database& m_server;
};

} // namespace engine
