/*
 * Checks schema versioning of the roster database file. A file built from the pre-version schema
 * fixture and filled with the sample data serves as a version-0 file. That file is upgraded step
 * by step through the steps list, opened through the data module, restored into a current file,
 * and run through the command-line tool; an upgrade must first leave a copy of the old file beside
 * it. Newer versions, and files whose copy cannot be made, are refused with the file left as it
 * was. paths::setAppPath is global state that the fixture and several slots set before opening
 * anything.
 */
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/dbfile.h"
#include "data/schemaversion.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// The schema as it was before versions were counted: every file made until then reads version 0.
QString version0Schema()
{
    // The fixture path is fixed at compile time from ROSTER_SOURCE_DIR, so it is read from the
    // source tree. A missing file throws FileError and fails the slot rather than giving an empty
    // schema.
    QFile file(QStringLiteral(ROSTER_SOURCE_DIR "/tests/data/fixtures/schema-v0.sql"));
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(QStringLiteral("cannot read %1").arg(file.fileName()));
    }
    return QString::fromUtf8(file.readAll());
}

/// A version-0 installation: roster5.dat of the old schema with the sample's persons and contacts.
struct Version0
{
    // dir is declared before path, so it is constructed first and dir.path() is usable here. The
    // file is made from the old schema first, then from the sample SQL.
    Version0()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("roster5.dat"));
        engine::createDatabaseFile(path, {version0Schema(), testdb::sampleSql()});
        // Points the application path at the temporary folder for the code under test.
        paths::setAppPath(dir.path());
    }
    // The folder and everything in it are removed when a Version0 goes out of scope.
    QTemporaryDir dir;
    QString path;
};

// Opens its own connection for each query and closes it on return, so each check reads what is on
// disk.
QVariant valueOf(const QString& path, const QString& sql)
{
    engine::Database db;
    db.open(path);
    return db.selectValue(sql);
}

