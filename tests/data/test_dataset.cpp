/*
 * Tests the dataset engine against in-memory or file databases, most of them seeded with three
 * person rows. Each test opens a Query over SQL text and drives it through navigation, edit,
 * insert, post, cancel, delete, refresh, filter and close calls. It then checks the resulting
 * state, current row and row count, and also what the database actually stored. Event hooks are
 * logged by name into one string list, so a whole sequence is compared as one comma-joined string.
 * Data-driven tests pair a _data method that defines columns and rows with a test method that
 * fetches them, and run() turns ';'-separated words into Query calls so each row can describe a
 * sequence of user actions.
 */
#include "data/engine/dataset.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "support/testdb.h"

#include <QSignalSpy>
#include <QtTest>

using engine::DataAction;
using engine::DatasetState;
using engine::DbError;
using engine::Query;

namespace {

// Seed SQL for the tests that pass it: IDs A001 to A003 with statuses 1, 2, 1, and a birth date
// only on A001. Tests depend on these values; for example, status=1 matches two rows, and ORDER BY
// ID puts A001 first.
const char* const threePersons = "INSERT INTO person(ID,name,status,birth) VALUES('A001','张三',1,'1980-06-15');"
                                 "INSERT INTO person(ID,name,status) VALUES('A002','李四',2);"
                                 "INSERT INTO person(ID,name,status) VALUES('A003','王五',1);";

/// Records every event of a dataset as its Delphi name.
void logEvents(engine::Dataset& d, QStringList& log)
{
    // add builds a hook for one name. Each hook captures the log by reference and a pointer to a
    // string literal, so the log must outlive every call the dataset makes to these hooks.
    auto add = [&log](const char* name) {
        return [&log, name](engine::Dataset&) { log << QString::fromLatin1(name); };
    };
    // Each assignment replaces whatever hook was set before, so a test that wants its own hook
    // must set it after calling logEvents.
    d.beforeInsert = add("BeforeInsert");
    d.afterInsert = add("AfterInsert");
    d.onNewRecord = add("OnNewRecord");
    d.beforeEdit = add("BeforeEdit");
    d.afterEdit = add("AfterEdit");
    d.beforePost = add("BeforePost");
    d.afterPost = add("AfterPost");
    d.beforeCancel = add("BeforeCancel");
    d.afterCancel = add("AfterCancel");
    d.beforeDelete = add("BeforeDelete");
    d.afterDelete = add("AfterDelete");
    d.beforeScroll = add("BeforeScroll");
    d.afterScroll = add("AfterScroll");
    d.beforeClose = add("BeforeClose");
    d.afterClose = add("AfterClose");
    d.beforeRefresh = add("BeforeRefresh");
    d.afterRefresh = add("AfterRefresh");
}

/// Runs a script of operations separated by ';' on the dataset.
void run(Query& q, const QString& script)
{
    // SkipEmptyParts lets a script hold stray or trailing ';' without yielding an empty op. An
    // unknown word reaches QFAIL, which records the failure and returns from run only.
    for (const QString& op : script.split(u';', Qt::SkipEmptyParts)) {
        if (op == QLatin1String("edit")) {
            q.edit();
        } else if (op == QLatin1String("set")) {
            // set writes a fixed name, and eventOrder looks for that value in the table to tell a
            // posted edit from a dropped one.
            q.field(QStringLiteral("name")).setAsString(QStringLiteral("改名"));
        } else if (op == QLatin1String("setnew")) {
            // setnew gives the new row the ID A000, which sorts before A001, plus a name, so a
            // post meets both the key and the required name.
            q.field(QStringLiteral("ID")).setAsString(QStringLiteral("A000"));
            q.field(QStringLiteral("name")).setAsString(QStringLiteral("新人"));
        } else if (op == QLatin1String("next")) {
            q.next();
        } else if (op == QLatin1String("prior")) {
            q.prior();
        } else if (op == QLatin1String("first")) {
            q.first();
        } else if (op == QLatin1String("last")) {
            q.last();
        } else if (op == QLatin1String("append")) {
            q.append();
        } else if (op == QLatin1String("insert")) {
            q.insert();
        } else if (op == QLatin1String("post")) {
            q.post();
        } else if (op == QLatin1String("cancel")) {
            q.cancel();
        } else if (op == QLatin1String("delete")) {
            // The script word delete maps to remove().
            q.remove();
        } else if (op == QLatin1String("refresh")) {
            q.refresh();
        } else if (op == QLatin1String("close")) {
            q.close();
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown op ") + op));
        }
    }
}

} // namespace

