#pragma once

#include "data/installationlock.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace engine {
class Database;
}

/// The archive on the server cannot be used now: another clerk works on it alone, or (for work
/// that needs it alone) other clerks are connected, whom the message names by their login. A held
/// lock like the file's installation lock, so roster-cli ends with the same exit code.
class ArchiveInUse : public LockHeld
{
public:
    /// Another program works on the archive alone.
    ArchiveInUse();
    /// `logins` are connected: "以下用户正在使用档案：…".
    explicit ArchiveInUse(const QStringList& logins);

    QStringList logins() const { return m_logins; }

private:
    QStringList m_logins;
};

/// The server archive's advisory lock, which keeps work that needs the archive alone (a restore,
/// a repair, an import that first deletes every person, a schema upgrade) apart from the clerks'
/// everyday work: every program holds it shared on its connection for as long as that connection
/// is open (share), and such work holds it exclusively for the life of an ArchiveLock object.
/// On a file archive it does nothing: the installation lock keeps processes apart there.
///
/// The exclusive lock is held on a connection of its own, not on the one handed in, so that the
/// work may close and open that connection again without letting anyone in; this process's own
/// shared lock is given up meanwhile (PostgreSQL would count it as another clerk's) and taken
/// again at the end, and connections of this process that open during the work take none.
class ArchiveLock
{
public:
    /// Takes the shared lock on the open connection `db` when it is a server's; throws
    /// ArchiveInUse while another program holds the lock exclusively. Set as the connection's
    /// afterConnect, so that every opening takes it again.
    static void share(engine::Database& db);

    /// Takes the exclusive lock of the archive `db` works on (open or not) for this object's life;
    /// throws ArchiveInUse naming the logins of the other connections holding the lock.
    explicit ArchiveLock(engine::Database& db);
    /// The same for the archive on `server` (roster.ini's connection string), where no connection
    /// of the caller's is open yet; an empty one names the file archive and locks nothing.
    explicit ArchiveLock(const QString& server);
    ~ArchiveLock();
    ArchiveLock(const ArchiveLock&) = delete;
    ArchiveLock& operator=(const ArchiveLock&) = delete;

private:
    void takeAlone(const QString& server, const QString& user, const QString& password);

    engine::Database* m_db = nullptr;          ///< the connection whose shared lock is given up meanwhile
    std::unique_ptr<engine::Database> m_alone; ///< holds the exclusive lock; empty on a file archive
};
