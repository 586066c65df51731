// The upgrade of an archive on a server that an older program built: its schema becomes a fresh
// create-db's (tables, columns, indexes, triggers, functions, grants), a verified copy is kept
// first, a second run changes nothing, and it is refused while another clerk is connected.
#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/serverschema.h"
#include "data/engine/serverupgrade.h"
#include "data/schema.h"
#include "data/schemaversion.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/pgserver.h"
#include "support/samplearchive.h"
#include "support/scriptedinteraction.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

/// Everything of the archive's schema that its upgrade must make as create-db does, one sorted
/// line each.
const char* const schemaDescription = R"(
SELECT 'column ' || c.relname || '.' || a.attname || ' ' || format_type(a.atttypid, a.atttypmod)
       || CASE WHEN a.attnotnull THEN ' not null' ELSE '' END
       || coalesce(' default ' || pg_get_expr(d.adbin, d.adrelid), '')
       || coalesce(' titled ' || col_description(c.oid, a.attnum), '')
FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace
LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum
WHERE n.nspname = 'public' AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped
UNION ALL SELECT 'index ' || indexdef FROM pg_indexes WHERE schemaname = 'public'
UNION ALL SELECT 'trigger ' || pg_get_triggerdef(t.oid) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid
JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND NOT t.tgisinternal
UNION ALL SELECT 'function ' || p.oid::regprocedure::text || ' ' || p.prosecdef || ' '
       || coalesce(array_to_string(p.proconfig, ','), '') || ' ' || md5(p.prosrc)
FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname IN ('public', 'jet')
UNION ALL SELECT 'grant ' || table_name || ' ' || grantee || ' ' || privilege_type
FROM information_schema.table_privileges
WHERE table_schema = 'public' AND grantee IN ('roster_admin', 'roster_guest', 'PUBLIC')
UNION ALL SELECT 'column grant ' || table_name || '.' || column_name || ' ' || grantee || ' ' || privilege_type
FROM information_schema.column_privileges
WHERE table_schema = 'public' AND grantee IN ('roster_admin', 'roster_guest', 'PUBLIC')
UNION ALL SELECT 'sequence grant ' || c.relname || ' ' || coalesce(array_to_string(c.relacl, ','), '')
FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' AND c.relkind = 'S'
UNION ALL SELECT 'schema grant ' || nspname || ' ' || coalesce(array_to_string(nspacl, ','), '')
FROM pg_namespace WHERE nspname IN ('public', 'jet')
ORDER BY 1
)";

/// What a program from before several clerks shared an archive left: no row versions, triggers,
/// log, named texts or grants of the roles (a guest could read the file's user table then), a
/// version older than two steps whose columns and index it therefore lacks, and an index gone.
const char* const olderArchive = R"(
DO $$ DECLARE f text; BEGIN
    FOR f IN SELECT p.oid::regprocedure::text FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
             WHERE n.nspname = 'public' AND p.proname LIKE 'roster\_%' LOOP
        EXECUTE 'DROP FUNCTION IF EXISTS ' || f || ' CASCADE';
    END LOOP;
END $$;
DROP TABLE changelog;
DROP TABLE namedtexts;
DO $$ DECLARE t text; BEGIN
    FOR t IN SELECT table_name FROM information_schema.columns
             WHERE table_schema = 'public' AND column_name = 'row_version' LOOP
        EXECUTE format('ALTER TABLE %I DROP COLUMN row_version', t);
    END LOOP;
END $$;
REVOKE ALL ON ALL TABLES IN SCHEMA public FROM roster_admin, roster_guest;
REVOKE ALL ON ALL SEQUENCES IN SCHEMA public FROM roster_admin, roster_guest;
REVOKE ALL ON SCHEMA public, jet FROM roster_admin, roster_guest;
GRANT SELECT ON person, password TO roster_guest;
ALTER TABLE contracts DROP COLUMN probation_end;
ALTER TABLE person DROP COLUMN retirekind, DROP COLUMN retiremonth;
DROP INDEX person_status_id;
UPDATE roster_schema SET version = 1;
)";

