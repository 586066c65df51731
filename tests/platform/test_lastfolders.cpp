/*
 * Tests lastfolders, which stores one folder per Purpose in the [LastFolders] section of the
 * settings file under the temporary application path. Remembering a file stores its folder,
 * remembering a folder stores it directly, and an empty path leaves the stored entry alone.
 * folder() returns the stored entry only while that directory exists and the caller's fallback
 * otherwise. proposal() moves a suggested file name into the stored folder.
 */
#include "platform/inifile.h"
#include "platform/lastfolders.h"
#include "platform/paths.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using lastfolders::Purpose;

/// The folder each kind of file dialog last went to, read back from roster.ini.
class TestLastFolders : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    // Absolute path of rel inside this test's temporary home.
    QString home(const QString& rel) const { return QDir(m_home->path()).filePath(rel); }

private slots:
    void init()
    {
        // A new temporary folder for each test gives every test an empty settings file and fresh
        // subfolders.
        m_home = std::make_unique<QTemporaryDir>();
        // The settings file is found through paths, so the application path must point at the
        // temporary folder before anything is remembered.
        paths::setAppPath(m_home->path());
        QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("exports/2026")));
        QVERIFY(QDir(m_home->path()).mkpath(QStringLiteral("sources")));
    }

    // The first call runs before anything is stored, so the fallback comes back unchanged.
    void eachPurposeKeepsItsOwnFolderInTheSettings()
    {
        QCOMPARE(lastfolders::folder(Purpose::Statistics, QStringLiteral("/start")), QString("/start"));
        lastfolders::rememberFile(Purpose::Statistics, home("exports/2026/结果.txt")); // not written yet
        lastfolders::rememberFile(Purpose::Import, home("sources/p.csv"));
        lastfolders::rememberFolder(Purpose::Backup, home("exports"));

        QCOMPARE(lastfolders::folder(Purpose::Statistics, QString()), home("exports/2026"));
        QCOMPARE(lastfolders::folder(Purpose::Import, QString()), home("sources"));
        QCOMPARE(lastfolders::folder(Purpose::Backup, QString()), home("exports"));
        // The Import entry is stored under the key "import".
        QCOMPARE(ini::readString(paths::rosterini(), "LastFolders", "import", QString()), home("sources"));
    }

    void aCancelledDialogOrAVanishedFolderFallsBack()
    {
        lastfolders::rememberFile(Purpose::Import, home("sources/p.csv"));
        lastfolders::rememberFile(Purpose::Import, QString()); // cancelled
        QCOMPARE(lastfolders::folder(Purpose::Import, QStringLiteral("/start")), home("sources"));

        QVERIFY(QDir(home("sources")).removeRecursively());
        // The stored folder no longer exists, so the fallback is returned instead.
        QCOMPARE(lastfolders::folder(Purpose::Import, QStringLiteral("/start")), QString("/start"));
    }

    void aSaveProposalMovesIntoTheRememberedFolder()
    {
        const QString proposed = home("reports/数据导入报告.txt");
        // With nothing stored, the proposal is returned unchanged.
        QCOMPARE(lastfolders::proposal(Purpose::Import, proposed), proposed);
        QCOMPARE(lastfolders::proposal(Purpose::Statistics, QStringLiteral("结果")), QString("结果"));

        lastfolders::rememberFile(Purpose::Import, home("sources/p.csv"));
        lastfolders::rememberFile(Purpose::Statistics, home("exports/a.txt"));
        // Only the file name is kept: the folder reports/ is replaced by the remembered sources
        // folder.
        QCOMPARE(lastfolders::proposal(Purpose::Import, proposed), home("sources/数据导入报告.txt"));
        QCOMPARE(lastfolders::proposal(Purpose::Statistics, QStringLiteral("结果")), home("exports/结果"));
    }
};

QTEST_MAIN(TestLastFolders)
#include "test_lastfolders.moc"
