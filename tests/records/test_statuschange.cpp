/*
 * Tests statuschange::changeStatus on a data module over a temporary database of three persons.
 * With no filter set, the person query lists only A001 and A002, the two with status 1. Each test
 * scripts the answers to the confirmation question through ScriptedInteraction, calls changeStatus
 * with Departed or OnTheJob, and checks the messages, the stored status and the ids listed.
 * Refusals while editing, for a guest or on an empty list, a trigger that blocks the update, and a
 * damaged database file are each checked to leave the status and the dataset state unchanged.
 */
#include "data/dmunit.h"
#include "platform/paths.h"
#include "records/statuschange.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QtTest>

using engine::DatasetState;
using Kind = ScriptedInteraction::Kind;

namespace {

// A003 already has status 2, so it shows only in the status=2 view.
const char* const persons = "INSERT INTO person(ID,name,status) VALUES"
                            " ('A001','张三',1),('A002','李四',1),('A003','王五',2);";

/// The data module on a temporary database of three persons, two on the job.
struct Module
{
    explicit Module(const QString& extra = {}) : file(QString::fromUtf8(persons) + extra)
    {
        paths::setAppPath(file.folder());
        dm.db->setFileName(file.path());
        dm.loginright = QStringLiteral("admin");
        dm.personquery->open();
    }
    // Reads the database directly, so it reports what was stored and not what the dataset holds.
    int storedStatus(const QString& id)
    {
        return dm.db->selectValue(QStringLiteral("SELECT status FROM person WHERE ID=?1"), {id}).toInt();
    }
    QStringList listed()
    {
        QStringList ids;
        // Reads the ID column by row index over every row of the person query.
        for (int row = 0; row < dm.personquery->rowCount(); ++row) {
            ids << dm.personquery->peek(row, dm.personquery->fieldIndex(QStringLiteral("ID"))).toString();
        }
        return ids;
    }
    testdb::TempFile file;
    ScriptedInteraction ui;
    Tdm dm{ui};
};

} // namespace

/// The status button: leave and return with their messages, refusals and a failing store.
class TestStatusChange : public QObject
{
    Q_OBJECT

private slots:
    void leaveAndReturn()
    {
        Module m;
        ScriptedInteraction& ui = m.ui;
        QCOMPARE(m.listed(), (QStringList{"A001", "A002"}));

        // Queues a yes for the confirmation question that changeStatus asks first.
        ui.answer({true});
        QVERIFY(statuschange::changeStatus(m.dm, statuschange::Status::Departed));
        QCOMPARE(ui.texts(), (QStringList{"确定要将该人员状态转变为离职吗?", "操作成功，该人员状态已经转为离职！"}));
        QCOMPARE(ui.shown[0].kind, Kind::Question);
        QCOMPARE(ui.shown[0].caption, ui.title());
        QCOMPARE(ui.shown[1].kind, Kind::Information);
        QVERIFY(ui.shown[1].caption != ui.title()); // the standard dialog, titled by its kind
        // Departed stores status 2, and A001 drops out of the default list.
        QCOMPARE(m.storedStatus("A001"), 2);
        QCOMPARE(m.listed(), QStringList{"A002"});
        QCOMPARE(m.dm.personquery->state(), DatasetState::Browse);

        // The departed view: the same person comes back.
        ui.clear();
        // Under the status=2 filter the current record is A001, so OnTheJob stores 1 for A001,
        // which then leaves this view.
        m.dm.personquery->setFilter(QStringLiteral("status=2"));
        QCOMPARE(m.listed(), (QStringList{"A001", "A003"}));
        QCOMPARE(m.dm.personquery->field(QStringLiteral("ID")).asString(), QStringLiteral("A001"));
        ui.answer({true});
        QVERIFY(statuschange::changeStatus(m.dm, statuschange::Status::OnTheJob));
        QCOMPARE(ui.texts(), (QStringList{"确定要将该人员状态转变为复职吗?", "操作成功，该人员状态已经转为复职！"}));
        QCOMPARE(m.storedStatus("A001"), 1);
        QCOMPARE(m.listed(), QStringList{"A003"});
    }

    void answeringNoChangesNothing()
    {
        Module m;
        ScriptedInteraction& ui = m.ui;
        ui.answer({false});
        // Answering no returns false after the question alone.
        QVERIFY(!statuschange::changeStatus(m.dm, statuschange::Status::Departed));
        QCOMPARE(ui.texts(), QStringList{"确定要将该人员状态转变为离职吗?"});
        QCOMPARE(m.storedStatus("A001"), 1);
        QCOMPARE(m.dm.personquery->state(), DatasetState::Browse);
    }

