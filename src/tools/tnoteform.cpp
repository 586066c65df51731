/*
 * Builds the notepad window over the data module's note query: a grid of notes beside a form whose
 * boxes FieldLinks binds to the query's date, sort, caption and comments fields. Adding or
 * changing a note puts the query into insert or edit, and setEditing flips the window between two
 * states: boxes writable with the grid locked, or boxes read-only with the grid usable. 确认 posts
 * and 取消 cancels, and Esc, closing and dropEdit each go through the 取消 path while an edit is under
 * way. Enter walks the focus from the date box through 类别 and 标题 into the text.
 */
#include "tools/tnoteform.h"

#include "data/dmunit.h"
#include "data/engine/query.h"
#include "dataaware/datagrid.h"
#include "dataaware/dateedit.h"
#include "dataaware/fieldlinks.h"
#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/windowmemory.h"
#include "tools/officereports.h"

#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The base receives the data module's note query together with the search setup: the 查找 caption,
// the search choices, the function giving the search field, and the grid's columns.
Tnoteform::Tnoteform(WindowContext& context, QWidget* parent)
    : OfficeListWindow(context, *context.dm().notequery,
                       {QStringLiteral("查找"), officelists::noteSearchChoices(), &officelists::noteSearchField,
                        officelists::noteColumns()},
                       parent)
{
    setObjectName(QStringLiteral("noteformDialog"));
    setWindowTitle(QStringLiteral("日常记事"));

    auto* panel = new QWidget(this);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    GroupBox2 = new QGroupBox(QStringLiteral("资料"), panel);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2GroupBox"));
    auto* form = new QFormLayout(GroupBox2);
    DBDateEdit1 = new DateEdit(GroupBox2);
    DBDateEdit1->setObjectName(QStringLiteral("DBDateEdit1DateEdit"));
    DBEdit1 = new QLineEdit(GroupBox2);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1LineEdit"));
    DBEdit2 = new QLineEdit(GroupBox2);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2LineEdit"));
    form->addRow(QStringLiteral("日期"), DBDateEdit1);
    form->addRow(QStringLiteral("类别"), DBEdit1);
    form->addRow(QStringLiteral("标题"), DBEdit2);
    GroupBox3 = new QGroupBox(QStringLiteral("内容"), panel);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3GroupBox"));
    auto* textLayout = new QVBoxLayout(GroupBox3);
    DBMemo1 = new QPlainTextEdit(GroupBox3);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1PlainTextEdit"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textLayout->addWidget(DBMemo1);
    BitBtn1 = new QPushButton(QStringLiteral("确认"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    panelLayout->addWidget(GroupBox2);
    panelLayout->addWidget(GroupBox3, 1);
    panelLayout->addLayout(buttons);

    auto* row = new QHBoxLayout;
    row->addWidget(DBGridEh1, 3);
    row->addWidget(panel, 4);
    body()->addLayout(row);
    recordstyle::fixAndCentre(this, 760, 480);
    windowmemory::keepPlace(*this, QStringLiteral("notepad"));
    windowmemory::restorePlace(*this);

    // FieldLinks gets the address of m_query, so the bound boxes read and write the fields of
    // whatever row the query stands on.
    m_links = new FieldLinks(m_context.ui(), &m_query, this);
    m_links->bind(DBDateEdit1, QStringLiteral("date"));
    m_links->bind(DBEdit1, QStringLiteral("sort"));
    m_links->bind(DBEdit2, QStringLiteral("caption"));
    m_links->bind(DBMemo1, QStringLiteral("comments"));

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tnoteform::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tnoteform::BitBtn2Click));
    // The order here is the Enter order. DBMemo1 is last and gets no filter, so Enter inside the
    // text still breaks a line.
    m_enterChain = {DBDateEdit1, DBEdit1, DBEdit2, DBMemo1};
    for (QWidget* field :
         {static_cast<QWidget*>(DBDateEdit1), static_cast<QWidget*>(DBEdit1), static_cast<QWidget*>(DBEdit2)}) {
        field->installEventFilter(this);
    }
    // Key presses in the date box arrive at its inner line edit rather than at the DateEdit
    // itself, so the filter goes on those children too; eventFilter maps them back to DBDateEdit1
    // through their parent.
    for (QLineEdit* inner : DBDateEdit1->findChildren<QLineEdit*>()) {
        inner->installEventFilter(this);
    }
    // Runs last, once every button exists, so the first state already follows the user's rights.
    applyRights();
}

