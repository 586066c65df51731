#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

/// The files beside the program that describe the archive rather than the clerk: the department
/// tree (dept.txt), the code lists (the data folder's *.txt), the tools menu (menus.cfg), the
/// statistics definitions (the section `statistic` of sysdata.ini) and their SQL (sql/*.sql). A
/// server archive keeps them in its table of named texts under their names below the data folder;
/// its sysdata.ini holds that one section, the rest of the file staying the installation's.
/// Moving an archive carries them both ways.
namespace sidefiles {

/// Copies the side files of the data folder into the server's table (in the caller's transaction).
/// Returns the names it stored.
QStringList storeOnServer(engine::Database& server, const QString& dataFolder);

/// Writes the server's texts as files into the data folder `dataFolder` (made where missing); the
/// section `statistic` of its sysdata.ini is replaced, every other line of that file kept. Each
/// file is written atomically. Returns the names written.
QStringList writeFiles(engine::Database& server, const QString& dataFolder);

} // namespace sidefiles
