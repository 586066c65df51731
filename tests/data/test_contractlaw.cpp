/*
 * Checks the labour-contract rules in contractlaw by building a Person from compact text rows and
 * comparing the findings it yields on a chosen day. Contracts are written as pipe-separated fields
 * joined by semicolons and parsed by contractsOf, and dates are parsed by day. shown flattens each
 * finding into "rule@contract@date", so a whole day's result compares as one string list in rule
 * order. Separate data-driven slots pin the probation cap date and the kind chosen from type text
 * and end date. A last slot compares whole Finding values, article text included.
 */
#include "data/contractlaw.h"

#include <QTest>

using contractlaw::Contract;
using contractlaw::Finding;
using contractlaw::Person;

namespace {

// Parses an ISO date. An empty or malformed text yields an invalid QDate, which the rows use for a
// missing end, probation end or entry date.
QDate day(const QString& text)
{
    return QDate::fromString(text, Qt::ISODate);
}

/// Contracts written "number|type|start|end|probation end" and joined by ";" (empty dates as nothing).
QList<Contract> contractsOf(const QString& text)
{
    QList<Contract> contracts;
    // Empty pieces between or after semicolons are skipped, so an empty text gives no contracts at
    // all.
    for (const QString& one : text.split(u';', Qt::SkipEmptyParts)) {
        const QStringList f = one.split(u'|');
        // Missing trailing fields come back empty from value(), so "C1|type|start|end|" leaves the
        // probation end invalid. The fields go in the order number, type, start, end, probation
        // end.
        contracts.append({f.value(0), f.value(1), day(f.value(2)), day(f.value(3)), day(f.value(4))});
    }
    return contracts;
}

/// A finding as "rule@contract@date", the rule by a short name of its text.
QString shown(const Finding& finding)
{
    // Texts not in this table pass through unchanged, so an unexpected rule shows up in full in a
    // failing comparison.
    const QList<QPair<QString, QString>> names{{contractlaw::OpenEndedDueText, "14"},
                                               {contractlaw::NoWrittenContractText, "10"},
                                               {contractlaw::ProbationTooLongText, "19cap"},
                                               {contractlaw::SecondProbationText, "19twice"},
                                               {contractlaw::LapsedText, "lapsed"}};
    QString rule = finding.text;
    for (const auto& name : names) {
        if (name.first == finding.text) {
            rule = name.second;
        }
    }
    // A finding without a contract number gives an empty middle field, as in "10@@2026-06-14".
    return rule + u'@' + finding.contractNumber + u'@' + finding.date.toString(Qt::ISODate);
}

// Type text that the kind test expects to be read as fixed-term.
const QString kFixed = QStringLiteral("固定期限");

} // namespace

/// The rules of the labour contract law over a person's dates and contracts on a given day.
class TestContractLaw : public QObject
{
    Q_OBJECT

private slots:
    void findingsOnTheDay_data();
    void findingsOnTheDay();
    void probationCapEndsNMonthsAfterTheStartLessOneDay_data();
    void probationCapEndsNMonthsAfterTheStartLessOneDay();
    void contractKindFromTypeTextAndEndDate_data();
    void contractKindFromTypeTextAndEndDate();
    void findingsNameTheirArticle();
};

