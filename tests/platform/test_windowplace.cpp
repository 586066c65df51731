/*
 * Tests how a window gets its place back. windowplace::onScreen moves and, for sizeable windows,
 * shrinks a kept rectangle so it fits the given work areas. toText and fromText store a rectangle
 * as text and reject damaged text. windowmemory::keepPlace ties a window to a key: hiding it
 * writes its geometry and splitter sizes under [Windows] in the settings file, and restorePlace
 * applies them to a later window registered with the same key.
 */
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/windowmemory.h"
#include "platform/windowplace.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

using windowplace::onScreen;

/// Where a window opens again: its kept place, read back from roster.ini and brought onto a screen.
class TestWindowPlace : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;

    // Most tests need a real screen, so the primary screen's available geometry serves as the area
    // a window must fit into.
    static QRect workArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

private slots:
    // Each test gets a new temporary application folder, so it starts with an empty settings file.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        paths::setAppPath(m_home->path());
    }

    // The expected values follow the two areas given in the test below. For example, a window on a
    // screen that is gone ends in the first area's bottom-right corner: 1280 - 400 = 880 and 860 -
    // 300 = 560.
    void aPlaceOffTheScreensIsBroughtBack_data()
    {
        QTest::addColumn<QRect>("kept");
        QTest::addColumn<bool>("resizable");
        QTest::addColumn<QRect>("shown");
        // A desktop of two screens side by side: 1280 by 900 with a panel of 40 at the bottom,
        // and 1024 by 768 to its right.
        QTest::newRow("inside the first") << QRect(100, 100, 400, 300) << false << QRect(100, 100, 400, 300);
        QTest::newRow("inside the second") << QRect(1400, 50, 400, 300) << true << QRect(1400, 50, 400, 300);
        QTest::newRow("on a screen that is gone") << QRect(5000, 3000, 400, 300) << false << QRect(880, 560, 400, 300);
        // A window placed above the top is moved down to y 32, not to 0.
        QTest::newRow("above the top") << QRect(100, -200, 400, 300) << false << QRect(100, 32, 400, 300);
        QTest::newRow("over the panel") << QRect(100, 700, 400, 300) << false << QRect(100, 560, 400, 300);
        // Only 80 of its 400 pixels lie on the first area, so it moves wholly onto the second
        // area, starting at x 1280.
        QTest::newRow("mostly on the second") << QRect(1200, 100, 400, 300) << false << QRect(1280, 100, 400, 300);
        // The sizeable window is cut down to the first area below the top offset: 32 + 828 = 860.
        QTest::newRow("sizeable, larger than the screen")
            << QRect(-50, 0, 2000, 2000) << true << QRect(0, 32, 1280, 828);
        QTest::newRow("fixed, larger than the screen keeps its size")
            << QRect(-50, 0, 1400, 300) << false << QRect(0, 32, 1400, 300);
    }

    // onScreen takes the rectangle, the work areas and whether the window may be resized.
    void aPlaceOffTheScreensIsBroughtBack()
    {
        QFETCH(QRect, kept);
        QFETCH(bool, resizable);
        QFETCH(QRect, shown);
        const QList<QRect> areas{QRect(0, 0, 1280, 860), QRect(1280, 0, 1024, 768)};
        QCOMPARE(onScreen(kept, areas, resizable), shown);
    }

    void keptTextsRoundTripAndDamagedOnesAreIgnored()
    {
        const QRect place(-20, 35, 640, 480);
        QCOMPARE(windowplace::fromText(windowplace::toText(place)), std::optional<QRect>(place));
        // Rejected texts: empty, too few or too many numbers, a non-number, a zero width and a
        // negative height.
        for (const char* damaged : {"", "1,2,3", "1,2,3,4,5", "a,2,3,4", "1,2,0,4", "1,2,3,-4"}) {
            QVERIFY2(!windowplace::fromText(QString::fromLatin1(damaged)).has_value(), damaged);
        }
    }

    void aWindowOpensWhereItWasHidden()
    {
        QDialog first;
        first.setFixedSize(300, 200);
        windowmemory::keepPlace(first, QStringLiteral("test"));
        // No place has been stored for "test" yet, so restorePlace returns false and leaves the
        // window where it is.
        QVERIFY(!windowmemory::restorePlace(first)); // nothing kept yet: the window places itself
        const QRect place(workArea().topLeft() + QPoint(120, 90), QSize(300, 200));
        first.setGeometry(place);
        first.show();
        // Hiding the window is what writes its geometry to the settings file.
        first.hide();
        QCOMPARE(ini::readString(paths::rosterini(), QStringLiteral("Windows"), QStringLiteral("test"), QString()),
                 windowplace::toText(first.geometry()));

        // The next run's window of the same kind.
        QDialog second;
        second.setFixedSize(300, 200);
        windowmemory::keepPlace(second, QStringLiteral("test"));
        // The second dialog uses the same key, so it gets the geometry the first one stored.
        QVERIFY(windowmemory::restorePlace(second));
        QCOMPARE(second.geometry(), first.geometry());
    }

    // The splitter is matched by its object name "panes", so both dialogs must give it the same
    // name.
    void aWindowKeepsItsPaneSizes()
    {
        QDialog first;
        first.resize(400, 200);
        auto* panes = new QSplitter(&first);
        panes->setObjectName(QStringLiteral("panes"));
        panes->addWidget(new QWidget);
        panes->addWidget(new QWidget);
        panes->setGeometry(0, 0, 400, 200);
        windowmemory::keepPlace(first, QStringLiteral("test"));
        first.show();
        // Sizes are set after show, and the sizes the splitter actually applies are read back for
        // the comparison.
        panes->setSizes({120, 270});
        const QList<int> sizes = panes->sizes();
        first.hide();

        QDialog second;
        second.resize(400, 200);
        auto* again = new QSplitter(&second);
        again->setObjectName(QStringLiteral("panes"));
        again->addWidget(new QWidget);
        again->addWidget(new QWidget);
        again->setGeometry(0, 0, 400, 200);
        // restorePlace is called before show; the expected pane sizes only appear once the dialog
        // is shown.
        windowmemory::keepPlace(second, QStringLiteral("test"));
        QVERIFY(windowmemory::restorePlace(second));
        second.show();
        QCOMPARE(again->sizes(), sizes);
    }

    // The stored place is written straight into the settings file, far to the right of and below
    // the work area.
    void aWindowKeptOffTheScreenOpensOnIt()
    {
        ini::writeString(paths::rosterini(), QStringLiteral("Windows"), QStringLiteral("test"),
                         QStringLiteral("%1,%2,500,400").arg(workArea().right() + 3000).arg(workArea().bottom() + 50));
        QDialog window;
        window.resize(200, 100); // sizeable: it takes its kept size where the screen has room
        windowmemory::keepPlace(window, QStringLiteral("test"));
        QVERIFY(windowmemory::restorePlace(window));
        // The window is brought wholly inside the primary work area.
        QVERIFY2(workArea().contains(window.geometry()), qPrintable(windowplace::toText(window.geometry())));
        // A dialog without a fixed size is sizeable, and 500 by 400 fits the work area, so it
        // keeps its stored size.
        QCOMPARE(window.size(), QSize(500, 400));
    }
};

QTEST_MAIN(TestWindowPlace)
#include "test_windowplace.moc"
