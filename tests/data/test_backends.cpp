// The engine's connection on both backends, an SQLite database and a PostgreSQL server started by
// the test: statements with their values and column origins, transactions and savepoints with the
// work outside the database, the failures callers decide by, the schema, bulk copies, the check and
// the read-only guard. Each behaviour runs once per backend from the same code.
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "data/engine/dbfile.h"
#include "data/engine/jetpgfunctions.h"
#include "data/engine/jetsql.h"
#include "data/engine/pgbackend.h"
#include "data/engine/statement.h"
#include "data/schemaversion.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using engine::Database;
using engine::DbError;
using engine::Statement;

namespace {

// The backend tags used as data values; the helpers compare only against server, so any other tag
// means SQLite.
const QString sqlite = QStringLiteral("sqlite");
const QString server = QStringLiteral("postgresql");

/// The same two tables in each backend's own words: the server's rowid is a column of its own,
/// SQLite's is implicit.
QString schemaFor(const QString& backend)
{
    // The server has no implicit rowid, so it gets an identity column that fills %1 in both
    // tables; for SQLite %1 is empty and its own rowid serves, which lets later tests order by
    // rowid on both backends.
    const QString key =
        backend == server ? QStringLiteral("rowid bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, ") : QString();
    // The byte type fills %3 and the real type fills %2 through the arg call below.
    const QString bytes = backend == server ? QStringLiteral("bytea") : QStringLiteral("BLOB");
    const QString real = backend == server ? QStringLiteral("double precision") : QStringLiteral("REAL");
    // Three statements in one script, run together by executeScript.
    return QStringLiteral("CREATE TABLE person (%1id text NOT NULL UNIQUE, name text NOT NULL, age bigint, "
                          "pay %2, picture %3, birth text);"
                          "CREATE INDEX person_name_age ON person(name, age);"
                          "CREATE TABLE note (%1caption text);")
        .arg(key, real, bytes);
}

/// A connection to an empty database of the backend with the two tables.
std::unique_ptr<Database> open(const QString& backend)
{
    auto db = std::make_unique<Database>();
    // A server connection gets a new empty database from the shared test server on every call, so
    // tests never see each other's rows; SQLite opens in memory, which is gone when the connection
    // goes.
    if (backend == server) {
        db->setServer(PgServer::shared().newDatabase());
        db->open();
    } else {
        db->openMemory();
    }
    db->executeScript(schemaFor(backend));
    return db;
}

// Reads every row of a query into lists of values, one list per row in column order.
QList<QVariantList> rows(Database& db, const QString& sql)
{
    Statement stmt(db, sql);
    return stmt.readAll().rows;
}

void insertPerson(Database& db, const QString& id, const QString& name)
{
    // Numbered parameters bound by position; run returns the number of rows changed, which must be
    // one.
    Statement insert(db, QStringLiteral("INSERT INTO person(id, name) VALUES (?1, ?2)"));
    insert.bind(1, id);
    insert.bind(2, name);
    QCOMPARE(insert.run(), 1);
}

qint64 countOf(Database& db, const QString& table)
{
    // QList::value gives a default value out of range, so an empty result reads as 0 rather than
    // failing.
    return rows(db, QStringLiteral("SELECT count(*) FROM ") + table).value(0).value(0).toLongLong();
}

} // namespace

