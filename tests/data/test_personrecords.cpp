/*
 * Checks that a person's detail rows and photo file follow him. They must go when he is deleted by
 * any of three routes, come back when the deletion is rolled back, move when his ID changes, and
 * stay put when the change is refused. Rows keyed by no person must be listed, offered for
 * deletion when a person with their key is appended, and reported by the command-line check. Each
 * test builds a fresh Archive whose data module works on a temporary database file. Results are
 * read straight from that file and the photo folder rather than through the module's open
 * datasets.
 */
#include "data/dmunit.h"
#include "data/personrecords.h"
#include "exchange/searchrules.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

// A001 has rows in all eight tables, while A002 has rows only in family and contracts, which is
// what keysOfA002 expects to survive A001's deletion. contracts and redeployments key their rows
// on person_id and the others on id, so readers must take each table's key field.
const char* const fixture = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1), ('A002','李四',1);"
                            "INSERT INTO family(id,name) VALUES ('A001','妻'),('A001','子'),('A002','父');"
                            "INSERT INTO history(id,company) VALUES ('A001','甲厂');"
                            "INSERT INTO honor(id,sorts) VALUES ('A001','先进');"
                            "INSERT INTO assess(id,tech) VALUES ('A001','工程师');"
                            "INSERT INTO train(id,mode) VALUES ('A001','脱产');"
                            "INSERT INTO contracts(person_id,contract_no) VALUES ('A001','HT1'),('A002','HT2');"
                            "INSERT INTO redeployments(person_id,category) VALUES ('A001','部门调动');";

/// An installation with two persons, their detail rows and photo files, and a data module on it.
struct Archive
{
    // The default rows are the fixture; the orphan tests append their own INSERTs to it.
    Archive(const QString& rows = QString::fromUtf8(fixture)) : file(rows)
    {
        // The app path is set before the photos are written so that personrecords::photoFile
        // resolves into this temporary folder's photo directory, which photos() lists.
        paths::setAppPath(file.folder());
        QDir(file.folder()).mkdir(QStringLiteral("photo"));
        writePhoto(QStringLiteral("A001"), "photo of A001");
        writePhoto(QStringLiteral("A002"), "photo of A002");
        dm.db->setFileName(file.path());
        dm.loginright = QStringLiteral("admin");
        dm.personquery->open(); // A001 current
    }

    // On failure QVERIFY returns only from this helper, so the test goes on and fails later at its
    // comparisons.
    void writePhoto(const QString& id, const QByteArray& bytes) const
    {
        QFile out(personrecords::photoFile(id));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    /// The photo files in the photo folder, by name.
    QStringList photos() const
    {
        // Names come back sorted, so the expected lists are in name order, e.g. "A001.jpg.removed"
        // before "A002.jpg".
        return QDir(file.folder() + QStringLiteral("/photo")).entryList(QDir::Files, QDir::Name);
    }

    /// Every detail row's table and key, in table order.
    QStringList detailKeys() const
    {
        // With the fixture the list starts "family A001", "family A001", "family A002". Ordering
        // by rowid makes a list taken before an operation compare equal only if rows kept both
        // their keys and their order.
        QStringList keys;
        for (const personrecords::DetailTable& detail : personrecords::detailTables()) {
            for (const QVariantList& row : dm.db->selectRows(
                     QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(detail.keyField, detail.table))) {
                keys << detail.table + u' ' + row.value(0).toString();
            }
        }
        return keys;
    }

    // Members are built in declaration order, so ui exists before dm is given it, and file exists
    // before the constructor body uses its folder.
    testdb::TempFile file;
    ScriptedInteraction ui;
    Tdm dm{ui};
};

// What is left after A001 goes: A002's family row and his contract HT2.
const QStringList keysOfA002{"family A002", "contracts A002"};

} // namespace

/// What belongs to a person goes with him: deleted with him on every path, moved with a changed
/// 工号, and rows left from older deletions are found and offered for deletion.
class TestPersonRecords : public QObject
{
    Q_OBJECT

private slots:
    void deletingAPersonTakesHisDetailRowsAndPhoto_data();
    void deletingAPersonTakesHisDetailRowsAndPhoto();
    void aDeletionRolledBackKeepsHisRowsAndPhoto();
    void aChangedNumberTakesDetailRowsAndPhotoAlong();
    void aRefusedNumberChangeMovesNothing();
    void orphanRowsAreListed();
    void aNewPersonIsAskedAboutOrphanRows_data();
    void aNewPersonIsAskedAboutOrphanRows();
    void checkCommandListsOrphanRows();
};

