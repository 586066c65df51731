/*
 * Runs the statistics window: a list of statistic names on the left, and tabs for the result grid
 * and its chart on the right. Each non-spontaneous show rereads the names from the data module's
 * side texts and the system ini file. Selecting a name parses its definition, builds the statement
 * text and runs it read-only. The rows are copied into m_result, which ResultModel shows through a
 * pointer and drawChart turns into a bar or pie chart. The result can be written in any resultfile
 * format, and the chart saved as a PNG through an atomic file.
 */
#include "exchange/tfrmstat.h"

#include "data/dmunit.h"
#include "dataaware/gridwidths.h"
#include "desk/windowcontext.h"
#include "exchange/resultfile.h"
#include "exchange/statchart.h"
#include "exchange/statistics.h"
#include "platform/atomicfile.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/lastfolders.h"
#include "platform/paths.h"
#include "platform/screencentre.h"
#include "platform/textstore.h"
#include "platform/windowmemory.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBitmap>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPieSeries>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QValueAxis>

/// The result as the grid shows it: the columns of the query, titled by their names.
class ResultModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model keeps only the pointer, so the pointed-to result must outlive it or be replaced by
    // null first. The reset makes every view re-ask for counts and headers.
    void setResult(const engine::ResultSet* result)
    {
        beginResetModel();
        m_result = result;
        endResetModel();
    }

    // A flat table: any valid parent has no children, and a null result shows zero rows;
    // columnCount follows the same rule.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_result ? 0 : int(m_result->rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() || !m_result ? 0 : int(m_result->columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!m_result || !index.isValid()) {
            return {};
        }
        const QVariant& v = m_result->rows[index.row()].value(index.column());
        if (role == Qt::DisplayRole) {
            // Display text goes through resultfile::cellText with the column's declared type, so
            // the grid formats values as resultfile does.
            return resultfile::cellText(v, m_result->declaredTypes.value(index.column()));
        }
        // Only integer and double values are right-aligned; every other role gets no data.
        if (role == Qt::TextAlignmentRole && (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)) {
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || !m_result) {
            return {};
        }
        // Horizontal headers are the query's column names; vertical headers number rows from 1, so
        // section 0 shows 1.
        return orientation == Qt::Horizontal ? QVariant(m_result->columns.value(section)) : QVariant(section + 1);
    }

private:
    const engine::ResultSet* m_result = nullptr;
};

namespace {

// Prefers a bundled resource (e.g. "chart" looks for ":/icons/chart.png") and otherwise falls back
// to the style's standard icon.
QIcon icon(const QString& name, QStyle::StandardPixmap fallback)
{
    const QString resource = QStringLiteral(":/icons/") + name + QStringLiteral(".png");
    return QFile::exists(resource) ? QIcon(resource) : QApplication::style()->standardIcon(fallback);
}

/// A row of the statistics list: the image at 4 pixels with its top-left colour transparent, the
/// name at image width + 10 and 3 pixels below the row's top.
class StatRowDelegate : public QStyledItemDelegate
{
public:
    StatRowDelegate(const QPixmap& image, QObject* parent) : QStyledItemDelegate(parent), m_image(image)
    {
        const QImage pixels = m_image.toImage();
        if (!pixels.isNull()) {
            // Every pixel with the same colour as the top-left pixel becomes transparent; a null
            // image gets no mask.
            m_image.setMask(QBitmap::fromImage(pixels.createMaskFromColor(pixels.pixel(0, 0))));
        }
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& palette = option.palette;
        // The delegate paints its own background, so the selection highlight comes from here
        // rather than from the base class.
        painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
        painter->drawPixmap(option.rect.left() + 4, option.rect.top(), m_image);
        painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
        // With a 16-pixel image the text box starts 26 pixels from the row's left edge, 3 below
        // its top, and keeps the rest of the width and height.
        const QRect text(option.rect.left() + m_image.width() + 10, option.rect.top() + 3,
                         option.rect.width() - m_image.width() - 10, option.rect.height() - 3);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The width adds the image and its 10-pixel gap to the default text width; the height is
        // always RowHeight, matching the list's uniform item sizes.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + m_image.width() + 10, TfrmStat::RowHeight);
    }

private:
    QPixmap m_image;
};

} // namespace

