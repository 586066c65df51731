/*
 * A modal dialog that shows one reminder list at a time inside a group box. For a list with SQL,
 * openList runs it through the dialog's own query and shows the result in a DataGrid. For a list
 * without SQL, it fills a read-only QTableView from computed rows. Each call first discards the
 * previous list's grid or table, so one dialog can show another list.
 */
#include "tools/tfrmlist.h"

#include "data/dmunit.h"
#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/gridwidths.h"
#include "desk/windowcontext.h"

#include "platform/screencentre.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

TfrmList::TfrmList(WindowContext& context, QWidget* parent) : QDialog(parent), m_ui(context.ui()), m_dm(context.dm())
{
    setObjectName(QStringLiteral("frmListDialog"));
    setWindowTitle(QStringLiteral("提醒"));
    setModal(true);
    // Starts at the design size; the layouts below let the group box take up the extra space.
    resize(DesignWidth, DesignHeight);

    // Its own query over the data module's connection.
    m_query = new engine::Query(context.dm().db, this);
    m_query->setObjectName(QStringLiteral("Query1"));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    m_groupLayout = new QVBoxLayout(GroupBox1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
}

void TfrmList::openList(reminders::List list)
{
    GroupBox1->setTitle(reminders::caption(list));
    // Clears whatever the previous call built. Deleting a null pointer does nothing, so the first
    // call passes through, and resetting both pointers keeps a later call from deleting them
    // twice.
    m_query->close();
    delete DBGrid1;
    DBGrid1 = nullptr;
    delete computedRows;
    computedRows = nullptr;
    // Both branches take today from the data module's clock, so the SQL and the computed rows
    // follow the same date.
    const QDate today = m_dm.now().date();
    const QStringList sql = reminders::sqlLines(list, today);
    if (sql.isEmpty()) {
        showComputedRows(reminders::select(*m_dm.db, list, today));
        return;
    }
    m_query->setSql(sql);
    m_query->open();

    QList<DataGrid::Column> columns;
    for (const QString& name : m_query->fieldNames()) {
        // The columns are the query's own field names, used as both heading and field, each
        // ColumnWidth wide.
        columns.append({name, name, ColumnWidth});
    }
    DBGrid1 = new DataGrid(m_ui, m_query, columns, GroupBox1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1DataGrid"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groupLayout->addWidget(DBGrid1);
}

void TfrmList::showComputedRows(const engine::ResultSet& rows)
{
    computedRows = new QTableView(GroupBox1);
    computedRows->setObjectName(QStringLiteral("computedRowsTableView"));
    // The model is owned by the view, so it goes with it when openList deletes computedRows.
    auto* model = new QStandardItemModel(int(rows.rows.size()), int(rows.columns.size()), computedRows);
    model->setHorizontalHeaderLabels(rows.columns);
    for (int r = 0; r < rows.rows.size(); ++r) {
        for (int c = 0; c < rows.columns.size(); ++c) {
            // Each value is shown as its string; a row with fewer values than headings shows empty
            // cells.
            auto* item = new QStandardItem(rows.rows[r].value(c).toString());
            item->setEditable(false);
            model->setItem(r, c, item);
        }
    }
    computedRows->setModel(model);
    // Drawn as the grids of the other lists are.
    computedRows->verticalHeader()->hide();
    computedRows->verticalHeader()->setDefaultSectionSize(20);
    computedRows->horizontalHeader()->setHighlightSections(false);
    computedRows->setSelectionBehavior(QAbstractItemView::SelectRows);
    computedRows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < rows.columns.size(); ++c) {
        // Every column gets the same width, which gridwidths derives from ColumnWidth.
        computedRows->setColumnWidth(c, gridwidths::designed(*computedRows, ColumnWidth));
    }
    m_groupLayout->addWidget(computedRows);
}

void TfrmList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the dialog after the base show, once the window has its size.
    centreOnScreen(*this);
}
