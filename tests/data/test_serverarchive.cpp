// The archive on a PostgreSQL server as the program and roster-cli open it: an installation whose
// roster.ini names a server built by `roster-cli create-db --server` with the sample gives the same
// lists, moves, orders, stored rows, logins, reminders and command output as the sample file.
#include "access/loginrules.h"
#include "app/tdmstore.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/servertexts.h"
#include "data/engine/statement.h"
#include "data/schemaversion.h"
#include "exchange/statshome.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/textstore.h"
#include "records/statuschange.h"
#include "support/clirun.h"
#include "support/pdftext.h"
#include "support/pgserver.h"
#include "support/samplearchive.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "tools/reminders.h"

#include <QtTest>

namespace {

/// The sample installation, and beside it the same installation moved onto a server: roster.ini
/// names the server and the file is gone, so that nothing can be read from it by mistake.
struct TwoHomes
{
    TwoHomes()
    {
        conninfo = newSampleServerArchive();
        onServer.writeText(QStringLiteral("roster.ini"), QStringLiteral("[database]\nserver=") + conninfo + u'\n');
        QFile::remove(onServer.db.path());
        paths::setAppPath(onFile.folder());
        addStatisticOfEveryColumn(textstore::files());
        // On a server the statistics are the archive's texts, shared by its clerks.
        paths::setAppPath(onServer.folder());
        engine::Database server;
        server.setServer(conninfo);
        server.open();
        engine::ServerTexts texts(server);
        addStatisticOfEveryColumn(texts);
    }
    /// A statistic whose result is every column of the person table, titled by the schema.
    static void addStatisticOfEveryColumn(TextStore& texts)
    {
        texts.write(paths::datapath() + QStringLiteral("sql/everyone.sql"),
                    {QStringLiteral("SELECT * FROM person ORDER BY ID")});
        const QString ini = paths::datapath() + QStringLiteral("sysdata.ini");
        QStringList lines = texts.read(ini);
        lines.insert(lines.indexOf(QStringLiteral("[statistic]")) + 1, QStringLiteral("全部人员=everyone.sql"));
        texts.write(ini, lines);
    }
    StatsHome onFile;
    StatsHome onServer;
    QString conninfo;
};

/// Every row of a dataset, all its fields but pictures, as text; the current row is kept.
QStringList rowsOf(engine::Dataset& data)
{
    QStringList rows;
    for (int row = 0; row < data.rowCount(); ++row) {
        QStringList fields;
        for (int column = 0; column < data.fieldCount(); ++column) {
            if (data.fieldKind(column) != engine::FieldKind::Blob) {
                fields << engine::fieldText(data.peek(row, column), data.fieldKind(column));
            }
        }
        rows << fields.join(u'|');
    }
    return rows;
}

QString idsOf(engine::Dataset& data)
{
    QStringList ids;
    const int column = data.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < data.rowCount(); ++row) {
        ids << data.peek(row, column).toString();
    }
    return ids.join(u',');
}

QString current(engine::Dataset& data)
{
    return data.field(QStringLiteral("ID")).asString();
}

void reorder(engine::Query& query, const QString& order)
{
    query.close();
    query.clearMacro(QStringLiteral("order"));
    query.setMacro(QStringLiteral("order"), order);
    query.open();
}

void refilter(Tdm& dm, const QString& filter)
{
    dm.personquery->close();
    dm.personquery->setFilter(filter);
    dm.personquery->open();
}