// Overwrites SQLite's user_version field, which these slots read back through
// engine::schemaVersion, without touching any table.
void setVersion(const QString& path, int version)
{
    engine::Database db;
    db.open(path);
    db.executeScript(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

} // namespace

/// The schema's versions: the upgrade of older files at opening, the refusal of newer ones and of
/// files that cannot be backed up first, and the checks against a file's own version.
class TestSchemaVersion : public QObject
{
    Q_OBJECT

private slots:
    void newestSchemaIsTheCurrentVersion();
    void eachStepUpgradesAVersion0File_data();
    void eachStepUpgradesAVersion0File();
    void openingUpgradesAfterACheckedCopy();
    void newerFileIsRefusedNamingBothVersions();
    void fileThatCannotBeBackedUpIsNeitherUpgradedNorOpened();
    void checkHoldsAFileToItsOwnVersion();
    void restoreUpgradesAnOlderFile();
    void cliUpgradesAndReportsTheVersion();
    void cliRefusesWhenTheCopyFails();
};

void TestSchemaVersion::newestSchemaIsTheCurrentVersion()
{
    testdb::TempFile file;
    QCOMPARE(engine::schemaVersion(file.path()), schemaversion::current());
    const dbfile::Check check = dbfile::check(file.path());
    QVERIFY2(check.sound(), qPrintable(check.problems.join(u'\n')));
}

void TestSchemaVersion::eachStepUpgradesAVersion0File_data()
{
    QTest::addColumn<int>("target");
    // One row per target version from 1 to current(); version 0 needs no step.
    for (int version = 1; version <= schemaversion::current(); ++version) {
        QTest::addRow("to version %d", version) << version;
    }
}

void TestSchemaVersion::eachStepUpgradesAVersion0File()
{
    QFETCH(int, target);
    Version0 old;
    {
        engine::Database db;
        db.open(old.path);
        // All steps and the version stamp are committed together, and nothing is committed if a
        // step throws first.
        engine::Transaction transaction(db);
        for (int i = 0; i < target; ++i) {
            // steps()[i] takes a file from version i to i + 1, so running target steps leads to
            // version target.
            db.executeScript(schemaversion::steps()[i].sql);
            // The schema is reloaded before fill so that fill sees the columns the script just
            // added. fill is optional and skipped when empty.
            db.reloadSchema();
            if (schemaversion::steps()[i].fill) {
                schemaversion::steps()[i].fill(db);
            }
        }
        db.executeScript(QStringLiteral("PRAGMA user_version = %1;").arg(target));
        transaction.commit();
    }
    // The file now holds exactly what its version requires, with every row kept.
    const engine::FileCheck check = engine::checkDatabaseFile(old.path, &schemaversion::requiredFor);
    QVERIFY2(check.sound(), qPrintable(check.problems.join(u'\n')));
    QCOMPARE(check.version, target);
    QCOMPARE(check.persons, 20);
    if (target >= 1) {
        QCOMPARE(valueOf(old.path, "SELECT count(*) FROM person WHERE namekey IS NULL OR namekey = ''").toInt(), 0);
        // The version-1 step fills the name key from the name, here 陈静 to chen jing.
        QCOMPARE(valueOf(old.path, "SELECT namekey FROM person WHERE name = '陈静'").toString(), "chen jing");
        QCOMPARE(valueOf(old.path, "SELECT count(*) FROM addrbook WHERE namekey IS NULL").toInt(), 0);
    }
    if (target >= 2) {
        // The retirement month of every person is computed by the upgrade: a man's from his birth,
        // nothing for a woman whose category is not known yet.
        QCOMPARE(valueOf(old.path, "SELECT retiremonth FROM person WHERE ID = 'A001'").toString(), "2029-01");
        QCOMPARE(valueOf(old.path, "SELECT retiremonth FROM person WHERE ID = 'A009'").toString(), "2025-12");
        QVERIFY(valueOf(old.path, "SELECT retiremonth FROM person WHERE ID = 'A018'").isNull());
    }
    if (target == schemaversion::current()) {
        // An upgraded file is indexed as a new one: the lists' first rows come from these indexes.
        const auto indexes = [](const QString& path) {
            engine::Database db;
            db.open(path);
            QStringList names;
            for (const QVariantList& row : db.selectRows(QStringLiteral(
                     "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"))) {
                names << row.first().toString();
            }
            return names;
        };
        testdb::TempFile fresh;
        QCOMPARE(indexes(old.path), indexes(fresh.path()));
        QVERIFY(indexes(old.path).contains(QStringLiteral("person_status_id")));
    }
}

// Opening through the data module upgrades the file to current() and fills derived columns, here
// the initials cj of 陈静.
void TestSchemaVersion::openingUpgradesAfterACheckedCopy()
{
    Version0 old;
    ScriptedInteraction ui;
    Tdm dm(ui);
    dm.db->setFileName(old.path);
    dm.db->open();
    QCOMPARE(engine::schemaVersion(old.path), schemaversion::current());
    QCOMPARE(dm.db->selectValue("SELECT nameinitials FROM person WHERE name = '陈静'").toString(), "cj");
    // The file as it was, kept beside it and sound by its own version.
    const QString copy = dbfile::beforeUpgradeCopyOf(old.path);
    // The copy still reads version 0 and passes the check against that version, with all 20
    // persons.
    QCOMPARE(engine::schemaVersion(copy), 0);
    const dbfile::Check kept = dbfile::check(copy);
    QVERIFY2(kept.sound(), qPrintable(kept.problems.join(u'\n')));
    QCOMPARE(kept.persons, 20);
}

void TestSchemaVersion::newerFileIsRefusedNamingBothVersions()
{
    testdb::TempFile file;
    // One past current() is the nearest newer version.
    const int newer = schemaversion::current() + 1;
    setVersion(file.path(), newer);
    paths::setAppPath(file.folder());
    ScriptedInteraction ui;
    Tdm dm(ui);
    dm.db->setFileName(file.path());
    try {
        dm.db->open();
        QFAIL("a newer file was opened");
    } catch (const dbfile::NewerSchema& e) {
        QVERIFY2(e.message().contains(QString::number(newer)) &&
                     e.message().contains(QStringLiteral("本程序的结构版本 %1").arg(schemaversion::current())),
                 qPrintable(e.message()));
    }
    // After the refusal nothing is open, the version is untouched and no before-upgrade copy
    // exists.
    QVERIFY(!dm.db->isOpen());
    QCOMPARE(engine::schemaVersion(file.path()), newer);
    QVERIFY(!QFile::exists(dbfile::beforeUpgradeCopyOf(file.path())));
    // Nor is it taken as sound by a restore or a backup.
    QVERIFY(!dbfile::check(file.path()).sound());
    // roster-cli check names it newer, not damaged.
    const clirun::Result checked = clirun::run({"check", "--home", file.folder()});
    // The command exits 1, and its error carries NewerSchema::describe of the version rather than
    // the damaged-file wording.
    QCOMPARE(checked.exitCode, 1);
    QVERIFY2(checked.err.contains(dbfile::NewerSchema::describe(newer)) &&
                 !checked.err.contains(QStringLiteral("已损坏")),
             qPrintable(checked.err));
}

void TestSchemaVersion::fileThatCannotBeBackedUpIsNeitherUpgradedNorOpened()
{
    Version0 old;
    // A folder in the copy's place: the copy cannot take its name.
    const QString copy = dbfile::beforeUpgradeCopyOf(old.path);
    // A directory with a child at the copy's path means no copy can be written under that name.
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/inside")));
    ScriptedInteraction ui;
    Tdm dm(ui);
    dm.db->setFileName(old.path);
    try {
        dm.db->open();
        QFAIL("a file that could not be backed up was opened");
    } catch (const FileError& e) {
        // The error names the copy path with native separators and says the file was not upgraded.
        QVERIFY2(e.message().contains(QDir::toNativeSeparators(copy)), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("没有升级")), qPrintable(e.message()));
    }
    QVERIFY(!dm.db->isOpen());
    // The file keeps version 0: no step runs without the copy.
    QCOMPARE(engine::schemaVersion(old.path), 0);
}

