/*
 * Checks each worker browser page description against a freshly created database. Every detail
 * page must name only fields its detail query returns and must carry print and edit texts. The
 * person page, the notes page and out-of-range page numbers must have no columns.
 */
#include "data/dmunit.h"
#include "data/engine/query.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "records/workerpages.h"
#include "support/testdb.h"

#include <QtTest>

using namespace workerpages;

/// The browser's description of each page against the installation's schema: a column that the
/// page's table lacks would only fail when a user opens or prints that page.
class TestWorkerPages : public QObject
{
    Q_OBJECT

private slots:
    void detailPagesNameFieldsOfTheirQueries_data()
    {
        QTest::addColumn<int>("page");
        // Detail pages run from index 1 up to, but not including, NotesPage; each becomes its own
        // data row named by the page caption.
        for (int page = 1; page < NotesPage; ++page) {
            QTest::newRow(qPrintable(description(page).caption)) << page;
        }
    }

    void detailPagesNameFieldsOfTheirQueries()
    {
        QFETCH(int, page);
        // Each row gets its own temporary database file, and the application path points at its
        // folder before Tdm is built, so the detail query runs against that file's schema.
        testdb::TempFile file;
        paths::setAppPath(file.folder());
        interaction::ConsoleInteraction ui;
        Tdm dm(ui);
        dm.db->setFileName(file.path());
        const PageDescription& facts = description(page);
        engine::Query* query = dm.detailQuery(page);
        QVERIFY(query != nullptr);
        query->open();

        QVERIFY(!facts.columns.isEmpty());
        for (const GridColumn& column : facts.columns) {
            // The field name is the failure message, so a failing row reports which column the
            // query lacks.
            QVERIFY2(query->hasField(column.field), qPrintable(column.field));
            QVERIFY(!column.title.isEmpty() && column.width > 0);
        }
        QVERIFY(facts.prints && !facts.printTitle.isEmpty());
        QVERIFY(!facts.addCaption.isEmpty() && !facts.deleteQuestion.isEmpty());
    }

    void pagesWithoutDetailQuery_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("prints");
        QTest::newRow("person page prints the card") << PersonPage << true;
        QTest::newRow("notes page prints nothing") << NotesPage << false;
        // PageCount and -1 lie outside the pages, and the expected values are those of the person
        // page: it prints and has no columns.
        QTest::newRow("outside the pages: the person page") << PageCount << true;
        QTest::newRow("negative: the person page") << -1 << true;
    }

    void pagesWithoutDetailQuery()
    {
        QFETCH(int, page);
        QFETCH(bool, prints);
        QCOMPARE(description(page).prints, prints);
        QVERIFY(description(page).columns.isEmpty());
    }
};

QTEST_MAIN(TestWorkerPages)
#include "test_workerpages.moc"
