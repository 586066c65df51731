/*
 * Checks the reminders module's queries on in-memory databases filled from the shared fixture
 * rows. Each test fills a database, calls reminders::select for one List with a reference date
 * (and, for retirements, a month horizon), flattens every row to fields joined by '|' and compares
 * the result with the expectations, then checks that reminders::counts agrees. The rows from
 * reminderRows depend on today, so the tests that read the real clock skip when midnight passes
 * before the query. The retirement rows are checked against fixed dates, and the contract-law rows
 * are built for the day passed in. The last test stores a person through the data module's person
 * query, so that the retirement month the reminders read is the one the store computed.
 */
#include "data/contractlawaudit.h"
#include "data/dmunit.h"
#include "remindersfixture.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "tools/reminders.h"

#include <QTest>

using reminders::List;

/// The reminder lists on a database whose dates are relative to today or fixed: who is listed, in
/// which order, with which columns.
class TestReminders : public QObject
{
    Q_OBJECT

private slots:
    // Rows for lists(): the List is stored as an int and cast back with List(list), the expected
    // column titles, and each expected row as its fields joined by '|'.
    void lists_data()
    {
        QTest::addColumn<int>("list");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QStringList>("rows");
        const QDate today = QDate::currentDate();
        const QString m = QString::number(today.month());
        // ISO text of the date `days` from today, in the form the contract end dates are shown in.
        const auto in = [&](int days) { return today.addDays(days).toString(Qt::ISODate); };
        // The month number has no leading zero. The last person's day is the month's length, so in
        // a February outside a leap year the row reads 2月28日.
        QTest::newRow("birthdays: day order, no date and departed left out")
            << int(List::Birthdays) << QStringList{"姓名", "生日", "部门", "职务"}
            << QStringList{"一号|" + m + "月1日|技术部|主管", "中号|" + m + "月15日|生产部|组长",
                           "末号|" + m + "月" + QString::number(today.daysInMonth()) + "日|技术部|"};
        // Both ends of the window count: a contract ending today (0) and one ending 29 days on are
        // listed. A person with two contracts ending in the window gets two rows.
        QTest::newRow("contracts: from today to 29 days on, one row per contract")
            << int(List::Contracts)
            << QStringList{"姓名", "起始日期", "到期日", "合同编号", "合同名称", "合同类别", "合同性质"}
            << QStringList{"一号|2019-05-06|" + in(0) + "|C00|劳动合同|固定期限|新签",
                           "一号|2020-01-01|" + in(10) + "|C10|劳动合同|固定期限|续签",
                           "外月|2021-03-04|" + in(29) + "|C29|劳务协议|任务|新签"};
    }

