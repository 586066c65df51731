// Two clerks on one server archive, each with his own login and his own data module (his own
// connection): a store or deletion over a row the other changed or deleted since it was read changes
// nothing, says so and reads the row again with the clerk's edit offered once more; rows added at
// once are both kept; the status change, the redeployment and the search's deletion check the rows
// they change; and every change is logged with its login and values, which no clerk can rewrite.
#include "data/changelog.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/dataset.h"
#include "data/engine/query.h"
#include "data/engine/statement.h"
#include "desk/windowcontext.h"
#include "exchange/searchrules.h"
#include "exchange/statshome.h"
#include "platform/paths.h"
#include "records/redeployment.h"
#include "records/statuschange.h"
#include "records/tworkerform.h"
#include "support/clirun.h"
#include "support/pgserver.h"
#include "support/samplearchive.h"
#include "support/scriptedinteraction.h"

#include <QLabel>
#include <QtTest>

#include <memory>

namespace {

const QStringList clerks{QStringLiteral("clerk_wang"), QStringLiteral("clerk_li")};

// Works on a copy, because conninfo arrives as a const reference and QString::replace changes its
// string in place. Every "user=" followed by a run of non-space characters is swapped, so "host=h
// user=postgres dbname=d" with "clerk_li" becomes "host=h user=clerk_li dbname=d". A conninfo with
// no "user=" comes back unchanged.
QString loginOf(const QString& conninfo, const QString& login)
{
    QString changed = conninfo;
    return changed.replace(QRegularExpression(QStringLiteral("user=\\S+")), QStringLiteral("user=") + login);
}

/// A clerk at his desk: the installation's roster.ini names the server with his login.
struct Clerk
{
    // Both clerks of an Office share one home folder, so each Clerk overwrites roster.ini and must
    // open its person query before the next Clerk writes the file. Otherwise both connections
    // would carry the second login.
    Clerk(const QString& home, const QString& conninfo, const QString& login)
    {
        QFile ini(home + QStringLiteral("/roster.ini"));
        // A roster.ini that cannot be opened throws, which also abandons the Office being built.
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            throw std::runtime_error("roster.ini");
        }
        ini.write(("[database]\nserver=" + loginOf(conninfo, login) + "\n").toUtf8());
        ini.close();
        paths::setAppPath(home);
        // The data module gets the scripted interaction, so its questions and messages go to ui
        // and not to real dialogs. ui is declared before dm, so it is built first and destroyed
        // last.
        dm = std::make_unique<Tdm>(ui);
        dm->activePage = [] { return 1; }; // the family page follows the person
        dm->personquery->open();           // connects now, with this roster.ini
    }
    engine::Query& person() { return *dm->personquery; }
    // Read from the current row, so the result follows the cursor after next(), remove() or a
    // refresh.
    QString id() { return person().field(QStringLiteral("id")).asString(); }

    // Tests queue answers with answer() and read back the messages shown with texts().
    ScriptedInteraction ui;
    std::unique_ptr<Tdm> dm;
};

/// The sample archive on a fresh server database and two clerks logged in to it.
struct Office
{
    // Roles are granted before either clerk connects, so both sessions start with roster_admin.
    // The home's database file is removed before the clerks are built, leaving only the server
    // named in roster.ini.
    Office()
    {
        conninfo = newSampleServerArchive();
        for (const QString& login : clerks) {
            PgServer::shared().runSql(conninfo, QStringLiteral("GRANT roster_admin TO %1").arg(login));
        }
        QFile::remove(home.db.path());
        wang = std::make_unique<Clerk>(home.folder(), conninfo, clerks[0]);
        li = std::make_unique<Clerk>(home.folder(), conninfo, clerks[1]);
    }
    // Runs with the Office's own conninfo, not a clerk's login. Trimming strips the trailing
    // newline, and a boolean comes back as "t" or "f".
    QString serverValue(const QString& sql) { return PgServer::shared().runSql(conninfo, sql).trimmed(); }

    // Members are destroyed in reverse order, so li and wang close their connections before home
    // goes away.
    StatsHome home;
    QString conninfo;
    std::unique_ptr<Clerk> wang;
    std::unique_ptr<Clerk> li;
};

// Only engine::RowConflict is turned into its message; any other exception still propagates.
// "(stored)" is the answer when store() returns normally.
QString conflictText(const std::function<void()>& store)
{
    try {
        store();
    } catch (const engine::RowConflict& conflict) {
        return conflict.message();
    }
    return QStringLiteral("(stored)");
}

