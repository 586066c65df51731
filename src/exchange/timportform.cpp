/*
 * An import wizard: three stacked pages (choosing the file and separator with a preview, assigning
 * database fields to the file's columns, then running the import with its report), with options
 * and navigation buttons below the pages. Choosing a file loads a preview and starts a
 * zero-interval timer. On each tick the timer counts a portion of the file's rows and reads a
 * portion of the line list. "下一步" on the first page parses the file into m_lines and m_columns,
 * which the list's ImportLineModel shows, and the second page needs the id and name fields
 * assigned before it moves on. "数据导入" hands the lines, the column map and the ticked options to
 * importing::runImport, and an ImportRunView repaints the report and the status panels while it
 * runs.
 */
#include "exchange/timportform.h"

#include "data/dmunit.h"
#include "dataaware/gridwidths.h"
#include "desk/windowcontext.h"
#include "exchange/importlinemodel.h"
#include "exchange/importrun.h"
#include "exchange/tarchiveimportform.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/lastfolders.h"
#include "platform/paths.h"
#include "platform/screencentre.h"
#include "platform/textfile.h"
#include "platform/windowmemory.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

namespace {

// The heading strip is 64 px tall and the stacked pages take the top 392 px; the options and
// buttons sit below them. InnerWidth leaves an 8 px margin on each side.
constexpr int StripHeight = 64;
constexpr int PageHeight = 392;
constexpr int Margin = 8;
constexpr int InnerWidth = Timportform::DesignWidth - 2 * Margin;

/// The heading strip's picture: a text page going into the database.
QPixmap importPicture()
{
    // A 48 by 48 transparent picture, drawn with antialiasing so the ellipses and the slanted
    // arrow head have smooth edges.
    QPixmap picture(48, 48);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The database: a cylinder.
    const QColor blue(0x1E, 0x4E, 0x8C);
    painter.setPen(QPen(blue.darker(120), 1));
    painter.setBrush(QColor(0x8F, 0xB8, 0xE8));
    // The cylinder's body spans y 22 to 42 and its bottom ellipse spans y 37 to 45. The pen-less
    // rectangle that follows covers y 22 to 41, hiding the body's lower edge and the ellipse's
    // upper arc, so only the lower curve stays visible.
    painter.drawRect(QRectF(22, 22, 22, 20));
    painter.drawEllipse(QRectF(22, 37, 22, 8));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(22.5, 22, 21, 19));
    painter.setPen(QPen(blue.darker(120), 1));
    painter.setBrush(QColor(0xC8, 0xDC, 0xF4));
    // The lighter top ellipse (y 18 to 26) is drawn last so it lies over the body's upper edge.
    painter.drawEllipse(QRectF(22, 18, 22, 8));
    // The text page with its lines.
    painter.setBrush(Qt::white);
    // The page spans x 3 to 23 and y 3 to 29.
    painter.drawRect(QRectF(3, 3, 20, 26));
    painter.setPen(QColor(0x90, 0x90, 0x90));
    // Four text lines at y 9, 14, 19 and 24, running from x 6 to 20 inside the page.
    for (int line = 0; line < 4; ++line) {
        painter.drawLine(QPointF(6, 9 + line * 5), QPointF(20, 9 + line * 5));
    }
    // The arrow from the page into the database.
    painter.setPen(QPen(QColor(0x21, 0x73, 0x46), 2.5));
    // The arrow runs down from below the page (y 31) to y 40, then right to x 19, where the
    // triangular head ends with its tip at x 21.
    painter.drawLine(QPointF(12, 31), QPointF(12, 40));
    painter.drawLine(QPointF(12, 40), QPointF(19, 40));
    QPainterPath head;
    head.moveTo(21, 40);
    head.lineTo(16, 36);
    head.lineTo(16, 44);
    head.closeSubpath();
    painter.setBrush(QColor(0x21, 0x73, 0x46));
    painter.setPen(Qt::NoPen);
    painter.drawPath(head);
    return picture;
}

// Auto-default is turned off so a focused push button does not become the dialog's default button,
// and Enter does not press it.
QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setAutoDefault(false);
    return result;
}

// Gives the radio button an object name; tests find the wizard's widgets by these names.
QRadioButton* choice(const QString& text, const QString& name, QWidget* parent)
{
    auto* result = new QRadioButton(text, parent);
    result->setObjectName(name);
    return result;
}

/// How much of a file the preview shows at once.
constexpr qint64 PreviewBytes = 256 * 1024;
// The row limit applies only to workbooks. A text file's preview is limited instead to its first
// 256 KiB (262144 bytes).
constexpr int PreviewRows = 500;
/// Rows read on each turn of the reader: a few milliseconds, so the wizard answers in between.
constexpr int ReadPortion = 5000;

