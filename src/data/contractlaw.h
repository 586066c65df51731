#pragma once

#include <QDate>
#include <QList>
#include <QString>

/// The dated rules of the labour contract law (劳动合同法) over one person's contracts: when an
/// open-ended contract is due, a month worked without a written contract, a probation beyond its
/// cap or agreed twice, and a contract that lapsed. Plain functions of the person's dates and
/// "today", so that the contracts page, the reminder list and the command line agree.
namespace contractlaw {

/// The texts of 合同类型 the rules tell apart; every other text is a fixed-term contract.
inline const QString FixedTermText = QStringLiteral("固定期限");
inline const QString OpenEndedText = QStringLiteral("无固定期限");
inline const QString TaskText = QStringLiteral("以完成一定工作任务为期限");

enum class Kind
{
    FixedTerm,
    OpenEnded,
    Task,
};

/// The kind of a contract: an empty 终止日期 is open-ended whatever its text says, then
/// "无固定期限" and "以完成一定工作任务为期限" by their text, anything else fixed-term.
Kind kindOf(const QString& typeText, const QDate& end);

/// One row of the contracts table as the rules read it.
struct Contract
{
    QString number;     ///< 合同编号
    QString type;       ///< 合同类型
    QDate start;        ///< 起始日期
    QDate end;          ///< 终止日期; null for an open-ended contract
    QDate probationEnd; ///< 试用期至; null without probation
};

/// What the rules need of a person besides his contracts.
struct Person
{
    bool onJob = false;    ///< status 1
    QDate joined;          ///< 入本单位时间
    QDate retirementMonth; ///< any day of the month he retires in; null when not known
    QList<Contract> contracts;
};

/// One finding: the text the user reads (the article in brackets where it names one), the article
/// alone, the contract it concerns (empty for none) and its date.
struct Finding
{
    QString text;
    QString article;
    QString contractNumber;
    QDate date;

    bool operator==(const Finding& other) const
    {
        return text == other.text && article == other.article && contractNumber == other.contractNumber &&
               date == other.date;
    }
};

/// The texts of the findings.
inline const QString OpenEndedDueText = QStringLiteral("应订立无固定期限劳动合同（劳动合同法第十四条）");
inline const QString NoWrittenContractText = QStringLiteral("入职超过一个月未订立书面劳动合同（第十条、第八十二条）");
inline const QString ProbationTooLongText = QStringLiteral("试用期超过法定上限（第十九条）");
inline const QString SecondProbationText = QStringLiteral("同一用人单位与同一劳动者只能约定一次试用期（第十九条）");
inline const QString LapsedText = QStringLiteral("劳动合同已到期未续订");

/// The last day a probation may run to under a contract: 起始日期 + N months − 1 day, where N is
/// 0 (no probation allowed: the day before the start) for a term under 3 months or a task-based
/// contract, 1 for 3 months to under 1 year, 2 for 1 to under 3 years, 6 for 3 years or more and
/// for an open-ended contract. Null when the contract has no start date.
QDate probationCap(const Contract& contract);

/// Every finding about the person on `today`, in the order: open-ended contract due, no written
/// contract, probation, lapsed. None for a person past his retirement month.
QList<Finding> findings(const Person& person, const QDate& today);

/// The first day of a "yyyy-MM" month; null for an empty or malformed text.
QDate monthOf(const QString& yearMonth);

} // namespace contractlaw
