#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

/// The persons' photos as a file archive keeps them in file mode (photo/<工号>.jpg beside the
/// program) and as a server archive keeps them (person.picture). Moving an archive carries them
/// both ways, as it carries the side files.
namespace photofiles {

/// The largest photo file a migration carries: a photo is shown 106 by 133 pixels, and a file far
/// larger than any camera's picture is no photo the archive should copy to every clerk.
constexpr qint64 largestPhoto = 16 * 1024 * 1024;

/// What a carrying did: how many photos arrived, and each file that did not, with the reason.
struct Carried
{
    int count = 0;
    QStringList skipped; ///< "photo/A001.jpg：不是可以读取的图片", one line each
};

/// Puts the photo file of each person of the file archive `file` found in `photoFolder` into his
/// row's picture on the server (the row of the same rowid, copied already), in the caller's
/// transaction, then reads every carried picture's digest back from the server: a difference
/// throws, so that the caller's transaction rolls back. A file that is not a readable image, is
/// larger than largestPhoto or belongs to no person is skipped and named. Where the row holds a
/// picture already, the file takes its place only when the installation keeps its photos as files
/// (sysdata.ini's photoOnDisk); otherwise the row keeps it and the file is named.
Carried storeOnServer(engine::Database& file, engine::Database& server, const QString& photoFolder);

/// Writes each picture of the archive `archive` as the photo file <工号>.jpg of `photoFolder`
/// (made where missing), each file written atomically and holding the picture's bytes as stored.
/// A 工号 that cannot name a file in the folder is skipped and named.
Carried writeFiles(engine::Database& archive, const QString& photoFolder);

} // namespace photofiles
