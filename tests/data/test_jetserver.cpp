/*
 * Runs the same Jet statements on an in-memory SQLite archive and on a fresh database of the
 * shared PostgreSQL test server. It checks that the rows agree, that the translated server text
 * has the expected form where the form matters, and that failures read alike. initTestCase loads
 * the fixture into m_db, copies person, contracts and password to a new server database named by
 * m_server, and opens m_backend on it; later tests read these three members, so they must be set
 * up first. Tests that change rows build their own database pair, which keeps the shared fixture
 * unchanged. Server text comes from jet::translate against m_db's schema throughout.
 */
#include "data/engine/database.h"
#include "data/engine/jetlike.h"
#include "data/engine/jetsql.h"
#include "data/engine/pgbackend.h"
#include "platform/errors.h"
#include "support/pgserver.h"
#include "support/serverrows.h"
#include "support/testdb.h"

#include <QtTest>

/// The Jet translator's PostgreSQL output: each of the server's traps that would silently change a
/// result (unquoted `user`, numeric division and averages, || with Null, case-sensitive comparison,
/// Nulls sorted last, LIKE) judged by the rows a Jet statement returns on the file archive and on a
/// throw-away server holding the same fixture; the text of the translation where the text is what
/// matters (a LIKE pattern converted once, not per row).
class TestJetServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sameRowsOnBothBackends_data();
    void sameRowsOnBothBackends();
    void likePatternBecomesOneRegexOnTheServer_data();
    void likePatternBecomesOneRegexOnTheServer();
    void changesLeaveTheSameRows_data();
    void changesLeaveTheSameRows();
    void aFailingStatementSpeaksAsOnTheFile_data();
    void aFailingStatementSpeaksAsOnTheFile();
    void serverText_data();
    void serverText();
    void datasetFilterOnTheServer();
    void nocaseIndexRefusesACaseTwin();

private:
    // File-side archive: it gives the reference rows and the schema every translation is made
    // against.
    std::unique_ptr<engine::Database> m_db;
    // Connection text from PgServer::newDatabase for the copy of the fixture; it goes to runSql,
    // serverrows::onServer, PgBackend and Database::setServer.
    QString m_server;
    // The engine's own server backend on the same database, a third reader of each statement.
    std::unique_ptr<engine::PgBackend> m_backend;
};

namespace {

// Mixed case ("abc", "ABC", "Sales", "SALES"), letters NOCASE does not fold ("Äbc", "äbc"), a
// character outside the Basic Multilingual Plane, Nulls in dept, birth and key, an impossible date
// left by an older program, and whole-number ages whose average and halves are no whole numbers.
const char* const fixture =
    "INSERT INTO person(ID, name, dept, birth, age, status, duty) VALUES"
    " ('A1', '张三', '办公室', '1999-12-20', 30, 1, '主任'),"
    " ('A2', '李四', NULL, '2000-02-01', 40, 1, NULL),"
    " ('A3', '张𠀾', '销售', '1980-05-05', 40, 2, NULL),"
    " ('A4', 'abc', 'Sales', NULL, 20, 1, NULL),"
    " ('A5', 'ABC', 'sales', '1990-03-03', 25, 1, NULL),"
    " ('A6', 'Äbc', 'SALES', '2000-01-30', 31, 1, NULL),"
    " ('A7', 'äbc', '财务', '2000-01-31', 35, 1, '会计'),"
    " ('b8', 'Zhang', NULL, '2023-02-30', 17, 1, NULL);"
    "INSERT INTO contracts(person_id, contract_no, end_date) VALUES ('A1', 'C1', '2024-05-01'), ('a2', 'C2', NULL);"
    "INSERT INTO password(user, passwd, isadmin, key) VALUES ('admin', 'x', -1, 'A*'), ('Guest', 'y', 0, NULL);";

} // namespace

