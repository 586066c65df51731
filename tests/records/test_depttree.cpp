/*
 * Tests the department tree functions: parsing indented lines into a DeptForest, stopping at a
 * level jump, reading and writing dept.txt, turning a picked path into the three name fields, and
 * placing the picker popup inside a work area. The outline helper writes a forest back through
 * depttree::toLines and shows each leading tab as a dot, so a data row can state a whole tree as
 * one string list. Round trips are checked against the exact bytes on disk.
 */
#include "platform/errors.h"
#include "platform/textstore.h"
#include "records/depttree.h"
#include "recordsfixture.h"
#include "support/testfiles.h"

#include <QTest>

using depttree::DeptNames;

namespace {

/// The tree written as its file lines with "." for each level, so a whole tree fits in one cell.
QStringList outline(const DeptForest& tree)
{
    // toLines marks each level with one leading tab, so a node at depth 2 comes back as two dots
    // before its name.
    QStringList lines = depttree::toLines(tree);
    for (QString& line : lines) {
        qsizetype n = 0;
        while (n < line.size() && line.at(n) == u'\t') {
            ++n;
        }
        line = QString(n, u'.') + line.mid(n);
    }
    return lines;
}

} // namespace

class TestDeptTree : public QObject
{
    Q_OBJECT

private slots:
    // Each leading tab or blank counts as one level. A line may go up any number of levels but
    // down only one below the line before.
    void parse_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("tree");
        QTest::newRow("empty") << QStringList() << QStringList();
        QTest::newRow("tabs") << QStringList{"A", "\tA1", "\t\tA11", "B"} << QStringList{"A", ".A1", "..A11", "B"};
        QTest::newRow("blanks read as tabs")
            << QStringList{"A", " A1", "  A11", "B"} << QStringList{"A", ".A1", "..A11", "B"};
        QTest::newRow("tabs and blanks mixed")
            << QStringList{"A", " A1", "\t A11", " \tA12"} << QStringList{"A", ".A1", "..A11", "..A12"};
        QTest::newRow("up several levels") << QStringList{"A", "\tA1", "\t\tA11", "\t\t\tA111", "B", "\tB1"}
                                           << QStringList{"A", ".A1", "..A11", "...A111", "B", ".B1"};
        QTest::newRow("up one of several levels") << QStringList{"A", "\tA1", "\t\tA11", "\t\t\tA111", "\tA2"}
                                                  << QStringList{"A", ".A1", "..A11", "...A111", ".A2"};
        // The first line is taken at the first level whatever its indentation, and the next line
        // is measured against it.
        QTest::newRow("first line indented is first level")
            << QStringList{"\t\tA", "\tA1", "B"} << QStringList{"A", ".A1", "B"};
        QTest::newRow("trailing blanks and inner blanks kept")
            << QStringList{"销售 部 ", "\t华东区  "} << QStringList{"销售 部 ", ".华东区  "};
        // An empty line is an empty first-level name, and a lone tab is an empty child under it.
        QTest::newRow("empty names") << QStringList{"A", "", "\t"} << QStringList{"A", "", "."};
        QTest::newRow("siblings keep order, duplicates too")
            << QStringList{"B", "A", "\tx", "\tx", "A"} << QStringList{"B", "A", ".x", ".x", "A"};
    }
    void parse()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, tree);
        // The forest starts with a node, so each row, the empty one too, shows that parseLines
        // replaces the contents rather than adding to them.
        DeptForest forest{DeptNode{"old", {}}};
        depttree::parseLines(lines, forest);
        QCOMPARE(outline(forest), tree);
    }

    void levelJumpStopsReadingAndKeepsWhatWasRead_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("kept");
        // Each row gives lines with a jump of more than one level, the English text that must
        // close the error message, and the outline kept.
        QTest::newRow("second line two deep")
            << QStringList{"A", "\t\tA11", "B"} << "Invalid level (2) for item \"A11\"" << QStringList{"A"};
        // Four blanks give level 4 right after a level-1 line.
        QTest::newRow("blanks counted") << QStringList{"A", " A1", "    深 处 ", "B"}
                                        << "Invalid level (4) for item \"深 处 \"" << QStringList{"A", ".A1"};
        QTest::newRow("after going up") << QStringList{"A", "\tA1", "B", "\t\tB11"}
                                        << "Invalid level (2) for item \"B11\"" << QStringList{"A", ".A1", "B"};
    }
    void levelJumpStopsReadingAndKeepsWhatWasRead()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, error);
        QFETCH(QStringList, kept);
        DeptForest forest;
        try {
            depttree::parseLines(lines, forest);
            QFAIL("no error for a level jump");
        } catch (const RosterError& e) {
            // The old program's own text stays, in brackets after the Chinese sentence.
            QVERIFY2(e.message().endsWith(QStringLiteral("（%1）").arg(error)), qPrintable(e.message()));
        }
        // Nodes read before the bad line stay in the forest and nothing after it is read, so B in
        // the first row is lost.
        QCOMPARE(outline(forest), kept);
    }

    void fourLineExampleWritesBackTheSameBytes()
    {
        RecordsHome home;
        const QString path = depttree::deptfile();
        QCOMPARE(path, home.data("dept.txt"));
        const QByteArray file("A\r\n\tA1\r\n\t\tA11\r\nB\r\n");
        testfiles::writeBytes(path, file);

        DeptForest tree;
        depttree::readFile(textstore::files(), path, tree);
        QCOMPARE(tree.size(), std::size_t(2));
        QCOMPARE(tree[0].text, QString("A"));
        QCOMPARE(tree[0].children.size(), std::size_t(1));
        QCOMPARE(tree[0].children[0].text, QString("A1"));
        QCOMPARE(tree[0].children[0].children.size(), std::size_t(1));
        QCOMPARE(tree[0].children[0].children[0].text, QString("A11"));
        QCOMPARE(tree[1].text, QString("B"));
        QVERIFY(tree[1].children.empty());

        // Emptying the file first means the comparison shows that writeFile produced every byte.
        testfiles::writeBytes(path, QByteArray());
        depttree::writeFile(textstore::files(), path, tree);
        QCOMPARE(testfiles::readBytes(path), file);
    }

    // A blank indent is read as one level and written back as a tab; the LF becomes CR LF and the
    // last line gains its break.
    void blanksAndGbkAreWrittenBackAsTabs()
    {
        RecordsHome home;
        const QString path = depttree::deptfile();
        testfiles::writeBytes(path,
                              QByteArray("\xCF\xFA\xCA\xDB\xB2\xBF\n \xBB\xAA\xB6\xAB\xC7\xF8")); // 销售部, 华东区
        DeptForest tree;
        depttree::readFile(textstore::files(), path, tree);
        QCOMPARE(depttree::firstLevelNames(tree), QStringList{"销售部"});
        depttree::writeFile(textstore::files(), path, tree);
        QCOMPARE(testfiles::readBytes(path), QByteArray("\xCF\xFA\xCA\xDB\xB2\xBF\r\n\t\xBB\xAA\xB6\xAB\xC7\xF8\r\n"));

        // An empty forest writes a file of zero bytes, with no line break.
        depttree::writeFile(textstore::files(), path, {});
        QCOMPARE(testfiles::readBytes(path), QByteArray());
    }

    void missingFileFailsAndKeepsTheTree()
    {
        RecordsHome home;
        DeptForest tree{DeptNode{"A", {}}};
        // The missing file makes readFile throw before it touches the tree, so A is still there.
        QVERIFY_THROWS_EXCEPTION(FileError, depttree::readFile(textstore::files(), depttree::deptfile(), tree));
        QCOMPARE(outline(tree), QStringList{"A"});
    }

    void pickedNames_data()
    {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<QStringList>("names");
        // A path of one to three names fills dept, dept1 and dept2 in order, with the rest empty.
        // A four-name path gives three empty names.
        QTest::newRow("level 0") << QStringList{"A"} << QStringList{"A", "", ""};
        QTest::newRow("level 1") << QStringList{"A", "A1"} << QStringList{"A", "A1", ""};
        QTest::newRow("level 2") << QStringList{"A", "A1", "A11"} << QStringList{"A", "A1", "A11"};
        QTest::newRow("level 3") << QStringList{"A", "A1", "A11", "A111"} << QStringList{"", "", ""};
    }
    void pickedNames()
    {
        QFETCH(QStringList, path);
        QFETCH(QStringList, names);
        const DeptNames n = depttree::namesForPath(path);
        QCOMPARE((QStringList{n.dept, n.dept1, n.dept2}), names);
    }

    void placement_data()
    {
        QTest::addColumn<QRect>("control");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("placed");
        const QRect screen(0, 0, 1280, 760); // a task bar of 40 below
        // A control 100 by 21 at (x, y): its bottom edge is y + 21.
        QTest::newRow("plain below") << QRect(100, 200, 100, 21) << screen << QRect(100, 222, 217, 257);
        // The picker is shifted left so its right edge meets the area's right edge: 1280 - 217 =
        // 1063.
        QTest::newRow("near the right edge") << QRect(1200, 200, 60, 21) << screen << QRect(1280 - 217, 222, 217, 257);
        // Below, it would end at 622 + 257 = 879, past 760. The 600 pixels above beat the 138
        // below, so the picker ends at the control's top: 600 - 257 = 343.
        QTest::newRow("near the bottom, more room above")
            << QRect(100, 600, 100, 21) << screen << QRect(100, 600 - 257, 217, 257);
        // Starting below at 172, it would end at 429, past 400. The 228 pixels below beat the 150
        // above, so it stays below and shrinks to 400 - 172 = 228 high.
        QTest::newRow("near the bottom, more room below: shrunk")
            << QRect(100, 150, 100, 21) << QRect(0, 0, 1280, 400) << QRect(100, 172, 217, 400 - 172);
        // Below has 400 - 222 = 178 pixels and above has 200, so it goes above; 257 does not fit,
        // so it is cut to 200 high from the top.
        QTest::newRow("above but too little room: shrunk to the top")
            << QRect(100, 200, 100, 21) << QRect(0, 0, 1280, 400) << QRect(100, 0, 217, 200);
        // The picker is narrowed to the 150-wide area and moved to the area's left edge at 10.
        QTest::newRow("work area narrower than the picker")
            << QRect(50, 100, 100, 21) << QRect(10, 0, 150, 760) << QRect(10, 122, 150, 257);
        // The right edge 1280 + 800 = 2080 gives x 1863. Below would pass 600, so the picker sits
        // above at 500 - 257 = 243.
        QTest::newRow("work area not at the origin")
            << QRect(1900, 500, 100, 21) << QRect(1280, 40, 800, 560) << QRect(2080 - 217, 500 - 257, 217, 257);
        // A control left of the area keeps its x of -50; the picker is not pulled right into the
        // area.
        QTest::newRow("left of the work area stays") << QRect(-50, 100, 100, 21) << screen << QRect(-50, 122, 217, 257);
    }
    void placement()
    {
        QFETCH(QRect, control);
        QFETCH(QRect, area);
        QFETCH(QRect, placed);
        QCOMPARE(pickerPlacement(control, QSize(217, 257), area), placed);
    }
};

QTEST_GUILESS_MAIN(TestDeptTree)
#include "test_depttree.moc"