// Each row gives whether the person is still on the job, the entry date, the retirement month as
// year-month (empty for none), the contracts, the day checked and the expected findings in order.
void TestContractLaw::findingsOnTheDay_data()
{
    QTest::addColumn<bool>("onJob");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("retirement");
    QTest::addColumn<QString>("contracts");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QStringList>("expected");

    // Art. 14: the next contract would be the third consecutive fixed-term one.
    const QString twoFixed = "C1|固定期限|2018-01-01|2020-12-31|;C2|固定期限|2021-01-01|2026-08-14|";
    // From 2026-06-15 to 2026-08-14 is 15+31+14 = 60 days, the earliest day the article 14 finding
    // appears. The date reported is the current contract's end.
    QTest::newRow("third fixed-term next, 60 days before the end")
        << true << "2018-01-01"
        << "" << twoFixed << "2026-06-15" << QStringList{"14@C2@2026-08-14"};
    // One day earlier, 61 days ahead, nothing is reported yet.
    QTest::newRow("third fixed-term next, 61 days before the end") << true << "2018-01-01"
                                                                   << "" << twoFixed << "2026-06-14" << QStringList{};
    // The end day itself still counts, so the window is inclusive at both ends.
    QTest::newRow("third fixed-term next, on the last day")
        << true << "2018-01-01"
        << "" << twoFixed << "2026-08-14" << QStringList{"14@C2@2026-08-14"};
    // With a single fixed-term contract the next one would only be the second, and entry in 2021
    // is far from ten years by its end, so there is no finding.
    QTest::newRow("only one fixed-term so far") << true << "2021-01-01"
                                                << ""
                                                << "C2|固定期限|2021-01-01|2026-08-14|"
                                                << "2026-06-15" << QStringList{};
    // Type texts the rules do not recognise are counted as fixed-term, so both contracts join the
    // chain.
    QTest::newRow("an unknown type text is fixed-term")
        << true << "2018-01-01"
        << ""
        << "C1|劳动合同|2018-01-01|2020-12-31|;C2|合同制|2021-01-01|2026-08-14|"
        << "2026-06-15" << QStringList{"14@C2@2026-08-14"};
    // The task contract sits between the two fixed-term ones and restarts the count, so C3 is
    // counted alone.
    QTest::newRow("a task contract between breaks the chain")
        << true << "2018-01-01"
        << ""
        << "C1|固定期限|2018-01-01|2019-12-31|;T|以完成一定工作任务为期限|2020-01-01|2020-12-31|;"
           "C3|固定期限|2021-01-01|2026-08-14|"
        << "2026-06-15" << QStringList{};
    // C1 ends 2019-12-31 and C2 starts 2021-01-01. The year without a contract still leaves them
    // consecutive.
    QTest::newRow("a gap between the two does not break the chain")
        << true << "2018-01-01"
        << ""
        << "C1|固定期限|2018-01-01|2019-12-31|;C2|固定期限|2021-01-01|2026-08-14|"
        << "2026-06-15" << QStringList{"14@C2@2026-08-14"};
    // Counting starts with contracts begun on 2008-01-01 or later. Here both count, so the next
    // contract would be the third.
    QTest::newRow("first contract started 2008-01-01: counted")
        << true << "2008-01-01"
        << ""
        << "C1|固定期限|2008-01-01|2008-12-31|;C2|固定期限|2009-01-01|2010-07-31|"
        << "2010-06-01" << QStringList{"14@C2@2010-07-31"};
    // Starting one day earlier drops C1 from the count, leaving a single counted contract.
    QTest::newRow("first contract started 2007-12-31: not counted")
        << true << "2007-12-31"
        << ""
        << "C1|固定期限|2007-12-31|2008-12-31|;C2|固定期限|2009-01-01|2010-07-31|"
        << "2010-06-01" << QStringList{};
    // Only C2 begins on or after 2008-01-01, so the chain is one contract long.
    QTest::newRow("two pre-2008 contracts and one after")
        << true << "2004-01-01"
        << ""
        << "C0|固定期限|2004-01-01|2005-12-31|;C1|固定期限|2006-01-01|2007-12-31|;C2|固定期限|2008-01-01|2010-07-31|"
        << "2010-06-01" << QStringList{};
    // The expression keeps only C1 from twoFixed and adds C2 and a C3 with no end. A current
    // contract without an end is open-ended and yields no article 14 finding.
    QTest::newRow("the current contract is open-ended: an empty end")
        << true << "2018-01-01"
        << "" << twoFixed.left(twoFixed.indexOf(u';')) + ";C2|固定期限|2021-01-01|2023-12-31|;C3|固定期限|2024-01-01||"
        << "2026-06-15" << QStringList{};
    // C3 already carries the open-ended type text and starts the day after C2 ends, so the
    // open-ended contract is already on file.
    QTest::newRow("the open-ended successor is already on file") << true << "2018-01-01"
                                                                 << "" << twoFixed + ";C3|无固定期限|2026-08-15||"
                                                                 << "2026-06-15" << QStringList{};
    // C1 runs past C2, but C2 started later, so C2's end 2026-08-14 is the date reported.
    QTest::newRow("overlapping contracts: the one started last is current")
        << true << "2018-01-01"
        << ""
        << "C1|固定期限|2020-01-01|2026-12-31|;C2|固定期限|2026-01-01|2026-08-14|"
        << "2026-06-15" << QStringList{"14@C2@2026-08-14"};
    // Persons not on the job get no article 14 finding, even with the same contracts.
    QTest::newRow("departed: no open-ended finding") << false << "2018-01-01"
                                                     << "" << twoFixed << "2026-06-15" << QStringList{};

    // Art. 14: ten years in the unit by the current fixed-term contract's end.
    const QString one = "C1|固定期限|2024-08-15|2026-08-14|";
    // Entry on 2016-08-14 and an end on 2026-08-14 reach exactly ten years. This single contract
    // is not part of a chain, so the finding comes from length of service.
    QTest::newRow("ten years to the day by the end") << true << "2016-08-14"
                                                     << "" << one << "2026-06-15" << QStringList{"14@C1@2026-08-14"};
    // Entry a day later falls one day short of ten years at the end, so nothing is reported.
    QTest::newRow("one day short of ten years by the end") << true << "2016-08-15"
                                                           << "" << one << "2026-06-15" << QStringList{};

    // Arts. 10 and 82: no contract row at all a month after entry.
    QTest::newRow("a month and a day after entry without a contract") << true << "2026-05-14"
                                                                      << ""
                                                                      << ""
                                                                      << "2026-06-15" << QStringList{"10@@2026-06-14"};
    // Entry 2026-05-15 plus one month is 2026-06-15, the day checked. The finding needs the day to
    // be past that date, which is then reported, as 2026-06-14 in the row above.
    QTest::newRow("exactly a month after entry") << true << "2026-05-15"
                                                 << ""
                                                 << ""
                                                 << "2026-06-15" << QStringList{};
    // 2026-01-31 plus one month is clamped to 2026-02-28, so 2026-03-01 is already past it and
    // 2026-02-28 is reported.
    QTest::newRow("month-end entry: a month ends on the last day of the next")
        << true << "2026-01-31"
        << ""
        << ""
        << "2026-03-01" << QStringList{"10@@2026-02-28"};
    // Departed persons get no written-contract finding.
    QTest::newRow("departed without a contract") << false << "2020-01-01"
                                                 << ""
                                                 << ""
                                                 << "2026-06-15" << QStringList{};
    // An invalid entry date leaves no month to count from, so there is no finding.
    QTest::newRow("no entry date, no finding") << true << ""
                                               << ""
                                               << ""
                                               << "2026-06-15" << QStringList{};

    // Lapsed: the latest contract ended and none follows.
    QTest::newRow("ended yesterday: lapsed only, no written-contract finding")
        << true << "2020-01-01"
        << ""
        << "C1|固定期限|2020-01-01|2025-12-31|;C2|固定期限|2024-01-01|2026-06-14|"
        << "2026-06-15" << QStringList{"lapsed@C2@2026-06-14"};
    // A contract ending on the day checked is still in force, so the end date is inclusive and
    // lapsed needs the day after it.
    QTest::newRow("ends today: still in force") << true << "2020-01-01"
                                                << ""
                                                << "C2|固定期限|2024-01-01|2026-06-15|"
                                                << "2026-06-15" << QStringList{};
    // A contract starting after the day checked counts as a successor, so the ended C1 is not
    // reported as lapsed.
    QTest::newRow("the next contract is on file")
        << true << "2020-01-01"
        << ""
        << "C1|固定期限|2024-01-01|2026-06-14|;C2|固定期限|2026-07-01|2028-06-30|"
        << "2026-06-15" << QStringList{};
    // Departed persons get no lapsed finding.
    QTest::newRow("departed with an ended contract") << false << "2020-01-01"
                                                     << ""
                                                     << "C1|固定期限|2024-01-01|2026-06-14|"
                                                     << "2026-06-15" << QStringList{};

    // Art. 19: a probation beyond the cap, or a second one.
    QTest::newRow("one year with two months' probation") << true << "2025-01-01"
                                                         << ""
                                                         << "C1|固定期限|2025-01-01|2025-12-31|2025-02-28"
                                                         << "2025-06-15" << QStringList{};
    // The cap for a one-year term is two months: 2025-01-01 plus two months less a day is
    // 2025-02-28. So 2025-03-01 is one day over, and that probation end is the date reported.
    QTest::newRow("one year with two months and a day") << true << "2025-01-01"
                                                        << ""
                                                        << "C1|固定期限|2025-01-01|2025-12-31|2025-03-01"
                                                        << "2025-06-15" << QStringList{"19cap@C1@2025-03-01"};
    // A task contract's cap is the day before its start, so even a probation ending on the start
    // day is over it.
    QTest::newRow("a task contract allows none") << true << "2025-01-01"
                                                 << ""
                                                 << "T|以完成一定工作任务为期限|2025-01-01|2027-12-31|2025-01-01"
                                                 << "2025-06-15" << QStringList{"19cap@T@2025-01-01"};
    // C2's probation is within its own six-month cap (three-year term, cap 2025-06-30). It is
    // reported only because C1 already had a probation.
    QTest::newRow("a second probation")
        << true << "2023-01-01"
        << ""
        << "C1|固定期限|2023-01-01|2024-12-31|2023-02-28;C2|固定期限|2025-01-01|2027-12-31|2025-03-31"
        << "2026-06-15" << QStringList{"19twice@C2@2025-03-31"};
    // An invalid probation end on C2 means no probation, so nothing is repeated.
    QTest::newRow("one probation, the next contract without")
        << true << "2023-01-01"
        << ""
        << "C1|固定期限|2023-01-01|2024-12-31|2023-02-28;C2|固定期限|2025-01-01|2027-12-31|"
        << "2026-06-15" << QStringList{};
    // The probation rules apply whether or not the person is on the job, unlike the other rules.
    QTest::newRow("a departed person's probation is still checked")
        << false << "2025-01-01"
        << ""
        << "C1|固定期限|2025-01-01|2025-12-31|2025-03-01"
        << "2026-06-15" << QStringList{"19cap@C1@2025-03-01"};
    // C1 is a three-year term with a cap of 2018-06-30, so 2018-07-01 is over it. 2026-07-01 is 44
    // days before C2's end. The expected list fixes the order: article 14 before the probation
    // cap.
    QTest::newRow("several findings in the order of the rules")
        << true << "2018-01-01"
        << ""
        << "C1|固定期限|2018-01-01|2020-12-31|2018-07-01;C2|固定期限|2021-01-01|2026-08-14|"
        << "2026-07-01" << QStringList{"14@C2@2026-08-14", "19cap@C1@2018-07-01"};

    // No finding past the retirement month (劳动合同法实施条例第二十一条).
    QTest::newRow("retirement month still running")
        << true << "2018-01-01"
        << "2026-06" << twoFixed << "2026-06-30" << QStringList{"14@C2@2026-08-14"};
    // A retirement month of 2026-06 exempts from 2026-07-01 on, while 2026-06-30 in the row above
    // still gets findings.
    QTest::newRow("past the retirement month") << true << "2018-01-01"
                                               << "2026-06" << twoFixed << "2026-07-01" << QStringList{};
    // The exemption also suppresses the written-contract finding.
    QTest::newRow("past the retirement month, no contract") << true << "2026-04-01"
                                                            << "2026-05"
                                                            << ""
                                                            << "2026-06-15" << QStringList{};
    // With month 13 the row expects no exemption, so the written-contract finding appears, dated
    // 2026-04-01 plus a month, 2026-05-01.
    QTest::newRow("a malformed retirement month is no exemption") << true << "2026-04-01"
                                                                  << "2026-13"
                                                                  << ""
                                                                  << "2026-06-15" << QStringList{"10@@2026-05-01"};
}

