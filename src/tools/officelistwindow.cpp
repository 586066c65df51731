/*
 * Implements the shared list window. The constructor builds the toolbar, the search group, a grid
 * over the given query and a status bar, then wires the buttons, the search box, the title clicks
 * and the data module's signals. Changing actions pass through runChange: it checks that the
 * button is enabled and asks the data module again whether a guest is refused, and only then calls
 * addRecord, changeRecord or deleteCurrent. The query is opened on each show and activation and
 * closed in closeEvent, which only hides the window.
 */
#include "tools/officelistwindow.h"

#include "data/dmunit.h"
#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "report/printing.h"
#include "report/report.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

/// Shows every cell of the grid centred.
class CentredCells : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base fills the option, so it overrides whatever alignment the model
        // supplied.
        option->displayAlignment = Qt::AlignCenter;
    }
};

QToolButton* toolButton(const QString& caption, QStyle::StandardPixmap glyph, int number, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    // For example, number 3 gives "ToolButton3ToolButton", matching the pattern of the other
    // widgets' object names.
    button->setObjectName(QStringLiteral("ToolButton%1ToolButton").arg(number));
    button->setText(caption);
    button->setIcon(QApplication::style()->standardIcon(glyph));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFixedSize(56, 44);
    return button;
}

} // namespace

