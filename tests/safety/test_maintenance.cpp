/*
 * Tests compaction and repair of the database file through the data module Tdm, the main window's
 * commands and roster-cli. Before each test, init builds a scripted interaction, a temporary
 * database of 400 persons from manyPersons, the application folder pointing at that database and
 * an open administrator connection; cleanup tears them down. The scripted interaction records
 * every message, so each test compares those texts and then checks the file's bytes, the
 * connection and the rows left. Pages to damage are found through SQLite's dbstat table with
 * middleLeaf.
 */
#include "app/safetycommands.h"
#include "app/tmainform.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

/// 400 persons with long remarks, so that the person table spans many pages, and a few rows in
/// the detail tables.
QString manyPersons()
{
    // The recursive CTE counts x from 1 to 400, so the IDs run P0001 to P0400. hex(zeroblob(300))
    // is 600 zeros; replacing each "00" gives 300 copies of the two-character word, and substr
    // keeps the first 300 characters. The family and redeployments rows for P0001 and P0002 are
    // checked after repair to show the detail tables survive.
    QString sql = "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 400) "
                  "INSERT INTO person(ID,name,status,comments) SELECT printf('P%04d', x), '人员' || x, 1, "
                  "substr(replace(hex(zeroblob(300)), '00', '备注'), 1, 300) FROM n;"
                  "INSERT INTO family(id,name) VALUES ('P0001','妻'),('P0002','子');"
                  "INSERT INTO redeployments(person_id,category) VALUES ('P0001','部门调动');";
    return sql;
}

/// A leaf page of a table or index, with the number of cells on it: the middle one of its b-tree,
/// or the first (rows inserted in order fill the leaves in page order).
QPair<int, int> middleLeaf(const QString& path, const QString& name, bool first = false)
{
    // A separate connection to the file, so this works while the data module's connection is
    // closed.
    engine::Database db;
    db.open(path);
    const auto rows = db.selectRows(
        QString("SELECT pageno, ncell FROM dbstat WHERE name = \"%1\" AND pagetype = \"leaf\" ORDER BY pageno")
            .arg(name));
    // No leaf page for the name, for example an unknown table: page 0 is returned, which the
    // callers treat as no page.
    if (rows.isEmpty()) {
        return {0, 0};
    }
    // Leaves are sorted by page number, so size/2 picks the middle one; with 9 leaves that is
    // index 4, the fifth.
    const QVariantList& row = rows.at(first ? 0 : rows.size() / 2);
    return {row.value(0).toInt(), row.value(1).toInt()};
}

/// Changes the rowid stored in the last entry of an index page: the page stays readable, the
/// entry points at the wrong row (what REINDEX mends).
void misdirectIndexEntry(const QString& path, int page)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The page size is taken as 4096 and pages are counted from 1, so this is the last byte of the
    // page: page 3 ends at offset 12287.
    file.seek(qint64(page) * 4096 - 1);
    // peek reads without moving the position, so the write below replaces that same byte.
    const char last = file.peek(1).at(0);
    // Only the lowest bit is flipped, so the byte changes while the page's layout stays the same.
    file.write(QByteArray(1, char(last ^ 0x01)));
}

} // namespace

/// Compaction and repair of the database file, through the data module and roster-cli.
class TestMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void compactionKeepsEveryRow();
    void compactionOfADamagedFileChangesNothing();

    void repair_data();
    void repair();
    void repairOfTheOpenDatabaseReopensIt();
    void cancelledChoiceLeavesTheConnectionOpen();
    void namedRepairLeavesTheConnectionAlone();

    void menuEntries_data();
    void menuEntries();

    void cliCheckAndRepair();

private:
    // The path of the temporary database that init created; it is valid only between init and
    // cleanup.
    QString database() const { return m_file->path(); }
    // apppath is set in init to the database's folder, so this names a file beside the database.
    QString home(const QString& name) const { return paths::apppath() + name; }

    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<testdb::TempFile> m_file;
    std::unique_ptr<Tdm> m_dm;
};

void TestMaintenance::init()
{
    // Built first, because the data module is given a reference to it.
    m_ui = std::make_unique<ScriptedInteraction>();
    m_file = std::make_unique<testdb::TempFile>(manyPersons());
    // Set before the data module is created, so home() and the data module both resolve files in
    // the temporary folder.
    paths::setAppPath(m_file->folder());
    m_dm = std::make_unique<Tdm>(*m_ui);
    // Administrator right, so the commands are not refused as they are for a guest in menuEntries.
    m_dm->loginright = "admin";
    m_dm->db->open();
}