void TestJetServer::initTestCase()
{
    // Tables and rows come from the file side; copyScript builds the server's tables from them, so
    // both hold the same data.
    m_db = testdb::memory(QString::fromUtf8(fixture));
    PgServer& server = PgServer::shared();
    // A new database for this run, so rows left by other tests cannot leak in.
    m_server = server.newDatabase();
    server.runSql(m_server, serverrows::copyScript(*m_db, {QStringLiteral("person"), QStringLiteral("contracts"),
                                                           QStringLiteral("password")}));
    // Made after the copy, so the backend opens a database that already holds the fixture.
    m_backend = std::make_unique<engine::PgBackend>(m_server);
}

void TestJetServer::sameRowsOnBothBackends_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QVariantList>("params");

    const QVariantList none;
    // user and key are column names in password; the server must not read user as the login name.
    QTest::newRow("user and key are columns, not the login")
        << QStringLiteral("SELECT user, key FROM password ORDER BY user") << none;
    // 7 / 2 must come out 3.5 and A1's age / 4 must come out 7.5 on both sides; the zero divisor
    // goes through NULLIF on the server, as serverText shows.
    QTest::newRow("/ divides as a double")
        << QStringLiteral("SELECT 7 / 2, age / 4, age / 0 FROM person WHERE ID = 'A1'") << none;
    // The status-1 ages are 30, 40, 20, 25, 31, 35 and 17: Sum is 198 over 7 rows, and the average
    // is about 28.29, a fraction both sides must keep.
    QTest::newRow("avg is a double, sum of whole numbers a whole number")
        << QStringLiteral(
               "SELECT Avg(age), Sum(age), Sum(age * 1.5), Count(*), Sum(age > 30) FROM person WHERE status = 1")
        << none;
    // A2's dept is Null, so each & here meets a Null operand; the next row sets + against it.
    QTest::newRow("& with Null")
        << QStringLiteral("SELECT name & dept, dept & Null, Null & Null, '岁' & age FROM person WHERE ID = 'A2'")
        << none;
    QTest::newRow("+ of texts is Null with Null")
        << QStringLiteral("SELECT name + '!', name + dept FROM person WHERE ID = 'A2'") << none;
    // name = 'abc' must find A4 and A5 but not the umlaut rows A6 and A7, since only A-Z are
    // folded.
    QTest::newRow("= ignores the case of A-Z only")
        << QStringLiteral("SELECT ID FROM person WHERE name = 'abc' ORDER BY ID") << none;
    QTest::newRow("IN ignores case") << QStringLiteral(
                                            "SELECT ID FROM person WHERE dept IN ('SALES', '财务') ORDER BY ID")
                                     << none;
    // The subquery returns the upper-cased dept of A4, and the outer IN must still match every
    // case of it.
    QTest::newRow("IN a subquery ignores case")
        << QStringLiteral(
               "SELECT ID FROM person WHERE dept IN (SELECT UCase(dept) FROM person WHERE ID = 'A4') ORDER BY ID")
        << none;
    QTest::newRow("BETWEEN ignores case")
        << QStringLiteral("SELECT ID FROM person WHERE name BETWEEN 'a' AND 'B' ORDER BY ID") << none;
    // contracts holds a2 in lower case, which must still join person A2.
    QTest::newRow("join on texts ignores case")
        << QStringLiteral(
               "SELECT c.contract_no, p.name FROM contracts AS c INNER JOIN person AS p ON p.ID = c.person_id "
               "ORDER BY c.contract_no")
        << none;
    // The three spellings of sales fall into one group; Min(ID) orders groups whose counts are
    // equal.
    QTest::newRow("GROUP BY puts case twins in one group")
        << QStringLiteral("SELECT Count(*) AS n FROM person GROUP BY dept ORDER BY Count(*), Min(ID)") << none;
    QTest::newRow("GROUP BY a text column shown in the list")
        << QStringLiteral("SELECT dept, Count(*) FROM person WHERE dept <> 'sales' GROUP BY dept ORDER BY dept")
        << none;
    QTest::newRow("DISTINCT puts case twins in one row")
        << QStringLiteral("SELECT Count(*) FROM (SELECT DISTINCT dept FROM person) AS d") << none;
    QTest::newRow("DISTINCT with an order")
        << QStringLiteral("SELECT DISTINCT dept FROM person WHERE dept NOT LIKE 's*' ORDER BY dept") << none;
    QTest::newRow("ORDER BY a text column: NOCASE, then code points")
        << QStringLiteral("SELECT name FROM person WHERE name <> 'ABC' ORDER BY name") << none;
    QTest::newRow("ORDER BY a place sorts a text column as NOCASE")
        << QStringLiteral("SELECT name, age FROM person WHERE name <> 'ABC' ORDER BY 1 DESC") << none;
    QTest::newRow("UNION ordered by a name")
        << QStringLiteral(
               "SELECT name FROM person WHERE ID IN ('A1', 'A4') UNION SELECT user FROM password ORDER BY name")
        << none;
    QTest::newRow("UNION ordered by a place")
        << QStringLiteral("SELECT ID, age FROM person WHERE age > 30 UNION ALL SELECT user, isadmin FROM password "
                          "ORDER BY 2, 1")
        << none;
    // Jet puts Nulls first ascending and last descending; PostgreSQL's default is the opposite, so
    // the translation spells out NULLS FIRST and NULLS LAST.
    QTest::newRow("Nulls first ascending") << QStringLiteral("SELECT ID, dept FROM person ORDER BY dept, ID") << none;
    QTest::newRow("Nulls last descending") << QStringLiteral("SELECT ID FROM person ORDER BY birth DESC, ID") << none;
    // Ä and ä fold together in LIKE, though = keeps them apart.
    QTest::newRow("LIKE folds as Jet does, beyond A-Z")
        << QStringLiteral("SELECT ID FROM person WHERE name LIKE 'ä*' OR name LIKE 'a?C' ORDER BY ID") << none;
    QTest::newRow("LIKE with sets and digits")
        << QStringLiteral("SELECT ID FROM person WHERE ID LIKE '[!a]#' OR name LIKE '*[b-c]' ORDER BY ID") << none;
    QTest::newRow("NOT LIKE") << QStringLiteral("SELECT ID FROM person WHERE dept NOT LIKE 'S*' ORDER BY ID") << none;
    // password.key holds A* for admin and Null for Guest, so the pattern changes per row and
    // cannot be turned into a regex once.
    QTest::newRow("LIKE with a column as the pattern")
        << QStringLiteral("SELECT person.ID FROM person, password WHERE person.ID LIKE password.key ORDER BY person.ID")
        << none;
    // A positional ? and a named :least are mixed; they are bound in order, 'sales' first and 20
    // second.
    QTest::newRow("parameters keep their numbers")
        << QStringLiteral("SELECT ID FROM person WHERE dept = ? AND age > :least ORDER BY ID")
        << QVariantList{QStringLiteral("sales"), 20};
    QTest::newRow("date functions")
        << QStringLiteral("SELECT Year(birth), Month(birth), Day(birth), Weekday(birth), DateAdd('m', 1, birth), "
                          "DateDiff('d', birth, #2000-03-01#), birth + 30, Format(birth, 'yyyy年m月d日') FROM person "
                          "WHERE ID = 'A2'")
        << none;
    // b8's birth, 2023-02-30, is no real date; both backends must agree on what Year and date
    // arithmetic make of it.
    QTest::newRow("an impossible date is no date")
        << QStringLiteral("SELECT Year(birth), birth + 1 FROM person WHERE ID = 'b8'") << none;
    QTest::newRow("text functions")
        << QStringLiteral(
               "SELECT Left(name, 1), Right(name, 2), Mid(name, 2), Len(name), InStr(name, 'B'), UCase(name), "
               "Nz(dept, '无'), IIf(age > 30, '老', '少') FROM person WHERE ID = 'A6'")
        << none;
    QTest::newRow("number functions")
        << QStringLiteral(
               "SELECT Int(-2.5), Fix(-2.5), Round(2.5), Round(3.5), Round(2.345, 2), 7 \\ 2, 7 Mod 3, 2 ^ 10, "
               "Val('12.5abc'), CInt(2.5), Sgn(-3), Format(1234.5, '#,##0.00')")
        << none;
    QTest::newRow("SQLite's ifnull and group_concat")
        << QStringLiteral(
               "SELECT ifnull(dept, '-'), ifnull(age, 0), (SELECT group_concat(ID) FROM person WHERE age = 17) "
               "FROM person WHERE ID = 'A2'")
        << none;
    // A2 and A3 both have age 40, so TOP 1 meets a tie that the status column and the tie rule
    // must settle alike.
    QTest::newRow("TOP keeps ties") << QStringLiteral("SELECT TOP 1 ID FROM person ORDER BY age DESC, status") << none;
    QTest::newRow("TOP PERCENT") << QStringLiteral("SELECT TOP 50 PERCENT ID FROM person ORDER BY age, ID") << none;
    QTest::newRow("a subquery without a name")
        << QStringLiteral("SELECT Count(*) FROM (SELECT ID FROM person WHERE age > 30)") << none;
    QTest::newRow("a statement passed through names its columns")
        << QStringLiteral(
               "WITH logins AS (SELECT user, isadmin FROM password) SELECT user FROM logins WHERE isadmin = -1")
        << none;
    QTest::newRow("a number as a condition")
        << QStringLiteral("SELECT ID FROM person WHERE NOT (age > 30) AND status ORDER BY ID") << none;
    // 'a1' finds A1 by case-blind =, and the titles must keep the case they were written in.
    QTest::newRow("titles keep the case they were written in")
        << QStringLiteral("SELECT p.ID, p.name AS 姓名, age * 2 FROM person AS p WHERE p.ID = 'a1'") << none;
}