// The tests with a _data twin run once per backend row; the server-only tests at the end use the
// shared server directly.
class TestBackends : public QObject
{
    Q_OBJECT

private slots:
    void valuesComeBackAsBound_data();
    void valuesComeBackAsBound();
    void columnOriginsNamePlainColumnsOnly_data();
    void columnOriginsNamePlainColumnsOnly();
    void savepointsUndoTheirOwnRowsAndWork_data();
    void savepointsUndoTheirOwnRowsAndWork();
    void failuresSayWhichRuleTheyBroke_data();
    void failuresSayWhichRuleTheyBroke();
    void schemaListsTablesColumnsAndIndexKeys_data();
    void schemaListsTablesColumnsAndIndexKeys();
    void appendRowsLeavesOutWhatTheTableRefuses_data();
    void appendRowsLeavesOutWhatTheTableRefuses();
    void bulkCopyKeepsEveryValueAndFollowsTheTransaction_data();
    void bulkCopyKeepsEveryValueAndFollowsTheTransaction();
    void checkFindsNothingOnASoundDatabaseAndVacuumKeepsRows_data();
    void checkFindsNothingOnASoundDatabaseAndVacuumKeepsRows();
    void readOnlyGuardRefusesWrites_data();
    void readOnlyGuardRefusesWrites();
    void serverParametersAreNumberedOutsideQuotes_data();
    void serverParametersAreNumberedOutsideQuotes();
    void serverLoginRefusesAPasswordInTheSettings();
    void unreachableServerFailsInChinese();
    void rosterIniPutsTheDataModuleOnTheServer();
    void jetTextRunsOnTheServerTranslated();
    void fileCopiesRefuseAServerArchive();
};

namespace {

// Shared by the data functions that vary nothing but the backend: one column and one row per
// backend, named by its tag.
void bothBackends()
{
    QTest::addColumn<QString>("backend");
    QTest::newRow("sqlite") << sqlite;
    QTest::newRow("postgresql") << server;
}

} // namespace

void TestBackends::valuesComeBackAsBound_data()
{
    bothBackends();
}

