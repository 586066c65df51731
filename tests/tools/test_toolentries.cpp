/*
 * Tests the tool-menu entries module against a real file in a fresh temporary folder. Rows are
 * written with save, then read back either as editor rows or as numbered menu items, and started
 * through runEntry with a ScriptedInteraction whose started and opened lists show what a click
 * would do. init gives each test its own folder, so no file carries over between tests. The run
 * tests show that an item is started by its number alone: what it starts depends on the file's
 * content at the time of the click.
 */
#include "platform/inifile.h"
#include "platform/textfile.h"
#include "platform/textstore.h"
#include "support/scriptedinteraction.h"
#include "tools/toolentries.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using toolentries::ToolEntry;
// Registers the row list type so QFETCH can carry it through the data-driven tests below.
Q_DECLARE_METATYPE(QList<ToolEntry>)

class TestToolEntries : public QObject
{
    Q_OBJECT

private:
    // Replaced in init before each test, which drops the previous folder together with its file.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_cfg;

    // Collects each item's caption in order, so a whole menu can be compared against one string
    // list.
    QStringList captionsOf(const QList<toolentries::MenuItem>& items)
    {
        QStringList captions;
        for (const auto& item : items) {
            captions << item.caption;
        }
        return captions;
    }

private slots:
    // The config path points into the new folder, where no file exists until a test saves one.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_cfg = m_dir->filePath("menus.cfg");
    }

    // With no file the menu is empty, but the editor still gets a single default-constructed row
    // to type into.
    void missingFileGivesNoMenuItemsAndOneEmptyRow()
    {
        QVERIFY(toolentries::menuItems(textstore::files(), m_cfg).isEmpty());
        QCOMPARE(toolentries::editorRows(textstore::files(), m_cfg), QList<ToolEntry>{ToolEntry{}});
    }

    // Round-trips three rows holding Chinese text, a quoted parameter and empty fields.
    void savedRowsReadBackAndBecomeMenuItems()
    {
        const QList<ToolEntry> rows{
            {"计算器", "/usr/bin/calc", "-a \"b c\""}, {"", "/tmp/readme.txt", ""}, {"编辑器", "", ""}};
        toolentries::save(textstore::files(), m_cfg, rows);
        // editorRows gives back the rows exactly as saved, blank fields and all.
        QCOMPARE(toolentries::editorRows(textstore::files(), m_cfg), rows);
        const auto items = toolentries::menuItems(textstore::files(), m_cfg);
        // A later row without caption still becomes an item: its number and a full stop.
        QCOMPARE(captionsOf(items), (QStringList{"1.计算器", "2.", "3.编辑器"}));
        // number is the row's 1-based position, 3 for the third row, and is what runEntry takes
        // later.
        QCOMPARE(items.at(2).number, 3);
        // The section name the editor writes, found again by the readers' "itemscount".
        QCOMPARE(textfile::readLines(m_cfg).mid(0, 2), (QStringList{"[Itemscount]", "count=3"}));
    }

    // Three cases whose first row has no caption: a later row that has one, a lone blank row, and
    // no rows at all.
    void emptyFirstCaptionDeletesTheFile_data()
    {
        QTest::addColumn<QList<ToolEntry>>("rows");
        QTest::newRow("later rows with captions") << QList<ToolEntry>{{"", "/bin/a", ""}, {"有标题", "/bin/b", ""}};
        QTest::newRow("one empty row") << QList<ToolEntry>{ToolEntry{}};
        QTest::newRow("no rows") << QList<ToolEntry>{};
    }

    // A file is written first, so the test shows save removing it and not just failing to create
    // it.
    void emptyFirstCaptionDeletesTheFile()
    {
        QFETCH(QList<ToolEntry>, rows);
        toolentries::save(textstore::files(), m_cfg, {{"旧条目", "/bin/old", ""}});
        QVERIFY(QFile::exists(m_cfg));
        toolentries::save(textstore::files(), m_cfg, rows);
        QVERIFY(!QFile::exists(m_cfg));
        QVERIFY(toolentries::menuItems(textstore::files(), m_cfg).isEmpty());
    }

    void savingReplacesEveryOldSection()
    {
        toolentries::save(textstore::files(), m_cfg,
                          {{"a", "/bin/a", "1"}, {"b", "/bin/b", "2"}, {"c", "/bin/c", "3"}});
        toolentries::save(textstore::files(), m_cfg, {{"x", "/bin/x", ""}});
        QCOMPARE(toolentries::editorRows(textstore::files(), m_cfg), (QList<ToolEntry>{{"x", "/bin/x", ""}}));
        QCOMPARE(ini::readString(m_cfg, "2", "caption", "<none>"), QString("<none>"));
    }

    // Removing the only row leaves a fresh row captioned 新条目 instead of an empty list, and index
    // -1 (no current row) changes nothing.
    void removingRows_data()
    {
        QTest::addColumn<QList<ToolEntry>>("rows");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<ToolEntry>>("expected");
        const ToolEntry a{"a", "/bin/a", "1"};
        const ToolEntry b{"b", "/bin/b", "2"};
        const ToolEntry c{"c", "/bin/c", "3"};
        QTest::newRow("only row cleared") << QList<ToolEntry>{a} << 0 << QList<ToolEntry>{{"新条目", "", ""}};
        QTest::newRow("middle row") << QList<ToolEntry>{a, b, c} << 1 << QList<ToolEntry>{a, c};
        QTest::newRow("last row") << QList<ToolEntry>{a, b, c} << 2 << QList<ToolEntry>{a, b};
        QTest::newRow("no current row") << QList<ToolEntry>{a, b} << -1 << QList<ToolEntry>{a, b};
    }

    void removingRows()
    {
        QFETCH(QList<ToolEntry>, rows);
        QFETCH(int, index);
        QFETCH(QList<ToolEntry>, expected);
        toolentries::removeRow(rows, index);
        QCOMPARE(rows, expected);
    }

    void aClickStartsWhatTheFileHoldsNow()
    {
        ScriptedInteraction ui;
        textfile::writeLines(m_cfg, {"[Itemscount]", "count=2", "[1]", "caption=计算器", "filename=/bin/echo",
                                     "param=a \"b c\"", "[2]", "caption=", "filename=/tmp/readme.txt", "param=-x"});
        const auto items = toolentries::menuItems(textstore::files(), m_cfg);
        // The parameter is split like a command line: a "b c" becomes the two arguments a and b c.
        toolentries::runEntry(ui, textstore::files(), m_cfg, items.at(0).number);
        // The editor changes the file during the run; the old item starts what it holds now.
        toolentries::save(textstore::files(), m_cfg, {{"列表", "/bin/ls", "-l"}, {"说明", "/tmp/readme.txt", "-x"}});
        // Item 1 now names /bin/ls, so this second run starts ls with -l and not echo.
        toolentries::runEntry(ui, textstore::files(), m_cfg, items.at(0).number);
        // A document is opened with its program; its parameters are not passed.
        toolentries::runEntry(ui, textstore::files(), m_cfg, items.at(1).number);
        // Only two starts are recorded, echo from the first run and ls from the second; the third
        // run went to opened.
        QCOMPARE(ui.started, (QList<QStringList>{{"/bin/echo", "a", "b c"}, {"/bin/ls", "-l"}}));
        QCOMPARE(ui.opened, QStringList{"/tmp/readme.txt"});
    }

    // Only rows 10 and 100 name real programs, so a lookup that matched section 10 or any section
    // other than 100 would start true or false and not echo.
    void theHundredthEntryStartsItsOwnProgram()
    {
        ScriptedInteraction ui;
        QList<ToolEntry> rows;
        for (int i = 1; i <= 100; ++i) {
            rows.append({QString("工具%1").arg(i),
                         i == 10    ? "/bin/true"
                         : i == 100 ? "/bin/echo"
                                    : "/bin/false",
                         QString::number(i)});
        }
        toolentries::save(textstore::files(), m_cfg, rows);
        const auto items = toolentries::menuItems(textstore::files(), m_cfg);
        QCOMPARE(items.size(), 100);
        // A caption is the number, a full stop and the text, three-digit numbers included.
        QCOMPARE(items.last().caption, QString("100.工具100"));
        toolentries::runEntry(ui, textstore::files(), m_cfg, items.last().number);
        QCOMPARE(ui.started, (QList<QStringList>{{"/bin/echo", "100"}}));
    }

    // A name with no path and no scheme is started with its split parameters, while the address is
    // opened and its parameter dropped.
    void aBareProgramNameIsStartedNotOpenedAsAnAddress()
    {
        ScriptedInteraction ui;
        toolentries::save(textstore::files(), m_cfg,
                          {{"日志", "logargs", "-v \"a b\""}, {"网站", "http://x.cn", "-x"}});
        toolentries::runEntry(ui, textstore::files(), m_cfg, 1);
        toolentries::runEntry(ui, textstore::files(), m_cfg, 2);
        QCOMPARE(ui.started, (QList<QStringList>{{"logargs", "-v", "a b"}}));
        QCOMPARE(ui.opened, QStringList{"http://x.cn"});
    }

    // An empty filename starts nothing despite its parameter, and number 7 of a one-entry file
    // does nothing either.
    void anEntryWithoutFileStartsNothing()
    {
        ScriptedInteraction ui;
        toolentries::save(textstore::files(), m_cfg, {{"空", "", "x"}});
        toolentries::runEntry(ui, textstore::files(), m_cfg, 1);
        toolentries::runEntry(ui, textstore::files(), m_cfg, 7);
        QVERIFY(ui.started.isEmpty());
        QVERIFY(ui.opened.isEmpty());
    }
};

// Creates the application object and runs each private slot as a test.
QTEST_MAIN(TestToolEntries)
#include "test_toolentries.moc"
