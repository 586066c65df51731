#include "pgserver.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString binDir = QStringLiteral("/usr/lib/postgresql/15/bin");
const QString serverUser = QStringLiteral("postgres");
const QString loginRole = QStringLiteral("roster");
const QString port = QStringLiteral("5432");

bool runningAsRoot()
{
    return geteuid() == 0;
}

/// The command that runs `program` as the user the server may run as: ourselves, or `postgres`
/// under root, which initdb and the server refuse.
QStringList asServerUser(const QString& program)
{
    if (runningAsRoot()) {
        return {QStringLiteral("runuser"), QStringLiteral("-u"), serverUser, QStringLiteral("--"),
                binDir + '/' + program};
    }
    return {binDir + '/' + program};
}

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

/// Runs a command to its end in `workDir` and returns its standard output; a failure throws with its
/// error output.
QString runCommand(QStringList command, const QString& workDir, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    const QString program = command.takeFirst();
    process.start(program, command);
    if (!process.waitForStarted()) {
        fail(QStringLiteral("cannot run %1: %2").arg(program, process.errorString()));
    }
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        fail(QStringLiteral("%1 %2 failed: %3")
                 .arg(program, command.join(' '), QString::fromUtf8(process.readAllStandardError())));
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

void handToServerUser(const QString& path)
{
    if (!runningAsRoot()) {
        return;
    }
    const passwd* user = getpwnam(serverUser.toLocal8Bit().constData());
    if (user == nullptr) {
        fail(QStringLiteral("no user %1: the postgresql-15 package makes it").arg(serverUser));
    }
    if (chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) != 0) {
        fail(QStringLiteral("chown %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
}

} // namespace

PgServer& PgServer::shared()
{
    static PgServer server;
    return server;
}

PgServer::PgServer()
{
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/roster-pg-XXXXXX"));
    if (mkdtemp(pattern.data()) == nullptr) {
        fail(QStringLiteral("mkdtemp: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    m_folder = QFile::decodeName(pattern);
    try {
        startWatchdog();
        initCluster();
        startServer();
        runSql(connectionTo(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE roster_template"));
    } catch (...) {
        stopWatchdog();
        throw;
    }
}

PgServer::~PgServer()
{
    stopWatchdog();
}

// Closing this program's end makes the watchdog stop the server and remove the folder; waiting for it
// leaves nothing of the server running after the program.
void PgServer::stopWatchdog()
{
    if (m_watchdogPipe >= 0) {
        close(m_watchdogPipe);
        m_watchdogPipe = -1;
    }
    if (m_watchdog > 0) {
        int status = 0;
        while (waitpid(m_watchdog, &status, 0) < 0 && errno == EINTR) {
        }
        m_watchdog = -1;
    }
}

void PgServer::startWatchdog()
{
    // The pipe's ends are closed in every other child (initdb, the server, a test's own processes),
    // so only this program's end keeps the watchdog waiting.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        fail(QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    // sh -c SCRIPT FOLDER PGCTL...: waits for the end of its input, then stops the server at once
    // and removes the folder; both quietly do nothing where there is nothing.
    QList<QByteArray> args{"/bin/sh", "-c", "cat >/dev/null; \"$@\" -D \"$0/data\" -m immediate -w stop; rm -rf \"$0\"",
                           QFile::encodeName(m_folder)};
    for (const QString& word : asServerUser(QStringLiteral("pg_ctl"))) {
        args << QFile::encodeName(word);
    }
    std::vector<char*> argv;
    for (QByteArray& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int error = posix_spawn(&m_watchdog, "/bin/sh", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[0]);
    if (error != 0) {
        close(ends[1]);
        m_watchdog = -1;
        fail(
            QStringLiteral("cannot start the server's watchdog: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
    }
    m_watchdogPipe = ends[1];
}

void PgServer::initCluster()
{
    QDir(m_folder).mkdir(QStringLiteral("run"));
    handToServerUser(m_folder);
    handToServerUser(m_folder + QStringLiteral("/run"));
    QStringList command = asServerUser(QStringLiteral("initdb"));
    command << QStringLiteral("-D") << m_folder + QStringLiteral("/data") << QStringLiteral("-U") << loginRole
            << QStringLiteral("--auth=trust") << QStringLiteral("-E") << QStringLiteral("UTF8")
            << QStringLiteral("--locale=C.UTF-8") << QStringLiteral("--no-sync");
    runCommand(command, m_folder);
    // The test login stays trusted; every other login (a clerk's) must give its password, so that
    // tests see the server refuse a wrong one. The file keeps its owner: it is rewritten in place.
    QFile hba(m_folder + QStringLiteral("/data/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        hba.write(QStringLiteral("local all %1 trust\nlocal all all scram-sha-256\n").arg(loginRole).toUtf8()) < 0) {
        fail(QStringLiteral("cannot write %1: %2").arg(hba.fileName(), hba.errorString()));
    }
}

void PgServer::startServer()
{
    QStringList command = asServerUser(QStringLiteral("pg_ctl"));
    command << QStringLiteral("-D") << m_folder + QStringLiteral("/data") << QStringLiteral("-w")
            << QStringLiteral("-l") << m_folder + QStringLiteral("/server.log") << QStringLiteral("-o")
            << QStringLiteral("-c listen_addresses='' -c unix_socket_directories='%1/run' -c port=%2 -c fsync=off")
                   .arg(m_folder, port)
            << QStringLiteral("start");
    try {
        runCommand(command, m_folder);
    } catch (const std::runtime_error& e) {
        fail(QString::fromStdString(e.what()) + QStringLiteral("\nserver log:\n") + serverLog());
    }
}

QString PgServer::serverLog() const
{
    QFile log(m_folder + QStringLiteral("/server.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString PgServer::connectionTo(const QString& name) const
{
    return QStringLiteral("host=%1/run port=%2 dbname=%3 user=%4").arg(m_folder, port, name, loginRole);
}

QString PgServer::newDatabase()
{
    const QString name = QStringLiteral("test_%1").arg(++m_databases);
    runSql(connectionTo(QStringLiteral("postgres")),
           QStringLiteral("CREATE DATABASE %1 TEMPLATE roster_template").arg(name));
    return connectionTo(name);
}

QString PgServer::runSql(const QString& conninfo, const QString& sql) const
{
    return runCommand({binDir + QStringLiteral("/psql"), QStringLiteral("-X"), QStringLiteral("-q"),
                       QStringLiteral("-A"), QStringLiteral("-t"), QStringLiteral("-v"),
                       QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-d"), conninfo},
                      m_folder, sql.toUtf8());
}
