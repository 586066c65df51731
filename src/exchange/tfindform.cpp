/*
 * Builds the modeless search window and runs searches over the shared person query. Each condition
 * input (text box, editable combo box or ticked date picker) is registered in m_conditions with
 * its kind and hint, and that creation order is the order in which conditionInputs hands them to
 * searchrules::search along with the exact-match tick. After a search, a zero-interval timer calls
 * readResultOn to read the remaining found rows and refresh the count line until
 * searchrules::readFurther reports nothing left. Menu entries and buttons share handlers, each
 * wrapped by guarded with the context's ui. An event filter on the window's children lets enabled
 * menu shortcuts win over the boxes' own keys and reloads code-list boxes on focus.
 */
#include "exchange/tfindform.h"

#include "data/dmunit.h"
#include "dataaware/choicebox.h"
#include "dataaware/datagrid.h"
#include "desk/windowcontext.h"
#include "exchange/searchrules.h"
#include "exchange/texportform.h"
#include "exchange/tfrmstat.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/screencentre.h"
#include "platform/textstore.h"
#include "platform/windowmemory.h"
#include "records/basedata.h"
#include "records/deptdropform.h"
#include "records/tworkerform.h"
#include "report/printing.h"
#include "report/report.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using findconditions::InputKind;

namespace {

// Display format of every date picker's edit.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// Width of each condition input; the date pickers get 8 more for their tick box, and the age range
// is held to this same width.
constexpr int FieldWidth = 112;
// Fixed width of every button in the column on the right.
constexpr int ButtonWidth = 96;

// Right-aligned so that each caption sits against the input in the next grid column.
QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    // With autoDefault off, a button does not become the dialog's default when it takes focus;
    // createButtons turns it back on only for the search button, so Enter always runs the search.
    result->setAutoDefault(false);
    result->setFixedWidth(ButtonWidth);
    return result;
}

// One caption and its input for placeInRows; label points at a UTF-16 literal, which stays valid
// for the whole call.
struct Cell
{
    const char16_t* label;
    QWidget* field;
};

/// Three label and box pairs to a row; the focus goes along the rows.
void placeInRows(QGroupBox* group, std::initializer_list<Cell> cells)
{
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    int i = 0;
    QWidget* previous = nullptr;
    for (const Cell& cell : cells) {
        // Cell i goes to row i / 3, caption in column (i % 3) * 2 and input just right of it; the
        // eighth cell (i = 7) lands in row 2, columns 2 and 3.
        const int row = i / 3;
        const int column = (i % 3) * 2;
        grid->addWidget(caption(QString::fromUtf16(cell.label), group), row, column);
        // The inputs were created with the dialog as parent, so they are moved into the group that
        // lays them out.
        cell.field->setParent(group);
        grid->addWidget(cell.field, row, column + 1);
        // The tab order follows placement, not creation: in the department group dept1Edit comes
        // before dept2Edit though it was created after it.
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, cell.field);
        }
        previous = cell.field;
        ++i;
    }
    // Column 6 takes all spare width, which keeps the six caption and input columns packed to the
    // left.
    grid->setColumnStretch(6, 1);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding), 0, 6);
}

/// Two inputs in a row with "至" between them, standing for a range in one cell.
QWidget* rangeOf(QWidget* from, QWidget* to, QWidget* parent)
{
    auto* range = new QWidget(parent);
    auto* layout = new QHBoxLayout(range);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Both inputs are moved into the range widget so that the layout and tab chain treat the pair
    // as one cell.
    from->setParent(range);
    to->setParent(range);
    layout->addWidget(from);
    layout->addWidget(new QLabel(QStringLiteral("至"), range));
    layout->addWidget(to);
    return range;
}

} // namespace

// --- the date picker with its tick box ------------------------------------------------------