// Builds one Person from the row and compares the flattened findings as an ordered list, so both
// the set and the order of findings are checked.
void TestContractLaw::findingsOnTheDay()
{
    QFETCH(bool, onJob);
    QFETCH(QString, joined);
    QFETCH(QString, retirement);
    QFETCH(QString, contracts);
    QFETCH(QString, today);
    QFETCH(QStringList, expected);
    Person person;
    person.onJob = onJob;
    person.joined = day(joined);
    // The rows with an empty retirement text still expect findings, so an empty text must give no
    // exemption.
    person.retirementMonth = contractlaw::monthOf(retirement);
    person.contracts = contractsOf(contracts);
    QStringList found;
    for (const Finding& finding : contractlaw::findings(person, day(today))) {
        found << shown(finding);
    }
    QCOMPARE(found, expected);
}

// Each row gives a contract type and end for a start of 2025-01-01, and the last allowed probation
// day.
void TestContractLaw::probationCapEndsNMonthsAfterTheStartLessOneDay_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("cap");
    // Every contract starts 2025-01-01; the term runs to its end inclusive.
    QTest::newRow("under 3 months: none") << kFixed << "2025-03-30"
                                          << "2024-12-31";
    // The term runs start to end inclusive, so 2025-01-01 to 2025-03-31 is three months and gets
    // the one-month cap. 2025-03-30 in the row above falls short and gets none, shown as the day
    // before the start.
    QTest::newRow("3 months: 1 month") << kFixed << "2025-03-31"
                                       << "2025-01-31";
    QTest::newRow("under 1 year: 1 month") << kFixed << "2025-12-30"
                                           << "2025-01-31";
    // 2025-01-01 to 2025-12-31 is one full year, so the cap is 2025-01-01 plus two months,
    // 2025-03-01, less a day.
    QTest::newRow("1 year: 2 months") << kFixed << "2025-12-31"
                                      << "2025-02-28";
    QTest::newRow("under 3 years: 2 months") << kFixed << "2027-12-30"
                                             << "2025-02-28";
    QTest::newRow("3 years: 6 months") << kFixed << "2027-12-31"
                                       << "2025-06-30";
    // The open-ended text wins over a short end date.
    QTest::newRow("open-ended by its text: 6 months") << "无固定期限"
                                                      << "2025-03-31"
                                                      << "2025-06-30";
    // An empty end makes even fixed-term text open-ended.
    QTest::newRow("open-ended by its empty end: 6 months") << kFixed << ""
                                                           << "2025-06-30";
    QTest::newRow("task-based: none") << "以完成一定工作任务为期限"
                                      << "2030-12-31"
                                      << "2024-12-31";
}

