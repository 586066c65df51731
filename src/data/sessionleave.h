#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class ArchiveLock;
class QTimer;
class Tdm;

/// The request to leave on a server archive: an administrator who needs the archive alone asks the
/// other clerks to leave, and each of their programs tells its clerk and ends his session after a
/// delay, his edits stored (or, where storing fails, cancelled) first.
class SessionLeave : public QObject
{
    Q_OBJECT

public:
    /// The channel the request travels on, beside the changes of rows.
    static constexpr char channel[] = "roster_leave";
    /// How long a clerk asked to leave keeps his session.
    static constexpr std::chrono::milliseconds defaultDelay{60000};

    explicit SessionLeave(Tdm& dm);

    /// Asks every other program on the archive to end its session. Only an administrator may (a guest
    /// is told so and nothing is sent); on a file there is nobody else and nothing is sent. Throws
    /// DbError when the server cannot be reached.
    void askOthersToLeave();
    /// Takes the archive alone for work that needs it (a restore, a repair, an import that clears
    /// it first). Where other clerks hold it, an administrator is asked whether they should be asked
    /// to leave; if so, they are, and the lock is tried again each second, events handled meanwhile,
    /// until they have gone or the delay (with a margin for their programs to close) has passed.
    /// Throws ArchiveInUse, naming who is still there, when the archive cannot be had.
    std::unique_ptr<ArchiveLock> takeArchiveAlone();
    /// The time between the request and the end of the session.
    void setDelay(std::chrono::milliseconds delay) { m_delay = delay; }
    std::chrono::milliseconds delay() const { return m_delay; }
    /// A request came and the session is about to end.
    bool isLeaving() const;

signals:
    /// Another clerk (`byUser`, the login that asked) asked this one to leave: the session ends in
    /// `seconds` seconds. The program tells its clerk.
    void leaveRequested(const QString& byUser, int seconds);
    /// The session has ended at another clerk's request: edits stored or cancelled, the connection
    /// closed. The program closes.
    void sessionEnded();

private:
    void receive(const QString& noticeChannel, const QString& byUser, int senderPid);
    void endSession();

    Tdm& m_dm;
    QTimer* m_timer;
    std::chrono::milliseconds m_delay = defaultDelay;
};