void TestMaintenance::cleanup()
{
    // Destroyed first, because it holds a reference to the scripted interaction made in init.
    m_dm.reset();
    m_file.reset();
    m_ui.reset();
}

void TestMaintenance::compactionKeepsEveryRow()
{
    // Double-quoted text that names no column is read by SQLite as a string, so this keeps P0001
    // to P0100 and frees the pages of the other 300 rows, which compaction should give back.
    m_dm->db->execute("DELETE FROM person WHERE ID > \"P0100\"");
    const QStringList ids = testdb::personIds(database());
    const qint64 before = QFileInfo(database()).size();
    // A leftover temp.dat must be cleared by the compaction.
    testfiles::writeBytes(home("temp.dat"), "left by an interrupted compaction");
    // An open query on the connection, which the compaction must close (checked below).
    m_dm->personquery->open();
    m_dm->compactdb();
    QCOMPARE(m_ui->texts(), QStringList{"本地数据库压缩完成！"});
    QVERIFY(m_dm->db->isOpen());
    QVERIFY(!m_dm->personquery->active());
    QVERIFY(!QFile::exists(home("temp.dat")));
    QVERIFY(QFileInfo(database()).size() < before);
    QCOMPARE(testdb::personIds(database()), ids);
    QVERIFY(dbfile::check(database()).sound());
    // No copy of the file is kept beside it when compaction succeeds.
    QCOMPARE(QDir(paths::apppath()).entryList({"*.before-*"}), QStringList());
}

void TestMaintenance::compactionOfADamagedFileChangesNothing()
{
    // The connection is closed so the file can be damaged on disk; the compaction must not reopen
    // it.
    m_dm->db->close();
    testdb::damagePage(database(), middleLeaf(database(), "person").first);
    const QByteArray damaged = testfiles::readBytes(database());
    // The engine's warning about the malformed file is expected and would otherwise fail the test.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("malformed"));
    m_dm->compactdb();
    QCOMPARE(m_ui->texts(), QStringList{"本地数据库压缩出错！"});
    QVERIFY(!m_dm->db->isOpen());
    // A failed compaction leaves every byte of the damaged file as it was.
    QCOMPARE(testfiles::readBytes(database()), damaged);
    QVERIFY(!QFile::exists(home("temp.dat")));
}

void TestMaintenance::repair_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message");
    // With lost = 1 the count lost is the cells of the damaged leaf, worked out in repair; 0 means
    // mended with no row lost.
    QTest::addColumn<int>("lost");      // persons lost: -1 for "the file is unchanged"
    QTest::addColumn<bool>("keptCopy"); // <name>.before-repair made
    QTest::addColumn<int>("how");       // dbfile::Repair, for the files that are mended
    // The enum values are stored as ints; -1 in the how column means the file is not passed to
    // repairFile directly.
    const int sound = int(dbfile::Repair::Sound);
    const int reindexed = int(dbfile::Repair::Reindexed);
    const int salvaged = int(dbfile::Repair::Salvaged);
    QTest::newRow("sound") << "sound"
                           << "本地数据库修复完成！" << -1 << false << sound;
    QTest::newRow("missing") << "missing"
                             << "数据库修复出错！" << -1 << false << -1;
    QTest::newRow("zero bytes") << "empty"
                                << "数据库修复出错！" << -1 << false << -1;
    QTest::newRow("text file") << "text"
                               << "数据库修复出错！" << -1 << false << -1;
    QTest::newRow("a page of person overwritten") << "table page"
                                                  << "本地数据库修复完成！" << 1 << true << salvaged;
    QTest::newRow("the first page of person overwritten") << "first table page"
                                                          << "本地数据库修复完成！" << 1 << true << salvaged;
    QTest::newRow("index entries wrong") << "index entry"
                                         << "本地数据库修复完成！" << 0 << true << reindexed;
    QTest::newRow("an index page overwritten") << "index page"
                                               << "本地数据库修复完成！" << 0 << true << salvaged;
    QTest::newRow("schema page overwritten") << "schema page"
                                             << "数据库修复出错！" << -1 << false << -1;
}