TickedDateEdit::TickedDateEdit(const QDate& initial, QWidget* parent)
    : QWidget(parent), tick(new QCheckBox(this)), edit(new QDateEdit(initial, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(tick);
    layout->addWidget(edit, 1);
    edit->setDisplayFormat(kDateFormat);
    edit->setCalendarPopup(true);
    // The date can be edited only while the tick is set; conditionInputs passes the ticked state
    // along with the date, so the searcher can tell the two apart.
    edit->setEnabled(false);
    connect(tick, &QCheckBox::toggled, edit, &QWidget::setEnabled);
    // Focus given to the picker, by tab order or setFocus, lands on the tick box rather than on
    // the date.
    setFocusProxy(tick);
}

bool TickedDateEdit::isTicked() const
{
    return tick->isChecked();
}

void TickedDateEdit::setTicked(bool ticked)
{
    tick->setChecked(ticked);
}

QDate TickedDateEdit::date() const
{
    return edit->date();
}

void TickedDateEdit::setDate(const QDate& date)
{
    // Setting a date leaves the tick as it is; clearConditions unticks but keeps the date.
    edit->setDate(date);
}

// --- the animation --------------------------------------------------------------------------

SearchAnimation::SearchAnimation(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    // The size matches the drawing coordinates in paintEvent; the widget stays hidden until start.
    setFixedSize(64, 48);
    m_timer->setInterval(90);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // The frame cycles from 0 to 15, one step every 90 ms, so a full to-and-fro takes about
        // 1.44 s.
        m_frame = (m_frame + 1) % 16;
        update();
    });
    hide();
}

void SearchAnimation::start()
{
    // Every start begins from frame 0; repaint draws that frame at once rather than waiting for
    // the event loop.
    m_frame = 0;
    show();
    m_timer->start();
    repaint();
}

void SearchAnimation::stop()
{
    // Hiding clears the space in the button column until the next search.
    m_timer->stop();
    hide();
}

void SearchAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // An open folder with a few sheets in it.
    const QColor folder(0xE8, 0xB8, 0x3C);
    painter.setPen(QPen(folder.darker(140), 1));
    painter.setBrush(folder.darker(110));
    QPainterPath back;
    // The folder's back with its tab, drawn darker than the front flap.
    back.moveTo(4, 14);
    back.lineTo(18, 14);
    back.lineTo(22, 18);
    back.lineTo(46, 18);
    back.lineTo(46, 44);
    back.lineTo(4, 44);
    back.closeSubpath();
    painter.drawPath(back);
    painter.setBrush(Qt::white);
    for (int i = 0; i < 3; ++i) {
        // Three sheets, each shifted 4 right and 2 down from the one before.
        painter.drawRect(QRectF(9 + i * 4, 12 + i * 2, 26, 22));
    }
    painter.setBrush(folder);
    QPolygonF front;
    // The front flap is a slanted quadrilateral drawn over the sheets' lower half.
    front << QPointF(4, 44) << QPointF(9, 24) << QPointF(51, 24) << QPointF(46, 44);
    painter.drawPolygon(front);
    // A magnifying glass going to and fro over it.
    const int step = m_frame < 8 ? m_frame : 15 - m_frame;
    const QPointF centre(16 + step * 4, 16 + (step % 2) * 2);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 3, Qt::SolidLine, Qt::RoundCap));
    // The handle is drawn before the lens so that the lens covers its inner end.
    painter.drawLine(centre + QPointF(6, 6), centre + QPointF(13, 13));
    painter.setPen(QPen(QColor(0x30, 0x50, 0x90), 2));
    painter.setBrush(QColor(0xC8, 0xE0, 0xFF, 180));
    painter.drawEllipse(centre, 8, 8);
}

// --- the window -----------------------------------------------------------------------------

