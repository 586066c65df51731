/*
 * Checks stored identity numbers. audit() reads every person who has a number, groups their 工号 by
 * normalized number to find shared numbers, then reports each person's idnumber findings and any
 * duplicate. rowFindings() checks one row.
 */
#include "data/idnumberaudit.h"

#include "data/engine/database.h"
#include "data/idnumber.h"

#include <QHash>

namespace idnumberaudit {

QList<Finding> audit(engine::Database& db, const QDate& today)
{
    const QList<QVariantList> rows =
        db.selectRows(QStringLiteral("SELECT ID, name, cardID, birth, sex FROM person WHERE cardID <> '' ORDER BY ID"));
    QHash<QString, QStringList> holders; // normalized number -> 工号 of the persons who hold it
    for (const QVariantList& row : rows) {
        // Grouping by the normalized text makes a 15-digit number collide with its 18-digit form.
        holders[idnumber::normalized(row[2].toString())] << row[0].toString();
    }
    QList<Finding> found;
    for (const QVariantList& row : rows) {
        const QString id = row[0].toString();
        const QString number = row[2].toString();
        Finding base{id, row[1].toString(), number, {}};
        const QDate birth = row[3].toDate();
        for (const QString& text : idnumber::findings(number, birth, row[4].toString(), today)) {
            // base is reused: each finding overwrites its text before a copy is appended, so one
            // person can appear several times.
            base.finding = text;
            found << base;
        }
        QStringList others = holders.value(idnumber::normalized(number));
        // Removing the person's own 工号 leaves only the others; for example, holders [A01, B07]
        // seen from A01 leave "B07".
        others.removeOne(id);
        if (!others.isEmpty()) {
            base.finding = QStringLiteral("身份证号与工号为%1的人员重复").arg(others.join(QStringLiteral("、")));
            found << base;
        }
    }
    return found;
}

QStringList rowFindings(engine::Database& db, qint64 rowid, const QDate& today)
{
    const QList<QVariantList> rows =
        db.selectRows(QStringLiteral("SELECT cardID, birth, sex FROM person WHERE rowid = ?1"), {rowid});
    if (rows.isEmpty()) {
        return {};
    }
    return idnumber::findings(rows[0][0].toString().trimmed(), rows[0][1].toDate(), rows[0][2].toString(), today);
}

} // namespace idnumberaudit
