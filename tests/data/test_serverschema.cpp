// The archive's tables on a PostgreSQL server, built from the same schema script as the file: the
// same tables, columns and kinds, a rowid key on every table, NOCASE uniqueness, the refusals of a
// foreign database, and `roster-cli create-db --server` with the sample's rows and rowids.
#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/serverschema.h"
#include "data/engine/statement.h"
#include "data/schema.h"
#include "support/pgserver.h"
#include "support/testdb.h"

#include <QProcess>
#include <QtTest>

#include <memory>

using engine::Database;
using engine::DbError;
using engine::Statement;

namespace {

// Opens a database on the server named by the connection string. The server must be set before
// open() is called, and the caller owns the returned database.
std::unique_ptr<Database> connectTo(const QString& conninfo)
{
    auto db = std::make_unique<Database>();
    db->setServer(conninfo);
    db->open();
    return db;
}

/// A fresh server database holding the archive's empty tables.
std::unique_ptr<Database> serverArchive()
{
    // Each call takes a new database from the test server shared by the whole run, so no test sees
    // another's rows. The tables are built from the file's own schema script before the connection
    // is made.
    const QString conninfo = PgServer::shared().newDatabase();
    engine::createServerArchive(conninfo, schemaSql());
    return connectTo(conninfo);
}

// Reads every row of the query as lists of variants, so results from the file and the server can
// be compared directly with QCOMPARE.
QList<QVariantList> rows(Database& db, const QString& sql)
{
    Statement stmt(db, sql);
    return stmt.readAll().rows;
}

void insertPerson(Database& db, const QString& id)
{
    // The name is fixed, so only the bound id differs between inserts.
    Statement insert(db, QStringLiteral("INSERT INTO person(id, name) VALUES (?1, '张三')"));
    insert.bind(1, id);
    insert.run();
}

} // namespace

// Qt runs each `_data` slot to supply the rows for the slot of the same name without that suffix.
class TestServerSchema : public QObject
{
    Q_OBJECT

private slots:
    void serverHasTheFilesTablesColumnsAndKinds();
    void everyServerTableHasAnIdentityRowid();
    void personIdIsUniqueIgnoringCaseOnBothBackends_data();
    void personIdIsUniqueIgnoringCaseOnBothBackends();
    void scriptTheServerCannotKeepAlikeIsRefused_data();
    void scriptTheServerCannotKeepAlikeIsRefused();
    void foreignOrUsedDatabaseIsRefused_data();
    void foreignOrUsedDatabaseIsRefused();
    void createDbServerCopiesTheSampleWithItsRowids();
};

void TestServerSchema::serverHasTheFilesTablesColumnsAndKinds()
{
    const auto file = testdb::memory();
    const auto server = serverArchive();
    // Beside the archive's tables the server keeps its log of changes, which the file does not yet.
    QStringList expected = file->tableNames();
    // Sorting after the append matters because the comparison is order-sensitive, so changelog
    // must sit in its alphabetical place.
    expected << QStringLiteral("changelog");
    expected.sort();
    QCOMPARE(server->tableNames(), expected);
    // The loop goes over the file's tables rather than the server's, so changelog is left out of
    // the column check.
    for (const QString& table : file->tableNames()) {
        const auto fileColumns = file->tableColumns(table);
        const auto serverColumns = server->tableColumns(table);
        // Checking the counts first keeps the indexed loop from reading past the server's columns.
        QCOMPARE(serverColumns.size(), fileColumns.size());
        for (int i = 0; i < fileColumns.size(); ++i) {
            const QString where = table + u'.' + fileColumns[i].first;
            // Columns are matched by position, so their order must agree as well as their names.
            QCOMPARE(serverColumns[i].first, fileColumns[i].first);
            // The declared type texts may differ between the backends; only the kind derived from
            // each must match. The failure message names table.column and the server's declared
            // type.
            QVERIFY2(jet::SchemaInfo::kindFromDeclaredType(serverColumns[i].second) ==
                         jet::SchemaInfo::kindFromDeclaredType(fileColumns[i].second),
                     qPrintable(where + QStringLiteral(": ") + serverColumns[i].second));
        }
    }
}

