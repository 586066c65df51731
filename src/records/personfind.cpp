/*
 * Looks persons up by one typed text with a single query on the person table that binds the text
 * as a parameter. Each row becomes a Person, with status codes 1 and 2 written out as text and any
 * other code shown as it is.
 */
#include "records/personfind.h"

#include "data/engine/database.h"
#include "data/pinyinkey.h"

namespace personfind {

QList<Person> find(engine::Database& db, const QString& text)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        return {};
    }
    // The text is bound, never spliced, so its characters are never read as wild cards.
    QString condition = QStringLiteral("LCase(Left(ID, %1)) = LCase(?1) OR InStr(name, ?1) > 0").arg(typed.size());
    if (pinyinkey::isPinyinText(typed)) {
        condition += QStringLiteral(" OR ") + pinyinkey::condition(typed, QStringLiteral("person"));
    }
    QList<Person> found;
    const QList<QVariantList> rows = db.selectRows(
        QStringLiteral("SELECT ID, name, dept, status FROM person WHERE %1 ORDER BY ID").arg(condition), {typed});
    for (const QVariantList& row : rows) {
        const int status = row[3].toInt();
        found << Person{row[0].toString(), row[1].toString(), row[2].toString(),
                        status == 1   ? QStringLiteral("在职")
                        : status == 2 ? QStringLiteral("离职")
                                      : row[3].toString()};
    }
    return found;
}

} // namespace personfind
