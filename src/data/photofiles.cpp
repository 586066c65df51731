#include "data/photofiles.h"

#include "data/engine/database.h"
#include "data/engine/statement.h"
#include "data/personrecords.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

namespace photofiles {

namespace {

/// A person of the file archive: his row's rowid (the same on the server after the copy), his
/// 工号 and whether the row holds a picture.
struct PersonRow
{
    qint64 rowid = 0;
    QString id;
    bool hasPicture = false;
};

QList<PersonRow> personsOf(engine::Database& file)
{
    QList<PersonRow> persons;
    engine::Statement read(file, QStringLiteral("SELECT rowid, ID, coalesce(length(picture), 0) > 0 FROM person "
                                                "ORDER BY rowid"));
    while (read.step()) {
        persons << PersonRow{read.int64(0), read.value(1).toString(), read.int64(2) != 0};
    }
    return persons;
}

/// How a file is named in the report: below the folder it lies in, as the installation names it.
QString shownName(const QString& path)
{
    return QStringLiteral("photo/") + QFileInfo(path).fileName();
}

/// Why the photo file cannot be carried, or empty when it can; `bytes` gets its contents.
QString refusal(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (file.size() > largestPhoto) {
        return QStringLiteral("照片文件大于 %1 MB").arg(largestPhoto / (1024 * 1024));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("无法读取照片文件（%1）").arg(file.errorString());
    }
    bytes = file.readAll();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    if (reader.read().isNull()) {
        return QStringLiteral("不是可以读取的图片");
    }
    return {};
}

/// The photo files of the folder that belong to none of `persons`' 工号.
QStringList strayFiles(const QString& photoFolder, const QSet<QString>& carriedPaths)
{
    QStringList stray;
    const QDir folder(photoFolder);
    for (const QString& name : folder.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name)) {
        if (!carriedPaths.contains(folder.filePath(name))) {
            stray << folder.filePath(name);
        }
    }
    return stray;
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

/// Each carried picture read back as the server keeps it: its digest must be the file's.
void verifyOnServer(engine::Database& server, const QList<std::pair<qint64, QString>>& digests,
                    const QHash<qint64, QString>& files)
{
    engine::Statement read(server,
                           QStringLiteral("SELECT encode(sha256(picture), 'hex') FROM person WHERE rowid = ?1"));
    for (const auto& [rowid, digest] : digests) {
        read.bind(1, rowid);
        if (!read.step() || read.value(0).toString() != digest) {
            throw RosterError(
                QStringLiteral("照片 %1 复制到服务器后内容不一致，迁移已撤销").arg(shownName(files.value(rowid))));
        }
        read.reset();
    }
}

} // namespace

Carried storeOnServer(engine::Database& file, engine::Database& server, const QString& photoFolder)
{
    // Where a person has a picture in his row and a photo file, the installation showed the one
    // its mode names.
    const bool filesShown =
        !ini::readString(paths::sysinifile(), QStringLiteral("System"), QStringLiteral("photoOnDisk"), QString())
             .isEmpty();
    Carried carried;
    QSet<QString> ownFiles;
    QList<std::pair<qint64, QString>> digests;
    QHash<qint64, QString> files;
    engine::Statement store(server, QStringLiteral("UPDATE person SET picture = ?1 WHERE rowid = ?2"));
    for (const PersonRow& person : personsOf(file)) {
        const QString path = personrecords::photoFileIn(photoFolder, person.id);
        if (path.isEmpty() || !QFileInfo(path).isFile()) {
            continue;
        }
        ownFiles.insert(QDir(photoFolder).filePath(QFileInfo(path).fileName()));
        QByteArray bytes;
        QString why = refusal(path, bytes);
        if (why.isEmpty() && person.hasPicture && !filesShown) {
            why = QStringLiteral("档案中已有这个人的照片（本安装的照片存在数据库中），保留数据库中的照片");
        }
        if (!why.isEmpty()) {
            carried.skipped << shownName(path) + QStringLiteral("：") + why;
            continue;
        }
        store.bind(1, bytes);
        store.bind(2, person.rowid);
        store.run();
        store.reset();
        digests << std::pair{person.rowid, sha256(bytes)};
        files.insert(person.rowid, path);
        ++carried.count;
    }
    for (const QString& path : strayFiles(photoFolder, ownFiles)) {
        carried.skipped << shownName(path) + QStringLiteral("：不属于任何人员");
    }
    verifyOnServer(server, digests, files);
    return carried;
}

Carried writeFiles(engine::Database& archive, const QString& photoFolder)
{
    Carried written;
    engine::Statement read(archive, QStringLiteral("SELECT ID, picture FROM person WHERE picture IS NOT NULL "
                                                   "ORDER BY rowid"));
    while (read.step()) {
        const QString id = read.value(0).toString();
        const QByteArray bytes = read.value(1).toByteArray();
        if (bytes.isEmpty()) {
            continue;
        }
        const QString path = personrecords::photoFileIn(photoFolder, id);
        if (path.isEmpty()) {
            written.skipped << QStringLiteral("工号“%1”：不能用作照片文件名，照片只留在档案中").arg(id);
            continue;
        }
        if (!QDir().mkpath(photoFolder)) {
            throw FileError(QStringLiteral("无法建立照片文件夹 %1").arg(QDir::toNativeSeparators(photoFolder)));
        }
        textfile::writeBytes(path, bytes);
        ++written.count;
    }
    return written;
}

} // namespace photofiles
