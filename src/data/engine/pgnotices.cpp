#include "data/engine/pgnotices.h"

#include "data/engine/database.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <libpq-fe.h>
// The engine's failures carry SQLite's result codes on every backend (DbError).
#include <sqlite3.h>

namespace engine {

namespace {

DbError noticeFailure(PGconn* conn, PGresult* result, const QString& sql)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return serverFailure(state ? QString::fromLatin1(state) : QStringLiteral("08006"),
                         QString::fromUtf8(PQerrorMessage(conn)).trimmed(), sql);
}

void runCommand(PGconn* conn, const QString& sql, const QList<QByteArray>& parameters = {})
{
    std::vector<const char*> values;
    for (const QByteArray& parameter : parameters) {
        values.push_back(parameter.constData());
    }
    PGresult* result =
        PQexecParams(conn, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const DbError failure = noticeFailure(conn, result, sql);
        PQclear(result);
        throw failure;
    }
    PQclear(result);
}

} // namespace

PgNoticeListener::PgNoticeListener(PGconn* conn, const QStringList& channels, Deliver deliver)
    : m_conn(conn), m_deliver(std::move(deliver))
{
    for (const QString& channel : channels) {
        runCommand(m_conn, QStringLiteral("LISTEN \"%1\"").arg(QString(channel).replace(u'"', QLatin1String("\"\""))));
    }
    // Without an event loop (a command of the administrator's tool) nothing could be delivered.
    QAbstractEventDispatcher* dispatcher =
        QCoreApplication::instance() ? QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread())
                                     : nullptr;
    if (!dispatcher) {
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_conn), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { readSocket(); });
    m_aboutToBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_notifier.get(),
                                      [this] { takeQueued(); });
}

PgNoticeListener::~PgNoticeListener()
{
    QObject::disconnect(m_aboutToBlock);
}

void PgNoticeListener::readSocket()
{
    // A lost connection shows with the next statement, which reports it in the clerk's words.
    if (PQconsumeInput(m_conn) == 0) {
        m_notifier->setEnabled(false);
        return;
    }
    takeQueued();
}

void PgNoticeListener::takeQueued()
{
    QList<ServerNotice> notices;
    const int ownPid = PQbackendPID(m_conn);
    while (PGnotify* notify = PQnotifies(m_conn)) {
        if (notify->be_pid != ownPid) {
            notices.append({QString::fromUtf8(notify->relname), QString::fromUtf8(notify->extra), notify->be_pid});
        }
        PQfreemem(notify);
    }
    // Called also without news: whoever holds notices back (during a transaction) looks again.
    // It may close the connection and end this object: nothing is touched after it.
    const Deliver deliver = m_deliver;
    deliver(notices);
}

void sendNotice(PGconn* conn, const QString& channel, const QString& payload)
{
    runCommand(conn, QStringLiteral("SELECT pg_notify($1, $2)"), {channel.toUtf8(), payload.toUtf8()});
}

} // namespace engine
