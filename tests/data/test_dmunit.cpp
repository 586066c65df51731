/*
 * Tests Tdm, the data module: the defaults of its queries, and reselecting a detail page's query
 * with the current person's key bound as a parameter whenever the current person changes. It
 * checks that detail writes are refused while nobody is current, that a file change ends every
 * edit, that the owner's key is stamped on posted detail rows, and the error messages of a failed
 * person post. It also covers the photo hooks, agerule::yearsBetween, and recalcages on a file and
 * on a server database. Module gives each test a temporary copy of the fixture and a settable
 * active page. ServerModule moves that copy onto a database of its own and opens a second module
 * there.
 */
#include "data/agerule.h"
#include "data/changelog.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/statement.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "records/statuschange.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QtTest>

using engine::DataAction;
using engine::DatasetState;

namespace {

// Three persons. A001 is on the job with readable dates. A002 has status 2, a NULL birth and a
// blank date1. B"7 has a double quote in its key, an unreadable birth and a trailing blank after
// date1. Contracts and redeployments name their owner in person_id; the other detail tables use
// id.
const char* const fixture =
    "INSERT INTO person(ID,name,status,birth,date1,date2,age,workage,hereworkage) VALUES"
    " ('A001','张三',1,'1980-06-15','2000-03-01','2030-01-01',5,5,5),"
    " ('A002','李四',2,NULL,'  ','2008-06-14',5,5,5),"
    " ('B\"7','王五',1,'not a date','2008-06-15 ','2009-06-15',5,5,5);"
    "INSERT INTO family(id,name) VALUES ('A001','妻'),('A001','子'),('A002','父'),('B\"7','母');"
    "INSERT INTO history(id,company) VALUES ('A001','甲厂'),('A002','乙厂');"
    "INSERT INTO honor(id,sorts) VALUES ('A001','先进');"
    "INSERT INTO assess(id,tech) VALUES ('A002','工程师');"
    "INSERT INTO train(id,mode) VALUES ('A001','脱产'),('A001','在职');"
    "INSERT INTO contracts(person_id,contract_no) VALUES ('A001','HT1'),('A002','HT2');"
    "INSERT INTO redeployments(person_id,category) VALUES ('A001','部门调动'),('A001','职务调动'),('B\"7','部门调动');";

/// A data module on a temporary copy of the fixture, with the personnel window's page settable.
struct Module
{
    // The file exists before the app path and file name are set from it. activePage reads page on
    // each call, so a test can change page after construction.
    Module() : file(QString::fromUtf8(fixture))
    {
        paths::setAppPath(file.folder());
        dm.db->setFileName(file.path());
        dm.activePage = [this] { return page; };
    }
    testdb::TempFile file;
    ScriptedInteraction ui;
    // Declared after ui, so ui is already constructed when dm takes it.
    Tdm dm{ui};
    int page = 0;
};

/// A text field of each page's table, shown in the tests.
QString shownField(int page)
{
    // Entry i is a text column of page i's table, for pages 1 to 7; page 0 has no detail table.
    static const char* const names[] = {"", "name", "company", "sorts", "tech", "mode", "contract_no", "category"};
    return QString::fromLatin1(names[page]);
}

QDateTime at(const QString& text)
{
    // Dates in the tests are written as yyyy-MM-dd HH:mm.
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

/// The fixture's archive moved onto a server of its own, with a data module there.
struct ServerModule
{
    explicit ServerModule(Module& file) : conninfo(PgServer::shared().newDatabase())
    {
        // The file is opened and copied to the server first. Every later connect of the server
        // module is then pointed at that server by beforeConnect.
        file.dm.db->open();
        dbfile::migrateToServer(*file.dm.db, conninfo);
        dm.db->beforeConnect = [server = conninfo](engine::Database& db) { db.setServer(server); };
        dm.loginright = QStringLiteral("admin");
        dm.db->open();
    }
    /// Each person's 工号 with his row version.
    QMap<QString, qint64> versions()
    {
        QMap<QString, qint64> versions;
        engine::Statement select(*dm.db, QStringLiteral("SELECT id, row_version FROM person"));
        while (select.step()) {
            versions.insert(select.value(0).toString(), select.int64(1));
        }
        return versions;
    }
    QString conninfo;
    ScriptedInteraction ui;
    Tdm dm{ui};
};

// The recomputed columns, read the same way from file and server so the two can be compared.
const QString recomputedFields =
    QStringLiteral("SELECT ID, age, workage, hereworkage, namekey, retiremonth FROM person ORDER BY ID");

} // namespace

/// The data module: reselecting details, key stamping, the person post errors and the age rule.
class TestDmunit : public QObject
{
    Q_OBJECT

private slots:
    void objectsAndDefaults();
    void selectdetail_data();
    void selectdetail();
    void withNobodyCurrentDetailPagesShowAndTakeNoRow();
    void detailsFollowEveryChangeOfCurrentPerson_data();
    void detailsFollowEveryChangeOfCurrentPerson();
    void statusChangeStoresTheDetailEditUnderItsOwner();
    void fileChangeEndsEveryEdit();
    void keyStamping_data();
    void keyStamping();
    void personPostErrors_data();
    void personPostErrors();
    void photoHooks();
    void spanRule_data();
    void spanRule();
    void recalcages();
    void recalcagesReportsProgressAndRefreshes();
    void storingAPersonKeepsHisRetirementMonth_data();
    void storingAPersonKeepsHisRetirementMonth();
    void recalcagesRecomputesTheRetirementMonth();
    void recalcagesOnAServerStoresTheFilesValuesAndRaisesOnlyTheChangedRows();
    void recalcagesOnAServerComputesARowAnotherClerkChangedAgainFromHisValues();
};

void TestDmunit::objectsAndDefaults()
{
    ScriptedInteraction ui;
    Tdm dm{ui};
    QVERIFY(dm.loginuser.isEmpty() && dm.loginright.isEmpty());
    // A new module names roster5.dat, shows only persons with status 1, and leaves the person
    // query closed.
    QCOMPARE(dm.db->fileName(), QStringLiteral("roster5.dat"));
    QCOMPARE(dm.personquery->filter(), QStringLiteral("status=1"));
    QVERIFY(dm.personquery->filtered());
    QCOMPARE(dm.notequery->macro(QStringLiteral("order")), QStringLiteral("date DESC"));
    QCOMPARE(dm.redeployquery->macro(QStringLiteral("order")), QStringLiteral("id desc"));
    // The empty where macro leaves a double space in the expanded text.
    QCOMPARE(dm.adbkquery->expandedSql(), QStringLiteral("SELECT * FROM addrbook  ORDER BY name"));
    QVERIFY(!dm.personquery->active());
}

void TestDmunit::selectdetail_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QStringList>("rows"); // first field after the key, in the query's order
    QTest::newRow("1 family, order by name") << 1 << "A001"
                                             << "WHERE ID = ?" << QStringList{"妻", "子"};
    QTest::newRow("2 history") << 2 << "A002"
                               << "WHERE ID = ?" << QStringList{"乙厂"};
    QTest::newRow("3 honor") << 3 << "A001"
                             << "WHERE ID = ?" << QStringList{"先进"};
    QTest::newRow("4 assess, none") << 4 << "A001"
                                    << "WHERE ID = ?" << QStringList{};
    QTest::newRow("5 train, order by mode") << 5 << "A001"
                                            << "WHERE ID = ?" << QStringList{"在职", "脱产"};
    QTest::newRow("6 contracts") << 6 << "A002"
                                 << "WHERE person_id = ?" << QStringList{"HT2"};
    QTest::newRow("7 redeployments, newest first") << 7 << "A001"
                                                   << "WHERE person_id = ?" << QStringList{"职务调动", "部门调动"};
    // The double quote travels inside the bound parameter, so the SQL text needs no quoting.
    QTest::newRow("key with a double quote") << 1 << "B\"7"
                                             << "WHERE ID = ?" << QStringList{"母"};
}