void TestBackends::valuesComeBackAsBound()
{
    QFETCH(QString, backend);
    const auto db = open(backend);
    // Given its length, so bytes after the embedded zero byte are kept; the constructor without a
    // length would stop at it.
    const QByteArray picture("\x00\xff\x01\\x\t\n", 7);
    Statement insert(*db, QStringLiteral("INSERT INTO person(id, name, age, pay, picture, birth) "
                                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    // Values that are easy to lose on the way: a single quote in the key, double quotes in the
    // name, an age of 2^40 (1099511627776) beyond 32 bits, a real, the bytes and a date.
    insert.bindAll(
        {QStringLiteral("A'1"), QStringLiteral("张三 \"引号\""), qint64(1) << 40, 3.5, picture, QDate(2023, 2, 1)});
    QCOMPARE(insert.run(), 1);
    Statement yes(*db, QStringLiteral("INSERT INTO person(id, name, age) VALUES (?1, ?2, ?3)"));
    // A boolean bound into the bigint age column.
    yes.bindAll({QStringLiteral("A2"), QStringLiteral("李四"), true});
    yes.run();

    const QList<QVariantList> stored =
        rows(*db, QStringLiteral("SELECT id, name, age, pay, picture, birth FROM person ORDER BY id"));
    QCOMPARE(stored.size(), 2);
    const QVariantList first = stored[0];
    QCOMPARE(first[0], QVariant(QStringLiteral("A'1")));
    QCOMPARE(first[1], QVariant(QStringLiteral("张三 \"引号\"")));
    QCOMPARE(first[2], QVariant(qint64(1) << 40));
    QCOMPARE(first[3], QVariant(3.5));
    QCOMPARE(first[4], QVariant(picture));
    // The date comes back as ISO text, since birth is a text column.
    QCOMPARE(first[5], QVariant(QStringLiteral("2023-02-01")));
    // Yes is stored as -1, as the file has always kept it; what was not bound is NULL.
    QCOMPARE(stored[1][2], QVariant(qint64(-1)));
    // An invalid QVariant is how a NULL comes back.
    QVERIFY(!stored[1][3].isValid());
    QVERIFY(!stored[1][4].isValid());

    // Filtering by -1 finds the row bound with true, so the stored value and a bound -1 compare
    // equal.
    Statement byParameter(*db, QStringLiteral("SELECT name FROM person WHERE age = ?1 AND id <> ?2"));
    byParameter.bindAll({qint64(-1), QStringLiteral("A'1")});
    QVERIFY(byParameter.step());
    QCOMPARE(byParameter.value(0).toString(), QStringLiteral("李四"));
    // Exactly one row matches.
    QVERIFY(!byParameter.step());
}

void TestBackends::columnOriginsNamePlainColumnsOnly_data()
{
    bothBackends();
}

void TestBackends::columnOriginsNamePlainColumnsOnly()
{
    QFETCH(QString, backend);
    const auto db = open(backend);
    // Known before the first row, as the datasets read them when they open.
    Statement probe(*db, QStringLiteral("SELECT p.name, upper(p.name) AS shout, p.age, p.picture FROM person p"));
    QCOMPARE(probe.columnCount(), 4);
    // The column name is the alias, not the expression.
    QCOMPARE(probe.columnName(1), QStringLiteral("shout"));
    // A plain column names its table and column, and its declared type maps to Text on both
    // backends.
    const engine::ColumnOrigin name = probe.origin(0);
    QCOMPARE(name.table, QStringLiteral("person"));
    QCOMPARE(name.column, QStringLiteral("name"));
    QCOMPARE(jet::SchemaInfo::kindFromDeclaredType(name.declaredType), jet::ColumnKind::Text);
    // A computed column has no origin: table, column and declared type are all empty.
    const engine::ColumnOrigin shout = probe.origin(1);
    QVERIFY(shout.table.isEmpty());
    QVERIFY(shout.column.isEmpty());
    QVERIFY(shout.declaredType.isEmpty());
    // bigint maps to Integer, and bytea or BLOB to Blob, whatever backend declared them.
    QCOMPARE(jet::SchemaInfo::kindFromDeclaredType(probe.origin(2).declaredType), jet::ColumnKind::Integer);
    QCOMPARE(jet::SchemaInfo::kindFromDeclaredType(probe.origin(3).declaredType), jet::ColumnKind::Blob);
}

void TestBackends::savepointsUndoTheirOwnRowsAndWork_data()
{
    bothBackends();
}

void TestBackends::savepointsUndoTheirOwnRowsAndWork()
{
    QFETCH(QString, backend);
    const auto db = open(backend);
    QStringList work;
    {
        // The outer Transaction starts the transaction; the Transactions made inside it are nested
        // in it.
        engine::Transaction outer(*db);
        QVERIFY(db->inTransaction());
        insertPerson(*db, QStringLiteral("A1"), QStringLiteral("张三"));
        // The first function runs when the outermost transaction commits; the second runs when a
        // rollback undoes the work it follows.
        db->addTransactionWork([&work] { work << QStringLiteral("finish A1"); },
                               [&work] { work << QStringLiteral("undo A1"); });
        {
            engine::Transaction inner(*db);
            insertPerson(*db, QStringLiteral("A2"), QStringLiteral("李四"));
            db->addTransactionWork([&work] { work << QStringLiteral("finish A2"); },
                                   [&work] { work << QStringLiteral("undo A2"); });
            // Rolling back the nested transaction removes A2 and runs A2's undo at once, while A1
            // stays pending.
            inner.rollback();
        }
        {
            engine::Transaction kept(*db);
            insertPerson(*db, QStringLiteral("A3"), QStringLiteral("王五"));
            // Committing the nested transaction keeps A3 but finishes nothing; only the outer
            // commit does.
            kept.commit();
        }
        outer.commit();
    }
    QVERIFY(!db->inTransaction());
    QCOMPARE(rows(*db, QStringLiteral("SELECT id FROM person ORDER BY id")),
             (QList<QVariantList>{{QStringLiteral("A1")}, {QStringLiteral("A3")}}));
    // The order is undo A2 at the inner rollback, then finish A1 at the outer commit; A2's finish
    // never runs, and A3 registered no work.
    QCOMPARE(work, (QStringList{QStringLiteral("undo A2"), QStringLiteral("finish A1")}));

    {
        // Destroyed without a commit, so its insert is rolled back.
        engine::Transaction dropped(*db);
        insertPerson(*db, QStringLiteral("A4"), QStringLiteral("赵六"));
    }
    // Only A1 and A3 remain.
    QCOMPARE(countOf(*db, QStringLiteral("person")), 2);
}

void TestBackends::failuresSayWhichRuleTheyBroke_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("jetCode");
    QTest::addColumn<QString>("text");
    for (const QString& backend : {sqlite, server}) {
        // Each row name starts with the backend so the names stay unique across both loops.
        const QByteArray tag = backend.toLatin1() + ' ';
        QTest::newRow((tag + "duplicate").constData())
            << backend << "INSERT INTO person(id, name) VALUES ('A1', '重复')" << 3022 << "字段值重复";
        QTest::newRow((tag + "missing").constData())
            << backend << "INSERT INTO person(id) VALUES ('A9')" << 3314 << "字段必须有值";
        QTest::newRow((tag + "unknown column").constData())
            << backend << "SELECT nosuch FROM person" << 0 << "未知的字段名";
        // A code of 0 means the failure carries no Jet code and neither predicate holds.
        QTest::newRow((tag + "unknown table").constData())
            << backend << "SELECT * FROM nosuch" << 0 << "找不到数据库表";
    }
}

void TestBackends::failuresSayWhichRuleTheyBroke()
{
    QFETCH(QString, backend);
    QFETCH(QString, sql);
    QFETCH(int, jetCode);
    QFETCH(QString, text);
    const auto db = open(backend);
    // A1 is stored first so that the duplicate row has something to collide with.
    insertPerson(*db, QStringLiteral("A1"), QStringLiteral("张三"));
    try {
        Statement stmt(*db, sql);
        stmt.run();
        QFAIL("the statement ran");
    } catch (const DbError& e) {
        // Each predicate holds only for its own code: isDuplicate for 3022 and isMissingValue for
        // 3314.
        QCOMPARE(e.jetCode(), jetCode);
        QCOMPARE(e.isDuplicate(), jetCode == 3022);
        QCOMPARE(e.isMissingValue(), jetCode == 3314);
        QVERIFY2(e.message().contains(text), qPrintable(e.message()));
    }
    // The connection goes on after a failure outside a transaction.
    insertPerson(*db, QStringLiteral("A2"), QStringLiteral("李四"));
    QCOMPARE(countOf(*db, QStringLiteral("person")), 2);
}

void TestBackends::schemaListsTablesColumnsAndIndexKeys_data()
{
    bothBackends();
}

void TestBackends::schemaListsTablesColumnsAndIndexKeys()
{
    QFETCH(QString, backend);
    const auto db = open(backend);
    // In name order, note before person, although person was created first.
    QCOMPARE(db->tableNames(), (QStringList{QStringLiteral("note"), QStringLiteral("person")}));
    QStringList names;
    for (const auto& column : db->tableColumns(QStringLiteral("person"))) {
        names << column.first;
    }
    // The server's rowid column is left out, so both backends list the same six columns in
    // declared order.
    QCOMPARE(names, (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("age"),
                                 QStringLiteral("pay"), QStringLiteral("picture"), QStringLiteral("birth")}));
    // An unknown table gives an empty list, not an error; the same holds for an unknown index
    // below.
    QVERIFY(db->tableColumns(QStringLiteral("nosuch")).isEmpty());
    // An index's key columns come back in key order.
    QCOMPARE(db->indexColumns(QStringLiteral("person_name_age")),
             (QStringList{QStringLiteral("name"), QStringLiteral("age")}));
    QVERIFY(db->indexColumns(QStringLiteral("nosuch")).isEmpty());
    // The translator's view of the schema is read from the same lists.
    QCOMPARE(db->schema().columnKind(QStringLiteral("person"), QStringLiteral("age")), jet::ColumnKind::Integer);
}