void TestJetServer::sameRowsOnBothBackends()
{
    QFETCH(QString, jet);
    QFETCH(QVariantList, params);
    // The file's rows, as strings, are the expectation for both server readers.
    const QStringList onFile = serverrows::onSqlite(*m_db, jet, params);
    QStringList onServer;
    try {
        onServer = serverrows::onServer(m_server, *m_db, jet, params);
    } catch (const std::exception& e) {
        QFAIL(qPrintable(QString::fromUtf8(e.what()) + QStringLiteral("\nserver text: ") +
                         jet::translate(jet, m_db->schema(), jet::Dialect::Postgres).sql));
    }
    // Printed before QCOMPARE, which ends the row on a mismatch, so the translation is still
    // shown.
    if (onServer != onFile) {
        qWarning().noquote() << "server text:" << jet::translate(jet, m_db->schema(), jet::Dialect::Postgres).sql;
    }
    QCOMPARE(onServer, onFile);
    // The engine's server backend reads the same values and titles.
    QCOMPARE(serverrows::throughBackend(*m_backend, *m_db, jet, params), onFile);
}

void TestJetServer::changesLeaveTheSameRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("check");

    // 'a1' and 'sales' must reach their case twins on the server as on the file, and birth + 1
    // moves the date by one day.
    QTest::newRow("UPDATE with a qualified column and date arithmetic")
        << QStringLiteral("UPDATE person SET person.age = age + 1, birth = birth + 1 WHERE ID = 'a1' OR dept = 'sales'")
        << QStringLiteral("SELECT ID, age, birth FROM person ORDER BY ID");
    QTest::newRow("INSERT into the columns user and key")
        << QStringLiteral("INSERT INTO password (user, passwd, isadmin, key) VALUES ('Clerk', 'z', False, 'c*')")
        << QStringLiteral("SELECT user, isadmin, key FROM password ORDER BY user");
    // DELETE * is Jet syntax; here it removes the SALES case twins and A4, whose birth is Null.
    QTest::newRow("DELETE * FROM with a NOCASE condition")
        << QStringLiteral("DELETE * FROM person WHERE dept = 'SALES' OR birth IS NULL")
        << QStringLiteral("SELECT ID FROM person ORDER BY ID");
    QTest::newRow("UPDATE with & and LIKE")
        << QStringLiteral("UPDATE person SET dept = dept & '部' WHERE dept LIKE 's*' OR dept IS NULL")
        << QStringLiteral("SELECT ID, dept FROM person ORDER BY ID");
}