Tfindform::Tfindform(WindowContext& context) : QDialog(context.owner()), m_context(context)
{
    setObjectName(QStringLiteral("findform"));
    setWindowTitle(QStringLiteral("人事档案资料综合查询"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);

    // The order matters: layoutWindow places the menu bar, groups, buttons and grid made by the
    // four calls before it, and connectActions needs the actions and buttons they create.
    createMenus();
    createConditions();
    createButtons();
    createResults();
    layoutWindow();
    connectActions();
    setFixedSize(DesignWidth, DesignHeight);
    // The found rows beyond the first screen, and with them the count, are read between events.
    m_resultReader = new QTimer(this);
    // A failure while reading further rows is handled by guarded like any other handler.
    connect(m_resultReader, &QTimer::timeout, this, guarded(m_context.ui(), this, &Tfindform::readResultOn));
    windowmemory::keepPlace(*this, QStringLiteral("search"));

    // The menu's shortcuts win over the boxes' own use of the same keys (Ctrl+A, Ctrl+Y in a text
    // box), as they did in the original; the code-list boxes reload their items on entry.
    for (QWidget* child : findChildren<QWidget*>()) {
        // Only the children that exist at this point are filtered; a widget created later gets
        // neither the shortcut rule nor the code-list reload.
        child->installEventFilter(this);
    }
}

Tfindform::~Tfindform() = default;

void Tfindform::createMenus()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1MenuBar"));
    QMenu* searchMenu = menuBar->addMenu(QStringLiteral("查询选项(&F)"));
    QMenu* dataMenu = menuBar->addMenu(QStringLiteral("数据处理(&M)"));
    // Every entry after the first in its menu gets a separator before it, and each action is kept
    // in m_menuActions for isMenuShortcut.
    auto entry = [this](QMenu* menu, const char* name, const QString& text, const QKeySequence& key) {
        if (!menu->actions().isEmpty()) {
            menu->addSeparator();
        }
        QAction* action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setShortcut(key);
        m_menuActions << action;
        return action;
    };
    searchAction =
        entry(searchMenu, "searchAction", QStringLiteral("&1.按条件查询"), QKeySequence(Qt::CTRL | Qt::Key_F));
    clearAction =
        entry(searchMenu, "clearAction", QStringLiteral("&2.清空查询条件"), QKeySequence(Qt::CTRL | Qt::Key_B));
    showAllAction =
        entry(searchMenu, "showAllAction", QStringLiteral("&3.显示所有人员"), QKeySequence(Qt::CTRL | Qt::Key_A));
    helpAction = entry(searchMenu, "helpAction", QStringLiteral("&4.帮助"), QKeySequence(Qt::Key_F1));
    closeAction = entry(searchMenu, "closeAction", QStringLiteral("&5.退出"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    printAction = entry(dataMenu, "printAction", QStringLiteral("&1.打印查询结果"), QKeySequence(Qt::CTRL | Qt::Key_P));
    exportAction =
        entry(dataMenu, "exportAction", QStringLiteral("&2.查询结果输出"), QKeySequence(Qt::CTRL | Qt::Key_E));
    statisticsAction =
        entry(dataMenu, "statisticsAction", QStringLiteral("&3.人事资料统计"), QKeySequence(Qt::CTRL | Qt::Key_Y));
    deleteAction =
        entry(dataMenu, "deleteAction", QStringLiteral("4.删除查询到的数据"), QKeySequence(Qt::CTRL | Qt::Key_D));
}

QLineEdit* Tfindform::addText(const QString& hint, const QString& name)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setFixedWidth(FieldWidth);
    // The condition carries its hint to searchrules unchanged; the order of the add calls is the
    // order of the terms.
    m_conditions.append({InputKind::Text, edit, hint});
    return edit;
}

QComboBox* Tfindform::addChoice(const QString& hint, const QString& name, bool codeList)
{
    // Only the box with hint "dept" is a DropDownCombo; createConditionInputs relies on this when
    // it casts deptBox, and createConditions hooks its drop-down.
    QComboBox* box = hint == QLatin1String("dept") ? new DropDownCombo(this) : new QComboBox(this);
    box->setObjectName(name);
    // Editable with NoInsert, so typed text is read through currentText but never added to the
    // list.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setFixedWidth(FieldWidth);
    m_conditions.append({InputKind::Choice, box, hint});
    // Code-list boxes are reloaded on focus by eventFilter, using their hint as the field name.
    if (codeList) {
        m_codeListBoxes << box;
    }
    return box;
}

TickedDateEdit* Tfindform::addDate(const QString& hint, const QString& name, const QDate& initial)
{
    auto* picker = new TickedDateEdit(initial, this);
    picker->setObjectName(name);
    // The 8 extra pixels make room for the picker's tick box.
    picker->setFixedWidth(FieldWidth + 8);
    m_conditions.append({InputKind::Date, picker, hint});
    return picker;
}

void Tfindform::createConditions()
{
    createConditionInputs();
    layOutConditions();
    // Opening the department box runs pickDepartment under runGuarded with the context's ui, and
    // the hook returns true whatever the pick does.
    deptBox->beforeDropDown = [this] {
        runGuarded(m_context.ui(), [this] { pickDepartment(); });
        return true;
    };
}

void Tfindform::createConditionInputs()
{
    // The creation order is the order of the terms in the condition: keep it.
    dutyBox = addChoice(QStringLiteral("duty"), QStringLiteral("dutyComboBox"), true);
    technicalBox = addChoice(QStringLiteral("technical"), QStringLiteral("technicalComboBox"), true);
    isworkerBox = addChoice(QStringLiteral("isworker"), QStringLiteral("isworkerComboBox"), true);
    aboutpayBox = addChoice(QStringLiteral("aboutpay"), QStringLiteral("aboutpayComboBox"), true);
    nameEdit = addText(QStringLiteral("name"), QStringLiteral("nameLineEdit"));
    dept2Edit = addText(QStringLiteral("dept_2"), QStringLiteral("dept2LineEdit"));
    dept1Edit = addText(QStringLiteral("dept_1"), QStringLiteral("dept1LineEdit"));
    // This cast holds only because addChoice built a DropDownCombo for the hint "dept".
    deptBox = static_cast<DropDownCombo*>(addChoice(QStringLiteral("dept"), QStringLiteral("deptComboBox"), false));
    sexBox = addChoice(QStringLiteral("sex"), QStringLiteral("sexComboBox"), false);
    // The sex box has fixed items; it is not in m_codeListBoxes, so it is never reloaded.
    sexBox->addItems({QStringLiteral("男"), QStringLiteral("女")});
    educationBox = addChoice(QStringLiteral("education"), QStringLiteral("educationComboBox"), true);
    politicalBox = addChoice(QStringLiteral("political"), QStringLiteral("politicalComboBox"), true);
    // The two age bounds carry their comparison in the hint, so they reach searchrules as two
    // separate terms.
    ageFromEdit = addText(QStringLiteral("age >="), QStringLiteral("ageFromLineEdit"));
    ageToEdit = addText(QStringLiteral("age <="), QStringLiteral("ageToLineEdit"));
    ismarryBox = addChoice(QStringLiteral("ismarry"), QStringLiteral("ismarryComboBox"), false);
    nativeEdit = addText(QStringLiteral("native"), QStringLiteral("nativeLineEdit"));
    folkBox = addChoice(QStringLiteral("folk"), QStringLiteral("folkComboBox"), true);
    schoolEdit = addText(QStringLiteral("school"), QStringLiteral("schoolLineEdit"));
    subjectEdit = addText(QStringLiteral("subject"), QStringLiteral("subjectLineEdit"));
    cardIdEdit = addText(QStringLiteral("cardID"), QStringLiteral("cardIdLineEdit"));
    date2FromPicker = addDate(QStringLiteral("date2 >="), QStringLiteral("date2FromPicker"), QDate(2003, 1, 1));
    date2ToPicker = addDate(QStringLiteral("date2 <= "), QStringLiteral("date2ToPicker"), QDate(2003, 1, 1));
    birthPicker = addDate(QStringLiteral("birth ="), QStringLiteral("birthPicker"), QDate(1980, 1, 1));
    // Every combo box starts with no selection and empty text, the sex box included after its
    // items were added, so an untouched box gives empty text.
    for (const Condition& condition : m_conditions) {
        if (auto* box = qobject_cast<QComboBox*>(condition.widget)) {
            box->setCurrentIndex(-1);
            box->clearEditText();
        }
    }
    // Narrowed so that both age boxes with "至" between them fit in the range's FieldWidth.
    ageFromEdit->setFixedWidth(44);
    ageToEdit->setFixedWidth(44);
}

/// The inputs' groups: department, person and dates, one above the other.
void Tfindform::layOutConditions()
{
    conditionsGroup = new QGroupBox(QStringLiteral("请输入查询条件"), this);
    conditionsGroup->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    deptGroup = new QGroupBox(QStringLiteral("部门信息"), conditionsGroup);
    deptGroup->setObjectName(QStringLiteral("deptGroupBox"));
    personGroup = new QGroupBox(QStringLiteral("个人信息"), conditionsGroup);
    personGroup->setObjectName(QStringLiteral("personGroupBox"));
    dateGroup = new QGroupBox(QStringLiteral("日期信息"), conditionsGroup);
    dateGroup->setObjectName(QStringLiteral("dateGroupBox"));

    // The range widget is the cell placeInRows chains into the tab order; its focus proxy sends
    // focus on to the lower bound.
    QWidget* ages = rangeOf(ageFromEdit, ageToEdit, personGroup);
    ages->setFixedWidth(FieldWidth);
    ages->setFocusProxy(ageFromEdit);
    QWidget* dates = rangeOf(date2FromPicker, date2ToPicker, dateGroup);

    // The placement order differs from the creation order; the terms still follow m_conditions.
    placeInRows(deptGroup, {{u"职务", dutyBox},
                            {u"职称", technicalBox},
                            {u"职工类型", isworkerBox},
                            {u"工资类别", aboutpayBox},
                            {u"姓名", nameEdit},
                            {u"隶属部门", deptBox},
                            {u"二级部门", dept1Edit},
                            {u"三级部门", dept2Edit}});
    placeInRows(personGroup, {{u"性别", sexBox},
                              {u"文化程度", educationBox},
                              {u"政治面貌", politicalBox},
                              {u"年龄范围", ages},
                              {u"婚否", ismarryBox},
                              {u"籍贯", nativeEdit},
                              {u"民族", folkBox},
                              {u"毕业院校", schoolEdit},
                              {u"主修专业", subjectEdit},
                              {u"身份证", cardIdEdit}});
    // These two calls thread the tab chain through the range: from the lower bound to the upper
    // bound, then on to the marriage box.
    setTabOrder(ageFromEdit, ageToEdit);
    setTabOrder(ageToEdit, ismarryBox);

    auto* dateLayout = new QHBoxLayout(dateGroup);
    dateLayout->setContentsMargins(6, 4, 6, 4);
    dateLayout->setSpacing(4);
    dateLayout->addWidget(new QLabel(QStringLiteral("入本单位工作日期"), dateGroup));
    dateLayout->addWidget(dates);
    dateLayout->addSpacing(12);
    dateLayout->addWidget(new QLabel(QStringLiteral("生日"), dateGroup));
    // The birth picker was created on the dialog and is moved into the date group here.
    birthPicker->setParent(dateGroup);
    dateLayout->addWidget(birthPicker);
    dateLayout->addStretch(1);

    auto* groups = new QVBoxLayout(conditionsGroup);
    groups->setContentsMargins(6, 4, 6, 6);
    groups->setSpacing(4);
    groups->addWidget(deptGroup);
    groups->addWidget(personGroup);
    groups->addWidget(dateGroup);
}

void Tfindform::createButtons()
{
    searchButton = button(QStringLiteral("按条件查询"), QStringLiteral("BitBtn1PushButton"), this);
    // As the dialog's default button, it runs the search on Enter, since every other button has
    // autoDefault off.
    searchButton->setAutoDefault(true);
    searchButton->setDefault(true);
    clearButton = button(QStringLiteral("清空条件"), QStringLiteral("BitBtn2PushButton"), this);
    printButton = button(QStringLiteral("打印结果"), QStringLiteral("BitBtn3PushButton"), this);
    exportButton = button(QStringLiteral("输出结果"), QStringLiteral("BitBtn4PushButton"), this);
    closeButton = button(QStringLiteral("退出"), QStringLiteral("BitBtn5PushButton"), this);
    animation = new SearchAnimation(this);
    animation->setObjectName(QStringLiteral("Animate1"));
    // Its state is read on each search as the exact-match flag for searchrules::search.
    exactBox = new QCheckBox(QStringLiteral("精确匹配"), this);
    exactBox->setObjectName(QStringLiteral("CheckBox1CheckBox"));
}

void Tfindform::createResults()
{
    resultLabel = new QLabel(this);
    resultLabel->setObjectName(QStringLiteral("Label1Label"));
    resultLabel->setAutoFillBackground(true);
    resultLabel->setFixedHeight(22);
    resultLabel->setContentsMargins(6, 0, 6, 0);
    QPalette palette = resultLabel->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80)); // the workspace colour
    palette.setColor(QPalette::WindowText, Qt::white);
    resultLabel->setPalette(palette);

    // Each column names a query field, its caption and its width in pixels; the grid shows the
    // same personquery that printing, export and deletion use.
    grid = new DataGrid(m_context.ui(), m_context.dm().personquery,
                        {{QStringLiteral("ID"), QStringLiteral("工号"), 40},
                         {QStringLiteral("name"), QStringLiteral("姓名"), 50},
                         {QStringLiteral("sex"), QStringLiteral("性别"), 28},
                         {QStringLiteral("birth"), QStringLiteral("出生日期"), 60},
                         {QStringLiteral("age"), QStringLiteral("年龄"), 28},
                         {QStringLiteral("ismarry"), QStringLiteral("婚否"), 28},
                         {QStringLiteral("duty"), QStringLiteral("职务"), 40},
                         {QStringLiteral("technical"), QStringLiteral("职称"), 40},
                         {QStringLiteral("isworker"), QStringLiteral("职工类型"), 50},
                         {QStringLiteral("aboutpay"), QStringLiteral("工资类别"), 50},
                         {QStringLiteral("education"), QStringLiteral("文化程度"), 50},
                         {QStringLiteral("political"), QStringLiteral("政治面貌"), 50},
                         {QStringLiteral("date2"), QStringLiteral("入本单位时间"), 75}},
                        this);
    grid->setObjectName(QStringLiteral("DBGrid1DataGrid"));
    grid->setEditable(false);
    grid->setMultiSelect(true);
    grid->setDeleteConfirmed(true);
    // A delete from the grid goes ahead only while refusesGuest() returns false.
    grid->beforeDelete = [this] { return !m_context.dm().refusesGuest(); };

    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1StatusBar"));
    statusBar->setSizeGripEnabled(false);
    statusPanel1 = new QLabel(statusBar);
    statusPanel1->setObjectName(QStringLiteral("StatusPanel1Label"));
    statusPanel1->setFixedWidth(200);
    statusPanel2 = new QLabel(statusBar);
    statusPanel2->setObjectName(QStringLiteral("StatusPanel2Label"));
    statusPanel2->setFixedWidth(50);
    for (QLabel* panel : {statusPanel1, statusPanel2}) {
        // Both panels are sunken frames of fixed width; only the first is written, by deleteFound.
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar->addWidget(panel);
    }
}