// Each row names one route by which a person gets deleted; all three must leave the same state.
void TestPersonRecords::deletingAPersonTakesHisDetailRowsAndPhoto_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("browser's 删除") << "browser";
    QTest::newRow("the whole person table") << "table";
    QTest::newRow("search's deletion of the found persons") << "search";
}

void TestPersonRecords::deletingAPersonTakesHisDetailRowsAndPhoto()
{
    QFETCH(QString, path);
    Archive archive;
    Tdm& dm = archive.dm;
    if (path == QLatin1String("browser")) {
        dm.personquery->remove();
    } else if (path == QLatin1String("table")) {
        dm.persontable->open();
        dm.persontable->remove();
    } else {
        dm.personquery->close();
        dm.personquery->setMacro(QStringLiteral("where"), QStringLiteral("WHERE ID = \"A001\""));
        dm.personquery->open();
        archive.ui.answer({true});
        QCOMPARE(searchrules::deleteFound(dm, archive.ui, [](const QString&) {}), searchrules::DeleteOutcome::Deleted);
    }
    // All three checks read the file directly, so they see what was committed rather than what the
    // datasets hold.
    QCOMPARE(testdb::personIds(archive.file.path()), QStringList{"A002"});
    QCOMPARE(archive.detailKeys(), keysOfA002);
    QCOMPARE(archive.photos(), QStringList{"A002.jpg"});
    // A new person with the old number starts with nothing.
    QCOMPARE(personrecords::orphanCount(*dm.db, QStringLiteral("A001")), 0);
}

void TestPersonRecords::aDeletionRolledBackKeepsHisRowsAndPhoto()
{
    Archive archive;
    Tdm& dm = archive.dm;
    const QStringList keys = archive.detailKeys();
    {
        // The transaction is never committed, so leaving the block rolls the deletion back.
        engine::Transaction transaction(*dm.db);
        dm.personquery->remove();
        // Inside the transaction the photo is only renamed with a suffix. That is what lets the
        // rollback put it back under its own name, as checked after the block.
        QCOMPARE(archive.photos(), (QStringList{"A001.jpg.removed", "A002.jpg"}));
    }
    QCOMPARE(testdb::personIds(archive.file.path()), (QStringList{"A001", "A002"}));
    QCOMPARE(archive.detailKeys(), keys);
    QCOMPARE(archive.photos(), (QStringList{"A001.jpg", "A002.jpg"}));
}

void TestPersonRecords::aChangedNumberTakesDetailRowsAndPhotoAlong()
{
    Archive archive;
    engine::Query& persons = *archive.dm.personquery;
    const QStringList keys = archive.detailKeys();
    persons.edit();
    persons.field(QStringLiteral("ID")).setAsString(QStringLiteral("C001"));
    persons.post();
    QStringList moved = keys;
    // Each key keeps its place and only the number changes, e.g. "family A001" becomes "family
    // C001". This shows the rows were updated in place, not deleted and reinserted.
    moved.replaceInStrings(QStringLiteral("A001"), QStringLiteral("C001"));
    QCOMPARE(archive.detailKeys(), moved);
    QCOMPARE(archive.photos(), (QStringList{"A002.jpg", "C001.jpg"}));
    QFile photo(personrecords::photoFile(QStringLiteral("C001")));
    QVERIFY(photo.open(QIODevice::ReadOnly));
    // The content proves the old file was renamed, not replaced by a new one.
    QCOMPARE(photo.readAll(), QByteArray("photo of A001"));
    // The page reselected for the person shows his rows under the new number.
    archive.dm.activePage = [] { return 1; };
    archive.dm.selectdetail();
    QCOMPARE(archive.dm.familyquery->recordCount(), 2);
}

