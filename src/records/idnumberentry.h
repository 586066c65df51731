#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {
class Dataset;
}

/// What the person page does with 身份证号: the findings its mark shows, and what typing a number
/// changes in the person's row.
namespace idnumberentry {

/// The findings of the current person's 身份证号 (cardID) against his 生日 (birth) and 性别 (sex),
/// as of `today`; empty when there is nothing to say (or no row).
QStringList findingsOf(engine::Dataset& person, const QDate& today);

/// The outcome of a number typed into the row being edited.
struct Entered
{
    bool birthFilled = false; ///< 生日 was empty and now holds the number's birth date
    QStringList warnings;     ///< where a valid number disagrees with the filled 生日 or 性别
};

/// After a number was typed into the row being edited (`person` in Edit or Insert): an old
/// 15-digit number is converted to 18 digits when `convertOld(old, new)` agrees, a lower-case x
/// becomes X, and a valid number fills an empty 生日 and 性别. A filled 生日 or 性别 is never
/// overwritten (a personnel file may keep an older recorded date on purpose): a disagreement is
/// returned as a warning. A row in Browse is left alone.
Entered entered(engine::Dataset& person, const QDate& today,
                const std::function<bool(const QString& oldNumber, const QString& newNumber)>& convertOld);

} // namespace idnumberentry
