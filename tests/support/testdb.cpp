/*
 * Builds test databases from install/schema.sql, with the sample or given rows after it, either in
 * memory or as a file, and adds helpers that inspect, damage or copy such files. A sample database
 * also gets its retirement months filled, the same way for both forms. Each file helper opens its
 * own connection and closes it on return.
 */
#include "testdb.h"

#include "data/engine/dbfile.h"
#include "data/retirementrule.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace testdb {

namespace {

QString readSource(const QString& name)
{
    // ROSTER_SOURCE_DIR must be defined at build time; an unreadable file throws FileError instead
    // of yielding empty SQL.
    QFile file(QStringLiteral(ROSTER_SOURCE_DIR "/install/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(QStringLiteral("cannot read %1").arg(file.fileName()));
    }
    return QString::fromUtf8(file.readAll());
}

QStringList scripts(const QString& rows, bool withSample)
{
    // The schema comes first because the sample and the rows insert into the tables it creates;
    // empty rows add no script.
    QStringList result{schemaSql()};
    if (withSample) {
        result << sampleSql();
    }
    if (!rows.isEmpty()) {
        result << rows;
    }
    return result;
}

} // namespace

QString schemaSql()
{
    return readSource(QStringLiteral("schema.sql"));
}

QString sampleSql()
{
    return readSource(QStringLiteral("sample.sql"));
}

std::unique_ptr<engine::Database> memory(const QString& rows, bool withSample)
{
    auto db = std::make_unique<engine::Database>();
    // The scripts run as one newline-joined text here, while the file form passes them as a list.
    db->openMemory(scripts(rows, withSample).join(u'\n'));
    if (withSample) {
        retirementrule::fillAll(*db); // as roster-cli create-db gives the sample its months
    }
    return db;
}

TempFile::TempFile(const QString& rows, bool withSample)
{
    // `m_dir` is created before this body runs, so the file lands in a folder that goes with the
    // object.
    m_path = QDir(m_dir.path()).filePath(QStringLiteral("roster5.dat"));
    engine::createDatabaseFile(m_path, scripts(rows, withSample));
    if (withSample) {
        engine::Database db;
        db.open(m_path);
        // This connection closes at the end of the block, before the test opens the file.
        retirementrule::fillAll(db); // as roster-cli create-db gives the sample its months
    }
}

void makeDatabase(const QString& path, const QString& rows)
{
    TempFile made(rows);
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    QFile::remove(path);
    QVERIFY(QFile::copy(made.path(), path));
}

int rootPage(const QString& path, const QString& name)
{
    engine::Database db;
    db.open(path);
    return db.selectValue(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?1"), {name}).toInt();
}

void damagePage(const QString& path, int page)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        throw FileError(QStringLiteral("cannot open %1").arg(path));
    }
    const QByteArray header = file.read(100);
    // The page size is stored big-endian in bytes 16 and 17, and the value 1 stands for 65536.
    int pageSize = (quint8(header[16]) << 8) | quint8(header[17]);
    if (pageSize == 1) {
        pageSize = 65536;
    }
    // Pages count from 1, so with 4096-byte pages, page 3 starts at offset 8192.
    file.seek(qint64(page - 1) * pageSize);
    file.write(QByteArray(pageSize, char(0xA5)));
    // Bytes 24..27: the change counter every connection compares before it trusts its cache.
    const quint32 counter =
        (quint8(header[24]) << 24 | quint8(header[25]) << 16 | quint8(header[26]) << 8 | quint8(header[27])) + 1;
    // The counter goes back big-endian, so it wraps to zero after its highest value.
    const char bytes[4] = {char(counter >> 24), char(counter >> 16), char(counter >> 8), char(counter)};
    file.seek(24);
    file.write(bytes, 4);
}

QStringList personIds(const QString& path)
{
    engine::Database db;
    db.open(path);
    QStringList ids;
    for (const QVariantList& row : db.selectRows(QStringLiteral("SELECT ID FROM person ORDER BY rowid"))) {
        ids << row.value(0).toString();
    }
    return ids;
}

void moveToPerson(engine::Dataset& persons, const QString& id)
{
    for (int row = 0; row < persons.rowCount(); ++row) {
        // The first row with a matching ID wins.
        if (persons.peek(row, persons.fieldIndex(QStringLiteral("ID"))).toString() == id) {
            persons.moveTo(row);
            return;
        }
    }
    // QFAIL returns from this helper only, and the failure is recorded for the running test.
    QFAIL(qPrintable("no person " + id));
}

} // namespace testdb
