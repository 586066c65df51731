#include "platform/atomicfile.h"

#include "platform/errors.h"

#include <QDir>
#include <QFile>
#include <QIODevice>

AtomicFile::AtomicFile(const QString& path) : m_path(path), m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        throw FileError(atomicfile::failureText(m_path, m_file.errorString()));
    }
}

void AtomicFile::write(QByteArrayView bytes)
{
    try {
        atomicfile::writeAll(m_file, bytes, m_path);
    } catch (...) {
        m_file.cancelWriting();
        throw;
    }
}

void AtomicFile::commit()
{
    // A failed write of a device writer (an image, a PDF) is kept by the save file, which then
    // refuses to commit; its reason is read first, as commit() puts a vaguer one in its place.
    const QString writeFailure = m_file.error() == QFileDevice::NoError ? QString() : m_file.errorString();
    if (!m_file.commit()) {
        throw FileError(atomicfile::failureText(m_path, writeFailure.isEmpty() ? m_file.errorString() : writeFailure));
    }
}

namespace atomicfile {

QString failureText(const QString& path, const QString& reason)
{
    return fileFailureText(QStringLiteral("无法写入文件 %1").arg(QDir::toNativeSeparators(path)), reason);
}

void writeAll(QIODevice& device, QByteArrayView bytes, const QString& path)
{
    if (device.write(bytes.data(), bytes.size()) != bytes.size()) {
        throw FileError(failureText(path, device.errorString()));
    }
}

bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.size() == bytes.size() && old.readAll() == bytes) {
        return false;
    }
    AtomicFile file(path);
    file.write(bytes);
    file.commit();
    return true;
}

} // namespace atomicfile