void TestSchemaVersion::checkHoldsAFileToItsOwnVersion()
{
    Version0 old;
    const dbfile::Check sound = dbfile::check(old.path);
    QVERIFY2(sound.sound(), qPrintable(sound.problems.join(u'\n')));
    QCOMPARE(sound.version, 0);
    // A file that claims the newest version but lacks its columns is refused and they are named.
    setVersion(old.path, schemaversion::current());
    const dbfile::Check lacking = dbfile::check(old.path);
    QVERIFY(!lacking.sound());
    QVERIFY2(lacking.missingText().contains(QStringLiteral("namekey")), qPrintable(lacking.missingText()));
}

void TestSchemaVersion::restoreUpgradesAnOlderFile()
{
    Version0 old;
    // The current file starts with one extra person, Z001. The count of 20 after the restore shows
    // that row is gone.
    testdb::TempFile current(QStringLiteral("INSERT INTO person(ID,name) VALUES('Z001','赵一');"));
    paths::setAppPath(current.folder());
    engine::Database db;
    db.setFileName(current.path());
    // restoreDatabase reports the source's own version, 0. The file at current.path() ends at
    // current(), with every name key filled.
    const dbfile::Check restored = dbfile::restoreDatabase(db, old.path);
    QCOMPARE(restored.version, 0);
    QCOMPARE(engine::schemaVersion(current.path()), schemaversion::current());
    QCOMPARE(valueOf(current.path(), "SELECT count(*) FROM person WHERE namekey IS NULL").toInt(), 0);
    QCOMPARE(valueOf(current.path(), "SELECT count(*) FROM person").toInt(), 20);
}

void TestSchemaVersion::cliUpgradesAndReportsTheVersion()
{
    Version0 old;
    // A version-0 file passes check, which exits 0 and reports that version.
    const clirun::Result before = clirun::run({"check", "--home", old.dir.path()});
    QCOMPARE(before.exitCode, 0);
    QVERIFY2(before.out.contains(QStringLiteral("结构版本 0")), qPrintable(before.out));
    const clirun::Result upgrade = clirun::run({"upgrade", "--home", old.dir.path()});
    QCOMPARE(upgrade.exitCode, 0);
    // upgrade prints the path of the copy it made.
    QVERIFY2(upgrade.out.contains(dbfile::beforeUpgradeCopyOf(old.path)), qPrintable(upgrade.out));
    const clirun::Result after = clirun::run({"check", "--home", old.dir.path()});
    QVERIFY2(after.out.contains(QStringLiteral("结构版本 %1").arg(schemaversion::current())), qPrintable(after.out));
    // A second upgrade, on a file already at current(), still exits 0.
    QCOMPARE(clirun::run({"upgrade", "--home", old.dir.path()}).exitCode, 0);
}

void TestSchemaVersion::cliRefusesWhenTheCopyFails()
{
    Version0 old;
    const QString copy = dbfile::beforeUpgradeCopyOf(old.path);
    QVERIFY(QDir().mkpath(copy + QStringLiteral("/inside")));
    // The copy is blocked as before. The sql command, given its statement as input, exits 1
    // without printing anything, and the file stays at version 0.
    const clirun::Result r = clirun::run({"sql", "-", "--home", old.dir.path()}, "SELECT ID FROM person");
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(copy), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(engine::schemaVersion(old.path), 0);
    // With a newer version stamped, upgrade must refuse and exit 1.
    setVersion(old.path, schemaversion::current() + 1);
    const clirun::Result newer = clirun::run({"upgrade", "--home", old.dir.path()});
    QCOMPARE(newer.exitCode, 1);
    QVERIFY2(newer.err.contains(QStringLiteral("比本程序的结构版本")), qPrintable(newer.err));
}

QTEST_GUILESS_MAIN(TestSchemaVersion)
#include "test_schemaversion.moc"