QString helpFile()
{
    // The help page lives under the application's folder; showHelp checks that it exists before
    // opening it.
    return paths::apppath() + QStringLiteral("html/rshelpimport.htm");
}

} // namespace

/// Shows a run in the wizard: the report lines appended in batches and the status panels, by
/// repainting only, so no other window runs while the rows are written.
class ImportRunView : public importing::RunView
{
public:
    // Lives only for the length of one runImport call inside BitBtn3Click, and writes into the
    // form's widgets through the reference.
    explicit ImportRunView(Timportform& form) : m_form(form) {}

    void appendReport(const QStringList& lines) override
    {
        m_form.appendReport(lines);
        // repaint paints at once. update would only queue the paint until the event loop ran
        // again, which is after the run has finished.
        m_form.Memo2->repaint();
    }

    void showProgress(const importing::Progress& progress) override
    {
        m_form.showProgress(progress);
        // Each of the status panels is repainted, since showProgress rewrites four of them.
        for (QLabel* panel : std::as_const(m_form.StatusPanels)) {
            panel->repaint();
        }
    }

private:
    Timportform& m_form;
};

// The pages are created in order, so they take stack indexes 0, 1 and 2, which showPage and
// BitBtn2Click rely on. m_reader must exist before connectWidgets, which connects its timeout
// signal.
Timportform::Timportform(WindowContext& context) : QDialog(context.owner()), m_context(context)
{
    setObjectName(QStringLiteral("importform"));
    setWindowTitle(QStringLiteral("Roster 数据导入向导"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(DesignWidth, DesignHeight);
    windowmemory::keepPlace(*this, QStringLiteral("import"));

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1StackedWidget"));
    Notebook1->setGeometry(0, 0, DesignWidth, PageHeight);
    createFilePage();
    createFieldPage();
    createReportPage();
    createOptionsAndButtons();
    // With a zero interval the timer fires each time the event loop is idle, so readOn runs
    // between the user's actions until reading is done.
    m_reader = new QTimer(this);
    m_reader->setInterval(0);
    connectWidgets();
    showPage(0);
    BitBtn3->setEnabled(false);
}

/// Page 1: the file and its separator, with the preview.
void Timportform::createFilePage()
{
    // addPage returns an empty page that already has its heading strip; the page's controls start
    // below StripHeight.
    QWidget* first =
        addPage(QStringLiteral("Roster数据库导入第一步："), QStringLiteral("请选择数据文件，并且指定文件分隔符"));
    auto* fileGroup = new QGroupBox(QStringLiteral("请选择文件和分隔符"), first);
    fileGroup->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    fileGroup->setGeometry(Margin, StripHeight + 6, InnerWidth, 52);
    auto* fileLabel = new QLabel(QStringLiteral("文件名"), fileGroup);
    fileLabel->setGeometry(12, 22, 48, 22);
    FilenameEdit1 = new QLineEdit(fileGroup);
    FilenameEdit1->setObjectName(QStringLiteral("FilenameEdit1LineEdit"));
    // The edit stops 42 px short of the group's right edge, which leaves room for the browse
    // button at InnerWidth - 38.
    FilenameEdit1->setGeometry(62, 22, InnerWidth - 62 - 42, 22);
    BrowseButton1 = new QToolButton(fileGroup);
    BrowseButton1->setObjectName(QStringLiteral("BrowseButton1ToolButton"));
    BrowseButton1->setText(QStringLiteral("…"));
    BrowseButton1->setToolTip(QStringLiteral("请选择要导入的文件"));
    BrowseButton1->setGeometry(InnerWidth - 38, 22, 28, 22);

    auto* separatorGroup = new QGroupBox(QStringLiteral("分隔符"), first);
    separatorGroup->setObjectName(QStringLiteral("GroupBox2GroupBox"));
    separatorGroup->setGeometry(Margin, StripHeight + 62, InnerWidth, 48);
    RadioButton1 = choice(QStringLiteral("逗号"), QStringLiteral("RadioButton1RadioButton"), separatorGroup);
    RadioButton2 = choice(QStringLiteral("分号"), QStringLiteral("RadioButton2RadioButton"), separatorGroup);
    RadioButton3 = choice(QStringLiteral("空格"), QStringLiteral("RadioButton3RadioButton"), separatorGroup);
    RadioButton4 = choice(QStringLiteral("Tab 键"), QStringLiteral("RadioButton4RadioButton"), separatorGroup);
    RadioButton5 = choice(QStringLiteral("其他"), QStringLiteral("RadioButton5RadioButton"), separatorGroup);
    const QList<QRadioButton*> separators = {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton5};
    auto* separatorChoices = new QButtonGroup(this);
    // The five choices sit 78 px apart, at x 14, 92, 170, 248 and 326. The button group keeps
    // exactly one of them checked.
    for (int i = 0; i < separators.size(); ++i) {
        separators[i]->setGeometry(14 + i * 78, 20, 74, 20);
        separatorChoices->addButton(separators[i]);
    }
    RadioButton1->setChecked(true);
    Edit1 = new QLineEdit(separatorGroup);
    Edit1->setObjectName(QStringLiteral("Edit1LineEdit"));
    // A custom separator is a single character. Typing one checks "其他" through the textEdited
    // connection, and separator() reads it only when that choice is checked.
    Edit1->setMaxLength(1);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setGeometry(14 + 5 * 78 - 18, 19, 28, 22);
    Button1 = button(QStringLiteral("数据导入帮助"), QStringLiteral("Button1PushButton"), separatorGroup);
    Button1->setGeometry(InnerWidth - 118, 17, 106, 26);

    GroupBox3 = new QGroupBox(QStringLiteral("文件预览"), first);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3GroupBox"));
    // The preview fills what is left of the page: 392 - 64 - 118 = 210 px.
    GroupBox3->setGeometry(Margin, StripHeight + 114, InnerWidth, PageHeight - StripHeight - 114 - 4);
    EncodingLabel = new QLabel(GroupBox3);
    EncodingLabel->setObjectName(QStringLiteral("EncodingLabel"));
    EncodingLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sits in the group's title row, at the right. countOn writes the file's encoding and row
    // count into it.
    EncodingLabel->setGeometry(InnerWidth - 212, 0, 200, 16);
    Memo1 = new QPlainTextEdit(GroupBox3);
    Memo1->setObjectName(QStringLiteral("Memo1PlainTextEdit"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setGeometry(10, 20, InnerWidth - 20, GroupBox3->height() - 28);
    // Placeholder text until the first file is loaded; loadPreview clears it.
    Memo1->setPlainText(QStringLiteral("\n        roster 数据导入工具"));
}

/// Page 2: the line list whose headings take the fields.
void Timportform::createFieldPage()
{
    QWidget* second = addPage(QStringLiteral("Roster数据库导入第二步："),
                              QStringLiteral("请点击下面表格的标题栏为栏目指定数据库字段"));
    Button2 = button(QStringLiteral("全选"), QStringLiteral("Button2PushButton"), second);
    Button2->setGeometry(Margin, StripHeight + 6, 75, 26);
    Button3 = button(QStringLiteral("全不选"), QStringLiteral("Button3PushButton"), second);
    Button3->setGeometry(Margin + 83, StripHeight + 6, 75, 26);
    Button4 = button(QStringLiteral("字段指定帮助"), QStringLiteral("Button4PushButton"), second);
    Button4->setGeometry(Margin + 166, StripHeight + 6, 106, 26);
    SaveMappingButton = button(QStringLiteral("保存映射"), QStringLiteral("SaveMappingButtonPushButton"), second);
    SaveMappingButton->setToolTip(QStringLiteral("把各栏目指定的字段以右边的名称保存，供以后栏目相同的文件选用"));
    SaveMappingButton->setGeometry(Margin + 280, StripHeight + 6, 75, 26);
    MappingCombo = new QComboBox(second);
    MappingCombo->setObjectName(QStringLiteral("MappingComboBox"));
    MappingCombo->setEditable(true);
    // The edit text is a name typed for saving and is not added to the list.
    // SaveMappingButtonClick reads it, and reloadMappingNames keeps it when the list is refilled.
    MappingCombo->setInsertPolicy(QComboBox::NoInsert);
    MappingCombo->setToolTip(QStringLiteral("选择已保存的映射，或输入名称后点击“保存映射”"));
    MappingCombo->setGeometry(Margin + 363, StripHeight + 7, 150, 24);
    auto* existingLabel = new QLabel(QStringLiteral("工号已存在时"), second);
    existingLabel->setGeometry(Margin, StripHeight + 38, 80, 24);
    ExistingCombo = new QComboBox(second);
    ExistingCombo->setObjectName(QStringLiteral("ExistingComboBox"));
    // The item data is read in BitBtn3Click as RunOptions::updateExisting; false is the first and
    // default choice.
    ExistingCombo->addItem(QStringLiteral("跳过并报告"), false);
    ExistingCombo->addItem(QStringLiteral("用文件中的值更新"), true);
    ExistingCombo->setGeometry(Margin + 82, StripHeight + 38, 160, 24);
    ListView1 = new QTableView(second);
    ListView1->setObjectName(QStringLiteral("ListView1TableView"));
    ListView1->setGeometry(Margin, StripHeight + 68, InnerWidth, PageHeight - StripHeight - 68 - 4);
    // The model is built over m_lines and m_columns. parseFile replaces the lines and resets the
    // columns, then calls reload so the view follows.
    m_model = new ImportLineModel(m_lines, m_columns, this);
    ListView1->setModel(m_model);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(true);
    ListView1->setWordWrap(false);
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setDefaultSectionSize(20);
    // Each column starts at gridwidths::designed for ColumnWidth; parseFile applies the same width
    // again to every column after it reloads.
    ListView1->horizontalHeader()->setDefaultSectionSize(gridwidths::designed(*ListView1, ColumnWidth));
    ListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A click on a heading opens the field menu for that column through ListView1ColumnClick.
    ListView1->horizontalHeader()->setSectionsClickable(true);
    ListView1->horizontalHeader()->setHighlightSections(false);
    ListView1->horizontalHeader()->setMinimumSectionSize(24);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The menu is built once. Each action carries its tag in its data, which prepareFieldMenu
    // reads to hide the fields that are not offered. A separator goes in front of the cancel
    // entry.
    for (const importing::MenuEntry& entry : importing::fieldMenu()) {
        if (entry.tag == importing::CancelTag) {
            PopupMenu1->addSeparator();
        }
        QAction* action = PopupMenu1->addAction(entry.caption);
        action->setData(entry.tag);
        connect(action, &QAction::triggered, this,
                guarded(m_context.ui(), [this, tag = entry.tag] { chooseField(tag); }));
    }
}

/// Page 3: the run's report and its status bar.
void Timportform::createReportPage()
{
    QWidget* third =
        addPage(QStringLiteral("Roster数据库导入第三步："), QStringLiteral("数据导入，并且生成数据导入报告"));
    auto* reportGroup = new QGroupBox(QStringLiteral("数据导入报告"), third);
    reportGroup->setObjectName(QStringLiteral("GroupBox4GroupBox"));
    // The group is 392 - 64 - 40 = 288 px tall; the report takes 228 px of it, leaving room for
    // the save button at the bottom.
    reportGroup->setGeometry(Margin, StripHeight + 6, InnerWidth, PageHeight - StripHeight - 6 - 34);
    Memo2 = new QPlainTextEdit(reportGroup);
    Memo2->setObjectName(QStringLiteral("Memo2PlainTextEdit"));
    Memo2->setReadOnly(true);
    Memo2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo2->setGeometry(10, 20, InnerWidth - 20, reportGroup->height() - 28 - 32);
    SaveReportButton = button(QStringLiteral("保存报告"), QStringLiteral("SaveReportButtonPushButton"), reportGroup);
    SaveReportButton->setGeometry(InnerWidth - 10 - 90, reportGroup->height() - 36, 90, 26);
    auto* statusBar = new QWidget(third);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setGeometry(Margin, PageHeight - 30, InnerWidth, 24);
    auto* statusLayout = new QHBoxLayout(statusBar);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(2);
    // Captions and values alternate. showProgress writes the values at indexes 1, 3, 5 and 7, so
    // this order must hold.
    const QStringList panelTexts = {QStringLiteral("导入状态"),         QStringLiteral("空闲中……"),
                                    QStringLiteral("列表记录总数"),     QStringLiteral("0"),
                                    QStringLiteral("当前正在导入"),     QStringLiteral("0"),
                                    QStringLiteral("导入过程出错次数"), QStringLiteral("0")};
    for (int i = 0; i < panelTexts.size(); ++i) {
        auto* panel = new QLabel(panelTexts[i], statusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(2, 0, 2, 0);
        // The counts keep room for seven digits; the state takes what is left.
        if (i == 3 || i == 5 || i == 7) {
            panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 10);
        }
        // Only the state panel (index 1) stretches; the others keep their natural or minimum
        // widths.
        statusLayout->addWidget(panel, i == 1 ? 1 : 0);
        StatusPanels << panel;
    }
}

/// Below the pages, on every page: the options and the buttons.
void Timportform::createOptionsAndButtons()
{
    // The options start at y 396, just below the stacked pages, and stay visible on every page.
    const int optionTop = PageHeight + 4;
    CheckBox1 = new QCheckBox(QStringLiteral("数据导入前在本目录下备份当前数据库"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1CheckBox"));
    CheckBox1->setGeometry(Margin + 4, optionTop, 300, 20);
    CheckBox1->setChecked(true);
    CheckBox2 = new QCheckBox(QStringLiteral("数据导入时删除数据库中原有所有的纪录"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2CheckBox"));
    CheckBox2->setGeometry(Margin + 4, optionTop + 22, 300, 20);
    CheckBox3 = new QCheckBox(QStringLiteral("只检查不导入"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3CheckBox"));
    CheckBox3->setToolTip(QStringLiteral("整个导入照常进行并写出报告，最后全部撤销：数据库不变，也不做备份"));
    CheckBox3->setGeometry(Margin + 320, optionTop, 200, 20);

    const int buttonTop = DesignHeight - 36;
    BitBtn1 = button(QStringLiteral("上一步"), QStringLiteral("BitBtn1PushButton"), this);
    BitBtn2 = button(QStringLiteral("下一步"), QStringLiteral("BitBtn2PushButton"), this);
    BitBtn3 = button(QStringLiteral("数据导入"), QStringLiteral("BitBtn3PushButton"), this);
    BitBtn4 = button(QStringLiteral("退出"), QStringLiteral("BitBtn4PushButton"), this);
    const QList<QPushButton*> buttons = {BitBtn1, BitBtn2, BitBtn3, BitBtn4};
    for (int i = 0; i < buttons.size(); ++i) {
        // Each button's left edge is DesignWidth - (4 - i) * 83. The last one starts 83 px from
        // the right edge and is 75 px wide, leaving 8 px to the edge.
        buttons[i]->setGeometry(DesignWidth - Margin - (4 - i) * 83 + 8, buttonTop, 75, 26);
    }
}

void Timportform::connectWidgets()
{
    interaction::Interaction& seam = m_context.ui();
    // Every slot except the cancel button's is wrapped by guarded with the interaction seam.
    connect(BrowseButton1, &QToolButton::clicked, this, guarded(seam, this, &Timportform::BrowseButton1Click));
    connect(FilenameEdit1, &QLineEdit::editingFinished, this, guarded(seam, this, &Timportform::FilenameEdit1Exit));
    // textEdited fires only for the user's typing, not for setText, so only typing selects "其他".
    connect(Edit1, &QLineEdit::textEdited, this, guarded(seam, [this] { RadioButton5->setChecked(true); }));
    connect(Button1, &QPushButton::clicked, this, guarded(seam, this, &Timportform::showHelp));
    connect(Button4, &QPushButton::clicked, this, guarded(seam, this, &Timportform::showHelp));
    connect(Button2, &QPushButton::clicked, this, guarded(seam, [this] {
                // The model is told through ticksChanged that the ticks of the whole list changed.
                m_lines.setAllTicked(true);
                m_model->ticksChanged();
            }));
    connect(Button3, &QPushButton::clicked, this, guarded(seam, [this] {
                m_lines.setAllTicked(false);
                m_model->ticksChanged();
            }));
    connect(ListView1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guarded(seam, this, &Timportform::ListView1ColumnClick));
    connect(SaveMappingButton, &QPushButton::clicked, this, guarded(seam, this, &Timportform::SaveMappingButtonClick));
    // activated fires only when the user picks an entry, not when reloadMappingNames refills the
    // list.
    connect(MappingCombo, &QComboBox::activated, this,
            guarded(seam, [this](int index) { applySavedMapping(MappingCombo->itemText(index)); }));
    connect(m_reader, &QTimer::timeout, this, guarded(seam, this, &Timportform::readOn));
    connect(SaveReportButton, &QPushButton::clicked, this, guarded(seam, this, &Timportform::SaveReportButtonClick));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(seam, this, &Timportform::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(seam, this, &Timportform::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(seam, this, &Timportform::BitBtn3Click));
    // The cancel button: Esc does the same (QDialog::reject); both only hide the wizard.
    connect(BitBtn4, &QPushButton::clicked, this, &Timportform::reject);
    // Connected to the data module, so the wizard notices a login or logout while it is open.
    connect(&m_context.dm(), &Tdm::sessionChanged, this, guarded(seam, this, &Timportform::sessionChanged));
}

Timportform::~Timportform()
{
    // The dialog's own destructor hides the list, which asks for its headings: not from a column
    // map already gone.
    ListView1->setModel(nullptr);
}

QWidget* Timportform::addPage(const QString& step, const QString& task)
{
    // The page is created without a parent; addWidget puts it into Notebook1. Its object names use
    // count() + 1 taken before that, so the first page's widgets end in 1.
    auto* page = new QWidget;
    auto* strip = new QWidget(page);
    strip->setObjectName(QStringLiteral("HeadingStrip%1").arg(Notebook1->count() + 1));
    strip->setGeometry(0, 0, DesignWidth, StripHeight);
    strip->setAutoFillBackground(true);
    QPalette white = strip->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    strip->setPalette(white);
    auto* heading = new QLabel(strip);
    heading->setObjectName(QStringLiteral("HeadingLabel%1").arg(Notebook1->count() + 1));
    heading->setTextFormat(Qt::RichText);
    // The step appears in bold, then a blank line, then the task indented by four non-breaking
    // spaces.
    heading->setText(QStringLiteral("<b>%1</b><br><br>&nbsp;&nbsp;&nbsp;&nbsp;%2").arg(step, task));
    heading->setGeometry(16, 4, DesignWidth - 100, StripHeight - 8);
    auto* picture = new QLabel(strip);
    picture->setObjectName(QStringLiteral("HeadingPicture%1").arg(Notebook1->count() + 1));
    picture->setPixmap(importPicture());
    picture->setGeometry(DesignWidth - 64, 8, 48, 48);
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(0, StripHeight, DesignWidth, 2);
    Notebook1->addWidget(page);
    return page;
}

int Timportform::page() const
{
    return Notebook1->currentIndex();
}

void Timportform::showPage(int page)
{
    Notebook1->setCurrentIndex(page);
    BitBtn1->setEnabled(page > 0);
    BitBtn2->setEnabled(page < Notebook1->count() - 1);
    BitBtn3->setEnabled(page == Notebook1->count() - 1);
}

// Comma is the default, and the loop replaces it with whichever other choice is checked. With
// "其他", the character comes from Edit1's text through separatorChar.
QChar Timportform::separator() const
{
    const QList<QPair<QRadioButton*, importing::Separator>> choices = {{RadioButton2, importing::Separator::Semicolon},
                                                                       {RadioButton3, importing::Separator::Blank},
                                                                       {RadioButton4, importing::Separator::Tab},
                                                                       {RadioButton5, importing::Separator::Other}};
    importing::Separator chosen = importing::Separator::Comma;
    for (const auto& [radio, kind] : choices) {
        if (radio->isChecked()) {
            chosen = kind;
        }
    }
    return importing::separatorChar(chosen, Edit1->text());
}

// presentReused is given m_placed, and the person table is opened before any import needs it.
void Timportform::present()
{
    presentReused(*this, m_placed);
    engine::Table& table = *m_context.dm().persontable;
    if (!table.active()) {
        table.open();
    }
    // Joining two empty strings gives "\n", so blank lines separate this session's report from
    // earlier runs.
    appendReport({QString(), QString()});
    m_columns.rebuildMask();
}

void Timportform::sessionChanged()
{
    // A guest is refused the wizard when he asks for it; one who logged in while it stood open
    // is no different.
    if (m_context.dm().isGuest() && isVisible()) {
        // Closes through reject, the same way as the cancel button and Esc.
        reject();
    }
}

// QDialog::done hides the wizard first. The person query is then refreshed only if it is open,
// inside runGuarded.
void Timportform::done(int result)
{
    QDialog::done(result);
    // The personnel browser shows the imported persons.
    runGuarded(m_context.ui(), [this] {
        engine::Query& persons = *m_context.dm().personquery;
        if (persons.active()) {
            persons.refresh();
        }
    });
}

// FilenameEdit1Exit catches a FileError thrown from this call and shows a message; the group's
// caption has already changed by then.
void Timportform::loadPreview(const QString& fileName)
{
    // The caption follows the name even when the file cannot be read.
    GroupBox3->setTitle(QStringLiteral("文件") + fileName + QStringLiteral("预览"));
    Memo1->clear();
    EncodingLabel->clear();
    // Drops the source of any earlier file that was still being counted, so its rows are not added
    // to this file's count.
    m_counted.reset();
    m_countedRows = 0;
    // The first lines at once; the rows of the rest are counted while the wizard waits.
    std::unique_ptr<importing::RowSource> rows = importing::openSource(fileName, separator());
    m_kindText = rows->kindName();
    // For a workbook, the rows shown come from the same source that is counted afterwards, so
    // counting continues from at most 500 rows already read. A text file is counted from its
    // start.
    if (importing::isWorkbook(fileName)) {
        QStringList shown;
        importing::SourceRow row;
        while (m_countedRows < PreviewRows && rows->next(row)) {
            shown << row.texts().join(u'\t');
            ++m_countedRows;
        }
        Memo1->setPlainText(shown.join(u'\n'));
    } else {
        Memo1->setPlainText(importing::readStart(fileName, PreviewBytes).text);
    }
    m_counted = std::move(rows);
    // One portion is counted at once. The timer starts only if counting or the line list is
    // unfinished.
    countOn();
    if (!readingDone()) {
        m_reader->start();
    }
}

// Each tick counts one portion of rows and reads one more portion into m_lines. It tells the model
// the old row count so only the new rows are added. The timer stops once both are done.
void Timportform::readOn()
{
    countOn();
    if (!m_lines.complete()) {
        const int before = m_lines.rowCount();
        m_lines.readMore(ReadPortion);
        m_model->rowsRead(before);
    }
    if (readingDone()) {
        m_reader->stop();
    }
}

// With no source open (counting finished or nothing loaded) there is nothing to count.
void Timportform::countOn()
{
    if (!m_counted) {
        return;
    }
    importing::SourceRow row;
    int read = 0;
    while (read < ReadPortion && m_counted->next(row)) {
        ++read;
    }
    m_countedRows += read;
    // A short portion means the source ran out. For example, 12345 rows are counted as 5000, 5000
    // and 2345, and the third call ends the count. With exactly 10000 rows, a third call reads 0
    // and ends it then. Until the end, the label ends with "……".
    const bool done = read < ReadPortion;
    EncodingLabel->setText(
        QStringLiteral("编码：") + m_kindText +
        QStringLiteral("，共%1行%2").arg(m_countedRows).arg(done ? QString() : QStringLiteral("……")));
    if (done) {
        m_counted.reset();
    }
}

// Both the row count and the line list must be finished before the reader timer may stop.
bool Timportform::readingDone() const
{
    return !m_counted && m_lines.complete();
}

QString Timportform::sourceFolder() const
{
    // A name the clerk typed points the chooser at its folder; otherwise it opens where he
    // last chose a source file.
    const QString typed = FilenameEdit1->text().trimmed();
    return typed.isEmpty() ? lastfolders::folder(lastfolders::Purpose::Import, QDir::homePath())
                           : QFileInfo(typed).absolutePath();
}

// A cancelled chooser returns an empty name and leaves everything as it was. A file taken over by
// the archive import is not put into the box.
void Timportform::BrowseButton1Click()
{
    const QString chosen = m_context.ui().chooseOpenFile(
        QStringLiteral("请选择要导入的文件"),
        QStringLiteral("文本文件(*.CSV ; *.TXT)|*.csv;*.txt|Excel 工作簿(*.xlsx)|*.xlsx"), sourceFolder());
    lastfolders::rememberFile(lastfolders::Purpose::Import, chosen);
    if (chosen.isEmpty() || offerArchiveImport(chosen)) {
        return;
    }
    FilenameEdit1->setText(chosen);
    loadPreview(chosen);
}

bool Timportform::offerArchiveImport(const QString& fileName)
{
    // The box loses its focus many times; the clerk is asked once about a name.
    if (fileName == m_archiveOffered) {
        return false;
    }
    m_archiveOffered = fileName;
    return TArchiveImportForm::offerFor(m_context, fileName, this);
}

// Runs on editingFinished. An empty box is ignored.
void Timportform::FilenameEdit1Exit()
{
    const QString name = FilenameEdit1->text();
    if (name.isEmpty() || offerArchiveImport(name)) {
        return;
    }
    try {
        loadPreview(name);
    } catch (const FileError&) {
        m_context.ui().ShowError(QStringLiteral("该文件不存在或者不能打开，请重新选择！"));
    }
}

// Opens a fresh source, so the list reads the whole file again even though the preview already
// read part of it.
void Timportform::parseFile()
{
    importing::LineList parsed(importing::openSource(FilenameEdit1->text(), separator()));
    m_lines = std::move(parsed);
    // The map has one more column than the data. Column 0 never takes a field, because
    // prepareFieldMenu refuses it.
    m_columns.reset(m_lines.dataColumns() + 1);
    // A heading line that names the fields assigns its columns; the user can change each of them.
    m_columns.assignByHeadings(m_lines.fields(0), importing::headingTags(paths::sysinifile()));
    m_model->reload();
    for (int column = 0; column < m_model->columnCount(); ++column) {
        ListView1->setColumnWidth(column, gridwidths::designed(*ListView1, ColumnWidth));
    }
    reloadMappingNames();
    // Reading the rest of the lines goes on in readOn.
    m_reader->start();
}

void Timportform::reloadMappingNames()
{
    // clear would drop the edit text. Setting the index to -1 leaves no saved name selected, and
    // the typed text is put back.
    const QString typed = MappingCombo->currentText();
    MappingCombo->clear();
    MappingCombo->addItems(importing::savedmappings::names());
    MappingCombo->setCurrentIndex(-1);
    MappingCombo->setEditText(typed);
}

void Timportform::SaveMappingButtonClick()
{
    // The name is trimmed; an empty one only shows a hint, and nothing is saved.
    const QString name = MappingCombo->currentText().trimmed();
    if (name.isEmpty()) {
        m_context.ui().ShowInfo(QStringLiteral("请在“保存映射”右边的框中输入映射的名称"));
        return;
    }
    // Saves the captions of all columns under the name, replacing any mapping of the same name,
    // then lists it in the combo.
    importing::savedmappings::save(name, m_columns.captions());
    reloadMappingNames();
    m_context.ui().ShowInfo(QStringLiteral("映射已经保存为[") + name + u']');
}

void Timportform::applySavedMapping(const QString& name)
{
    const QStringList captions = importing::savedmappings::captions(name);
    // An unknown name gives no captions and leaves the assignments as they are.
    if (captions.isEmpty()) {
        return;
    }
    m_columns.applyCaptions(captions);
    m_model->headingsChanged();
}

void Timportform::BitBtn2Click()
{
    // Checked on every page, so a file deleted after it was parsed also stops the step from page
    // 1.
    if (!QFileInfo(FilenameEdit1->text()).isFile()) {
        m_context.ui().ShowInfo(QStringLiteral("请选择要导入的文件"));
        return;
    }
    if (page() == 0) {
        // Parsing happens each time the user leaves page 0, so going back and forward again resets
        // the field assignments to those found from the headings.
        parseFile();
    } else if (page() == 1 && !m_columns.idAndNameAssigned()) {
        m_context.ui().ShowInfo(QStringLiteral("工号和姓名字段必须指定!"));
        return;
    }
    // The min keeps the index on the last page.
    showPage(std::min(page() + 1, Notebook1->count() - 1));
}

void Timportform::BitBtn1Click()
{
    showPage(std::max(page() - 1, 0));
}

void Timportform::ListView1ColumnClick(int column)
{
    if (prepareFieldMenu(column)) {
        PopupMenu1->popup(QCursor::pos());
    }
}

bool Timportform::prepareFieldMenu(int column)
{
    // Column 0 and a click outside any column (a negative index) open no menu.
    if (column <= 0) {
        return false;
    }
    m_menuColumn = column;
    for (QAction* action : PopupMenu1->actions()) {
        if (!action->isSeparator()) {
            const int tag = action->data().toInt();
            // The cancel entry is always shown; a field is shown only when m_columns offers its
            // tag for the chosen column.
            action->setVisible(tag == importing::CancelTag || m_columns.offered(tag));
        }
    }
    return true;
}

void Timportform::chooseField(int tag)
{
    // Headings are refreshed only when choose reports a change.
    if (m_columns.choose(m_menuColumn, tag)) {
        m_model->headingsChanged();
    }
}

void Timportform::showHelp()
{
    if (!QFileInfo::exists(helpFile())) {
        m_context.ui().ShowError(QStringLiteral("帮助文件不存在!"));
        return;
    }
    // A failure to open the file is only logged; the user sees no message.
    if (!m_context.ui().openDocument(helpFile())) {
        qWarning("import: no program opened %s", qPrintable(helpFile()));
    }
}

void Timportform::appendReport(const QStringList& lines)
{
    if (!lines.isEmpty()) {
        // Several lines go in as one appended block, and the scroll bar then jumps to the end.
        Memo2->appendPlainText(lines.join(u'\n'));
        // The newest lines in sight, wherever the user had scrolled.
        Memo2->verticalScrollBar()->setValue(Memo2->verticalScrollBar()->maximum());
    }
}

void Timportform::showProgress(const importing::Progress& progress)
{
    // The panels at indexes 1, 3, 5 and 7 hold the values set up in createReportPage.
    StatusPanels[1]->setText(progress.state);
    StatusPanels[3]->setText(QString::number(progress.total));
    StatusPanels[5]->setText(QString::number(progress.current));
    StatusPanels[7]->setText(QString::number(progress.errors));
}

void Timportform::BitBtn3Click()
{
    // A guest stops here, before any option is read.
    if (m_context.dm().refusesGuest()) {
        return;
    }
    BitBtn3->setEnabled(false);
    // The scope guard re-enables the button however runImport ends, whether by returning or by
    // throwing.
    const auto enable = qScopeGuard([this] { BitBtn3->setEnabled(true); });
    importing::RunOptions options;
    options.backup = CheckBox1->isChecked();
    options.clearFirst = CheckBox2->isChecked();
    // The wizard always lets the run ask other users to leave.
    options.mayAskOthersToLeave = true;
    options.dryRun = CheckBox3->isChecked();
    options.updateExisting = ExistingCombo->currentData().toBool();
    // runImport reports through this view, which repaints the report and the panels during the
    // run.
    ImportRunView view(*this);
    const importing::RunResult result =
        importing::runImport(m_context.dm(), m_lines, m_columns, options, m_context.ui(), view);
    if (result.outcome == importing::Outcome::ClearDeclined) {
        // When the run reports ClearDeclined, the clear option is unticked so the next run starts
        // without it.
        CheckBox2->setChecked(false);
    }
}

void Timportform::SaveReportButtonClick()
{
    // Proposes the last import folder, with the report file name under the application's folder as
    // the fallback.
    const QString path = m_context.ui().chooseSaveFile(
        QStringLiteral("保存数据导入报告"), QStringLiteral("文本文件(*.txt)|*.txt"),
        lastfolders::proposal(lastfolders::Purpose::Import, paths::apppath() + QStringLiteral("数据导入报告.txt")));
    lastfolders::rememberFile(lastfolders::Purpose::Import, path);
    // An empty path means the chooser was cancelled, and nothing is written.
    if (path.isEmpty()) {
        return;
    }
    // A text file of the installation: GBK with CR LF, written atomically.
    textfile::writeLines(path, Memo2->toPlainText().split(u'\n'));
    m_context.ui().ShowInfo(QStringLiteral("数据导入报告已经保存为[") + path + u']');
}