/// Another clerk's login (logins belong to the whole test server).
const QString otherClerk = QStringLiteral("李四");
const QString clerkPassword = QStringLiteral("li-4");

QString serverValue(const QString& conninfo, const QString& sql)
{
    return PgServer::shared().runSql(conninfo, sql).trimmed();
}

/// A server archive built by roster-cli create-db with the sample, and an installation whose
/// roster.ini names it.
struct ServerInstallation
{
    ServerInstallation()
    {
        conninfo = newSampleServerArchive();
        QFile ini(home.filePath(QStringLiteral("roster.ini")));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(("[database]\nserver=" + conninfo + "\n").toUtf8()) < 0) {
            throw std::runtime_error("cannot write roster.ini");
        }
    }

    clirun::Result cli(QStringList args) const
    {
        args << QStringLiteral("--home") << home.path();
        return clirun::run(args);
    }

    QString description() const { return serverValue(conninfo, QString::fromLatin1(schemaDescription)); }

    QString conninfo;
    QTemporaryDir home;
};

} // namespace

class TestServerUpgrade : public QObject
{
    Q_OBJECT

private slots:
    void anOlderArchiveGetsTheSchemaOfAFreshOne();
    void theUpgradeIsRefusedWhileAnotherClerkIsConnected();
    void theOwnersUpgradeOfACurrentArchiveGrantsTheRolesWhatThisProgramGives();
    void theProgramUpgradesAnOlderArchiveAtItsOpening();
};

void TestServerUpgrade::anOlderArchiveGetsTheSchemaOfAFreshOne()
{
    const ServerInstallation fresh;
    const ServerInstallation older;
    const QString expected = fresh.description();
    QVERIFY(expected.contains(QStringLiteral("trigger CREATE TRIGGER person_row_version")));
    QVERIFY(expected.contains(QStringLiteral("column contracts.probation_end isodate")));
    // What an administrator's restore needs of the tables he does not own.
    QVERIFY(expected.contains(QStringLiteral("grant person roster_admin TRUNCATE")));
    QVERIFY(
        expected.contains(QRegularExpression(QStringLiteral("sequence grant person_rowid_seq .*roster_admin=wU/"))));
    serverValue(older.conninfo, QString::fromLatin1(olderArchive));
    const int persons = serverValue(older.conninfo, QStringLiteral("SELECT count(*) FROM person")).toInt();
    QVERIFY(persons > 0);
    QVERIFY(older.description() != expected);

    const clirun::Result upgraded = older.cli({QStringLiteral("upgrade")});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    QVERIFY2(upgraded.out.contains(QStringLiteral("从结构版本 1 升级到 %1").arg(schemaversion::current())),
             qPrintable(upgraded.out));
    QCOMPARE(older.description(), expected);
    QCOMPARE(serverValue(older.conninfo, QStringLiteral("SELECT version FROM roster_schema")),
             QString::number(schemaversion::current()));
    // The steps' values came with their columns; the upgrade logged no clerk's change.
    const QString retirement = QStringLiteral("SELECT id, retiremonth FROM person ORDER BY rowid");
    QVERIFY(serverValue(fresh.conninfo, retirement).contains(QRegularExpression(QStringLiteral("\\|\\d{4}-\\d{2}"))));
    QCOMPARE(serverValue(older.conninfo, retirement), serverValue(fresh.conninfo, retirement));
    QCOMPARE(serverValue(older.conninfo, QStringLiteral("SELECT count(*) FROM changelog")), QStringLiteral("0"));

    // The archive as it was is kept in bak/, checked, with every person.
    paths::setAppPath(older.home.path());
    const dbfile::Check kept = dbfile::check(dbfile::beforeServerUpgradeCopy(1));
    QVERIFY2(kept.sound(), qPrintable(kept.problems.join(u'\n')));
    QCOMPARE(kept.persons, qint64(persons));

    // Once more changes nothing, whether by the command or by making the clerk features again.
    const clirun::Result again = older.cli({QStringLiteral("upgrade")});
    QVERIFY2(again.out.contains(QStringLiteral("无需升级")), qPrintable(again.out));
    engine::Database server;
    server.setServer(older.conninfo);
    server.open();
    {
        engine::Transaction transaction(server);
        engine::serverupgrade::addClerkFeatures(server, engine::ServerSchema::fromSqlite(schemaSql()));
        transaction.commit();
    }
    server.close();
    QCOMPARE(older.description(), expected);
}