void TestDmunit::selectdetail()
{
    QFETCH(int, page);
    QFETCH(QString, person);
    QFETCH(QString, where);
    QFETCH(QStringList, rows);
    Module m;
    m.page = page;
    m.dm.personquery->setFiltered(false);
    m.dm.personquery->open();
    // Walks the unfiltered list to the wanted person and fails if the end comes first.
    while (m.dm.personquery->field(QStringLiteral("ID")).asString() != person) {
        m.dm.personquery->next();
        QVERIFY(!m.dm.personquery->eof());
    }
    // The move itself reselected the page's query.
    engine::Query* query = m.dm.detailQuery(page);
    QVERIFY(query->active());
    // The key is bound, not written into the text, which stays the same for every person.
    QCOMPARE(query->macro(QStringLiteral("where")), where);
    QCOMPARE(query->parameters(), QVariantList{person});
    QStringList seen;
    // The column is looked up by the page's shown field once, then read by index in the loop.
    const int column = query->fieldIndex(shownField(page));
    for (query->first(); !query->eof(); query->next()) {
        seen << query->field(column).asString();
    }
    QCOMPARE(seen, rows);
    // Pages 0 and 8 have no detail query: nothing is reselected.
    for (int other : {0, 8}) {
        m.page = other;
        // The query is closed first, so if it is still closed after selectdetail, nothing reopened
        // it.
        query->close();
        m.dm.selectdetail();
        QVERIFY(!query->active());
    }
}