/// Datasets: Delphi's event order and states, post errors against real constraint failures,
/// field conversions, filter and refresh, macros.
class TestDataset : public QObject
{
    Q_OBJECT

private slots:
    void eventOrder_data();
    void eventOrder();
    void postError_data();
    void postError();
    void editOnEmptyAppends();
    void untouchedNewRowIsDropped();
    void emptyTextIsStoredAsNull();
    void fieldConversions();
    void eofAndBofVisitEveryRowOnce();
    void filterRequeriesAndGoesFirst();
    void refreshKeepsCurrentRow();
    void refreshLandingOnAnotherRowIsAMove();
    void macroExpansion_data();
    void macroExpansion();
    void storedDefaultWhereSelectsEverything();
    void snapshotIsReadOnly();
    void tableFollowsNamedIndex();
    void closingTheConnectionClosesDatasets();
    void signalsForTheModel();
    void peekRowsReadsPagesInOrder();
};

// Each row gives a script, the events expected once the dataset is open, the ID current
// afterwards, and recordCount. Hooks attach after open, so open's own events never appear.
void TestDataset::eventOrder_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("currentId"); // after the script
    QTest::addColumn<int>("count");
    QTest::newRow("next with pending edit posts first")
        << "edit;set;next"
        << "BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeScroll,AfterScroll"
        << "A002" << 3;
    QTest::newRow("next with untouched edit cancels")
        << "edit;next"
        << "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel,BeforeScroll,AfterScroll"
        << "A002" << 3;
    // A fresh insert row has no ID yet, so currentId is empty. recordCount stays at 3 while the
    // row is pending, unlike rowCount in signalsForTheModel.
    QTest::newRow("insert") << "insert"
                            << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll"
                            << "" << 3;
    QTest::newRow("untouched insert then next is dropped")
        << "insert;next"
        << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,"
           "BeforeCancel,AfterCancel,BeforeScroll,AfterScroll"
        << "A002" << 3;
    // After the post, the count rises to 4 and the cursor stays on the new row A000.
    QTest::newRow("append, fill, post stays on the new row")
        << "append;setnew;post"
        << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforePost,AfterPost"
        << "A000" << 4;
    QTest::newRow("delete lands on the next row") << "delete"
                                                  << "BeforeDelete,BeforeScroll,AfterDelete,AfterScroll"
                                                  << "A002" << 2;
    // last moves from A001 to A003 with its own scroll pair, then deleting A003 lands on the
    // previous row, A002.
    QTest::newRow("delete of the last row lands on the previous one")
        << "last;delete"
        << "BeforeScroll,AfterScroll,BeforeDelete,BeforeScroll,AfterDelete,AfterScroll"
        << "A002" << 2;
    QTest::newRow("delete in insert state cancels")
        << "insert;delete"
        << "BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll,BeforeCancel,AfterCancel"
        << "A001" << 3;
    // At eof, next fires BeforeScroll but no AfterScroll, and the cursor stays on A003.
    QTest::newRow("next at eof only fires before scroll") << "last;next"
                                                          << "BeforeScroll,AfterScroll,BeforeScroll"
                                                          << "A003" << 3;
    QTest::newRow("cancel edit") << "edit;set;cancel"
                                 << "BeforeEdit,AfterEdit,BeforeCancel,AfterCancel"
                                 << "A001" << 3;
    QTest::newRow("refresh posts pending edit")
        << "edit;set;refresh"
        << "BeforeEdit,AfterEdit,BeforePost,AfterPost,BeforeRefresh,AfterRefresh"
        << "A001" << 3;
    // After close the dataset is inactive, so currentId and count go unchecked, and the table must
    // still hold the three seeded rows.
    QTest::newRow("close drops pending edit") << "edit;set;close"
                                              << "BeforeEdit,AfterEdit,BeforeClose,AfterClose"
                                              << "" << 0;
}

