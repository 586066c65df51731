/*
 * Tests the ini helpers against a small file that init() rewrites before every test: reads with
 * case-insensitive section and key names, defaults for anything missing, section keys in file
 * order, and writes that change only the line they touch or append what is missing. The helpers
 * reopen the file on every call, so a test can edit it with textfile::writeLines and read the
 * change back at once. The last test checks the installed data file's filter list for repeated
 * keys.
 */
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/textfile.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Full path of settings.ini inside m_dir; the directory lives as long as the test object, so
    // every test reuses the same path.
    QString m_path;

private slots:
    void init()
    {
        // init() runs before each test function, so edits made by one test never reach the next.
        m_path = m_dir.filePath("settings.ini");
        // The old file is removed first, so nothing a previous test wrote can survive.
        QFile::remove(m_path);
        // Thirteen lines: a comment before any section, three sections, and blank separators.
        // writeReplacesOnlyItsLine counts on that number.
        textfile::writeLines(m_path,
                             {"; comment", "[System]", "appTitle = 人事档案", "OEM=0", "Empty=", "", "[FilterItemList]",
                              "部门=dept", "姓名=name", "文化程度=education", "", "[user]", "style=bmpstyle"});
    }

    // Each row names a section and a key and gives the expected result of readString with
    // "<default>" as the fallback.
    void reads_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "System"
                               << "appTitle"
                               << "人事档案";
        QTest::newRow("names ignore case") << "SYSTEM"
                                           << "APPTITLE"
                                           << "人事档案";
        QTest::newRow("zero is a value") << "System"
                                         << "OEM"
                                         << "0";
        QTest::newRow("empty value") << "System"
                                     << "Empty"
                                     << "";
        // A key absent from an existing section gives the caller's default.
        QTest::newRow("missing key") << "System"
                                     << "Version"
                                     << "<default>";
        QTest::newRow("missing section") << "nothing"
                                         << "appTitle"
                                         << "<default>";
        // appTitle exists only under [System]; a lookup in [user] must not find it there.
        QTest::newRow("key of another section") << "user"
                                                << "appTitle"
                                                << "<default>";
    }
    void reads()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ini::readString(m_path, section, key, "<default>"), expected);
    }

    // A file that does not exist is not an error for reading: it gives the default string and an
    // empty key list.
    void missingFileReadsDefaults()
    {
        const QString none = m_dir.filePath("none.ini");
        QCOMPARE(ini::readString(none, "System", "appTitle", "Dossiera"), QString("Dossiera"));
        QVERIFY(ini::sectionKeys(none, "FilterItemList").isEmpty());
    }

    void sectionKeysInFileOrder()
    {
        // The section name is given in lower case and still matches [FilterItemList]; the keys
        // come back as written and in file order.
        QCOMPARE(ini::sectionKeys(m_path, "filteritemlist"), (QStringList{"部门", "姓名", "文化程度"}));
        QVERIFY(ini::sectionKeys(m_path, "export").isEmpty());
    }

    // Section and key are given in other cases than in the file; the existing style line is
    // rewritten rather than a second one being added.
    void writeReplacesOnlyItsLine()
    {
        ini::writeString(m_path, "USER", "Style", "webstyle");
        QCOMPARE(ini::readString(m_path, "user", "style", ""), QString("webstyle"));
        const QStringList lines = textfile::readLines(m_path);
        // Still 13 lines, the same number init() wrote: the value was replaced in place and
        // nothing was appended.
        QCOMPARE(lines.size(), 13);
        QCOMPARE(lines.first(), QString("; comment"));
        // The untouched line keeps its blanks around '=', so only the changed line is rewritten.
        QCOMPARE(lines.at(2), QString("appTitle = 人事档案"));
        QCOMPARE(lines.last(), QString("style=webstyle"));
    }

    void writeAddsKeysAndSections()
    {
        // Version does not exist yet, so it is added to [System]; [background] does not exist, so
        // a new section is created.
        ini::writeString(m_path, "System", "Version", "5.0");
        ini::writeString(m_path, "background", "image", "/tmp/新背景.jpg");
        QCOMPARE(ini::readString(m_path, "System", "Version", ""), QString("5.0"));
        QCOMPARE(ini::readString(m_path, "background", "image", ""), QString("/tmp/新背景.jpg"));
        // The new key comes after the three keys [System] already had.
        QCOMPARE(ini::sectionKeys(m_path, "System"), (QStringList{"appTitle", "OEM", "Empty", "Version"}));

        // Writing to a file that does not exist creates it with the section and the key.
        const QString fresh = m_dir.filePath("fresh.ini");
        ini::writeString(fresh, "itemscount", "count", "2");
        QCOMPARE(ini::readString(fresh, "Itemscount", "COUNT", "0"), QString("2"));
    }

    void nothingIsCached()
    {
        QCOMPARE(ini::readString(m_path, "user", "style", ""), QString("bmpstyle"));
        // The file is replaced behind the helpers' back; the next read must see the new value.
        textfile::writeLines(m_path, {"[user]", "style=changed"});
        QCOMPARE(ini::readString(m_path, "user", "style", ""), QString("changed"));
    }

    // The path is the temporary directory itself, which cannot be written as a file, so
    // writeString must throw FileError.
    void failedWriteRaises() { QVERIFY_THROWS_EXCEPTION(FileError, ini::writeString(m_dir.path(), "a", "b", "c")); }

    // ROSTER_SOURCE_DIR is a compile-time string macro that is joined to the relative path.
    void theInstalledFilterListOffersEachFieldOnce()
    {
        // Read line by line: a repeated key would otherwise hide behind the first one.
        // The source tree keeps it in UTF-8; the assembled installation converts it.
        QFile installed(QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data/sysdata.ini"));
        QVERIFY(installed.open(QIODevice::ReadOnly));
        const QStringList lines = textfile::splitLines(QString::fromUtf8(installed.readAll()));
        QStringList keys;
        bool inside = false;
        for (const QString& line : lines) {
            // Every line starting with '[' ends the current section. Only an exact
            // "[FilterItemList]" after trimming opens the one that is counted.
            if (line.startsWith(u'[')) {
                inside = line.trimmed() == QLatin1String("[FilterItemList]");
            } else if (inside && line.contains(u'=')) {
                keys << line.section(u'=', 0, 0).trimmed();
            }
        }
        QVERIFY(keys.contains(QStringLiteral("工资类别")));
        // Building a QSet drops any duplicates, so equal sizes mean each key appears only once.
        QCOMPARE(keys.size(), QSet<QString>(keys.begin(), keys.end()).size());
    }
};

// The ini and text file helpers need no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestIniFile)
#include "test_inifile.moc"
