/*
 * A modal two-tab dialog: the backup page writes the day's backup into the folder its radio pair
 * names, and the restore page lists a folder's backups and replaces the database with one of them.
 * Each page works out its folder from its widgets at every click through folderOf, so the list and
 * the restore can use different folders. A restore checks the listed file, asks for confirmation,
 * replaces the file inside changeDatabaseFile, reopens the connection, and closes the dialog only
 * if the reopen worked.
 */
#include "safety/tbakform.h"

#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/sessionleave.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/lastfolders.h"
#include "platform/screencentre.h"
#include "safety/backup.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Auto-default is off so a focused button does not take over Enter; updateDefaultButton sets each
// page's default explicitly.
QPushButton* makeButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

/// A page's folder choice: radio "系统默认路径" with the disabled "bak/", radio "其它路径" with a
/// directory box and its browse button.
QGroupBox* folderGroup(const QString& caption, const QString& suffix, QRadioButton*& byDefault, QLineEdit*& fixed,
                       QRadioButton*& other, QLineEdit*& directory, QPushButton*& browse, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    // The suffix ("1" for backup, "3" for restore) gives each widget a distinct object name such
    // as "DefaultRadioButton1", and tests find the widgets by these names.
    group->setObjectName(QStringLiteral("GroupBox%1GroupBox").arg(suffix));
    byDefault = new QRadioButton(QStringLiteral("系统默认路径"), group);
    byDefault->setObjectName(QStringLiteral("DefaultRadioButton%1").arg(suffix));
    // Starting on the default radio makes a fresh page resolve to defaultFolder.
    byDefault->setChecked(true);
    // This disabled box only shows the default; folderOf never reads it and takes
    // backup::defaultFolder instead.
    fixed = new QLineEdit(QStringLiteral("bak/"), group);
    fixed->setObjectName(QStringLiteral("DefaultEdit%1").arg(suffix));
    fixed->setEnabled(false);
    other = new QRadioButton(QStringLiteral("其它路径"), group);
    other->setObjectName(QStringLiteral("OtherRadioButton%1").arg(suffix));
    directory = new QLineEdit(group);
    directory->setObjectName(QStringLiteral("DirectoryEdit%1").arg(suffix));
    browse = makeButton(QStringLiteral("..."), QStringLiteral("BrowseButton%1").arg(suffix), group);
    browse->setFixedWidth(28);

    auto* layout = new QGridLayout(group);
    layout->addWidget(byDefault, 0, 0);
    // Spanning columns 1 and 2 makes the default box as wide as the directory box and its browse
    // button together.
    layout->addWidget(fixed, 0, 1, 1, 2);
    layout->addWidget(other, 1, 0);
    layout->addWidget(directory, 1, 1);
    layout->addWidget(browse, 1, 2);
    layout->setColumnMinimumWidth(1, 240);
    return group;
}

QString folderOf(const QRadioButton* byDefault, const QLineEdit* directory)
{
    // With "其它路径" checked and an empty box this returns an empty string, which every caller turns
    // into the "请选择备份路径！" error.
    return byDefault->isChecked() ? backup::defaultFolder() : backup::pickedFolder(directory->text());
}

} // namespace