void TestDataset::eventOrder()
{
    QFETCH(QString, script);
    QFETCH(QString, events);
    QFETCH(QString, currentId);
    QFETCH(int, count);
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    // setSql takes a list of lines. The ORDER BY ID fixes the order A001, A002, A003 that the
    // expected IDs rely on.
    q.setSql({QStringLiteral("SELECT * FROM person"), QStringLiteral("ORDER BY ID")});
    q.open();
    QStringList log;
    logEvents(q, log);
    run(q, script);
    QCOMPARE(log.join(u','), events);
    if (q.active()) {
        QCOMPARE(q.field(QStringLiteral("id")).asString(), currentId);
        QCOMPARE(q.recordCount(), count);
        // Only the plain insert script ends in Insert; every other script here ends browsing.
        QCOMPARE(q.state(), script == QLatin1String("insert") ? DatasetState::Insert : DatasetState::Browse);
    }
    // Edits that were posted are in the table; dropped ones are not.
    const int stored = db->selectValue(QStringLiteral("SELECT count(*) FROM person")).toInt();
    // An inactive dataset means the close dropped its edit, so the table must still hold the three
    // seeded rows.
    QCOMPARE(stored, q.active() ? count : 3);
    const bool renamed = db->selectValue(QStringLiteral("SELECT count(*) FROM person WHERE name='改名'")).toInt() == 1;
    // The renamed name reaches the table only for scripts that start with edit;set; and do not end
    // in cancel or close. For example, edit;set;next and edit;set;refresh post it.
    QCOMPARE(renamed, script.startsWith(QLatin1String("edit;set;")) && !script.endsWith(QLatin1String("cancel")) &&
                          !script.endsWith(QLatin1String("close")));
}

// Crosses two constraint failures with the three actions the post-error hook can choose.
void TestDataset::postError_data()
{
    QTest::addColumn<QString>("failure"); // "missing name" or "duplicate ID"
    QTest::addColumn<DataAction>("action");
    QTest::addColumn<QString>("outcome"); // "error", "abort" or "stored"
    QTest::newRow("missing name, fail") << "missing name" << DataAction::Fail << "error";
    QTest::newRow("missing name, abort") << "missing name" << DataAction::Abort << "abort";
    QTest::newRow("missing name, retry after mending") << "missing name" << DataAction::Retry << "stored";
    QTest::newRow("duplicate ID, fail") << "duplicate ID" << DataAction::Fail << "error";
    QTest::newRow("duplicate ID, abort") << "duplicate ID" << DataAction::Abort << "abort";
    QTest::newRow("duplicate ID, retry after mending") << "duplicate ID" << DataAction::Retry << "stored";
}

void TestDataset::postError()
{
    QFETCH(QString, failure);
    QFETCH(DataAction, action);
    QFETCH(QString, outcome);
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    int errors = 0;
    bool missing = false;
    bool duplicate = false;
    // The hook counts calls, records which kind of error arrived and sets the chosen action. For
    // Retry it mends the record with a fresh ID and a name, so the repeated post succeeds and the
    // hook still runs just once.
    q.onPostError = [&](engine::Dataset& d, const DbError& e, DataAction& a) {
        ++errors;
        missing = e.isMissingValue();
        duplicate = e.isDuplicate();
        a = action;
        if (action == DataAction::Retry) {
            d.field(QStringLiteral("ID")).setAsString(QStringLiteral("B001"));
            d.field(QStringLiteral("name")).setAsString(QStringLiteral("补名"));
        }
    };
    q.append();
    // The duplicate case uses a001 in lower case, and the test expects the engine to report it as
    // a duplicate of the seeded A001.
    q.field(QStringLiteral("ID"))
        .setAsString(failure == QLatin1String("duplicate ID") ? QStringLiteral("a001") : QStringLiteral("B001"));
    // Only the duplicate case fills the name, so each case trips a single constraint: the other
    // case leaves the name unset.
    if (failure == QLatin1String("duplicate ID")) {
        q.field(QStringLiteral("name")).setAsString(QStringLiteral("重号"));
    }
    QString result;
    try {
        q.post();
        result = QStringLiteral("stored");
    } catch (const AbortOp&) {
        result = QStringLiteral("abort");
    } catch (const DbError& e) {
        result = QStringLiteral("error");
        QVERIFY(failure == QLatin1String("duplicate ID") ? e.isDuplicate() : e.isMissingValue());
    }
    QCOMPARE(result, outcome);
    QCOMPARE(errors, 1);
    QCOMPARE(missing, failure == QLatin1String("missing name"));
    QCOMPARE(duplicate, failure == QLatin1String("duplicate ID"));
    // On Retry, the mended ID B001 is current, the row is stored and the count includes it.
    if (outcome == QLatin1String("stored")) {
        QCOMPARE(q.state(), DatasetState::Browse);
        QCOMPARE(q.field(QStringLiteral("ID")).asString(), QStringLiteral("B001"));
        QCOMPARE(q.recordCount(), 4);
    } else {
        // The record stays in insert with what was typed, so that the user can correct it.
        QCOMPARE(q.state(), DatasetState::Insert);
        QVERIFY(!q.field(QStringLiteral("ID")).asString().isEmpty());
        // After Fail or Abort, the pending row is not counted, so recordCount stays at 3.
        QCOMPARE(q.recordCount(), 3);
    }
}

