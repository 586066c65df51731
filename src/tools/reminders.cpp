#include "tools/reminders.h"

#include "data/contractlawaudit.h"

#include <QSet>

namespace reminders {
namespace {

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

} // namespace

QString caption(List list)
{
    switch (list) {
    case List::Birthdays:
        return QStringLiteral("本月过生日的员工");
    case List::Contracts:
        return QStringLiteral("一个月内合同到期的员工");
    case List::ContractLaw:
        return QStringLiteral("劳动合同提醒");
    }
    return QString();
}

QStringList sqlLines(List list)
{
    // The texts, trailing blanks included, are those the lists have always run; the translator
    // turns them into SQLite.
    if (list == List::ContractLaw) {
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

engine::ResultSet select(engine::Database& db, List list, const QDate& today)
{
    if (list == List::ContractLaw) {
        return contractLawRows(db, today);
    }
    return db.select(sqlLines(list).join(u' '));
}

Counts counts(engine::Database& db, const QDate& today)
{
    // The bar counts persons: one with two contracts ending is one person to speak to. The list's
    // own conditions pick them, so the count and the list never disagree on who is meant.
    const QStringList contracts = sqlLines(List::Contracts);
    const QString persons = QStringLiteral("SELECT DISTINCT person.id ") + contracts.at(1) + u' ' + contracts.at(2);
    QSet<QString> withFindings;
    for (const contractlawaudit::Row& row : contractlawaudit::audit(db, today)) {
        withFindings.insert(row.id);
    }
    return {int(select(db, List::Birthdays, today).rows.size()), int(db.select(persons).rows.size()),
            int(withFindings.size())};
}

} // namespace reminders
