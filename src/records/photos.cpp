/*
 * Keeps the person page's two photo boxes. PhotoBox holds one picture's encoded bytes with its
 * decoded image and signals each change. PersonPhotos fills both boxes. In file mode the data
 * module's scroll and post hooks, installed by attach, load and write one file per person through
 * the file box. In database mode the database box follows the person query's signals and reads the
 * picture field. Choosing and clearing a photo take the path of whichever mode m_photoOnDisk
 * names.
 */
#include "records/photos.h"

#include "data/dmunit.h"
#include "data/personrecords.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/jpegutil.h"

#include <QFile>
#include <QFileInfo>

PhotoBox::PhotoBox(QObject* parent) : QObject(parent) {}

bool PhotoBox::setBytes(const QByteArray& bytes)
{
    // Decoding comes first, so bytes that are no picture leave the bytes and image untouched and
    // emit nothing.
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        return false;
    }
    m_bytes = bytes;
    m_image = image;
    emit changed();
    return true;
}

bool PhotoBox::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return setBytes(file.readAll());
}

void PhotoBox::clear()
{
    // A box that is already empty emits no changed signal.
    if (m_bytes.isEmpty() && m_image.isNull()) {
        return;
    }
    m_bytes.clear();
    m_image = QImage();
    emit changed();
}

PersonPhotos::PersonPhotos(Tdm& dm, QObject* parent)
    : QObject(parent), m_dm(&dm), m_fileBox(new PhotoBox(this)), m_databaseBox(new PhotoBox(this))
{
    engine::Query* person = m_dm->personquery;
    // In file mode row signals do not refresh the database box, because afterScroll drives the
    // file box instead.
    const auto follow = [this] {
        if (!m_photoOnDisk) {
            reloadDatabaseBox();
        }
    };
    connect(person, &engine::Dataset::currentRowChanged, this, follow);
    connect(person, &engine::Dataset::datasetReset, this, follow);
    connect(person, &engine::Dataset::rowChanged, this, follow);
    connect(person, &engine::Dataset::stateChanged, this, follow);
}

PersonPhotos::~PersonPhotos()
{
    detach();
}

void PersonPhotos::setPhotoOnDisk(bool photoondisk)
{
    // A server archive keeps every photo in the person's row, where every clerk reads it: a file
    // beside one clerk's program would be seen by him alone.
    m_photoOnDisk = photoondisk && !m_dm->db->isServer();
    // The current person's photo is shown at once, whether or not a move follows.
    if (m_photoOnDisk) {
        afterScroll(m_dm->currentPersonId());
    } else {
        reloadDatabaseBox();
    }
}

QString PersonPhotos::photoFile(const QString& personId)
{
    return personrecords::photoFile(personId);
}

void PersonPhotos::attach()
{
    m_dm->photoAfterScroll = [this](const QString& id) { afterScroll(id); };
    m_dm->photoAfterPost = [this](const QString& id) { afterPost(id); };
    m_attached = true;
}

// m_dm is a QPointer, so a data module already destroyed is not touched when the hooks are
// removed.
void PersonPhotos::detach()
{
    // Hooks installed by someone else stay.
    if (!m_attached || m_dm.isNull()) {
        return;
    }
    m_attached = false;
    m_dm->photoAfterScroll = nullptr;
    m_dm->photoAfterPost = nullptr;
}

void PersonPhotos::afterScroll(const QString& personId)
{
    if (!m_photoOnDisk) {
        return;
    }
    const QString path = photoFile(personId);
    // A missing file, an unreadable file, a file that does not decode, or an ID that names no file
    // all empty the box. This keeps the previous person's photo from staying on screen.
    if (path.isEmpty() || !QFileInfo::exists(path) || !m_fileBox->loadFile(path)) {
        m_fileBox->clear();
    }
}

void PersonPhotos::afterPost(const QString& personId)
{
    // An empty file box writes nothing, so a store after clearPhoto never writes an empty file.
    if (!m_photoOnDisk || m_fileBox->isEmpty()) {
        return;
    }
    const QString path = photoFile(personId);
    if (path.isEmpty()) {
        throw FileError(QStringLiteral("无法写入照片文件：工号“%1”不能用作文件名").arg(personId));
    }
    textfile::writeBytes(path, m_fileBox->bytes());
}

void PersonPhotos::reloadDatabaseBox()
{
    engine::Query* person = m_dm->personquery;
    QByteArray bytes;
    if (person->active() && person->hasRows() && person->hasField(QStringLiteral("picture"))) {
        bytes = person->field(QStringLiteral("picture")).asBytes();
    }
    if (bytes.isEmpty() || !m_databaseBox->setBytes(bytes)) {
        m_databaseBox->clear();
    }
}

void PersonPhotos::choosePhoto()
{
    const QString path = m_dm->ui().chooseOpenFile(QStringLiteral("打开"), fileFilter(), QString());
    if (path.isEmpty()) {
        return;
    }
    if (m_photoOnDisk) {
        chooseFileMode(path);
    } else {
        chooseDatabaseMode(path);
    }
}

void PersonPhotos::chooseFileMode(const QString& path)
{
    engine::Query* person = m_dm->personquery;
    // The row is put in Edit before the file is read. A file that cannot be read throws with the
    // row still in Edit and the box unchanged.
    person->edit();
    if (!m_fileBox->loadFile(path)) {
        throw FileError(QStringLiteral("无法读取照片文件 %1").arg(path));
    }
    // No field changes, yet moving to another person must store the record and with it the file.
    person->setModified();
}

void PersonPhotos::chooseDatabaseMode(const QString& path)
{
    engine::Query* person = m_dm->personquery;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QStringLiteral("jpg") || suffix == QStringLiteral("jpeg")) {
        // A JPEG is shrunk to BoxWidth before it is turned into the bitmap bytes stored in
        // picture.
        const JpegUtil::JpegImage shrunk = JpegUtil::shrinkjpeg(path, BoxWidth);
        person->edit();
        const QImage bitmap = JpegUtil::jpegtobitmap(shrunk);
        engine::Field picture = person->field(QStringLiteral("picture"));
        if (bitmap.isNull()) {
            // A file that is no JPEG gives an empty picture.
            picture.clear();
        } else {
            picture.setAsBytes(JpegUtil::bitmapBytes(bitmap));
        }
    } else {
        // Any other file is loaded whole. A failed edit or a file that does not load is swallowed,
        // and picture keeps its value.
        ignoreErrors("photo: storing the chosen picture", [&] {
            person->edit();
            QImage image;
            if (image.load(path)) {
                person->field(QStringLiteral("picture")).setAsBytes(JpegUtil::bitmapBytes(image));
            }
        });
    }
    // The box is refreshed at once so it shows what was just stored, without waiting for a row
    // signal.
    reloadDatabaseBox();
}

void PersonPhotos::clearPhoto()
{
    engine::Query* person = m_dm->personquery;
    if (m_photoOnDisk) {
        m_fileBox->clear();
        // A row being inserted, or a closed or empty query, has no stored person whose file could
        // be removed.
        if (person->state() == engine::DatasetState::Insert || !person->active() || person->isEmpty()) {
            return;
        }
        const QString path = photoFile(person->field(QStringLiteral("id")).asString());
        if (!path.isEmpty()) {
            QFile::remove(path);
        }
        return;
    }
    ignoreErrors("photo: clearing the picture", [person] {
        person->edit();
        person->field(QStringLiteral("picture")).clear();
    });
    reloadDatabaseBox();
}
