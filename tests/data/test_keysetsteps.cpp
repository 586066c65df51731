#include "data/engine/dataset.h"
#include "data/engine/datasetmodel.h"
#include "data/engine/query.h"
#include "data/engine/serverschema.h"
#include "data/engine/statement.h"
#include "data/schema.h"
#include "support/pgserver.h"
#include "support/testdb.h"

#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

using engine::Query;

namespace {

constexpr int kPersons = 3000;

/// 3 000 persons stored in no particular order of any column: ages and births with NULLs and
/// many ties, names in 40 ties, every tenth person not on the job. The indexes serve the orders
/// read in steps (also one mixed-direction order; a name is ordered by its pinyin key first, so
/// the indexes over names lead with it); comments has none.
QString persons()
{
    return QStringLiteral(
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
               "INSERT INTO person(ID,name,age,birth,comments,status) SELECT printf('P%05d', (i*7919) % 100003), "
               "'名' || (i % 40), CASE WHEN i % 6 = 0 THEN NULL ELSE i % 23 END, "
               "CASE WHEN i % 4 = 0 THEN NULL ELSE printf('19%02d-01-01', i % 50) END, 'c' || (i % 13), "
               "CASE WHEN i % 10 = 0 THEN 2 ELSE 1 END FROM n;"
               "CREATE INDEX IF NOT EXISTS test_age ON person(status, age);"
               "CREATE INDEX IF NOT EXISTS test_birth_name ON person(status, birth DESC, namekey, name);"
               "CREATE INDEX IF NOT EXISTS test_status_id ON person(status, ID);"
               "CREATE INDEX IF NOT EXISTS test_status_name ON person(status, namekey, name);"
               "CREATE INDEX IF NOT EXISTS test_name_age ON person(status, namekey, name, age);")
        .arg(kPersons);
}

/// The IDs in the order SQLite itself gives, ties by rowid the way the last term runs.
QStringList expectedIds(engine::Database& db, const QString& order, bool lastDescending)
{
    QStringList ids;
    const auto rows = db.selectRows(QStringLiteral("SELECT ID FROM person WHERE status=1 ORDER BY %1, rowid%2")
                                        .arg(order, lastDescending ? QStringLiteral(" DESC") : QString()));
    for (const QVariantList& row : rows) {
        ids << row.first().toString();
    }
    return ids;
}

QStringList shownIds(const Query& q)
{
    QStringList ids;
    const int id = q.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < q.loadedRowCount(); ++row) {
        ids << q.peek(row, id).toString();
    }
    return ids;
}

void openOrdered(Query& q, const QString& order)
{
    q.setSql({QStringLiteral("SELECT * FROM person WHERE status=1 ORDER BY ") + order});
    q.open();
}

} // namespace

/// Lists open with their first keys and read the rest in steps that continue after the last key:
/// the order stays SQLite's (NULLs, ties, both directions), exact counts read the rest first,
/// and rows changed during the reading are neither lost nor shown twice.
class TestKeysetSteps : public QObject
{
    Q_OBJECT

private slots:
    void stepsGiveTheWholeOrder_data();
    void stepsGiveTheWholeOrder();
    void orderWithoutIndexIsReadWhole();
    void exactAnswersReadTheRestFirst();
    void rowsChangedDuringTheReading();
    void modelGrowsByFetchingMore();
    void serverStepsGiveTheServersWholeOrder_data();
    void serverStepsGiveTheServersWholeOrder();
    void boundValuesSelectTheRowsAndTheStepsNumberTheirsAfter_data();
    void boundValuesSelectTheRowsAndTheStepsNumberTheirsAfter();
    void rebindingKeepsTheStatementsAndComparesAsTheFileDoes_data();
    void rebindingKeepsTheStatementsAndComparesAsTheFileDoes();
};

void TestKeysetSteps::stepsGiveTheWholeOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("lastDescending");
    QTest::newRow("unique, up") << "ID" << false;
    QTest::newRow("unique, down") << "ID DESC" << true;
    QTest::newRow("ties, up") << "name" << false;
    QTest::newRow("ties, down") << "name DESC" << true;
    QTest::newRow("NULLs first going up") << "age" << false;
    QTest::newRow("NULLs last going down") << "age DESC" << true;
    QTest::newRow("NULLs and ties, mixed directions") << "birth DESC, name" << false;
    QTest::newRow("two terms with NULLs, both down") << "name DESC, age DESC" << true;
}

