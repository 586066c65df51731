/*
 * Builds the modal login dialog and routes each press of "登陆" to a LoginSession that shares the
 * context's failure count. On a local archive the chooser lists the store's users, and the chosen
 * record is checked. On a server the chooser is editable, and the typed name goes to the store's
 * connectAs. A success hands the user and right to the store and accepts the dialog, while Refused
 * takes the same quit path as "退出". A close request is ignored until the session has succeeded.
 */
#include "access/tloginform.h"

#include "data/engine/serverlogins.h"
#include "desk/shellstore.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

Tloginform::Tloginform(WindowContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context),
      m_session(context.ui(), context.loginFailures())
{
    // Without a readable user table (no database) the chooser stays empty and only "退出" leads
    // out, which is all such a run can offer. On a server the clerk types his login's name: the
    // server shows its logins to nobody before a login.
    m_onServer = m_context.store().onServer();
    if (!m_onServer) {
        // m_users must be filled before the chooser is built below, because chosenRecord reads
        // combo index i as m_users[i].
        runGuarded(m_context.ui(), [this] { m_users = m_context.store().users(); });
    }
    setObjectName(QStringLiteral("loginformDialog"));
    setWindowTitle(m_context.ui().title());
    setModal(true);

    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("Panel1Frame"));
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, Qt::white);
    header->setPalette(headerPalette);
    auto* picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("Image1Label"));
    QPixmap headerPixmap(QStringLiteral(":/icons/login.png"));
    // A missing resource leaves a null pixmap; a standard style icon at 48×48 stands in for it.
    if (headerPixmap.isNull()) {
        headerPixmap = style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48);
    }
    // Only a taller picture is shrunk: a 128-pixel image becomes 64 high, while the 48-pixel
    // fallback keeps its size.
    picture->setPixmap(headerPixmap.height() > 64 ? headerPixmap.scaledToHeight(64, Qt::SmoothTransformation)
                                                  : headerPixmap);
    auto* title = new QLabel(QStringLiteral("数据库用户登陆"), header);
    title->setObjectName(QStringLiteral("Label3Label"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    title->setFont(bold);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(picture);
    headerLayout->addWidget(title, 1);

    m_userChooser = new QComboBox(this);
    m_userChooser->setObjectName(QStringLiteral("DBLookupComboBox1ComboBox"));
    for (const access::UserRecord& record : m_users) {
        // Items are added in list order, so each combo index matches the record's position; the
        // record's key rides along as item data.
        m_userChooser->addItem(record.user, record.key);
    }
    // No user is preselected, so pressing "登陆" at once gives the NoUserChosen hint and does not
    // count as a failure.
    m_userChooser->setCurrentIndex(-1);
    // Only on a server may the clerk type a name, since there the list stays empty.
    m_userChooser->setEditable(m_onServer);
    m_userChooser->setMinimumWidth(180);

    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QStringLiteral("Edit1LineEdit"));
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    // The style's own mask character is a dot; the window has always shown stars.
    m_passwordEdit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("用户名"), m_userChooser);
    fields->addRow(QStringLiteral("密码"), m_passwordEdit);
    fields->setContentsMargins(24, 12, 24, 4);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    m_loginButton = new QPushButton(QStringLiteral("登陆"), this);
    m_loginButton->setObjectName(QStringLiteral("BitBtn1PushButton"));
    m_loginButton->setDefault(true);
    m_quitButton = new QPushButton(QStringLiteral("退出"), this);
    m_quitButton->setObjectName(QStringLiteral("BitBtn2PushButton"));
    // Turning off auto-default keeps Enter on "登陆" even while "退出" has focus.
    m_quitButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_loginButton);
    buttons->addWidget(m_quitButton);
    buttons->setContentsMargins(12, 0, 12, 8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    layout->addLayout(fields);
    layout->addWidget(line);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_loginButton, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tloginform::BitBtn1Click));
    connect(m_quitButton, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tloginform::BitBtn2Click));
}

const access::UserRecord* Tloginform::chosenRecord() const
{
    const int i = m_userChooser->currentIndex();
    // The empty-text check also catches an index that points at a row while the shown text has
    // been cleared. Index -1, as set at start, likewise gives nullptr.
    if (i < 0 || i >= m_users.size() || m_userChooser->currentText().isEmpty()) {
        return nullptr;
    }
    return &m_users.at(i);
}

void Tloginform::BitBtn1Click()
{
    const access::LoginResult result =
        m_onServer ? m_session.attemptOnServer(m_userChooser->currentText().trimmed(), m_passwordEdit->text(),
                                               [this](const QString& user, const QString& password) {
                                                   return m_context.store().connectAs(user, password);
                                               })
                   : m_session.attempt(chosenRecord(), m_passwordEdit->text());
    switch (result) {
    case access::LoginResult::LoggedIn:
        // The login is set in the store before accept(), so it is in place when the dialog returns
        // to its caller.
        m_context.store().setLogin(m_session.user(), m_session.right());
        accept();
        break;
    case access::LoginResult::Refused:
        BitBtn2Click();
        break;
    case access::LoginResult::NoUserChosen:
    case access::LoginResult::WrongPassword:
        break;
    }
}

void Tloginform::BitBtn2Click()
{
    m_context.quit();
}

void Tloginform::closeEvent(QCloseEvent* event)
{
    // Until a login succeeds, a close request from the window system is refused. This leaves "退出"
    // or Esc as the only way out.
    if (m_session.succeeded()) {
        QDialog::closeEvent(event);
    } else {
        event->ignore();
    }
}

void Tloginform::keyPressEvent(QKeyEvent* event)
{
    // A held Enter key must not run through the three attempts of the run on its own.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    // QDialog would treat Esc as reject and leave without a login. Here Esc goes through "退出",
    // which ends the program.
    if (event->key() == Qt::Key_Escape) {
        m_quitButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