/// A change translated for the server leaves there the rows it leaves in the file.
void TestJetServer::changesLeaveTheSameRows()
{
    QFETCH(QString, change);
    QFETCH(QString, check);
    // A fresh pair per row, because a change made to the shared fixture would alter the rows every
    // later test sees.
    const auto db = testdb::memory(QString::fromUtf8(fixture));
    PgServer& server = PgServer::shared();
    const QString conninfo = server.newDatabase();
    // The copy is made before the file is changed, so both start from the same rows; contracts is
    // left out because no change or check here reads it.
    server.runSql(conninfo, serverrows::copyScript(*db, {QStringLiteral("person"), QStringLiteral("password")}));
    db->execute(change);
    // The translated change gets a trailing ; because runSql takes a script.
    server.runSql(conninfo, jet::translate(change, db->schema(), jet::Dialect::Postgres).sql + u';');
    // The check is read on both sides after the change, and the file's rows are the expectation.
    QCOMPARE(serverrows::onServer(conninfo, *db, check), serverrows::onSqlite(*db, check));
}

void TestJetServer::likePatternBecomesOneRegexOnTheServer_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("serverFoldsAlike");

    // jet.like leaves letter case to the server's regular expressions, which do not fold the
    // Kelvin sign onto k nor the long s onto s; the regex the program writes does.
    QTest::newRow("letters fold as Jet folds them")
        << QStringLiteral("k*s") << QStringList{"KISS", "\u212Aiss", "kis\u017F", "kiss", "kis"} << false;
    QTest::newRow("letters outside ASCII") << QStringLiteral("ä?") << QStringList{"Äb", "äb", "ab", "Ä"} << true;
    QTest::newRow("regex characters are literal")
        << QStringLiteral("a.b+c(d)^$\\|{1}") << QStringList{"a.b+c(d)^$\\|{1}", "aXb+c(d)^$\\|{1}", "a.bbc(d)"}
        << true;
    QTest::newRow("sets, ranges, complements")
        << QStringLiteral("[a-c][!0-9][*]#") << QStringList{"Bx*5", "bx*a", "b5*5", "dx*5", "a-*0"} << true;
    // Backslash, caret and hyphen are plain members of this set, and a must not match.
    QTest::newRow("a set with the characters special in brackets")
        << QStringLiteral("[\\^-]") << QStringList{"\\", "^", "-", "a"} << true;
    // The empty set takes nothing and ? takes the whole character outside the Basic Multilingual
    // Plane, so only the first text matches.
    QTest::newRow("an empty set and a character outside the BMP")
        << QStringLiteral("张[]?") << QStringList{"张𠀾", "张", "张ab"} << true;
}