void TestKeysetSteps::stepsGiveTheWholeOrder()
{
    QFETCH(QString, order);
    QFETCH(bool, lastDescending);
    auto db = testdb::memory(persons());
    Query q(db.get());
    openOrdered(q, order);
    QVERIFY2(q.hasUnreadKeys(), "an order an index serves opens with its first keys only");
    QVERIFY(q.loadedRowCount() < kPersons / 2);
    while (q.hasUnreadKeys()) {
        q.readMoreKeys();
    }
    QCOMPARE(shownIds(q), expectedIds(*db, order, lastDescending));
}

void TestKeysetSteps::orderWithoutIndexIsReadWhole()
{
    auto db = testdb::memory(persons());
    Query q(db.get());
    openOrdered(q, QStringLiteral("comments DESC"));
    QVERIFY(!q.hasUnreadKeys());
    QCOMPARE(shownIds(q), expectedIds(*db, QStringLiteral("comments DESC"), true));
}

void TestKeysetSteps::exactAnswersReadTheRestFirst()
{
    auto db = testdb::memory(persons());
    const QStringList expected = expectedIds(*db, QStringLiteral("name"), false);
    const auto idAt = [](Query& q) { return q.field(QStringLiteral("ID")).asString(); };

    Query q(db.get());
    openOrdered(q, QStringLiteral("name"));
    QCOMPARE(q.recordCount(), int(expected.size()));

    q.close();
    openOrdered(q, QStringLiteral("name"));
    q.last();
    QCOMPARE(idAt(q), expected.last());
    QVERIFY(q.eof());

    q.close();
    openOrdered(q, QStringLiteral("name"));
    q.moveTo(2000);
    QCOMPARE(idAt(q), expected[2000]);
    // A refresh returns to the row although the new reading starts with the first keys only.
    q.refresh();
    QCOMPARE(q.recNo(), 2001);
    QCOMPARE(idAt(q), expected[2000]);

    // Next and a delete on the last key read go on to the first row not read yet.
    q.close();
    openOrdered(q, QStringLiteral("name"));
    const int loaded = q.loadedRowCount();
    q.moveTo(loaded - 1);
    q.next();
    QCOMPARE(idAt(q), expected[loaded]);
    q.prior();
    q.remove();
    QCOMPARE(idAt(q), expected[loaded]);
}

void TestKeysetSteps::rowsChangedDuringTheReading()
{
    auto db = testdb::memory(persons());
    Query q(db.get());
    openOrdered(q, QStringLiteral("ID"));
    const QStringList before = expectedIds(*db, QStringLiteral("ID"), false);
    const int loaded = q.loadedRowCount();
    const QString firstUnread = before[loaded + 10];
    const QString readAlready = before[5];

    // The dataset's own new row, whose ID sorts far behind what is read: it stays where it was put.
    q.moveTo(3);
    q.insert();
    q.field(QStringLiteral("ID")).setAsString(QStringLiteral("Z0001"));
    q.field(QStringLiteral("name")).setAsString(QStringLiteral("新人"));
    q.post();
    // Another dataset changes an ID already read so that it sorts behind, deletes a row not yet
    // read and adds one.
    db->execute(QStringLiteral("UPDATE person SET ID='Z0002' WHERE ID=?"), {readAlready});
    db->execute(QStringLiteral("DELETE FROM person WHERE ID=?"), {firstUnread});
    db->execute(QStringLiteral("INSERT INTO person(ID,name,status) VALUES('Y0001','后来',1)"));

    QCOMPARE(q.recordCount(), int(before.size()) + 2 - 1);
    const QStringList shown = shownIds(q);
    QCOMPARE(shown[3], QStringLiteral("Z0001"));
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), shown.size());
    QVERIFY(!shown.contains(firstUnread));
    QVERIFY(shown.contains(QStringLiteral("Y0001")));
    QVERIFY(shown.contains(QStringLiteral("Z0002")));
    for (const QString& id : before) {
        if (id != firstUnread && id != readAlready) {
            QVERIFY2(shown.contains(id), qPrintable(id));
        }
    }
}

