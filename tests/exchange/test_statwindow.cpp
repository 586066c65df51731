/*
 * Drives the TfrmStat window through its widgets inside a TestContext whose database file is
 * pointed at a fresh StatsHome copy. ScriptedInteraction stands in for the user: it records the
 * messages shown and the paths proposed, and answers file choosers with queued choices. init
 * builds the home and the context, then presents the window before each test; cleanup tears them
 * down afterwards. click selects a list entry and emits itemClicked, as a mouse click would. Tests
 * change the ini file and then hide and show the window to make it refill its list.
 */
#include "data/dmunit.h"
#include "dataaware/gridwidths.h"
#include "exchange/tfrmstat.h"
#include "platform/inifile.h"
#include "statshome.h"
#include "support/fullfilesystem.h"
#include "support/scriptedinteraction.h"
#include "support/statview.h"
#include "support/testcontext.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

/// The statistics window over a shipped installation: the list, a run, its failures, saving and
/// the chart page.
class TestStatWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsTheListAndRunsAClickedStatistic();
    void everySampleShowsRows();
    void missingFileKeepsThePreviousResult();
    void failedRunEmptiesTheGrid();
    void savesEveryRowAsTheChosenType();
    void showingAgainRefillsTheList();
    void escapeHidesTheWindow();
    void chartSavesAsPicture();
    void savingOnAFullDiskSaysSoAndKeepsTheOldFiles();

private:
    void click(const QString& name);

    std::unique_ptr<StatsHome> m_home;
    std::unique_ptr<TestContext> m_context;
    // m_db and m_window point into m_context and are valid only from init until cleanup resets it.
    engine::Database* m_db = nullptr;
    TfrmStat* m_window = nullptr;
};

void TestStatWindow::init()
{
    m_home = std::make_unique<StatsHome>();
    m_context = std::make_unique<TestContext>();
    m_db = m_context->dm.db;
    // The file name is set before the window is presented, so every run in the test reads the home
    // copy.
    m_db->setFileName(m_home->db.path());
    m_window = &m_context->context.statWindow();
    m_window->present();
}

void TestStatWindow::cleanup()
{
    // The context holding the window and the database goes first, before the StatsHome whose files
    // it uses.
    m_context.reset();
    m_home.reset();
}

void TestStatWindow::click(const QString& name)
{
    // Exactly one entry must match, so a duplicated or missing name fails here rather than
    // clicking the wrong statistic.
    const auto items = widgets(*m_window).ListBox1->findItems(name, Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    widgets(*m_window).ListBox1->setCurrentItem(items.first());
    emit widgets(*m_window).ListBox1->itemClicked(items.first());
}

void TestStatWindow::showsTheListAndRunsAClickedStatistic()
{
    TfrmStat& w = *m_window;
    // Before any run, the window has its designed size, shows its prompt, lists one entry per ini
    // key, keeps ToolButton1 and ToolButton2 disabled, and uses the designed row height.
    QCOMPARE(w.size(), QSize(TfrmStat::DesignWidth, TfrmStat::DesignHeight));
    QCOMPARE(widgets(w).StatusPanel->text(), QStringLiteral("单击左边的统计模板系统便开始自动统计"));
    QCOMPARE(widgets(w).ListBox1->count(), ini::sectionKeys(paths::sysinifile(), QStringLiteral("statistic")).size());
    QVERIFY(!widgets(w).ToolButton1->isEnabled());
    QVERIFY(!widgets(w).ToolButton2->isEnabled());
    QCOMPARE(widgets(w).ListBox1->visualItemRect(widgets(w).ListBox1->item(0)).height(), TfrmStat::RowHeight);

    click(QStringLiteral("按部门统计人数"));
    QVERIFY(widgets(w).ToolButton1->isEnabled());
    QVERIFY(widgets(w).ToolButton2->isEnabled());
    QCOMPARE(widgets(w).StatusPanel->text(), QStringLiteral("按部门统计人数 统计完毕"));
    QAbstractItemModel* model = widgets(w).DBGridEh1->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("部门"));
    QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("人数"));
    // One grid row is expected per distinct department among persons with status 1.
    QCOMPARE(model->rowCount(),
             int(m_db->selectValue(QStringLiteral("SELECT Count(*) FROM (SELECT DISTINCT dept FROM person "
                                                  "WHERE status = 1)"))
                     .toInt()));
    QCOMPARE(widgets(w).DBGridEh1->columnWidth(0), gridwidths::designed(*widgets(w).DBGridEh1, TfrmStat::ColumnWidth));
    QCOMPARE(widgets(w).DBGridEh1->columnWidth(1), gridwidths::designed(*widgets(w).DBGridEh1, TfrmStat::ColumnWidth));
    // The headcount by department is a chart; a list of persons is not.
    QVERIFY(widgets(w).PageControl1->isTabEnabled(1));
    click(QStringLiteral("离职人员名单"));
    QVERIFY(!widgets(w).PageControl1->isTabEnabled(1));
    // ToolButton3 hides the window rather than leaving it visible.
    widgets(w).ToolButton3->trigger();
    QVERIFY(!w.isVisible());
}