void TestMaintenance::repair()
{
    QFETCH(QString, fixture);
    QFETCH(QString, message);
    QFETCH(int, lost);
    QFETCH(bool, keptCopy);
    QFETCH(int, how);
    // Closed so that the repair works on a copy, and to check it does not reopen the connection.
    m_dm->db->close();
    const QString file = home("damaged.dat");
    QVERIFY(QFile::copy(database(), file));
    // The person IDs are read before any damage, as the reference for what must remain.
    const QStringList ids = testdb::personIds(file);
    int lostRows = 0;
    if (fixture == "missing") {
        QFile::remove(file);
    } else if (fixture == "empty") {
        testfiles::writeBytes(file, {});
    } else if (fixture == "text") {
        testfiles::writeBytes(file, "这不是数据库");
    } else if (fixture == "table page" || fixture == "first table page") {
        // The cell count of the leaf is how many persons this damage takes away.
        const auto leaf = middleLeaf(file, "person", fixture == "first table page");
        lostRows = leaf.second;
        // Page 1 holds the schema, so a table leaf must lie after it, and it must hold rows for
        // the loss to be measured.
        QVERIFY(leaf.first > 1 && lostRows > 0);
        testdb::damagePage(file, leaf.first);
    } else if (fixture == "index entry") {
        // Flips a byte in the family_id index's root page, so an entry points at the wrong row.
        misdirectIndexEntry(file, testdb::rootPage(file, "family_id"));
    } else if (fixture == "index page") {
        testdb::damagePage(file, middleLeaf(file, "person_name").first);
    } else if (fixture == "schema page") {
        testdb::damagePage(file, 1);
    }
    // The damaged bytes, which a failed repair must leave unchanged and a successful one must keep
    // in the .before-repair copy.
    const QByteArray before = testfiles::readBytes(file);
    if (how >= 0) {
        // The same file once more, straight through the service, to see which way it was mended.
        QVERIFY(QFile::copy(file, home("second.dat")));
        // A copy is repaired by the service itself, because repairdb's message does not say
        // whether the file was reindexed or salvaged.
        QCOMPARE(int(dbfile::repairFile(home("second.dat")).how), how);
    }
    if (message != "本地数据库修复完成！") {
        // A failing repair logs warnings whose wording the test does not fix, so any warning is
        // accepted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
    }
    m_dm->repairdb(file);
    if (lost > 0) {
        // The success is followed by what was lost and where the file as it was is kept.
        QCOMPARE(m_ui->texts().size(), 1);
        const QStringList lines = m_ui->lastText().split('\n');
        QCOMPARE(lines.first(), message);
        // The report line counts the rows read: with 400 persons and a lost leaf of 4 cells it
        // reads "person\t396\t…".
        QVERIFY(lines.contains(QString("person\t%1\t有损坏的行未能读出").arg(ids.size() - lostRows)));
        QCOMPARE(lines.last(), "修复前的数据库文件保存在：" + QDir::toNativeSeparators(file + ".before-repair"));
    } else {
        QCOMPARE(m_ui->texts(), QStringList{message});
    }
    QVERIFY(!m_dm->db->isOpen()); // a named repair leaves the connection alone
    QCOMPARE(QFile::exists(file + ".before-repair"), keptCopy);
    if (keptCopy) {
        QCOMPARE(testfiles::readBytes(file + ".before-repair"), before);
    }
    // The failing fixtures change nothing, so there is no repaired file to check.
    if (lost < 0) {
        QCOMPARE(testfiles::readBytes(file), before);
        return;
    }
    QVERIFY(dbfile::check(file).sound());
    const QStringList left = testdb::personIds(file);
    // The index fixtures have lost = 0, so every person must still be there.
    QCOMPARE(left.size(), ids.size() - (lost ? lostRows : 0));
    if (fixture == "first table page") {
        // The first leaf holds the first IDs in order, so what remains starts at index lostRows of
        // the IDs read before the damage.
        QCOMPARE(left.first(), ids.at(lostRows)); // the rows after the lost page are all there
    }
    // Each row carries a 300-character remark, so a leaf holds only a few; this bounds the loss to
    // part of one page.
    QVERIFY(lostRows < 40);
    for (const QString& id : left) {
        QVERIFY(ids.contains(id));
    }
    engine::Database repaired;
    repaired.open(file);
    QCOMPARE(repaired.selectValue("SELECT count(*) FROM family").toInt(), 2);
    QCOMPARE(repaired.selectValue("SELECT category FROM redeployments WHERE person_id = \"P0001\"").toString(),
             QString("部门调动"));
    // The salvage's working file is removed once the repair is done.
    QVERIFY(!QFile::exists(file + ".salvage"));
}