void TestKeysetSteps::modelGrowsByFetchingMore()
{
    auto db = testdb::memory(persons());
    Query q(db.get());
    openOrdered(q, QStringLiteral("ID DESC"));
    engine::DatasetModel model(&q);
    const int first = model.rowCount();
    QVERIFY(first > 0 && first < kPersons / 2);
    QVERIFY(model.canFetchMore({}));
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore({});
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), first);
    QVERIFY(model.rowCount() > first);
    // Last needs every key; the model follows, and its last row is the dataset's last.
    q.last();
    QVERIFY(!model.canFetchMore({}));
    QCOMPARE(model.rowCount(), q.recordCount());
    const QStringList expected = expectedIds(*db, QStringLiteral("ID DESC"), true);
    const int idColumn = model.columnOf(QStringLiteral("ID"));
    QCOMPARE(model.index(model.rowCount() - 1, idColumn).data().toString(), expected.last());
}

void TestKeysetSteps::serverStepsGiveTheServersWholeOrder_data()
{
    // The order as the list asks for it, the server's whole order of it (NOCASE, then case twins
    // by code point, then the rowid), and whether an index lets the list open with its first keys.
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("serverOrder");
    QTest::addColumn<bool>("stepped");
    QTest::newRow("unique, up") << "ID"
                                << "jet.nocase(id) NULLS FIRST, id NULLS FIRST, rowid" << true;
    QTest::newRow("unique, down") << "ID DESC"
                                  << "jet.nocase(id) DESC NULLS LAST, id DESC NULLS LAST, rowid DESC" << true;
    QTest::newRow("NULLs, case twins and ties, up")
        << "comments"
        << "jet.nocase(comments) NULLS FIRST, comments NULLS FIRST, rowid" << true;
    QTest::newRow("NULLs, case twins and ties, down")
        << "comments DESC"
        << "jet.nocase(comments) DESC NULLS LAST, comments DESC NULLS LAST, rowid DESC" << true;
    QTest::newRow("no index: read whole") << "age DESC"
                                          << "age DESC NULLS LAST, rowid DESC" << false;
}

void TestKeysetSteps::serverStepsGiveTheServersWholeOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, serverOrder);
    QFETCH(bool, stepped);
    // Comments in case twins ("c3", "C3") and NULLs, ordered on the server through an index.
    auto file = testdb::memory(persons() + QStringLiteral(";UPDATE person SET comments = CASE WHEN rowid % 7 = 0 "
                                                          "THEN NULL WHEN rowid % 2 = 0 THEN upper(comments) "
                                                          "ELSE comments END;"));
    const QString conninfo = PgServer::shared().newDatabase();
    engine::createServerArchive(conninfo, schemaSql(), file.get());
    engine::Database server;
    server.setServer(conninfo);
    server.open();
    server.executeScript(QStringLiteral("CREATE INDEX test_comments ON person (status, jet.nocase(comments) NULLS "
                                        "FIRST, comments NULLS FIRST); ANALYZE person;"));

    Query q(&server);
    openOrdered(q, order);
    QCOMPARE(q.hasUnreadKeys(), stepped);
    if (stepped) {
        QVERIFY(q.loadedRowCount() < kPersons / 2);
    }
    while (q.hasUnreadKeys()) {
        q.readMoreKeys();
    }
    QStringList expected;
    {
        engine::Statement whole(server,
                                QStringLiteral("SELECT id FROM person WHERE status = 1 ORDER BY ") + serverOrder);
        while (whole.step()) {
            expected << whole.value(0).toString();
        }
    }
    QCOMPARE(expected.size(), kPersons - kPersons / 10);
    QCOMPARE(shownIds(q), expected);
    q.close();
    server.close();
}

namespace {

/// The file database with `rows`, or a server archive copied from it, with a connection to it.
struct Archive
{
    std::unique_ptr<engine::Database> file;
    std::unique_ptr<engine::Database> server;
    engine::Database& db() { return server ? *server : *file; }
};

Archive archiveOn(const QString& backend, const QString& rows)
{
    Archive archive;
    archive.file = testdb::memory(rows);
    if (backend == QLatin1String("postgresql")) {
        const QString conninfo = PgServer::shared().newDatabase();
        engine::createServerArchive(conninfo, schemaSql(), archive.file.get());
        archive.server = std::make_unique<engine::Database>();
        archive.server->setServer(conninfo);
        archive.server->open();
        archive.server->executeScript(QStringLiteral("ANALYZE"));
    }
    return archive;
}

void bothBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("file") << QStringLiteral("sqlite");
    QTest::newRow("server") << QStringLiteral("postgresql");
}

} // namespace