void TestBackends::bulkCopyKeepsEveryValueAndFollowsTheTransaction_data()
{
    bothBackends();
}

void TestBackends::bulkCopyKeepsEveryValueAndFollowsTheTransaction()
{
    QFETCH(QString, backend);
    const auto db = open(backend);
    const QStringList columns{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("age"),
                              QStringLiteral("pay"), QStringLiteral("picture")};
    QList<QVariantList> copied;
    // 2000 rows, with the id padded to five digits (i = 7 gives P00007) so ORDER BY id gives them
    // back in the order made. Each name holds a tab, a backslash-N, a newline and a carriage
    // return, which a text bulk format gives meaning to. Every third age is NULL and the others
    // are i - 1000, negative below 1000. Pay is i * 0.25, exact in binary. Even rows carry bytes
    // with a zero byte and the odd rows have none.
    for (int i = 0; i < 2000; ++i) {
        copied << QVariantList{QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')),
                               QStringLiteral("名\t%1\\N\n\r末").arg(i),
                               i % 3 == 0 ? QVariant() : QVariant(qint64(i) - 1000), i * 0.25,
                               i % 2 == 0 ? QVariant(QByteArray("\x00\\\t", 3) + QByteArray::number(i)) : QVariant()};
    }
    {
        // The copy runs inside a transaction that is never committed: 2000 rows are seen inside it
        // and none after it.
        engine::Transaction undone(*db);
        db->backend().copyRows(QStringLiteral("person"), columns, copied);
        QCOMPARE(countOf(*db, QStringLiteral("person")), 2000);
    }
    QCOMPARE(countOf(*db, QStringLiteral("person")), 0);
    db->backend().copyRows(QStringLiteral("person"), columns, copied);
    // Compared whole, so each NULL, byte array and number must come back with its value and its
    // type.
    QCOMPARE(rows(*db, QStringLiteral("SELECT id, name, age, pay, picture FROM person ORDER BY id")), copied);
}

