#pragma once

#include <QDate>

/// Paid annual leave by the years a person has worked in all: counted in full calendar years from
/// his start of work to today (the anniversary itself completes a year), unlike the stored 工龄,
/// whose rule of mean months can move on another day.
namespace annualleave {

/// Full calendar years from `from` to `today`; 0 for a start still to come. One who started on
/// 29 February completes his year on 1 March of a common year.
int fullYears(const QDate& from, const QDate& today);

/// Days of leave a year: under 1 year 0, under 10 years 5, under 20 years 10, from 20 years 15.
int days(const QDate& workStart, const QDate& today);

} // namespace annualleave