Tbakform::Tbakform(WindowContext& context, bool backupmode, QWidget* parent) : QDialog(parent), m_context(context)
{
    setObjectName(QStringLiteral("bakformDialog"));
    setWindowTitle(QStringLiteral("数据备份与恢复"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setModal(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1TabWidget"));
    PageControl1->addTab(createBackupPage(), QStringLiteral("数据备份"));
    PageControl1->addTab(createRestorePage(), QStringLiteral("数据恢复"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    // A fixed-size constraint makes the dialog follow its layout's size hint and keeps the user
    // from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Switching tabs moves the default button to the new page.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guarded(m_context.ui(), this, &Tbakform::updateDefaultButton));

    // Indices follow addTab order: 0 is the backup page, 1 the restore page.
    PageControl1->setCurrentIndex(backupmode ? 0 : 1);
    updateDefaultButton();
    adjustSize();
    centreOnScreen(*this);

    // The list is read at opening for every user, guests included. Afterwards only the backup,
    // read-list and restore buttons are disabled for a guest; browse and exit stay usable.
    readListClick();
    if (m_context.isGuest()) {
        BitBtn1->setEnabled(false);
        BitBtn3->setEnabled(false);
        BitBtn4->setEnabled(false);
    }
}

QWidget* Tbakform::createBackupPage()
{
    // The page is created without a parent; addTab reparents it to the tab widget.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1Widget"));
    QGroupBox* group = folderGroup(QStringLiteral("备份设置"), QStringLiteral("1"), RadioButton1, Edit1, RadioButton2,
                                   DirectoryEdit1, BrowseButton1, page);
    BitBtn1 = makeButton(QStringLiteral("开始备份"), QStringLiteral("BitBtn1PushButton"), page);
    BitBtn2 = makeButton(QStringLiteral("退出"), QStringLiteral("BitBtn2PushButton"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(BrowseButton1, &QPushButton::clicked, this,
            guarded(m_context.ui(), [this] { chooseDirectory(DirectoryEdit1, RadioButton2); }));
    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tbakform::backupClick));
    connect(BitBtn2, &QPushButton::clicked, this, &Tbakform::reject);
    return page;
}

QWidget* Tbakform::createRestorePage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2Widget"));
    GroupBox2 = new QGroupBox(QStringLiteral("可恢复的文档列表"), page);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2GroupBox"));
    ListBox1 = new QListWidget(GroupBox2);
    ListBox1->setObjectName(QStringLiteral("ListBox1ListWidget"));
    // restoreClick uses only the first selected item, so single selection matches what it reads.
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBox1->setMinimumHeight(140);
    auto* listLayout = new QVBoxLayout(GroupBox2);
    listLayout->addWidget(ListBox1);

    QGroupBox* options = folderGroup(QStringLiteral("数据选项"), QStringLiteral("3"), RadioButton3, Edit2, RadioButton4,
                                     DirectoryEdit2, BrowseButton2, page);
    BitBtn3 = makeButton(QStringLiteral("读取列表"), QStringLiteral("BitBtn3PushButton"), page);
    BitBtn4 = makeButton(QStringLiteral("开始恢复"), QStringLiteral("BitBtn4PushButton"), page);
    BitBtn5 = makeButton(QStringLiteral("取消恢复"), QStringLiteral("BitBtn5PushButton"), page);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(BitBtn4);
    buttons->addWidget(BitBtn5);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(GroupBox2);
    layout->addWidget(options);
    layout->addLayout(buttons);

    connect(BrowseButton2, &QPushButton::clicked, this,
            guarded(m_context.ui(), [this] { chooseDirectory(DirectoryEdit2, RadioButton4); }));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tbakform::readListClick));
    connect(BitBtn4, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Tbakform::restoreClick));
    connect(BitBtn5, &QPushButton::clicked, this, &Tbakform::reject);
    return page;
}

void Tbakform::updateDefaultButton()
{
    // Each page has its own default button; Esc is the dialog's reject on both ("退出", "取消恢复").
    const bool onBackup = PageControl1->currentIndex() == 0;
    BitBtn1->setDefault(onBackup);
    BitBtn3->setDefault(!onBackup);
}

void Tbakform::chooseDirectory(QLineEdit* edit, QRadioButton* other)
{
    // The original started at the floppy drive; the user's home folder stands in for it.
    const QString start =
        edit->text().isEmpty() ? lastfolders::folder(lastfolders::Purpose::Backup, QDir::homePath()) : edit->text();
    // The picker starts at the box's current text when there is one, otherwise at the last
    // remembered backup folder, falling back to the home folder.
    const QString chosen = m_context.ui().chooseDirectory(windowTitle(), start);
    lastfolders::rememberFolder(lastfolders::Purpose::Backup, chosen);
    if (!chosen.isEmpty()) {
        // Native separators are shown in the box; pickedFolder recognises a trailing native
        // separator, so no extra one is added.
        edit->setText(QDir::toNativeSeparators(chosen));
        // A folder picked is the folder meant: the page now uses it rather than the default one.
        other->setChecked(true);
    }
}

QString Tbakform::backupFolder() const
{
    return folderOf(RadioButton1, DirectoryEdit1);
}

QString Tbakform::restoreFolder() const
{
    return folderOf(RadioButton3, DirectoryEdit2);
}

void Tbakform::backupClick()
{
    const QString folder = backupFolder();
    if (folder.isEmpty()) {
        m_context.ui().ShowError(QStringLiteral("请选择备份路径！"));
        return;
    }
    try {
        // The returned Made is not used; success means only that nothing was thrown.
        backup::makeBackup(*m_context.dm().db, folder, QDate::currentDate());
    } catch (const dbfile::CheckFailed& e) {
        qWarning().noquote() << e.message();
        m_context.ui().ShowError(QStringLiteral("备份文件校验失败！") + dbfile::missingLine(e.result()));
        return;
    } catch (const std::exception& e) {
        qWarning().noquote() << exceptionText(e);
        // Only one missing level is created: a deeper path that does not exist is the user's to mend.
        if (!QFileInfo(folder).isDir()) {
            m_context.ui().ShowError(QStringLiteral("备份路径不存在，无法建立：%1\n请重新选择备份路径！")
                                         .arg(QDir::toNativeSeparators(folder)));
        } else {
            m_context.ui().ShowError(QStringLiteral("数据库备份失败！"));
        }
        return;
    }
    m_context.ui().ShowInfo(QStringLiteral("数据库备份完成!"));
}

void Tbakform::readListClick()
{
    // Clearing first means that an empty folder choice, or a folder with no listed backups, leaves
    // an empty list and the "没有可恢复的备份" title.
    ListBox1->clear();
    const QString folder = restoreFolder();
    if (folder.isEmpty()) {
        m_context.ui().ShowError(QStringLiteral("请选择备份路径！"));
    } else {
        for (const backup::Entry& entry : backup::listBackups(folder)) {
            // The item text is the date, four spaces, then describe's text. The date is also
            // stored under UserRole, so restoreClick never parses the visible text.
            auto* item = new QListWidgetItem(QStringLiteral("%1    %2").arg(entry.date, backup::describe(entry)));
            item->setData(Qt::UserRole, entry.date);
            ListBox1->addItem(item);
        }
    }
    // The title is set on every read from the final count, including the path that showed the
    // empty-folder error.
    GroupBox2->setTitle(ListBox1->count() == 0 ? QStringLiteral("没有可恢复的备份")
                                               : QStringLiteral("可恢复的备份列表"));
}

void Tbakform::restoreClick()
{
    const QString folder = restoreFolder();
    if (folder.isEmpty()) {
        m_context.ui().ShowError(QStringLiteral("请选择备份路径！"));
        return;
    }
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (selected.isEmpty()) {
        m_context.ui().ShowInfo(QStringLiteral("请先选择要还原的文件！"));
        return;
    }
    // Looked up in the folder the page names now, which may not be the one the list was read from.
    const QString file = backup::listedFile(folder, selected.first()->data(Qt::UserRole).toString());
    // A date that is no longer listed in this folder skips the file check and uses a
    // default-constructed Check instead.
    const dbfile::Check found = file.isEmpty() ? dbfile::Check() : dbfile::check(file);
    if (!found.sound()) {
        m_context.ui().ShowError(QStringLiteral("你选择的文件已被破坏或删除，请重新选择！") +
                                 dbfile::missingLine(found));
        return;
    }
    // The user is asked to confirm only after the file has passed its check, so there is no prompt
    // about a file that would be refused.
    if (!m_context.ui().AskYesNo(
            QStringLiteral("这个操作会覆盖现有的数据库,\n并且覆盖之后数据不能恢复!!!\n你还要继续吗？"))) {
        return;
    }
    // The returned value is kept in a local until the function ends, so whatever it holds lasts
    // through both the replace and the reopen.
    const auto alone = m_context.dm().leave->takeArchiveAlone();
    bool reopened = false;
    // Every edit in progress ends before the file is replaced; the windows reload after it.
    m_context.dm().changeDatabaseFile([this, &file, &reopened] {
        // A failed replace is reported but the reopen below is still attempted, so the connection
        // is brought back either way.
        try {
            dbfile::restoreDatabase(*m_context.dm().db, file);
            m_context.ui().ShowInfo(QStringLiteral("数据库恢复成功"));
        } catch (const std::exception& e) {
            qWarning().noquote() << exceptionText(e);
            m_context.ui().ShowError(QStringLiteral("数据库恢复失败"));
        }
        try {
            // reopened is captured by reference, so the result of this step is visible after
            // changeDatabaseFile returns.
            m_context.dm().db->open();
            reopened = true;
        } catch (const std::exception& e) {
            qWarning().noquote() << exceptionText(e);
            m_context.ui().ShowError(QStringLiteral("打开数据库出错！"));
        }
    });
    // The dialog closes with accept only when the database reopened; otherwise it stays open for
    // another attempt.
    if (reopened) {
        accept();
    }
}
