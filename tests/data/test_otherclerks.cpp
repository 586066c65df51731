// Two clerks on one server archive, each with his own data module: what one commits reaches the
// other's open lists within a second, a row being edited is left to its clerk but marked, an
// administrator's request to leave ends the other's session after its delay, and a clerk whose
// connection the server lost is connected again by his next action.
#include "data/archivelock.h"
#include "data/dmunit.h"
#include "data/engine/backend.h"
#include "data/engine/changenotice.h"
#include "data/engine/database.h"
#include "data/engine/datasetmodel.h"
#include "data/engine/serverschema.h"
#include "data/sessionleave.h"
#include "platform/paths.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QScrollBar>
#include <QTableView>
#include <QtTest>

namespace {

/// The sample archive on a fresh server database, and an installation whose roster.ini names it.
struct ServerHome
{
    ServerHome()
    {
        conninfo = PgServer::shared().newDatabase();
        {
            engine::Database sample;
            sample.open(home.path());
            engine::createServerArchive(conninfo, testdb::schemaSql(), &sample);
        }
        QFile::remove(home.path());
        QFile ini(home.folder() + QStringLiteral("/roster.ini"));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(("[database]\nserver=" + conninfo + '\n').toUtf8()) < 0) {
            throw std::runtime_error("roster.ini cannot be written");
        }
        ini.close();
        paths::setAppPath(home.folder());
    }
    testdb::TempFile home{QString(), true};
    QString conninfo;
};

/// One clerk: his data module with the person list open.
struct Clerk
{
    Clerk() { dm.personquery->open(); }
    /// A clerk who logs in with a server login of his own.
    Clerk(const QString& login, const QString& password)
    {
        dm.db->setServerLogin(login, password);
        dm.personquery->open();
    }
    ScriptedInteraction ui;
    Tdm dm{ui};
    engine::Query& persons() { return *dm.personquery; }
};

QString idAt(engine::Dataset& data, int row)
{
    return data.peek(row, data.fieldIndex(QStringLiteral("ID"))).toString();
}

QString nameAt(engine::Dataset& data, int row)
{
    return data.peek(row, data.fieldIndex(QStringLiteral("name"))).toString();
}

QStringList idsOf(engine::Dataset& data)
{
    QStringList ids;
    for (int row = 0; row < data.rowCount(); ++row) {
        ids << idAt(data, row);
    }
    return ids;
}

/// Changes seen on a connection.
struct ChangeLog
{
    explicit ChangeLog(engine::Database& db)
    {
        QObject::connect(&db, &engine::Database::rowsChangedElsewhere, &db,
                         [this](const engine::RowChange& change) { changes << change; });
    }
    QList<engine::RowChange> changes;
};

QString described(const QList<engine::RowChange>& changes)
{
    QStringList lines;
    for (const engine::RowChange& change : changes) {
        lines << QStringLiteral("%1 %2 %3").arg(int(change.kind)).arg(change.table).arg(change.rowid);
    }
    return lines.join(u';');
}

/// The server processes serving `conninfo`'s database, other than psql's own.
QStringList sessionsOf(const QString& conninfo)
{
    return PgServer::shared()
        .runSql(conninfo, QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                                         "AND pid <> pg_backend_pid() ORDER BY pid"))
        .split(u'\n', Qt::SkipEmptyParts);
}

/// How many sessions hold the archive's lock shared.
QString sharedLockHolders(const QString& conninfo)
{
    return PgServer::shared()
        .runSql(conninfo, QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted "
                                         "AND mode = 'ShareLock' AND database = (SELECT oid FROM pg_database "
                                         "WHERE datname = current_database())"))
        .trimmed();
}

} // namespace

class TestOtherClerks : public QObject
{
    Q_OBJECT

private slots:
    void theServerAnnouncesEachCommittedStatementOnce();
    void anotherClerksChangeIsReadAloneKeepingTheCurrentRow();
    void insertionsAndDeletionsReadTheKeysOnceASecond();
    void aGridKeepsItsScrollPositionAndCurrentRow();
    void aDetailListFollowsOthersUnderItsBoundKey();
    void ownChangesAreNotFollowed();
    void aRowUnderEditIsMarkedNotRefreshed();
    void aLeaveRequestEndsTheOtherSessionAfterItsDelay();
    void onlyAnAdministratorsLoginAsksOthersToLeave();
    void workAloneAsksTheOthersToLeaveAndGoesOnOnceTheyHave();
    void aLostConnectionIsMadeAgainByTheNextAction();
};

