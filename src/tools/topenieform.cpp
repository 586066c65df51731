#include "tools/topenieform.h"

#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "tools/shelladdress.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Topenieform::Topenieform(WindowContext& context, const QString& caption, const QString& group, const QString& text,
                         const QString& note, AddressRule rule, QWidget* parent)
    : QDialog(parent), m_context(context), m_rule(std::move(rule))
{
    setWindowTitle(caption);
    // Together with setFixedSize this gives a dialog that cannot be resized and shows only a title
    // and a close box.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(372, 150);

    GroupBox1 = new QGroupBox(group, this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    GroupBox1->setGeometry(8, 6, 356, 62);
    Edit1 = new QLineEdit(text, GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1LineEdit"));
    Edit1->setGeometry(12, 26, 332, 22);

    Label1 = new QLabel(note, this);
    Label1->setObjectName(QStringLiteral("Label1Label"));
    Label1->setGeometry(10, 80, 190, 60);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    // The default button: Enter in the box presses it.
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(206, 112, 75, 25);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setGeometry(289, 112, 75, 25);

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Topenieform::BitBtn1Click));
    // 取消 closes without running the rule, so nothing is opened.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Topenieform::BitBtn1Click()
{
    const std::optional<QString> address = m_rule(Edit1->text());
    if (!address) {
        return;
    }
    // The dialog stays open on a refusal, so the address can be corrected.
    if (!m_context.ui().openDocument(*address)) {
        m_context.ui().ShowError(QStringLiteral("系统无法打开“%1”：没有程序接受这个地址。").arg(*address));
        return;
    }
    accept();
}

void Topenieform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring runs on each show, after the base has shown the dialog, using its fixed 372 × 150
    // size.
    recordstyle::fixAndCentre(this, width(), height());
}

Topenieform1::Topenieform1(WindowContext& context, QWidget* parent)
    : Topenieform(context, QStringLiteral("发送电子邮件"), QStringLiteral("输入收件人电子邮件地址"), QString(),
                  QStringLiteral("系统会启动相关的电子邮件程序\n(如Outlook等)来发送电子邮件!"),
                  &shelladdress::mailAddress, parent)
{
    setObjectName(QStringLiteral("openieform1Dialog"));
}

Topenieform2::Topenieform2(WindowContext& context, QWidget* parent)
    : Topenieform(context, QStringLiteral("访问网站"), QStringLiteral("输入网址"), QStringLiteral("http://"),
                  QStringLiteral("系统会启动默认的浏览器程序\n(如IE,Netscape等)来访问网站!"), &shelladdress::webAddress,
                  parent)
{
    setObjectName(QStringLiteral("openieform2Dialog"));
}
