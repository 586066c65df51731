// Moving an archive between the file and a server: the sample there and back with every table
// equal, an impossible date kept as it was stored, a difference after the copy found, named and
// rolled back, the server read in one snapshot, and roster-cli migrate's refusals and exit codes.
#include "data/databasefile.h"
#include "data/engine/archivecopy.h"
#include "data/engine/database.h"
#include "data/engine/statement.h"
#include "data/installationlock.h"
#include "data/photofiles.h"
#include "data/schema.h"
#include "data/schemaversion.h"
#include "support/clirun.h"
#include "support/foreignlock.h"
#include "support/pgserver.h"
#include "support/testdb.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using engine::Database;
using engine::DbError;
using engine::Statement;

namespace {

// Builds the server form of the archive schema once, from the SQLite schema text, and keeps it in
// a function-local static so every test walks the same list of tables when it compares checksums.
const engine::ServerSchema& archiveSchema()
{
    static const engine::ServerSchema schema = engine::ServerSchema::fromSqlite(schemaSql());
    return schema;
}

// Opens a connection to a server database rather than a file, because setServer is called before
// open; the caller owns the connection and it closes when the unique_ptr goes.
std::unique_ptr<Database> connectTo(const QString& conninfo)
{
    auto db = std::make_unique<Database>();
    db->setServer(conninfo);
    db->open();
    return db;
}

/// Values a copy could lose: an impossible date an older program stored, NULL beside an empty
/// text, a picture, a rowid gap (the deleted person), a whole number and a yes/no.
const char* awkwardRows = "INSERT INTO person(ID, name, birth, comments, picture) "
                          "VALUES ('X001', '错日', '2023-02-30', '', x'00ff0010');"
                          "INSERT INTO person(ID, name, comments) VALUES ('X002', '删除', NULL);"
                          "DELETE FROM person WHERE ID = 'X002';"
                          "INSERT INTO person(ID, name, comments) VALUES ('X003', '空备注', NULL);";

// Puts the rowid first and orders by it, so two databases compare equal only when every row keeps
// its rowid, including the gap the deleted person X002 leaves between X001 and X003.
QList<QVariantList> rowsOf(Database& db, const QString& table)
{
    Statement read(db, QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(table));
    return read.readAll().rows;
}

// Encodes a 40 by 50 image filled with one colour as JPEG in memory; different colours give
// different bytes, so each photo can be told apart after a round trip.
QByteArray jpegBytes(Qt::GlobalColor colour)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// A failed QVERIFY or QCOMPARE returns from this helper only, so the calling test goes on and the
// failure is reported when the test ends.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Returns an empty array when the file cannot be opened, so a missing file never equals the
// non-empty JPEG bytes it is compared with.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Trimmed so the text returned with the value does not affect comparisons; a query with several
// rows comes back one value per line, as the "f\nt" comparison below relies on.
QString serverValue(const QString& conninfo, const QString& sql)
{
    return PgServer::shared().runSql(conninfo, sql).trimmed();
}

} // namespace

// Each slot is one test case; a slot ending in _data supplies the rows that QFETCH reads in the
// slot of the same name.
class TestMigrate : public QObject
{
    Q_OBJECT

private slots:
    void theSampleGoesToTheServerAndBackUnchanged();
    void theChecksumTellsValuesApart_data();
    void theChecksumTellsValuesApart();
    void aDifferenceAfterTheCopyIsNamedAndRolledBack_data();
    void aDifferenceAfterTheCopyIsNamedAndRolledBack();
    void theServerIsReadInOneSnapshot();
    void migrateCommandExitCodes();
    void photosGoToTheServerAndComeBackByteEqual();
};