void TestDataset::editOnEmptyAppends()
{
    // No seed script is given, so the family table starts empty and the dataset is at both bof and
    // eof.
    auto db = testdb::memory();
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM family")});
    q.open();
    QVERIFY(q.eof() && q.bof() && q.isEmpty());
    QStringList log;
    logEvents(q, log);
    // edit on an empty dataset turns into an append, firing the full insert sequence and leaving
    // the state Insert.
    q.edit();
    QCOMPARE(q.state(), DatasetState::Insert);
    QCOMPARE(log.join(u','), QStringLiteral("BeforeInsert,BeforeScroll,OnNewRecord,AfterInsert,AfterScroll"));
    q.field(QStringLiteral("name")).setAsString(QStringLiteral("新成员"));
    q.post();
    QCOMPARE(q.recordCount(), 1);
}

void TestDataset::untouchedNewRowIsDropped()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    // The family table stays empty even though the person seed ran.
    q.setSql({QStringLiteral("SELECT * FROM family ORDER BY name")});
    // Defaults set when the row is made do not count as a change.
    q.onNewRecord = [](engine::Dataset& d) { d.field(QStringLiteral("name")).setAsString(QStringLiteral("新成员")); };
    q.open();
    q.append();
    // The name set by onNewRecord leaves modified() false.
    QVERIFY(!q.modified());
    // Leaving the untouched row drops it, so nothing is written to family.
    q.first();
    QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM family")).toInt(), 0);
    // Once the user changes something, the defaults are stored with it.
    q.append();
    // Changing relation is a user change, so moving away with first posts the row, and the default
    // name is stored with it.
    q.field(QStringLiteral("relation")).setAsString(QStringLiteral("父亲"));
    q.first();
    QCOMPARE(db->selectRows(QStringLiteral("SELECT name, relation FROM family")),
             (QList<QVariantList>{{QStringLiteral("新成员"), QStringLiteral("父亲")}}));
}

void TestDataset::emptyTextIsStoredAsNull()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    q.edit();
    // Empty text on phone and birth is written as NULL, not as an empty string, as the IS NULL
    // count confirms.
    q.field(QStringLiteral("phone")).setAsString(QString());
    q.field(QStringLiteral("birth")).setAsString(QString());
    q.post();
    QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM person WHERE phone IS NULL AND birth IS NULL AND "
                                            "ID='A001'"))
                 .toInt(),
             1);
    // An emptied 姓名 is a missing value, refused by the engine.
    q.edit();
    // Field lookup ignores case: NAME finds the name column.
    q.field(QStringLiteral("NAME")).setAsString(QString());
    try {
        q.post();
        QFAIL("an empty name was stored");
    } catch (const DbError& e) {
        QVERIFY(e.isMissingValue());
    }
    // Without an error hook, a failed post throws and leaves the record in Edit, so cancel can
    // restore the stored name.
    QCOMPARE(q.state(), DatasetState::Edit);
    q.cancel();
    QCOMPARE(q.field(QStringLiteral("name")).asString(), QStringLiteral("张三"));
}