void TestPersonRecords::aRefusedNumberChangeMovesNothing()
{
    Archive archive;
    engine::Query& persons = *archive.dm.personquery;
    const QStringList keys = archive.detailKeys();
    persons.edit();
    // Lower-case a002 clashes with A002, so the uniqueness check ignores case.
    persons.field(QStringLiteral("ID")).setAsString(QStringLiteral("a002")); // taken, whatever the case
    QVERIFY_THROWS_EXCEPTION(AbortOp, persons.post());
    QCOMPARE(archive.detailKeys(), keys);
    QCOMPARE(archive.photos(), (QStringList{"A001.jpg", "A002.jpg"}));
    // cancel drops the refused edit, so both IDs are still stored unchanged.
    persons.cancel();
    QCOMPARE(testdb::personIds(archive.file.path()), (QStringList{"A001", "A002"}));
}

void TestPersonRecords::orphanRowsAreListed()
{
    // Orphans of three kinds are added: two family rows under X9, one family row with a NULL id
    // and one redeployments row under Y1.
    Archive archive(QString::fromUtf8(fixture) +
                    QStringLiteral("INSERT INTO family(id,name) VALUES ('X9','甲'),('X9','乙'),(NULL,'丙');"
                                   "INSERT INTO redeployments(person_id) VALUES ('Y1');"));
    const QList<personrecords::Orphans> found = personrecords::orphans(*archive.dm.db);
    QStringList listed;
    for (const personrecords::Orphans& orphan : found) {
        // A NULL key formats as an empty string, which gives "family  1" with two blanks.
        listed << QStringLiteral("%1 %2 %3").arg(orphan.table, orphan.key).arg(orphan.count);
    }
    QCOMPARE(listed, (QStringList{"family  1", "family X9 2", "redeployments Y1 1"}));
    // The lookup ignores case: x9 finds the two X9 rows.
    QCOMPARE(personrecords::orphanCount(*archive.dm.db, QStringLiteral("x9")), 2);
    QCOMPARE(personrecords::orphanCount(*archive.dm.db, QStringLiteral("A001")), 0);
}

void TestPersonRecords::aNewPersonIsAskedAboutOrphanRows_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes deletes them") << true;
    QTest::newRow("no keeps them for the new person") << false;
}

void TestPersonRecords::aNewPersonIsAskedAboutOrphanRows()
{
    QFETCH(bool, yes);
    // X9 gets one family and one contracts row, so the question counts 2.
    Archive archive(QString::fromUtf8(fixture) + QStringLiteral("INSERT INTO family(id,name) VALUES ('X9','甲');"
                                                                "INSERT INTO contracts(person_id) VALUES ('X9');"));
    engine::Query& persons = *archive.dm.personquery;
    // The scripted answer is taken by the question that post raises when X9 is appended.
    archive.ui.answer({yes});
    persons.append();
    persons.field(QStringLiteral("ID")).setAsString(QStringLiteral("X9"));
    persons.field(QStringLiteral("name")).setAsString(QStringLiteral("新人"));
    persons.post();
    QCOMPARE(archive.ui.texts(), QStringList{"工号X9下有2条不属于任何人员的明细记录，是否删除？"});
    const QStringList keys = archive.detailKeys();
    // A yes removes both rows, and a no keeps both.
    QCOMPARE(keys.count(QStringLiteral("family X9")) + keys.count(QStringLiteral("contracts X9")), yes ? 0 : 2);
    // Kept rows now belong to him: nothing is asked again.
    archive.ui.clear();
    persons.edit();
    persons.field(QStringLiteral("phone")).setAsString(QStringLiteral("1"));
    persons.post();
    QVERIFY(archive.ui.shown.isEmpty());
}

void TestPersonRecords::checkCommandListsOrphanRows()
{
    Archive archive(QString::fromUtf8(fixture) +
                    QStringLiteral("INSERT INTO honor(id,sorts) VALUES ('X9','甲'),('X9','乙');"));
    // Closing leaves the module with no connection to the file while the separate check run uses
    // the same folder.
    archive.dm.db->close();
    const clirun::Result result = clirun::run({"check", "--home", archive.file.folder()});
    QCOMPARE(result.exitCode, 0);
    // The report ends with a heading and then one tab-separated line per table and key, e.g.
    // honor, X9, 2. On failure the whole output is printed.
    QVERIFY2(result.out.endsWith(QStringLiteral("不属于任何人员的明细记录（表、工号、条数）：\nhonor\tX9\t2\n")),
             qPrintable(result.out));
}

QTEST_MAIN(TestPersonRecords)
#include "test_personrecords.moc"
