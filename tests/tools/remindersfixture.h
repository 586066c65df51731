#pragma once

#include "support/testdb.h"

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

/// Persons with one finding each of the labour contract law on `today`, and two without:
/// L1 第三份 (the third fixed-term contract is next, the current one ends in 20 days), L2 未签 (entered
/// 60 days ago, no contract), L3 试用 (a one-year contract with three months' probation), L4 到期
/// (the contract ended yesterday); not listed: L5 退休 (lapsed, but past his retirement month last
/// month), L6 离职 (departed, no contract), L7 正常 (open-ended).
inline QString contractLawRows(const QDate& today)
{
    const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
    const QDate l3Start = today.addDays(-200);
    QStringList sql;
    sql << QStringLiteral("INSERT INTO person(ID,name,dept,status,date2,retiremonth) VALUES"
                          " ('L1','第三份','技术部',1,'%1',NULL), ('L2','未签','生产部',1,'%2',NULL),"
                          " ('L3','试用','销售部',1,'%3',NULL), ('L4','到期','技术部',1,'%4',NULL),"
                          " ('L5','退休','技术部',1,'%4','%5'), ('L6','离职','技术部',2,'2001-01-01',NULL),"
                          " ('L7','正常','技术部',1,'2001-01-01',NULL);")
               .arg(iso(today.addYears(-5)), iso(today.addDays(-60)), iso(l3Start), iso(today.addYears(-3)),
                    today.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    sql << QStringLiteral(
               "INSERT INTO contracts(person_id,contract_no,category,start_date,end_date,probation_end) VALUES"
               " ('L1','L1-1','固定期限','%1','%2',NULL), ('L1','L1-2','固定期限','%3','%4',NULL),"
               " ('L3','L3-1','固定期限','%5','%6','%7'),"
               " ('L4','L4-1','固定期限','%8','%9',NULL), ('L5','L5-1','固定期限','%8','%9',NULL),"
               " ('L7','L7-1','无固定期限','2001-01-01',NULL,NULL);")
               .arg(iso(today.addYears(-5)), iso(today.addYears(-2).addDays(-1)), iso(today.addYears(-2)),
                    iso(today.addDays(20)), iso(l3Start), iso(l3Start.addYears(1).addDays(-1)),
                    iso(l3Start.addMonths(3).addDays(-1)), iso(today.addYears(-3)), iso(today.addDays(-1)));
    return sql.join(u'\n');
}

/// The rows of the list "劳动合同提醒" over contractLawRows on `today`, fields joined by "|".
inline QStringList contractLawListed(const QDate& today)
{
    const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
    const QDate l3Start = today.addDays(-200);
    return {"L3|试用|销售部|L3-1|试用期超过法定上限（第十九条）|" + iso(l3Start.addMonths(3).addDays(-1)),
            "L2|未签|生产部||入职超过一个月未订立书面劳动合同（第十条、第八十二条）|" +
                iso(today.addDays(-60).addMonths(1)),
            "L4|到期|技术部|L4-1|劳动合同已到期未续订|" + iso(today.addDays(-1)),
            "L1|第三份|技术部|L1-2|应订立无固定期限劳动合同（劳动合同法第十四条）|" + iso(today.addDays(20))};
}
