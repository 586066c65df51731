// The engine's side of the other sessions on a server archive: listening on the connection and
// handing their notifications on, outside any running transaction.
#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "platform/errorboundary.h"

namespace engine {

void Database::followOtherSessions(const QStringList& channels)
{
    m_followsOthers = true;
    m_noticeChannels = channels;
    if (isOpen()) {
        listenOnConnection();
    }
}

void Database::notify(const QString& channel, const QString& payload)
{
    backend().notify(channel, payload);
}

void Database::listenOnConnection()
{
    if (!m_followsOthers || !m_backend->isServer()) {
        return;
    }
    // The lists then stay as read; the clerk's work goes on.
    ignoreErrors("listening to other sessions", [this] {
        m_backend->listen(QStringList{QString::fromLatin1(changeChannel)} + m_noticeChannels,
                          [this](const QList<ServerNotice>& notices) { receiveNotices(notices); });
    });
}

void Database::receiveNotices(const QList<ServerNotice>& notices)
{
    m_heldNotices += notices;
    // A list read again inside a running transaction would show rows that may yet be rolled back,
    // or fail with it; a handler's own reading may come back here.
    if (m_handingOn || m_heldNotices.isEmpty() || inTransaction()) {
        return;
    }
    m_handingOn = true;
    const quint64 connection = m_connectionNumber;
    while (!m_heldNotices.isEmpty() && isOpen() && m_connectionNumber == connection && !inTransaction()) {
        const ServerNotice notice = m_heldNotices.takeFirst();
        if (notice.channel == QLatin1String(changeChannel)) {
            if (const std::optional<RowChange> change = parseRowChange(notice.payload)) {
                emit rowsChangedElsewhere(*change);
            }
        } else {
            emit noticeReceived(notice.channel, notice.payload, notice.senderPid);
        }
    }
    if (!isOpen() || m_connectionNumber != connection) {
        m_heldNotices.clear(); // they spoke of the connection that has gone
    }
    m_handingOn = false;
}

} // namespace engine
