/*
 * Defines the four reminder lists. sqlLines gives each query as separate SQL lines. select runs
 * that query, or for the contract-law list builds rows from contractlawaudit's findings. counts
 * derives the bar's numbers, reusing the FROM and WHERE lines of the contract and retirement
 * queries. Index 1 of those lists must therefore stay the FROM line and index 2 the WHERE line.
 */
#include "tools/reminders.h"

#include "data/contractlawaudit.h"
#include "data/retirementrule.h"

#include <QSet>

namespace reminders {

namespace {

// Turns each audit row into six columns that match the headings. One person with several findings
// gives several rows, and each date becomes ISO yyyy-MM-dd text.
engine::ResultSet contractLawRows(engine::Database& db, const QDate& today)
{
    engine::ResultSet result;
    result.columns = QStringList{QStringLiteral("工号"),     QStringLiteral("姓名"),     QStringLiteral("部门"),
                                 QStringLiteral("合同编号"), QStringLiteral("提醒内容"), QStringLiteral("日期")};
    for (const contractlawaudit::Row& row : contractlawaudit::audit(db, today)) {
        result.rows.append(QVariantList{row.id, row.name, row.dept, row.finding.contractNumber, row.finding.text,
                                        row.finding.date.toString(Qt::ISODate)});
    }
    return result;
}

/// The months between the birth and the retirement month, as "60岁" or "60岁1个月".
const QString kRetirementMonths = QStringLiteral("DateDiff('m', person.birth, person.retiremonth & '-01')");

// The cut-off is the first of today's month moved monthsAhead on, so with 6 a day in month 9 gives
// month 3 of the next year. Persons whose retiremonth text sorts at or before it are listed,
// including those already past it.
QStringList retirementLines(const QDate& today, int monthsAhead)
{
    const QString last = retirementrule::monthText(QDate(today.year(), today.month(), 1).addMonths(monthsAhead));
    const QString months = kRetirementMonths;
    // The age column divides the month difference: for 721 months, Int(721/12) is 60 and 721 Mod
    // 12 is 1, giving 60岁1个月, while 720 gives 60岁 alone.
    return {
        // A man without a category is of the men's: the list names the one his month follows.
        QStringLiteral("SELECT person.id AS 工号, person.name AS 姓名, person.dept AS 部门, person.birth AS 生日, "
                       "IIf(Nz(person.retirekind, '') = '', '%1', person.retirekind) AS 退休类别, "
                       "Int(%2 / 12) & '岁' & IIf(%2 Mod 12 = 0, '', (%2 Mod 12) & '个月') AS 退休年龄, "
                       "person.retiremonth AS 退休日期 ")
            .arg(retirementrule::categoryTexts().first(), months),
        QStringLiteral("FROM person "),
        QStringLiteral("WHERE person.status=1 and person.retiremonth <> '' and person.retiremonth <= '%1' ").arg(last),
        QStringLiteral("ORDER BY person.retiremonth, person.id "),
    };
}

} // namespace

QString caption(List list)
{
    // Retirements breaks out to the final return, which also serves any value outside the four
    // enumerators.
    switch (list) {
    case List::Birthdays:
        return QStringLiteral("本月过生日的员工");
    case List::Contracts:
        return QStringLiteral("一个月内合同到期的员工");
    case List::ContractLaw:
        return QStringLiteral("劳动合同提醒");
    case List::Retirements:
        break;
    }
    return QStringLiteral("即将退休的员工");
}

QStringList sqlLines(List list, const QDate& today, int monthsAhead)
{
    // The texts of the first two, trailing blanks included, are those the lists have always run;
    // the translator turns them into SQLite.
    if (list == List::ContractLaw) {
        // An empty list is the signal that select and the list window use to compute the rows
        // instead of running SQL.
        return {};
    }
    if (list == List::Birthdays) {
        return {
            QStringLiteral("SELECT person.name AS 姓名,month(person.birth) & '月' & day(person.birth) & '日'  AS 生日, "
                           "person.dept AS 部门,person.duty AS 职务 FROM person "),
            QStringLiteral("WHERE Month([person.birth]) = Month(date()) and person.status=1  "),
            QStringLiteral("order by day(person.birth) "),
        };
    }
    if (list == List::Retirements) {
        return retirementLines(today, monthsAhead);
    }
    // Contracts, and any value not matched above, get this query: contracts ending from today up
    // to but not including today plus 30, for persons in service. A person with two such contracts
    // appears twice.
    return {
        QStringLiteral("SELECT person.name as 姓名, contracts.start_date as 起始日期 ,contracts.end_date as 到期日,  "
                       "contracts.contract_no as 合同编号, contracts.name as 合同名称, contracts.category as 合同类别, "
                       "contracts.prop as 合同性质 "),
        QStringLiteral("FROM person, contracts "),
        QStringLiteral("WHERE person.id = contracts.person_id and contracts.end_date >= date() and ( "
                       "contracts.end_date < date()+30 )  and person.status=1  "),
        QStringLiteral("ORDER BY contracts.end_date "),
    };
}

engine::ResultSet select(engine::Database& db, List list, const QDate& today, int monthsAhead)
{
    if (list == List::ContractLaw) {
        return contractLawRows(db, today);
    }
    // The lines are joined with single spaces, so a line without a trailing blank still stays
    // apart from the next.
    return db.select(sqlLines(list, today, monthsAhead).join(u' '));
}

Counts counts(engine::Database& db, const QDate& today)
{
    // The bar counts persons: one with two contracts ending is one person to speak to. The list's
    // own conditions pick them, so the count and the list never disagree on who is meant.
    const QStringList contracts = sqlLines(List::Contracts, today);
    // Replaces the contract list's SELECT with DISTINCT person.id, so the number of rows is the
    // number of persons.
    const QString persons = QStringLiteral("SELECT DISTINCT person.id ") + contracts.at(1) + u' ' + contracts.at(2);
    const QStringList retirements = sqlLines(List::Retirements, today);
    // Uses the same FROM and WHERE as the retirement list, and the count comes back as a single
    // value.
    const QString retiring = QStringLiteral("SELECT Count(*) ") + retirements.at(1) + u' ' + retirements.at(2);
    // Findings are gathered by person id, so several findings about one person count once.
    QSet<QString> withFindings;
    for (const contractlawaudit::Row& row : contractlawaudit::audit(db, today)) {
        withFindings.insert(row.id);
    }
    Counts counts;
    // The birthday query gives one row per person row, so its row count is used as it stands.
    counts.birthdays = int(select(db, List::Birthdays, today).rows.size());
    counts.contracts = int(db.select(persons).rows.size());
    counts.contractLaw = int(withFindings.size());
    counts.retirements = db.selectValue(retiring).toInt();
    return counts;
}

} // namespace reminders