TfrmStat::TfrmStat(WindowContext& context) : QMainWindow(context.owner()), m_context(context)
{
    setObjectName(QStringLiteral("frmStat"));
    setWindowTitle(QStringLiteral("数据库统计"));
    setWindowFlag(Qt::Window);
    resize(DesignWidth, DesignHeight);
    windowmemory::keepPlace(*this, QStringLiteral("statistics"));

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolButton1 = ToolBar1->addAction(icon(QStringLiteral("chart"), QStyle::SP_MediaPlay), QStringLiteral("统计"), this,
                                      guarded(m_context.ui(), this, &TfrmStat::ListBox1Click));
    ToolButton2 =
        ToolBar1->addAction(icon(QStringLiteral("export"), QStyle::SP_DialogSaveButton), QStringLiteral("保存结果"),
                            this, guarded(m_context.ui(), this, &TfrmStat::ToolButton2Click));
    ToolButton3 =
        ToolBar1->addAction(icon(QStringLiteral("exit"), QStyle::SP_DialogCloseButton), QStringLiteral("关闭"), this,
                            guarded(m_context.ui(), this, &TfrmStat::ToolButton3Click));
    ToolButton1->setObjectName(QStringLiteral("ToolButton1Action"));
    ToolButton2->setObjectName(QStringLiteral("ToolButton2Action"));
    ToolButton3->setObjectName(QStringLiteral("ToolButton3Action"));
    // "统计" waits for a selected row and "保存结果" for a result with columns; the handlers below keep
    // both states up to date.
    ToolButton1->setEnabled(false);
    ToolButton2->setEnabled(false);

    Splitter1 = new QSplitter(this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    ListBox1 = new QListWidget(Splitter1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setUniformItemSizes(true);
    const QPixmap rowImage = icon(QStringLiteral("notepad"), QStyle::SP_FileIcon).pixmap(16, 16);
    ListBox1->setItemDelegate(new StatRowDelegate(rowImage, ListBox1));
    // A click and an activation (Enter or double click) both run the selected statistic.
    connect(ListBox1, &QListWidget::itemClicked, this, guarded(m_context.ui(), this, &TfrmStat::ListBox1Click));
    connect(ListBox1, &QListWidget::itemActivated, this, guarded(m_context.ui(), this, &TfrmStat::ListBox1Click));
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            [this] { ToolButton1->setEnabled(!ListBox1->selectedItems().isEmpty()); });

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh1 = new QTableView(PageControl1);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Grid rows are two pixels taller than the statistic list's rows.
    DBGridEh1->verticalHeader()->setDefaultSectionSize(RowHeight + 2);
    m_model = new ResultModel(this);
    // The model points at the member m_result for the window's whole life; setResult copies new
    // rows into that same object, so the pointer stays valid.
    m_model->setResult(&m_result);
    DBGridEh1->setModel(m_model);
    PageControl1->addTab(DBGridEh1, QStringLiteral("结果"));

    auto* chartPage = new QWidget(PageControl1);
    auto* chartLayout = new QVBoxLayout(chartPage);
    ChartView1 = new QChartView(chartPage);
    ChartView1->setObjectName(QStringLiteral("ChartView1"));
    ChartView1->setRenderHint(QPainter::Antialiasing);
    chartLayout->addWidget(ChartView1, 1);
    auto* buttons = new QHBoxLayout;
    PieButton = new QPushButton(QStringLiteral("饼图"), chartPage);
    PieButton->setObjectName(QStringLiteral("PieButton"));
    PieButton->setCheckable(true);
    SaveChartButton = new QPushButton(QStringLiteral("保存图表..."), chartPage);
    SaveChartButton->setObjectName(QStringLiteral("SaveChartButton"));
    buttons->addWidget(PieButton);
    buttons->addWidget(SaveChartButton);
    buttons->addStretch(1);
    chartLayout->addLayout(buttons);
    connect(PieButton, &QPushButton::toggled, this, guarded(m_context.ui(), this, &TfrmStat::PieButtonClick));
    connect(SaveChartButton, &QPushButton::clicked, this,
            guarded(m_context.ui(), this, &TfrmStat::SaveChartButtonClick));
    PageControl1->addTab(chartPage, QStringLiteral("图表"));
    // The chart tab (index 1) stays disabled until drawChart finds a result it can chart.
    PageControl1->setTabEnabled(1, false);

    Splitter1->addWidget(ListBox1);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(1, 1);
    // The list starts ListWidth wide; the stretch factor gives any extra width to the tabs.
    Splitter1->setSizes({ListWidth, DesignWidth - ListWidth});
    setCentralWidget(Splitter1);

    StatusPanel = new QLabel(QStringLiteral("单击左边的统计模板系统便开始自动统计"), this);
    StatusPanel->setObjectName(QStringLiteral("StatusBar1Panel"));
    statusBar()->addWidget(StatusPanel, 1);
}

TfrmStat::~TfrmStat()
{
    // The base class hides the grid after this class's members are gone: it must not read the result then.
    m_model->setResult(nullptr);
}

void TfrmStat::showEvent(QShowEvent* event)
{
    // Only shows started by code reread the list, so every present() offers fresh names, while a
    // window-system show (such as restoring from minimised) keeps the selection.
    if (!event->spontaneous()) {
        refill();
    }
    QMainWindow::showEvent(event);
}

void TfrmStat::refill()
{
    ListBox1->clear();
    ListBox1->addItems(stats::statisticNames(m_context.dm().sideTexts(), paths::sysinifile()));
    // No row is current or selected after a refill, so nothing runs until the user picks a name.
    ListBox1->setCurrentRow(-1, QItemSelectionModel::Clear);
    ToolButton1->setEnabled(false);
}

void TfrmStat::ListBox1Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    ToolButton1->setEnabled(item && item->isSelected());
    // A current item that is not selected does not run; the button follows the same test.
    if (!item || !item->isSelected()) {
        return;
    }
    const QString name = item->text();
    StatusPanel->setText(name + QStringLiteral(" 统计中……"));
    // repaint() paints at once, so the "统计中" text is visible before the statement runs and holds
    // up the event loop.
    StatusPanel->repaint();
    const stats::Definition definition = stats::parseDefinition(
        stats::definitionValue(m_context.dm().sideTexts(), paths::sysinifile(), name), paths::sqlpath());
    QString text;
    bool missing = false;
    try {
        text = stats::statementText(m_context.dm().sideTexts(), definition);
    } catch (const stats::MissingStatFile& e) {
        m_context.ui().ShowInfo(e.message());
        missing = true;
    } catch (const std::exception& e) {
        // An unreadable file is a failure of the run, as a bad statement is.
        setResult({}, name);
        showFailure(m_context.ui(), e, QStringLiteral("统计出错！"), "reading a statistic");
        missing = true;
    }
    if (!missing) {
        // The previous result goes first: a failed run leaves the grid empty.
        setResult({}, name);
        // The wait cursor is restored on both paths before the result is shown or the failure is
        // reported, so the message never appears under it.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            engine::ResultSet result = m_context.dm().db->selectReadOnly(text);
            QApplication::restoreOverrideCursor();
            setResult(result, name);
        } catch (const std::exception& e) {
            QApplication::restoreOverrideCursor();
            showFailure(m_context.ui(), e, QStringLiteral("统计出错！"), "running a statistic");
        }
    }
    // Column widths return to the designed width after every run; after a failure the model has no
    // columns and the loop does nothing.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        DBGridEh1->setColumnWidth(c, gridwidths::designed(*DBGridEh1, ColumnWidth));
    }
    // "统计完毕" is shown after failures and missing files as well.
    StatusPanel->setText(name + QStringLiteral(" 统计完毕"));
}

