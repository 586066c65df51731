#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace engine {

struct ServerSchema;

/// The channel on which every committed change of an archive's rows is announced on a server.
inline constexpr char changeChannel[] = "roster_change";

/// Another session's committed change of rows of one table, as the server's trigger announces it.
struct RowChange
{
    enum class Kind
    {
        Insert,
        Update,
        Delete
    };
    Kind kind = Kind::Update;
    QString table; ///< lower case, as the server names it
    /// The one row changed; 0 when the statement changed several rows (the table as a whole).
    qint64 rowid = 0;

    bool manyRows() const { return rowid <= 0; }
};

/// Reads a notification's payload ("UPDATE person 42", "DELETE family" for several rows); nothing
/// for a text the trigger does not write.
std::optional<RowChange> parseRowChange(const QString& payload);

/// The server's trigger function and, on each table of `schema`, the statement-level triggers that
/// announce every committed change on changeChannel: one notification per statement and table,
/// naming the row's key where the statement changed one row. The server sends it only when the
/// transaction commits, so a rolled-back change announces nothing.
QString changeNoticeSql(const ServerSchema& schema);

} // namespace engine

Q_DECLARE_METATYPE(engine::RowChange)