void TestMigrate::theSampleGoesToTheServerAndBackUnchanged()
{
    const auto file = testdb::memory(QString::fromLatin1(awkwardRows), true);
    // Each test gets a new server database, so tables left by one test are never seen by another.
    const QString conninfo = PgServer::shared().newDatabase();
    dbfile::migrateToServer(*file, conninfo);

    // The impossible date is on the server as it was stored, and new rows follow the copied rowids.
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT birth FROM person WHERE id = 'X001'")),
             QStringLiteral("2023-02-30"));
    // X001 was stored with an empty comment and X003 with NULL; ordered by id, the result f then t
    // shows that the two stay distinct on the server.
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT comments IS NULL FROM person WHERE id IN ('X001', 'X003') "
                                                  "ORDER BY id")),
             QStringLiteral("f\nt"));
    const auto server = connectTo(conninfo);
    // If the file's largest person rowid is, say, 57, the server's next insert must get 58, which
    // shows that the server's rowid sequence was moved past the copied rows.
    const qint64 largest = file->selectValue(QStringLiteral("SELECT max(rowid) FROM person")).toLongLong();
    Statement insert(*server, QStringLiteral("INSERT INTO person(id, name) VALUES ('NEW1', '新人') RETURNING rowid"));
    QVERIFY(insert.step());
    QCOMPARE(insert.int64(0), largest + 1);
    insert.reset();
    // The extra row is removed again, so that the archive read back must match the file table for
    // table.
    server->executeScript(QStringLiteral("DELETE FROM person WHERE id = 'NEW1'"));

    QTemporaryDir folder;
    const QString back = folder.filePath(QStringLiteral("back.dat"));
    const dbfile::Check check = dbfile::migrateFromServer(conninfo, back).check;
    QVERIFY(check.sound());
    QCOMPARE(check.version, schemaversion::current());
    // Only the target file is left in the folder, with no temporary or side file beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("back.dat")});

    Database copy;
    copy.open(back);
    // Both the checksum and the full rows are compared for every table, so the checksum is also
    // shown to agree whenever the data is equal.
    for (const engine::ServerSchema::Table& table : archiveSchema().tables) {
        QVERIFY2(engine::tableSum(copy, table) == engine::tableSum(*file, table), qPrintable(table.name));
        QCOMPARE(rowsOf(copy, table.name), rowsOf(*file, table.name));
    }
    // Guards against a pass where both sides are simply empty.
    QVERIFY(!rowsOf(copy, QStringLiteral("person")).isEmpty());
    QCOMPARE(copy.selectValue(QStringLiteral("SELECT birth FROM person WHERE ID = 'X001'")).toString(),
             QStringLiteral("2023-02-30"));
}

// Each row gives two values for the same columns that a careless copy or checksum could confuse;
// the checksum must tell them apart.
void TestMigrate::theChecksumTellsValuesApart_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    QTest::newRow("NULL and an empty text") << "comments"
                                            << "NULL"
                                            << "''";
    // The picture column keeps any kind as it is given.
    QTest::newRow("a number and its text") << "picture"
                                           << "1"
                                           << "'1'";
    QTest::newRow("a text and its bytes") << "picture"
                                          << "'ab'"
                                          << "x'6162'";
    // Both pairs join to "abc", so a sum that only concatenated the values without marking where
    // each column ends would give the same result.
    QTest::newRow("values moved between columns") << "folk, addr"
                                                  << "'a', 'bc'"
                                                  << "'ab', 'c'";
}

void TestMigrate::theChecksumTellsValuesApart()
{
    QFETCH(QString, columns);
    QFETCH(QString, one);
    QFETCH(QString, other);
    // Builds a new in-memory archive holding one person with the given values, and returns that
    // table's sum; the empty TableSum is returned only if the schema has no person table.
    const auto sumWith = [&](const QString& values) {
        const auto db = testdb::memory(
            QStringLiteral("INSERT INTO person(ID, name, %1) VALUES ('A001', '张三', %2);").arg(columns, values));
        for (const engine::ServerSchema::Table& table : archiveSchema().tables) {
            if (table.name == u"person") {
                return engine::tableSum(*db, table);
            }
        }
        return engine::TableSum{};
    };
    const engine::TableSum first = sumWith(one);
    // One row shows that the insert really ran, so the comparisons below are not between two empty
    // tables.
    QCOMPARE(first.rows, qint64(1));
    QVERIFY(first != sumWith(other));
    // The same values give the same sum again, so the inequality above comes from the values and
    // not from randomness in the sum.
    QVERIFY(first == sumWith(one));
}

