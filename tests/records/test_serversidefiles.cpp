// What lives beside the program on a server archive: the department tree, the code lists, the tools
// menu and the statistics with their SQL are one set of texts in the database that every clerk reads
// and writes, a migration carries the files there and back, and photos live in the person's row.
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/serverschema.h"
#include "data/engine/servertexts.h"
#include "data/schema.h"
#include "exchange/statistics.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "platform/textstore.h"
#include "records/codelist.h"
#include "records/deptdropform.h"
#include "records/depttree.h"
#include "records/photos.h"
#include "records/setform5.h"
#include "support/clirun.h"
#include "support/deptdropview.h"
#include "support/pgserver.h"
#include "support/setform5view.h"
#include "support/testcontext.h"
#include "support/testdb.h"
#include "support/testfiles.h"
#include "support/widgetlookup.h"
#include "tools/toolentries.h"

#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

/// An installation whose roster.ini puts the archive on a new database of the test server, and an
/// empty data folder: whatever a clerk reads of the side texts can only come from the server.
struct ServerHome
{
    ServerHome()
    {
        conninfo = PgServer::shared().newDatabase();
        engine::createServerArchive(conninfo, schemaSql());
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        paths::setAppPath(dir.path());
        textfile::writeLines(paths::rosterini(), {QStringLiteral("[database]"), QStringLiteral("server=") + conninfo});
    }