void Tfindform::layoutWindow()
{
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addSpacing(10);
    for (QPushButton* b : {searchButton, clearButton, printButton, exportButton, closeButton}) {
        buttons->addWidget(b);
    }
    buttons->addSpacing(10);
    buttons->addWidget(animation, 0, Qt::AlignHCenter);
    buttons->addStretch(1);
    buttons->addWidget(exactBox);
    buttons->addSpacing(6);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(conditionsGroup, 1);
    top->addLayout(buttons);

    auto* window = new QVBoxLayout(this);
    // The menu bar is set on the layout, so it spans the top above the conditions and buttons.
    window->setMenuBar(menuBar);
    window->setContentsMargins(8, 4, 8, 0);
    window->setSpacing(6);
    window->addLayout(top);
    window->addWidget(resultLabel);
    window->addWidget(grid, 1);
    window->addWidget(statusBar);
}

void Tfindform::connectActions()
{
    interaction::Interaction& ui = m_context.ui();
    // Button and menu entry share each handler, and guarded passes any failure to the context's
    // ui.
    connect(searchAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::search));
    connect(searchButton, &QPushButton::clicked, this, guarded(ui, this, &Tfindform::search));
    connect(clearAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::clearConditions));
    connect(clearButton, &QPushButton::clicked, this, guarded(ui, this, &Tfindform::clearConditions));
    connect(showAllAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::showAll));
    connect(helpAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::help));
    // Closing from the menu or the button goes through reject, so the reader is stopped and the
    // search closed every time.
    connect(closeAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::reject));
    connect(closeButton, &QPushButton::clicked, this, guarded(ui, this, &Tfindform::reject));
    connect(printAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::printResult));
    connect(printButton, &QPushButton::clicked, this, guarded(ui, this, &Tfindform::printResult));
    connect(exportAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::exportResult));
    connect(exportButton, &QPushButton::clicked, this, guarded(ui, this, &Tfindform::exportResult));
    connect(statisticsAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::showStatistics));
    connect(deleteAction, &QAction::triggered, this, guarded(ui, this, &Tfindform::deleteFound));
    // A double-click on any row opens the person browser through openPerson.
    connect(grid, &QAbstractItemView::doubleClicked, this, guarded(ui, this, &Tfindform::openPerson));
}

