#pragma once

#include "data/engine/backend.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

typedef struct pg_conn PGconn;

namespace engine {

/// Listens on a server connection without a thread: a socket notifier on libpq's socket reads what
/// arrives (PQconsumeInput) and hands other sessions' notifications over (PQnotifies), leaving out
/// the connection's own (the sender's backend pid is this one's). Notifications that libpq read
/// while a statement waited for its result lie in its queue without the socket stirring again:
/// the queue is looked at each time the event loop is about to wait.
class PgNoticeListener
{
public:
    using Deliver = std::function<void(const QList<ServerNotice>&)>;

    /// Sends LISTEN for each channel; throws DbError. `conn` must outlive this object.
    PgNoticeListener(PGconn* conn, const QStringList& channels, Deliver deliver);
    ~PgNoticeListener();
    PgNoticeListener(const PgNoticeListener&) = delete;
    PgNoticeListener& operator=(const PgNoticeListener&) = delete;

private:
    void readSocket();
    void takeQueued();

    PGconn* m_conn;
    Deliver m_deliver;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QMetaObject::Connection m_aboutToBlock;
};

/// pg_notify(channel, payload) on `conn`: sent when its running transaction commits. Throws DbError.
void sendNotice(PGconn* conn, const QString& channel, const QString& payload);

} // namespace engine