void TestDmunit::withNobodyCurrentDetailPagesShowAndTakeNoRow()
{
    Module m;
    // With every person deleted, opening the person query leaves nobody current.
    m.dm.db->open();
    m.dm.db->execute(QStringLiteral("DELETE FROM person"));
    m.page = 1;
    // This stale where would match two family rows of A001. A count of 0 after selectdetail shows
    // it was not used as is.
    m.dm.familyquery->setMacro(QStringLiteral("where"), QStringLiteral("WHERE ID = \"A001\""));
    m.dm.personquery->open();
    m.dm.selectdetail();
    QCOMPARE(m.dm.familyquery->recordCount(), 0);
    QCOMPARE(m.dm.familyquery->macro(QStringLiteral("order")), QStringLiteral("name"));

    // Even over rows selected before nobody was current, a detail page adds, stores and deletes
    // nothing: a row stored now would carry no key and be lost to its owner.
    const auto familyRows = [&m] {
        return m.dm.db->selectRows(QStringLiteral("SELECT id, name FROM family ORDER BY rowid"));
    };
    const QList<QVariantList> before = familyRows();
    m.dm.familyquery->close();
    m.dm.familyquery->clearMacro(QStringLiteral("where"));
    // Without any where, all four family rows are listed. Every write below must still be refused.
    m.dm.familyquery->open();
    QCOMPARE(m.dm.familyquery->recordCount(), 4);
    QVERIFY_THROWS_EXCEPTION(AbortOp, m.dm.familyquery->append());
    QVERIFY_THROWS_EXCEPTION(AbortOp, m.dm.familyquery->remove());
    m.dm.familyquery->edit();
    m.dm.familyquery->field(QStringLiteral("name")).setAsString(QStringLiteral("改"));
    QVERIFY_THROWS_EXCEPTION(AbortOp, m.dm.familyquery->post());
    // Cancel drops the typed name, and the table must be exactly as before.
    m.dm.familyquery->cancel();
    QCOMPARE(familyRows(), before);
}

void TestDmunit::detailsFollowEveryChangeOfCurrentPerson_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("current"); // after the change; empty: nobody
    QTest::newRow("status change") << "status"
                                   << "B\"7";
    QTest::newRow("refresh after another path changed the list") << "refresh"
                                                                 << "B\"7";
    QTest::newRow("deletion") << "delete"
                              << "B\"7";
    QTest::newRow("departed view") << "filter"
                                   << "A002";
    QTest::newRow("close and reopen elsewhere") << "reopen"
                                                << "B\"7";
    QTest::newRow("search that finds nobody") << "search"
                                              << "";
}

