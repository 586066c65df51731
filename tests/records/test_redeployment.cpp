/*
 * Tests the redeployment of the current person, both through redeployment::redeploy and through
 * the TfrmRedeploy dialog and its department picker. Module builds a data module on a temporary
 * database seeded with two persons and one earlier row for A002, then opens the person and
 * redeployment queries. Each test reads the outcome back three ways: the rows stored in
 * redeployments, the person's four department and duty columns as stored and as the person query
 * shows them, and the messages captured by ScriptedInteraction. Tests add triggers through the
 * fixture's extra SQL so that inserts fail, and then check that a failed move leaves nothing
 * stored, pending or in a transaction.
 */
#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/deptdropform.h"
#include "records/depttree.h"
#include "records/redeployment.h"
#include "records/tfrmredeploy.h"
#include "support/deptdropview.h"
#include "support/redeployview.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using engine::DatasetState;
using Kind = ScriptedInteraction::Kind;
using Row = QStringList; // category, from_value, to_value, reason

namespace {

// A001 starts in 销售部 / 华东区 with no dept_2 and duty 经理, so its expected from_value is "销售部华东区".
// A002 already has one row, which lets tests check that moving A001 never touches another person's
// rows.
const char* const persons = "INSERT INTO person(ID,name,status,dept,dept_1,dept_2,duty) VALUES"
                            " ('A001','张三',1,'销售部','华东区',NULL,'经理'),"
                            " ('A002','李四',1,'行政部',NULL,NULL,NULL);"
                            "INSERT INTO redeployments(person_id,category,from_value,to_value) VALUES"
                            " ('A002','部门调动','财务部','行政部');";

/// The data module on a temporary database, the browser on its page "调动记录" and at 张三.
struct Module
{
    // The extra SQL runs after the seed inserts on the same temporary file, so a test can install
    // a trigger before the module opens the database.
    explicit Module(const QString& extra = {}) : file(QString::fromUtf8(persons) + extra)
    {
        // The application path points at the temporary folder, so the data folder, where the
        // dialog looks for duty.txt, is created there and starts empty.
        paths::setAppPath(file.folder());
        QDir(file.folder()).mkpath(QStringLiteral("data"));
        dm.db->setFileName(file.path());
        // Admin rights are needed for a move to go ahead; guestMovesNobody switches to guest to
        // check the refusal.
        dm.loginright = QStringLiteral("admin");
        dm.activePage = [] { return 7; };
        dm.personquery->open();
        dm.redeployquery->open();
        dm.selectdetail();
    }
    /// The stored redeployments of a person in the order written.
    QList<Row> rows(const QString& id = QStringLiteral("A001"))
    {
        QList<Row> result;
        // Ordering by id returns rows in the order they were inserted, which is how the tests
        // check that the department row comes before the duty row.
        const auto found = dm.db->selectRows(
            QStringLiteral(
                "SELECT category,from_value,to_value,reason FROM redeployments WHERE person_id=?1 ORDER BY id"),
            {id});
        for (const QVariantList& r : found) {
            // A NULL reason reads back as an empty string, so expected rows write a missing reason
            // as "".
            result << Row{r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString()};
        }
        return result;
    }
    /// dept, dept_1, dept_2 and duty as stored.
    QStringList stored(const QString& id = QStringLiteral("A001"))
    {
        // Indexes r[0] without a check, so the person id must exist.
        const auto r =
            dm.db->selectRows(QStringLiteral("SELECT dept,dept_1,dept_2,duty FROM person WHERE ID=?1"), {id});
        return {r[0][0].toString(), r[0][1].toString(), r[0][2].toString(), r[0][3].toString()};
    }
    /// The same four fields as the person query shows them.
    QStringList shown()
    {
        QStringList result;
        for (const char* name : {"dept", "dept_1", "dept_2", "duty"}) {
            // Reads the person query's current record, so a mismatch with stored() shows the
            // dataset was not refreshed or still holds pending values.
            result << dm.personquery->field(QString::fromLatin1(name)).asString();
        }
        return result;
    }
    // Members are initialised in declaration order: file must exist before the constructor body
    // points the database at it, and ui must exist before dm takes it.
    testdb::TempFile file;
    ScriptedInteraction ui;
    Tdm dm{ui};
};

// Aggregate order of the fields: dept, dept1, dept2, duty, reason.
redeployment::Target target(const QString& dept, const QString& dept1, const QString& dept2, const QString& duty,
                            const QString& reason)
{
    return {dept, dept1, dept2, duty, reason};
}

} // namespace

