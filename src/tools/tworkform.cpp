/*
 * Address book list window: an OfficeListWindow over the data module's address book query, using
 * the search choices, search field and columns from officelists. New and changed records are typed
 * in the separate Taddform window, which works on this window's query. This window only opens the
 * query row for it and then hands over. Its list report is the address book report for today's
 * date.
 */
#include "tools/tworkform.h"

#include "data/dmunit.h"
#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/windowmemory.h"
#include "tools/officereports.h"
#include "tools/taddform.h"

#include <QDate>
#include <QToolButton>
#include <QVBoxLayout>

Tworkform::Tworkform(WindowContext& context, Taddform& entry, QWidget* parent)
    : OfficeListWindow(context, *context.dm().adbkquery,
                       {QStringLiteral("查询"), officelists::addressSearchChoices(), &officelists::addressSearchField,
                        officelists::addressColumns()},
                       parent),
      m_entry(entry)
{
    setObjectName(QStringLiteral("workformDialog"));
    setWindowTitle(QStringLiteral("通讯录"));
    body()->addWidget(DBGridEh1);
    recordstyle::fixAndCentre(this, 764, 460);
    // restorePlace runs after fixAndCentre, so a stored position is applied last.
    windowmemory::keepPlace(*this, QStringLiteral("addressbook"));
    windowmemory::restorePlace(*this);
    // A double click on a grid row acts as a click on ToolButton2.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, ToolButton2, &QToolButton::click);
    applyRights();
}

// The entry window is shown and raised before a new row is appended to the query, and it is
// switched to add mode last.
void Tworkform::addRecord()
{
    m_entry.show();
    m_entry.raise();
    m_query.append();
    m_entry.setMode(Taddform::Mode::Add);
}

void Tworkform::changeRecord()
{
    // With no records there is nothing to change, so the entry window is not shown.
    if (m_query.isEmpty()) {
        return;
    }
    m_entry.show();
    m_entry.raise();
    m_entry.setMode(Taddform::Mode::Change);
    m_query.edit();
}

void Tworkform::closeEvent(QCloseEvent* event)
{
    // The entry window works on this window's query, which closes now.
    if (m_entry.isVisible()) {
        m_entry.BitBtn2Click();
    }
    OfficeListWindow::closeEvent(event);
}

std::unique_ptr<report::Report> Tworkform::listReport()
{
    // The report is built from the current query rows and today's date.
    return officereports::addressBook(m_query, QDate::currentDate());
}
