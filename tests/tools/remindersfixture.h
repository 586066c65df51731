#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

/// Persons and contracts with dates relative to `today`, for the reminder lists.
///
/// Birthdays this month: 一号 (the 1st), 中号 (the 15th), 末号 (the month's last day), each born in
/// another year; not listed: 无生日 (no birth date), 离职 (departed), 外月 (born in another month).
/// Contracts within 30 days, by end date: 一号 today, 一号 in 10 days, 外月 in 29 days; not
/// listed: 中号 in exactly 30 days and yesterday, 离职 in 5 days.
inline QString reminderRows(const QDate& today)
{
    const auto day = [&](int year, int d) { return QDate(year, today.month(), d).toString(Qt::ISODate); };
    const auto in = [&](int days) { return today.addDays(days).toString(Qt::ISODate); };
    const QDate otherMonth = today.addMonths(6);
    QStringList sql;
    sql << QStringLiteral("INSERT INTO person(ID,name,birth,dept,duty,status) VALUES"
                          " ('P3','中号','%1','生产部','组长',1), ('P2','末号','%2','技术部',NULL,1),"
                          " ('P1','一号','%3','技术部','主管',1), ('P4','无生日',NULL,'技术部',NULL,1),"
                          " ('P5','离职','%4','技术部',NULL,2), ('P6','外月','%5','销售部',NULL,1);")
               .arg(day(2001, 15), day(1980, today.daysInMonth()), day(1995, 1), day(1985, 10),
                    QDate(1980, otherMonth.month(), 5).toString(Qt::ISODate));
    sql << QStringLiteral("INSERT INTO contracts(person_id,contract_no,name,category,prop,start_date,end_date) VALUES"
                          " ('P3','C30','劳动合同','固定期限','续签','2020-01-01','%1'),"
                          " ('P1','C10','劳动合同','固定期限','续签','2020-01-01','%2'),"
                          " ('P6','C29','劳务协议','任务','新签','2021-03-04','%3'),"
                          " ('P1','C00','劳动合同','固定期限','新签','2019-05-06','%4'),"
                          " ('P3','Cm1','劳动合同','固定期限','续签','2020-01-01','%5'),"
                          " ('P5','C05','劳动合同','固定期限','续签','2020-01-01','%6');")
               .arg(in(30), in(10), in(29), in(0), in(-1), in(5));
    return sql.join(u'\n');
}

/// "Today" of the retirement fixture below.
inline const QDate retirementToday(2026, 6, 15);

/// Persons with their retirement months as the rule gives them, for the retirement list as of
/// retirementToday (limit 2026-12): listed, by month, 甲 (2020-03, long past), 乙 (a woman of the 55
/// category, 2026-08), 丙 (2026-11) and 丁 (2026-12, the last month in reach); not listed 戊
/// (2027-01), 己 (departed) and 庚 (a woman without a category: no month).
inline QString retirementRows()
{
    return QStringLiteral("INSERT INTO person(ID,name,sex,birth,dept,status,retirekind,retiremonth) VALUES"
                          " ('T4','丁','男','1966-07-20','销售部',1,NULL,'2026-12'), "
                          "('T1','甲','男','1960-03-10','生产部',1,NULL,'2020-03'),"
                          " ('T2','乙','女','1971-04-02','技术部',1,'女职工（原55岁）','2026-08'),"
                          " ('T3','丙','男','1966-06-01','生产部',1,'','2026-11'), "
                          "('T5','戊','男','1966-08-01','销售部',1,NULL,'2027-01'),"
                          " ('T6','己','男','1960-01-01','生产部',2,NULL,'2020-01'), "
                          "('T7','庚','女','1960-01-01','技术部',1,NULL,NULL);");
}
