#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

class QIODevice;

/// A file written in one piece: the content goes to a work file beside it, which takes the file's
/// name only once every byte is written. A failure at any step (a full disk, a missing folder, a
/// file that may not be replaced) throws FileError naming the file, and the old file stays byte for
/// byte, with no work file left beside it.
///
/// The work file is written unbuffered: a buffered QSaveFile keeps the last bytes until commit(),
/// whose flush failure it does not report, so a full disk left an empty file in the old one's place.
class AtomicFile
{
public:
    /// Opens the work file; throws FileError when it cannot be created.
    explicit AtomicFile(const QString& path);
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// For writers that take a device (images, PDF); commit() sees their failed writes too.
    QIODevice& device() { return m_file; }
    /// Throws FileError when not every byte could be written.
    void write(QByteArrayView bytes);
    /// Puts the file in place; throws FileError when any write failed or the rename did not happen.
    void commit();

    const QString& path() const { return m_path; }

private:
    QString m_path;
    QSaveFile m_file;
};

namespace atomicfile {

/// The one message of a failed write, naming the file.
QString failureText(const QString& path, const QString& reason);

/// Writes every byte to `device`; throws FileError naming `path` when the device takes fewer.
void writeAll(QIODevice& device, QByteArrayView bytes, const QString& path);

/// Writes `path` with `bytes` in one piece, or leaves it untouched when it holds exactly these
/// bytes already (nothing changed, so nothing can fail). Returns whether the file was written.
bool writeIfChanged(const QString& path, const QByteArray& bytes);

} // namespace atomicfile
