#pragma once

#include <QList>
#include <QString>

namespace engine {
class Database;
}

/// Finding persons by one typed text, as a clerk looks a colleague up: 工号 exactly or by its
/// beginning, 姓名 by the characters it holds or, for a text of Latin letters, by the beginning of
/// its pinyin initials or full pinyin ("zw", "zhangwei" 张伟).
namespace personfind {

struct Person
{
    QString id;
    QString name;
    QString dept;
    QString status; ///< "在职", "离职"
};

/// Every person the text finds, whatever his status, in 工号 order; nobody for an empty text.
QList<Person> find(engine::Database& db, const QString& text);

} // namespace personfind