void TestDataset::fieldConversions()
{
    // The password row stores -1 in isadmin, which asBoolean later reads as true.
    auto db = testdb::memory(QString::fromUtf8(threePersons) +
                             QStringLiteral("INSERT INTO password(user,isadmin) VALUES('admin',-1);"));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    QCOMPARE(q.field(QStringLiteral("birth")).asDate(), QDate(1980, 6, 15));
    QCOMPARE(q.field(QStringLiteral("birth")).asString(), QStringLiteral("1980-06-15"));
    // A NULL integer reads as 0 while isNull stays true, so only isNull tells NULL from zero.
    QCOMPARE(q.field(QStringLiteral("age")).asInteger(), 0);
    QVERIFY(q.field(QStringLiteral("age")).isNull());
    // Setting a field while browsing throws, as does looking up a field that does not exist.
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("name")).setAsString(QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("nosuchfield")));
    q.edit();
    // The text 28 is converted to an integer; the typeof check below shows it is stored as an
    // integer, not as text.
    q.field(QStringLiteral("age")).setAsString(QStringLiteral("28"));
    q.field(QStringLiteral("date1")).setAsDateTime(QDateTime(QDate(2001, 3, 1), QTime(0, 0)));
    // Unparsable text for a date or integer field throws at once. The valid values set earlier
    // survive, and the post still succeeds.
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("date2")).setAsString(QStringLiteral("not a date")));
    QVERIFY_THROWS_EXCEPTION(DbError, q.field(QStringLiteral("age")).setAsString(QStringLiteral("x")));
    q.post();
    // date1, set from a midnight QDateTime, is stored as a plain date string.
    QCOMPARE(db->selectRows(QStringLiteral("SELECT typeof(age), age, date1 FROM person WHERE ID='A001'")),
             (QList<QVariantList>{{QStringLiteral("integer"), qint64(28), QStringLiteral("2001-03-01")}}));

    Query users(db.get());
    users.setSql({QStringLiteral("SELECT * FROM password")});
    users.open();
    QVERIFY(users.field(QStringLiteral("isadmin")).asBoolean());
    users.edit();
    // false is written as 0, as the final query checks.
    users.field(QStringLiteral("isadmin")).setAsBoolean(false);
    users.post();
    QCOMPARE(db->selectValue(QStringLiteral("SELECT isadmin FROM password")).toInt(), 0);
}

void TestDataset::eofAndBofVisitEveryRowOnce()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    // The descending order makes A003 first, and the loop reads a row before each next until eof.
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID DESC")});
    q.open();
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QStringList seen;
    while (!q.eof()) {
        seen << q.field(QStringLiteral("ID")).asString();
        q.next();
    }
    QCOMPARE(seen, (QStringList{"A003", "A002", "A001"}));
    // After stepping past the end, recNo stays on the last row, 3.
    QCOMPARE(q.recNo(), 3);
    q.first();
    // prior on the first row sets bof without moving, so recNo remains 1.
    q.prior();
    QVERIFY(q.bof());
    QCOMPARE(q.recNo(), 1);
}

void TestDataset::filterRequeriesAndGoesFirst()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    // A filter set before open applies at open, leaving A001 and A003.
    q.setFilter(QStringLiteral("status=1"));
    q.setFiltered(true);
    q.open();
    QCOMPARE(q.recordCount(), 2);
    q.last();
    QStringList log;
    logEvents(q, log);
    // Changing the filter on an open dataset requeries it and goes to the first row with a single
    // scroll pair. From A003 it lands on A002, the only status=2 row.
    q.setFilter(QStringLiteral("status=2"));
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(QStringLiteral("ID")).asString(), QStringLiteral("A002"));
    QCOMPARE(log.join(u','), QStringLiteral("BeforeScroll,AfterScroll"));
    // Switching filtering off also requeries: three rows, with the first one current.
    q.setFiltered(false);
    QCOMPARE(q.recordCount(), 3);
    QCOMPARE(q.recNo(), 1);
    // The filter quotes with double quotes and uses * as its wildcard, and the test expects it to
    // match only A003's name.
    q.setFilter(QStringLiteral("name LIKE \"王*\""));
    q.setFiltered(true);
    QCOMPARE(q.recordCount(), 1);
    QCOMPARE(q.field(QStringLiteral("ID")).asString(), QStringLiteral("A003"));
}

