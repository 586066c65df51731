#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace engine {
class Database;
}

/// The log of changes a server archive keeps (the table changelog, filled by the server's own
/// triggers with the login of whoever changed a row): read for the person page's last change and
/// for `roster-cli changes`.
namespace changelog {

/// One field of a logged row: its value before and after (NULL for a field an insertion set or
/// a deletion took away; a picture or a password digest as its md5).
struct FieldChange
{
    QString field;
    QVariant before;
    QVariant after;
};

struct Entry
{
    QString stamp; ///< yyyy-MM-dd HH:mm:ss, the server session's local time
    QString login;
    QString table;
    qint64 rowKey = 0;
    QString personId; ///< the 工号 the row belongs to; empty for the tables of no person
    QString action;   ///< insert, update or delete
    QList<FieldChange> changes;
};

/// Whether the archive keeps the log (a server archive built with it).
bool isKept(engine::Database& db);

/// The entries from `since` on (all when null) of the person `personId` and his rows (all persons
/// and tables when empty; 工号 compared without regard to case), oldest first.
QList<Entry> read(engine::Database& db, const QString& personId = {}, const QDate& since = {});

/// The last change of the person's row or one of his rows; none where the log is not kept.
std::optional<Entry> lastChange(engine::Database& db, const QString& personId);

/// "字段: 旧 → 新" for each changed field, joined by "；".
QString changesText(const Entry& entry);

} // namespace changelog