/// The regex the program writes for a literal pattern matches on the server exactly the texts
/// Jet's LIKE matches on the file, and so does jet.like for a pattern that is no literal.
void TestJetServer::likePatternBecomesOneRegexOnTheServer()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, texts);
    QFETCH(bool, serverFoldsAlike);
    // Wraps a text as an SQL string literal, doubling any single quote.
    const auto quoted = [](const QString& s) { return u'\'' + QString(s).replace(u'\'', "''") + u'\''; };
    QString regex = jet::likeRegex(pattern);
    // The regex goes into an E'' literal, where backslash escapes, so each one is doubled to reach
    // the server intact.
    regex.replace(u'\\', QStringLiteral("\\\\"));
    QStringList selects;
    QStringList expected;
    for (const QString& text : texts) {
        // One row per text: the regex test and jet.like on the same text, both joined into one
        // statement with UNION ALL.
        selects << QStringLiteral("SELECT %1 ~ E'%2', jet.like(%1, %3)").arg(quoted(text), regex, quoted(pattern));
        const QString match = jet::likeMatch(pattern, text) ? QStringLiteral("t") : QStringLiteral("f");
        // Each row expects two equal t or f values joined by |, taken from the file's matcher for
        // that text.
        expected << match + u'|' + match;
    }
    QStringList actual =
        PgServer::shared().runSql(m_server, selects.join(QStringLiteral(" UNION ALL ")) + u';').trimmed().split(u'\n');
    // Where the server's regex engine does not fold these letters, the jet.like column is replaced
    // by a copy of the regex column, so only the program's regex is judged.
    if (!serverFoldsAlike) {
        for (QString& line : actual) {
            line = line.left(1) + QStringLiteral("|") + line.left(1);
        }
    }
    QCOMPARE(actual, expected);
}