void TestMaintenance::repairOfTheOpenDatabaseReopensIt()
{
    // Scripts the file dialog's answer, since a repair without a name asks the user for a file.
    m_ui->choose({database()});
    m_dm->repairdb(QString());
    QCOMPARE(m_ui->texts(), QStringList{"本地数据库修复完成！"});
    QCOMPARE(m_ui->shown.first().kind, ScriptedInteraction::Kind::OpenFile);
    // The dialog is shown with the data module's database filter as its text.
    QCOMPARE(m_ui->shown.first().text, Tdm::databaseFileFilter());
    // Repairing the file the connection uses reopens the connection afterwards.
    QVERIFY(m_dm->db->isOpen());
}

void TestMaintenance::cancelledChoiceLeavesTheConnectionOpen()
{
    m_dm->personquery->open();
    // An empty answer is a cancelled dialog.
    m_ui->choose({QString()});
    m_dm->repairdb(QString());
    // Cancelling shows no message, and the connection and the open query are left as they were.
    QVERIFY(m_ui->texts().isEmpty());
    QVERIFY(m_dm->db->isOpen());
    QVERIFY(m_dm->personquery->active());
}

void TestMaintenance::namedRepairLeavesTheConnectionAlone()
{
    m_dm->db->close();
    m_dm->repairdb(database());
    QCOMPARE(m_ui->texts(), QStringList{"本地数据库修复完成！"});
    QVERIFY(!m_dm->db->isOpen());
}

void TestMaintenance::menuEntries_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QStringList>("texts");
    // The refusal shown when the login right is guest.
    const QString guest = "你是普通用户，无法完成这项操作，请找管理员协商！";
    QTest::newRow("compaction, guest") << 18 << "guest" << QStringList{guest};
    QTest::newRow("repair, guest") << 19 << "guest" << QStringList{guest};
    // An administrator is first asked to confirm; init's scripted No stops the command there.
    QTest::newRow("compaction, No") << 18 << "admin" << QStringList{"你真的要压缩数据库吗？"};
    QTest::newRow("repair, No") << 19 << "admin" << QStringList{"你真的要修复数据库吗？"};
}

void TestMaintenance::menuEntries()
{
    QFETCH(int, command);
    QFETCH(QString, right);
    QFETCH(QStringList, texts);
    // The main window is built on a context of the test's data module, and the safety commands are
    // bound to it, so runlink reaches compactdb and repairdb.
    WindowContext context(*m_dm);
    Tmainform window(context);
    bindSafetyCommands(window, context);
    m_dm->loginright = right;
    // Drops any text recorded while the window was built, so only the command's messages are
    // compared.
    m_ui->clear();
    // Answers No to the confirmation question.
    m_ui->answer({false});
    const QByteArray before = testfiles::readBytes(database());
    window.runlink(command);
    QCOMPARE(m_ui->texts(), texts);
    QVERIFY(m_dm->db->isOpen());
    // Neither a refusal nor a No may touch the file or close the connection.
    QCOMPARE(testfiles::readBytes(database()), before);
}

void TestMaintenance::cliCheckAndRepair()
{
    // The data module's connection is released, so that roster-cli, running as a separate process,
    // has the file to itself.
    m_dm.reset();
    const QString folder = m_file->folder();
    // Exit code 0 for a sound file; after damage, check and compact give 1 and print their errors
    // on stderr.
    QCOMPARE(clirun::run({"check", "--home", folder}).exitCode, 0);
    testdb::damagePage(database(), middleLeaf(database(), "person").first);
    const clirun::Result damaged = clirun::run({"check", "--home", folder});
    QCOMPARE(damaged.exitCode, 1);
    QVERIFY(damaged.err.contains("已损坏"));
    const clirun::Result compact = clirun::run({"compact", "--home", folder});
    QCOMPARE(compact.exitCode, 1);
    QVERIFY(compact.err.contains("本地数据库压缩出错！"));
    const clirun::Result repaired = clirun::run({"repair", "--home", folder});
    QCOMPARE(repaired.exitCode, 0);
    QVERIFY(repaired.out.contains("本地数据库修复完成！"));
    // The repair keeps the damaged file beside the mended one.
    QVERIFY(QFile::exists(database() + ".before-repair"));
    const clirun::Result again = clirun::run({"check", "--home", folder});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.contains("数据库完好"));
    QCOMPARE(clirun::run({"compact", "--home", folder}).exitCode, 0);
    // Repairing a file that does not exist fails with 1.
    QCOMPARE(clirun::run({"repair", folder + "/none.dat", "--home", folder}).exitCode, 1);
    // An extra argument is a usage error and gives exit code 2.
    QCOMPARE(clirun::run({"check", "extra", "--home", folder}).exitCode, 2);
}

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
