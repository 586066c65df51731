#include "data/contractlaw.h"

#include <algorithm>

namespace contractlaw {
namespace {

/// Fixed-term contracts before the law took effect do not count towards the two consecutive
/// ones after which the next must be open-ended (劳动合同法第九十七条).
const QDate kLawInForce(2008, 1, 1);
/// The finding that an open-ended contract is due shows this many days before the current one ends.
constexpr int kDueWindowDays = 60;

/// An end date for comparisons: an open-ended contract never ends.
QDate endOrMax(const Contract& contract)
{
    return contract.end.isValid() ? contract.end : QDate(9999, 12, 31);
}

/// In the order they were made: by start (unknown first), then by end (open-ended last).
QList<Contract> inOrder(QList<Contract> contracts)
{
    std::stable_sort(contracts.begin(), contracts.end(), [](const Contract& a, const Contract& b) {
        if (a.start != b.start) {
            return !a.start.isValid() || (b.start.isValid() && a.start < b.start);
        }
        return endOrMax(a) < endOrMax(b);
    });
    return contracts;
}

/// The contract in force today. Where several overlap (a renewal entered before the old one
/// ended, a row entered twice), the one that started last is taken: the newer agreement is the
/// one the parties hold each other to. A contract without a start date counts as started.
/// -1 when none is in force.
int currentIndex(const QList<Contract>& ordered, const QDate& today)
{
    int current = -1;
    for (int i = 0; i < ordered.size(); ++i) {
        const Contract& c = ordered[i];
        if ((!c.start.isValid() || c.start <= today) && endOrMax(c) >= today) {
            current = i; // the list is in start order: the last one found started last
        }
    }
    return current;
}

/// The fixed-term contracts that count towards the next one being the third: going back from the
/// current one through the contracts before it as long as each is fixed-term. "Consecutive"
/// means one after the other with no contract of another kind between them; a gap in time does
/// not break the chain, since the person stayed in service through it. Those that started before
/// the law took effect (or whose start is unknown) are passed over but do not break it.
int countedFixedTerms(const QList<Contract>& ordered, int current)
{
    int counted = 0;
    for (int i = current; i >= 0; --i) {
        const Contract& c = ordered[i];
        if (kindOf(c.type, c.end) != Kind::FixedTerm) {
            break;
        }
        if (c.start.isValid() && c.start >= kLawInForce) {
            ++counted;
        }
    }
    return counted;
}

bool openEndedFollows(const QList<Contract>& ordered, int current)
{
    for (int i = current + 1; i < ordered.size(); ++i) {
        if (kindOf(ordered[i].type, ordered[i].end) == Kind::OpenEnded) {
            return true;
        }
    }
    return false;
}

void addOpenEndedDue(const Person& person, const QList<Contract>& ordered, const QDate& today, QList<Finding>& found)
{
    const int current = currentIndex(ordered, today);
    if (current < 0) {
        return; // a lapsed contract is only reported as lapsed
    }
    const Contract& c = ordered[current];
    if (kindOf(c.type, c.end) != Kind::FixedTerm || today < c.end.addDays(-kDueWindowDays)) {
        return;
    }
    // The open-ended contract that follows is already on file: nothing is left to do.
    if (openEndedFollows(ordered, current)) {
        return;
    }
    const bool thirdIsNext = countedFixedTerms(ordered, current) >= 2;
    const bool tenYears = person.joined.isValid() && person.joined.addYears(10) <= c.end;
    if (thirdIsNext || tenYears) {
        found.append({OpenEndedDueText, QStringLiteral("劳动合同法第十四条"), c.number, c.end});
    }
}

void addNoWrittenContract(const Person& person, const QDate& today, QList<Finding>& found)
{
    if (!person.contracts.isEmpty() || !person.joined.isValid()) {
        return;
    }
    const QDate monthAfter = person.joined.addMonths(1);
    if (monthAfter < today) {
        found.append({NoWrittenContractText, QStringLiteral("劳动合同法第十条、第八十二条"), QString(), monthAfter});
    }
}

void addProbation(const QList<Contract>& ordered, QList<Finding>& found)
{
    bool agreedBefore = false;
    for (const Contract& c : ordered) {
        if (!c.probationEnd.isValid()) {
            continue;
        }
        const QDate cap = probationCap(c);
        if (cap.isValid() && c.probationEnd > cap) {
            found.append({ProbationTooLongText, QStringLiteral("劳动合同法第十九条"), c.number, c.probationEnd});
        }
        if (agreedBefore) {
            found.append({SecondProbationText, QStringLiteral("劳动合同法第十九条"), c.number, c.probationEnd});
        }
        agreedBefore = true;
    }
}

void addLapsed(const QList<Contract>& ordered, const QDate& today, QList<Finding>& found)
{
    if (ordered.isEmpty()) {
        return;
    }
    const Contract* latest = &ordered.first();
    for (const Contract& c : ordered) {
        if (endOrMax(c) >= today) {
            return; // in force, or one that follows
        }
        if (c.end > latest->end) {
            latest = &c;
        }
    }
    found.append({LapsedText, QString(), latest->number, latest->end});
}

} // namespace

Kind kindOf(const QString& typeText, const QDate& end)
{
    const QString type = typeText.trimmed();
    if (!end.isValid() || type == OpenEndedText) {
        return Kind::OpenEnded;
    }
    return type == TaskText ? Kind::Task : Kind::FixedTerm;
}

QDate probationCap(const Contract& contract)
{
    if (!contract.start.isValid()) {
        return {};
    }
    int months = 6;
    switch (kindOf(contract.type, contract.end)) {
    case Kind::Task:
        months = 0;
        break;
    case Kind::OpenEnded:
        break;
    case Kind::FixedTerm: {
        // The term runs from start to end inclusive: it is N months long when the day after its
        // end is N months after its start.
        const QDate after = contract.end.addDays(1);
        months = after < contract.start.addMonths(3)    ? 0
                 : after < contract.start.addMonths(12) ? 1
                 : after < contract.start.addMonths(36) ? 2
                                                        : 6;
        break;
    }
    }
    return contract.start.addMonths(months).addDays(-1);
}

QList<Finding> findings(const Person& person, const QDate& today)
{
    // The contract ends when the person reaches the retirement age (劳动合同法实施条例第二十一条).
    if (person.retirementMonth.isValid()) {
        const QDate month(person.retirementMonth.year(), person.retirementMonth.month(), 1);
        if (month.addMonths(1) <= today) {
            return {};
        }
    }
    const QList<Contract> ordered = inOrder(person.contracts);
    QList<Finding> found;
    if (person.onJob) {
        addOpenEndedDue(person, ordered, today, found);
        addNoWrittenContract(person, today, found);
    }
    addProbation(ordered, found);
    if (person.onJob) {
        addLapsed(ordered, today, found);
    }
    return found;
}

QDate monthOf(const QString& yearMonth)
{
    return QDate::fromString(yearMonth.trimmed() + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
}

} // namespace contractlaw
