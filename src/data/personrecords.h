#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace engine {
class Database;
}

/// What belongs to a person besides his row of `person`: the rows of the seven detail tables,
/// tied to him by his 工号, and his photo file. Deleting a person or changing his 工号 takes them
/// along in the same transaction, so that nothing of his is left for the next person who gets
/// that 工号. Every path that deletes or renumbers persons calls these functions inside the
/// transaction of its own change.
namespace personrecords {

/// A detail table and the field that holds its person's 工号.
struct DetailTable
{
    QString table;
    QString keyField;
};

/// family, history, honor, assess, train (field `ID`), contracts, redeployments (`person_id`), in
/// the order of the personnel browser's detail pages (see detailpages).
const QList<DetailTable>& detailTables();

/// The photo file of a person: apppath + "photo/" + 工号 + ".jpg"; empty for a key that cannot
/// name a file inside the photo folder (empty, ".", "..", or holding a path separator).
QString photoFile(const QString& personId);
/// The same in another photo folder (a migration's, beside the file it writes).
QString photoFileIn(const QString& photoFolder, const QString& personId);

/// Deletes the person's detail rows and his photo file. Inside a running transaction the photo
/// is only set aside until the outermost transaction commits, and put back if it rolls back.
/// Throws when a row or the file cannot be removed.
void removeBelongings(engine::Database& db, const QString& personId);

/// Gives the detail rows and the photo file of `oldId` to `newId` (a changed 工号), with the
/// same transaction rule. A photo file that `newId` already had is replaced.
void moveBelongings(engine::Database& db, const QString& oldId, const QString& newId);

/// Detail rows whose 工号 belongs to no person (left by older deletions): one entry per table
/// and key, with the number of rows.
struct Orphans
{
    QString table;
    QString key;
    int count = 0;
};

/// Every table and key with rows that belong to nobody, by table (in detailTables() order) and key.
QList<Orphans> orphans(engine::Database& db);

/// The number of detail rows under `personId` while no person has that 工号 (0 when one has).
int orphanCount(engine::Database& db, const QString& personId);

/// The same for every key at once: key (case-folded) → number of rows belonging to nobody.
QHash<QString, int> orphanCounts(engine::Database& db);

/// The question asked before a person is stored under a 工号 that has such rows.
QString orphanQuestion(const QString& personId, int count);

} // namespace personrecords