/// What a clerk sees doing the day's work through the data module of the installation in `home`,
/// one line per observation.
QStringList clerksDay(const QString& home)
{
    paths::setAppPath(home);
    ScriptedInteraction ui;
    Tdm dm{ui};
    int page = 1;
    dm.activePage = [&page] { return page; };
    QStringList seen;

    // The login window's password check.
    TdmStore store(dm);
    const QList<access::UserRecord> users = store.users();
    int failures = 0;
    for (const auto& [user, password] : {std::pair{"admin", "admin"}, {"guest", "guest"}, {"admin", "guest"}}) {
        access::LoginSession login(ui, failures);
        const QLatin1String name(user); // a structured binding cannot be captured before C++20
        const auto chosen =
            std::find_if(users.begin(), users.end(), [&name](const access::UserRecord& r) { return r.user == name; });
        const access::LoginResult result =
            login.attempt(chosen == users.end() ? nullptr : &*chosen, QString::fromLatin1(password));
        seen << QStringLiteral("login %1/%2: %3 %4").arg(user, password).arg(int(result)).arg(login.right());
    }

    // The person list as it opens, and the moves through it with the details following.
    dm.personquery->open();
    seen << QStringLiteral("fields ") + dm.personquery->fieldNames().join(u',').toLower();
    seen << rowsOf(*dm.personquery);
    const std::vector<std::pair<const char*, void (engine::Dataset::*)()>> moves{{"first", &engine::Dataset::first},
                                                                                 {"next", &engine::Dataset::next},
                                                                                 {"next", &engine::Dataset::next},
                                                                                 {"last", &engine::Dataset::last},
                                                                                 {"prior", &engine::Dataset::prior}};
    for (const auto& [name, move] : moves) {
        ((*dm.personquery).*move)();
        seen << QStringLiteral("%1 → %2: %3").arg(name, current(*dm.personquery), rowsOf(*dm.familyquery).join(u';'));
    }

    // A click on each heading, up and down.
    const QStringList fields = dm.personquery->fieldNames();
    for (int column = 0; column < fields.size(); ++column) {
        if (dm.personquery->fieldKind(column) == engine::FieldKind::Blob) {
            continue;
        }
        for (const QString& direction : {QString(), QStringLiteral(" DESC")}) {
            const QString order = fields[column].toLower() + direction;
            reorder(*dm.personquery, order);
            seen << QStringLiteral("order %1: %2").arg(order, idsOf(*dm.personquery));
        }
    }
    reorder(*dm.personquery, QStringLiteral("id"));

    // A new person, and a family row of his.
    dm.personquery->append();
    dm.personquery->field(QStringLiteral("ID")).setAsString(QStringLiteral("Z900"));
    dm.personquery->field(QStringLiteral("name")).setAsString(QStringLiteral("测试员"));
    dm.personquery->field(QStringLiteral("sex")).setAsString(QStringLiteral("男"));
    dm.personquery->field(QStringLiteral("birth")).setAsString(QStringLiteral("1966-05-06"));
    dm.personquery->post();
    seen << QStringLiteral("stored ") + rowsOf(*dm.personquery).filter(QStringLiteral("Z900")).join(u';');
    testdb::moveToPerson(*dm.personquery, QStringLiteral("Z900"));
    dm.familyquery->append();
    dm.familyquery->field(QStringLiteral("name")).setAsString(QStringLiteral("王芳"));
    dm.familyquery->field(QStringLiteral("relation")).setAsString(QStringLiteral("妻"));
    dm.familyquery->post();
    dm.selectdetail(1);
    seen << QStringLiteral("family ") + rowsOf(*dm.familyquery).join(u';');
    reorder(*dm.personquery, QStringLiteral("id"));
    seen << QStringLiteral("after storing ") + idsOf(*dm.personquery);

    // The new person leaves: off the on-the-job list, onto the departed one.
    testdb::moveToPerson(*dm.personquery, QStringLiteral("Z900"));
    ui.answer({true});
    seen << QStringLiteral("status changed %1").arg(statuschange::changeStatus(dm, statuschange::Status::Departed));
    seen << QStringLiteral("on the job ") + idsOf(*dm.personquery);
    refilter(dm, QStringLiteral("status=2"));
    seen << QStringLiteral("departed ") + idsOf(*dm.personquery);

    // Searches as the browser's filters run them: LIKE without case, a date range, a Null.
    for (const QString& filter :
         {QStringLiteral("status=1 AND name LIKE \"张*\""), QStringLiteral("id LIKE \"a00?\" OR id LIKE \"z*\""),
          QStringLiteral("birth BETWEEN #1960-01-01# AND #1975-12-31#"), QStringLiteral("dept IS NULL"),
          QStringLiteral("nz(dept,\"无\") & \"-\" & name LIKE \"*办*\"")}) {
        refilter(dm, filter);
        seen << QStringLiteral("search %1: %2").arg(filter, idsOf(*dm.personquery));
    }

    // The reminders' counts and lists on a fixed day.
    const QDate day(2024, 3, 15);
    const reminders::Counts counts = reminders::counts(*dm.db, day);
    seen << QStringLiteral("counts %1 %2 %3 %4")
                .arg(counts.birthdays)
                .arg(counts.contracts)
                .arg(counts.contractLaw)
                .arg(counts.retirements);
    for (const reminders::List list : {reminders::List::Birthdays, reminders::List::Contracts,
                                       reminders::List::ContractLaw, reminders::List::Retirements}) {
        // Twenty years ahead, so that the retirement list has rows too.
        const engine::ResultSet result = reminders::select(*dm.db, list, day, 240);
        QStringList rows;
        for (const QVariantList& row : result.rows) {
            QStringList cells;
            for (const QVariant& value : row) {
                cells << value.toString();
            }
            rows << cells.join(u'|');
        }
        seen << reminders::caption(list) + u' ' + rows.join(u';');
    }
    dm.db->close();
    return seen;
}

} // namespace

