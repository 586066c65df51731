/*
 * Builds the system settings dialog with two tabs and absolute geometry. The system and company
 * names, along with one of three close-time choices, are read from the roster file when the dialog
 * opens. Typing in the name boxes previews them at once on the main window through QPointer
 * handles, which guard against that window being gone. 确认 collects the boxes into a Settings
 * through values(), writes them, and closes with accept only when the write succeeds. 退出, Esc and
 * the close box leave the file untouched, although a name already previewed stays on the main
 * window.
 */
#include "tools/tsetupform.h"

#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>

namespace {

// Returns the label so a caller can style it further; every label is owned by its parent and
// deleted with it.
QLabel* label(const QString& text, const QRect& at, QWidget* parent)
{
    auto* result = new QLabel(text, parent);
    result->setGeometry(at);
    return result;
}

QLineEdit* box(const QString& name, const QString& text, const QRect& at, QWidget* parent)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(name);
    edit->setGeometry(at);
    return edit;
}

} // namespace

Tsetupform::Tsetupform(WindowContext& context, const Preview& preview, const QString& rosterini, QWidget* parent)
    : QDialog(parent), m_ui(context.ui()), m_preview(preview), m_rosterini(rosterini)
{
    setObjectName(QStringLiteral("setupformDialog"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(400, 320);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1TabWidget"));
    PageControl1->setGeometry(8, 8, 384, 264);
    PageControl1->addTab(createBasicPage(), QStringLiteral("基本设置"));
    PageControl1->addTab(createClosingPage(), QStringLiteral("退出设置"));
    PageControl1->setCurrentIndex(0);
    createButtons();

    // Filling a box previews the stored names on the main window from the moment the dialog opens.
    const setupsettings::Settings stored = setupsettings::read(m_rosterini);
    Edit1->setText(stored.system);
    Edit2->setText(stored.company);
    QRadioButton* choices[] = {RadioButton1, RadioButton2, RadioButton3};
    // The array follows the same order as values(): RadioButton1 for Backup, RadioButton2 for Exit
    // and RadioButton3 for Remind. The cast uses the enum's underlying value as the index.
    choices[static_cast<int>(stored.close)]->setChecked(true);

    // A guest can still read every page and leave with 退出, but cannot change any box or choice,
    // and cannot store the settings.
    if (context.isGuest()) {
        GroupBox1->setEnabled(false);
        GroupBox2->setEnabled(false);
        GroupBox3->setEnabled(false);
        BitBtn1->setEnabled(false);
    }
}

/// The names shown on the main window and the folders (read only).
QWidget* Tsetupform::createBasicPage()
{
    auto* basic = new QWidget;
    basic->setObjectName(QStringLiteral("TabSheet1Widget"));
    GroupBox1 = new QGroupBox(QStringLiteral("用户信息"), basic);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    GroupBox1->setGeometry(8, 6, 362, 88);
    label(QStringLiteral("系统名称"), {14, 26, 64, 20}, GroupBox1);
    Edit1 = box(QStringLiteral("Edit1LineEdit"), QStringLiteral("企业管理系统"), {84, 24, 262, 22}, GroupBox1);
    label(QStringLiteral("公司名称"), {14, 56, 64, 20}, GroupBox1);
    Edit2 = box(QStringLiteral("Edit2LineEdit"), QStringLiteral("我的公司"), {84, 54, 262, 22}, GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("系统参数"), basic);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2GroupBox"));
    GroupBox2->setGeometry(8, 100, 362, 122);
    const struct
    {
        const char* caption;
        const char* name;
        const char* path;
    } folders[] = {{"数据库路径", "Edit3LineEdit", "\\"},
                   {"备份文件路径", "Edit4LineEdit", "bak\\"},
                   {"图像文件路径", "Edit5LineEdit", "pic\\"}};
    QLineEdit** folderBoxes[] = {&Edit3, &Edit4, &Edit5};
    // Each row sits 30 pixels under the one before. For example, i = 2 puts the label at y 86 and
    // the box at y 84.
    for (int i = 0; i < 3; ++i) {
        label(QString::fromUtf8(folders[i].caption), {14, 26 + i * 30, 80, 20}, GroupBox2);
        QLineEdit* edit = box(QString::fromLatin1(folders[i].name), QString::fromLatin1(folders[i].path),
                              {100, 24 + i * 30, 246, 22}, GroupBox2);
        // The folders are only shown: read-only and disabled, they are never part of values().
        edit->setReadOnly(true);
        edit->setEnabled(false);
        *folderBoxes[i] = edit;
    }
    return basic;
}

/// What closing the program does about a backup.
QWidget* Tsetupform::createClosingPage()
{
    auto* closing = new QWidget;
    closing->setObjectName(QStringLiteral("TabSheet2Widget"));
    auto* picture = new QLabel(closing);
    picture->setObjectName(QStringLiteral("Image1Label"));
    picture->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    picture->setGeometry(14, 14, 52, 52);
    GroupBox3 = new QGroupBox(QStringLiteral("退出选项"), closing);
    GroupBox3->setObjectName(QStringLiteral("GroupBox3GroupBox"));
    GroupBox3->setGeometry(76, 6, 294, 110);
    RadioButton1 = new QRadioButton(QStringLiteral("是的，我要系统自动备份然后退出"), GroupBox3);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1RadioButton"));
    RadioButton1->setGeometry(14, 24, 270, 22);
    RadioButton2 = new QRadioButton(QStringLiteral("不，系统直接退出，不要备份"), GroupBox3);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2RadioButton"));
    RadioButton2->setGeometry(14, 52, 270, 22);
    RadioButton3 = new QRadioButton(QStringLiteral("我要系统每次提醒我"), GroupBox3);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3RadioButton"));
    RadioButton3->setGeometry(14, 80, 270, 22);
    // Remind is the default choice until the constructor checks the stored one.
    RadioButton3->setChecked(true);
    auto* hint =
        label(QStringLiteral("提示： 建议选择【备份后退出】，万一数据库发生异常丢失情况，则可以选择恢复数据库系统！"
                             "当然这样做会占用一定的硬盘空间！"),
              {14, 126, 356, 90}, closing);
    hint->setObjectName(QStringLiteral("Label6Label"));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return closing;
}

void Tsetupform::createButtons()
{
    BitBtn1 = new QPushButton(QStringLiteral("确认"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    BitBtn1->setDefault(true);
    BitBtn1->setGeometry(216, 284, 80, 26);
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setAutoDefault(false);
    BitBtn2->setGeometry(308, 284, 80, 26);

    connect(Edit1, &QLineEdit::textChanged, this, &Tsetupform::Edit1Change);
    connect(Edit2, &QLineEdit::textChanged, this, &Tsetupform::Edit2Change);
    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_ui, this, &Tsetupform::BitBtn1Click));
    // "退出", Esc and the close box leave without writing.
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

setupsettings::Settings Tsetupform::values() const
{
    setupsettings::Settings settings;
    settings.system = Edit1->text();
    settings.company = Edit2->text();
    // Remind is taken whenever neither of the first two buttons is checked.
    settings.close = RadioButton1->isChecked()   ? setupsettings::CloseChoice::Backup
                     : RadioButton2->isChecked() ? setupsettings::CloseChoice::Exit
                                                 : setupsettings::CloseChoice::Remind;
    return settings;
}

void Tsetupform::centreLabel(QLabel* label) const
{
    // Measured by its own width, so that a long name stays centred.
    label->adjustSize();
    // The label stays at its own height and is centred against the main window's width. For
    // example, a window 800 wide and a label 200 wide give x = 300.
    label->move((m_preview.window->width() - label->width()) / 2, label->y());
}

void Tsetupform::Edit1Change(const QString& text)
{
    // The QPointers become null once the main window or its label is destroyed, and the preview is
    // then skipped.
    if (!m_preview.window || !m_preview.systemLabel) {
        return;
    }
    m_preview.window->setWindowTitle(text);
    m_preview.systemLabel->setText(text);
    centreLabel(m_preview.systemLabel);
}

void Tsetupform::Edit2Change(const QString& text)
{
    if (!m_preview.window || !m_preview.companyLabel) {
        return;
    }
    // Only the label changes here; the window caption follows the system name alone.
    m_preview.companyLabel->setText(text);
    centreLabel(m_preview.companyLabel);
}

void Tsetupform::BitBtn1Click()
{
    // A settings file that cannot be written is said, never followed by "设置完成".
    if (!runGuarded(m_ui, [this] { setupsettings::write(m_rosterini, values()); })) {
        return;
    }
    m_ui.ShowInfo(QStringLiteral("设置完成"));
    accept();
}

void Tsetupform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Recentres on each show using the fixed 400 × 320 size.
    recordstyle::fixAndCentre(this, width(), height());
}