// Besides the cap date, checks that the finding boundary falls on the same date: a probation
// ending on the cap yields nothing, and one ending a day later yields exactly one finding.
void TestContractLaw::probationCapEndsNMonthsAfterTheStartLessOneDay()
{
    QFETCH(QString, type);
    QFETCH(QString, end);
    QFETCH(QString, cap);
    // The empty braces leave the probation end invalid. The start is fixed to match the data rows.
    const Contract contract{"C", type, QDate(2025, 1, 1), day(end), {}};
    QCOMPARE(contractlaw::probationCap(contract), day(cap));
    // The cap is allowed, the day after it is not.
    Contract within = contract;
    within.probationEnd = day(cap);
    Contract beyond = contract;
    beyond.probationEnd = day(cap).addDays(1);
    // The person has only this contract and no entry date assigned. On 2025-01-02 no contract here
    // has ended, so any finding counted comes from the probation checks.
    const auto capFindings = [](const Contract& c) {
        Person person;
        person.contracts = {c};
        return contractlaw::findings(person, QDate(2025, 1, 2)).size();
    };
    QCOMPARE(capFindings(within), 0);
    QCOMPARE(capFindings(beyond), 1);
}

// Rows give the type text, the end date and the kind expected from kindOf, compared as int.
void TestContractLaw::contractKindFromTypeTextAndEndDate_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("kind");
    QTest::newRow("fixed-term") << kFixed << "2026-01-01" << int(contractlaw::Kind::FixedTerm);
    QTest::newRow("open-ended") << "无固定期限"
                                << "2026-01-01" << int(contractlaw::Kind::OpenEnded);
    QTest::newRow("task-based") << "以完成一定工作任务为期限"
                                << "2026-01-01" << int(contractlaw::Kind::Task);
    // Blanks around the text are ignored when matching.
    QTest::newRow("blanks around the text") << " 无固定期限 "
                                            << "2026-01-01" << int(contractlaw::Kind::OpenEnded);
    QTest::newRow("other text") << "劳务"
                                << "2026-01-01" << int(contractlaw::Kind::FixedTerm);
    // Empty and unrecognised texts fall back to fixed-term.
    QTest::newRow("empty text") << ""
                                << "2026-01-01" << int(contractlaw::Kind::FixedTerm);
    QTest::newRow("empty end") << kFixed << "" << int(contractlaw::Kind::OpenEnded);
    // An empty end gives open-ended even over the task text, so the end date outranks the type
    // text.
    QTest::newRow("task-based, empty end") << "以完成一定工作任务为期限"
                                           << "" << int(contractlaw::Kind::OpenEnded);
}