void TfrmStat::setResult(const engine::ResultSet& result, const QString& name)
{
    // The name becomes the chart's title and the proposed file name for both saves.
    m_result = result;
    m_resultName = name;
    m_model->setResult(&m_result);
    ToolButton2->setEnabled(!m_result.columns.isEmpty());
    drawChart();
}

void TfrmStat::drawChart()
{
    const auto chart = statchart::chartOf(m_result);
    // chartOf yields no value when the result cannot be charted; the chart tab is enabled exactly
    // when it does.
    PageControl1->setTabEnabled(1, chart.has_value());
    auto* view = new QChart;
    if (chart) {
        view->setTitle(m_resultName);
        if (PieButton->isChecked()) {
            // A pie shows one series: the first numeric column.
            auto* pie = new QPieSeries;
            const statchart::Series& first = chart->series.first();
            for (int i = 0; i < chart->categories.size(); ++i) {
                // Each slice label joins category and value, e.g. category "男" with 12 gives "男
                // 12".
                pie->append(QStringLiteral("%1 %2").arg(chart->categories[i]).arg(first.values[i]), first.values[i]);
            }
            pie->setLabelsVisible(true);
            view->addSeries(pie);
            // The slices carry their names; a legend would repeat them, cut short.
            view->legend()->setVisible(false);
        } else {
            auto* bars = new QBarSeries;
            // top tracks the largest bar; when all values are zero or below, the axis spans 0 to 1
            // so its range is never empty, and applyNiceNumbers then rounds the ends.
            double top = 0;
            for (const statchart::Series& s : chart->series) {
                auto* set = new QBarSet(s.name);
                for (const double v : s.values) {
                    *set << v;
                    top = std::max(top, v);
                }
                bars->append(set);
            }
            view->addSeries(bars);
            auto* categories = new QBarCategoryAxis;
            categories->append(chart->categories);
            categories->setTitleText(chart->categoryTitle);
            view->addAxis(categories, Qt::AlignBottom);
            bars->attachAxis(categories);
            auto* values = new QValueAxis;
            values->setRange(0, top > 0 ? top : 1);
            values->setLabelFormat(QStringLiteral("%g"));
            values->applyNiceNumbers();
            view->addAxis(values, Qt::AlignLeft);
            bars->attachAxis(values);
        }
    } else if (PageControl1->currentIndex() == 1) {
        PageControl1->setCurrentIndex(0);
    }
    QChart* old = ChartView1->chart();
    ChartView1->setChart(view);
    // setChart releases ownership of the previous chart instead of deleting it, so it is deleted
    // here after the view has switched.
    delete old;
}