void TestJetServer::aFailingStatementSpeaksAsOnTheFile_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("text");

    QTest::newRow("a Jet function refuses its argument")
        << QStringLiteral("SELECT CDate(birth) FROM person WHERE ID = 'b8'") << QStringLiteral("类型不匹配");
    QTest::newRow("a literal LIKE pattern with an open bracket")
        << QStringLiteral("SELECT ID FROM person WHERE name LIKE '*[*'") << QStringLiteral("无效的模式字符串");
}

/// The statistics, the search and roster-cli sql show the engine's words for a statement that
/// fails as it runs: the server's archive says what the file's says.
void TestJetServer::aFailingStatementSpeaksAsOnTheFile()
{
    QFETCH(QString, jet);
    QFETCH(QString, text);
    // Returns the engine's message, or an empty string when the statement runs; an empty string
    // then fails startsWith.
    const auto failure = [&jet](engine::Database& db) {
        try {
            db.selectReadOnly(jet);
        } catch (const RosterError& e) {
            return e.message();
        }
        return QString();
    };
    const QString onFile = failure(*m_db);
    // startsWith, because the message may carry more text after the engine's words.
    QVERIFY2(onFile.startsWith(text), qPrintable(onFile));
    // A Database aimed at the server copy, so the failure passes through the program's own server
    // path.
    engine::Database server;
    server.setServer(m_server);
    server.open();
    const QString onServer = failure(server);
    QVERIFY2(onServer.startsWith(text), qPrintable(onServer));
}