// Gives "" for an empty dataset and "a,b,c" for three rows. The field index is looked up by name
// on every row.
QString idsOf(engine::Dataset& data)
{
    QStringList ids;
    for (int row = 0; row < data.rowCount(); ++row) {
        ids << data.peek(row, data.fieldIndex(QStringLiteral("id"))).toString();
    }
    return ids.join(u',');
}

} // namespace

// passwordFile lives as long as the test object, so the pgpass file inside it outlasts every test
// slot.
class TestClerkConflicts : public QObject
{
    Q_OBJECT
    QTemporaryDir passwordFile;

private slots:
    // Runs once before all slots. The roles are created through the postgres database, and each
    // pgpass line "*:*:*:login:pw-login" matches any host, port and database for that login. libpq
    // ignores a password file readable by group or others, hence the owner-only permissions.
    // PGPASSFILE points libpq at this file.
    void initTestCase()
    {
        // Each clerk's password comes from a password file, as an installation's roster.ini names
        // the login without one.
        QFile pgpass(passwordFile.filePath(QStringLiteral("pgpass")));
        QVERIFY(pgpass.open(QIODevice::WriteOnly));
        for (const QString& login : clerks) {
            PgServer::shared().runSql(PgServer::shared().connectionTo(QStringLiteral("postgres")),
                                      QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'pw-%1'").arg(login));
            pgpass.write(QStringLiteral("*:*:*:%1:pw-%1\n").arg(login).toUtf8());
        }
        pgpass.close();
        QVERIFY(pgpass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        qputenv("PGPASSFILE", pgpass.fileName().toLocal8Bit());
    }

    void aStoreOverAnotherClerksChangeIsRefusedAndOfferedAgain()
    {
        Office office;
        Clerk& wang = *office.wang;
        Clerk& li = *office.li;
        // Both clerks open on the same first person, so they edit one row.
        QCOMPARE(wang.id(), li.id());
        const QString id = wang.id();

        li.person().edit();
        li.person().field(QStringLiteral("folk")).setAsString(QStringLiteral("满族"));
        // Li's store lands first, so the row Wang read is now out of date.
        li.person().post();

        wang.person().edit();
        wang.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("科长"));
        // The refused store throws a RowConflict, whose text conflictText returns.
        QCOMPARE(conflictText([&wang] { wang.person().post(); }),
                 QStringLiteral("该记录已被其他用户修改，已重新读取。"));
        // Nothing of his was stored; his value stays in the form over the other's row read again.
        QCOMPARE(
            office.serverValue(QStringLiteral("SELECT duty IS DISTINCT FROM '科长' FROM person WHERE id='%1'").arg(id)),
            QStringLiteral("t"));
        // The dataset stays in Edit, holding his duty over Li's folk, so the next post re-offers
        // exactly his edit.
        QCOMPARE(wang.person().state(), engine::DatasetState::Edit);
        QCOMPARE(wang.person().field(QStringLiteral("duty")).asString(), QStringLiteral("科长"));
        QCOMPARE(wang.person().field(QStringLiteral("folk")).asString(), QStringLiteral("满族"));

        // Stored again, knowingly: both changes are kept.
        wang.person().post();
        // Li's folk and Wang's duty are both on the server, joined here as "满族/科长".
        QCOMPARE(office.serverValue(QStringLiteral("SELECT folk || '/' || duty FROM person WHERE id='%1'").arg(id)),
                 QStringLiteral("满族/科长"));
        // His next store is his own again: the version he stored with is the one he holds.
        wang.person().edit();
        wang.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("处长"));
        wang.person().post();
        QCOMPARE(office.serverValue(QStringLiteral("SELECT duty FROM person WHERE id='%1'").arg(id)),
                 QStringLiteral("处长"));
    }

    // The first half checks a store over a deleted row; the second checks a deletion over a
    // changed row.
    void aRowDeletedUnderAnEditOrChangedUnderADeletionIsReported()
    {
        Office office;
        Clerk& wang = *office.wang;
        Clerk& li = *office.li;
        const QString first = wang.id();

        // Li deletes the person Wang is editing.
        wang.person().edit();
        wang.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("科长"));
        // Li deletes while Wang's edit is still unposted.
        li.person().remove();
        QCOMPARE(conflictText([&wang] { wang.person().post(); }), QStringLiteral("该记录已被其他用户删除。"));
        // The refused store leaves Wang browsing, and the deleted id is gone from his rows.
        QCOMPARE(wang.person().state(), engine::DatasetState::Browse);
        QVERIFY(!idsOf(wang.person()).split(u',').contains(first));
        QCOMPARE(office.serverValue(QStringLiteral("SELECT count(*) FROM person WHERE id='%1'").arg(first)),
                 QStringLiteral("0"));

