/*
 * A modal wizard for a database that cannot be used. A choice page leads to a driver-download
 * page, a repair page or a restore page, and a server page is shown directly when a server is
 * configured. The five pages sit in one stacked widget, and the middle button's caption records
 * which step comes next: stepClick branches on that text, so showPage always sets the page and the
 * caption together. accept tells the caller the system can now start, while the quit button ends
 * the program through the window context.
 */
#include "safety/terrorform.h"

#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/serverlogins.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/screencentre.h"
#include "safety/closerule.h"

#include <QDebug>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// These captions double as the state that stepClick compares against, so each text is defined once
// and shared by showPage and the comparison.
const QString& nextCaption()
{
    static const QString text = QStringLiteral("下一步");
    return text;
}

const QString& repairCaption()
{
    static const QString text = QStringLiteral("开始修复");
    return text;
}

const QString& restoreCaption()
{
    static const QString text = QStringLiteral("开始恢复");
    return text;
}

const QString& downloadCaption()
{
    static const QString text = QStringLiteral("下载驱动");
    return text;
}

const QString& retryCaption()
{
    static const QString text = QStringLiteral("重试");
    return text;
}

// Auto-default is off so a focused button does not take over Enter in the dialog.
QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

/// A file name box with its browse button, in one row.
QHBoxLayout* fileRow(QLineEdit*& edit, QPushButton*& browse, const QString& suffix, QWidget* parent)
{
    edit = new QLineEdit(parent);
    // The suffix ("1" for repair, "2" for restore) yields names such as "FilenameEdit1LineEdit".
    edit->setObjectName(QStringLiteral("FilenameEdit%1LineEdit").arg(suffix));
    edit->setMinimumWidth(300);
    browse = makeButton(QStringLiteral("..."), QStringLiteral("BrowseButton%1PushButton").arg(suffix), parent);
    browse->setFixedWidth(28);
    auto* row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(browse);
    return row;
}

} // namespace

Terrorform::Terrorform(WindowContext& context, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("errorformDialog"));
    setWindowTitle(QStringLiteral("Roster数据库异常用户解决方案"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1StackedWidget"));
    // showPage passes a Page value straight to setCurrentIndex, so each Page value must match the
    // position its page gets from this order of addWidget calls.
    m_pages->addWidget(createChoicePage());
    m_pages->addWidget(createRepairPage());
    m_pages->addWidget(createRestorePage());
    m_pages->addWidget(createDriverPage());
    m_pages->addWidget(createServerPage());

    BitBtn1 = makeButton(QStringLiteral("上一步"), QStringLiteral("BitBtn1PushButton"), this);
    // Back is disabled on the choice page, where there is nothing to return to.
    BitBtn1->setEnabled(false);
    BitBtn2 = makeButton(nextCaption(), QStringLiteral("BitBtn2PushButton"), this);
    BitBtn3 = makeButton(QStringLiteral("退出系统"), QStringLiteral("BitBtn3PushButton"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn3);

    auto* body = new QVBoxLayout;
    body->addWidget(m_pages);
    body->addLayout(buttons);
    body->setContentsMargins(12, 8, 12, 12);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(createHeader());
    layout->addLayout(body);
    // A fixed-size constraint makes the dialog follow its layout's size hint and keeps the user
    // from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Terrorform::backClick));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Terrorform::stepClick));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Terrorform::quitClick));

    // With a server configured, the wizard opens on the server page with the retry caption. Hiding
    // the back button keeps the file-based pages out of reach.
    const QString server = dbfile::configuredServer();
    if (!server.isEmpty()) {
        // The file's remedies do not reach an archive on a server: only its connection can be mended.
        ServerEdit->setText(server);
        showPage(ServerPage, retryCaption());
        BitBtn1->hide();
    }

    adjustSize();
    centreOnScreen(*this);
}

QWidget* Terrorform::createHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("Panel1Widget"));
    header->setAutoFillBackground(true);
    // Auto-fill with a white Window colour gives the header a white band above the pages.
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, Qt::white);
    header->setPalette(palette);
    auto* picture = new QLabel(header);
    picture->setObjectName(QStringLiteral("Image1Label"));
    // The style's standard warning icon is rendered at 40×40 pixels.
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(40, 40));
    auto* title = new QLabel(QStringLiteral("roster数据库异常用户解决方案"), header);
    title->setObjectName(QStringLiteral("Label1Label"));
    QFont bold = title->font();
    bold.setBold(true);
    // The title is bold and 3 points larger than the label's default font.
    bold.setPointSize(bold.pointSize() + 3);
    title->setFont(bold);
    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->addWidget(picture);
    layout->addWidget(title);
    layout->addStretch();
    return header;
}