void TestMigrate::aDifferenceAfterTheCopyIsNamedAndRolledBack_data()
{
    QTest::addColumn<bool>("toServer");
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("said");
    // This statement changes the family row with the smallest rowid by appending a dot, which
    // keeps the row count and alters the content; the next one deletes the notepad row with the
    // largest rowid, which alters the count.
    const QString changed = QStringLiteral("UPDATE family SET name = name || '.' WHERE rowid = (SELECT min(rowid) "
                                           "FROM family)");
    const QString lost = QStringLiteral("DELETE FROM notepad WHERE rowid = (SELECT max(rowid) FROM notepad)");
    // The expected message names the table and says whether the contents or the row count differ.
    QTest::newRow("a value changed on the server") << true << changed << "表 family 复制后内容不一致";
    QTest::newRow("a row lost on the server") << true << lost << "表 notepad 复制后行数不一致";
    QTest::newRow("a value changed in the file") << false << changed << "表 family 复制后内容不一致";
    QTest::newRow("a row lost in the file") << false << lost << "表 notepad 复制后行数不一致";
}

void TestMigrate::aDifferenceAfterTheCopyIsNamedAndRolledBack()
{
    QFETCH(bool, toServer);
    QFETCH(QString, spoil);
    QFETCH(QString, said);
    const auto file = testdb::memory(QString::fromLatin1(awkwardRows), true);
    // The lost-row case needs at least one notepad row; otherwise the delete removes nothing and
    // the spoilt copy would pass the check.
    QVERIFY(file->selectValue(QStringLiteral("SELECT count(*) FROM notepad")).toLongLong() > 0);
    const QString conninfo = PgServer::shared().newDatabase();
    // The hook is handed the target database and runs after the rows are copied, before they are
    // compared with the source.
    const auto spoilIt = [&](Database& to) { to.executeScript(spoil); };
    QTemporaryDir folder;
    const QString back = folder.filePath(QStringLiteral("back.dat"));
    try {
        if (toServer) {
            dbfile::migrateToServer(*file, conninfo, spoilIt);
        } else {
            // The copy to the server is clean here, so that only the file written on the way back
            // is spoilt.
            dbfile::migrateToServer(*file, conninfo);
            dbfile::migrateFromServer(conninfo, back, spoilIt);
        }
        // Reached only when no DbError was thrown, which means the difference went unnoticed.
        QFAIL("the spoilt copy was accepted");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(said), qPrintable(e.message()));
    }
    // Rollback leaves no public table on the server, or no file in the target folder.
    if (toServer) {
        QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")),
                 QStringLiteral("0"));
    } else {
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList());
    }
}

void TestMigrate::theServerIsReadInOneSnapshot()
{
    const auto file = testdb::memory({}, true);
    const QString conninfo = PgServer::shared().newDatabase();
    dbfile::migrateToServer(*file, conninfo);
    // A clerk adds a person and a note while the copy runs, after the copier has read the tables:
    // the copy is the archive as it was at its first read, and it still checks out.
    const auto clerk = [&](Database&) {
        // runSql goes through a connection of its own, so the inserts commit outside the copier's
        // transaction.
        PgServer::shared().runSql(conninfo, QStringLiteral("INSERT INTO person(id, name) VALUES ('LATE', '后来');"
                                                           "INSERT INTO notepad(caption) VALUES ('后来');"));
    };
    QTemporaryDir folder;
    const QString back = folder.filePath(QStringLiteral("back.dat"));
    dbfile::migrateFromServer(conninfo, back, clerk);
    // The row is on the server but not in the copy, so the copy came from the snapshot taken
    // before the hook ran.
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM person WHERE id = 'LATE'")),
             QStringLiteral("1"));
    Database copy;
    copy.open(back);
    QCOMPARE(copy.selectValue(QStringLiteral("SELECT count(*) FROM person WHERE ID = 'LATE'")).toLongLong(), qint64(0));
    // The notepad count equals the file's, so the note the clerk added is left out as well.
    QCOMPARE(copy.selectValue(QStringLiteral("SELECT count(*) FROM notepad")),
             file->selectValue(QStringLiteral("SELECT count(*) FROM notepad")));
}