class TestServerArchive : public QObject
{
    Q_OBJECT

private slots:
    void theDataModuleWorksAlikeOnTheServer();
    void theServerKeepsTheSchemaVersion();
    void aServerListReadsItsPagesByOneArrayOfKeys();
    void cliCommandsGiveTheFileArchivesOutput_data();
    void cliCommandsGiveTheFileArchivesOutput();
};

void TestServerArchive::theDataModuleWorksAlikeOnTheServer()
{
    const TwoHomes homes;
    const QStringList onFile = clerksDay(homes.onFile.folder());
    const QStringList onServer = clerksDay(homes.onServer.folder());
    for (int i = 0; i < std::min(onFile.size(), onServer.size()); ++i) {
        QCOMPARE(onServer[i], onFile[i]);
    }
    QCOMPARE(onServer.size(), onFile.size());
    // The day's work happened on the server: its rows are there, not in a file beside the program.
    QVERIFY(!QFile::exists(homes.onServer.db.path()));
    QCOMPARE(PgServer::shared()
                 .runSql(homes.conninfo, QStringLiteral("SELECT status FROM person WHERE id = 'Z900'"))
                 .trimmed(),
             QStringLiteral("2"));
}

void TestServerArchive::theServerKeepsTheSchemaVersion()
{
    const TwoHomes homes;
    const PgServer& server = PgServer::shared();
    QCOMPARE(server.runSql(homes.conninfo, QStringLiteral("SELECT version FROM roster_schema")).trimmed(),
             QString::number(schemaversion::current()));

    engine::Database db;
    db.setServer(homes.conninfo);
    db.open();
    QCOMPARE(db.schemaVersion(), schemaversion::current());
    db.close();

    const clirun::Result current =
        clirun::run({QStringLiteral("upgrade"), QStringLiteral("--home"), homes.onServer.folder()});
    QCOMPARE(current.exitCode, 0);
    QVERIFY2(current.out.contains(QStringLiteral("无需升级")), qPrintable(current.out));

    // An archive of a newer version is refused before anything reads it, by the program and by the
    // commands alike (an older one is upgraded: test_serverupgrade).
    for (const int version : {schemaversion::current() + 1}) {
        server.runSql(homes.conninfo, QStringLiteral("UPDATE roster_schema SET version = %1").arg(version));
        paths::setAppPath(homes.onServer.folder());
        ScriptedInteraction ui;
        Tdm dm{ui};
        QVERIFY_THROWS_EXCEPTION(RosterError, dm.personquery->open());
        QVERIFY(!dm.db->isOpen());
        for (const QStringList& args : {QStringList{"upgrade"}, QStringList{"remind"}}) {
            const clirun::Result refused = clirun::run(args + QStringList{"--home", homes.onServer.folder()});
            QCOMPARE(refused.exitCode, 1);
            QVERIFY2(refused.err.contains(QString::number(version)), qPrintable(refused.err));
        }
    }
}