void Tnoteform::applyRights()
{
    // The base sets the rights first; setEditing then disables again what an edit under way keeps
    // disabled.
    OfficeListWindow::applyRights();
    // A note the former user was typing is not a guest's to store.
    if (isGuest() && m_editing) {
        // BitBtn2Click cancels the insert or edit and already calls setEditing(false), so nothing
        // is left to reapply.
        BitBtn2Click();
        return;
    }
    setEditing(m_editing);
}

void Tnoteform::setEditing(bool on)
{
    m_editing = on;
    BitBtn1->setEnabled(on);
    BitBtn2->setEnabled(on);
    m_links->setReadOnly(!on);
    DBGridEh1->setEnabled(!on);
    // For a guest, ToolButton1 and ToolButton3 keep whatever state the base's rights gave them.
    if (!isGuest()) {
        ToolButton1->setEnabled(!on);
        ToolButton3->setEnabled(!on);
    }
}

void Tnoteform::addRecord()
{
    m_adding = true;
    // The insert comes first, so the date is set on the new row rather than on the note the grid
    // stood on.
    m_query.insert();
    m_query.field(QStringLiteral("date")).setAsDate(QDate::currentDate());
    setEditing(true);
    DBEdit1->setFocus();
}

void Tnoteform::changeRecord()
{
    // With no open query or no rows there is no note to change, and the window stays read-only.
    if (!m_query.active() || m_query.isEmpty()) {
        return;
    }
    m_adding = false;
    m_changing = true;
    setEditing(true);
    m_query.edit();
    DBMemo1->setFocus();
}

void Tnoteform::BitBtn1Click()
{
    if (!m_adding && !m_changing) {
        return;
    }
    // When the data module refuses a guest, nothing is posted and the note stays in editing.
    if (m_context.dm().refusesGuest()) {
        return;
    }
    m_query.post();
    m_changing = false;
    // The adding flag stays until "修改" or "取消", as the window has always kept it.
    setEditing(false);
}

void Tnoteform::BitBtn2Click()
{
    m_adding = false;
    // The cancel only happens on an open query; the flags and the read-only state are reset either
    // way.
    if (m_query.active()) {
        m_query.cancel();
    }
    m_changing = false;
    setEditing(false);
}

void Tnoteform::reject()
{
    // QDialog::reject is never called, so Esc does not close the notepad.
    if (m_editing) {
        BitBtn2Click();
    }
}

void Tnoteform::dropEdit()
{
    if (m_editing) {
        BitBtn2Click();
    }
}

void Tnoteform::closeEvent(QCloseEvent* event)
{
    if (m_editing) {
        BitBtn2Click();
    }
    OfficeListWindow::closeEvent(event);
}

bool Tnoteform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Example: Enter in DBEdit1 (index 1) focuses DBEdit2; Enter in the date box's inner edit
        // counts as DBDateEdit1 (index 0) and focuses DBEdit1. Enter in DBMemo1 (index 3, the
        // last) is not taken, and other keys go on to the base.
        QObject* field = watched->parent() == DBDateEdit1 ? DBDateEdit1 : watched;
        const int at = m_enterChain.indexOf(static_cast<QWidget*>(field));
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && at >= 0 && at + 1 < m_enterChain.size()) {
            m_enterChain.at(at + 1)->setFocus();
            return true;
        }
    }
    return OfficeListWindow::eventFilter(watched, event);
}

std::unique_ptr<report::Report> Tnoteform::listReport()
{
    return officereports::notes(m_query);
}
