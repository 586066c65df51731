/*
 * Edits the tools menu entries in a three-column grid of caption, program and run parameters,
 * loading them from toolentries::editorRows and writing them back with toolentries::save. The grid
 * itself is the only copy of the entries while the dialog is open. Adding and deleting read the
 * grid back through rows(), change that list and rebuild the whole grid with setRows, so rows() is
 * the one place where cells become entries. A program cell cannot be typed into and changes only
 * through the file chooser opened by a double click. Every close passes through done(), which
 * saves, so there is no separate save step.
 */
#include "tools/ttoolform.h"

#include "data/dmunit.h"
#include "dataaware/gridwidths.h"
#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/textstore.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// Grid column indexes. The order must match the header labels and the caption, program, param
// order that rows() builds each ToolEntry in.
enum Column
{
    CaptionColumn,
    ProgramColumn,
    ParamColumn
};

// Returns a new item with no owner; setItem hands it to the grid. A non-editable item still takes
// setText from code, which is how StringGrid1DblClick changes the program cell.
QTableWidgetItem* cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    if (!editable) {
        // Clearing only ItemIsEditable leaves the item selectable and enabled, so it can be the
        // current cell and still receive double clicks.
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    }
    return item;
}

} // namespace

Ttoolform::Ttoolform(WindowContext& context, const QString& menusFile, QWidget* parent)
    : QDialog(parent), m_context(context), m_menusFile(menusFile)
{
    setObjectName(QStringLiteral("toolformDialog"));
    setWindowTitle(QStringLiteral("自定义工具箱菜单条"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Every child below is placed at fixed pixel positions inside this 600 by 352 client area.
    setFixedSize(600, 352);

    GroupBox1 = new QGroupBox(QStringLiteral("当前定义的条目"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    GroupBox1->setGeometry(8, 6, 584, 216);
    // The grid starts with no rows; setRows fills it once the constructor has built all the
    // widgets.
    StringGrid1 = new QTableWidget(0, 3, GroupBox1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1TableWidget"));
    StringGrid1->setGeometry(10, 22, 564, 184);
    StringGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("显示标题"), QStringLiteral("可执行程序名(双击可以更改)"), QStringLiteral("运行参数")});
    // The fixed number column is the row header, which numbers the rows 1, 2, 3 … by itself.
    StringGrid1->verticalHeader()->setMinimumWidth(18);
    StringGrid1->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    StringGrid1->setColumnWidth(CaptionColumn, gridwidths::designed(*StringGrid1, 106));
    StringGrid1->setColumnWidth(ProgramColumn, gridwidths::designed(*StringGrid1, 327));
    StringGrid1->setColumnWidth(ParamColumn, gridwidths::designed(*StringGrid1, 99));
    // AnyKeyPressed makes typing start an edit on caption and parameter cells; on a program cell
    // none of these triggers opens an editor because its item is not editable.
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);

    Label1 = new QLabel(QStringLiteral("注意：\n"
                                       "    在这里所做的修改在下次启动本软件的时候生效\n"
                                       "    下次启动本软件时你会看到自己定义的菜单条，\n"
                                       "    位置在  \"工具箱\"->\"自定已菜单条\"  的下面。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1Label"));
    Label1->setGeometry(12, 230, 400, 76);

    BitBtn1 = new QPushButton(QStringLiteral("新增"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    // Enter triggers the add button; the other two have autoDefault off, so focusing them does not
    // take Enter away from it.
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(430, 236, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setGeometry(515, 236, 75, 25);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3PushButton"));
    BitBtn3->setAutoDefault(false);
    BitBtn3->setGeometry(515, 316, 75, 25);

    // Handlers run through guarded with the context's interaction object rather than being
    // connected directly.
    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Ttoolform::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Ttoolform::BitBtn2Click));
    // "退出" is the cancel button: it and Esc close the window like its close box.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::reject);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this,
            guarded(m_context.ui(), this, &Ttoolform::StringGrid1DblClick));

    // Rows are loaded before the guest check, so a guest still sees every entry.
    setRows(toolentries::editorRows(m_context.dm().sideTexts(), m_menusFile));
    // Disabling the group box also disables the grid inside it, so a guest can neither edit nor
    // double click. The exit button stays enabled, and the save in done() still runs with the
    // unchanged rows.
    if (m_context.isGuest()) {
        GroupBox1->setEnabled(false);
        BitBtn1->setEnabled(false);
        BitBtn2->setEnabled(false);
    }
}

// Replaces the whole grid with `rows`, one row each, and gives every cell an item. Only the
// program column is locked. For example, two entries give two rows and six items.
void Ttoolform::setRows(const QList<toolentries::ToolEntry>& rows)
{
    // Dropping to zero rows deletes every existing item first, so no old text survives into the
    // new rows.
    StringGrid1->setRowCount(0);
    StringGrid1->setRowCount(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        StringGrid1->setItem(i, CaptionColumn, cell(rows[i].caption, true));
        StringGrid1->setItem(i, ProgramColumn, cell(rows[i].filename, false));
        StringGrid1->setItem(i, ParamColumn, cell(rows[i].param, true));
    }
}

// Reads the grid top to bottom into entries in the same order.
QList<toolentries::ToolEntry> Ttoolform::rows() const
{
    QList<toolentries::ToolEntry> rows;
    for (int i = 0; i < StringGrid1->rowCount(); ++i) {
        auto text = [this, i](int column) {
            const QTableWidgetItem* item = StringGrid1->item(i, column);
            // A cell without an item reads as an empty string rather than failing.
            return item ? item->text() : QString();
        };
        rows.append({text(CaptionColumn), text(ProgramColumn), text(ParamColumn)});
    }
    return rows;
}

// Appends toolentries::newRow() to what the grid holds now and rebuilds the grid, so text already
// typed is kept.
void Ttoolform::BitBtn1Click()
{
    StringGrid1->setFocus();
    // Focus goes to the grid before the grid is read.
    QList<toolentries::ToolEntry> entries = rows();
    entries.append(toolentries::newRow());
    setRows(entries);
    // The new row is the last one. With three rows before the click, the current cell becomes row
    // 3, caption column.
    StringGrid1->setCurrentCell(entries.size() - 1, CaptionColumn);
}

// Deletes the current row after a yes/no question; a "no" leaves everything as it was.
void Ttoolform::BitBtn2Click()
{
    if (!m_context.ui().AskYesNo(QStringLiteral("你真的要删除本条记录吗？"))) {
        return;
    }
    const int current = StringGrid1->currentRow();
    QList<toolentries::ToolEntry> entries = rows();
    // With exactly one row, index 0 is removed even when no row is current (currentRow is -1).
    toolentries::removeRow(entries, entries.size() == 1 ? 0 : current);
    setRows(entries);
    if (!entries.isEmpty()) {
        // The cursor stays at the same index, clamped to the new last row. Deleting row 2 of three
        // leaves two rows, and qBound(0, 2, 1) selects row 1. When no rows remain, no cell is made
        // current.
        StringGrid1->setCurrentCell(qBound(0, current, int(entries.size()) - 1), CaptionColumn);
    }
}

// Only the program column reacts; double clicks elsewhere fall through to the grid's normal
// editing.
void Ttoolform::StringGrid1DblClick(int row, int column)
{
    if (column != ProgramColumn) {
        return;
    }
    const QString file =
        m_context.ui().chooseOpenFile(QStringLiteral("打开"), QStringLiteral("所有文件(*.*)|*.*"), QString());
    if (!file.isEmpty()) {
        // An empty result, for example a cancelled chooser, leaves the cell unchanged. The item
        // exists because setRows creates one for every cell.
        StringGrid1->item(row, ProgramColumn)->setText(file);
    }
}

// Accept, reject, Esc and the close box all end here, so each close saves the grid.
void Ttoolform::done(int result)
{
    // A cell still being typed into belongs to the rows that are saved.
    StringGrid1->setCurrentItem(nullptr);
    // The save happens before QDialog::done, while the grid is still there for rows() to read.
    runGuarded(m_context.ui(), [this] { toolentries::save(m_context.dm().sideTexts(), m_menusFile, rows()); });
    QDialog::done(result);
}

// The base show handling runs first, then the dialog is sized and placed from its current width
// and height.
void Ttoolform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    recordstyle::fixAndCentre(this, width(), height());
}