void TestDmunit::detailsFollowEveryChangeOfCurrentPerson()
{
    QFETCH(QString, change);
    QFETCH(QString, current);
    Module m;
    m.page = 1;
    m.dm.loginright = QStringLiteral("admin");
    QStringList photos;
    m.dm.photoAfterScroll = [&photos](const QString& id) { photos << id; };
    engine::Query& persons = *m.dm.personquery;
    persons.open(); // A001 and B"7 are on the job
    // Two family rows belong to A001, the first person on the job.
    QCOMPARE(m.dm.familyquery->recordCount(), 2);
    // Only the photo calls made by the change itself are counted.
    photos.clear();
    if (change == QLatin1String("status")) {
        // The confirmation is answered yes. A001 leaves, and the filter on status 1 makes B"7
        // current.
        m.ui.answer({true});
        QVERIFY(statuschange::changeStatus(m.dm, statuschange::Status::Departed));
    } else if (change == QLatin1String("refresh")) {
        // A001 is changed outside the query, and the refresh must notice that he no longer passes
        // the filter.
        m.dm.db->execute(QStringLiteral("UPDATE person SET status=2 WHERE ID='A001'"));
        persons.refresh();
    } else if (change == QLatin1String("delete")) {
        persons.remove();
    } else if (change == QLatin1String("filter")) {
        // Only A002 has status 2.
        persons.setFilter(QStringLiteral("status=2"));
    } else if (change == QLatin1String("reopen")) {
        persons.close();
        persons.setMacro(QStringLiteral("where"), QStringLiteral("WHERE name = \"王五\""));
        persons.open();
    } else {
        persons.close();
        // The search finds nobody, so the current id is empty and the photo hook is called once
        // with an empty id.
        persons.setMacro(QStringLiteral("where"), QStringLiteral("WHERE name = \"无此人\""));
        persons.open();
    }
    QCOMPARE(m.dm.currentPersonId(), current);
    QCOMPARE(photos, QStringList{current});
    // The page shows the rows of the person now current, and nobody else's.
    const QString owners =
        m.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM family WHERE id = ?"), {current}).toString();
    QCOMPARE(QString::number(m.dm.familyquery->recordCount()), owners);
    for (m.dm.familyquery->first(); !m.dm.familyquery->eof(); m.dm.familyquery->next()) {
        QCOMPARE(m.dm.familyquery->field(QStringLiteral("id")).asString(), current);
    }
}

void TestDmunit::statusChangeStoresTheDetailEditUnderItsOwner()
{
    Module m;
    m.page = 1;
    m.dm.loginright = QStringLiteral("admin");
    m.dm.personquery->open(); // A001
    engine::Query& family = *m.dm.familyquery;
    family.first();
    family.edit();
    // The pending edit is on A001's row, made while he is current.
    family.field(QStringLiteral("relation")).setAsString(QStringLiteral("配偶"));
    m.ui.answer({true});
    // The status change stores the pending family edit under A001 before B"7 becomes current.
    QVERIFY(statuschange::changeStatus(m.dm, statuschange::Status::Departed));
    // The row typed into belongs to the person who left; the page now lists the next person's.
    QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT id FROM family WHERE relation = '配偶'")).toString(),
             QStringLiteral("A001"));
    QCOMPARE(family.state(), DatasetState::Browse);
    // The page now binds B"7's key.
    QCOMPARE(family.parameters(), QVariantList{QStringLiteral("B\"7")});
    // Saving on the page now stamps nothing of A001's with B"7.
    family.first();
    family.edit();
    family.field(QStringLiteral("relation")).setAsString(QStringLiteral("母亲"));
    // Posting B"7's row must leave every id and name as stored, A001's rows included.
    family.post();
    QCOMPARE(m.dm.db->selectRows(QStringLiteral("SELECT id, name FROM family ORDER BY rowid")),
             (QList<QVariantList>{{"A001", "妻"}, {"A001", "子"}, {"A002", "父"}, {"B\"7", "母"}}));
}

