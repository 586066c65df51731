/*
 * Keeps a person's detail rows and photo file in step with his row. Removal and renumbering run
 * SQL on the detail tables and set aside or rename the photo. Commit and rollback work is
 * registered on the database, so the file changes follow the transaction. The orphan functions
 * find detail rows whose key matches no person.
 */
#include "data/personrecords.h"

#include "data/engine/database.h"
#include "platform/errors.h"
#include "platform/paths.h"

#include <QFile>
#include <QFileInfo>

namespace personrecords {

namespace {

/// Takes an existing file out of the way now: it is deleted once the outermost transaction
/// commits and put back if the transaction rolls back.
void setAside(engine::Database& db, const QString& path)
{
    // A leftover ".removed" file goes first, because QFile::rename does not replace an existing
    // file.
    const QString aside = path + QStringLiteral(".removed");
    QFile::remove(aside);
    if (!QFile::rename(path, aside)) {
        throw FileError(QStringLiteral("无法删除照片文件 %1").arg(path));
    }
    // The first action runs on commit and deletes the set-aside copy; the second runs on rollback
    // and renames it back.
    db.addTransactionWork([aside] { QFile::remove(aside); }, [aside, path] { QFile::rename(aside, path); });
}

/// Renames a file now (replacing `to`) and puts it back if the transaction rolls back.
void renameWithTransaction(engine::Database& db, const QString& from, const QString& to)
{
    // An existing target is set aside first, so the rename can succeed and a rollback can restore
    // it.
    if (QFileInfo::exists(to)) {
        setAside(db, to);
    }
    if (!QFile::rename(from, to)) {
        throw FileError(QStringLiteral("无法移动照片文件 %1").arg(from));
    }
    // Nothing is done on commit; on rollback the file returns to its old name.
    db.addTransactionWork({}, [from, to] { QFile::rename(to, from); });
}

QString notOwned(const DetailTable& detail)
{
    // The IS NULL part is needed because NOT IN yields NULL, not true, for a NULL key, which would
    // hide such rows.
    return QStringLiteral("(%1 NOT IN (SELECT ID FROM person) OR %1 IS NULL)").arg(detail.keyField);
}

} // namespace

const QList<DetailTable>& detailTables()
{
    static const QList<DetailTable> tables{
        {QStringLiteral("family"), QStringLiteral("ID")},
        {QStringLiteral("history"), QStringLiteral("ID")},
        {QStringLiteral("honor"), QStringLiteral("ID")},
        {QStringLiteral("assess"), QStringLiteral("ID")},
        {QStringLiteral("train"), QStringLiteral("ID")},
        {QStringLiteral("contracts"), QStringLiteral("person_id")},
        {QStringLiteral("redeployments"), QStringLiteral("person_id")},
    };
    return tables;
}

QString photoFile(const QString& personId)
{
    return photoFileIn(paths::apppath() + QStringLiteral("photo"), personId);
}

QString photoFileIn(const QString& photoFolder, const QString& personId)
{
    // The key is typed by the user; it must not lead the file out of the photo folder.
    if (personId.isEmpty() || personId == QStringLiteral(".") || personId == QStringLiteral("..") ||
        personId.contains(u'/') || personId.contains(u'\\') || personId.contains(QChar(0))) {
        return {};
    }
    return photoFolder + u'/' + personId + QStringLiteral(".jpg");
}

void removeBelongings(engine::Database& db, const QString& personId)
{
    // An empty key returns at once, so rows with an empty key are never deleted here.
    if (personId.isEmpty()) {
        return;
    }
    for (const DetailTable& detail : detailTables()) {
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(detail.table, detail.keyField), {personId});
    }
    const QString photo = photoFile(personId);
    if (!photo.isEmpty() && QFileInfo::exists(photo)) {
        setAside(db, photo);
    }
}

void moveBelongings(engine::Database& db, const QString& oldId, const QString& newId)
{
    // The same key or an empty key changes nothing, which also keeps the photo from being set
    // aside and renamed onto itself.
    if (oldId.isEmpty() || newId.isEmpty() || oldId == newId) {
        return;
    }
    for (const DetailTable& detail : detailTables()) {
        db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(detail.table, detail.keyField),
                   {newId, oldId});
    }
    const QString from = photoFile(oldId);
    const QString to = photoFile(newId);
    // The photo moves only when both keys give usable paths and the old file exists; if the old
    // photo is missing, any photo of the new key stays.
    if (!from.isEmpty() && !to.isEmpty() && QFileInfo::exists(from)) {
        renameWithTransaction(db, from, to);
    }
}

QList<Orphans> orphans(engine::Database& db)
{
    QList<Orphans> found;
    for (const DetailTable& detail : detailTables()) {
        const QList<QVariantList> rows =
            db.selectRows(QStringLiteral("SELECT %1, Count(*) FROM %2 WHERE %3 GROUP BY %1 ORDER BY %1")
                              .arg(detail.keyField, detail.table, notOwned(detail)));
        for (const QVariantList& row : rows) {
            found.append({detail.table, row.value(0).toString(), row.value(1).toInt()});
        }
    }
    return found;
}

int orphanCount(engine::Database& db, const QString& personId)
{
    // A key that a person holds has no orphans, so the table scan is skipped.
    if (personId.isEmpty() ||
        db.selectValue(QStringLiteral("SELECT Count(*) FROM person WHERE ID = ?"), {personId}).toInt() > 0) {
        return 0;
    }
    int count = 0;
    for (const DetailTable& detail : detailTables()) {
        count +=
            db.selectValue(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2 = ?").arg(detail.table, detail.keyField),
                           {personId})
                .toInt();
    }
    return count;
}

QHash<QString, int> orphanCounts(engine::Database& db)
{
    QHash<QString, int> counts;
    for (const Orphans& orphan : orphans(db)) {
        // Keys differing only in case merge, and counts from all tables add up: family "a1" with 2
        // rows and train "A1" with 3 give 5 under "a1".
        counts[orphan.key.toCaseFolded()] += orphan.count;
    }
    return counts;
}

QString orphanQuestion(const QString& personId, int count)
{
    return QStringLiteral("工号%1下有%2条不属于任何人员的明细记录，是否删除？").arg(personId).arg(count);
}

} // namespace personrecords