// Of the setup, only fieldOfChoice is kept. The titles, choices and columns are used here in the
// constructor and then dropped.
OfficeListWindow::OfficeListWindow(WindowContext& context, engine::Query& query, const Setup& setup, QWidget* parent)
    : QDialog(parent), m_context(context), m_query(query), m_fieldOfChoice(setup.fieldOfChoice)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(6, 4, 6, 0);
    toolbar->setSpacing(2);
    ToolButton1 = toolButton(QStringLiteral("新增"), QStyle::SP_FileDialogNewFolder, 1, this);
    ToolButton2 = toolButton(QStringLiteral("修改"), QStyle::SP_FileDialogDetailedView, 2, this);
    ToolButton3 = toolButton(QStringLiteral("删除"), QStyle::SP_TrashIcon, 3, this);
    ToolButton4 = toolButton(QStringLiteral("打印"), QStyle::SP_FileDialogContentsView, 4, this);
    ToolButton5 = toolButton(QStringLiteral("退出"), QStyle::SP_DialogCloseButton, 5, this);
    for (QToolButton* button : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5}) {
        toolbar->addWidget(button);
    }
    toolbar->addStretch();
    layout->addLayout(toolbar);

    GroupBox1 = new QGroupBox(setup.searchGroup, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    auto* search = new QHBoxLayout(GroupBox1);
    Label1 = new QLabel(QStringLiteral("查询条件"), GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1Label"));
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1ComboBox"));
    ComboBox1->addItems(setup.choices);
    // Edit1Change reads the current index on every change, so the first choice applies until the
    // user picks another.
    ComboBox1->setCurrentIndex(0);
    Edit1 = new QLineEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1LineEdit"));
    search->addWidget(Label1);
    search->addWidget(ComboBox1);
    search->addWidget(Edit1, 1);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(6, 0, 6, 0);
    searchRow->addWidget(GroupBox1);
    layout->addLayout(searchRow);

    QList<DataGrid::Column> columns;
    for (const officelists::Column& column : setup.columns) {
        // Every column gets the same width of 90.
        columns.append({column.field, column.title, 90});
    }
    DBGridEh1 = new DataGrid(m_context.ui(), &m_query, columns, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1DataGrid"));
    DBGridEh1->setItemDelegate(new CentredCells(DBGridEh1));
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(6, 0, 6, 0);
    layout->addLayout(m_body, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1StatusBar"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(ToolButton1, &QToolButton::clicked, this, [this] { runChange(ToolButton1, &OfficeListWindow::addRecord); });
    connect(ToolButton2, &QToolButton::clicked, this,
            [this] { runChange(ToolButton2, &OfficeListWindow::changeRecord); });
    connect(ToolButton3, &QToolButton::clicked, this,
            [this] { runChange(ToolButton3, &OfficeListWindow::deleteCurrent); });
    connect(ToolButton4, &QToolButton::clicked, this, [this] { runAction(ToolButton4, [this] { printList(); }); });
    // close() runs closeEvent, which closes the query and hides the window.
    connect(ToolButton5, &QToolButton::clicked, this, &QWidget::close);
    // textChanged fires on every keystroke, so the query is reopened with the new condition for
    // each character typed.
    connect(Edit1, &QLineEdit::textChanged, this, guarded(m_context.ui(), this, &OfficeListWindow::Edit1Change));
    connect(DBGridEh1, &DataGrid::titleClicked, this,
            guarded(m_context.ui(), this, &OfficeListWindow::DBGridEh1TitleBtnClick));
    // The grid's keys do what the buttons do, and only while the buttons may be used.
    recordstyle::bindListKeys(
        DBGridEh1, [this] { runChange(ToolButton1, &OfficeListWindow::addRecord); },
        [this] { runChange(ToolButton3, &OfficeListWindow::deleteCurrent); });

    // A restore, a compaction, a repair or an import: the edit ends before, the list reloads after.
    connect(&m_context.dm(), &Tdm::databaseChanging, this, guarded(m_context.ui(), [this] { dropEdit(); }));
    // A hidden window is skipped; showEvent opens its query again when it is next shown.
    connect(&m_context.dm(), &Tdm::databaseChanged, this, guarded(m_context.ui(), [this] {
        if (isVisible()) {
            FormActivate();
        }
    }));

    // Captured before applyRights can set NoFocus, so that a non-guest gets the grid's original
    // focus policy back.
    m_gridFocus = DBGridEh1->focusPolicy();
    connect(&m_context.dm(), &Tdm::sessionChanged, this, guarded(m_context.ui(), this, &OfficeListWindow::applyRights));
}

void OfficeListWindow::applyRights()
{
    // Cached for isGuest(), so callers see the state as of the last applyRights and not a fresh
    // query of the context.
    m_guest = m_context.isGuest();
    for (QToolButton* button : {ToolButton1, ToolButton2, ToolButton3}) {
        button->setEnabled(!m_guest);
    }
    DBGridEh1->setFocusPolicy(m_guest ? Qt::NoFocus : m_gridFocus);
}

void OfficeListWindow::runAction(QToolButton* button, const std::function<void()>& action)
{
    // The grid's keys bypass the buttons and arrive here too, so a disabled button also blocks its
    // key.
    if (!button->isEnabled()) {
        return;
    }
    runGuarded(m_context.ui(), action);
}

void OfficeListWindow::runChange(QToolButton* button, void (OfficeListWindow::*change)())
{
    // Adding, changing and deleting read the right again when they run, not only when their
    // button was enabled.
    runAction(button, [this, change] {
        // The data module is asked at run time, so a login that changed since the buttons were
        // last enabled is still respected.
        if (!m_context.dm().refusesGuest()) {
            (this->*change)();
        }
    });
}

void OfficeListWindow::FormActivate()
{
    // Only std::exception is caught here; any other exception passes on to the caller.
    try {
        m_query.open();
    } catch (const std::exception& e) {
        showFailure(m_context.ui(), e, QStringLiteral("打开数据库出错！"), "opening an office list");
    }
}

void OfficeListWindow::Edit1Change(const QString& text)
{
    // Changing the combo alone does not search; the new field applies from the next change of the
    // text.
    officelists::search(m_query, m_fieldOfChoice(ComboBox1->currentIndex()), text);
}

void OfficeListWindow::DBGridEh1TitleBtnClick(int column)
{
    // m_sort gives the order for this click and its mark. The mark sets the grid's arrow
    // direction, and None hides the arrow. An empty order leaves the query as it is.
    const QString order = m_sort.click(column, DBGridEh1->fieldName(column));
    DBGridEh1->setSortMark(
        column, m_sort.mark() == workerpages::SortCycle::Mark::Descending ? Qt::DescendingOrder : Qt::AscendingOrder,
        m_sort.mark() != workerpages::SortCycle::Mark::None);
    officelists::sortBy(m_query, order);
}

void OfficeListWindow::deleteCurrent()
{
    // On an inactive or empty query nothing happens and no question is asked.
    if (!m_query.active() || m_query.isEmpty()) {
        return;
    }
    if (m_context.ui().AskYesNo(QStringLiteral("你真的要删除本条记录吗？"))) {
        m_query.remove();
    }
}

void OfficeListWindow::printList()
{
    // The report is owned here and destroyed when printList returns.
    const std::unique_ptr<report::Report> list = listReport();
    m_context.printing().preview(*list, this);
}

void OfficeListWindow::reject()
{
    // QDialog's own reject would only hide the window without a closeEvent, leaving the query
    // open; close() goes through closeEvent.
    close();
}

void OfficeListWindow::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Only gaining activation counts; each return to the window reopens the query, so other
    // windows' changes show up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    }
}

void OfficeListWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Another user may have logged in since the window was last shown.
    applyRights();
    // Rights come first, so the buttons and the grid's focus are already right when the list
    // appears.
    FormActivate();
}

void OfficeListWindow::closeEvent(QCloseEvent* event)
{
    // The query is closed before the window hides; the next show or activation opens it again.
    m_query.close();
    hide();
    event->accept();
}
