/*
 * Builds the user administration dialog over the data module's password table and forwards its
 * buttons to UserAdmin, which applies the rules. The table is opened before the grid and field
 * links bind to it; on a server it is first refilled with the server's logins. It is closed again
 * when the dialog closes. The form switches between a narrow, list-only width and a wide width
 * that shows the details group. The admin checkbox is kept in step with the isadmin field by hand
 * in both directions, and m_showingFlag stops a displayed value from being written back.
 */
#include "access/tusersetform.h"

#include "data/dmunit.h"
#include "dataaware/datagrid.h"
#include "dataaware/fieldlinks.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/screencentre.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Grid and buttons are placed from this height: the grid gets 262 - 16 = 246 pixels, and "退出" sits
// at top 226.
constexpr int FormHeight = 262;

QPushButton* button(const QString& text, const char* name, QWidget* parent, const QRect& geometry)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    result->setGeometry(geometry);
    // No button becomes default on its own; setFormWidth alone chooses which one takes Enter.
    result->setAutoDefault(false);
    return result;
}

QLineEdit* passwordBox(const char* name, QWidget* parent, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    edit->setEchoMode(QLineEdit::Password);
    // The style's own mask character is a dot; the window has always shown stars.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

} // namespace

Tusersetform::Tusersetform(WindowContext& context, QWidget* parent, access::KeyNumbers numbers)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_dm(context.dm()), m_admin(m_dm.ui(), *m_dm.tblpass, m_dm.loginuser, m_dm.loginright, std::move(numbers))
{
    Tdm& dm = m_dm;
    setObjectName(QStringLiteral("usersetformDialog"));
    setWindowTitle(QStringLiteral("数据库用户设置"));
    setModal(true);
    // Closing only hides the dialog; destroying it is left to its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // Opened before the grid and the bound controls, so that they show its rows at once. On a
    // server the users are the archive's logins, read afresh for each use.
    if (dm.db->isServer()) {
        // The table is closed before loadServerUsers deletes and refills its temporary rows, and
        // the open below then reads the fresh login list.
        dm.tblpass->close();
        access::loadServerUsers(*dm.db);
    }
    // On a local archive the table may already be open; it is opened only when it is not.
    if (!dm.tblpass->active()) {
        dm.tblpass->open();
    }

    dbgrid1 = new DataGrid(dm.ui(), dm.tblpass, {{QStringLiteral("user"), QStringLiteral("用户名"), 150}}, this);
    dbgrid1->setObjectName(QStringLiteral("dbgrid1DataGrid"));
    dbgrid1->setGeometry(8, 8, 180, FormHeight - 16);
    dbgrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgrid1->horizontalHeader()->setStretchLastSection(true);

    BitBtn1 = button(QStringLiteral("新增>>"), "BitBtn1PushButton", this, {196, 8, 92, 28});
    BitBtn2 = button(QStringLiteral("资料>>"), "BitBtn2PushButton", this, {196, 44, 92, 28});
    BitBtn3 = button(QStringLiteral("删除"), "BitBtn3PushButton", this, {196, 80, 92, 28});
    BitBtn4 = button(QStringLiteral("退出"), "BitBtn4PushButton", this, {196, FormHeight - 36, 92, 28});

    GroupBox1 = new QGroupBox(QStringLiteral("用户资料"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    // The group starts at x = 296, the narrow width, and is 528 - 296 - 8 = 224 wide, so it fills
    // exactly the extra space of the wide form.
    GroupBox1->setGeometry(NarrowWidth, 4, WideWidth - NarrowWidth - 8, FormHeight - 8);
    const struct
    {
        const char* text;
        int top;
    } labels[] = {{"用户名", 28}, {"密码", 64}, {"确认密码", 100}};
    for (const auto& label : labels) {
        auto* caption = new QLabel(QString::fromUtf8(label.text), GroupBox1);
        caption->setGeometry(10, label.top, 64, 24);
    }
    DBEdit1 = new QLineEdit(GroupBox1);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1LineEdit"));
    DBEdit1->setGeometry(76, 28, 134, 24);
    Edit1 = passwordBox("Edit1LineEdit", GroupBox1, {76, 64, 134, 24});
    Edit2 = passwordBox("Edit2LineEdit", GroupBox1, {76, 100, 134, 24});
    DBCheckBox1 = new QCheckBox(QStringLiteral("是否系统管理员"), GroupBox1);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1CheckBox"));
    DBCheckBox1->setGeometry(76, 136, 134, 24);
    BitBtn5 = button(QStringLiteral("确认"), "BitBtn5PushButton", GroupBox1, {20, 196, 84, 28});
    BitBtn6 = button(QStringLiteral("取消"), "BitBtn6PushButton", GroupBox1, {116, 196, 84, 28});

    m_links = new FieldLinks(dm.ui(), dm.tblpass, this);
    m_links->bind(DBEdit1, QStringLiteral("user"));
    // Every kind of dataset change re-syncs the checkbox. For example, append's switch to Insert
    // shows the new row's flag.
    for (auto signal : {&engine::Dataset::currentRowChanged, &engine::Dataset::rowChanged}) {
        connect(dm.tblpass, signal, this, guarded(m_dm.ui(), this, &Tusersetform::showAdminFlag));
    }
    connect(dm.tblpass, &engine::Dataset::datasetReset, this, guarded(m_dm.ui(), this, &Tusersetform::showAdminFlag));
    connect(dm.tblpass, &engine::Dataset::stateChanged, this, guarded(m_dm.ui(), this, &Tusersetform::showAdminFlag));
    connect(DBCheckBox1, &QCheckBox::toggled, this, guarded(m_dm.ui(), this, &Tusersetform::writeAdminFlag));
    // The filter lets eventFilter refuse clicks and Space on the box for guests and for one's own
    // record.
    DBCheckBox1->installEventFilter(this);
    // The checkbox is set from the current row once before the form is first shown.
    showAdminFlag();

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_dm.ui(), this, &Tusersetform::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_dm.ui(), this, &Tusersetform::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(m_dm.ui(), this, &Tusersetform::BitBtn3Click));
    // This button closes the form directly; closeEvent then closes the table.
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
    connect(BitBtn5, &QPushButton::clicked, this, guarded(m_dm.ui(), this, &Tusersetform::BitBtn5Click));
    connect(BitBtn6, &QPushButton::clicked, this, guarded(m_dm.ui(), this, &Tusersetform::BitBtn6Click));

    // A guest can neither add nor delete, and the bound name edit is read-only. "确认" stays enabled
    // so the guest can still change his own password.
    if (m_admin.isGuest()) {
        BitBtn1->setEnabled(false);
        BitBtn3->setEnabled(false);
        m_links->setReadOnly(true);
    }
    setFixedHeight(FormHeight);
    // Set after all widgets exist, because setFormWidth touches the group box and the buttons.
    setFormWidth(NarrowWidth);
}

void Tusersetform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring follows the base show, once the fixed size is in effect.
    centreOnScreen(*this);
}

