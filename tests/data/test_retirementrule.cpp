/*
 * Checks the retirement rule and the annual-leave count with table-driven Qt tests. Each data
 * function adds named rows, and the matching slot reads them by column name, so the column types
 * in a data function must match its QFETCH calls. Each retirement row is checked three ways from
 * one birth month: through retirementOf with a QDate, through storedMonth with the stored ISO date
 * text, and through shownFor. All three must agree. Rows without a usable category or birth date
 * must store no month. Annual leave is counted in full years up to a given day.
 */
#include "data/annualleave.h"
#include "data/retirementrule.h"

#include <QtTest>

namespace {

// The three category texts use full-width brackets. categoryTexts must return exactly these, in
// this order, and the same text with ASCII brackets is refused.
const QString Male60 = QStringLiteral("男职工（原60岁）");
const QString Female55 = QStringLiteral("女职工（原55岁）");
const QString Female50 = QStringLiteral("女职工（原50岁）");

// Turns a year-month such as "1965-01" into the 15th of that month, 1965-01-15. The day is fixed
// mid-month because the rows say the day does not count.
QDate born(const QString& month)
{
    return QDate::fromString(month + QStringLiteral("-15"), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

/// The retirement age and month under the schedule in force since 2025, and the days of annual
/// leave by full years of work.
class TestRetirementRule : public QObject
{
    Q_OBJECT

private slots:
    void retirementMonthAndAge_data();
    void retirementMonthAndAge();
    void withoutCategoryOrBirthNothingIsComputed_data();
    void withoutCategoryOrBirthNothingIsComputed();
    void onlyTheThreeCategoryTextsAreAccepted();
    void annualLeaveByFullCalendarYears_data();
    void annualLeaveByFullCalendarYears();
};

// Each row gives the birth month, the recorded sex, the category text (empty for none), and the
// expected retirement month and age text. For a man born 1976-08 the offset from 1965-01 is 139
// months. 139 / 4 gives 34 whole steps, and the first step adds one more, making 35 months. That
// is 62 years 11 months, so he retires in 2039-07.
void TestRetirementRule::retirementMonthAndAge_data()
{
    QTest::addColumn<QString>("birth"); // yyyy-MM; the day does not count
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("age");
    // Men: +1 month per four birth months from 1965-01, at most 36 months.
    QTest::newRow("man 1964-12, last month before the schedule") << "1964-12"
                                                                 << "男"
                                                                 << ""
                                                                 << "2024-12"
                                                                 << "60岁";
    // The first step adds a month at once: 60 years 1 month after 1965-01 is 2025-02. No birth
    // month yields 2025-01, since 1964-12 retires in 2024-12.
    QTest::newRow("man 1965-01, first of the first step") << "1965-01"
                                                          << "男"
                                                          << ""
                                                          << "2025-02"
                                                          << "60岁1个月";
    QTest::newRow("man 1965-04, last of the first step") << "1965-04"
                                                         << "男"
                                                         << ""
                                                         << "2025-05"
                                                         << "60岁1个月";
    // Offset 4 months gives 4 / 4 = 1 whole step plus the first, so 2 months. 1965-05 plus 60
    // years 2 months is 2025-07.
    QTest::newRow("man 1965-05, first of the second step") << "1965-05"
                                                           << "男"
                                                           << ""
                                                           << "2025-07"
                                                           << "60岁2个月";
    QTest::newRow("man 1976-08, last before the cap") << "1976-08"
                                                      << "男"
                                                      << ""
                                                      << "2039-07"
                                                      << "62岁11个月";
    // Offset 140 gives 35 + 1 = 36 months, the cap. The age text then reads as whole years with no
    // month part.
    QTest::newRow("man 1976-09, first at the cap") << "1976-09"
                                                   << "男"
                                                   << ""
                                                   << "2039-09"
                                                   << "63岁";
    // Births after the cap keep the capped age; only the month moves with the birth.
    QTest::newRow("man 1980-06, at the cap") << "1980-06"
                                             << "男"
                                             << ""
                                             << "2043-06"
                                             << "63岁";
    // Naming the men's category gives the same result as an empty category with the male sex text.
    QTest::newRow("man with his category named") << "1965-01"
                                                 << "男" << Male60 << "2025-02"
                                                 << "60岁1个月";
    // Women of the 55 category: +1 month per four birth months from 1970-01, at most 36.
    QTest::newRow("woman55 1969-12, last before") << "1969-12"
                                                  << "女" << Female55 << "2024-12"
                                                  << "55岁";
    QTest::newRow("woman55 1970-01, first step") << "1970-01"
                                                 << "女" << Female55 << "2025-02"
                                                 << "55岁1个月";
    QTest::newRow("woman55 1970-04, last of first step") << "1970-04"
                                                         << "女" << Female55 << "2025-05"
                                                         << "55岁1个月";
    // Offset 15 months gives 15 / 4 = 3 plus 1, so 4 months. 55 years 4 months after 1971-04 is
    // 2026-08.
    QTest::newRow("woman55 1971-04") << "1971-04"
                                     << "女" << Female55 << "2026-08"
                                     << "55岁4个月";
    QTest::newRow("woman55 1981-08, last before the cap") << "1981-08"
                                                          << "女" << Female55 << "2039-07"
                                                          << "57岁11个月";
    QTest::newRow("woman55 1981-09, first at the cap") << "1981-09"
                                                       << "女" << Female55 << "2039-09"
                                                       << "58岁";
    // Women of the 50 category: +1 month per two birth months from 1975-01, at most 60.
    QTest::newRow("woman50 1974-12, last before") << "1974-12"
                                                  << "女" << Female50 << "2024-12"
                                                  << "50岁";
    QTest::newRow("woman50 1975-01, first step") << "1975-01"
                                                 << "女" << Female50 << "2025-02"
                                                 << "50岁1个月";
    QTest::newRow("woman50 1975-02, last of first step") << "1975-02"
                                                         << "女" << Female50 << "2025-03"
                                                         << "50岁1个月";
    // The 50 category steps every two birth months. Offset 2 gives 2 / 2 = 1 plus 1, so 2 months,
    // and 50 years 2 months after 1975-03 is 2025-05.
    QTest::newRow("woman50 1975-03, second step") << "1975-03"
                                                  << "女" << Female50 << "2025-05"
                                                  << "50岁2个月";
    // Offset 117 gives 117 / 2 = 58 plus 1, so 59 months. The next birth month, offset 118,
    // reaches the cap of 60 months.
    QTest::newRow("woman50 1984-10, last before the cap") << "1984-10"
                                                          << "女" << Female50 << "2039-09"
                                                          << "54岁11个月";
    QTest::newRow("woman50 1984-11, first at the cap") << "1984-11"
                                                       << "女" << Female50 << "2039-11"
                                                       << "55岁";
    QTest::newRow("woman50 1990-01, at the cap") << "1990-01"
                                                 << "女" << Female50 << "2045-01"
                                                 << "55岁";
    // The category governs, whatever the recorded sex.
    QTest::newRow("category over sex") << "1971-04"
                                       << "男" << Female55 << "2026-08"
                                       << "55岁4个月";
}

// Every row here must produce a value. The same birth is then passed as ISO date text, and the
// stored and shown forms must equal the text made from the QDate result.
void TestRetirementRule::retirementMonthAndAge()
{
    QFETCH(QString, birth);
    QFETCH(QString, sex);
    QFETCH(QString, kind);
    QFETCH(QString, month);
    QFETCH(QString, age);
    const auto retirement = retirementrule::retirementOf(born(birth), sex, kind);
    QVERIFY(retirement.has_value());
    // monthText formats the retirement month as the yyyy-MM text used in the rows, and ageText
    // turns ageMonths into the shown age text.
    QCOMPARE(retirementrule::monthText(retirement->month), month);
    QCOMPARE(retirementrule::ageText(retirement->ageMonths), age);
    // The stored form reads the stored date text; the page shows the same.
    const QString stored = born(birth).toString(Qt::ISODate);
    QCOMPARE(retirementrule::storedMonth(stored, sex, kind), month);
    const retirementrule::Shown shown = retirementrule::shownFor(stored, sex, kind);
    QCOMPARE(shown.month, month);
    QCOMPARE(shown.age, age);
}

// The shown column is what shownFor must give for both month and age. It is the placeholder when
// the category is missing or unrecognised, and empty when the birth is missing or no date.
void TestRetirementRule::withoutCategoryOrBirthNothingIsComputed_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("woman without a category") << "1971-04-02"
                                              << "女"
                                              << ""
                                              << "未设退休类别";
    QTest::newRow("no sex, no category") << "1971-04-02"
                                         << ""
                                         << ""
                                         << "未设退休类别";
    // An unknown category text is not replaced by one inferred from the sex: even a man gets the
    // placeholder.
    QTest::newRow("a category text of no law") << "1971-04-02"
                                               << "男"
                                               << "女职工（原45岁）"
                                               << "未设退休类别";
    // With an empty category a man's case is taken from his sex, as the rows above show, so only
    // the missing birth decides here and the result is empty.
    QTest::newRow("no birth date") << ""
                                   << "男"
                                   << ""
                                   << "";
    QTest::newRow("a birth text that is no date") << "sometime"
                                                  << "男" << Male60 << "";
}

// storedMonth returns an empty string in every row, so nothing is stored, while shownFor may still
// give the placeholder.
void TestRetirementRule::withoutCategoryOrBirthNothingIsComputed()
{
    QFETCH(QString, birth);
    QFETCH(QString, sex);
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    QCOMPARE(retirementrule::storedMonth(birth, sex, kind), QString());
    QCOMPARE(retirementrule::shownFor(birth, sex, kind).month, shown);
    QCOMPARE(retirementrule::shownFor(birth, sex, kind).age, shown);
}

void TestRetirementRule::onlyTheThreeCategoryTextsAreAccepted()
{
    QCOMPARE(retirementrule::categoryTexts(), (QStringList{Male60, Female55, Female50}));
    for (const QString& text : retirementrule::categoryTexts()) {
        QVERIFY(retirementrule::isAcceptedText(text));
    }
    // An empty text is accepted and stands for no category. Besides it, only exact matches of the
    // three texts pass.
    QVERIFY(retirementrule::isAcceptedText(QString()));
    QVERIFY(!retirementrule::isAcceptedText(QStringLiteral("女职工(原55岁)"))); // ASCII brackets
    QVERIFY(!retirementrule::isAcceptedText(QStringLiteral("男")));
    // The refusal message must name at least the 50 category text.
    QVERIFY(retirementrule::refusalText().contains(Female50));
}

// Leave is 5 days from 1 to 9 full years, 10 days from 10 to 19, and 15 from 20 on. Zero full
// years, a future start or an invalid start date give 0 days.
void TestRetirementRule::annualLeaveByFullCalendarYears_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("days");
    const QDate today(2026, 6, 15);
    QTest::newRow("starts today") << today << today << 0 << 0;
    QTest::newRow("starts in the future") << today.addDays(10) << today << 0 << 0;
    QTest::newRow("one day short of a year") << QDate(2025, 6, 16) << today << 0 << 0;
    QTest::newRow("the first anniversary") << QDate(2025, 6, 15) << today << 1 << 5;
    QTest::newRow("a day short of 10 years") << QDate(2016, 6, 16) << today << 9 << 5;
    QTest::newRow("the 10th anniversary") << QDate(2016, 6, 15) << today << 10 << 10;
    QTest::newRow("a day short of 20 years") << QDate(2006, 6, 16) << today << 19 << 10;
    QTest::newRow("the 20th anniversary") << QDate(2006, 6, 15) << today << 20 << 15;
    QTest::newRow("40 years") << QDate(1986, 1, 1) << today << 40 << 15;
    // A start on 29 February reaches its anniversary in a common year only on 1 March. On
    // 2026-02-28 the count is still 9 years; on 2026-03-01 it is 10.
    QTest::newRow("29 February, 28 February of a common year") << QDate(2016, 2, 29) << QDate(2026, 2, 28) << 9 << 5;
    QTest::newRow("29 February, 1 March of a common year") << QDate(2016, 2, 29) << QDate(2026, 3, 1) << 10 << 10;
    QTest::newRow("no start date") << QDate() << today << 0 << 0;
}

// fullYears and days get the same start and day, so each row pins both the year count and the
// leave band it falls in.
void TestRetirementRule::annualLeaveByFullCalendarYears()
{
    QFETCH(QDate, start);
    QFETCH(QDate, today);
    QFETCH(int, years);
    QFETCH(int, days);
    QCOMPARE(annualleave::fullYears(start, today), years);
    QCOMPARE(annualleave::days(start, today), days);
}

// Runs the slots without a GUI application. The moc include supplies the meta-object code for the
// class defined in this .cpp file.
QTEST_GUILESS_MAIN(TestRetirementRule)
#include "test_retirementrule.moc"