void TestDataset::refreshKeepsCurrentRow()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    q.next();
    // A0015 sorts between A001 and A002. After refresh, A002 is still current with its new name,
    // but its recNo moves from 2 to 3.
    db->execute(QStringLiteral("INSERT INTO person(ID,name) VALUES('A0015','新')"));
    db->execute(QStringLiteral("UPDATE person SET name='李四四' WHERE ID='A002'"));
    q.refresh();
    QCOMPARE(q.recordCount(), 4);
    QCOMPARE(q.field(QStringLiteral("ID")).asString(), QStringLiteral("A002"));
    QCOMPARE(q.field(QStringLiteral("name")).asString(), QStringLiteral("李四四"));
    QCOMPARE(q.recNo(), 3);
    // When the row has gone, the one that took its place is current.
    db->execute(QStringLiteral("DELETE FROM person WHERE ID='A002'"));
    q.refresh();
    QCOMPARE(q.field(QStringLiteral("ID")).asString(), QStringLiteral("A003"));
}

void TestDataset::refreshLandingOnAnotherRowIsAMove()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.setFilter(QStringLiteral("status=1"));
    q.setFiltered(true);
    q.open(); // A001, A003
    QStringList log;
    logEvents(q, log);
    // Who follows the current row learns of every row it lands on: the hooks read it.
    q.beforeScroll = [&log](engine::Dataset& d) { log << QStringLiteral("BeforeScroll ") + d.field(0).asString(); };
    q.afterScroll = [&log](engine::Dataset& d) {
        log << QStringLiteral("AfterScroll ") + (d.isEmpty() ? QString() : d.field(0).asString());
    };
    // With nothing changed, refresh fires only its own pair.
    q.refresh();
    QCOMPARE(log.join(u','), QStringLiteral("BeforeRefresh,AfterRefresh"));
    log.clear();
    // The current person leaves the selection (a status change): the refresh lands on the next.
    db->execute(QStringLiteral("UPDATE person SET status=2 WHERE ID='A001'"));
    q.refresh();
    // A refresh that lands on another row adds an AfterScroll but no BeforeScroll.
    QCOMPARE(log.join(u','), QStringLiteral("BeforeRefresh,AfterRefresh,AfterScroll A003"));
    log.clear();
    // All rows leave the filter. afterScroll finds the dataset empty and logs an empty ID, hence
    // the trailing space in the expected text.
    db->execute(QStringLiteral("UPDATE person SET status=2"));
    q.refresh();
    QCOMPARE(log.join(u','), QStringLiteral("BeforeRefresh,AfterRefresh,AfterScroll "));
    log.clear();
    // A new filter is a move too: BeforeScroll still sees the row being left.
    db->execute(QStringLiteral("UPDATE person SET status=1 WHERE ID='A003'"));
    // This makes A003 current again; the log is cleared because this refresh's events are not
    // under test.
    q.refresh();
    log.clear();
    // setFilter fires BeforeScroll on the row being left, A003, and AfterScroll on A001, the first
    // status=2 row after the updates.
    q.setFilter(QStringLiteral("status=2"));
    QCOMPARE(log.join(u','), QStringLiteral("BeforeScroll A003,AfterScroll A001"));
}

void TestDataset::macroExpansion_data()
{
    QTest::addColumn<QStringList>("lines");
    // From the expected texts, the lines are joined with single spaces and each %name marker is
    // replaced by its macro value.
    QTest::addColumn<QString>("where"); // value set; "<cleared>" clears; "<default>" keeps the stored "0"
    QTest::addColumn<QString>("expected");
    const QStringList person{"SELECT", "*", "FROM person", "%where ", "ORDER BY", "%order"};
    // The stored default 0 expands to nothing, like a cleared macro. Joining gives person + space,
    // then empty, then the two spaces from the marker line's trailing space and the join: three
    // spaces before ORDER.
    QTest::newRow("stored default") << person << "<default>"
                                    << "SELECT * FROM person   ORDER BY id";
    QTest::newRow("where clause") << person << "WHERE ID = \"A001\""
                                  << "SELECT * FROM person WHERE ID = \"A001\"  ORDER BY id";
    QTest::newRow("cleared") << person << "<cleared>"
                             << "SELECT * FROM person   ORDER BY id";
    // Markers match in any case: %WHERE and %Order still expand.
    QTest::newRow("marker in any case") << QStringList{"SELECT * FROM person %WHERE ORDER BY %Order"} << "WHERE age>1"
                                        << "SELECT * FROM person WHERE age>1 ORDER BY id";
    // Only the first %where is replaced; the second one, on the next line, stays literal.
    QTest::newRow("only the first occurrence")
        << QStringList{"SELECT * FROM person %where", "AND '%where'"} << "WHERE 1=1"
        << "SELECT * FROM person WHERE 1=1 AND '%where'";
    // A % marker inside a macro's value is not expanded again.
    QTest::newRow("value kept unchanged") << person << "where name LIKE \"%order*\""
                                          << "SELECT * FROM person where name LIKE \"%order*\"  ORDER BY id";
}