/// An archive of this version made by an earlier build lacks rights this one gives the roles: the
/// owner's upgrade command, which finds nothing to upgrade, makes the grants again.
void TestServerUpgrade::theOwnersUpgradeOfACurrentArchiveGrantsTheRolesWhatThisProgramGives()
{
    const ServerInstallation archive;
    const QString expected = archive.description();
    serverValue(archive.conninfo, QStringLiteral("REVOKE TRUNCATE ON person, family FROM roster_admin;"
                                                 "REVOKE ALL ON SEQUENCE person_rowid_seq, family_rowid_seq "
                                                 "FROM roster_admin;"));
    QVERIFY(archive.description() != expected);
    const clirun::Result upgraded = archive.cli({QStringLiteral("upgrade")});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
    QVERIFY2(upgraded.out.contains(QStringLiteral("无需升级；两个角色（系统管理员、普通用户）的权限已重新授予")),
             qPrintable(upgraded.out));
    QCOMPARE(archive.description().split(u'\n'), expected.split(u'\n'));
}

void TestServerUpgrade::theUpgradeIsRefusedWhileAnotherClerkIsConnected()
{
    const ServerInstallation older;
    serverValue(older.conninfo, QString::fromLatin1(olderArchive));
    serverValue(older.conninfo, QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = '%1') "
                                               "THEN CREATE ROLE \"%1\" LOGIN PASSWORD '%2'; END IF; END$$")
                                    .arg(otherClerk, clerkPassword));
    const auto refusedBy = [&](engine::Database& clerk) {
        clerk.setServer(older.conninfo);
        clerk.setServerLogin(otherClerk, clerkPassword);
        clerk.open();
        const clirun::Result refused = older.cli({QStringLiteral("upgrade")});
        QCOMPARE(refused.exitCode, 3);
        QVERIFY2(refused.err.contains(QStringLiteral("以下用户正在使用档案：") + otherClerk), qPrintable(refused.err));
        QCOMPARE(serverValue(older.conninfo, QStringLiteral("SELECT version FROM roster_schema")), QStringLiteral("1"));
        clerk.close();
    };
    // A clerk of this program, holding the archive's lock shared.
    engine::Database clerk;
    clerk.afterConnect = &ArchiveLock::share;
    refusedBy(clerk);
    // A clerk of an older program, which takes no lock.
    engine::Database olderProgram;
    refusedBy(olderProgram);

    const clirun::Result upgraded = older.cli({QStringLiteral("upgrade")});
    QVERIFY2(upgraded.exitCode == 0, qPrintable(upgraded.err));
}

void TestServerUpgrade::theProgramUpgradesAnOlderArchiveAtItsOpening()
{
    const ServerInstallation older;
    serverValue(older.conninfo, QString::fromLatin1(olderArchive));
    paths::setAppPath(older.home.path());
    ScriptedInteraction ui;
    Tdm dm{ui};
    dm.personquery->open();
    QVERIFY(dm.personquery->hasRows());
    QCOMPARE(dm.db->schemaVersion(), schemaversion::current());
    QVERIFY(dm.db->hasRowVersions(QStringLiteral("person")));
    QVERIFY(QFileInfo::exists(dbfile::beforeServerUpgradeCopy(1)));
}

QTEST_GUILESS_MAIN(TestServerUpgrade)
#include "test_serverupgrade.moc"