    QString serverValue(const QString& sql) const { return PgServer::shared().runSql(conninfo, sql).trimmed(); }
    QStringList dataFiles() const
    {
        return QDir(paths::datapath()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString conninfo;
};

/// A clerk: his own data module and windows, with his own connection to the server.
struct Clerk : TestContext
{
    Clerk()
    {
        dm.loginright = QStringLiteral("admin");
        dm.db->ensureOpen();
    }
};

QByteArray encodedJpeg(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

/// The shipped files of an installation's data folder, written as the installation writes them.
void installSideFiles(const QString& dataFolder)
{
    const QString source = QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data/");
    QDir(dataFolder).mkpath(QStringLiteral("sql"));
    const auto install = [&dataFolder, &source](const QString& name) {
        QFile in(source + name);
        QVERIFY(in.open(QIODevice::ReadOnly));
        textfile::writeLines(dataFolder + name, textfile::splitLines(QString::fromUtf8(in.readAll())));
    };
    for (const QString& name :
         QDir(source).entryList({QStringLiteral("*.txt"), QStringLiteral("*.ini")}, QDir::Files)) {
        install(name);
    }
    for (const QString& name : QDir(source + QStringLiteral("sql")).entryList(QDir::Files)) {
        install(QStringLiteral("sql/") + name);
    }
    toolentries::save(textstore::files(), dataFolder + QStringLiteral("menus.cfg"),
                      {{QStringLiteral("记事本"), QStringLiteral("/usr/bin/true"), QStringLiteral("-x")}});
}

} // namespace

class TestServerSideFiles : public QObject
{
    Q_OBJECT

private slots:
    void aDepartmentAddedByOneClerkIsPickedByTheOther()
    {
        ServerHome home;
        Clerk first;
        Clerk second;
        depttree::writeFile(first.dm.sideTexts(), depttree::deptfile(), {{QStringLiteral("总部"), {}}});
        // The second clerk's picker has read the tree before the first clerk changes it.
        Tdeptdropform& picker = second.context.deptPicker();
        QCOMPARE(picker.firstLevelNames(), QStringList{"总部"});

        Tsetform5 editor(first.context);
        editor.show();
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        widgets(editor).Edit1->setText(QStringLiteral("销售部"));
        widgets(editor).Button1->click();
        widgets(editor).BitBtn3->click();
        QVERIFY(!editor.isVisible());

        QLineEdit control;
        control.show();
        QStringList offered;
        QTimer::singleShot(0, &picker, [&picker, &offered] {
            QTreeWidget* tree = widgets(picker).TreeView1;
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                offered << tree->topLevelItem(i)->text(0);
            }
            tree->setCurrentItem(tree->topLevelItem(tree->topLevelItemCount() - 1));
            tree->topLevelItem(tree->topLevelItemCount() - 1)->setSelected(true);
            widgets(picker).BitBtn1->click();
        });
        const std::optional<depttree::DeptNames> picked = picker.pickdept(&control);
        QCOMPARE(offered, (QStringList{"总部", "销售部"}));
        QVERIFY(picked);
        QCOMPARE(picked->dept, QStringLiteral("销售部"));

        QCOMPARE(home.serverValue(QStringLiteral("SELECT body FROM namedtexts WHERE name = 'dept.txt'")),
                 QStringLiteral("总部\n销售部"));
        QVERIFY(home.dataFiles().isEmpty());
    }

    void codeListsAndTheToolsMenuAreOneTextForEveryClerk()
    {
        ServerHome home;
        Clerk first;
        Clerk second;
        const QString duties = paths::datapath() + QStringLiteral("duty.txt");
        const QString menus = toolentries::menusFile();
        QVERIFY(!codelist::exists(second.dm.sideTexts(), duties));

        codelist::write(first.dm.sideTexts(), duties, {QStringLiteral("经理"), QString(), QStringLiteral("经理")});
        toolentries::save(first.dm.sideTexts(), menus, {{QStringLiteral("日志"), QStringLiteral("logargs"), "-v"}});
        QVERIFY(codelist::exists(second.dm.sideTexts(), duties));
        QCOMPARE(codelist::read(second.dm.sideTexts(), duties), (QStringList{"经理", "", "经理"}));
        QCOMPARE(toolentries::editorRows(second.dm.sideTexts(), menus),
                 (QList<toolentries::ToolEntry>{{QStringLiteral("日志"), QStringLiteral("logargs"), "-v"}}));

        // A change by the second is what the first reads next; an empty list stays one.
        codelist::write(second.dm.sideTexts(), duties, {});
        QCOMPARE(codelist::read(first.dm.sideTexts(), duties), QStringList());
        QVERIFY(codelist::exists(first.dm.sideTexts(), duties));
        toolentries::save(second.dm.sideTexts(), menus, {{QString(), QString(), QString()}});
        QVERIFY(toolentries::menuItems(first.dm.sideTexts(), menus).isEmpty());
        QCOMPARE(home.serverValue(QStringLiteral("SELECT string_agg(name, ',') FROM namedtexts")),
                 QStringLiteral("duty.txt"));

        // Only the data folder's texts are the archive's: nothing else can be written there.
        QVERIFY_THROWS_EXCEPTION(FileError, codelist::write(first.dm.sideTexts(), paths::datapath(), {"x"}));
        QVERIFY_THROWS_EXCEPTION(FileError, first.dm.sideTexts().write(paths::rosterini(), {"x"}));
        QVERIFY(home.dataFiles().isEmpty());
    }

    void aStatisticAndItsSqlAreReadFromTheTable()
    {
        ServerHome home;
        Clerk first;
        Clerk second;
        // The installation's own sysdata.ini names another statistic: the server's definitions win.
        textfile::writeLines(paths::sysinifile(), {QStringLiteral("[statistic]"), QStringLiteral("本地=local.sql")});
        ini::writeString(first.dm.sideTexts(), paths::sysinifile(), QStringLiteral("statistic"),
                         QStringLiteral("按性别"), QStringLiteral("sex.sql(男)"));
        first.dm.sideTexts().write(
            paths::sqlpath() + QStringLiteral("sex.sql"),
            {QStringLiteral("SELECT count(*) AS 人数 FROM person"), QStringLiteral("WHERE sex = '%param1'")});
        first.dm.db->executeScript(QStringLiteral("INSERT INTO person(id, name, sex) VALUES ('A1','甲','男'),"
                                                  "('A2','乙','女'),('A3','丙','男')"));

        const TextStore& texts = second.dm.sideTexts();
        QCOMPARE(stats::statisticNames(texts, paths::sysinifile()), QStringList{"按性别"});
        const stats::Definition definition = stats::parseDefinition(
            stats::definitionValue(texts, paths::sysinifile(), QStringLiteral("按性别")), paths::sqlpath());
        const engine::ResultSet result = stats::run(*second.dm.db, texts, definition);
        QCOMPARE(result.rows.size(), 1);
        QCOMPARE(result.rows[0][0].toLongLong(), 2);

        // A definition whose SQL the table lacks is reported as a missing file, as on a file archive.
        const stats::Definition missing = stats::parseDefinition(QStringLiteral("age.sql"), paths::sqlpath());
        QVERIFY_THROWS_EXCEPTION(stats::MissingStatFile, stats::run(*second.dm.db, texts, missing));
    }

    void migrateCarriesTheSideFilesToTheServerAndBack()
    {
        const testdb::TempFile installation(QString(), true);
        const QString data = installation.folder() + QStringLiteral("/data/");
        installSideFiles(data);
        textfile::writeLines(data + QStringLiteral("dept.txt"), {QStringLiteral("总部"), QStringLiteral("\t办公室")});
        const QString conninfo = PgServer::shared().newDatabase();

        const clirun::Result to = clirun::run({"migrate", "--to", conninfo, "--home", installation.folder()});
        QCOMPARE(to.exitCode, 0);
        const QString names = PgServer::shared().runSql(conninfo, "SELECT name FROM namedtexts ORDER BY name");
        for (const char* name : {"dept.txt", "duty.txt", "folk.txt", "menus.cfg", "sql/sex.sql", "sysdata.ini"}) {
            QVERIFY2(names.split(u'\n').contains(QString::fromUtf8(name)), name);
        }
        // The server's sysdata.ini is the statistics section alone; the rest stays the installation's.
        const QString settings =
            PgServer::shared().runSql(conninfo, "SELECT body FROM namedtexts WHERE name = 'sysdata.ini'");
        QVERIFY(settings.startsWith(QStringLiteral("[statistic]\n")));
        QCOMPARE(settings.count(u'['), 1);

        // An installation on the server with no side files of its own runs the statistics from the table.
        QTemporaryDir serverHome;
        textfile::writeLines(serverHome.filePath(QStringLiteral("roster.ini")),
                             {QStringLiteral("[database]"), QStringLiteral("server=") + conninfo});
        const clirun::Result stat = clirun::run({"stat", "按性别统计人数", "--home", serverHome.path()});
        QCOMPARE(stat.exitCode, 0);
        QVERIFY2(stat.out.contains(QStringLiteral("女")), qPrintable(stat.out + stat.err));

        // Back to a file: the texts become the data folder's files beside it, every other line of
        // the folder's sysdata.ini kept.
        QTemporaryDir back;
        QDir(back.path()).mkpath(QStringLiteral("data"));
        textfile::writeLines(back.filePath(QStringLiteral("data/sysdata.ini")),
                             {QStringLiteral("[System]"), QStringLiteral("photoOnDisk=1"),
                              QStringLiteral("[Statistic]"), QStringLiteral("旧=old.sql")});
        const clirun::Result from =
            clirun::run({"migrate", "--from", conninfo, "--to", back.filePath(QStringLiteral("roster5.dat"))});
        QCOMPARE(from.exitCode, 0);
        for (const char* name : {"dept.txt", "duty.txt", "menus.cfg", "sql/sex.sql"}) {
            QCOMPARE(testfiles::readBytes(back.filePath(QStringLiteral("data/") + QString::fromUtf8(name))),
                     testfiles::readBytes(data + QString::fromUtf8(name)));
        }
        const QString backSettings = back.filePath(QStringLiteral("data/sysdata.ini"));
        QCOMPARE(ini::readString(backSettings, QStringLiteral("System"), QStringLiteral("photoOnDisk"), QString()),
                 QStringLiteral("1"));
        QCOMPARE(ini::sectionKeys(backSettings, QStringLiteral("statistic")),
                 ini::sectionKeys(data + QStringLiteral("sysdata.ini"), QStringLiteral("statistic")));
    }

    void aTextNameLeadingOutOfTheDataFolderIsNeverWritten()
    {
        const QString conninfo = PgServer::shared().newDatabase();
        engine::createServerArchive(conninfo, schemaSql());
        PgServer::shared().runSql(conninfo, "INSERT INTO namedtexts (name, body) VALUES ('../escaped.txt', 'x\n')");
        QTemporaryDir back;
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 dbfile::migrateFromServer(conninfo, back.filePath(QStringLiteral("roster5.dat"))));
        QVERIFY(!QFile::exists(back.filePath(QStringLiteral("escaped.txt"))));
    }

