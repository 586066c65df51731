/*
 * Tests the data-aware controls against an in-memory person table of two rows. Bound line and date
 * edits and editable grid cells must refuse out-of-range or malformed values with one message and
 * leave the stored row as it was. A failure thrown from a dataset hook must be shown rather than
 * escape the slot, and a refused post on moving must keep the grid on the edited row. A grid must
 * also let go of a dataset deleted before it. Each test builds its own database, query and
 * ScriptedInteraction, which records what would be shown instead of showing it.
 */
#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/dateedit.h"
#include "dataaware/fieldlinks.h"
#include "platform/errors.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Two rows, A1 and A2; with the query ordered by ID, A1 is row 0 and A2 row 1, which the tests'
// row indices rely on.
const char* const kPersons = "INSERT INTO person(ID,name,age,birth) VALUES ('A1','甲',30,'1990-01-02'),"
                             " ('A2','乙',40,'1980-03-04');";

// The query is given the database's address, so each test declares the database first and it
// outlives the query.
std::unique_ptr<engine::Query> personQuery(engine::Database& db)
{
    auto query = std::make_unique<engine::Query>(&db);
    query->setSql({"SELECT * FROM person ORDER BY ID"});
    query->open();
    return query;
}

/// Types `text` into a bound control as the user does, then leaves it.
void typeAndLeave(QWidget* control, const QString& text)
{
    // setText alone does not emit a QLineEdit's textEdited, so both signals are emitted by hand to
    // reach the links as a user's typing and leaving would.
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->editingFinished();
    } else if (auto* date = qobject_cast<DateEdit*>(control)) {
        date->setText(text);
        emit date->textEdited(text);
        emit date->editingFinished();
    }
}

} // namespace