void Tfindform::present()
{
    presentReused(*this, m_placed);
}

// Returns the inputs in m_conditions order, the order of the terms.
QList<QWidget*> Tfindform::conditionWidgets() const
{
    QList<QWidget*> widgets;
    for (const Condition& condition : m_conditions) {
        widgets << condition.widget;
    }
    return widgets;
}

// Builds one Input per condition in creation order; date pickers pass their date even when
// unticked, with ticked set to false.
QList<findconditions::Input> Tfindform::conditionInputs() const
{
    QList<findconditions::Input> inputs;
    for (const Condition& condition : m_conditions) {
        findconditions::Input input;
        input.kind = condition.kind;
        input.hint = condition.hint;
        switch (condition.kind) {
        case InputKind::Text:
            // The casts rely on each kind matching the widget that addText, addChoice or addDate
            // stored with it.
            input.text = static_cast<QLineEdit*>(condition.widget)->text();
            break;
        case InputKind::Choice:
            input.text = static_cast<QComboBox*>(condition.widget)->currentText();
            break;
        case InputKind::Date: {
            auto* picker = static_cast<TickedDateEdit*>(condition.widget);
            input.ticked = picker->isTicked();
            input.date = picker->date();
            break;
        }
        }
        inputs << input;
    }
    return inputs;
}