    void aPhotoIsKeptInThePersonsRowOnTheServer()
    {
        ServerHome home;
        Clerk first;
        Clerk second;
        first.dm.db->executeScript(QStringLiteral("INSERT INTO person(id, name, status) VALUES ('P1','甲',1)"));
        const QString chosen = home.dir.filePath(QStringLiteral("photo.jpg"));
        testfiles::writeBytes(chosen, encodedJpeg({640, 480}));

        // The installation asks for photo files; the server archive keeps them in the row instead.
        PersonPhotos photos(first.dm);
        photos.setPhotoOnDisk(true);
        QVERIFY(!photos.photoOnDisk());
        photos.attach();
        first.dm.personquery->open();
        first.ui.choose({chosen});
        photos.choosePhoto();
        first.dm.personquery->post();
        QVERIFY(!QFile::exists(home.dir.filePath(QStringLiteral("photo/P1.jpg"))));

        PersonPhotos seen(second.dm);
        seen.setPhotoOnDisk(true);
        second.dm.personquery->open();
        QCOMPARE(seen.databaseBox()->image().size(), QSize(PersonPhotos::BoxWidth, 80));
        QCOMPARE(home.serverValue(QStringLiteral("SELECT pg_typeof(picture) FROM person WHERE id = 'P1'")),
                 QStringLiteral("bytea"));
        QCOMPARE(second.dm.db->selectValue(QStringLiteral("SELECT picture FROM person WHERE ID = 'P1'")).toByteArray(),
                 photos.databaseBox()->bytes());
    }
};

QTEST_MAIN(TestServerSideFiles)
#include "test_serversidefiles.moc"