void TestBackends::appendRowsLeavesOutWhatTheTableRefuses_data()
{
    bothBackends();
}

void TestBackends::appendRowsLeavesOutWhatTheTableRefuses()
{
    QFETCH(QString, backend);
    auto db = open(backend);
    insertPerson(*db, QStringLiteral("c"), QStringLiteral("已有"));
    // Builds a staged row whose age is its position; the last flag of set is 0 for position 60,
    // whose age then comes back NULL rather than 60.
    const auto row = [](qint64 position, const QVariant& id, const QVariant& name, const QByteArray& set) {
        return engine::StagedRow{position, {id, name, QVariant(qint64(position))}, set};
    };
    // A key given twice (the second refused), a key already stored, a missing key and a missing
    // name (said before the key it repeats), a row that leaves its age to the default, and a key
    // whose first row was refused, which the later row may then take.
    const std::vector<engine::StagedRow> staged{
        row(10, "a", "甲", "111"),        row(20, "a", "乙", "111"),       row(30, "c", "丙", "111"),
        row(40, QVariant(), "丁", "111"), row(50, "a", QVariant(), "111"), row(60, "d", "戊", "110"),
        row(70, "e", QVariant(), "111"),  row(80, "e", "己", "111"),
    };
    std::vector<engine::RefusedRow> refused;
    {
        engine::Transaction transaction(*db);
        // The refused rows are returned and the rest are kept within the transaction, which is
        // then committed.
        refused = db->backend().appendRows(QStringLiteral("person"), {"id", "name", "age"}, staged);
        transaction.commit();
    }
    QStringList said;
    for (const engine::RefusedRow& refusal : refused) {
        said << QStringLiteral("%1 %2 %3").arg(refusal.position).arg(refusal.extendedRc).arg(refusal.detail);
    }
    // Refusals come in staged order, each with its position, a code and the message, the same text
    // on both backends; a refused row's key stays free, so row 80 takes e after row 70 is refused.
    QCOMPARE(
        said,
        QStringList({"20 2067 UNIQUE constraint failed: person.id", "30 2067 UNIQUE constraint failed: person.id",
                     "40 1299 NOT NULL constraint failed: person.id", "50 1299 NOT NULL constraint failed: person.name",
                     "70 1299 NOT NULL constraint failed: person.name"}));
    // In rowid order: the row stored first, then a from row 10, d from row 60 with no age, and e
    // from row 80.
    QCOMPARE(
        rows(*db, QStringLiteral("SELECT id, name, age FROM person ORDER BY rowid")),
        (QList<QVariantList>{
            {"c", "已有", QVariant()}, {"a", "甲", qint64(10)}, {"d", "戊", QVariant()}, {"e", "己", qint64(80)}}));
}