void TfrmStat::PieButtonClick()
{
    // Toggling between pie and bars redraws from the same result; nothing is rerun.
    drawChart();
}

void TfrmStat::SaveChartButtonClick()
{
    const QString chosen = m_context.ui().chooseSaveFile(
        QStringLiteral("保存图表"), QStringLiteral("PNG 图片(*.png)|*.png"),
        lastfolders::proposal(lastfolders::Purpose::Statistics, m_resultName + QStringLiteral(".png")));
    lastfolders::rememberFile(lastfolders::Purpose::Statistics, chosen);
    if (chosen.isEmpty()) {
        return;
    }
    // withExtension makes sure the file carries ".png".
    const QString path = resultfile::withExtension(chosen, QStringLiteral("png"));
    AtomicFile file(path);
    // The image is what the chart view shows at its current size; commit runs only after the image
    // was written in full.
    if (!ChartView1->grab().save(&file.device(), "PNG")) {
        throw FileError(atomicfile::failureText(path, file.device().errorString()));
    }
    file.commit();
}

void TfrmStat::ToolButton2Click()
{
    if (m_result.columns.isEmpty()) {
        return;
    }
    QListWidgetItem* item = ListBox1->currentItem();
    // The proposed file name is the selected statistic's name, or the name of the last result when
    // nothing is selected.
    const QString proposed = item && item->isSelected() ? item->text() : m_resultName;
    QStringList filter;
    for (const resultfile::FormatInfo& info : resultfile::formats()) {
        // Each format adds its description and a pattern with its extension in upper case, and the
        // pairs are joined by "|"; the chosen type is an index into formats().
        filter << info.filter << QStringLiteral("*.") + info.extension.toUpper();
    }
    int type = 0;
    const QString chosen =
        m_context.ui().chooseSaveFileType(QStringLiteral("保存结果"), filter.join(u'|'),
                                          lastfolders::proposal(lastfolders::Purpose::Statistics, proposed), &type);
    lastfolders::rememberFile(lastfolders::Purpose::Statistics, chosen);
    if (chosen.isEmpty()) {
        return;
    }
    // A type index outside the list falls back to the first format.
    const resultfile::FormatInfo& info = resultfile::formats().value(type, resultfile::formats().first());
    resultfile::write(m_result, resultfile::withExtension(chosen, info.extension), info.format, m_resultName);
}

void TfrmStat::ToolButton3Click()
{
    // The window is hidden, not closed, so present() can show it again.
    hide();
}

void TfrmStat::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Esc hides the window; Esc with modifiers and all other keys go to QMainWindow.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TfrmStat::present()
{
    presentReused(*this, m_placed);
}
