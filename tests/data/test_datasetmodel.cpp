/*
 * Tests DatasetModel over an in-memory person table that people() fills. The model reads cells by
 * index without moving the query's cursor. It edits a cell through the query and posts the edit
 * once the row changes. It keeps a refused write as an exception_ptr instead of throwing, and it
 * follows inserts, deletes, filter changes and closing of the query. Each test opens an
 * engine::Query on the database and wraps it in a model. Most tests then choose the shown columns
 * with setColumns, and some also run QAbstractItemModelTester so every row and column notification
 * is checked as it happens.
 */
#include "data/engine/datasetmodel.h"
#include "data/engine/query.h"
#include "support/testdb.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using engine::DatasetModel;

/// The grid model: reads without moving, edits through the dataset, follows inserts, deletes and
/// reopening.
class TestDatasetModel : public QObject
{
    Q_OBJECT

private slots:
    void showsChosenColumnsWithoutScrolling();
    void editsInPlaceAndPostsOnRowChange();
    void aRefusedWriteIsKeptNotThrown();
    void followsInsertDeleteAndReopen();
};

namespace {

// Builds one multi-row INSERT of count persons. Row i gets ID "P" plus i in four digits, the same
// digits after 人 as its name, birth day i % 28 + 1, and status 2 when i is a multiple of 3, else
// 1. For example, i = 300 gives ('P0300','人0300','1980-01-21',2). The first row gets no leading
// comma.
std::unique_ptr<engine::Database> people(int count)
{
    QString rows = QStringLiteral("INSERT INTO person(ID,name,birth,status) VALUES ");
    for (int i = 0; i < count; ++i) {
        rows += QStringLiteral("%1('P%2','人%2','1980-01-%3',%4)")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i, 4, 10, QLatin1Char('0'))
                    .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                    .arg(i % 3 == 0 ? 2 : 1);
    }
    return testdb::memory(rows + u';');
}

} // namespace

void TestDatasetModel::showsChosenColumnsWithoutScrolling()
{
    auto db = people(1000);
    engine::Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    DatasetModel model(&q);
    // The tester watches the model's signals and data for the whole test and reports any
    // inconsistency as a QtTest failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setColumns(
        {{"ID", QStringLiteral("职工编号")}, {"name", QStringLiteral("姓名")}, {"birth", QStringLiteral("生日")}});
    int scrolls = 0;
    // Counts every cursor move of the query. Together with the recNo check below, this proves that
    // reading any of the 1000 rows through the model leaves the query where it was.
    q.beforeScroll = [&](engine::Dataset&) { ++scrolls; };
    QCOMPARE(model.rowCount(), 1000);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(model.data(model.index(999, 0)).toString(), QStringLiteral("P0999"));
    // Row 300: 300 % 28 + 1 = 21, hence the 21st of January.
    QCOMPARE(model.data(model.index(300, 2)).toString(), QStringLiteral("1980-01-21"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QStringLiteral("人0000"));
    QCOMPARE(scrolls, 0);
    QCOMPARE(q.recNo(), 1);
}

void TestDatasetModel::editsInPlaceAndPostsOnRowChange()
{
    auto db = people(5);
    engine::Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    DatasetModel model(&q);
    model.setColumns({{"ID", "ID"}, {"name", "name"}});
    QSignalSpy current(&model, &DatasetModel::currentRowChanged);
    // Model row 2 is record 3, since recNo counts from 1. Editing it moves the query there, emits
    // currentRowChanged once and leaves the query in Edit.
    QVERIFY(model.setData(model.index(2, 1), QStringLiteral("改")));
    QCOMPARE(q.recNo(), 3);
    QCOMPARE(current.count(), 1);
    QCOMPARE(q.state(), engine::DatasetState::Edit);
    QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("改"));
    // The new name shows in the model, but the stored row still has the old one while the edit is
    // pending.
    QCOMPARE(db->selectValue(QStringLiteral("SELECT name FROM person WHERE ID='P0002'")).toString(),
             QStringLiteral("人0002"));
    // Leaving the edited row is what posts the change to the database.
    q.moveTo(4);
    QCOMPARE(db->selectValue(QStringLiteral("SELECT name FROM person WHERE ID='P0002'")).toString(),
             QStringLiteral("改"));
}

void TestDatasetModel::aRefusedWriteIsKeptNotThrown()
{
    // Views call setData from Qt's frames, which an exception must not cross.
    auto db = people(3);
    engine::Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    DatasetModel model(&q);
    model.setColumns({{"ID", "ID"}, {"birth", "birth"}});
    // February 30 is no date, so setData returns false and keeps the DbError for takeWriteError.
    QVERIFY(!model.setData(model.index(1, 1), QStringLiteral("1980-02-30")));
    const std::exception_ptr error = model.takeWriteError();
    QVERIFY(error);
    QVERIFY_THROWS_EXCEPTION(engine::DbError, std::rethrow_exception(error));
    QVERIFY(!model.takeWriteError()); // handed over once
    // Once the error has been taken, a valid date on the same cell is accepted with no error left
    // behind.
    QVERIFY(model.setData(model.index(1, 1), QStringLiteral("1981-02-28")));
    QVERIFY(!model.takeWriteError());
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("1981-02-28"));
}

void TestDatasetModel::followsInsertDeleteAndReopen()
{
    auto db = people(5);
    engine::Query q(db.get());
    q.setSql({QStringLiteral("SELECT * FROM person ORDER BY ID")});
    q.open();
    DatasetModel model(&q);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // After insert, the blank row shows at model row 1 and P0001 moves down to row 2, so the count
    // grows before anything is posted.
    q.moveTo(1);
    q.insert();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QString());
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("P0001"));
    q.field(QStringLiteral("ID")).setAsString(QStringLiteral("N1"));
    q.field(QStringLiteral("name")).setAsString(QStringLiteral("新"));
    // Posting keeps six rows, and the inserted row now shows the typed ID.
    q.post();
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("N1"));
    q.remove();
    QCOMPARE(model.rowCount(), 5);
    // With N1 removed, the rows are P0000 to P0004. Only i = 0 and i = 3 have status 2, so two
    // rows remain.
    q.setFilter(QStringLiteral("status=2"));
    q.setFiltered(true);
    QCOMPARE(model.rowCount(), 2);
    // A closed query shows no rows at all.
    q.close();
    QCOMPARE(model.rowCount(), 0);
}

QTEST_GUILESS_MAIN(TestDatasetModel)
#include "test_datasetmodel.moc"