void TestBackends::checkFindsNothingOnASoundDatabaseAndVacuumKeepsRows_data()
{
    bothBackends();
}

void TestBackends::checkFindsNothingOnASoundDatabaseAndVacuumKeepsRows()
{
    QFETCH(QString, backend);
    const auto db = open(backend);
    insertPerson(*db, QStringLiteral("A1"), QStringLiteral("张三"));
    // The check returns a list of problems, empty on a sound database.
    QCOMPARE(db->backend().check(), QStringList());
    // Vacuum keeps every row.
    db->backend().vacuum();
    QCOMPARE(countOf(*db, QStringLiteral("person")), 1);
}

void TestBackends::readOnlyGuardRefusesWrites_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("refused");
    for (const QString& backend : {sqlite, server}) {
        const QByteArray tag = backend.toLatin1() + ' ';
        QTest::newRow((tag + "select").constData()) << backend << "SELECT id FROM person" << false;
        QTest::newRow((tag + "delete").constData()) << backend << "DELETE FROM person" << true;
        QTest::newRow((tag + "two statements").constData()) << backend << "SELECT 1; DELETE FROM person" << true;
    }
    // A write hidden in a SELECT runs in a read-only transaction on the server and is refused there.
    QTest::newRow("postgresql write inside WITH")
        << server << "WITH gone AS (DELETE FROM person RETURNING id) SELECT id FROM gone" << true;
}

void TestBackends::readOnlyGuardRefusesWrites()
{
    QFETCH(QString, backend);
    QFETCH(QString, sql);
    QFETCH(bool, refused);
    const auto db = open(backend);
    insertPerson(*db, QStringLiteral("A1"), QStringLiteral("张三"));
    try {
        // The read-only guard may refuse when the statement is prepared or when it runs; both
        // raise RefusedStatement.
        Statement stmt(*db, db->backend().prepareReadOnly(sql), sql);
        // Every row is stepped so that a refusal raised only when the statement runs is also seen.
        while (stmt.step()) {
        }
        QVERIFY2(!refused, "the statement ran");
    } catch (const engine::RefusedStatement& e) {
        QVERIFY2(refused, qPrintable(e.message()));
    }
    // Whether the statement was refused or not, the row is still there.
    QCOMPARE(countOf(*db, QStringLiteral("person")), 1);
    // No transaction is left open, even after a refusal inside the server's read-only transaction.
    QVERIFY(!db->inTransaction());
}

void TestBackends::serverParametersAreNumberedOutsideQuotes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("numbered");
    QTest::addColumn<int>("count");
    QTest::newRow("numbered") << "a = ?2 AND b = ?1"
                              << "a = $2 AND b = $1" << 2;
    QTest::newRow("bare") << "a = ? AND b = ?"
                          << "a = $1 AND b = $2" << 2;
    // As SQLite numbers them: after the highest number, not after the last one written.
    QTest::newRow("bare after numbered") << "a = ?2 AND b = ?1 AND c = ?"
                                         << "a = $2 AND b = $1 AND c = $3" << 3;
    // Quoted strings and quoted names are kept as written, and a doubled quote does not end the
    // string.
    QTest::newRow("quoted") << "'?1' || \"?2\" || ?3 || 'it''s ?'"
                            << "'?1' || \"?2\" || $3 || 'it''s ?'" << 3;
    // Both kinds of comment are kept as written.
    QTest::newRow("comments") << "-- ?1\n?2 /* ?3 */"
                              << "-- ?1\n$2 /* ?3 */" << 2;
    QTest::newRow("none") << "SELECT 1"
                          << "SELECT 1" << 0;
}

void TestBackends::serverParametersAreNumberedOutsideQuotes()
{
    QFETCH(QString, sql);
    QFETCH(QString, numbered);
    QFETCH(int, count);
    // Starts at -1, so the row with no parameters proves that the call itself writes 0.
    int highest = -1;
    QCOMPARE(engine::numberedParameters(sql, &highest), numbered);
    QCOMPARE(highest, count);
}