void TestDataset::macroExpansion()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    // The Query has no database; expandedSql works on the text alone.
    Query q;
    q.setSql(lines);
    // defineMacro sets the stored value, setMacro overrides it, and clearMacro empties it. In this
    // test both the default and the cleared case expand to nothing.
    q.defineMacro(QStringLiteral("where"), QStringLiteral("0"));
    q.defineMacro(QStringLiteral("order"), QStringLiteral("id"));
    if (where == QLatin1String("<cleared>")) {
        q.clearMacro(QStringLiteral("where"));
    } else if (where != QLatin1String("<default>")) {
        q.setMacro(QStringLiteral("where"), where);
    }
    QCOMPARE(q.expandedSql(), expected);
}

void TestDataset::storedDefaultWhereSelectsEverything()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons) +
                             QStringLiteral("INSERT INTO addrbook(name) VALUES('乙'),('甲');"));
    Query people(db.get());
    people.setSql({"SELECT", "*", "FROM person", "%where ", "ORDER BY", "%order"});
    people.defineMacro(QStringLiteral("where"), QStringLiteral("0"));
    people.defineMacro(QStringLiteral("order"), QStringLiteral("id"));
    // The default where expands to nothing, so all three rows are selected.
    people.open();
    QCOMPARE(people.recordCount(), 3);
    people.close();
    people.setMacro(QStringLiteral("where"), QStringLiteral("WHERE ID = \"A002\""));
    people.open();
    QCOMPARE(people.recordCount(), 1);
    people.close();
    people.setMacro(QStringLiteral("order"), QStringLiteral("name DESC"));
    // With where cleared and the order set to name DESC, the first row is A003's.
    people.clearMacro(QStringLiteral("where"));
    people.open();
    QCOMPARE(people.field(QStringLiteral("name")).asString(), QStringLiteral("王五"));

    Query book(db.get());
    book.setSql({"SELECT", "*", "FROM", "addrbook", "%where", "ORDER BY", "%order"});
    // With a default of name instead of 0, the test still expects both addrbook rows.
    book.defineMacro(QStringLiteral("where"), QStringLiteral("name"));
    book.defineMacro(QStringLiteral("order"), QStringLiteral("name"));
    book.open();
    QCOMPARE(book.recordCount(), 2);
}

void TestDataset::snapshotIsReadOnly()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT status, count(*) AS n FROM person GROUP BY status ORDER BY status")});
    q.open();
    // The test expects a grouped query to be read-only, so edit throws.
    QVERIFY(!q.canModify());
    QCOMPARE(q.recordCount(), 2);
    // The alias n is found as N, and the first group, status 1, counts two rows.
    QCOMPARE(q.field(QStringLiteral("N")).asInteger(), 2);
    QVERIFY_THROWS_EXCEPTION(DbError, q.edit());
}

void TestDataset::tableFollowsNamedIndex()
{
    auto db = testdb::memory(QStringLiteral("INSERT INTO password(user,isadmin) VALUES('guest1',0),('admin',-1),"
                                            "('guest2',0);"));
    engine::Table t(db.get());
    t.setTableName(QStringLiteral("password"));
    // Rows follow the subkey index: admin, guest1, guest2, which differs from the insert order
    // guest1, admin, guest2.
    t.setIndexName(QStringLiteral("subkey"));
    t.open();
    QStringList users;
    for (t.first(); !t.eof(); t.next()) {
        users << t.field(QStringLiteral("user")).asString();
    }
    QCOMPARE(users, (QStringList{"admin", "guest1", "guest2"}));
}

