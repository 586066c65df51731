#include "data/archivelock.h"

#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "platform/errors.h"

#include <QDebug>
#include <QSet>

namespace {

/// The one key of every archive: advisory locks belong to a database, so archives in other
/// databases of the same server never meet.
constexpr qint64 archiveKey = 0x526F73746572; // "Roster"

/// The number of the opening of a connection that holds the shared lock, kept on the connection
/// itself: a lock taken twice would have to be given up twice.
const char* const sharedOpening = "archiveLockSharedOpening";

/// The archives on which this process works alone, by connection string and login: its own
/// connections come in meanwhile without a shared lock, which its exclusive one would refuse.
QSet<QString>& aloneHere()
{
    static QSet<QString> servers;
    return servers;
}

QString aloneKey(const QString& server, const QString& user)
{
    return server + u'\n' + user;
}

/// Runs one of the advisory lock functions with the archive's key; true where it says so.
bool lockCall(engine::Database& db, const QString& function)
{
    const auto stmt =
        db.backend().prepare(QStringLiteral("SELECT CASE WHEN %1(?1::bigint) THEN 1 ELSE 0 END").arg(function));
    stmt->bind(1, archiveKey);
    return stmt->step() && stmt->int64(0) == 1;
}

/// The logins of the other connections to this database that hold the archive's lock, in
/// either mode, each once.
QStringList otherHolders(engine::Database& db)
{
    const auto stmt = db.backend().prepare(
        QStringLiteral("SELECT DISTINCT a.usename::text FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                       "WHERE l.locktype = 'advisory' AND l.granted AND l.pid <> pg_backend_pid() "
                       "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                       "AND l.objsubid = 1 AND l.classid::bigint = (?1::bigint >> 32) "
                       "AND l.objid::bigint = (?1::bigint & 4294967295) ORDER BY 1"));
    stmt->bind(1, archiveKey);
    QStringList logins;
    while (stmt->step()) {
        logins << stmt->value(0).toString();
    }
    return logins;
}

bool holdsShared(const engine::Database& db)
{
    return db.property(sharedOpening).toULongLong() == db.connectionNumber();
}

} // namespace

ArchiveInUse::ArchiveInUse()
    : LockHeld(Message{QStringLiteral("档案正由其他用户单独使用（恢复、修复、清空后导入或升级），请稍后再试！")})
{
}

ArchiveInUse::ArchiveInUse(const QStringList& logins)
    : LockHeld(Message{QStringLiteral("以下用户正在使用档案：%1\n这项操作需要单独使用档案，请他们退出程序后再试！")
                           .arg(logins.join(QStringLiteral("、")))}),
      m_logins(logins)
{
}

void ArchiveLock::share(engine::Database& db)
{
    if (!db.isOpen() || !db.isServer() || aloneHere().contains(aloneKey(db.server(), db.serverUser())) ||
        holdsShared(db)) {
        return;
    }
    if (!lockCall(db, QStringLiteral("pg_try_advisory_lock_shared"))) {
        throw ArchiveInUse();
    }
    db.setProperty(sharedOpening, QVariant::fromValue(db.connectionNumber()));
}

ArchiveLock::ArchiveLock(engine::Database& db) : m_db(&db)
{
    if (db.isServer()) {
        takeAlone(db.server(), db.serverUser(), db.serverPassword());
    }
}

ArchiveLock::ArchiveLock(const QString& server)
{
    if (!server.isEmpty()) {
        takeAlone(server, {}, {});
    }
}

void ArchiveLock::takeAlone(const QString& server, const QString& user, const QString& password)
{
    // An outer ArchiveLock of this process holds the archive already.
    if (aloneHere().contains(aloneKey(server, user))) {
        return;
    }
    auto alone = std::make_unique<engine::Database>();
    alone->setServer(server);
    // The clerk's own login: his password is in memory only, not in the connection string.
    alone->setServerLogin(user, password);
    alone->open();
    if (m_db && m_db->isOpen() && holdsShared(*m_db)) {
        lockCall(*m_db, QStringLiteral("pg_advisory_unlock_shared"));
        m_db->setProperty(sharedOpening, QVariant());
    }
    if (!lockCall(*alone, QStringLiteral("pg_try_advisory_lock"))) {
        const QStringList others = otherHolders(*alone);
        alone.reset();
        if (m_db) {
            share(*m_db);
        }
        if (others.isEmpty()) {
            // Whoever refused has left since: said as a lock held alone, to be tried again.
            throw ArchiveInUse();
        }
        throw ArchiveInUse(others);
    }
    m_alone = std::move(alone);
    aloneHere().insert(aloneKey(server, user));
}

ArchiveLock::~ArchiveLock()
{
    if (!m_alone) {
        return;
    }
    aloneHere().remove(aloneKey(m_alone->server(), m_alone->serverUser()));
    // Given up before the session closes: the server ends a session after its client has gone,
    // and the shared lock below would meet the exclusive one still held.
    try {
        lockCall(*m_alone, QStringLiteral("pg_advisory_unlock"));
    } catch (const std::exception& e) {
        qWarning().noquote() << exceptionText(e); // the closing below gives it up as well
    }
    m_alone.reset();
    if (!m_db) {
        return;
    }
    try {
        share(*m_db);
    } catch (const std::exception& e) {
        // Someone took the archive alone in the moment between: this connection works on
        // without the shared lock until it opens again.
        qWarning().noquote() << exceptionText(e);
    }
}