void TestContractLaw::contractKindFromTypeTextAndEndDate()
{
    QFETCH(QString, type);
    QFETCH(QString, end);
    QFETCH(int, kind);
    // The enum is cast to int to match the data column's type.
    QCOMPARE(int(contractlaw::kindOf(type, day(end))), kind);
}

// Compares whole Finding values, which also pins the article text each rule carries and shows that
// the lapsed finding carries none.
void TestContractLaw::findingsNameTheirArticle()
{
    Person person;
    person.onJob = true;
    person.joined = QDate(2026, 1, 1);
    // Entry on 2026-01-01 with no contracts gives a finding dated 2026-02-01 that names no
    // contract.
    QCOMPARE(
        contractlaw::findings(person, QDate(2026, 6, 1)),
        QList<Finding>({{contractlaw::NoWrittenContractText, "劳动合同法第十条、第八十二条", "", QDate(2026, 2, 1)}}));
    // Adding a contract removes the written-contract finding. This one-year contract's probation
    // ending 2025-03-01 is a day over the cap, and the contract ended 2025-12-31 with none after
    // it, so it has also lapsed.
    person.contracts = contractsOf("C1|固定期限|2025-01-01|2025-12-31|2025-03-01");
    QCOMPARE(contractlaw::findings(person, QDate(2026, 6, 1)),
             QList<Finding>({{contractlaw::ProbationTooLongText, "劳动合同法第十九条", "C1", QDate(2025, 3, 1)},
                             {contractlaw::LapsedText, "", "C1", QDate(2025, 12, 31)}}));
}

QTEST_MAIN(TestContractLaw)
#include "test_contractlaw.moc"