void TestBackends::serverLoginRefusesAPasswordInTheSettings()
{
    Database db;
    // A password appended to the connection settings must make open fail and leave the connection
    // closed.
    db.setServer(PgServer::shared().connectionTo(QStringLiteral("postgres")) + QStringLiteral(" password=secret"));
    try {
        db.open();
        QFAIL("connected with a password in the settings");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("不能写口令")), qPrintable(e.message()));
    }
    QVERIFY(!db.isOpen());
}

void TestBackends::unreachableServerFailsInChinese()
{
    const QTemporaryDir nowhere;
    Database db;
    // A host given as a path names a socket folder in libpq's settings; the empty temporary folder
    // has no socket, so the attempt fails, with connect_timeout bounding the wait.
    db.setServer(QStringLiteral("host=%1 dbname=roster user=roster connect_timeout=2").arg(nowhere.path()));
    try {
        db.open();
        QFAIL("connected to no server");
    } catch (const DbError& e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("无法连接数据库服务器")), qPrintable(e.message()));
    }
    QVERIFY(!db.isOpen());
}

void TestBackends::rosterIniPutsTheDataModuleOnTheServer()
{
    const QString conninfo = PgServer::shared().newDatabase();
    // The server archive is built by hand: the two tables plus roster_schema holding the current
    // schema version.
    PgServer::shared().runSql(conninfo, schemaFor(server) + QStringLiteral(";CREATE TABLE roster_schema (version "
                                                                           "bigint NOT NULL);INSERT INTO roster_schema "
                                                                           "VALUES (%1);")
                                                                .arg(schemaversion::current()));
    const QTemporaryDir home;
    paths::setAppPath(home.path());
    // Only the server key is written, so the data module's database opens on the server.
    ini::writeString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("server"), conninfo);
    ScriptedInteraction ui;
    Tdm dm(ui);
    dm.db->open();
    QVERIFY(dm.db->isServer());
    QCOMPARE(dm.db->tableNames(), (QStringList{QStringLiteral("note"), QStringLiteral("person")}));
    insertPerson(*dm.db, QStringLiteral("A1"), QStringLiteral("张三"));
    // The row is read through a separate SQL run on the server, so it was written there and not in
    // a file.
    QCOMPARE(PgServer::shared().runSql(conninfo, QStringLiteral("SELECT name FROM person")).trimmed(),
             QStringLiteral("张三"));
}

void TestBackends::jetTextRunsOnTheServerTranslated()
{
    const auto db = open(server);
    // The server functions are installed first, so the translated Jet text below can run.
    db->executeScript(jet::serverFunctionsSql());
    insertPerson(*db, QStringLiteral("A1"), QStringLiteral("张三"));
    insertPerson(*db, QStringLiteral("A2"), QStringLiteral("李四"));
    // Jet's double quotes are a string, not a name.
    QCOMPARE(db->selectValue(QStringLiteral("SELECT id FROM person WHERE name = \"李四\"")),
             QVariant(QStringLiteral("A2")));
    // A bare ? in Jet text, with the bound values passed as a list; one row is deleted.
    QCOMPARE(db->execute(QStringLiteral("DELETE FROM person WHERE id = ?"), {QStringLiteral("A1")}), 1);
    QCOMPARE(countOf(*db, QStringLiteral("person")), 1);
}

// The copies of the database-file service (a backup, the last-use copy at close) read a file's pages;
// on a server they fail with a message instead of reading through a connection that has no file.
void TestBackends::fileCopiesRefuseAServerArchive()
{
    const auto db = open(server);
    const QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("copy.dat"));
    // The backup and the file copy both throw DbError for a server connection.
    QVERIFY_THROWS_EXCEPTION(DbError, engine::backupDatabase(*db, target));
    QVERIFY_THROWS_EXCEPTION(DbError, dbfile::copyDatabase(*db, target));
    // Neither failure leaves a partial copy behind.
    QVERIFY(!QFile::exists(target));
}

// QTEST_MAIN runs each private slot, once per row of its data function.
QTEST_MAIN(TestBackends)
#include "test_backends.moc"
