#include "data/sessionleave.h"

#include "data/archivelock.h"
#include "data/dmunit.h"
#include "data/engine/serverlogins.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

SessionLeave::SessionLeave(Tdm& dm) : QObject(&dm), m_dm(dm), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SessionLeave::endSession);
    connect(dm.db, &engine::Database::noticeReceived, this, &SessionLeave::receive);
}

void SessionLeave::askOthersToLeave()
{
    if (m_dm.refusesGuest() || !m_dm.db->isServer()) {
        return;
    }
    m_dm.db->ensureOpen();
    m_dm.db->notify(QString::fromLatin1(channel), m_dm.loginuser);
}

std::unique_ptr<ArchiveLock> SessionLeave::takeArchiveAlone()
{
    try {
        return std::make_unique<ArchiveLock>(*m_dm.db);
    } catch (const ArchiveInUse& refusal) {
        const int seconds = int(std::chrono::ceil<std::chrono::seconds>(m_delay).count());
        if (refusal.logins().isEmpty() || m_dm.isGuest() ||
            !m_dm.ui().AskYesNo(QStringLiteral("以下用户正在使用档案：%1\n\n是否请他们退出？他们的程序会提示他们，"
                                               "并在 %2 秒后保存修改、关闭。")
                                    .arg(refusal.logins().join(QStringLiteral("、")))
                                    .arg(seconds))) {
            throw;
        }
    }
    askOthersToLeave();
    // Their programs close after the delay; a few seconds more let the server see them gone.
    const QDeadlineTimer deadline(m_delay + std::chrono::seconds(10));
    for (;;) {
        QEventLoop pause;
        QTimer::singleShot(std::chrono::seconds(1), &pause, &QEventLoop::quit);
        pause.exec();
        try {
            return std::make_unique<ArchiveLock>(*m_dm.db);
        } catch (const ArchiveInUse&) {
            if (deadline.hasExpired()) {
                throw;
            }
        }
    }
}

bool SessionLeave::isLeaving() const
{
    return m_timer->isActive();
}

void SessionLeave::receive(const QString& noticeChannel, const QString& byUser, int senderPid)
{
    // A second request while the first runs changes nothing: the session ends once.
    if (noticeChannel != QLatin1String(channel) || m_timer->isActive()) {
        return;
    }
    // Any login may send on the channel with a program of its own; only an administrator's
    // session sends the clerks away.
    bool fromAdministrator = false;
    ignoreErrors("checking a request to leave",
                 [&] { fromAdministrator = engine::isAdministratorSession(*m_dm.db, senderPid); });
    if (!fromAdministrator) {
        return;
    }
    m_timer->start(m_delay);
    emit leaveRequested(byUser, int(std::chrono::ceil<std::chrono::seconds>(m_delay).count()));
}

void SessionLeave::endSession()
{
    // What the clerk typed is stored where it can be; a row the archive refuses is cancelled, so
    // that nothing half-typed is left when the session ends.
    for (engine::Dataset* dataset : m_dm.findChildren<engine::Dataset*>()) {
        if (dataset->state() != engine::DatasetState::Edit && dataset->state() != engine::DatasetState::Insert) {
            continue;
        }
        if (!ignoreErrors("storing an edit before leaving", [dataset] { dataset->checkBrowseMode(); })) {
            ignoreErrors("cancelling an edit before leaving", [dataset] { dataset->cancel(); });
        }
    }
    // The windows' own edits and queries end as before a change of the archive.
    emit m_dm.databaseChanging();
    m_dm.db->close();
    emit sessionEnded();
}