void TestDmunit::fileChangeEndsEveryEdit()
{
    Module m;
    m.dm.personquery->open();
    m.dm.notequery->open();
    // A half-typed note and a half-edited person are pending when the file changes.
    m.dm.notequery->append();
    m.dm.notequery->field(QStringLiteral("caption")).setAsString(QStringLiteral("写了一半"));
    m.dm.personquery->edit();
    m.dm.personquery->field(QStringLiteral("name")).setAsString(QStringLiteral("改了一半"));
    QStringList events;
    connect(&m.dm, &Tdm::databaseChanging, &m.dm, [&] {
        // The windows hear of it after the data module's own edits have ended.
        events
            << QStringLiteral("changing %1 %2").arg(int(m.dm.notequery->state())).arg(int(m.dm.personquery->state()));
    });
    connect(&m.dm, &Tdm::databaseChanged, &m.dm, [&] { events << QStringLiteral("changed"); });
    // The lambda stands in for the change of file itself. The expected order is: databaseChanging
    // with both queries already in Browse, then the change, then databaseChanged.
    m.dm.changeDatabaseFile([&] { events << QStringLiteral("change"); });
    const QString browse = QString::number(int(DatasetState::Browse));
    QCOMPARE(events, (QStringList{"changing " + browse + ' ' + browse, "change", "changed"}));
    // A failed change still lets the windows reload.
    events.clear();
    // The exception passes out of changeDatabaseFile, but databaseChanged is still emitted last.
    QVERIFY_THROWS_EXCEPTION(FileError, m.dm.changeDatabaseFile([] { throw FileError(QStringLiteral("x")); }));
    QCOMPARE(events.last(), QStringLiteral("changed"));
    // The pending edits were dropped, not posted: neither the edited name nor the note was stored.
    QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM person WHERE name = '改了一半'")).toInt(), 0);
    QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM notepad")).toInt(), 0);
}

void TestDmunit::keyStamping_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("keyField");
    for (int page = 1; page <= 7; ++page) {
        // Pages 6 and 7 key their rows by person_id, the others by id.
        QTest::addRow("page %d", page) << page << (page >= 6 ? "person_id" : "id");
    }
}

void TestDmunit::keyStamping()
{
    QFETCH(int, page);
    QFETCH(QString, keyField);
    Module m;
    m.page = page;
    m.dm.personquery->open(); // A001 first of the people on the job
    engine::Query* query = m.dm.detailQuery(page);
    query->append();
    // A key typed by hand is overwritten with the current person's key when posting.
    query->field(keyField).setAsString(QStringLiteral("typed-wrong"));
    query->post();
    QCOMPARE(query->field(keyField).asString(), QStringLiteral("A001"));
    // An untouched key is stamped as well.
    query->append();
    query->field(shownField(page)).setAsString(QStringLiteral("x"));
    query->post();
    QCOMPARE(query->field(keyField).asString(), QStringLiteral("A001"));
}

void TestDmunit::personPostErrors_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("no name") << "C001"
                             << ""
                             << "[工号]和[姓名]必须填写!" << false;
    QTest::newRow("no ID") << ""
                           << "赵六"
                           << "[工号]和[姓名]必须填写!" << false;
    // a001 differs from the stored A001 only in case and still gets the duplicate message.
    QTest::newRow("duplicate ID") << "a001"
                                  << "赵六"
                                  << "增加新记录出错，请注意[工号]和[姓名]必须填写，而且[工号]不能和以前的记录重复！"
                                  << false;
    // A database that cannot be written is said to be read-only, not a duplicate number.
    QTest::newRow("read-only database") << "C002"
                                        << "赵六"
                                        << "数据库是只读的，无法写入，请检查数据库文件及其所在文件夹是否允许写入"
                                           "（attempt to write a readonly database）"
                                        << true;
}