void Tusersetform::setFormWidth(int width)
{
    setFixedWidth(width);
    GroupBox1->setVisible(width == WideWidth);
    // Enter confirms the details while they are shown and adds a user while they are not.
    BitBtn5->setDefault(width == WideWidth);
    BitBtn1->setDefault(width != WideWidth);
}

// isVisibleTo answers relative to the dialog, so it reflects setFormWidth's choice even before the
// dialog is on screen.
bool Tusersetform::detailsShown() const
{
    return GroupBox1->isVisibleTo(this);
}

void Tusersetform::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The caption follows the real width: 528 or more shows "资料<<", anything narrower "资料>>".
    BitBtn2->setText(width() >= WideWidth ? QStringLiteral("资料<<") : QStringLiteral("资料>>"));
}

void Tusersetform::BitBtn1Click()
{
    // The form is widened before the append so the new row's empty details are visible when focus
    // lands on the name.
    setFormWidth(WideWidth);
    m_admin.append();
    DBEdit1->setFocus();
}

void Tusersetform::BitBtn2Click()
{
    // Toggles between the two widths; any width other than 528 leads to the wide form.
    setFormWidth(width() == WideWidth ? NarrowWidth : WideWidth);
}

void Tusersetform::BitBtn3Click()
{
    m_admin.remove();
}