    void refusedWhileThePersonIsEdited_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("editing") << false;
        QTest::newRow("new person") << true;
    }
    void refusedWhileThePersonIsEdited()
    {
        QFETCH(bool, inserting);
        Module m;
        ScriptedInteraction& ui = m.ui;
        if (inserting) {
            m.dm.personquery->append();
        } else {
            m.dm.personquery->edit();
            m.dm.personquery->field(QStringLiteral("phone")).setAsString(QStringLiteral("123"));
        }
        // A pending edit or insert is refused with an information message before any question is
        // asked, and the dataset keeps its Edit or Insert state.
        QVERIFY(!statuschange::changeStatus(m.dm, statuschange::Status::Departed));
        QCOMPARE(ui.texts(), QStringList{"当前人员资料处于编辑状态，请保存之后再做本项操作！"});
        QCOMPARE(ui.shown[0].kind, Kind::Information);
        QCOMPARE(m.dm.personquery->state(), inserting ? DatasetState::Insert : DatasetState::Edit);
        // Cancelling afterwards shows the refused move stored nothing.
        m.dm.personquery->cancel();
        QCOMPARE(m.storedStatus("A001"), 1);
    }

    void guestAndEmptyListDoNothing()
    {
        Module m;
        ScriptedInteraction& ui = m.ui;
        m.dm.loginright = QStringLiteral("guest");
        // Guest rights and an empty list (no person has status 3) both return false without
        // showing any message.
        QVERIFY(!statuschange::changeStatus(m.dm, statuschange::Status::Departed));
        m.dm.loginright = QStringLiteral("admin");
        m.dm.personquery->setFilter(QStringLiteral("status=3"));
        QVERIFY(m.dm.personquery->isEmpty());
        QVERIFY(!statuschange::changeStatus(m.dm, statuschange::Status::OnTheJob));
        QCOMPARE(ui.texts(), QStringList());
        // All three persons are still stored.
        QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM person")).toInt(), 3);
    }

    void aFailedStoreIsReportedAndForgotten()
    {
        // The trigger aborts any update of status, so the store fails after the user has
        // confirmed.
        Module m(QStringLiteral("CREATE TRIGGER nostatus BEFORE UPDATE OF status ON person"
                                " BEGIN SELECT RAISE(ABORT, 'status is locked'); END;"));
        ScriptedInteraction& ui = m.ui;
        ui.answer({true});
        QVERIFY(!statuschange::changeStatus(m.dm, statuschange::Status::Departed));
        // The failure shows "操作失败" as an error under a caption other than the interaction's title,
        // and no success message appears.
        QCOMPARE(ui.lastText(), QStringLiteral("操作失败"));
        QCOMPARE(ui.shown.last().kind, Kind::Error);
        QVERIFY(ui.shown.last().caption != ui.title());
        QVERIFY(!ui.texts().contains(QStringLiteral("操作成功，该人员状态已经转为离职！")));
        // Nothing is left to be stored by the next move.
        QCOMPARE(m.dm.personquery->state(), DatasetState::Browse);
        // The record is reverted to status 1 and left in Browse, so the next() below, run once the
        // trigger is gone, stores nothing.
        QCOMPARE(m.dm.personquery->field(QStringLiteral("status")).asInteger(), 1);
        m.dm.db->executeScript(QStringLiteral("DROP TRIGGER nostatus"));
        m.dm.personquery->next();
        QCOMPARE(m.storedStatus("A001"), 1);
        QCOMPARE(m.listed(), (QStringList{"A001", "A002"}));
    }

    void aDamagedFileIsNamedBeforeTheFixedText()
    {
        Module m;
        // Damages the root page of the person table in the file.
        testdb::damagePage(m.file.path(), testdb::rootPage(m.file.path(), QStringLiteral("person")));
        m.ui.answer({true});
        QVERIFY(!statuschange::changeStatus(m.dm, statuschange::Status::Departed));
        // The damage message comes between the question and "操作失败", carrying the database's own
        // wording.
        QCOMPARE(m.ui.texts(), (QStringList{"确定要将该人员状态转变为离职吗?",
                                            "数据库文件已损坏（database disk image is malformed）", "操作失败"}));
    }
};

QTEST_GUILESS_MAIN(TestStatusChange)
#include "test_statuschange.moc"