void TestDmunit::personPostErrors()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, readOnly);
    Module m;
    ScriptedInteraction& ui = m.ui;
    m.dm.personquery->open();
    if (readOnly) {
        m.dm.db->executeScript(QStringLiteral("PRAGMA query_only=1"));
    }
    m.dm.personquery->append();
    m.dm.personquery->field(QStringLiteral("ID")).setAsString(id);
    m.dm.personquery->field(QStringLiteral("name")).setAsString(name);
    m.dm.personquery->field(QStringLiteral("sex")).setAsString(QStringLiteral("男"));
    // The post shows exactly one error, then aborts with AbortOp.
    QVERIFY_THROWS_EXCEPTION(AbortOp, m.dm.personquery->post());
    QCOMPARE(ui.texts(), QStringList{message});
    QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
    // The record stays in Insert, so the user can correct it and post again.
    QCOMPARE(m.dm.personquery->state(), DatasetState::Insert);
    // Corrected, the same record is stored.
    m.dm.db->executeScript(QStringLiteral("PRAGMA query_only=0"));
    m.dm.personquery->field(QStringLiteral("ID")).setAsString(QStringLiteral("C009"));
    m.dm.personquery->field(QStringLiteral("name")).setAsString(QStringLiteral("赵六"));
    m.dm.personquery->post();
    // Status was never set, yet the stored row has 1.
    QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT status FROM person WHERE ID='C009'")).toInt(), 1);
}

void TestDmunit::photoHooks()
{
    Module m;
    QStringList scrolled;
    QStringList posted;
    m.dm.photoAfterScroll = [&](const QString& id) { scrolled << id; };
    m.dm.photoAfterPost = [&](const QString& id) { posted << id; };
    // Opening scrolls to A001. next goes to B"7, because A002 is filtered out.
    m.dm.personquery->open();
    m.dm.personquery->next();
    m.dm.personquery->edit();
    m.dm.personquery->field(QStringLiteral("phone")).setAsString(QStringLiteral("1"));
    // Posting B"7 calls the post hook once with his id.
    m.dm.personquery->post();
    QCOMPARE(scrolled, (QStringList{"A001", "B\"7"}));
    QCOMPARE(posted, QStringList{"B\"7"});
}

void TestDmunit::spanRule_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("now");
    QTest::addColumn<int>("years");
    QTest::newRow("day before anniversary") << "1980-06-15 00:00"
                                            << "2009-06-14 12:00" << 28;
    QTest::newRow("anniversary morning") << "1980-06-15 00:00"
                                         << "2009-06-15 09:00" << 29;
    QTest::newRow("365.2083 days is 11 months") << "2000-03-01 00:00"
                                                << "2001-03-01 05:00" << 0;
    QTest::newRow("365.2917 days is 12 months") << "2000-03-01 00:00"
                                                << "2001-03-01 07:00" << 1;
    QTest::newRow("365.5 days") << "2008-03-01 00:00"
                                << "2009-03-01 12:00" << 1;
    QTest::newRow("same day") << "2009-06-15 00:00"
                              << "2009-06-15 23:00" << 0;
    // A date after now counts the span in the other direction: about 20.5 years gives 20, not a
    // negative number.
    QTest::newRow("future date counts the span") << "2030-01-01 00:00"
                                                 << "2009-06-15 09:00" << 20;
}

void TestDmunit::spanRule()
{
    QFETCH(QString, from);
    QFETCH(QString, now);
    QFETCH(int, years);
    QCOMPARE(agerule::yearsBetween(at(from), at(now)), years);
}

void TestDmunit::recalcages()
{
    Module m;
    // A fixed clock makes every computed age repeatable.
    m.dm.clock = [] { return at(QStringLiteral("2009-06-15 09:00")); };
    m.dm.recalcages();
    const auto rows =
        m.dm.db->selectRows(QStringLiteral("SELECT ID, age, workage, hereworkage FROM person ORDER BY ID"));
    // A001: born 1980-06-15 (29), working since 2000-03-01 (9), joins in 2030 (future: 0).
    // A002 (departed, recomputed too): no birth and a blank date1 give 0; 2008-06-14 is a year ago.
    // B"7: an unreadable birth keeps the old age; 2008-06-15 with a trailing blank reads (365.375
    // days, 12 months); a date of today gives 0.
    QCOMPARE(rows, (QList<QVariantList>{{"A001", qint64(29), qint64(9), qint64(0)},
                                        {"A002", qint64(0), qint64(0), qint64(1)},
                                        {"B\"7", qint64(5), qint64(1), qint64(0)}}));
    // Afterwards the whole-table object is left open at its end and no transaction remains open.
    QVERIFY(m.dm.persontable->active());
    QVERIFY(m.dm.persontable->eof());
    QVERIFY(!m.dm.db->inTransaction());
}

