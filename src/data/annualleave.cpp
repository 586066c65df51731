/*
 * Counts complete years between two dates. A start on 29 February completes its year on 1 March.
 * days then maps those years to bands of 0, 5, 10 or 15 days, with the bands starting at 1, 10 and
 * 20 years.
 */
#include "data/annualleave.h"

namespace annualleave {

int fullYears(const QDate& from, const QDate& today)
{
    if (!from.isValid() || !today.isValid() || today <= from) {
        return 0;
    }
    int years = today.year() - from.year();
    // QDate::addYears turns 29 February into 28 February; the year is complete only on 1 March.
    QDate anniversary = from.addYears(years);
    if (from.month() == 2 && from.day() == 29 && anniversary.day() != 29) {
        anniversary = anniversary.addDays(1);
    }
    // Worked example: from 2020-06-15 to 2024-06-14, years is first 4. The anniversary 2024-06-15
    // is still ahead, so the result is 3.
    if (today < anniversary) {
        --years;
    }
    return years;
}

int days(const QDate& workStart, const QDate& today)
{
    const int years = fullYears(workStart, today);
    if (years < 1) {
        return 0;
    }
    if (years < 10) {
        return 5;
    }
    return years < 20 ? 10 : 15;
}

} // namespace annualleave
