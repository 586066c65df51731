/*
 * Drives the department windows through their widgets: the popup picker Tdeptdropform, which
 * returns the names of a chosen node, and the editor Tsetform5. When left, the editor writes
 * dept.txt and updates the picker the context shares. The pick helper queues the user's steps on a
 * zero-delay timer before calling pickdept, then flattens its optional result into Picked. The
 * tests cover which levels can be picked or get children, guest and read-only modes, reloading on
 * activation, and how a bad or missing file is reported. A tree that was not read whole is never
 * written back.
 */
#include "platform/textfile.h"
#include "records/deptdropform.h"
#include "records/depttree.h"
#include "records/depttreewidget.h"
#include "records/setform5.h"
#include "recordsfixture.h"
#include "support/deptdropview.h"
#include "support/scriptedinteraction.h"
#include "support/setform5view.h"
#include "support/testcontext.h"
#include "support/testfiles.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Two first-level nodes, A over A1 over A11 and a childless B, with CR LF after every line as
// writeFile produces it.
const QByteArray exampleFile("A\r\n\tA1\r\n\t\tA11\r\nB\r\n");

/// The item reached by following child indices from the first level.
QTreeWidgetItem* itemAt(QTreeWidget* tree, std::initializer_list<int> path)
{
    // The path must not be empty. An index with no child makes child return null, which ends the
    // walk and is returned.
    auto it = path.begin();
    QTreeWidgetItem* item = tree->topLevelItem(*it++);
    for (; it != path.end() && item != nullptr; ++it) {
        item = item->child(*it);
    }
    return item;
}

// Makes the item current and selected, the state a mouse click leaves.
void select(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->setCurrentItem(item);
    item->setSelected(true);
}

// ok is false and names stays empty when pickdept returns no value.
struct Picked
{
    bool ok = false;
    QStringList names;
};

/// Runs pickdept for a control while `act` plays the user once the picker is open.
Picked pick(Tdeptdropform& picker, QWidget* control, const std::function<void()>& act)
{
    // A zero-delay timer fires only once the event loop runs inside pickdept, so act plays the
    // user while the picker is open, and pickdept returns after act closes it.
    QTimer::singleShot(0, &picker, act);
    const std::optional<depttree::DeptNames> names = picker.pickdept(control);
    Picked result;
    result.ok = names.has_value();
    if (names) {
        result.names = {names->dept, names->dept1, names->dept2};
    }
    return result;
}

} // namespace

