#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class QTextStream;

namespace engine {
class Database;
struct ResultSet;
} // namespace engine

/// What the commands of roster-cli share: UTF-8 output, the result table, the installation's
/// database and the options of a command that works on an installation.
namespace cli {

QTextStream& err();
QTextStream& out();

/// Prints a result as tab-separated lines with a heading line.
void printResult(const engine::ResultSet& result);

/// The database file of the installation in `home`, as roster.ini names it; `apppath` becomes `home`.
QString installationDatabase(const QString& home);
void openDatabase(engine::Database& db, const QString& home);

/// The options of a command that works on an installation: --home DIR, --dir DIR and positional
/// arguments.
struct Options
{
    QString home = QCoreApplication::applicationDirPath();
    QString dir;
    QStringList positional;
};

/// Reads --home DIR, --dir DIR and the positional arguments; false on an unknown option. Points
/// `apppath` at the installation.
bool parseOptions(const QStringList& args, Options& options);

} // namespace cli
