#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/gridwidths.h"
#include "platform/fontscale.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTest>

namespace {

const char* const kPersons = "INSERT INTO person(ID,name,birth,ismarry,duty) VALUES"
                             " ('A1','王建华','1968-05-12','已婚','总经理助理'),"
                             " ('A2','李娜','1975-11-30','未婚','部门经理');";

/// The room a grid's cell leaves for its text.
int textRoom(const QAbstractItemView& view, int columnWidth)
{
    return columnWidth - 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1);
}

QFont fontOfPixels(int pixels)
{
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixels);
    return font;
}

} // namespace

/// Column widths given in pixels of the design font (宋体 9 pt, ideographs 12 pixels wide) hold, at
/// the user's font, what they held at the design's; a double click on a heading's edge fits a column.
class TestGridWidths : public QObject
{
    Q_OBJECT

    std::unique_ptr<testdb::TempFile> m_file;
    std::unique_ptr<engine::Database> m_db;
    std::unique_ptr<engine::Query> m_query;
    ScriptedInteraction m_ui;

private slots:
    void init()
    {
        m_file = std::make_unique<testdb::TempFile>(QString::fromUtf8(kPersons));
        m_db = std::make_unique<engine::Database>();
        m_db->setFileName(m_file->path());
        m_query = std::make_unique<engine::Query>(m_db.get());
        m_query->setSql({"SELECT * FROM person ORDER BY ID"});
        m_query->open();
    }

    void cleanup()
    {
        m_query.reset();
        m_db.reset();
        m_file.reset();
    }

    void scaledWidths()
    {
        QCOMPARE(fontscale::scaledWidth(60, 1.0, 6), 66);
        QCOMPARE(fontscale::scaledWidth(60, 1.5, 6), 96);
        QCOMPARE(fontscale::scaledWidth(28, 1.33, 0), 38); // rounded up: a pixel short cuts a glyph
    }

    void gridColumnsHoldWhatTheDesignHeld_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("12-pixel font (9 pt at 96 dpi)") << 12;
        QTest::newRow("16-pixel font (12 pt at 96 dpi)") << 16;
        QTest::newRow("24-pixel font (9 pt at 192 dpi)") << 24;
    }

    void gridColumnsHoldWhatTheDesignHeld()
    {
        QFETCH(int, pixels);
        // The grid takes the font of the window it is made in.
        QWidget parent;
        parent.setFont(fontOfPixels(pixels));
        DataGrid shown(m_ui, m_query.get(),
                       {{"birth", "出生日期", 60}, {"ismarry", "婚否", 28}, {"duty", "职务", 40}, {"name", "姓名", 50}},
                       &parent);
        const QFontMetricsF metrics(shown.font());
        // The design held a date in 60 (ten half-width characters), two ideographs in 28, three in 40.
        const struct
        {
            int column;
            QString text;
        } held[] = {{0, "1968-05-12"}, {0, "出生日期"}, {1, "已婚"}, {2, "总经理"}, {3, "王建华"}};
        for (const auto& value : held) {
            QVERIFY2(metrics.horizontalAdvance(value.text) <= textRoom(shown, shown.columnWidth(value.column)),
                     qPrintable(QStringLiteral("%1 in %2").arg(value.text).arg(shown.columnWidth(value.column))));
        }
        // A larger font gives wider columns, in proportion.
        const double scale = fontscale::designScale(shown.font());
        QVERIFY(scale >= pixels / 12.0 - 0.01);
        QCOMPARE(shown.columnWidth(0), gridwidths::designed(shown, 60));
        QVERIFY(shown.columnWidth(0) >= 60 * pixels / 12);
    }

    void doubleClickOnAHeadingEdgeFitsTheColumn()
    {
        DataGrid grid(m_ui, m_query.get(), {{"duty", "职务", 20}, {"name", "姓名", 50}});
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView* header = grid.horizontalHeader();
        const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(edge, header->height() / 2));
        const QFontMetricsF metrics(grid.font());
        QVERIFY2(metrics.horizontalAdvance(QStringLiteral("总经理助理")) <= textRoom(grid, grid.columnWidth(0)),
                 qPrintable(QString::number(grid.columnWidth(0))));
    }
};

QTEST_MAIN(TestGridWidths)
#include "test_gridwidths.moc"
