#pragma once

#include <QDate>
#include <QString>

namespace engine {
class Dataset;
}

/// What the person page shows beside 年龄 and 工龄, computed afresh from the current person's row
/// and the date it is given: 退休年龄 and 退休日期 from 生日, 性别 and 退休类别, and 年休假 from
/// 参加工作时间.
namespace persondates {

struct Shown
{
    QString retirementAge;   ///< "60岁1个月"; "未设退休类别"; empty without a birth date
    QString retirementMonth; ///< "2025-02"; "未设退休类别"; empty without a birth date
    QString annualLeave;     ///< "5天"; empty without a start of work
};

/// The texts for the current row of `person` (nothing without a row) as of `today`.
Shown shownFor(engine::Dataset& person, const QDate& today);

} // namespace persondates