void Tfindform::search()
{
    engine::Query& persons = *m_context.dm().personquery;
    {
        animation->start();
        const auto stop = qScopeGuard([this] { animation->stop(); }); // however the search ends
        // The label is repainted at once so that the searching text is seen while the search runs.
        resultLabel->setText(searchrules::kSearching);
        resultLabel->repaint();
        // Stopped before the new search so that no pass left over from the previous result reads
        // into the new one.
        m_resultReader->stop();
        searchrules::search(persons, conditionInputs(), exactBox->isChecked(), m_context.ui());
    }
    // This runs after the scope, so the animation has already stopped; if the search throws, the
    // guard still stops it and this line is skipped.
    resultLabel->setText(searchrules::resultLine(persons));
    if (persons.active() && persons.hasUnreadKeys()) {
        // A zero interval runs readResultOn on each turn of the event loop, so the window keeps
        // answering while the rest is read.
        m_resultReader->start(0);
    }
}

void Tfindform::readResultOn()
{
    engine::Query& persons = *m_context.dm().personquery;
    // Stopped first: a failed step must not come back on every pass of the event loop.
    m_resultReader->stop();
    const bool more = searchrules::readFurther(persons);
    resultLabel->setText(searchrules::resultLine(persons));
    // Only restarted while readFurther reports more; the count line is refreshed on every pass,
    // the last one included.
    if (more) {
        m_resultReader->start(0);
    }
}