// Registers Target as a metatype so it can be a QTest data column.
Q_DECLARE_METATYPE(redeployment::Target)

/// Redeployment of the current person: the rows written, one transaction, and the dialog.
class TestRedeployment : public QObject
{
    Q_OBJECT

private slots:
    // Row one leaves the duty empty: no duty row is written and 经理 is kept. Row two joins the
    // three new levels into to_value "行政部综合科文书组". Row three moves to the same values and still
    // writes both rows.
    void movesAndRows_data()
    {
        QTest::addColumn<redeployment::Target>("to");
        QTest::addColumn<QStringList>("person");
        QTest::addColumn<QList<Row>>("rows");
        QTest::newRow("department only, no duty row")
            << target("行政部", "", "", "", "工作需要") << QStringList{"行政部", "", "", "经理"}
            << QList<Row>{{"部门调动", "销售部华东区", "行政部", "工作需要"}};
        QTest::newRow("with a duty: department row first")
            << target("行政部", "综合科", "文书组", "主任", "") << QStringList{"行政部", "综合科", "文书组", "主任"}
            << QList<Row>{{"部门调动", "销售部华东区", "行政部综合科文书组", ""}, {"职务调动", "经理", "主任", ""}};
        QTest::newRow("nothing changes, the rows are still written")
            << target("销售部", "华东区", "", "经理", "复核") << QStringList{"销售部", "华东区", "", "经理"}
            << QList<Row>{{"部门调动", "销售部华东区", "销售部华东区", "复核"}, {"职务调动", "经理", "经理", "复核"}};
    }
    void movesAndRows()
    {
        QFETCH(redeployment::Target, to);
        QFETCH(QStringList, person);
        QFETCH(QList<Row>, rows);
        Module m;
        ScriptedInteraction& ui = m.ui;
        const int shownBefore = m.dm.redeployquery->recordCount();

        // redeploy returns true only on success, and then reports "调动成功！" once as information
        // under the interaction's title.
        QVERIFY(redeployment::redeploy(m.dm, to));
        QCOMPARE(ui.texts(), QStringList{"调动成功！"});
        QCOMPARE(ui.shown[0].kind, Kind::Information);
        QCOMPARE(ui.shown[0].caption, ui.title());
        QCOMPARE(m.stored(), person);
        QCOMPARE(m.shown(), person);
        QCOMPARE(m.rows(), rows);
        // A002's earlier row is still the only one it has.
        QCOMPARE(m.rows("A002").size(), 1);
        // The rows show at once on the page, and every one got a date from the table.
        QCOMPARE(m.dm.redeployquery->recordCount(), shownBefore + rows.size());
        QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM redeployments WHERE date IS NULL")).toInt(),
                 0);
        // Both datasets must end in Browse, or the next navigation would post leftovers.
        QCOMPARE(m.dm.personquery->state(), DatasetState::Browse);
        QCOMPARE(m.dm.redeployquery->state(), DatasetState::Browse);
    }

    void emptyDepartmentIsRefused()
    {
        Module m;
        ScriptedInteraction& ui = m.ui;
        // An empty top-level department is refused even though the other levels and the duty are
        // filled. The refusal comes with an error message, and nothing is stored.
        QVERIFY(!redeployment::redeploy(m.dm, target("", "综合科", "", "主任", "x")));
        QCOMPARE(ui.texts(), QStringList{"调动失败，部门不能为空！"});
        QCOMPARE(ui.shown[0].kind, Kind::Error);
        QCOMPARE(ui.shown[0].caption, ui.title());
        QCOMPARE(m.stored(), (QStringList{"销售部", "华东区", "", "经理"}));
        QCOMPARE(m.rows(), QList<Row>{});
        QCOMPARE(m.dm.personquery->state(), DatasetState::Browse);
    }

    // Which category the trigger refuses decides whether the failure hits the first insert or the
    // second one, after the first has already gone in.
    void aFailingRowUndoesTheWholeMove_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("second row fails") << "职务调动";
        QTest::newRow("first row fails") << "部门调动";
    }
    void aFailingRowUndoesTheWholeMove()
    {
        QFETCH(QString, failing);
        // The trigger aborts any insert of the given category, so with "职务调动" the department row
        // is written before the failure and must be rolled back.
        Module m(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON redeployments WHEN NEW.category='%1'"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                     .arg(failing));
        ScriptedInteraction& ui = m.ui;
        const QStringList before{"销售部", "华东区", "", "经理"};
        const int shownBefore = m.dm.redeployquery->recordCount();

        QVERIFY(!redeployment::redeploy(m.dm, target("行政部", "综合科", "", "主任", "工作需要")));
        QCOMPARE(ui.texts(), QStringList{"调动失败！"});
        QCOMPARE(ui.shown[0].kind, Kind::Error);
        QCOMPARE(m.stored(), before);
        QCOMPARE(m.rows(), QList<Row>{});
        // The datasets show what is stored, with nothing pending.
        QCOMPARE(m.shown(), before);
        QCOMPARE(m.dm.personquery->state(), DatasetState::Browse);
        QCOMPARE(m.dm.redeployquery->state(), DatasetState::Browse);
        QCOMPARE(m.dm.redeployquery->recordCount(), shownBefore);
        // No transaction may remain open after the failure.
        QVERIFY(!m.dm.db->inTransaction());

        // Moving on stores nothing, and the next attempt works from a clean state.
        m.dm.personquery->next();
        m.dm.personquery->prior();
        QCOMPARE(m.stored(), before);
        // With the trigger gone and captured messages cleared, the same move must succeed.
        m.dm.db->executeScript(QStringLiteral("DROP TRIGGER refuse"));
        ui.clear();
        QVERIFY(redeployment::redeploy(m.dm, target("行政部", "", "", "", "")));
        QCOMPARE(ui.texts(), QStringList{"调动成功！"});
        // The from_value is still the original "销售部华东区", which proves the failed attempt changed
        // nothing on the person. Only one row appears because the duty is empty.
        QCOMPARE(m.rows(), (QList<Row>{{"部门调动", "销售部华东区", "行政部", ""}}));
    }

    void pendingPersonEditsAreKeptWhenTheMoveFails()
    {
        // This trigger refuses every insert with a category, so every move fails.
        Module m(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON redeployments WHEN NEW.category IS NOT NULL"
                                " BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
        ScriptedInteraction& ui = m.ui;
        m.dm.personquery->edit();
        m.dm.personquery->field(QStringLiteral("phone")).setAsString(QStringLiteral("6688"));
        QVERIFY(!redeployment::redeploy(m.dm, target("行政部", "", "", "", "")));
        QCOMPARE(ui.texts(), QStringList{"调动失败！"});
        // The pending phone edit reached the database even though the move failed, while the
        // department stayed unchanged.
        QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT phone FROM person WHERE ID='A001'")).toString(),
                 QStringLiteral("6688"));
        QCOMPARE(m.stored()[0], QStringLiteral("销售部"));

        // A redeployment row being edited on the page is kept too.
        m.dm.redeployquery->edit();
        m.dm.redeployquery->field(QStringLiteral("reason")).setAsString(QStringLiteral("补记"));
        QVERIFY(!redeployment::redeploy(m.dm, target("行政部", "", "", "", "")));
        // Exactly one stored row carries the reason typed on the page, so a redeployment edit
        // pending before the move is stored and not rolled back with the move.
        QCOMPARE(m.dm.db->selectValue(QStringLiteral("SELECT count(*) FROM redeployments WHERE reason='补记'")).toInt(),
                 1);
    }

    void guestMovesNobody()
    {
        Module m;
        m.dm.loginright = QStringLiteral("guest");
        // A guest gets false and nothing is written.
        QVERIFY(!redeployment::redeploy(m.dm, target("行政部", "", "", "", "")));
        QCOMPARE(m.stored()[0], QStringLiteral("销售部"));
        QCOMPARE(m.rows(), QList<Row>{});
    }

    void theDialogKeepsItsBoxesForTheNextMove()
    {
        Module m;
        ScriptedInteraction& ui = m.ui;
        QWidget owner;
        WindowContext context(m.dm);
        context.setOwner(&owner);
        // The context hands out one dialog parented to the owner, and the same instance is reused
        // by every call below.
        TfrmRedeploy* dialog = &context.redeployDialog();
        QCOMPARE(dialog->parent(), &owner);

        widgets(*dialog).Edit1->setText(QStringLiteral("行政部"));
        widgets(*dialog).ComboBox1->setEditText(QStringLiteral("主任"));
        widgets(*dialog).Edit4->setText(QStringLiteral("工作需要"));
        // The click is queued with a zero-delay timer so it runs inside the dialog's modal loop
        // started by redeployCurrentPerson; a direct click would come before the dialog is shown.
        // BitBtn1 confirms.
        QTimer::singleShot(0, dialog, [dialog] { widgets(*dialog).BitBtn1->click(); });
        QVERIFY(redeployCurrentPerson(context));

        // Shown again, the boxes hold the same; "确定" without a change writes equal values.
        QString seen;
        QTimer::singleShot(0, dialog, [dialog, &seen] {
            seen = widgets(*dialog).Edit1->text() + u'|' + widgets(*dialog).ComboBox1->currentText() + u'|' +
                   widgets(*dialog).Edit4->text();
            widgets(*dialog).BitBtn1->click();
        });
        QVERIFY(redeployCurrentPerson(context));
        QCOMPARE(seen, QStringLiteral("行政部|主任|工作需要"));
        // The second move's from_value is "行政部" alone, because the first move stored 行政部 with
        // empty lower levels.
        QCOMPARE(m.rows(), (QList<Row>{{"部门调动", "销售部华东区", "行政部", "工作需要"},
                                       {"职务调动", "经理", "主任", "工作需要"},
                                       {"部门调动", "行政部", "行政部", "工作需要"},
                                       {"职务调动", "主任", "主任", "工作需要"}}));

        // "取消" moves nobody and says nothing.
        ui.clear();
        // BitBtn2 cancels: redeployCurrentPerson returns false, no message is shown, and the four
        // rows stay.
        QTimer::singleShot(0, dialog, [dialog] { widgets(*dialog).BitBtn2->click(); });
        QVERIFY(!redeployCurrentPerson(context));
        QCOMPARE(ui.texts(), QStringList());
        QCOMPARE(m.rows().size(), 4);
    }

    void enterAndEscDoNotCloseTheDialog()
    {
        Module m;
        WindowContext context(m.dm);
        TfrmRedeploy dialog(context);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("人员调动"));
        // The size is fixed: minimum equals maximum at 504 by 176.
        QCOMPARE(dialog.size(), QSize(504, 176));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        QCOMPARE(widgets(dialog).GroupBox1->title(), QStringLiteral("调动到："));
        QVERIFY(widgets(dialog).SpeedButton1->font().bold());
        // The ellipsis button sits between the first and second department boxes.
        QVERIFY(widgets(dialog).SpeedButton1->x() > widgets(dialog).Edit1->geometry().right());
        QVERIFY(widgets(dialog).SpeedButton1->geometry().right() < widgets(dialog).Edit2->x());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect centre = dialog.screen()->availableGeometry();
        // The shown dialog is centred horizontally on the available screen area, within one pixel.
        QVERIFY(qAbs(dialog.frameGeometry().center().x() - centre.center().x()) <= 1);

        widgets(dialog).Edit1->setText(QStringLiteral("行政部"));
        widgets(dialog).ComboBox1->setEditText(QStringLiteral("主任"));
        // Every box and both buttons get Return, Enter and Escape in turn. The dialog must stay
        // visible after each key, and a failure names the box.
        for (QWidget* box : QList<QWidget*>{widgets(dialog).Edit1, widgets(dialog).Edit2, widgets(dialog).Edit3,
                                            widgets(dialog).ComboBox1, widgets(dialog).Edit4, widgets(dialog).BitBtn1,
                                            widgets(dialog).BitBtn2}) {
            box->setFocus();
            for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
                QTest::keyClick(box, key);
                QVERIFY2(dialog.isVisible(), qPrintable(box->objectName()));
            }
        }
        // The duty combo is editable, but Enter does not insert the typed text as an item.
        QCOMPARE(widgets(dialog).ComboBox1->count(), 0); // Enter adds nothing to the duty list
        QCOMPARE(widgets(dialog).Edit1->text(), QStringLiteral("行政部"));

        const QString shot = QDir(m.file.folder()).filePath(QStringLiteral("redeploy.png"));
        // A screenshot is saved into the temporary folder, and the save must succeed.
        QVERIFY(dialog.grab().save(shot));

        widgets(dialog).BitBtn2->click();
        QVERIFY(!dialog.isVisible());
        // Closing with the cancel button gives Rejected.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void dutiesAreReloadedAtEveryShowing()
    {
        Module m;
        // duty.txt lives in the module's data folder, which has none at first.
        const QString duties = paths::datapath() + QStringLiteral("duty.txt");
        WindowContext context(m.dm);
        TfrmRedeploy dialog(context);
        widgets(dialog).ComboBox1->addItem(QStringLiteral("旧项"));
        dialog.show();
        // Without the file, items added by hand survive the showing.
        QCOMPARE(widgets(dialog).ComboBox1->count(), 1); // no file: the items stay

        dialog.hide();
        textfile::writeLines(duties, {QStringLiteral("经理"), QStringLiteral("主任")});
        widgets(dialog).ComboBox1->setEditText(QStringLiteral("自填职务"));
        dialog.show();
        QCOMPARE(widgets(dialog).ComboBox1->count(), 2);
        QCOMPARE(widgets(dialog).ComboBox1->itemText(1), QStringLiteral("主任"));
        // Reloading replaces the items on each showing but keeps the text typed into the box.
        QCOMPARE(widgets(dialog).ComboBox1->currentText(), QStringLiteral("自填职务"));

        dialog.hide();
        textfile::writeLines(duties, {QStringLiteral("科员")});
        dialog.show();
        QCOMPARE(widgets(dialog).ComboBox1->count(), 1);
        QCOMPARE(widgets(dialog).ComboBox1->itemText(0), QStringLiteral("科员"));
        // values().duty takes the combo's edit text, not the selected item.
        QCOMPARE(dialog.values().duty, QStringLiteral("自填职务"));
    }

    void theEllipsisPicksBelowTheFirstBox()
    {
        Module m;
        WindowContext context(m.dm);
        Tdeptdropform picker(context);
        DeptForest tree;
        // A leading tab makes a line the child of the line above: 销售部 has 华东区 under it, and 行政部 is
        // a second top level.
        depttree::parseLines({QStringLiteral("销售部"), QStringLiteral("\t华东区"), QStringLiteral("行政部")}, tree);
        picker.setTree(tree);
        TfrmRedeploy dialog(context);
        dialog.setPicker(&picker);
        widgets(dialog).Edit1->setText(QStringLiteral("x"));
        widgets(dialog).Edit2->setText(QStringLiteral("y"));
        widgets(dialog).Edit3->setText(QStringLiteral("z"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));

        QRect placed;
        // The picker runs modally from the ellipsis click, so its geometry is captured and the
        // child 华东区 is chosen inside a queued callback.
        QTimer::singleShot(0, &picker, [&] {
            placed = picker.geometry();
            QTreeWidgetItem* item = widgets(picker).TreeView1->topLevelItem(0)->child(0);
            widgets(picker).TreeView1->setCurrentItem(item);
            item->setSelected(true);
            widgets(picker).BitBtn1->click();
        });
        widgets(dialog).SpeedButton1->click();
        const QRect box(widgets(dialog).Edit1->mapToGlobal(QPoint(0, 0)), widgets(dialog).Edit1->size());
        // The picker is placed by pickerPlacement from Edit1's global rectangle, the picker's
        // design size and the screen's available area.
        QCOMPARE(placed, pickerPlacement(box, QSize(Tdeptdropform::DesignWidth, Tdeptdropform::DesignHeight),
                                         widgets(dialog).Edit1->screen()->availableGeometry()));
        QCOMPARE(dialog.values().dept, QStringLiteral("销售部"));
        QCOMPARE(dialog.values().dept1, QStringLiteral("华东区"));
        // Picking a second-level item fills the first two boxes and clears the third, which held
        // "z".
        QCOMPARE(dialog.values().dept2, QString());

        // Nothing picked: the boxes stay.
        QTimer::singleShot(0, &picker, [&] { widgets(picker).BitBtn2->click(); });
        widgets(dialog).SpeedButton1->click();
        QCOMPARE(dialog.values().dept, QStringLiteral("销售部"));
        QCOMPARE(dialog.values().dept1, QStringLiteral("华东区"));
        QVERIFY(dialog.isVisible());
    }
};

QTEST_MAIN(TestRedeployment)
#include "test_redeployment.moc"
