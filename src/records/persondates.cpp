/*
 * Computes the texts the person page shows for retirement and annual leave from the current row.
 * Retirement age and month come from 生日, 性别 and, when the field exists, 退休类别. Annual leave comes
 * from 参加工作时间 (date1) as of the given date.
 */
#include "records/persondates.h"

#include "data/annualleave.h"
#include "data/engine/dataset.h"
#include "data/retirementrule.h"

namespace persondates {

Shown shownFor(engine::Dataset& person, const QDate& today)
{
    // Whether the list has a row, not its count: counting reads every key of a large list.
    const bool hasRow = person.active() && person.hasRows();
    if (!hasRow) {
        return {};
    }
    Shown shown;
    const retirementrule::Shown retirement = retirementrule::shownFor(
        person.field(QStringLiteral("birth")).asString(), person.field(QStringLiteral("sex")).asString(),
        person.hasField(QStringLiteral("retirekind")) ? person.field(QStringLiteral("retirekind")).asString()
                                                      : QString());
    shown.retirementAge = retirement.age;
    shown.retirementMonth = retirement.month;
    QDate start;
    QTime time;
    // The leave text is set only when date1 parses as an ISO date-time, and the time part is read
    // and dropped. Otherwise annualLeave stays empty.
    if (engine::parseIsoDateTime(person.field(QStringLiteral("date1")).asString(), &start, &time)) {
        shown.annualLeave = QStringLiteral("%1天").arg(annualleave::days(start, today));
    }
    return shown;
}

} // namespace persondates