void TestDataset::closingTheConnectionClosesDatasets()
{
    // A temporary file instead of memory keeps the data across closing and reopening the
    // connection.
    testdb::TempFile file(QString::fromUtf8(threePersons));
    engine::Database db;
    db.setFileName(file.path());
    Query q(&db);
    q.setSql({QStringLiteral("SELECT * FROM person")});
    // Opening a dataset on a closed connection opens the connection.
    q.open();
    QVERIFY(db.isOpen());
    // Closing the Database deactivates its dataset, and reopening the dataset reopens the
    // connection.
    db.close();
    QVERIFY(!q.active());
    q.open();
    QVERIFY(db.isOpen());
    QCOMPARE(q.recordCount(), 3);
}

void TestDataset::signalsForTheModel()
{
    auto db = testdb::memory(QString::fromUtf8(threePersons));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    // The spies attach after open, so only the signals from insert and cancel are counted.
    QSignalSpy inserted(&q, &engine::Dataset::rowInserted);
    QSignalSpy removed(&q, &engine::Dataset::rowRemoved);
    q.next();
    // Inserting while on the second row puts the pending row at index 1 and shifts A002 to index
    // 2. rowCount counts the pending row.
    q.insert();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().first().toInt(), 1);
    QCOMPARE(q.rowCount(), 4);
    QVERIFY(q.isPendingRow(1));
    QCOMPARE(q.peek(2, q.fieldIndex(QStringLiteral("ID"))).toString(), QStringLiteral("A002"));
    // Cancel removes the pending row, emits rowRemoved once and returns to A002.
    q.cancel();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(q.rowCount(), 3);
    QCOMPARE(q.field(QStringLiteral("ID")).asString(), QStringLiteral("A002"));
}

void TestDataset::peekRowsReadsPagesInOrder()
{
    // 600 persons stored in the reverse of the query's order, so pages of row ids are not runs of
    // storage.
    auto db = testdb::memory(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<600) "
                                            "INSERT INTO person(ID,name,birth) SELECT printf('P%04d', 601-i), 'n'||i, "
                                            "CASE WHEN i % 7 = 0 THEN '1990-01-02' END FROM n;"));
    Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    // The columns are requested out of table order, birth before ID, to check that peekRows keeps
    // the requested order.
    const QList<int> columns{q.fieldIndex(QStringLiteral("birth")), q.fieldIndex(QStringLiteral("ID"))};
    // expected builds the reference from single-cell peek calls, clamped to rowCount, so peekRows
    // must agree with peek cell by cell.
    const auto expected = [&](int first, int count) {
        QList<QVariantList> rows;
        for (int row = first; row < std::min(first + count, q.rowCount()); ++row) {
            rows << QVariantList{q.peek(row, columns[0]), q.peek(row, columns[1])};
        }
        return rows;
    };
    // The cases are the whole set, a middle page, a range past the end (590 plus 256 clamps to 10
    // rows), and a start at rowCount, which yields an empty list.
    for (const auto& [first, count] : {std::pair{0, 600}, {250, 20}, {590, 256}, {600, 5}}) {
        QCOMPARE(q.peekRows(first, count, columns), expected(first, count));
    }
    // Row 0 is P0001, the row inserted last (i=600, since IDs are 601-i).
    QCOMPARE(q.peekRows(0, 1, columns).first().last().toString(), QStringLiteral("P0001"));
    // A row being edited shows what was typed, as the grid shows it.
    q.moveTo(3);
    // Editing row 3's ID changes only the edit buffer, yet both peek and peekRows show X for that
    // row, while its neighbours are unchanged.
    q.edit();
    q.field(QStringLiteral("ID")).setAsString(QStringLiteral("X"));
    QCOMPARE(q.peekRows(2, 3, columns), expected(2, 3));
    QCOMPARE(q.peekRows(3, 1, columns).first().last().toString(), QStringLiteral("X"));
}

// Runs the test class without creating a GUI application; the moc include supplies the slot
// metadata.
QTEST_GUILESS_MAIN(TestDataset)
#include "test_dataset.moc"
