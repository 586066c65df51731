// The throw-away PostgreSQL server of the tests: how it is configured, that each test's database is its
// own copy of the template, and that the server never outlives the program that started it.
#include "support/pgserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

namespace {

// A process that has ended but waits to be reaped by its new parent counts as ended.
bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray line = stat.readAll();
    const int nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.mid(nameEnd + 2, 1) != "Z";
}

} // namespace

class TestPgServer : public QObject
{
    Q_OBJECT

private slots:
    void serverIsLocalUnsyncedUtf8();
    void eachDatabaseIsACopyOfTheTemplate();
    void serverEndsWithItsProgram_data();
    void serverEndsWithItsProgram();
};

void TestPgServer::serverIsLocalUnsyncedUtf8()
{
    PgServer& server = PgServer::shared();
    const QString settings = server.runSql(
        server.newDatabase(), QStringLiteral("SELECT current_setting('listen_addresses'), "
                                             "current_setting('fsync'), current_setting('server_encoding'), "
                                             "current_setting('lc_collate'), current_user"));
    QCOMPARE(settings.trimmed(), QStringLiteral("|off|UTF8|C.UTF-8|roster"));
}

void TestPgServer::eachDatabaseIsACopyOfTheTemplate()
{
    PgServer& server = PgServer::shared();
    server.runSql(server.templateConnection(), QStringLiteral("CREATE TABLE IF NOT EXISTS shared(a text);"));
    const QString first = server.newDatabase();
    const QString second = server.newDatabase();
    QVERIFY(first != second);
    server.runSql(first, QStringLiteral("INSERT INTO shared VALUES ('张三'); CREATE TABLE own(b bigint);"));
    QCOMPARE(server.runSql(first, QStringLiteral("SELECT a FROM shared")).trimmed(), QStringLiteral("张三"));
    QCOMPARE(server.runSql(second, QStringLiteral("SELECT count(*) FROM shared")).trimmed(), QStringLiteral("0"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, server.runSql(second, QStringLiteral("SELECT * FROM own")));
}

void TestPgServer::serverEndsWithItsProgram_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("normal exit") << QStringLiteral("exit");
    QTest::newRow("crash") << QStringLiteral("abort");
}

// A second program starts its server and ends; its server process and its folder must go with it, at
// once on a normal exit and within seconds after a crash.
void TestPgServer::serverEndsWithItsProgram()
{
    QFETCH(QString, ending);
    QProcess probe;
    probe.start(QStringLiteral(ROSTER_PGPROBE), {ending});
    QVERIFY(probe.waitForFinished(60000));
    const QStringList lines = QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n');
    QVERIFY2(lines.size() >= 2, qPrintable(probe.readAllStandardError()));
    const QString folder = lines.at(0);
    const qint64 pid = lines.at(1).trimmed().toLongLong();
    QVERIFY(folder.contains(QStringLiteral("roster-pg-")));
    QVERIFY(pid > 0);
    if (ending == QStringLiteral("exit")) {
        QCOMPARE(probe.exitCode(), 0);
    } else {
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    }
    QElapsedTimer waited;
    waited.start();
    while ((processRuns(pid) || QDir(folder).exists()) && waited.elapsed() < 20000) {
        QTest::qWait(50);
    }
    QVERIFY2(!processRuns(pid), "the server still runs");
    QVERIFY2(!QDir(folder).exists(), "the server's folder is left");
}

QTEST_GUILESS_MAIN(TestPgServer)
#include "test_pgserver.moc"