void TestMigrate::migrateCommandExitCodes()
{
    // An installation on disk, with its folder used as --home below.
    const testdb::TempFile installation(QString::fromLatin1(awkwardRows), true);
    const QString home = installation.folder();
    const QString conninfo = PgServer::shared().newDatabase();

    // Each of these three is a malformed command line, with a missing value, --from without a
    // target, or an option migrate does not take, and each gives exit code 2.
    QCOMPARE(clirun::run({"migrate", "--to"}).exitCode, 2);
    QCOMPARE(clirun::run({"migrate", "--from", conninfo}).exitCode, 2);
    QCOMPARE(clirun::run({"migrate", "--to", conninfo, "--where", home}).exitCode, 2);
    {
        // The lock is held as another running program would hold it; while it is held, migrate
        // refuses with exit code 3.
        ForeignLock program(InstallationLock::lockFileFor(installation.path()));
        QVERIFY(program.locked());
        QCOMPARE(clirun::run({"migrate", "--to", conninfo, "--home", home}).exitCode, 3);
    }
    // The refused run created nothing on the server.
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'")),
             QStringLiteral("0"));

    const clirun::Result moved = clirun::run({"migrate", "--to", conninfo, "--home", home});
    QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT birth FROM person WHERE id = 'X001'")),
             QStringLiteral("2023-02-30"));
    // A second run finds the archive there and changes nothing.
    const clirun::Result again = clirun::run({"migrate", "--to", conninfo, "--home", home});
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.err.contains(QStringLiteral("已有表")), qPrintable(again.err));

    QTemporaryDir folder;
    const QString back = folder.filePath(QStringLiteral("back.dat"));
    const clirun::Result fetched = clirun::run({"migrate", "--from", conninfo, "--to", back});
    QVERIFY2(fetched.exitCode == 0, qPrintable(fetched.err));
    // The person ids written back to the new file match the installation's.
    QCOMPARE(testdb::personIds(back), testdb::personIds(installation.path()));
    const clirun::Result existing = clirun::run({"migrate", "--from", conninfo, "--to", back});
    // An existing target file is refused with exit code 1 and is not overwritten.
    QCOMPARE(existing.exitCode, 1);
    QVERIFY2(existing.err.contains(QStringLiteral("已存在")), qPrintable(existing.err));
}