void TestServerSchema::everyServerTableHasAnIdentityRowid()
{
    const auto server = serverArchive();
    // Lists, sorted by name, each public table that has a primary key and a `rowid` column that is
    // a bigint identity generated ALWAYS.
    const QList<QVariantList> keyed =
        rows(*server, QStringLiteral("SELECT c.table_name FROM information_schema.columns c "
                                     "JOIN information_schema.table_constraints k ON k.table_name = c.table_name "
                                     "AND k.constraint_type = 'PRIMARY KEY' WHERE c.table_schema = 'public' "
                                     "AND c.column_name = 'rowid' AND c.is_identity = 'YES' "
                                     "AND c.identity_generation = 'ALWAYS' AND c.data_type = 'bigint' ORDER BY 1"));
    QStringList tables;
    for (const QVariantList& row : keyed) {
        tables << row.first().toString();
    }
    // Every table the server reports, changelog included, must be in that list.
    QCOMPARE(tables, server->tableNames());
    // redeployments.id is the file's rowid: on the server it follows the rowid.
    Statement insert(*server, QStringLiteral("INSERT INTO redeployments(person_id) VALUES ('A1')"));
    insert.run();
    // reset() lets the same statement run again, so two rows are inserted and both must satisfy id
    // = rowid.
    insert.reset();
    insert.run();
    QCOMPARE(rows(*server, QStringLiteral("SELECT count(*) FROM redeployments WHERE id = rowid")).value(0).value(0),
             QVariant(qint64(2)));
    // Its date defaults to today, as in the file.
    QCOMPARE(rows(*server, QStringLiteral("SELECT date FROM redeployments")).value(0).value(0),
             QVariant(QDate::currentDate().toString(Qt::ISODate)));
}

void TestServerSchema::personIdIsUniqueIgnoringCaseOnBothBackends_data()
{
    // Each row runs the same check on an in-memory file and on a server archive.
    QTest::addColumn<bool>("onServer");
    QTest::newRow("sqlite") << false;
    QTest::newRow("postgresql") << true;
}

void TestServerSchema::personIdIsUniqueIgnoringCaseOnBothBackends()
{
    QFETCH(bool, onServer);
    const auto db = onServer ? serverArchive() : testdb::memory();
    insertPerson(*db, QStringLiteral("P001"));
    insertPerson(*db, QStringLiteral("P002"));
    try {
        // "p001" differs from "P001" only in case, so the insert must fail with an error flagged
        // as a duplicate.
        insertPerson(*db, QStringLiteral("p001"));
        QFAIL("p001 was stored beside P001");
    } catch (const DbError& e) {
        QVERIFY2(e.isDuplicate(), qPrintable(e.message()));
    }
    // The count stays at 2, showing the refused insert left no row.
    QCOMPARE(rows(*db, QStringLiteral("SELECT count(*) FROM person")).value(0).value(0), QVariant(qint64(2)));
}

void TestServerSchema::scriptTheServerCannotKeepAlikeIsRefused_data()
{
    // Each script holds one construct that the server schema cannot reproduce alike, and
    // fromSqlite must throw for every one.
    QTest::addColumn<QString>("script");
    QTest::newRow("view") << "CREATE TABLE t (a TEXT); CREATE VIEW v AS SELECT a FROM t;";
    QTest::newRow("unknown type") << "CREATE TABLE t (a MONEY);";
    QTest::newRow("unknown default") << "CREATE TABLE t (a INTEGER DEFAULT (random()));";
    QTest::newRow("unknown constraint") << "CREATE TABLE t (a TEXT CHECK (a <> ''));";
    QTest::newRow("index on a missing column") << "CREATE TABLE t (a TEXT); CREATE INDEX i ON t(b);";
}

void TestServerSchema::scriptTheServerCannotKeepAlikeIsRefused()
{
    QFETCH(QString, script);
    QVERIFY_THROWS_EXCEPTION(DbError, engine::ServerSchema::fromSqlite(script));
}