        // Li changes the person Wang deletes: nothing is deleted, Wang sees Li's row.
        const QString second = wang.id();
        // After the deletion both cursors rest on the same next person.
        QCOMPARE(li.id(), second);
        li.person().edit();
        li.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("主任"));
        li.person().post();
        // Family rows are counted before the refused deletion, to show they are restored
        // afterwards.
        const int families =
            office.serverValue(QStringLiteral("SELECT count(*) FROM family WHERE id='%1'").arg(second)).toInt();
        QCOMPARE(conflictText([&wang] { wang.person().remove(); }),
                 QStringLiteral("该记录已被其他用户修改，已重新读取。"));
        QCOMPARE(office.serverValue(QStringLiteral("SELECT count(*) FROM person WHERE id='%1'").arg(second)),
                 QStringLiteral("1"));
        // The belongings the deletion took first came back with the refusal.
        QCOMPARE(office.serverValue(QStringLiteral("SELECT count(*) FROM family WHERE id='%1'").arg(second)).toInt(),
                 families);
        // The cursor stays on the refused row, now showing Li's duty.
        QCOMPARE(wang.id(), second);
        QCOMPARE(wang.person().field(QStringLiteral("duty")).asString(), QStringLiteral("主任"));
        // Deleting again, now over what he has seen, deletes.
        wang.person().remove();
        QCOMPARE(office.serverValue(QStringLiteral("SELECT count(*) FROM person WHERE id='%1'").arg(second)),
                 QStringLiteral("0"));
    }

    // Family rows are the detail rows of the current person.
    void twoDetailRowsAddedAtOnceAreBothKept()
    {
        Office office;
        Clerk& wang = *office.wang;
        Clerk& li = *office.li;
        const QString id = wang.id();
        const int before = wang.dm->familyquery->rowCount();
        QCOMPARE(li.dm->familyquery->rowCount(), before);

        // Both appends happen before either post, so neither clerk has seen the other's new row.
        wang.dm->familyquery->append();
        wang.dm->familyquery->field(QStringLiteral("name")).setAsString(QStringLiteral("王芳"));
        li.dm->familyquery->append();
        li.dm->familyquery->field(QStringLiteral("name")).setAsString(QStringLiteral("李强"));
        wang.dm->familyquery->post();
        li.dm->familyquery->post();

        // Only the two added names are selected, ordered by name, so older family rows of the
        // person don't affect the result.
        QCOMPARE(office.serverValue(
                     QStringLiteral("SELECT string_agg(name, ',' ORDER BY name) FROM family WHERE id='%1' AND name IN "
                                    "('王芳', '李强')")
                         .arg(id)),
                 QStringLiteral("李强,王芳"));
        // Wang's dataset shows Li's row only after a refresh, giving before + 2.
        wang.dm->familyquery->refresh();
        QCOMPARE(wang.dm->familyquery->rowCount(), before + 2);
    }

    // Each row's tag is compared against "status", "redeploy" and "delete" in the test below.
    void aChangeOfManyRowsChecksTheRowsItChanges_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("status change") << QStringLiteral("status");
        QTest::newRow("redeployment") << QStringLiteral("redeploy");
        QTest::newRow("search's deletion") << QStringLiteral("delete");
    }

    void aChangeOfManyRowsChecksTheRowsItChanges()
    {
        QFETCH(QString, operation);
        Office office;
        Clerk& wang = *office.wang;
        Clerk& li = *office.li;
        const QString first = wang.id();
        // Li changes the second person of the list (the first of the status change and the
        // redeployment, which work on the current person).
        li.person().next();
        if (operation != u"delete") {
            wang.person().next();
        }
        const QString changed = li.id();
        li.person().edit();
        li.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("主任"));
        li.person().post();
        // Counted beforehand, so a refused redeployment can be shown to add no record.
        const QString redeployments = office.serverValue(QStringLiteral("SELECT count(*) FROM redeployments"));

        bool done = true;
        if (operation == u"status") {
            // The queued true answers the confirmation the status change asks for.
            wang.ui.answer({true});
            done = statuschange::changeStatus(*wang.dm, statuschange::Status::Departed);
        } else if (operation == u"redeploy") {
            // Only a department and a duty are given; the other three values are left empty.
            done = redeployment::redeploy(*wang.dm, {QStringLiteral("销售部"), {}, {}, QStringLiteral("经理"), {}});
        } else {
            wang.ui.answer({true});
            // The progress callback does nothing. Success here means only the outcome Deleted.
            done = searchrules::deleteFound(*wang.dm, wang.ui, [](const QString&) {}) ==
                   searchrules::DeleteOutcome::Deleted;
            // What went before the changed row stays deleted, as at any failure of the deletion.
            QCOMPARE(office.serverValue(QStringLiteral("SELECT count(*) FROM person WHERE id='%1'").arg(first)),
                     QStringLiteral("0"));
        }
        // All three operations must report failure once they reach Li's changed row.
        QVERIFY(!done);
        // coalesce keeps three slash-separated parts even when dept is null, so section(u'/', 2)
        // takes the duty: "1//主任" gives "主任".
        QCOMPARE(
            office
                .serverValue(QStringLiteral(
                                 "SELECT status || '/' || coalesce(dept, '') || '/' || duty FROM person WHERE id='%1'")
                                 .arg(changed))
                .section(u'/', 2),
            QStringLiteral("主任"));
        // The status is still the one Li's row had, so the status change left it untouched.
        QCOMPARE(office.serverValue(QStringLiteral("SELECT status FROM person WHERE id='%1'").arg(changed)),
                 QStringLiteral("1"));
        QCOMPARE(office.serverValue(QStringLiteral("SELECT count(*) FROM redeployments")), redeployments);
        QVERIFY(
            office.serverValue(QStringLiteral("SELECT coalesce(dept, '') FROM person WHERE id='%1'").arg(changed)) !=
            QStringLiteral("销售部"));
        // The conflict text is checked only for the status change and the redeployment.
        if (operation != u"delete") {
            QVERIFY2(wang.ui.texts().join(u'\n').contains(QStringLiteral("该记录已被其他用户修改")),
                     qPrintable(wang.ui.texts().join(u'\n')));
        }
    }

    void theLogRecordsTheLoginAndTheValuesAndNoClerkRewritesIt()
    {
        Office office;
        Clerk& wang = *office.wang;
        Clerk& li = *office.li;
        const QString id = li.id();
        const QString oldDuty = li.person().field(QStringLiteral("duty")).asString();
        li.person().edit();
        li.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("主任"));
        li.person().post();
        wang.dm->familyquery->append();
        wang.dm->familyquery->field(QStringLiteral("name")).setAsString(QStringLiteral("王芳"));
        wang.dm->familyquery->post();
        // The family row just stored is removed again, giving an insert and a delete for the same
        // row.
        wang.dm->familyquery->remove();

        // Three entries, in order: Li's person update, then Wang's family insert and delete.
        const QList<changelog::Entry> entries = changelog::read(*wang.dm->db, id.toLower());
        QCOMPARE(entries.size(), 3);
        QCOMPARE(entries[0].login, clerks[1]);
        QCOMPARE(entries[0].table, QStringLiteral("person"));
        QCOMPARE(entries[0].action, QStringLiteral("update"));
        // Only the changed field is listed, not the whole row.
        QCOMPARE(entries[0].changes.size(), 1);
        QCOMPARE(entries[0].changes[0].field, QStringLiteral("duty"));
        QCOMPARE(entries[0].changes[0].before.toString(), oldDuty);
        QCOMPARE(entries[0].changes[0].after.toString(), QStringLiteral("主任"));
        QCOMPARE(entries[1].login, clerks[0]);
        QCOMPARE(entries[1].table, QStringLiteral("family"));
        QCOMPARE(entries[1].action, QStringLiteral("insert"));
        QCOMPARE(entries[1].personId, id);
        // "（空）" stands for the missing side: before an insert, after a delete.
        QVERIFY(changelog::changesText(entries[1]).contains(QStringLiteral("name: （空） → 王芳")));
        QCOMPARE(entries[2].action, QStringLiteral("delete"));
        // The insert and the delete share a rowKey, which ties both to one family row.
        QCOMPARE(entries[2].rowKey, entries[1].rowKey);
        QVERIFY(changelog::changesText(entries[2]).contains(QStringLiteral("name: 王芳 → （空）")));
        // Read through Li's connection, it still names Wang, whose family deletion came after Li's
        // update.
        const std::optional<changelog::Entry> last = changelog::lastChange(*li.dm->db, id);
        QVERIFY(last);
        QCOMPARE(last->login, clerks[0]);
        // The first 10 characters of the stamp are the ISO date, as in "yyyy-MM-dd".
        QCOMPARE(last->stamp.left(10), QDate::currentDate().toString(Qt::ISODate));

        // A clerk's own connection, with any program, may read the log and not change it.
        const QString asClerk = loginOf(office.conninfo, clerks[0]);
        // A clerk's login may read the log, so the SELECT returns a count.
        QVERIFY(!PgServer::shared().runSql(asClerk, QStringLiteral("SELECT count(*) FROM changelog")).isEmpty());
        for (const QString& sql : {QStringLiteral("UPDATE changelog SET login = 'nobody'"),
                                   QStringLiteral("DELETE FROM changelog"), QStringLiteral("TRUNCATE changelog"),
                                   QStringLiteral("INSERT INTO changelog (stamp, login, tablename, rowkey, action, "
                                                  "changes) VALUES ('x', 'x', 'x', 0, 'x', '{}')")}) {
            // runSql throws std::runtime_error when the server refuses the statement, and each of
            // the four writes must be refused.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, PgServer::shared().runSql(asClerk, sql));
        }
        // Checked with the Office's login: none of the forged logins reached the log.
        QCOMPARE(
            office.serverValue(QStringLiteral("SELECT count(*) FROM changelog WHERE login = 'nobody' OR login = 'x'")),
            QStringLiteral("0"));
    }

    void thePersonPageNamesWhoChangedThePersonLast()
    {
        Office office;
        Clerk& wang = *office.wang;
        Clerk& li = *office.li;
        li.person().edit();
        li.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("主任"));
        li.person().post();

        // The form is built over Wang's data module, so it shows Wang's current person.
        WindowContext context{*wang.dm};
        Tworkerform form(context);
        form.show();
        auto* label = form.findChild<QLabel*>(QStringLiteral("lastChangeLabel"));
        QVERIFY(label);
        // Read once the list has painted.
        QTRY_VERIFY(!label->isHidden());
        const QString stamp = changelog::lastChange(*wang.dm->db, wang.id())->stamp;
        // The expected text is built from the log's own stamp, so the test does not depend on how
        // the time is formatted.
        QTRY_COMPARE(label->text(), QStringLiteral("最后修改：clerk_li ") + stamp);

        // His own store (over Li's row, read again) names him; a person nobody changed shows no line.
        wang.person().refresh();
        wang.person().edit();
        wang.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("科长"));
        wang.person().post();
        QTRY_VERIFY(label->text().startsWith(QStringLiteral("最后修改：clerk_wang ")));
        // The next person has no log entry, so the label hides.
        wang.person().next();
        QTRY_VERIFY(label->isHidden());
    }

    void theCommandListsTheLog()
    {
        Office office;
        Clerk& li = *office.li;
        const QString id = li.id();
        li.person().edit();
        li.person().field(QStringLiteral("duty")).setAsString(QStringLiteral("主任"));
        li.person().post();
        const QString home = office.home.folder();

        // Lists today's entries for one person, using the server that the home's roster.ini names.
        const clirun::Result listed =
            clirun::run({QStringLiteral("changes"), QStringLiteral("--id"), id, QStringLiteral("--since"),
                         QDate::currentDate().toString(Qt::ISODate), QStringLiteral("--home"), home});
        QCOMPARE(listed.exitCode, 0);
        const QStringList lines = listed.out.trimmed().split(u'\n');
        // A header line plus the single update of Li.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral("时间\t用户\t表\t记录\t工号\t操作\t修改"));
        // Fields by index: 0 time, 1 user, 2 table, 3 record, 4 工号, 5 action, 6 changes.
        const QStringList fields = lines[1].split(u'\t');
        QCOMPARE(fields.value(1), clerks[1]);
        QCOMPARE(fields.value(2), QStringLiteral("person"));
        QCOMPARE(fields.value(4), id);
        QCOMPARE(fields.value(5), QStringLiteral("update"));
        QVERIFY(fields.value(6).endsWith(QStringLiteral("→ 主任")));

        // A start date of tomorrow leaves only the header, and the exit code stays 0.
        const clirun::Result later =
            clirun::run({QStringLiteral("changes"), QStringLiteral("--since"),
                         QDate::currentDate().addDays(1).toString(Qt::ISODate), QStringLiteral("--home"), home});
        QCOMPARE(later.exitCode, 0);
        QCOMPARE(later.out.trimmed().split(u'\n').size(), 1);
        // Month 13 is not a valid date and gives exit code 2.
        QCOMPARE(clirun::run({QStringLiteral("changes"), QStringLiteral("--since"), QStringLiteral("2024-13-01"),
                              QStringLiteral("--home"), home})
                     .exitCode,
                 2);

        // A fresh home: no Clerk has written a roster.ini into it, and its database file was not
        // removed. Listing it exits with code 1.
        StatsHome onFile;
        const clirun::Result file = clirun::run({QStringLiteral("changes"), QStringLiteral("--home"), onFile.folder()});
        QCOMPARE(file.exitCode, 1);
    }
};

// Creates the application object the form test needs before running the slots.
QTEST_MAIN(TestClerkConflicts)
#include "test_clerkconflicts.moc"