void TestOtherClerks::theServerAnnouncesEachCommittedStatementOnce()
{
    const ServerHome home;
    engine::Database listener;
    listener.setServer(home.conninfo);
    listener.followOtherSessions();
    listener.open();
    ChangeLog log(listener);
    engine::Database writer;
    writer.setServer(home.conninfo);
    writer.open();
    const qint64 a001 = writer.selectValue(QStringLiteral("SELECT rowid FROM person WHERE ID='A001'")).toLongLong();

    // Rolled back: nothing is announced.
    {
        engine::Transaction undone(writer);
        writer.execute(QStringLiteral("UPDATE person SET dept='x'"));
    }
    // One row, several rows of two tables in one transaction, and a statement that changes none.
    writer.execute(QStringLiteral("UPDATE person SET dept='y' WHERE ID='A001'"));
    {
        engine::Transaction both(writer);
        writer.execute(QStringLiteral("UPDATE person SET dept='z'"));
        writer.execute(QStringLiteral("DELETE FROM family"));
        writer.execute(QStringLiteral("UPDATE honor SET sorts='x' WHERE 1=0"));
        both.commit();
    }
    const QString expected = QStringLiteral("1 person %1;1 person 0;2 family 0").arg(a001);
    QTRY_COMPARE_WITH_TIMEOUT(described(log.changes), expected, 1000);
    QTest::qWait(100);
    QCOMPARE(described(log.changes), expected);
}