void TestServerArchive::aServerListReadsItsPagesByOneArrayOfKeys()
{
    const TwoHomes homes;
    paths::setAppPath(homes.onServer.folder());
    ScriptedInteraction ui;
    Tdm dm{ui};
    engine::Query& list = *dm.personquery;
    list.open();
    // Row by row (a page at a time behind it) and as the grid reads a screen: the same rows.
    const int id = list.fieldIndex(QStringLiteral("ID"));
    const int name = list.fieldIndex(QStringLiteral("name"));
    QList<QVariantList> byPeek;
    for (int row = 0; row < list.rowCount(); ++row) {
        byPeek << QVariantList{list.peek(row, id), list.peek(row, name)};
    }
    QVERIFY(byPeek.size() >= 2);
    QCOMPARE(list.peekRows(0, list.rowCount(), {id, name}), byPeek);
    QCOMPARE(list.peekRows(1, 1, {id, name}), byPeek.mid(1, 1));

    // The pages were read by one prepared statement whose keys are one array parameter, not by
    // a list of keys in the statement.
    engine::Statement prepared(*dm.db, QStringLiteral("SELECT statement FROM pg_prepared_statements"));
    QStringList byKeys;
    while (prepared.step()) {
        const QString text = prepared.value(0).toString();
        if (text.contains(QLatin1String("rowid IN")) || text.contains(QLatin1String("rowid = ANY"))) {
            byKeys << text;
        }
    }
    QVERIFY(!byKeys.isEmpty());
    for (const QString& text : std::as_const(byKeys)) {
        QVERIFY2(text.contains(QLatin1String("WHERE rowid = ANY($1::bigint[])")), qPrintable(text));
    }

    // A statement the server refuses to prepare leaves the connection usable, in a transaction
    // and outside one.
    for (const bool inTransaction : {false, true}) {
        if (inTransaction) {
            dm.db->executeScript(QStringLiteral("BEGIN"));
        }
        QVERIFY_THROWS_EXCEPTION(engine::DbError,
                                 engine::Statement(*dm.db, QStringLiteral("SELECT nosuch FROM person")));
        if (inTransaction) {
            dm.db->executeScript(QStringLiteral("ROLLBACK"));
        }
        list.close();
        list.open();
        QCOMPARE(list.peek(1, id), byPeek[1][0]);
    }
}