void TestKeysetSteps::boundValuesSelectTheRowsAndTheStepsNumberTheirsAfter_data()
{
    bothBackends();
}

void TestKeysetSteps::boundValuesSelectTheRowsAndTheStepsNumberTheirsAfter()
{
    QFETCH(QString, backend);
    Archive archive = archiveOn(backend, persons());
    const QStringList onJob = expectedIds(*archive.file, QStringLiteral("ID"), false);
    QStringList offJob;
    for (const QVariantList& row :
         archive.file->selectRows(QStringLiteral("SELECT ID FROM person WHERE status=2 ORDER BY ID, rowid"))) {
        offJob << row.first().toString();
    }

    // The list's own values come first (?1, ?2); each step's values and its limit after them.
    Query q(&archive.db());
    q.setSql({QStringLiteral("SELECT * FROM person WHERE status = ? AND ID >= :least ORDER BY ID")});
    q.setParameters({1, QStringLiteral("P0")});
    q.open();
    QVERIFY2(q.hasUnreadKeys(), "an order an index serves opens with its first keys only");
    QCOMPARE(q.recordCount(), onJob.size());
    QCOMPARE(shownIds(q), onJob);

    q.close();
    q.setParameters({2, QStringLiteral("P0")});
    q.open();
    QCOMPARE(q.recordCount(), offJob.size());
    QCOMPARE(shownIds(q), offJob);

    // Values set on an open list wait for its next reading; a refresh reads with them.
    q.setParameters({1, QStringLiteral("P5")});
    QCOMPARE(shownIds(q), offJob);
    q.refresh();
    QCOMPARE(shownIds(q), onJob.filter(QRegularExpression(QStringLiteral("^P[5-9]"))));
}

void TestKeysetSteps::rebindingKeepsTheStatementsAndComparesAsTheFileDoes_data()
{
    bothBackends();
}

void TestKeysetSteps::rebindingKeepsTheStatementsAndComparesAsTheFileDoes()
{
    QFETCH(QString, backend);
    Archive archive =
        archiveOn(backend, QStringLiteral("INSERT INTO family(ID, name) VALUES ('O''Brien', '乙'), ('o''brien', '甲'), "
                                          "('B001', '丙'), ('C001', '丁'), ('C001', '戊'), ('C001', '己');"));
    engine::Database& db = archive.db();
    // A person's detail list as the browser reads it for each person it moves to.
    Query family(&db);
    family.setSql({QStringLiteral("SELECT * FROM family %where ORDER BY name")});
    family.setMacro(QStringLiteral("where"), QStringLiteral("WHERE ID = ?"));
    auto namesFor = [&](const QString& key) {
        family.close();
        family.setParameters({key});
        family.open();
        QStringList names;
        for (int row = 0; row < family.recordCount(); ++row) {
            names << family.peek(row, family.fieldIndex(QStringLiteral("name"))).toString();
        }
        return names;
    };
    auto preparedOnServer = [&] {
        return db.isServer() ? db.selectValue(QStringLiteral("SELECT count(*) FROM pg_prepared_statements")).toInt()
                             : 0;
    };
    // The key compares as the file's NOCASE column does: a quote is part of it, case is not.
    QCOMPARE(namesFor(QStringLiteral("O'Brien")), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    QCOMPARE(namesFor(QStringLiteral("b001")), QStringList{QStringLiteral("丙")});
    const int prepared = preparedOnServer();
    QCOMPARE(namesFor(QStringLiteral("C001")),
             (QStringList{QStringLiteral("丁"), QStringLiteral("己"), QStringLiteral("戊")}));
    QCOMPARE(namesFor(QStringLiteral("x' OR '1'='1")), QStringList());
    QCOMPARE(namesFor(QStringLiteral("o'BRIEN")), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    // The same statements served every person: nothing more was prepared on the server.
    QCOMPARE(preparedOnServer(), prepared);
}

QTEST_GUILESS_MAIN(TestKeysetSteps)
#include "test_keysetsteps.moc"