void TestOtherClerks::anotherClerksChangeIsReadAloneKeepingTheCurrentRow()
{
    const ServerHome home;
    Clerk writer;
    Clerk reader;
    reader.persons().moveTo(2);
    const QString readerCurrent = idAt(reader.persons(), 2);
    QSignalSpy resets(&reader.persons(), &engine::Dataset::datasetReset);
    QSignalSpy rereads(&reader.persons(), &engine::Dataset::keysReread);
    QSignalSpy rowsChanged(&reader.persons(), &engine::Dataset::rowChanged);
    QSignalSpy moves(&reader.persons(), &engine::Dataset::currentRowChanged);

    // The changed row is the reader's current one and another.
    for (const int row : {2, 4}) {
        writer.persons().moveTo(row);
        writer.persons().edit();
        writer.persons().field(QStringLiteral("name")).setAsString(QStringLiteral("改名%1").arg(row));
        writer.persons().post();
        QTRY_COMPARE_WITH_TIMEOUT(nameAt(reader.persons(), row), QStringLiteral("改名%1").arg(row), 1000);
    }
    QCOMPARE(reader.persons().field(QStringLiteral("name")).asString(), QStringLiteral("改名2"));
    QCOMPARE(reader.persons().recNo(), 3);
    QCOMPARE(reader.persons().field(QStringLiteral("ID")).asString(), readerCurrent);
    QCOMPARE(rowsChanged.size(), 2);
    QCOMPARE(rowsChanged[0][0].toInt(), 2);
    QCOMPARE(rowsChanged[1][0].toInt(), 4);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(rereads.size(), 0);
    QCOMPARE(moves.size(), 0);

    // A row that no longer meets the list's condition leaves it; the current row stays.
    writer.dm.db->execute(QStringLiteral("UPDATE person SET status=2 WHERE ID=?1"), {idAt(reader.persons(), 0)});
    const QString gone = idAt(reader.persons(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!idsOf(reader.persons()).contains(gone), 1500);
    QCOMPARE(reader.persons().field(QStringLiteral("ID")).asString(), readerCurrent);
    QCOMPARE(reader.persons().recNo(), 2);
}

void TestOtherClerks::insertionsAndDeletionsReadTheKeysOnceASecond()
{
    const ServerHome home;
    Clerk writer;
    Clerk reader;
    reader.persons().moveTo(3);
    const QString current = idAt(reader.persons(), 3);
    const QString deleted = idAt(reader.persons(), 1);
    const int before = reader.persons().rowCount();
    QSignalSpy rereads(&reader.persons(), &engine::Dataset::keysReread);
    QSignalSpy resets(&reader.persons(), &engine::Dataset::datasetReset);
    QSignalSpy removed(&reader.persons(), &engine::Dataset::rowRemoved);
    QSignalSpy inserted(&reader.persons(), &engine::Dataset::rowInserted);
    QSignalSpy persons(&reader.dm, &Tdm::personsChanged);

    // An insertion and a deletion in one commit: the keys are read once.
    {
        engine::Transaction both(*writer.dm.db);
        writer.dm.db->execute(QStringLiteral("INSERT INTO person (ID, name, status) VALUES ('A000', '新人', 1)"));
        writer.dm.db->execute(QStringLiteral("DELETE FROM person WHERE ID=?1"), {deleted});
        both.commit();
    }
    QTRY_COMPARE_WITH_TIMEOUT(rereads.size(), 1, 1000);
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QStringList ids = idsOf(reader.persons());
    QVERIFY(ids.contains(QStringLiteral("A000")));
    QVERIFY(!ids.contains(deleted));
    QCOMPARE(ids.size(), before);
    QCOMPARE(removed.size(), 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(resets.size(), 0);
    QCOMPARE(reader.persons().field(QStringLiteral("ID")).asString(), current);
    QVERIFY(persons.size() >= 1); // the reminder counts follow

    // Two more commits at once: the keys are read again no sooner than a second after the last time.
    writer.dm.db->execute(QStringLiteral("INSERT INTO person (ID, name, status) VALUES ('A0001', '又一人', 1)"));
    writer.dm.db->execute(QStringLiteral("DELETE FROM person WHERE ID='A000'"));
    QTRY_COMPARE_WITH_TIMEOUT(rereads.size(), 2, 2000);
    QVERIFY2(sinceFirst.elapsed() >= 900, qPrintable(QString::number(sinceFirst.elapsed())));
    QTest::qWait(200);
    QCOMPARE(rereads.size(), 2);
    ids = idsOf(reader.persons());
    QVERIFY(ids.contains(QStringLiteral("A0001")));
    QVERIFY(!ids.contains(QStringLiteral("A000")));
    QCOMPARE(reader.persons().field(QStringLiteral("ID")).asString(), current);
}

void TestOtherClerks::aDetailListFollowsOthersUnderItsBoundKey()
{
    const ServerHome home;
    Clerk writer;
    Clerk reader;
    // The reader's family page lists the current person's rows, his key bound to the select.
    const QString id = reader.dm.currentPersonId();
    reader.dm.selectdetail(1);
    engine::Query& family = *reader.dm.familyquery;
    QCOMPARE(family.parameters(), QVariantList{id});
    {
        engine::Transaction both(*writer.dm.db);
        writer.dm.db->execute(QStringLiteral("INSERT INTO family (ID, name) VALUES (?1, '甲')"), {id});
        writer.dm.db->execute(QStringLiteral("INSERT INTO family (ID, name) VALUES ('其他人', '乙')"));
        both.commit();
    }
    QTRY_VERIFY_WITH_TIMEOUT(family.rowCount() > 0 && idsOf(family).count(id) == family.rowCount() &&
                                 family.peek(family.rowCount() - 1, family.fieldIndex(QStringLiteral("name"))) ==
                                     QStringLiteral("甲"),
                             2000);
    const int rows = family.rowCount();
    // A row read again alone stays while it is still the person's, and leaves when it is not.
    writer.dm.db->execute(QStringLiteral("UPDATE family SET name='丙' WHERE ID=?1 AND name='甲'"), {id});
    QTRY_COMPARE_WITH_TIMEOUT(family.peek(rows - 1, family.fieldIndex(QStringLiteral("name"))).toString(),
                              QStringLiteral("丙"), 2000);
    writer.dm.db->execute(QStringLiteral("UPDATE family SET ID='其他人' WHERE ID=?1 AND name='丙'"), {id});
    QTRY_COMPARE_WITH_TIMEOUT(family.rowCount(), rows - 1, 2000);
    QCOMPARE(idsOf(family).count(id), rows - 1);
}

void TestOtherClerks::aGridKeepsItsScrollPositionAndCurrentRow()
{
    const ServerHome home;
    PgServer::shared().runSql(home.conninfo,
                              QStringLiteral("INSERT INTO person (id, name, status) SELECT 'B' || lpad(g::text, 4, "
                                             "'0'), '人' || g, 1 FROM generate_series(1, 300) AS g"));
    Clerk writer;
    Clerk reader;
    engine::DatasetModel model(&reader.persons());
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    reader.persons().moveTo(150);
    const QString current = idAt(reader.persons(), 150);
    view.setCurrentIndex(model.index(150, 0));
    view.scrollTo(model.index(150, 0), QAbstractItemView::PositionAtTop);
    const int scrolled = view.verticalScrollBar()->value();
    QVERIFY(scrolled > 100);
    QSignalSpy rereads(&reader.persons(), &engine::Dataset::keysReread);

    // One person comes before every row shown, one goes after them.
    {
        engine::Transaction both(*writer.dm.db);
        writer.dm.db->execute(QStringLiteral("INSERT INTO person (ID, name, status) VALUES ('A000', '新人', 1)"));
        writer.dm.db->execute(QStringLiteral("DELETE FROM person WHERE ID='B0290'"));
        both.commit();
    }
    QTRY_COMPARE_WITH_TIMEOUT(rereads.size(), 1, 1000);
    QCOMPARE(model.rowCount(), reader.persons().rowCount());
    QCOMPARE(view.verticalScrollBar()->value(), scrolled);
    QCOMPARE(reader.persons().field(QStringLiteral("ID")).asString(), current);
    QCOMPARE(reader.persons().currentRow(), 151);
    QCOMPARE(view.currentIndex().row(), 151);
    QCOMPARE(model.data(model.index(0, model.columnOf(QStringLiteral("ID")))).toString(), QStringLiteral("A000"));
}

void TestOtherClerks::ownChangesAreNotFollowed()
{
    const ServerHome home;
    Clerk writer;
    Clerk reader;
    ChangeLog own(*writer.dm.db);
    ChangeLog others(*reader.dm.db);
    QSignalSpy ownRereads(&writer.persons(), &engine::Dataset::keysReread);
    writer.dm.db->execute(QStringLiteral("INSERT INTO person (ID, name, status) VALUES ('A000', '新人', 1)"));
    QTRY_COMPARE_WITH_TIMEOUT(others.changes.size(), 1, 1000);
    QTest::qWait(200);
    QCOMPARE(own.changes.size(), 0);
    QCOMPARE(ownRereads.size(), 0);
}

void TestOtherClerks::aRowUnderEditIsMarkedNotRefreshed()
{
    const ServerHome home;
    Clerk writer;
    Clerk reader;
    engine::Query& edited = reader.persons();
    edited.moveTo(1);
    const QString id = idAt(edited, 1);
    const QString phone = edited.field(QStringLiteral("phone")).asString();
    edited.edit();
    edited.field(QStringLiteral("name")).setAsString(QStringLiteral("读者的输入"));
    QSignalSpy marked(&edited, &engine::Dataset::changedElsewhere);

    writer.dm.db->execute(QStringLiteral("UPDATE person SET name='写者的值', phone='999' WHERE ID=?1"), {id});
    QTRY_COMPARE_WITH_TIMEOUT(marked.size(), 1, 1000);
    QCOMPARE(marked[0][0].toInt(), 1);
    QVERIFY(edited.isChangedElsewhere());
    QCOMPARE(edited.state(), engine::DatasetState::Edit);
    QCOMPARE(edited.field(QStringLiteral("name")).asString(), QStringLiteral("读者的输入"));
    QCOMPARE(edited.field(QStringLiteral("phone")).asString(), phone);
    QCOMPARE(edited.field(QStringLiteral("phone")).oldValue().toString(), phone);

    // Once the edit ends, the row is read again.
    edited.cancel();
    QVERIFY(!edited.isChangedElsewhere());
    QTRY_COMPARE_WITH_TIMEOUT(edited.field(QStringLiteral("phone")).asString(), QStringLiteral("999"), 1500);
    QCOMPARE(edited.field(QStringLiteral("name")).asString(), QStringLiteral("写者的值"));
}

void TestOtherClerks::aLeaveRequestEndsTheOtherSessionAfterItsDelay()
{
    const ServerHome home;
    Clerk admin;
    Clerk other;
    other.dm.leave->setDelay(std::chrono::milliseconds(400));
    QSignalSpy requested(other.dm.leave, &SessionLeave::leaveRequested);
    QSignalSpy ended(other.dm.leave, &SessionLeave::sessionEnded);
    other.persons().moveTo(1);
    const QString id = idAt(other.persons(), 1);
    other.persons().edit();
    other.persons().field(QStringLiteral("phone")).setAsString(QStringLiteral("12345"));

    // A guest may not ask.
    admin.dm.setLogin(QStringLiteral("guest"), QStringLiteral("guest"));
    admin.dm.leave->askOthersToLeave();
    QCOMPARE(admin.ui.texts(), QStringList{QStringLiteral("你是普通用户，无法完成这项操作，请找管理员协商！")});
    QTest::qWait(200);
    QCOMPARE(requested.size(), 0);

    admin.dm.setLogin(QStringLiteral("admin"), QStringLiteral("admin"));
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    admin.dm.leave->askOthersToLeave();
    QTRY_COMPARE_WITH_TIMEOUT(requested.size(), 1, 1000);
    QCOMPARE(requested[0][0].toString(), QStringLiteral("admin"));
    QCOMPARE(requested[0][1].toInt(), 1);
    QVERIFY(other.dm.leave->isLeaving());
    QVERIFY(other.dm.db->isOpen());
    QCOMPARE(ended.size(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 2000);
    QVERIFY(sinceAsked.elapsed() >= 400);
    QVERIFY(!other.dm.db->isOpen());
    QVERIFY(admin.dm.db->isOpen());
    QCOMPARE(PgServer::shared()
                 .runSql(home.conninfo, QStringLiteral("SELECT phone FROM person WHERE id = '%1'").arg(id))
                 .trimmed(),
             QStringLiteral("12345"));
}

/// A guest's refusals hold at the server: his login may send on the channel with any program, but
/// the clerks' programs follow only a request an administrator's session sent.
void TestOtherClerks::onlyAnAdministratorsLoginAsksOthersToLeave()
{
    const ServerHome home;
    PgServer::shared().runSql(home.conninfo,
                              QStringLiteral("CREATE ROLE 客人甲 LOGIN PASSWORD 'guest-1' IN ROLE roster_guest"));
    Clerk other;
    other.dm.leave->setDelay(std::chrono::milliseconds(300));
    QSignalSpy requested(other.dm.leave, &SessionLeave::leaveRequested);
    PgServer::shared().runSql(home.conninfo + QStringLiteral(" user=客人甲 password=guest-1"),
                              QStringLiteral("NOTIFY roster_leave, 'admin'"));
    QTest::qWait(700);
    QCOMPARE(requested.size(), 0);
    QVERIFY(!other.dm.leave->isLeaving());
    QVERIFY(other.dm.db->isOpen());
}

void TestOtherClerks::workAloneAsksTheOthersToLeaveAndGoesOnOnceTheyHave()
{
    const ServerHome home;
    PgServer::shared().runSql(home.conninfo,
                              QStringLiteral("CREATE ROLE 王五 LOGIN PASSWORD 'wang-5' IN ROLE roster_admin"));
    Clerk admin;
    Clerk other(QStringLiteral("王五"), QStringLiteral("wang-5"));
    admin.dm.setLogin(QStringLiteral("admin"), QStringLiteral("admin"));
    admin.dm.leave->setDelay(std::chrono::milliseconds(300));
    other.dm.leave->setDelay(std::chrono::milliseconds(300));
    QSignalSpy ended(other.dm.leave, &SessionLeave::sessionEnded);

    // Declined: nobody is asked, and the refusal stands.
    admin.ui.answer({false});
    QVERIFY_THROWS_EXCEPTION(ArchiveInUse, admin.dm.leave->takeArchiveAlone());
    QVERIFY2(admin.ui.texts().last().startsWith(QStringLiteral("以下用户正在使用档案：王五\n\n是否请他们退出？")),
             qPrintable(admin.ui.texts().last()));
    QTest::qWait(600);
    QCOMPARE(ended.size(), 0);
    QVERIFY(other.dm.db->isOpen());

    // Asked: the other's session ends after its delay, and the work goes on alone.
    admin.ui.answer({true});
    const auto alone = admin.dm.leave->takeArchiveAlone();
    QVERIFY(alone);
    QCOMPARE(ended.size(), 1);
    QVERIFY(!other.dm.db->isOpen());
}

void TestOtherClerks::aLostConnectionIsMadeAgainByTheNextAction()
{
    const ServerHome home;
    PgServer& server = PgServer::shared();
    Clerk clerk;
    engine::Query& persons = clerk.persons();
    persons.moveTo(1);
    const QString id = idAt(persons, 1);
    persons.edit();
    persons.field(QStringLiteral("name")).setAsString(QStringLiteral("未存的修改"));
    QCOMPARE(sharedLockHolders(home.conninfo), QStringLiteral("1"));

    // The server ends the clerk's session; no event is handled, so that libpq learns of it only
    // from the store. The store fails in the clerk's words, and nothing is stored.
    const QStringList sessions = sessionsOf(home.conninfo);
    QCOMPARE(sessions.size(), 1);
    server.runSql(home.conninfo, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sessions.first()));
    for (int wait = 0; wait < 100 && !sessionsOf(home.conninfo).isEmpty(); ++wait) {
        QThread::msleep(20);
    }
    QVERIFY(sessionsOf(home.conninfo).isEmpty());
    // What the error boundary would show the clerk.
    const auto storeFailure = [&persons] {
        try {
            persons.post();
        } catch (const std::exception& e) {
            return exceptionText(e);
        }
        return QString();
    };
    QString failure = storeFailure();
    QVERIFY2(failure.startsWith(QStringLiteral("无法连接数据库服务器")), qPrintable(failure));

    // While the server refuses connections, the next try says the same, and the edit stays.
    const QString database = home.conninfo.section(QStringLiteral("dbname="), 1).section(u' ', 0, 0);
    server.runSql(server.connectionTo(QStringLiteral("postgres")),
                  QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(database));
    failure = storeFailure();
    QVERIFY2(failure.startsWith(QStringLiteral("无法连接数据库服务器")), qPrintable(failure));
    QCOMPARE(persons.state(), engine::DatasetState::Edit);
    QCOMPARE(persons.field(QStringLiteral("name")).asString(), QStringLiteral("未存的修改"));

    // Back: the same edit is stored, on a new session that holds the archive's lock again.
    server.runSql(server.connectionTo(QStringLiteral("postgres")),
                  QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(database));
    QCOMPARE(storeFailure(), QString());
    QCOMPARE(server.runSql(home.conninfo, QStringLiteral("SELECT name FROM person WHERE id = '%1'").arg(id)).trimmed(),
             QStringLiteral("未存的修改"));
    QCOMPARE(sharedLockHolders(home.conninfo), QStringLiteral("1"));
    QCOMPARE(sessionsOf(home.conninfo).size(), 1);

    // Another clerk's change reaches the new session's list.
    Clerk other;
    other.dm.db->execute(QStringLiteral("UPDATE person SET name='他人的修改' WHERE ID=?1"), {id});
    QTRY_COMPARE_WITH_TIMEOUT(nameAt(persons, 1), QStringLiteral("他人的修改"), 1500);

    // Lost again while the program waits: the listener finds the socket closed, and the clerk's
    // next move in the list reads through a new connection.
    const auto pid = clerk.dm.db->backend().prepare(QStringLiteral("SELECT pg_backend_pid()"));
    QVERIFY(pid->step());
    server.runSql(home.conninfo, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid->int64(0)));
    QTRY_VERIFY_WITH_TIMEOUT(clerk.dm.db->backend().connectionLost(), 2000);
    persons.moveTo(2);
    QCOMPARE(persons.recNo(), 3);
    QCOMPARE(persons.field(QStringLiteral("ID")).asString(), idAt(persons, 2));
    QVERIFY(!clerk.dm.db->backend().connectionLost());
    QCOMPARE(sharedLockHolders(home.conninfo), QStringLiteral("2"));
}

QTEST_MAIN(TestOtherClerks)
#include "test_otherclerks.moc"