void TestStatWindow::everySampleShowsRows()
{
    m_home->addRetirementNextYear();
    ScriptedInteraction& ui = m_context->ui;
    for (int i = 0; i < widgets(*m_window).ListBox1->count(); ++i) {
        const QString name = widgets(*m_window).ListBox1->item(i)->text();
        click(name);
        // Any message shown during a run fails the test, and its text is reported alongside the
        // statistic's name.
        QVERIFY2(ui.shown.isEmpty(), qPrintable(name + u' ' + ui.texts().join(u' ')));
        QVERIFY2(widgets(*m_window).DBGridEh1->model()->rowCount() > 0, qPrintable(name));
    }
}

void TestStatWindow::missingFileKeepsThePreviousResult()
{
    ScriptedInteraction& ui = m_context->ui;
    ini::writeString(paths::sysinifile(), QStringLiteral("statistic"), QStringLiteral("缺文件"),
                     QStringLiteral("nofile.sql"));
    // Hiding and showing the window makes it reread the ini file, so the new entry appears in the
    // list.
    m_window->hide();
    m_window->show();
    click(QStringLiteral("按性别统计人数"));
    const int rows = widgets(*m_window).DBGridEh1->model()->rowCount();
    QVERIFY(rows > 0);
    click(QStringLiteral("缺文件"));
    // A missing file gives a single information message naming the SQL folder plus the file, the
    // grid keeps the previous rows, and the status line still reports the run as finished.
    QCOMPARE(ui.texts(),
             QStringList{QStringLiteral("统计文件") + paths::sqlpath() + QStringLiteral("nofile.sql不存在！")});
    QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Information);
    QCOMPARE(widgets(*m_window).DBGridEh1->model()->rowCount(), rows);
    QCOMPARE(widgets(*m_window).StatusPanel->text(), QStringLiteral("缺文件 统计完毕"));
}

void TestStatWindow::failedRunEmptiesTheGrid()
{
    ScriptedInteraction& ui = m_context->ui;
    // The DELETE receives A001 through %param1. The final check confirms that the refused run left
    // that person in the table.
    m_home->writeText(QStringLiteral("data/sql/bad.sql"), QStringLiteral("DELETE FROM person WHERE ID = \"%param1\""));
    ini::writeString(paths::sysinifile(), QStringLiteral("statistic"), QStringLiteral("删除"),
                     QStringLiteral("bad.sql(A001)"));
    m_window->hide();
    m_window->show();
    click(QStringLiteral("按性别统计人数"));
    click(QStringLiteral("删除"));
    QCOMPARE(ui.texts(), QStringList{QStringLiteral("统计出错！")});
    QCOMPARE(ui.shown.first().kind, ScriptedInteraction::Kind::Error);
    // After the error, the grid has no rows or columns and saving is disabled.
    QCOMPARE(widgets(*m_window).DBGridEh1->model()->rowCount(), 0);
    QCOMPARE(widgets(*m_window).DBGridEh1->model()->columnCount(), 0);
    QVERIFY(!widgets(*m_window).ToolButton2->isEnabled());
    QCOMPARE(widgets(*m_window).StatusPanel->text(), QStringLiteral("删除 统计完毕"));
    QCOMPARE(m_db->selectValue(QStringLiteral("SELECT Count(*) FROM person WHERE ID = 'A001'")).toInt(), 1);
}

