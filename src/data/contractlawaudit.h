#pragma once

#include "data/contractlaw.h"

#include <QDate>
#include <QList>
#include <QString>

namespace engine {
class Database;
}

/// The labour-contract findings of the stored persons: the rules of contractlaw over each person's
/// row and contract rows as the database holds them.
namespace contractlawaudit {

/// One finding about one person.
struct Row
{
    QString id;   ///< 工号
    QString name; ///< 姓名
    QString dept; ///< 部门
    contractlaw::Finding finding;
};

/// Every finding about the persons on the job, by date, then 工号, in the order of the rules.
QList<Row> audit(engine::Database& db, const QDate& today);

/// The findings about one person (whatever his status); none for an unknown 工号.
QList<contractlaw::Finding> personFindings(engine::Database& db, const QString& personId, const QDate& today);

} // namespace contractlawaudit