void Tusersetform::BitBtn5Click()
{
    // Only NotOwnRecord and Stored clear the password boxes; every other result keeps what was
    // typed so it can be corrected.
    switch (m_admin.confirm(Edit1->text(), Edit2->text())) {
    case access::ConfirmResult::NotOwnRecord:
        clearPasswords();
        break;
    case access::ConfirmResult::Stored:
        clearPasswords();
        // "确认" can only be clicked while the details are shown, so this toggle narrows the form.
        BitBtn2Click();
        m_dm.ui().ShowInfo(access::savedText());
        break;
    case access::ConfirmResult::Incomplete:
    case access::ConfirmResult::NameTaken:
    case access::ConfirmResult::BadPassword:
    case access::ConfirmResult::Declined:
        break;
    }
}

void Tusersetform::BitBtn6Click()
{
    // Any pending insert or edit of the row is dropped before the details fold away.
    m_admin.cancel();
    BitBtn2Click();
}

void Tusersetform::clearPasswords()
{
    Edit1->clear();
    Edit2->clear();
}

void Tusersetform::showAdminFlag()
{
    engine::Dataset& users = *m_dm.tblpass;
    // With no row to show, for example an open but empty table not in Insert, the box is unchecked
    // without reading the field.
    const bool hasRow = users.active() && (!users.isEmpty() || users.state() == engine::DatasetState::Insert);
    // setChecked emits toggled; while the flag is set, writeAdminFlag returns early instead of
    // putting the table into edit.
    m_showingFlag = true;
    DBCheckBox1->setChecked(hasRow && users.field(QStringLiteral("isadmin")).asBoolean());
    m_showingFlag = false;
}

void Tusersetform::writeAdminFlag(bool checked)
{
    if (m_showingFlag) {
        return;
    }
    // The row is put into edit before the field is written. The change then waits for "确认" to post
    // it or "取消" to drop it.
    m_dm.tblpass->edit();
    m_dm.tblpass->field(QStringLiteral("isadmin")).setAsBoolean(checked);
}

bool Tusersetform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DBCheckBox1) {
        return QDialog::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        runGuarded(m_dm.ui(), [this] {
            // mayEnterAdminBox shows its refusal for one's own record. Focus then moves on to
            // "取消", so the box cannot be worked from the keyboard.
            if (!m_admin.mayEnterAdminBox()) {
                BitBtn6->setFocus();
            }
        });
        // Focus-in is never swallowed; the box still receives it before focus is moved away.
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // A guest's box is read-only, and one's own flag is never changed: entering it was refused.
        return m_admin.isGuest() || m_admin.isOwnRecord();
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Only Space toggles a checkbox from the keyboard. Other keys, such as Tab, pass through.
        return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && (m_admin.isGuest() || m_admin.isOwnRecord());
    default:
        return false;
    }
}

void Tusersetform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc is the details' "取消"; with the details hidden it does nothing.
        if (detailsShown()) {
            // click() runs the same connected handler as a mouse press on "取消".
            BitBtn6->click();
        }
        // Esc is always consumed here, so QDialog's reject never runs and the form leaves only
        // through close.
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tusersetform::closeEvent(QCloseEvent* event)
{
    // The table is closed before the base handler finishes the close. The next form's constructor
    // then finds it inactive and opens it again, reloading the logins on a server.
    runGuarded(m_dm.ui(), [this] { m_dm.tblpass->close(); });
    QDialog::closeEvent(event);
}