void Tfindform::clearConditions()
{
    for (const Condition& condition : m_conditions) {
        switch (condition.kind) {
        case InputKind::Text:
            static_cast<QLineEdit*>(condition.widget)->clear();
            break;
        case InputKind::Choice: {
            auto* box = static_cast<QComboBox*>(condition.widget);
            box->setCurrentIndex(-1);
            box->clearEditText();
            break;
        }
        case InputKind::Date:
            // Date pickers are only unticked; their dates stay as they were. The exact-match tick
            // and the results are left alone.
            static_cast<TickedDateEdit*>(condition.widget)->setTicked(false);
            break;
        }
    }
}

void Tfindform::showAll()
{
    // Stopped first so that no read pass from an earlier search runs against the full list.
    m_resultReader->stop();
    searchrules::showAll(*m_context.dm().personquery, m_context.ui());
}

void Tfindform::help()
{
    m_context.ui().ShowInfo(QStringLiteral("输入或者选择你要查找的条件，单项或者多项并列均可！"));
}

void Tfindform::printResult()
{
    engine::Query& persons = *m_context.dm().personquery;
    // With no open query there is nothing to print and the call does nothing.
    if (!persons.active()) {
        return;
    }
    // The list for the preview is given the current date taken from dm.
    m_context.printing().preview(*searchrules::foundList(persons, m_context.dm().now().date()), this);
}