void TestServerSchema::foreignOrUsedDatabaseIsRefused_data()
{
    // `creation` is appended after the database name in CREATE DATABASE. `said` is text the
    // refusal's message must contain.
    QTest::addColumn<QString>("creation");
    QTest::addColumn<QString>("said");
    // PostgreSQL accepts an encoding or locale other than the template's only when template0 is
    // used, hence TEMPLATE template0.
    QTest::newRow("latin1") << "ENCODING 'LATIN1' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
                            << "UTF8";
    QTest::newRow("C collation") << "ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C' TEMPLATE template0"
                                 << "C.UTF-8";
    QTest::newRow("holds a table") << "TEMPLATE roster_template"
                                   << "已有表";
}

void TestServerSchema::foreignOrUsedDatabaseIsRefused()
{
    QFETCH(QString, creation);
    QFETCH(QString, said);
    PgServer& server = PgServer::shared();
    // The counter persists across data rows, naming the databases refused_1, refused_2 and
    // refused_3, so names never collide on the shared server.
    static int made = 0;
    const QString name = QStringLiteral("refused_%1").arg(++made);
    // The new database is created from the postgres database, since no connection to it exists
    // yet.
    server.runSql(server.connectionTo(QStringLiteral("postgres")),
                  QStringLiteral("CREATE DATABASE %1 %2").arg(name, creation));
    const QString conninfo = server.connectionTo(name);
    // The expected-message marker also decides whether a table of the database's own is added
    // before the attempt.
    if (said == QStringLiteral("已有表")) {
        server.runSql(conninfo, QStringLiteral("CREATE TABLE mine (a text)"));
    }
    try {
        engine::createServerArchive(conninfo, schemaSql());
        QFAIL("the archive was built");
    } catch (const DbError& e) {
        QVERIFY2(e.message().contains(said), qPrintable(e.message()));
    }
    // Nothing of the archive was left behind.
    QCOMPARE(
        server.runSql(conninfo, QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = 'person'")).trimmed(),
        QStringLiteral("0"));
}

void TestServerSchema::createDbServerCopiesTheSampleWithItsRowids()
{
    // The database starts empty, and the command-line tool fills it.
    const QString conninfo = PgServer::shared().newDatabase();
    QProcess cli;
    cli.start(QStringLiteral(ROSTER_CLI), {QStringLiteral("create-db"), QStringLiteral("--server"), conninfo});
    // Waits up to 60000 ms; a run that has not finished by then fails the test.
    QVERIFY(cli.waitForFinished(60000));
    // On failure, the tool's standard error becomes the message.
    QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());

    const auto file = testdb::memory({}, true);
    const auto server = connectTo(conninfo);
    for (const QString& table : file->tableNames()) {
        // count(*) OVER () adds the table's total to each row. For example, rowids 1, 2 and 5 read
        // as (1,3), (2,3), (5,3), so both the rowids and the size must match.
        const QString sql = QStringLiteral("SELECT rowid, count(*) OVER () FROM %1 ORDER BY rowid").arg(table);
        QCOMPARE(rows(*server, sql), rows(*file, sql));
    }
    // The users are there to log in with, digests unchanged.
    QCOMPARE(rows(*server, QStringLiteral("SELECT \"user\", passwd, isadmin FROM password ORDER BY rowid")),
             rows(*file, QStringLiteral("SELECT user, passwd, isadmin FROM password ORDER BY rowid")));
    // A new row gets the next rowid after the copied ones.
    const qint64 largest =
        rows(*server, QStringLiteral("SELECT max(rowid) FROM person")).value(0).value(0).toLongLong();
    // RETURNING rowid lets step() read the new row's rowid without a second query.
    Statement insert(*server, QStringLiteral("INSERT INTO person(id, name) VALUES ('NEW1', '新人') RETURNING rowid"));
    QVERIFY(insert.step());
    // The identity must continue after the copied rows. For example, a largest rowid of 42 gives
    // the new row 43.
    QCOMPARE(insert.int64(0), largest + 1);
}

// This runs the tests without a GUI application. The moc include is needed because Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestServerSchema)
#include "test_serverschema.moc"