void TestServerArchive::cliCommandsGiveTheFileArchivesOutput_data()
{
    // {pdf} stands for a file in each installation's folder; the folder reads HOME in the output.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("sql, texts, NOCASE order and NULLs") << QStringList{"sql", "-"}
                                                        << QByteArray("SELECT ID, name, dept, birth FROM person "
                                                                      "ORDER BY dept, ID DESC")
                                                        << 0;
    QTest::newRow("sql, aggregates and division")
        << QStringList{"sql", "-"}
        << QByteArray("SELECT sex, count(*) AS n, avg(age) AS a, sum(age) AS s, count(*)/3 AS third "
                      "FROM person GROUP BY sex ORDER BY sex")
        << 0;
    QTest::newRow("sql, & with Null and LIKE")
        << QStringList{"sql", "-"}
        << QByteArray("SELECT name & dept AS both FROM person WHERE name LIKE '*' ORDER BY ID") << 0;
    // Every server table has its key column rowid, which * leaves out as in the file.
    QTest::newRow("sql, * and c.*") << QStringList{"sql", "-"}
                                    << QByteArray("SELECT * FROM contracts ORDER BY contract_no;") << 0;
    QTest::newRow("sql, alias.* of a join")
        << QStringList{"sql", "-"}
        << QByteArray("SELECT c.*, p.name FROM contracts AS c, person AS p WHERE c.person_id = p.ID "
                      "ORDER BY c.end_date DESC, c.contract_no")
        << 0;
    // The titles of * are the schema's spelling (ID), not the server's lower case.
    QTest::newRow("sql, * titled as the schema spells it")
        << QStringList{"sql", "-"} << QByteArray("SELECT * FROM person ORDER BY ID") << 0;
    QTest::newRow("sql, alias.* titled as the schema spells it")
        << QStringList{"sql", "-"}
        << QByteArray("SELECT p.*, c.contract_no FROM person AS p, contracts AS c WHERE c.person_id = p.ID "
                      "ORDER BY c.contract_no")
        << 0;
    QTest::newRow("sql, a parameter") << QStringList{"sql", "-", "--param1", "A001"}
                                      << QByteArray("SELECT name FROM person WHERE ID = ?1 OR ID = 'a002'") << 0;
    QTest::newRow("stat") << QStringList{"stat", QStringLiteral("按部门统计人数")} << QByteArray() << 0;
    QTest::newRow("stat, every column") << QStringList{"stat", QStringLiteral("全部人员")} << QByteArray() << 0;
    QTest::newRow("remind") << QStringList{"remind"} << QByteArray() << 0;
    QTest::newRow("remind retirements") << QStringList{"remind", "retirements", "--months", "120"} << QByteArray() << 0;
    QTest::newRow("card, one person") << QStringList{"card", "--pdf", "{pdf}", "--id", "a001"} << QByteArray() << 0;
    QTest::newRow("card, everyone in full")
        << QStringList{"card", "--pdf", "{pdf}", "--all", "--full"} << QByteArray() << 0;
    QTest::newRow("card, nobody of that ID")
        << QStringList{"card", "--pdf", "{pdf}", "--id", "Z999"} << QByteArray() << 1;
}

namespace {

/// The command run on the installation in `home`, its output with the folder written HOME; a PDF
/// it was told to write is read back as its pages' words.
clirun::Result runIn(const QString& home, const QStringList& args, const QByteArray& input, QStringList* pdfPages)
{
    const QString pdf = QDir(home).filePath(QStringLiteral("cards.pdf"));
    QStringList withHome;
    for (const QString& arg : args) {
        withHome << (arg == QLatin1String("{pdf}") ? pdf : arg);
    }
    clirun::Result result = clirun::run(withHome + QStringList{"--home", home}, input);
    result.out.replace(home, QStringLiteral("HOME"));
    result.err.replace(home, QStringLiteral("HOME"));
    if (QFile::exists(pdf)) {
        const QList<pdftext::Word> words = pdftext::words(pdf);
        for (int page = 1; page <= pdftext::pageCount(pdf); ++page) {
            *pdfPages << pdftext::pageText(words, page);
        }
        for (const int pictures : pdftext::imagesPerPage(pdf)) {
            *pdfPages << QStringLiteral("pictures %1").arg(pictures);
        }
    }
    return result;
}

} // namespace

void TestServerArchive::cliCommandsGiveTheFileArchivesOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    const TwoHomes homes;
    QStringList fileCards;
    QStringList serverCards;
    const clirun::Result onFile = runIn(homes.onFile.folder(), args, input, &fileCards);
    const clirun::Result onServer = runIn(homes.onServer.folder(), args, input, &serverCards);
    QVERIFY2(onFile.exitCode == exitCode, qPrintable(onFile.err));
    QVERIFY2(exitCode != 0 || !onFile.out.isEmpty(), qPrintable(onFile.err));
    QVERIFY2(exitCode == 0 || !onFile.err.isEmpty(), qPrintable(onFile.out));
    QCOMPARE(onServer.err, onFile.err);
    QCOMPARE(onServer.out, onFile.out);
    QCOMPARE(onServer.exitCode, onFile.exitCode);
    QCOMPARE(serverCards, fileCards);
    QVERIFY(args.first() != QLatin1String("card") || exitCode != 0 || fileCards.size() >= 2);
}

QTEST_GUILESS_MAIN(TestServerArchive)
#include "test_serverarchive.moc"