void TestStatWindow::savesEveryRowAsTheChosenType()
{
    ScriptedInteraction& ui = m_context->ui;
    click(QStringLiteral("按部门统计人数"));
    const QString base = QDir(m_home->folder()).filePath(QStringLiteral("结果"));
    // choose queues the answer for the next file chooser. saveTypes = {1} picks the second type,
    // which the test expects to append ".csv" to the chosen base name. The proposed name is the
    // statistic's name.
    ui.choose({base});
    ui.saveTypes = {1};
    widgets(*m_window).ToolButton2->trigger();
    QCOMPARE(ui.proposedPaths, QStringList{QStringLiteral("按部门统计人数")});
    QFile csv(base + QStringLiteral(".csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The CSV has one line per grid row plus the header.
    QCOMPARE(lines.size(), widgets(*m_window).DBGridEh1->model()->rowCount() + 1);
    // Cancelling writes nothing; the chooser opens where the result went.
    ui.choose({QString()});
    widgets(*m_window).ToolButton2->trigger();
    // Only the earlier ".csv" file matches "结果*", so the cancelled save wrote nothing.
    QCOMPARE(QDir(m_home->folder()).entryList({QStringLiteral("结果*")}, QDir::Files).size(), 1);
    QCOMPARE(ui.proposedPaths.last(), QDir(m_home->folder()).filePath(QStringLiteral("按部门统计人数")));
}

void TestStatWindow::showingAgainRefillsTheList()
{
    ScriptedInteraction& ui = m_context->ui;
    click(QStringLiteral("按职称统计人数"));
    ini::writeString(paths::sysinifile(), QStringLiteral("statistic"), QStringLiteral("新统计"),
                     QStringLiteral("sex.sql"));
    m_window->hide();
    m_window->show();
    QVERIFY(!widgets(*m_window).ListBox1->findItems(QStringLiteral("新统计"), Qt::MatchExactly).isEmpty());
    // The refill clears the selection and disables ToolButton1.
    QVERIFY(widgets(*m_window).ListBox1->selectedItems().isEmpty());
    QVERIFY(!widgets(*m_window).ToolButton1->isEnabled());
    // The old result stays; saving proposes the statistic that produced it.
    QVERIFY(widgets(*m_window).ToolButton2->isEnabled());
    ui.choose({QString()});
    widgets(*m_window).ToolButton2->trigger();
    QCOMPARE(ui.proposedPaths, QStringList{QStringLiteral("按职称统计人数")});
}

void TestStatWindow::escapeHidesTheWindow()
{
    click(QStringLiteral("按职称统计人数"));
    QVERIFY(m_window->isVisible());
    // From the list and from the grid: neither keeps the key for itself.
    QTest::keyClick(widgets(*m_window).ListBox1, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
    // present shows the window again, so the grid's key can be tested in the same way.
    m_window->present();
    QTest::keyClick(widgets(*m_window).DBGridEh1, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

void TestStatWindow::chartSavesAsPicture()
{
    ScriptedInteraction& ui = m_context->ui;
    click(QStringLiteral("按部门统计人数"));
    widgets(*m_window).PageControl1->setCurrentIndex(1);
    // Page 1 is the chart page. A pie is chosen before saving, and the saved picture must exist as
    // PNG, larger than 100 by 100 pixels, with no message shown.
    widgets(*m_window).PieButton->click();
    const QString base = QDir(m_home->folder()).filePath(QStringLiteral("图表"));
    ui.choose({base});
    widgets(*m_window).SaveChartButton->click();
    QVERIFY2(ui.texts().isEmpty(), qPrintable(ui.texts().join(u' ')));
    const QImage picture(base + QStringLiteral(".png"));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 100 && picture.height() > 100);
}

void TestStatWindow::savingOnAFullDiskSaysSoAndKeepsTheOldFiles()
{
    FullFileSystem disk;
    if (!disk.mounted()) {
        QSKIP("mounting a small file system is not permitted here");
    }
    ScriptedInteraction& ui = m_context->ui;
    const QString result = disk.folder() + QStringLiteral("结果.csv");
    const QString chart = disk.folder() + QStringLiteral("图表.png");
    // Both targets are written with known bytes before the disk is filled, so the test can check
    // that a failed save leaves them as they were.
    for (const QString& path : {result, chart}) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the earlier file");
    }
    disk.fill();

    click(QStringLiteral("按部门统计人数"));
    ui.choose({result});
    ui.saveTypes = {1};
    widgets(*m_window).ToolButton2->trigger();
    widgets(*m_window).PageControl1->setCurrentIndex(1);
    widgets(*m_window).PieButton->click();
    ui.choose({chart});
    widgets(*m_window).SaveChartButton->click();

    // Each save must show one message that names its path, in the order of the saves, and both
    // files must keep their earlier bytes.
    QCOMPARE(ui.texts().size(), 2);
    QVERIFY2(ui.texts().at(0).contains(result), qPrintable(ui.texts().at(0)));
    QVERIFY2(ui.texts().at(1).contains(chart), qPrintable(ui.texts().at(1)));
    for (const QString& path : {result, chart}) {
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("the earlier file"));
    }
    // The disk must hold just these two files afterwards, with nothing else left beside them.
    QCOMPARE(disk.files(), (QStringList{QStringLiteral("图表.png"), QStringLiteral("结果.csv")}));
}

QTEST_MAIN(TestStatWindow)
#include "test_statwindow.moc"
