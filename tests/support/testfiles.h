#pragma once

#include <QByteArray>
#include <QString>

/// Reading and writing whole files in tests, as a user or another program would: no atomic
/// writes, no encoding, so that a test sees and sets the exact bytes on disk.
namespace testfiles {

/// The file's bytes, or "<missing>" when it cannot be read, so that a missing file never passes
/// for an empty one.
QByteArray readBytes(const QString& path);

/// Replaces the file's content with `bytes`; a failure fails the calling test.
void writeBytes(const QString& path, const QByteArray& bytes);

} // namespace testfiles