void TestMigrate::photosGoToTheServerAndComeBackByteEqual()
{
    const testdb::TempFile installation({}, true);
    const QStringList ids = testdb::personIds(installation.path());
    // The test uses five people: ids[0] to ids[4].
    QVERIFY(ids.size() >= 5);
    // A picture kept in the row, as an installation in database mode keeps it.
    const QByteArray inRow = jpegBytes(Qt::green);
    {
        Database file;
        file.open(installation.path());
        // ids[4] gets a picture inside its row and also a photo file below, so that file must be
        // refused.
        Statement store(file, QStringLiteral("UPDATE person SET picture = ?1 WHERE ID = ?2"));
        store.bind(1, inRow);
        store.bind(2, ids[4]);
        QCOMPARE(store.run(), 1);
    }
    const QDir photos(installation.folder() + QStringLiteral("/photo"));
    QVERIFY(photos.mkpath(QStringLiteral(".")));
    const QByteArray first = jpegBytes(Qt::red);
    const QByteArray second = jpegBytes(Qt::blue);
    writeFile(photos.filePath(ids[0] + QStringLiteral(".jpg")), first);
    writeFile(photos.filePath(ids[1] + QStringLiteral(".jpg")), second);
    writeFile(photos.filePath(ids[2] + QStringLiteral(".jpg")), "no picture at all");
    QFile huge(photos.filePath(ids[3] + QStringLiteral(".jpg")));
    // resize fills the file to one byte over photofiles::largestPhoto, which tests the exact
    // limit.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(photofiles::largestPhoto + 1));
    huge.close();
    writeFile(photos.filePath(QStringLiteral("NOBODY.jpg")), first);
    // Of the six files, only ids[0] and ids[1] qualify, which gives the count of two checked
    // below.
    writeFile(photos.filePath(ids[4] + QStringLiteral(".jpg")), second);

    const QString conninfo = PgServer::shared().newDatabase();
    const clirun::Result moved = clirun::run({"migrate", "--to", conninfo, "--home", installation.folder()});
    QVERIFY2(moved.exitCode == 0, qPrintable(moved.err));
    QVERIFY2(moved.out.contains(QStringLiteral("迁移照片 2 张")), qPrintable(moved.out));
    // Every photo file left out is named with its reason.
    for (const QString& said : {QStringLiteral("photo/%1.jpg：不是可以读取的图片").arg(ids[2]),
                                QStringLiteral("photo/%1.jpg：照片文件大于 16 MB").arg(ids[3]),
                                QStringLiteral("photo/NOBODY.jpg：不属于任何人员"),
                                QStringLiteral("photo/%1.jpg：档案中已有这个人的照片").arg(ids[4])}) {
        QVERIFY2(moved.err.contains(said), qPrintable(moved.err));
    }
    // coalesce turns a NULL picture into an empty string, so a person without a picture compares
    // equal to QString().
    const QString hexOf = QStringLiteral("SELECT coalesce(encode(picture, 'hex'), '') FROM person WHERE id = '%1'");
    QCOMPARE(serverValue(conninfo, hexOf.arg(ids[0])), QString::fromLatin1(first.toHex()));
    QCOMPARE(serverValue(conninfo, hexOf.arg(ids[1])), QString::fromLatin1(second.toHex()));
    QCOMPARE(serverValue(conninfo, hexOf.arg(ids[2])), QString());
    // The picture in the row wins over ids[4]'s file.
    QCOMPARE(serverValue(conninfo, hexOf.arg(ids[4])), QString::fromLatin1(inRow.toHex()));
    // The photos came in with the archive: no clerk's change is logged for them.
    QCOMPARE(serverValue(conninfo, QStringLiteral("SELECT count(*) FROM changelog")), QStringLiteral("0"));

    QTemporaryDir back;
    const QString target = back.filePath(QStringLiteral("roster5.dat"));
    const clirun::Result fetched = clirun::run({"migrate", "--from", conninfo, "--to", target});
    QVERIFY2(fetched.exitCode == 0, qPrintable(fetched.err));
    // Three files: ids[0] and ids[1] from their copied photos and ids[4] from its in-row picture;
    // ids[2] and ids[3] have no picture to write.
    QVERIFY2(fetched.out.contains(QStringLiteral("写出照片文件 3 个")), qPrintable(fetched.out));
    const QDir written(back.filePath(QStringLiteral("photo")));
    QCOMPARE(written.entryList(QDir::Files),
             (QStringList{ids[0] + QStringLiteral(".jpg"), ids[1] + QStringLiteral(".jpg"),
                          ids[4] + QStringLiteral(".jpg")}));
    // The picture that was kept in the row comes back as a file with exactly the same bytes.
    QCOMPARE(fileBytes(written.filePath(ids[4] + QStringLiteral(".jpg"))), inRow);
    QCOMPARE(fileBytes(written.filePath(ids[0] + QStringLiteral(".jpg"))), first);
    QCOMPARE(fileBytes(written.filePath(ids[1] + QStringLiteral(".jpg"))), second);
}

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestMigrate)
#include "test_migrate.moc"