QWidget* Terrorform::createChoicePage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("请选择你的异常种类"), page);
    group->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    RadioButton1 = new QRadioButton(QStringLiteral("系统中没有安装Microsoft Access数据库驱动引擎，我想要下载"), group);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1RadioButton"));
    // Because the first choice is checked by default, an immediate click on Next leads to the
    // driver page.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("本地数据库由于操作原因被破坏，我想要修复"), group);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2RadioButton"));
    RadioButton3 = new QRadioButton(QStringLiteral("本地数据库丢失，我想要从备份的还原"), group);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3RadioButton"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioButton1);
    groupLayout->addWidget(RadioButton2);
    groupLayout->addWidget(RadioButton3);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* Terrorform::createRepairPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("请选择要修复的本地数据库"), page);
    group->setObjectName(QStringLiteral("GroupBox2GroupBox"));
    auto* label = new QLabel(QStringLiteral("本地数据库"), group);
    QHBoxLayout* row = fileRow(FilenameEdit1, BrowseButton1, QStringLiteral("1"), group);
    // The caption label goes in front of the file box and its browse button in the same row.
    row->insertWidget(0, label);
    auto* hint = new QLabel(QStringLiteral("选择完后，点击【开始修复】按钮进行本地数据库的修复"), group);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(row);
    groupLayout->addWidget(hint);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    connect(BrowseButton1, &QPushButton::clicked, this, guarded(m_context.ui(), [this] {
                // The filter is passed to chooseOpenFile as description|pattern pairs; repair
                // offers .dat files first, the restore page .bak first.
                chooseFile(FilenameEdit1,
                           QStringLiteral("roster数据库文件(*.dat)|*.dat|roster数据库备份文件(*.bak)|*.bak"));
            }));
    return page;
}

QWidget* Terrorform::createRestorePage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("数据库丢失解决方案"), page);
    group->setObjectName(QStringLiteral("GroupBox3GroupBox"));
    RadioButton4 = new QRadioButton(QStringLiteral("从上次使用时断点恢复"), group);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4RadioButton"));
    // Restoring from the last-use copy is the default, so the file box below starts disabled.
    RadioButton4->setChecked(true);
    RadioButton5 = new QRadioButton(QStringLiteral("从备份文件恢复"), group);
    RadioButton5->setObjectName(QStringLiteral("RadioButton5RadioButton"));
    GroupBox4 = new QGroupBox(QStringLiteral("请选择数据库备份文件"), group);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4GroupBox"));
    GroupBox4->setEnabled(false);
    QHBoxLayout* row = fileRow(FilenameEdit2, BrowseButton2, QStringLiteral("2"), GroupBox4);
    row->insertWidget(0, new QLabel(QStringLiteral("文件名"), GroupBox4));
    // The file row becomes the inner group's own layout, so disabling GroupBox4 disables the box
    // and its browse button together.
    GroupBox4->setLayout(row);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(RadioButton4);
    groupLayout->addWidget(RadioButton5);
    groupLayout->addWidget(GroupBox4);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    // toggled drives the enabled state directly, so the file box is usable only while "从备份文件恢复" is
    // checked.
    connect(RadioButton5, &QRadioButton::toggled, GroupBox4, &QGroupBox::setEnabled);
    connect(BrowseButton2, &QPushButton::clicked, this, guarded(m_context.ui(), [this] {
                chooseFile(FilenameEdit2,
                           QStringLiteral("roster数据库备份文件(*.bak)|*.bak|roster数据库文件(*.dat)|*.dat"));
            }));
    return page;
}

QWidget* Terrorform::createDriverPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("系统中缺少Microsoft Access数据库驱动解决放案"), page);
    group->setObjectName(QStringLiteral("GroupBox5GroupBox"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(
        new QLabel(QStringLiteral("方案1：安装 Microsoft Office 系列软件，数据库驱动便会自动安装上"), group));
    groupLayout->addWidget(
        new QLabel(QStringLiteral("方案2：点击【下载驱动】按钮选择并下载2兆的数据库驱动引擎文件"), group));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* Terrorform::createServerPage()
{
    auto* page = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("无法连接数据库服务器"), page);
    group->setObjectName(QStringLiteral("GroupBox6GroupBox"));
    ServerEdit = new QLineEdit(group);
    ServerEdit->setObjectName(QStringLiteral("ServerEditLineEdit"));
    ServerEdit->setMinimumWidth(360);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("连接设置"), group));
    row->addWidget(ServerEdit);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QLabel(
        QStringLiteral("请确认数据库服务器已经启动、网络畅通，或修改服务器的连接设置，然后点击【重试】"), group));
    groupLayout->addLayout(row);
    groupLayout->addWidget(
        new QLabel(QStringLiteral("连接设置中不能写口令，口令请放在 PGPASSFILE 或 ~/.pgpass 中"), group));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

int Terrorform::currentPage() const
{
    return m_pages->currentIndex();
}

void Terrorform::showPage(Page page, const QString& caption)
{
    // Page and caption change together because stepClick reads the caption to decide what the next
    // click does.
    m_pages->setCurrentIndex(page);
    BitBtn2->setText(caption);
}