void Tfindform::exportResult()
{
    // Opens the shared export wizard with the found persons chosen as its source.
    m_context.exportForm().openWith(exporting::Source::FoundPersons);
}

void Tfindform::showStatistics()
{
    m_context.statWindow().present();
}

void Tfindform::deleteFound()
{
    // The status bar only repaints, at most every 100 ms: running pending events here would let
    // another window write into the open transaction or close the query the loop holds.
    RepaintThrottle throttle(statusClock, RepaintThrottle::Start::Due);
    bool pending = false;
    auto status = [&](const QString& text) {
        statusPanel1->setText(text);
        // pending marks that the latest text has not been painted yet because the throttle was not
        // due.
        pending = !throttle.due();
        if (!pending) {
            statusBar->repaint();
            // m_statusRepaints counts the repaints actually made.
            ++m_statusRepaints;
        }
    };
    searchrules::deleteFound(m_context.dm(), m_context.ui(), status);
    // After the delete, the last message is painted if the throttle skipped it, so the panel never
    // ends on an older text.
    if (pending) {
        statusBar->repaint();
        ++m_statusRepaints;
    }
}

void Tfindform::openPerson()
{
    const engine::Query& persons = *m_context.dm().personquery;
    // Nothing opens when no query is open or it found no rows.
    if (!persons.active() || persons.recordCount() <= 0) {
        return;
    }
    // A showBrowser hook, when set, replaces the shared worker form.
    if (showBrowser) {
        showBrowser();
        return;
    }
    Tworkerform& browser = m_context.workerForm();
    browser.show();
    browser.raise();
    browser.activateWindow();
}

void Tfindform::pickDepartment()
{
    // The department box is passed to pickdept; nullopt leaves all three department inputs as they
    // were.
    const std::optional<depttree::DeptNames> names = m_context.deptPicker().pickdept(deptBox);
    if (names) {
        deptBox->setEditText(names->dept);
        dept1Edit->setText(names->dept1);
        dept2Edit->setText(names->dept2);
    }
    // Repainted whether or not a department was picked.
    deptBox->repaint();
}

void Tfindform::reject()
{
    // The reader stops before the dialog hides and closeSearch runs, so no read pass is left
    // queued against the query.
    m_resultReader->stop();
    QDialog::reject();
    searchrules::closeSearch(*m_context.dm().personquery, m_context.ui());
}

bool Tfindform::isMenuShortcut(const QKeyEvent& key) const
{
    // The whole key with its modifiers is compared; Ctrl+A in a line edit matches the show-all
    // entry.
    const QKeySequence pressed(key.keyCombination());
    for (QAction* action : m_menuActions) {
        // A disabled entry does not count, so its key stays with the focused widget.
        if (action->isEnabled() && action->shortcut() == pressed) {
            return true;
        }
    }
    return false;
}

bool Tfindform::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the focused widget from accepting the override itself.
    if (event->type() == QEvent::ShortcutOverride && isMenuShortcut(*static_cast<QKeyEvent*>(event))) {
        // Not claimed: the menu entry fires.
        event->ignore();
        return true;
    }
    // Only a combo box on the code-list list reloads on focus; the department, sex and marriage
    // boxes keep their items.
    if (event->type() == QEvent::FocusIn) {
        for (const Condition& condition : m_conditions) {
            if (condition.widget != watched || condition.kind != InputKind::Choice) {
                continue;
            }
            auto* box = static_cast<QComboBox*>(condition.widget);
            if (m_codeListBoxes.contains(box)) {
                // The hint is copied so that the guarded lambda holds its own field name.
                const QString field = condition.hint;
                runGuarded(m_context.ui(),
                           [this, box, field] { reloadCodeList(m_context.dm().sideTexts(), *box, field); });
            }
            break;
        }
    }
    // Every other event goes on as usual, including the FocusIn that triggered a reload.
    return QDialog::eventFilter(watched, event);
}
