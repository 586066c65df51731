#pragma once

#include <QDateTime>

#include <array>
#include <functional>

/// The span rule for ages and years of service: whole years of mean months (30.4375 days)
/// between a date and now. The value moves up on or near the anniversary, depending on leap days
/// and the time of day.
namespace agerule {

/// Supplies "now"; tests set it, the program uses the local clock.
using Clock = std::function<QDateTime()>;
QDateTime systemNow();

/// Years between `from` and `now`: days including now's time of day, whole mean months of their
/// absolute value, then whole years of those months.
int yearsBetween(const QDateTime& from, const QDateTime& now);

/// A field a store of a person derives from one of its dates.
struct DerivedField
{
    const char* date;
    const char* target;
    bool pastOnly; ///< a date not before now gives 0 (a start of work still to come)
};
/// 年龄 from 生日 (a birth date after now counts its span too), 工龄 from 参加工作时间, 本单位工龄
/// from 本单位工作时间, in that order.
const std::array<DerivedField, 3>& derivedFields();

/// What storing a person writes into a derived field for its date `from`: the years between it
/// and now, or 0 where the field is pastOnly and now is not later than `from`.
int storedYears(const QDateTime& from, const QDateTime& now, bool pastOnly);

} // namespace agerule