class TestDeptWindows : public QObject
{
    Q_OBJECT

private slots:
    void pickdeptFollowsTheLevelTable_data()
    {
        // path lists child indices from the first level down to the node to pick; names holds
        // dept, dept1 and dept2 for that node.
        QTest::addColumn<QList<int>>("path");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("first level") << QList<int>{1} << QStringList{"B", "", ""};
        QTest::newRow("second level") << QList<int>{0, 0} << QStringList{"A", "A1", ""};
        QTest::newRow("third level") << QList<int>{0, 0, 0} << QStringList{"A", "A1", "A11"};
    }
    void pickdeptFollowsTheLevelTable()
    {
        QFETCH(QList<int>, path);
        QFETCH(QStringList, names);
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), "A\r\n\tA1\r\n\t\tA11\r\n\t\t\tA111\r\nB\r\n");
        Tdeptdropform picker(t.context);
        picker.loadFile(depttree::deptfile());
        QLineEdit control;
        control.show();

        const Picked result = pick(picker, &control, [&] {
            QVERIFY(picker.isVisible());
            QTreeWidgetItem* item = widgets(picker).TreeView1->topLevelItem(path[0]);
            for (int i = 1; i < path.size(); ++i) {
                item = item->child(path[i]);
            }
            select(widgets(picker).TreeView1, item);
            // BitBtn1 is OK: it returns the picked names and hides the picker.
            widgets(picker).BitBtn1->click();
        });
        QVERIFY(result.ok);
        QCOMPARE(result.names, names);
        QVERIFY(!picker.isVisible());
    }

    void aNodeBelowTheThirdLevelCannotBePicked()
    {
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), "A\r\n\tA1\r\n\t\tA11\r\n\t\t\tA111\r\nB\r\n");
        Tdeptdropform picker(t.context);
        picker.loadFile(depttree::deptfile());
        QLineEdit control;
        control.show();

        // OK and a double click on the fourth level leave the picker open; a node that fits is
        // then picked as usual.
        bool stayedOpen = false;
        const Picked result = pick(picker, &control, [&] {
            QTreeWidgetItem* deep = itemAt(widgets(picker).TreeView1, {0, 0, 0, 0});
            select(widgets(picker).TreeView1, deep);
            widgets(picker).BitBtn1->click();
            emit widgets(picker).TreeView1->itemDoubleClicked(deep, 0);
            // Recorded inside act, since the picker closes after the later OK.
            stayedOpen = picker.isVisible();
            select(widgets(picker).TreeView1, itemAt(widgets(picker).TreeView1, {0, 0, 0}));
            widgets(picker).BitBtn1->click();
        });
        QVERIFY(stayedOpen);
        QVERIFY(result.ok);
        QCOMPARE(result.names, (QStringList{"A", "A1", "A11"}));

        // After a refused OK, Cancel (BitBtn2) still ends the pick with no value.
        const Picked cancelled = pick(picker, &control, [&] {
            select(widgets(picker).TreeView1, itemAt(widgets(picker).TreeView1, {0, 0, 0, 0}));
            widgets(picker).BitBtn1->click();
            widgets(picker).BitBtn2->click();
        });
        QVERIFY(!cancelled.ok);
        QVERIFY(cancelled.names.isEmpty());
    }

    void pickdeptPicksNothingUnlessOk()
    {
        RecordsHome home;
        TestContext t;
        Tdeptdropform picker(t.context);
        DeptForest tree;
        // The tree is handed to the picker directly through setTree, so no file is read.
        depttree::parseLines(textfile::splitLines(exampleFile), tree);
        picker.setTree(tree);
        QCOMPARE(picker.firstLevelNames(), (QStringList{"A", "B"}));
        QLineEdit control;
        control.show();

        // Cancel, a click elsewhere (the popup closes itself), and OK with nothing selected.
        Picked r = pick(picker, &control, [&] {
            select(widgets(picker).TreeView1, itemAt(widgets(picker).TreeView1, {0}));
            widgets(picker).BitBtn2->click();
        });
        QVERIFY(!r.ok);
        r = pick(picker, &control, [&] {
            select(widgets(picker).TreeView1, itemAt(widgets(picker).TreeView1, {0}));
            // Closing the picker while a node is selected still yields no value.
            picker.close();
        });
        QVERIFY(!r.ok);
        r = pick(picker, &control, [&] {
            widgets(picker).TreeView1->clearSelection();
            widgets(picker).TreeView1->setCurrentItem(nullptr);
            // Both the selection and the current item are cleared, so OK finds no node and picks
            // nothing.
            widgets(picker).BitBtn1->click();
        });
        QVERIFY(!r.ok);

        // A double click picks.
        r = pick(picker, &control, [&] {
            QTreeWidgetItem* b = itemAt(widgets(picker).TreeView1, {1});
            select(widgets(picker).TreeView1, b);
            // B is at the first level, so the lower two names are empty.
            emit widgets(picker).TreeView1->itemDoubleClicked(b, 0);
        });
        QVERIFY(r.ok);
        QCOMPARE(r.names, (QStringList{"B", "", ""}));
    }

    void pickerOpensBelowTheControl()
    {
        RecordsHome home;
        TestContext t;
        Tdeptdropform picker(t.context);
        QLineEdit control;
        control.setGeometry(40, 60, 120, 24);
        control.show();
        // The control must be on screen before its global position is read.
        QVERIFY(QTest::qWaitForWindowExposed(&control));
        QRect placed;
        pick(picker, &control, [&] {
            placed = picker.geometry();
            widgets(picker).BitBtn2->click();
        });
        // The expected rectangle comes from pickerPlacement, using the control's global rectangle,
        // the available area of its screen and a 217 by 257 picker; pickdept must place the popup
        // the same way.
        const QRect area = control.screen()->availableGeometry();
        const QRect c(control.mapToGlobal(QPoint(0, 0)), control.size());
        QCOMPARE(placed, pickerPlacement(c, QSize(217, 257), area));
        // The control sits near the top, so the picker opens below it, its top one pixel under y +
        // height.
        QCOMPARE(placed.top(), c.y() + c.height() + 1);
    }

    void subDepartmentsStopAtTheSecondLevel()
    {
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), exampleFile);
        Tsetform5 form(t.context);
        // loadTree fills TreeView1 from dept.txt.
        form.loadTree();
        QTreeWidget* tree = widgets(form).TreeView1;

        // Under a third-level node: refused, and the box is emptied.
        select(tree, itemAt(tree, {0, 0, 0}));
        widgets(form).Edit2->setText("A111");
        // Button2 adds Edit2's text as a child of the selected node.
        widgets(form).Button2->click();
        QCOMPARE(t.ui.texts(), QStringList{"最多只能建2级下属部门"});
        QVERIFY(widgets(form).Edit2->text().isEmpty());
        QCOMPARE(itemAt(tree, {0, 0, 0})->childCount(), 0);

        // Under a second-level node: allowed.
        t.ui.clear();
        select(tree, itemAt(tree, {0, 0}));
        widgets(form).Edit2->setText("A12");
        widgets(form).Button2->click();
        QCOMPARE(t.ui.texts(), QStringList());
        QCOMPARE(itemAt(tree, {0, 0, 1})->text(0), QString("A12"));
        QVERIFY(widgets(form).Edit2->text().isEmpty());

        // Nothing selected: asked to choose, the text stays.
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
        widgets(form).Edit2->setText("C1");
        // Return in Edit2 does what Button2 does.
        QTest::keyClick(widgets(form).Edit2, Qt::Key_Return);
        QCOMPARE(t.ui.texts(), QStringList{"请先确定要在哪个部门下建立！"});
        QCOMPARE(widgets(form).Edit2->text(), QString("C1"));

        // An empty box does nothing at all.
        t.ui.clear();
        widgets(form).Edit2->clear();
        widgets(form).Button2->click();
        QCOMPARE(t.ui.texts(), QStringList());
    }

    void editingTheTreeAndLeavingWritesFileAndPicker()
    {
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), exampleFile);
        Tsetform5 form(t.context);
        Tdeptdropform& picker = t.context.deptPicker();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.windowTitle(), QString("部门类型设置"));
        QCOMPARE(widgets(form).GroupBox1->title(), QString("部门类型设置"));
        QTreeWidget* tree = widgets(form).TreeView1;
        QCOMPARE(tree->topLevelItemCount(), 2);

        // A new department joins the first level at its end.
        widgets(form).Edit1->setText("C");
        // Return in Edit1 adds C as Button1 would and clears the box. Button1 with an empty box
        // then adds nothing, leaving three nodes.
        QTest::keyClick(widgets(form).Edit1, Qt::Key_Return);
        QVERIFY(widgets(form).Edit1->text().isEmpty());
        widgets(form).Edit1->setText("");
        widgets(form).Button1->click();
        QCOMPARE(tree->topLevelItemCount(), 3);

        // Deleting A takes its sub-tree with it; renaming B.
        select(tree, itemAt(tree, {0}));
        // The Delete key removes the selected node. A goes with A1 and A11, so B moves to index 0.
        QTest::keyClick(tree, Qt::Key_Delete);
        select(tree, itemAt(tree, {0}));
        // Setting the item's text renames B, and the new child is added under the renamed node.
        itemAt(tree, {0})->setText(0, "乙");
        widgets(form).Edit2->setText("乙1");
        widgets(form).Button2->click();

        // BitBtn3 closes the editor. Leaving writes the tree to dept.txt in GBK and hands the same
        // tree to the shared picker from the context.
        widgets(form).BitBtn3->click();
        QVERIFY(!form.isVisible());
        QCOMPARE(testfiles::readBytes(depttree::deptfile()), textfile::encodeGbk("乙\r\n\t乙1\r\nC\r\n"));
        QCOMPARE(picker.firstLevelNames(), (QStringList{"乙", "C"}));
        QCOMPARE(depttree::toLines(picker.tree()), (QStringList{"乙", "\t乙1", "C"}));
    }

    void renameStartsInPlaceEditing()
    {
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), exampleFile);
        Tsetform5 form(t.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTreeWidget* tree = widgets(form).TreeView1;
        select(tree, itemAt(tree, {1}));
        // BitBtn1 opens an in-place editor on the selected item. The new text reaches the item
        // only once the edit is committed, hence QTRY_COMPARE.
        widgets(form).BitBtn1->click();
        auto* editor = tree->findChild<QLineEdit*>();
        QVERIFY(editor != nullptr && editor->isVisible());
        editor->setText("乙");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(itemAt(tree, {1})->text(0), QString("乙"));
    }

    void reloadsTheFileAtEveryActivation()
    {
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), exampleFile);
        QWidget other;
        other.show();
        Tsetform5 form(t.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The file changes while the editor is inactive; activating the editor again replaces the
        // shown tree with X.
        testfiles::writeBytes(depttree::deptfile(), "X\r\n");
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(depttree::toLines(depttreewidget::read(widgets(form).TreeView1)), QStringList{"X"});
    }

    void guestCannotChangeTheTree()
    {
        RecordsHome home;
        TestContext t;
        testfiles::writeBytes(depttree::deptfile(), exampleFile);
        // loginright guest turns the editor read-only: every button that changes the tree is
        // disabled, both boxes are read-only and the tree has no edit trigger, while BitBtn3 still
        // leaves.
        t.dm.loginright = QStringLiteral("guest");
        Tsetform5 form(t.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QVERIFY(form.isGuest());
        for (QPushButton* b :
             {widgets(form).BitBtn1, widgets(form).BitBtn2, widgets(form).Button1, widgets(form).Button2}) {
            QVERIFY(!b->isEnabled());
        }
        QVERIFY(widgets(form).BitBtn3->isEnabled());
        QVERIFY(widgets(form).Edit1->isReadOnly());
        QVERIFY(widgets(form).Edit2->isReadOnly());
        QCOMPARE(widgets(form).TreeView1->editTriggers(), QAbstractItemView::NoEditTriggers);

        QTreeWidget* tree = widgets(form).TreeView1;
        select(tree, itemAt(tree, {0}));
        // Delete, Insert and Return are tried too. They change nothing, show no message and open
        // no in-place editor.
        QTest::keyClick(tree, Qt::Key_Delete);
        QTest::keyClick(tree, Qt::Key_Insert);
        QVERIFY(tree->findChild<QLineEdit*>() == nullptr || !tree->findChild<QLineEdit*>()->isVisible());
        QTest::keyClick(widgets(form).Edit2, Qt::Key_Return);
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(t.ui.texts(), QStringList());

        // Closing as guest writes nothing, so the file keeps its bytes.
        form.close();
        QCOMPARE(testfiles::readBytes(depttree::deptfile()), exampleFile);
    }

    void aTreeNotReadWholeIsShownReadOnlyAndNeverWritten()
    {
        RecordsHome home;
        TestContext t;
        // The third line jumps from level 1 to level 3, so reading stops there and B, B1 and C are
        // never read.
        const QByteArray bad("A\r\n\tA1\r\n\t\t\tA111\r\nB\r\n\tB1\r\nC\r\n");
        testfiles::writeBytes(depttree::deptfile(), bad);
        // Start-up reads the file into the picker and says which line to mend.
        Tdeptdropform& picker = t.context.deptPicker();
        QCOMPARE(picker.firstLevelNames(), QStringList{"A"});
        QCOMPARE(t.ui.texts().size(), 1);
        const QString message = t.ui.texts().first();
        QVERIFY2(message.startsWith("部门“A111”的缩进层级不对（Invalid level (3) for item \"A111\"）"),
                 qPrintable(message));
        QVERIFY2(message.contains("dept.txt") && message.contains("第 3 行"), qPrintable(message));

        t.ui.clear();
        Tsetform5 form(t.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // A new editor shows the same message once on opening, and shows only the part that was
        // read.
        QCOMPARE(t.ui.texts(), QStringList{message});
        QCOMPARE(widgets(form).TreeView1->topLevelItemCount(), 1);
        // canChange is false, so the tree stays as read.
        QVERIFY(!form.canChange());

        // Adding, renaming and deleting do nothing; the message is not repeated.
        for (QPushButton* b :
             {widgets(form).BitBtn1, widgets(form).BitBtn2, widgets(form).Button1, widgets(form).Button2}) {
            QVERIFY(!b->isEnabled());
        }
        widgets(form).Edit1->setText("D");
        // Calling the slots directly, past the disabled buttons, still adds and deletes nothing.
        form.Button1Click();
        select(widgets(form).TreeView1, itemAt(widgets(form).TreeView1, {0}));
        form.BitBtn2Click();
        QCOMPARE(widgets(form).TreeView1->topLevelItemCount(), 1);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(t.ui.texts().size(), 1);

        form.close();
        // Closing does not write the partial tree, so the file keeps the bad line for the user to
        // mend.
        QCOMPARE(testfiles::readBytes(depttree::deptfile()), bad);

        // Once the line is mended, a new editor changes the tree again.
        testfiles::writeBytes(depttree::deptfile(), "A\r\n\tA1\r\n");
        Tsetform5 mended(t.context);
        mended.show();
        QVERIFY(QTest::qWaitForWindowActive(&mended));
        QVERIFY(mended.canChange());
        QVERIFY(widgets(mended).Button1->isEnabled());
    }

    void aMissingFileIsWrittenAnewOnLeaving()
    {
        RecordsHome home;
        TestContext t;
        // With no dept.txt, opening reports an error but editing still works, and closing writes
        // the new tree as a fresh file.
        Tsetform5 form(t.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(t.ui.shown.size(), 1);
        QCOMPARE(t.ui.shown[0].kind, ScriptedInteraction::Kind::Error);
        widgets(form).Edit1->setText("A");
        widgets(form).Button1->click();
        form.close();
        QCOMPARE(testfiles::readBytes(depttree::deptfile()), QByteArray("A\r\n"));
    }
};

QTEST_MAIN(TestDeptWindows)
#include "test_deptwindows.moc"