void TestDmunit::recalcagesReportsProgressAndRefreshes()
{
    Module m;
    m.dm.clock = [] { return at(QStringLiteral("2009-06-15 09:00")); };
    m.dm.personquery->open();
    QCOMPARE(m.dm.personquery->field(QStringLiteral("age")).asInteger(), 5);
    QList<int> done;
    // The callback runs once per person, with n from 1 to 3 and total 3. The person query is
    // refreshed afterwards and shows the new age.
    m.dm.recalcages([&](int n, int total) {
        QCOMPARE(total, 3);
        done << n;
    });
    QCOMPARE(done, (QList<int>{1, 2, 3}));
    QCOMPARE(m.dm.personquery->field(QStringLiteral("age")).asInteger(), 29);
}

void TestDmunit::storingAPersonKeepsHisRetirementMonth_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariant>("month");
    QTest::newRow("a man without a category") << "1965-01-20"
                                              << "男"
                                              << "" << QVariant("2025-02");
    QTest::newRow("a woman of the 55 category") << "1971-04-02"
                                                << "女"
                                                << "女职工（原55岁）" << QVariant("2026-08");
    QTest::newRow("a woman without a category") << "1971-04-02"
                                                << "女"
                                                << "" << QVariant();
    QTest::newRow("no birth date") << ""
                                   << "男"
                                   << "" << QVariant();
}

void TestDmunit::storingAPersonKeepsHisRetirementMonth()
{
    QFETCH(QString, birth);
    QFETCH(QString, sex);
    QFETCH(QString, kind);
    QFETCH(QVariant, month);
    Module m;
    // A month left from before: whatever the new fields give replaces it.
    m.dm.db->execute(QStringLiteral("UPDATE person SET retiremonth = '1999-01'"));
    const auto stored = [&m](const QString& id) {
        return m.dm.db->selectValue(QStringLiteral("SELECT retiremonth FROM person WHERE ID = ?1"), {id});
    };
    // Through the person query (the browser) ...
    m.dm.personquery->open();
    // The same values are stored through both objects that write person rows, and each must give
    // the same month.
    testdb::moveToPerson(*m.dm.personquery, QStringLiteral("A001"));
    m.dm.personquery->edit();
    m.dm.personquery->field(QStringLiteral("birth")).setAsString(birth);
    m.dm.personquery->field(QStringLiteral("sex")).setAsString(sex);
    m.dm.personquery->field(QStringLiteral("retirekind")).setAsString(kind);
    m.dm.personquery->post();
    QCOMPARE(stored(QStringLiteral("A001")), month);
    // ... and through the whole-table object.
    m.dm.persontable->open();
    testdb::moveToPerson(*m.dm.persontable, QStringLiteral("A002"));
    m.dm.persontable->edit();
    m.dm.persontable->field(QStringLiteral("birth")).setAsString(birth);
    m.dm.persontable->field(QStringLiteral("sex")).setAsString(sex);
    m.dm.persontable->field(QStringLiteral("retirekind")).setAsString(kind);
    m.dm.persontable->post();
    QCOMPARE(stored(QStringLiteral("A002")), month);
}

void TestDmunit::recalcagesRecomputesTheRetirementMonth()
{
    Module m;
    // Months written by hand or by a program that does not know them.
    m.dm.db->execute(QStringLiteral("UPDATE person SET sex = '男', retiremonth = '1999-01'"));
    m.dm.db->execute(QStringLiteral("UPDATE person SET birth = '1976-09-30', retirekind = '' WHERE ID = 'A002'"));
    m.dm.clock = [] { return at(QStringLiteral("2009-06-15 09:00")); };
    m.dm.recalcages();
    const auto rows = m.dm.db->selectRows(QStringLiteral("SELECT ID, retiremonth FROM person ORDER BY ID"));
    // A001 born 1980-06 (at the cap), A002 born 1976-09 (the first at the cap); B"7's birth is no
    // date, so nothing is computed for him.
    QCOMPARE(rows, (QList<QVariantList>{{"A001", "2043-06"}, {"A002", "2039-09"}, {"B\"7", QVariant()}}));
}

