#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

/// A small tmpfs mounted in a temporary folder, which fill() makes full: the disk of a user whose
/// drive ran out of space. Mounting needs the right to mount (root); where it is missing,
/// mounted() is false and the test skips.
class FullFileSystem
{
public:
    explicit FullFileSystem(const QByteArray& size = "1m")
    {
        const QByteArray options = "size=" + size;
        m_mounted = m_dir.isValid() &&
                    ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~FullFileSystem()
    {
        if (m_mounted) {
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
        }
    }
    FullFileSystem(const FullFileSystem&) = delete;
    FullFileSystem& operator=(const FullFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    QString folder() const { return m_dir.path() + u'/'; }

    /// Takes every free byte with one file.
    void fill()
    {
        QFile ballast(folder() + QStringLiteral(".ballast"));
        if (!ballast.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            return;
        }
        const QByteArray block(4096, 'x');
        while (ballast.write(block) == block.size()) {
        }
        // A last partial block fills what a whole one no longer could.
        while (ballast.write(block.left(1)) == 1) {
        }
    }

    /// Every file of the folder except the ballast, sorted, so a test sees a work file left behind.
    QStringList files() const
    {
        QStringList names = QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        names.removeAll(QStringLiteral(".ballast"));
        return names;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};