void Terrorform::chooseFile(QLineEdit* edit, const QString& filter)
{
    // The file dialog starts in the application folder; a cancelled dialog returns an empty name
    // and leaves the box unchanged.
    const QString chosen = m_context.ui().chooseOpenFile(windowTitle(), filter, paths::apppath());
    if (!chosen.isEmpty()) {
        edit->setText(chosen);
    }
}

void Terrorform::backClick()
{
    // Back always returns to the choice page and restores the Next caption, whichever page it was
    // on.
    showPage(ChoicePage, nextCaption());
    BitBtn1->setEnabled(false);
}

void Terrorform::stepClick()
{
    // The caption shows where the wizard stands. For example, on the choice page with the repair
    // radio checked, Next shows the repair page captioned "开始修复", and the next click then runs
    // repair().
    const QString caption = BitBtn2->text();
    if (caption == downloadCaption()) {
        // Downloading only opens a local page; the wizard stays on the driver page.
        m_context.ui().openDocument(paths::apppath() + QStringLiteral("html/download.htm"));
    } else if (caption == repairCaption()) {
        repair();
    } else if (caption == restoreCaption()) {
        restore();
    } else if (caption == retryCaption()) {
        retryServer();
    } else if (caption == nextCaption()) {
        // Back becomes available as soon as any page other than the choice page is shown.
        BitBtn1->setEnabled(true);
        if (RadioButton1->isChecked()) {
            showPage(DriverPage, downloadCaption());
        } else if (RadioButton2->isChecked()) {
            showPage(RepairPage, repairCaption());
        } else {
            showPage(RestorePage, restoreCaption());
        }
    }
}

void Terrorform::quitClick()
{
    // Quitting goes through the window context rather than rejecting the dialog.
    m_context.quit();
}

void Terrorform::repair()
{
    // Only an empty name is refused here; the chosen file is handed to repairdb as it is.
    if (FilenameEdit1->text().isEmpty()) {
        m_context.ui().ShowError(QStringLiteral("请选择要修复的数据库文件！"));
        return;
    }
    if (m_context.ui().AskYesNo(QStringLiteral("你要修复数据库吗？"))) {
        // accept is not called after a repair, so the dialog stays on the repair page.
        m_context.dm().repairdb(FilenameEdit1->text());
    }
}

void Terrorform::restore()
{
    QString file;
    if (RadioButton4->isChecked()) {
        file = safety::lastUsePath();
        // Only the existence of roster.lst is checked here; the file's soundness is left to
        // restoreDatabase.
        if (!QFile::exists(file)) {
            m_context.ui().ShowError(QStringLiteral("上次断点文件不存在，请具体选择数据库文件恢复！"));
            return;
        }
    } else {
        // The file box is read only when "从备份文件恢复" is checked.
        file = FilenameEdit2->text();
        if (file.isEmpty()) {
            m_context.ui().ShowError(QStringLiteral("请选择一个文件！"));
            return;
        }
        if (!QFile::exists(file)) {
            m_context.ui().ShowError(QStringLiteral("文件不存在，请重新选择！"));
            return;
        }
    }
    // Into the file the connection opens, checked first; the replaced file stays as .before-restore.
    Tdm& dm = m_context.dm();
    try {
        // The replace runs inside changeDatabaseFile, and an exception from either is caught
        // below; missingLine(e) adds what the file lacks to the message.
        dm.changeDatabaseFile([&dm, &file] { dbfile::restoreDatabase(*dm.db, file); });
    } catch (const std::exception& e) {
        qWarning().noquote() << "restore:" << exceptionText(e);
        m_context.ui().ShowError(QStringLiteral("数据库恢复失败！") + dbfile::missingLine(e));
        return;
    }
    m_context.ui().ShowInfo(QStringLiteral("数据库恢复成功，现在就启动本系统！"));
    // accept tells the caller the database is usable again and the system can start.
    accept();
}

void Terrorform::retryServer()
{
    // Trimming makes a box holding only whitespace count as empty.
    const QString settings = ServerEdit->text().trimmed();
    if (settings.isEmpty()) {
        m_context.ui().ShowError(QStringLiteral("请填写数据库服务器的连接设置！"));
        return;
    }
    // Settings are saved only when they differ from the configured ones. If saving throws a
    // RosterError, its message is shown and no connection is attempted.
    if (settings != dbfile::configuredServer()) {
        try {
            dbfile::setConfiguredServer(settings);
        } catch (const RosterError& e) {
            m_context.ui().ShowError(e.message());
            return;
        }
    }
    try {
        // Connects with the settings now configured; on failure the exception text is shown and
        // the dialog stays on the server page for another retry.
        engine::reachArchive(*m_context.dm().db);
    } catch (const std::exception& e) {
        qWarning().noquote() << "server:" << exceptionText(e);
        m_context.ui().ShowError(QStringLiteral("仍然无法连接数据库服务器：\n") + exceptionText(e));
        return;
    }
    m_context.ui().ShowInfo(QStringLiteral("已连接数据库服务器，现在就启动本系统！"));
    accept();
}