void TestDmunit::recalcagesOnAServerStoresTheFilesValuesAndRaisesOnlyTheChangedRows()
{
    Module m;
    // A002 already holds what the recomputation gives him: nothing of his is to be stored.
    m.dm.db->open();
    // A002 is given exactly what the recomputation yields, so nothing of his should be written and
    // his row_version must stay.
    m.dm.db->execute(QStringLiteral(
        "UPDATE person SET age = 0, workage = 0, hereworkage = 1, retiremonth = NULL WHERE ID = 'A002'"));
    ServerModule server(m);
    const QMap<QString, qint64> before = server.versions();
    // Both modules share one clock, so the file's results can serve as the expected server values.
    m.dm.clock = server.dm.clock = [] { return at(QStringLiteral("2009-06-15 09:00")); };
    QList<int> done;
    server.dm.recalcages([&](int n, int total) {
        QCOMPARE(total, 3);
        done << n;
    });
    // The file module recomputes too, and the server must end with the same columns.
    m.dm.recalcages();

    QCOMPARE(done, (QList<int>{1, 2, 3}));
    QCOMPARE(server.dm.db->selectRows(recomputedFields), m.dm.db->selectRows(recomputedFields));
    QCOMPARE(server.dm.db->selectValue(QStringLiteral("SELECT age FROM person WHERE ID = 'A001'")),
             QVariant(qint64(29)));
    const QMap<QString, qint64> after = server.versions();
    // Each written row's row_version rises by one; A002's stays the same.
    QCOMPARE(after.value(QStringLiteral("A001")), before.value(QStringLiteral("A001")) + 1);
    QCOMPARE(after.value(QStringLiteral("B\"7")), before.value(QStringLiteral("B\"7")) + 1);
    QCOMPARE(after.value(QStringLiteral("A002")), before.value(QStringLiteral("A002")));
    // The log holds one update of each changed person, with the fields that changed.
    QList<changelog::Entry> updates;
    for (const changelog::Entry& entry : changelog::read(*server.dm.db)) {
        if (entry.action == u"update") {
            updates << entry;
        }
    }
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates[0].personId, QStringLiteral("A001"));
    // changesText lists each changed field with its old and new value, here in alphabetical order
    // of field name.
    QCOMPARE(changelog::changesText(updates[0]), QStringLiteral("age: 5 → 29；hereworkage: 5 → 0；workage: 5 → 9"));
    QCOMPARE(updates[1].personId, QStringLiteral("B\"7"));
    QVERIFY(!server.dm.db->inTransaction());
}

void TestDmunit::recalcagesOnAServerComputesARowAnotherClerkChangedAgainFromHisValues()
{
    Module m;
    ServerModule server(m);
    server.dm.clock = [] { return at(QStringLiteral("2009-06-15 09:00")); };
    // A second connection to the same server acts as the other clerk.
    engine::Database other;
    other.setServer(server.conninfo);
    other.open();
    // Another clerk gives B"7 a birth date after the recomputation read him, before it stores him.
    server.dm.recalcages([&](int n, int) {
        // After the first person is reported, and before B"7 is stored, the other connection gives
        // B"7 a birth date.
        if (n == 1) {
            other.executeScript(QStringLiteral("UPDATE person SET birth = '1970-01-01' WHERE id = 'B\"7'"));
        }
    });
    QCOMPARE(server.dm.db->selectValue(QStringLiteral("SELECT birth FROM person WHERE ID = 'B\"7'")),
             QVariant(QStringLiteral("1970-01-01")));
    // The other clerk's birth is kept, and B"7's age is computed from it: 1970-01-01 to 2009-06-15
    // is 39 years.
    QCOMPARE(server.dm.db->selectValue(QStringLiteral("SELECT age FROM person WHERE ID = 'B\"7'")),
             QVariant(qint64(39)));
    // The rows nobody else touched are recomputed as usual.
    QCOMPARE(server.dm.db->selectValue(QStringLiteral("SELECT age FROM person WHERE ID = 'A001'")),
             QVariant(qint64(29)));
}

QTEST_GUILESS_MAIN(TestDmunit)
#include "test_dmunit.moc"
