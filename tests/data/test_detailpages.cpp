/*
 * Checks the detailpages table against the data module Tdm. For each detail page, the query that
 * detailQuery returns must be the member that the page's pointer-to-member names, and its SQL must
 * read from the page's table. Once opened on a fresh database file, that query must have the key
 * field and every field the page's new-row values name. Pages outside the detail range must give
 * no query, no page, no tie field and no defaults.
 */
#include "data/detailpages.h"
#include "data/dmunit.h"
#include "data/engine/query.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "support/testdb.h"

#include <QtTest>

using namespace detailpages;

/// What the data module knows of each browser page, against the installation's schema: a name in
/// it that the page's table lacks would only fail when a user opens or adds to that page.
class TestDetailPages : public QObject
{
    Q_OBJECT

private slots:
    void detailPagesNameFieldsOfTheirTables_data()
    {
        QTest::addColumn<int>("page");
        // One data row per page from 1 up to, but not including, NotesPage, each named after the
        // page's table.
        for (int page = 1; page < NotesPage; ++page) {
            QTest::newRow(qPrintable(detailPage(page)->table.table)) << page;
        }
    }

    void detailPagesNameFieldsOfTheirTables()
    {
        QFETCH(int, page);
        testdb::TempFile file;
        // The app path points at the temporary folder, so the data module's file lives there.
        paths::setAppPath(file.folder());
        interaction::ConsoleInteraction ui;
        Tdm dm(ui);
        dm.db->setFileName(file.path());
        const DetailPage& facts = *detailPage(page);
        engine::Query* query = dm.detailQuery(page);
        QVERIFY(query != nullptr);
        // facts.query is a pointer to a Tdm member, so dm.*facts.query must be the very object
        // detailQuery returned.
        QCOMPARE(query, dm.*facts.query);
        // The page's query reads the table whose rows go with a deleted or renumbered person.
        QVERIFY2(query->sql().join(u' ').contains(QStringLiteral("from ") + facts.table.table, Qt::CaseInsensitive),
                 qPrintable(query->sql().join(u' ')));
        // The query is opened so that its field list exists for the hasField checks below.
        query->open();

        QCOMPARE(tieField(page), facts.table.keyField);
        QVERIFY2(query->hasField(facts.table.keyField), qPrintable(facts.table.keyField));
        for (const NewRowValue& value : facts.newRow) {
            QVERIFY2(query->hasField(value.field), qPrintable(value.field));
        }
    }

    void pagesWithoutDetailQuery_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("person page") << PersonPage;
        QTest::newRow("notes page") << NotesPage;
        // PageCount and -1 lie outside the pages, and like the person and notes pages they must
        // yield only nulls and empties.
        QTest::newRow("outside the pages") << PageCount;
        QTest::newRow("negative") << -1;
    }

    void pagesWithoutDetailQuery()
    {
        QFETCH(int, page);
        interaction::ConsoleInteraction ui;
        Tdm dm(ui);
        QVERIFY(dm.detailQuery(page) == nullptr);
        QVERIFY(detailPage(page) == nullptr);
        QVERIFY(tieField(page).isEmpty());
        QVERIFY(newRowDefaults(page, QDate(2009, 1, 2)).isEmpty());
    }

    void newRowDefaultsFillInToday()
    {
        const QDate today(2009, 1, 2);
        // For page 2 the given day fills date1 and date2 as yyyy-MM-dd. Page 1 gets a fixed name,
        // and page 7 gets no defaults.
        QCOMPARE(newRowDefaults(2, today),
                 (QList<QPair<QString, QString>>{{"date1", "2009-01-02"}, {"date2", "2009-01-02"}}));
        QCOMPARE(newRowDefaults(1, today), (QList<QPair<QString, QString>>{{"name", "新成员"}}));
        QVERIFY(newRowDefaults(7, today).isEmpty());
    }
};

QTEST_MAIN(TestDetailPages)
#include "test_detailpages.moc"