    void lists()
    {
        QFETCH(int, list);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, rows);
        // The same date feeds the fixture and the query. If the day turns before select returns,
        // the expected rows and the result belong to different days, so the test skips instead of
        // failing.
        const QDate today = QDate::currentDate();
        auto db = testdb::memory(reminderRows(today));
        const engine::ResultSet result = reminders::select(*db, List(list), today);
        if (QDate::currentDate() != today) {
            QSKIP("midnight passed during the test");
        }
        QCOMPARE(result.columns, columns);
        QStringList shown;
        // Each value goes through QVariant::toString, so a field without a value becomes an empty
        // string, as in the last birthday row's empty last field.
        for (const QVariantList& row : result.rows) {
            QStringList fields;
            for (const QVariant& value : row) {
                fields << value.toString();
            }
            shown << fields.join(u'|');
        }
        QCOMPARE(shown, rows);
    }

    void countsArePersonsNotContracts()
    {
        const QDate today = QDate::currentDate();
        auto db = testdb::memory(reminderRows(today));
        // The birthday count matches the three rows of the birthday list; the contract count below
        // is of persons, not rows.
        const reminders::Counts counts = reminders::counts(*db, today);
        QCOMPARE(counts.birthdays, 3);
        // Three contracts end, two of them 一号's: two persons.
        QCOMPARE(int(reminders::select(*db, reminders::List::Contracts, today).rows.size()), 3);
        QCOMPARE(counts.contracts, 2);
        QVERIFY(counts.any());
        // A database built without fixture rows has nothing to remind of, so any() must be false.
        auto empty = testdb::memory();
        QVERIFY(!reminders::counts(*empty, today).any());
    }

    void retirementsAsOfTheGivenDate_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("monthsAhead");
        QTest::addColumn<QStringList>("ids");
        // The horizon is counted in whole months from the reference date's month, so the day
        // within the month has no effect: 2026-06-30 reaches no further than earlier days of that
        // month, while 2026-07-01 reaches 2027-01 and brings in T5.
        QTest::newRow("six months: past months and up to 2026-12")
            << retirementToday << reminders::RetirementMonthsAhead << QStringList{"T1", "T2", "T3", "T4"};
        QTest::newRow("the last day of the month reaches no further")
            << QDate(2026, 6, 30) << reminders::RetirementMonthsAhead << QStringList{"T1", "T2", "T3", "T4"};
        QTest::newRow("a month later 2027-01 is in reach")
            << QDate(2026, 7, 1) << reminders::RetirementMonthsAhead << QStringList{"T1", "T2", "T3", "T4", "T5"};
        // With 0 months ahead only this month and earlier count: T2 retires in 2026-08 and T1 in
        // 2020-03, as retirementListColumns shows, while T3 (2026-11) and T4 (2026-12) are out.
        QTest::newRow("this month only") << QDate(2026, 8, 1) << 0 << QStringList{"T1", "T2"};
        // From 2021-01 six months reach 2021-07. Only T1, past its retirement in 2020-03, is
        // listed; the others lie years ahead.
        QTest::newRow("years before, only those past theirs") << QDate(2021, 1, 1) << 6 << QStringList{"T1"};
    }

    void retirementsAsOfTheGivenDate()
    {
        QFETCH(QDate, today);
        QFETCH(int, monthsAhead);
        QFETCH(QStringList, ids);
        auto db = testdb::memory(retirementRows());
        const engine::ResultSet result = reminders::select(*db, List::Retirements, today, monthsAhead);
        QStringList shown;
        for (const QVariantList& row : result.rows) {
            shown << row.first().toString();
        }
        QCOMPARE(shown, ids);
        // counts() takes no horizon and is expected to use RetirementMonthsAhead, so it is
        // compared only in the rows that pass that value.
        if (monthsAhead == reminders::RetirementMonthsAhead) {
            QCOMPARE(reminders::counts(*db, today).retirements, int(ids.size()));
        }
    }

    void retirementListColumns()
    {
        auto db = testdb::memory(retirementRows());
        // Each retirement month is the birth month plus the age shown. For T3, 1966-06 plus 60
        // years and 5 months gives 2026-11; for T2, 1971-04 plus 55 years and 4 months gives
        // 2026-08. The age text leaves out the months when there are none, as in 60岁 for T1.
        const engine::ResultSet result = reminders::select(*db, List::Retirements, retirementToday);
        QCOMPARE(result.columns, (QStringList{"工号", "姓名", "部门", "生日", "退休类别", "退休年龄", "退休日期"}));
        QStringList shown;
        for (const QVariantList& row : result.rows) {
            QStringList fields;
            for (const QVariant& value : row) {
                fields << value.toString();
            }
            shown << fields.join(u'|');
        }
        // A man without a category is shown with the men's.
        QCOMPARE(shown, (QStringList{"T1|甲|生产部|1960-03-10|男职工（原60岁）|60岁|2020-03",
                                     "T2|乙|技术部|1971-04-02|女职工（原55岁）|55岁4个月|2026-08",
                                     "T3|丙|生产部|1966-06-01|男职工（原60岁）|60岁5个月|2026-11",
                                     "T4|丁|销售部|1966-07-20|男职工（原60岁）|60岁5个月|2026-12"}));
        QCOMPARE(reminders::caption(List::Retirements), QStringLiteral("即将退休的员工"));
    }

    void contractLawListsEveryFindingOfThePersonsOnTheJobForTheDayGiven()
    {
        const QDate day(2031, 3, 31);
        auto db = testdb::memory(contractLawRows(day));
        // The day is fixed, so contractLawListed(day) gives the same expectations whatever the
        // calendar says.
        const engine::ResultSet result = reminders::select(*db, List::ContractLaw, day);
        QCOMPARE(reminders::caption(List::ContractLaw), QString("劳动合同提醒"));
        QCOMPARE(result.columns, QStringList({"工号", "姓名", "部门", "合同编号", "提醒内容", "日期"}));
        QStringList shown;
        for (const QVariantList& row : result.rows) {
            QStringList fields;
            for (const QVariant& value : row) {
                fields << value.toString();
            }
            shown << fields.join(u'|');
        }
        QCOMPARE(shown, contractLawListed(day));
        // The count is of persons with at least one finding on this day.
        QCOMPARE(reminders::counts(*db, day).contractLaw, 4);
        // 41 days earlier only the probation is wrong: L2's first month is not over, L4's contract
        // runs, L1's ends more than 60 days later.
        const engine::ResultSet earlier = reminders::select(*db, List::ContractLaw, day.addDays(-41));
        QCOMPARE(earlier.rows.size(), 1);
        QCOMPARE(earlier.rows.first().first().toString(), QString("L3"));
        QCOMPARE(reminders::counts(*db, day.addDays(-41)).contractLaw, 1);
    }

    void contractLawCountsPersonsNotFindings()
    {
        const QDate day(2031, 3, 31);
        // The extra SQL runs after the fixture rows, so the UPDATE finds L7-1 already inserted,
        // and the new contract L7-2 belongs to the same person L7.
        auto db = testdb::memory(contractLawRows(day) +
                                 "\nUPDATE contracts SET probation_end = '2001-03-31' WHERE contract_no = 'L7-1';"
                                 "INSERT INTO contracts(person_id,contract_no,category,start_date,end_date,"
                                 "probation_end) VALUES ('L7','L7-2','无固定期限','2002-01-01',NULL,'2002-01-31');");
        // 正常 now has a second probation: a fifth person with one finding.
        QCOMPARE(reminders::select(*db, List::ContractLaw, day).rows.size(), 5);
        QCOMPARE(reminders::counts(*db, day).contractLaw, 5);
        // 第三份's current contract gets a probation beyond its cap: a second finding of his.
        db->execute("UPDATE contracts SET probation_end = '2030-01-01' WHERE contract_no = 'L1-2'");
        QCOMPARE(reminders::select(*db, List::ContractLaw, day).rows.size(), 6);
        // The rows become six, but the persons stay five: the new finding belongs to a person
        // already counted.
        QCOMPARE(reminders::counts(*db, day).contractLaw, 5);
    }

    void contractLawLeavesOutAPersonPastTheRetirementMonthHisStoreComputed_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("listed");
        // A man born 1965-01 retires in 2025-02, at 60 years and one month; his contract lapsed
        // at the end of 2024.
        QTest::newRow("the last day of his retirement month")
            << QDate(2025, 2, 28) << QStringList{"R1|R1-1|劳动合同已到期未续订"};
        // One day past his retirement month he is left out entirely, even though his lapsed
        // contract remains, so the count is 0 as well.
        QTest::newRow("the first day past it") << QDate(2025, 3, 1) << QStringList{};
    }

    void contractLawLeavesOutAPersonPastTheRetirementMonthHisStoreComputed()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, listed);
        ScriptedInteraction ui;
        // The person is inserted without birth, sex or retirement month; those come from the edit
        // through the person query below.
        testdb::TempFile file("INSERT INTO person(ID,name,status,date2) VALUES ('R1','满龄',1,'2022-01-01');"
                              "INSERT INTO contracts(person_id,contract_no,category,start_date,end_date) VALUES"
                              " ('R1','R1-1','固定期限','2022-01-01','2024-12-31');");
        Tdm dm(ui);
        dm.db->open(file.path());
        // Stored as the person page stores him: the data module computes his retirement month.
        dm.personquery->open();
        // The query must be on R1 before edit(); the two fields are set and post() stores them,
        // and in doing so the month is computed.
        testdb::moveToPerson(*dm.personquery, QStringLiteral("R1"));
        dm.personquery->edit();
        dm.personquery->field(QStringLiteral("birth")).setAsString(QStringLiteral("1965-01-20"));
        dm.personquery->field(QStringLiteral("sex")).setAsString(QStringLiteral("男"));
        dm.personquery->post();
        // This confirms the stored month, 2025-02, before the reminder query depends on it.
        QCOMPARE(dm.db->selectValue("SELECT retiremonth FROM person WHERE ID = 'R1'").toString(), QString("2025-02"));

        QStringList shown;
        for (const QVariantList& row : reminders::select(*dm.db, List::ContractLaw, today).rows) {
            // Only columns 0, 3 and 4 of the contract-law list are compared: ID, contract number
            // and finding text.
            shown << row[0].toString() + u'|' + row[3].toString() + u'|' + row[4].toString();
        }
        QCOMPARE(shown, listed);
        QCOMPARE(reminders::counts(*dm.db, today).contractLaw, int(listed.size()));
        // The contracts page reads the same findings.
        QCOMPARE(contractlawaudit::personFindings(*dm.db, QStringLiteral("R1"), today).size(), listed.size());
    }
};

// Generates main(), which runs every private slot; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestReminders)
#include "test_reminders.moc"