void TestJetServer::serverText_data()
{
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sql");

    // Unquoted names are lowered and quoted, aliases keep the case written, and each text
    // comparison wraps both sides in jet.nocase.
    QTest::newRow("names quoted in lower case, titles as written")
        << QStringLiteral("SELECT [user], ID FROM Password AS w, person WHERE w.Key = person.cardID")
        << QStringLiteral("SELECT \"user\", \"id\" AS \"ID\" FROM \"password\" AS \"w\", \"person\" WHERE "
                          "(jet.nocase(\"w\".\"key\") = jet.nocase(\"person\".\"cardid\"))");
    // The pattern is a literal, so it becomes one anchored regex in the statement instead of being
    // converted per row.
    QTest::newRow("a literal LIKE pattern is a regex written once")
        << QStringLiteral("SELECT ID FROM person WHERE name LIKE '王#'")
        << QStringLiteral("SELECT \"id\" AS \"ID\" FROM \"person\" WHERE (\"name\" ~ E'^王[0-9]$')");
    QTest::newRow("a pattern from a column through jet.like")
        << QStringLiteral("SELECT ID FROM person WHERE name NOT LIKE dept")
        << QStringLiteral("SELECT \"id\" AS \"ID\" FROM \"person\" WHERE (NOT jet.like(\"name\", \"dept\"))");
    // jet.nocase sets the order with Nulls last when descending and first when ascending; the raw
    // dept then orders the case twins.
    QTest::newRow("order by a text column: NOCASE, Nulls, case twins last")
        << QStringLiteral("SELECT ID FROM person ORDER BY dept DESC, age")
        << QStringLiteral("SELECT \"id\" AS \"ID\" FROM \"person\" ORDER BY jet.nocase(\"dept\") DESC NULLS LAST, "
                          "\"age\" NULLS FIRST, \"dept\" DESC NULLS LAST");
    // The float8 cast keeps the fraction and NULLIF turns a zero divisor into Null; avg is cast to
    // float8, sum to bigint, and unnamed columns get Expr1000, Expr1001 and so on.
    QTest::newRow("division, average and sum")
        << QStringLiteral("SELECT age / 2, Avg(age), Sum(age) FROM person")
        << QStringLiteral("SELECT ((\"age\")::float8 / NULLIF(2, 0)) AS \"Expr1000\", avg(\"age\")::float8 AS "
                          "\"Expr1001\", sum(\"age\")::bigint AS \"Expr1002\" FROM \"person\"");
    // ? and :id become ?1 and ?2 in order of appearance, each cast to text.
    QTest::newRow("& through jet.cat, parameters as ?N")
        << QStringLiteral("SELECT name & ? & age FROM person WHERE ID = :id")
        << QStringLiteral("SELECT jet.cat(\"name\", (?1)::text, (\"age\")::text) AS \"Expr1000\" FROM \"person\" "
                          "WHERE (jet.nocase(\"id\") = jet.nocase((?2)::text))");
}

/// Where the text is the point: names the server would take for keywords or fold, a pattern that
/// must not be converted per row, the order the index on jet.nocase() serves.
void TestJetServer::serverText()
{
    QFETCH(QString, jet);
    QFETCH(QString, sql);
    QCOMPARE(jet::translate(jet, m_db->schema(), jet::Dialect::Postgres).sql, sql);
}

/// A dataset's filter is a bare condition in the scope of its table.
void TestJetServer::datasetFilterOnTheServer()
{
    // Name and Date1 are resolved in person's scope; abc* becomes a regex with a two-case set for
    // each letter, and Date() becomes jet.date().
    QCOMPARE(jet::translateCondition(QStringLiteral("status=1 AND Name Like 'abc*' AND Date1 > Date()"), m_db->schema(),
                                     QStringLiteral("person"), jet::Dialect::Postgres),
             QStringLiteral("(((\"status\" = 1) AND (\"name\" ~ E'^[aA][bB][cC].*$')) AND (\"date1\" > jet.date()))"));
}

/// jet.nocase is immutable, so a unique index can be built on it: the server then refuses p001 beside
/// P001 as SQLite's NOCASE UNIQUE does.
void TestJetServer::nocaseIndexRefusesACaseTwin()
{
    PgServer& server = PgServer::shared();
    const QString db = server.newDatabase();
    server.runSql(db,
                  jet::serverFunctionsSql() + QStringLiteral("CREATE TABLE person (id text);"
                                                             "CREATE UNIQUE INDEX person_id ON person (jet.nocase(id));"
                                                             "INSERT INTO person VALUES ('P001'), ('Ä1');"));
    // p001 folds to the same key as P001, so the unique index refuses it.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             server.runSql(db, QStringLiteral("INSERT INTO person VALUES ('p001');")));
    // ä1 is accepted beside Ä1 because jet.nocase, like NOCASE, leaves those letters unfolded,
    // which makes the count 3.
    server.runSql(db, QStringLiteral("INSERT INTO person VALUES ('ä1');"));
    QCOMPARE(server.runSql(db, QStringLiteral("SELECT count(*) FROM person;")).trimmed(), QStringLiteral("3"));
}

QTEST_GUILESS_MAIN(TestJetServer)
#include "test_jetserver.moc"
