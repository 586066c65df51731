#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace engine {
class Database;
}

/// The identity numbers of every person, checked together.
namespace idnumberaudit {

/// One finding about one person's number.
struct Finding
{
    QString id;
    QString name;
    QString number;
    QString finding;
};

/// Every person (whatever his status) whose number is invalid, disagrees with his birth date or
/// sex, or is also another person's (numbers compared as stored, a 15-digit one as its 18 digits),
/// in 工号 order; persons without a number are left out.
QList<Finding> audit(engine::Database& db, const QDate& today);

/// The findings about the number of one stored person row (by rowid), as the import reports them
/// after the row (those of idnumber::findings).
QStringList rowFindings(engine::Database& db, qint64 rowid, const QDate& today);

} // namespace idnumberaudit