/// The data-aware controls: what a bound control or a grid cell lets into a field, and a grid
/// whose dataset is destroyed before it.
class TestDataAware : public QObject
{
    Q_OBJECT

private slots:
    // Each row names a field, the text typed into its control and the single message expected; an
    // empty message marks a boundary value that must be stored silently.
    void boundControlsRefuseImpossibleValues_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); ///< empty: stored without a word
        // The shared suffixes: age must lie in -32768..32767 and a birth date between 1900 and
        // 2100.
        const QString number = QStringLiteral("：数值超出-32768至32767的范围");
        const QString date = QStringLiteral("：日期超出1900年至2100年的范围");
        QTest::newRow("age above the whole numbers") << "age"
                                                     << "40000"
                                                     << "'40000'不是有效的数字" + number;
        QTest::newRow("age below the whole numbers") << "age"
                                                     << "-32769"
                                                     << "'-32769'不是有效的数字" + number;
        QTest::newRow("the largest age") << "age"
                                         << "32767"
                                         << "";
        QTest::newRow("a date before 1900") << "birth"
                                            << "1899-12-31"
                                            << "'1899-12-31'不是有效的日期" + date;
        QTest::newRow("a date after 2100") << "birth"
                                           << "2101-1-1"
                                           << "'2101-1-1'不是有效的日期" + date;
        QTest::newRow("the first day of 1900") << "birth"
                                               << "1900-01-01"
                                               << "";
        QTest::newRow("NUL in a name") << "name" << QString("张") + QChar(0) + "三"
                                       << "'张" + QString(QChar(0)) + "三'不是有效的值：含有控制字符U+0000";
        // An impossible calendar date such as February 30 gets the invalid-date message without
        // any range suffix, unlike the out-of-range rows.
        QTest::newRow("a not-yet date is no refusal but no date") << "birth"
                                                                  << "1990-02-30"
                                                                  << "'1990-02-30'不是有效的日期";
    }

    // The control is bound to the current row A1. An accepted row must store the typed value; a
    // refused row must show exactly its message, store nothing on post and put the old value back
    // in the control.
    void boundControlsRefuseImpossibleValues()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const auto db = testdb::memory(kPersons);
        const auto query = personQuery(*db);
        ScriptedInteraction ui;
        FieldLinks links(ui, query.get());
        QWidget window;
        QWidget* control = nullptr;
        // birth is bound to a DateEdit and every other field to a QLineEdit, matching
        // typeAndLeave's two branches.
        if (field == "birth") {
            auto* date = new DateEdit(&window);
            links.bind(date, field);
            control = date;
        } else {
            auto* edit = new QLineEdit(&window);
            links.bind(edit, field);
            control = edit;
        }
        // A1's value before typing, which a refused value must leave in both the database and the
        // control.
        const QString before = query->field(field).asString();
        typeAndLeave(control, typed);
        if (message.isEmpty()) {
            QVERIFY(ui.shown.isEmpty());
            // For a date field QDate parses the typed text and prints it back as yyyy-MM-dd, so
            // 1900-01-01 is compared in the form the field reports.
            QCOMPARE(query->field(field).asString(), query->field(field).kind() == engine::FieldKind::Date
                                                         ? QDate::fromString(typed, "yyyy-MM-dd").toString("yyyy-MM-dd")
                                                         : typed);
            return;
        }
        QCOMPARE(ui.texts(), QStringList{message});
        // Posting after a refusal shows the rejected text never reached the record buffer; the
        // SELECT then reads A1's stored value.
        query->post();
        QCOMPARE(db->selectValue("SELECT " + field + " FROM person WHERE ID = 'A1'").toString(), before);
        // The control shows the field's value again.
        const QString shown =
            field == "birth" ? static_cast<DateEdit*>(control)->text() : static_cast<QLineEdit*>(control)->text();
        QCOMPARE(shown, before);
    }

    // Types 99999 into the grid's own line editor on A2's age (40) and commits with Return; the
    // value must be refused and age stay 40.
    void gridCellRefusesImpossibleValues()
    {
        const auto db = testdb::memory(kPersons);
        const auto query = personQuery(*db);
        ScriptedInteraction ui;
        DataGrid grid(ui, query.get(), {{"age", "年龄", 60}, {"birth", "生日", 80}});
        grid.setEditable(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Row 1 is A2 by the ID order, and column 0 is age by the column list given to the grid.
        const QModelIndex cell = grid.model()->index(1, 0);
        grid.edit(cell);
        auto* editor = grid.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("99999");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(ui.texts(), QStringList{"'99999'不是有效的数字：数值超出-32768至32767的范围"});
        // Posts only if the refused edit left the dataset out of Browse, so the database check
        // covers either outcome.
        if (query->state() != engine::DatasetState::Browse) {
            query->post();
        }
        QCOMPARE(db->selectValue("SELECT age FROM person WHERE ID = 'A2'").toInt(), 40);
    }

    void failureWhileWritingIsShownAndTheControlFollowsOn()
    {
        const auto db = testdb::memory(kPersons);
        const auto query = personQuery(*db);
        // The hook throws on the first edit only: refusals goes from 1 to 0, and later calls see 0
        // and return.
        int refusals = 1;
        query->beforeEdit = [&refusals](engine::Dataset&) {
            if (refusals-- > 0) {
                throw RosterError(QStringLiteral("记录已锁定"));
            }
        };
        ScriptedInteraction ui;
        FieldLinks links(ui, query.get());
        QLineEdit name;
        links.bind(&name, "name");
        DateEdit birth;
        links.bind(&birth, "birth");
        name.setText("丙");
        // The edit starts the dataset's edit, which runs beforeEdit and throws; the message must
        // be shown and the dataset stay in Browse.
        emit name.textEdited("丙"); // an exception leaving this slot would end the test here
        QCOMPARE(ui.texts(), QStringList{"记录已锁定"});
        QCOMPARE(query->state(), engine::DatasetState::Browse);
        // Nothing is left half-written: the controls follow the next move.
        query->next();
        QCOMPARE(name.text(), QString("乙"));
        QCOMPARE(birth.text(), QString("1980-03-04"));
        // The next edit goes through.
        name.setText("丁");
        emit name.textEdited("丁");
        query->post();
        QCOMPARE(db->selectValue("SELECT name FROM person WHERE ID = 'A2'").toString(), QString("丁"));
    }

    void aMoveThatCannotStoreTheEditLeavesTheGridOnTheEditedRow()
    {
        const auto db = testdb::memory(kPersons);
        const auto query = personQuery(*db);
        ScriptedInteraction ui;
        // A real message box runs an event loop while it is shown, inside the click that moved.
        ui.whileShown = [](const ScriptedInteraction::Shown&) { QCoreApplication::processEvents(); };
        DataGrid grid(ui, query.get(), {{"ID", "工号", 60}, {"name", "姓名", 60}});
        grid.setSelectionBehavior(QAbstractItemView::SelectRows);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.currentIndex().row(), 0);
        // An edit the table refuses: the first person is given the second one's number.
        query->edit();
        query->field("ID").setAsString("A2");
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.model()->index(1, 1)).center());
        QTRY_COMPARE(ui.shown.size(), 1);
        QVERIFY2(ui.texts().first().startsWith("字段值重复"), qPrintable(ui.texts().first()));
        // Gives late queued events time to move the grid if they were going to.
        QTest::qWait(50);
        QCOMPARE(query->currentRow(), 0);
        QCOMPARE(query->state(), engine::DatasetState::Edit);
        QCOMPARE(query->field("ID").asString(), QString("A2"));
        QCOMPARE(grid.currentIndex().row(), 0);
        const QModelIndexList selected = grid.selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().row(), 0);
    }

    void gridForgetsADestroyedDataset()
    {
        // A window's query made before its grid is destroyed first, as a reminder list's is.
        const auto db = testdb::memory(kPersons);
        ScriptedInteraction ui;
        QWidget window;
        // The query is a child of the window but is deleted by hand before the window deletes the
        // grid, so the grid sees its dataset vanish while it lives.
        auto* query = new engine::Query(db.get(), &window);
        query->setSql({"SELECT * FROM person"});
        query->open();
        auto* grid = new DataGrid(ui, query, {{"name", "姓名", 60}}, &window);
        grid->setDeleteConfirmed(true);
        QCOMPARE(grid->model()->rowCount(), 2);
        delete query;
        // After the deletion the grid holds a null dataset, its model shows no rows and there is
        // no current cell.
        QCOMPARE(grid->dataset(), nullptr);
        QCOMPARE(grid->model()->rowCount(), 0);
        QVERIFY(!grid->currentIndex().isValid());
        // With deletion pre-confirmed, confirmDelete on a grid without a dataset must show nothing
        // and delete nothing; both persons stay stored.
        grid->confirmDelete();
        QVERIFY(ui.shown.isEmpty());
        QCOMPARE(db->selectValue("SELECT COUNT(*) FROM person").toInt(), 2);
    }
};

QTEST_MAIN(TestDataAware)
#include "test_dataaware.moc"
