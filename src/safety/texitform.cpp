/*
 * Builds and runs the exit dialog. ask() clears the recorded choice, runs the dialog modally
 * through the context and returns whatever choose() stored. Each button reaches choose() through a
 * guarded slot, and choose() records the choice and then accepts or rejects. Esc is sent to the
 * cancel button, so it records Cancel, while the close box closes with no choice at all. On a
 * server archive the backup button is hidden and the plain exit becomes the default button.
 */
#include "safety/texitform.h"

#include "data/dmunit.h"
#include "data/engine/database.h"
#include "desk/shellstore.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Texitform::Texitform(WindowContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_context(context)
{
    setObjectName(QStringLiteral("exitformDialog"));
    setWindowTitle(QStringLiteral("退出本系统"));
    setModal(true);

    auto* group = new QGroupBox(QStringLiteral("退出选项"), this);
    group->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    auto* text = new QLabel(QStringLiteral("    建议选择【备份后退出】，这样做的好处是万一数据库发\n"
                                           "生异常等，则可以通过【roster数据库异常用户解决方案】\n"
                                           "来恢复数据库，让你避免不必要的损失！当然这样做会占用\n"
                                           "一定的硬盘空间！考虑哦"),
                            group);
    text->setObjectName(QStringLiteral("Label1Label"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(text);

    m_backupButton = new QPushButton(QStringLiteral("备份后退出"), this);
    m_backupButton->setObjectName(QStringLiteral("BitBtn1PushButton"));
    m_backupButton->setDefault(true);
    m_exitButton = new QPushButton(QStringLiteral("直接退出"), this);
    m_exitButton->setObjectName(QStringLiteral("BitBtn2PushButton"));
    // With auto-default off, Enter still goes to the default button even while this button has the
    // focus.
    m_exitButton->setAutoDefault(false);
    m_cancelButton = new QPushButton(QStringLiteral("取消退出"), this);
    m_cancelButton->setObjectName(QStringLiteral("BitBtn3PushButton"));
    m_cancelButton->setAutoDefault(false);

    // No last-use copy is made of an archive on a server (every clerk's close would copy all of
    // it): the dialog promises none and points to the server's backups instead.
    if (m_context.dm().db->isServer()) {
        text->setText(QStringLiteral("    服务器上的档案退出时不另行备份，请通过【数据库备份】\n"
                                     "定期备份档案，万一数据库发生异常，可以用备份来恢复！"));
        m_backupButton->hide();
        // A hidden default button would still take Enter, so the default moves to "直接退出".
        m_backupButton->setDefault(false);
        m_exitButton->setDefault(true);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_backupButton);
    buttons->addWidget(m_exitButton);
    buttons->addWidget(m_cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    // The dialog's size follows the layout's size hint and cannot be resized, so it fits whichever
    // text the label ended up with.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_backupButton, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Texitform::backupButtonClick));
    connect(m_exitButton, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Texitform::exitButtonClick));
    connect(m_cancelButton, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Texitform::cancelButtonClick));
}

std::optional<Texitform::Choice> Texitform::ask()
{
    // Reset first, so a close-box close after an earlier button press returns none, not the old
    // choice.
    m_choice.reset();
    m_context.runModal(*this);
    return m_choice;
}

void Texitform::choose(Choice choice)
{
    m_choice = choice;
    if (choice == Choice::Cancel) {
        // Cancel rejects and the other two accept, so the dialog's result code agrees with
        // m_choice.
        reject();
    } else {
        accept();
    }
}

void Texitform::keyPressEvent(QKeyEvent* event)
{
    // Esc is the cancel button's key; the close box, by contrast, decides nothing.
    if (event->key() == Qt::Key_Escape) {
        // Plain QDialog handling would reject without calling choose() and leave m_choice empty.
        // Clicking the button records Cancel instead.
        m_cancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Texitform::backupButtonClick()
{
    // The copy runs before choose(). If it throws, choose() is never reached, so no choice is
    // recorded and the dialog is not closed by this click.
    m_context.store().copyToLastUse();
    choose(Choice::BackupAndExit);
}

void Texitform::exitButtonClick()
{
    choose(Choice::Exit);
}

void Texitform::cancelButtonClick()
{
    choose(Choice::Cancel);
}
