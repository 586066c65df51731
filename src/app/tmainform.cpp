/*
 * Builds the main window: stacked pages holding a picture page and a local HTML browser, a menu
 * bar whose entries are kept by command number in m_commands, a toolbar and a picture-page popup
 * that reuse or mirror those entries, and a status bar. Most entries start disabled and are
 * enabled only when bindCommand connects an action. So runlink, the navigation links and the
 * mirrors fire a command only once something is bound to it. The constructor opens the database.
 * The first show runs the login, loads the link list and restores the stored page mode. Closing
 * follows the safety close rule and writes the page mode back to the ini file.
 */
#include "app/tmainform.h"

#include "access/tloginform.h"
#include "app/mainmenukeys.h"
#include "app/navbrowser.h"
#include "app/navigation.h"
#include "app/picturepage.h"
#include "app/sysinfo.h"
#include "app/taboutbox.h"
#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "desk/shellstore.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textstore.h"
#include "platform/workprogress.h"
#include "records/basedata.h"
#include "safety/closerule.h"
#include "safety/terrorform.h"
#include "safety/texitform.h"
#include "tools/alarmclock.h"
#include "tools/toolentries.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString imageReadCause(QImageReader::ImageReaderError error)
{
    // Maps the reader's error to a short cause for the user. Any other error code falls to the
    // generic reading message.
    switch (error) {
    case QImageReader::FileNotFoundError:
        return QStringLiteral("文件不存在");
    case QImageReader::UnsupportedFormatError:
        return QStringLiteral("不支持这种图像格式");
    case QImageReader::InvalidDataError:
        return QStringLiteral("图像数据已损坏");
    default:
        return QStringLiteral("读取文件时出错");
    }
}

// The maker's support pages; the web entries append their topic word.
const char* const kSupportSite = "https://www.roster.example.com/support/";

// The icon comes from the resource file when it exists, otherwise from the style's standard icon,
// so buttons still show an icon without the resources.
QIcon appIcon(const QString& name, QStyle::StandardPixmap fallback)
{
    const QString resource = QStringLiteral(":/icons/") + name + QStringLiteral(".png");
    if (QFile::exists(resource)) {
        return QIcon(resource);
    }
    return QApplication::style()->standardIcon(fallback);
}

QString htmlFile(const QString& name)
{
    // The path is not checked. Callers handle a missing file themselves: gohome shows an empty
    // browser, and loadlinks reports the missing file.
    return paths::apppath() + QStringLiteral("html") + QDir::separator() + name;
}

QString defaultBackground()
{
    return paths::apppath() + QStringLiteral("pic") + QDir::separator() + QStringLiteral("bg.jpg");
}

} // namespace

Tmainform::Tmainform(WindowContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_store(context.store())
{
    setObjectName(QStringLiteral("mainformMainWindow"));
    m_context.setOwner(this);
    canclose = false;

    // The order matters. createMenus fills m_commands, which the toolbar, the picture menu and
    // createConnections read. createConnections also needs the browser and buttons from
    // createPages. addToolEntries appends to m_toolsMenu made by createMenus.
    createPages();
    createMenus();
    createToolBar();
    createStatusBar();
    createPictureMenu();
    createConnections();
    addToolEntries();
    new MainMenuKeys(*this);

    // A missing reports folder is made here; whoever writes a report finds out if that failed.
    QDir().mkpath(paths::apppath() + QStringLiteral("reports"));

    // The database file is set before openDatabase runs. Without a database/filepath entry the
    // default name is used.
    m_store.setDatabaseFile(ini::readString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("filepath"),
                                            QStringLiteral("roster5.dat")));
    // Both flags start false and are replaced by showsysinfo right after the database is opened.
    oemmode = false;
    photoondisk = false;
    openDatabase();
    showsysinfo();
}

Tmainform::~Tmainform() = default;

void Tmainform::openDatabase()
{
    // Stays empty unless a non-ArchiveInUse exception arrives; it then holds the text failureText
    // builds from that exception.
    QString cause;
    try {
        m_store.openDatabase();
        // A successful open returns here and skips the question.
        return;
    } catch (const ArchiveInUse& e) {
        // Nothing is wrong with the archive: another clerk works on it alone for a while.
        m_context.ui().ShowError(e.message());
        // ArchiveInUse is caught before std::exception, so an archive in use quits the application
        // instead of offering the recovery wizard.
        m_context.quit();
        return;
    } catch (const std::exception& e) {
        // The question names the usual causes; where the engine names the real one (a lock, the
        // disk, a damaged file) the question says it too.
        cause = failureText(e, QString(), "opening the database");
    }
    // An archive on a server is neither a driver's nor a local file's matter.
    const QString causes =
        dbfile::configuredServer().isEmpty()
            ? QStringLiteral("打开数据库出错,可能原因有:\n\n1.没有安装Microsoft数据库驱动引擎\n2.本地数据库") +
                  m_store.databaseFile() + QStringLiteral("损坏或丢失")
            : QStringLiteral("无法连接数据库服务器");
    // An empty cause adds no paragraph, so the question is then the causes, a blank line, and the
    // offer to start the wizard.
    const QString question = causes + QStringLiteral("\n\n") +
                             (cause.isEmpty() ? QString() : cause + QStringLiteral("\n\n")) +
                             QStringLiteral("是否现在就启动【Roster数据库异常用户解决方案】 ？");
    if (!m_context.ui().AskYesNo(question)) {
        m_context.quit();
        return;
    }
    Terrorform wizard(m_context, this);
    m_context.runModal(wizard);
    // Going on with the connection closed: the first table a window opens tries again.
}

void Tmainform::createPages()
{
    // The picture page is added first and the web page second. The web page is made current until
    // restoreMode picks the stored mode.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1StackedWidget"));

    m_picturePage = new PicturePage(m_pages);
    m_pages->addWidget(m_picturePage);

    m_webPage = new QWidget(m_pages);
    m_webPage->setObjectName(QStringLiteral("webpageWidget"));
    m_browser = new NavBrowser(m_context.ui(), m_webPage);

    m_bottomBar = new QFrame(m_webPage);
    m_bottomBar->setObjectName(QStringLiteral("Panel2Frame"));
    m_bottomBar->setFixedHeight(42);
    m_bottomBar->setAutoFillBackground(true);
    QPalette barPalette = m_bottomBar->palette();
    barPalette.setColor(QPalette::Window, QColor(0xF7, 0xFB, 0xFF));
    m_bottomBar->setPalette(barPalette);

    m_brandLabel = new QLabel(QStringLiteral("Roster"), m_bottomBar);
    m_brandLabel->setObjectName(QStringLiteral("oemtagLabel"));
    QFont brandFont = m_brandLabel->font();
    brandFont.setBold(true);
    m_brandLabel->setFont(brandFont);
    m_dateLabel = new QLabel(m_bottomBar);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    m_clock = new AlarmClock(m_bottomBar);

    auto* barLayout = new QHBoxLayout(m_bottomBar);
    barLayout->setContentsMargins(10, 4, 10, 4);
    barLayout->setSpacing(16);
    barLayout->addWidget(m_brandLabel);
    barLayout->addWidget(m_dateLabel);
    barLayout->addWidget(m_clock);
    barLayout->addStretch();
    // The table has five rows, and the loop below reads buttons[i] up to m_navButtons.size() - 1,
    // so that size must stay at most five.
    const struct
    {
        const char* icon;
        QStyle::StandardPixmap fallback;
        const char* tip;
        const char* name;
    } buttons[] = {
        {"home", QStyle::SP_DirHomeIcon, "主页", "homeToolButton"},
        {"back", QStyle::SP_ArrowBack, "后退", "backToolButton"},
        {"forward", QStyle::SP_ArrowForward, "前进", "forwardToolButton"},
        {"refresh", QStyle::SP_BrowserReload, "刷新", "refreshToolButton"},
        {"stop", QStyle::SP_BrowserStop, "停止", "stopToolButton"},
    };
    // The table order fixes the m_navButtons indexes used in createConnections: 0 home, 1 back, 2
    // forward, 3 refresh, 4 stop.
    for (std::size_t i = 0; i < m_navButtons.size(); ++i) {
        auto* button = new QToolButton(m_bottomBar);
        button->setObjectName(QString::fromLatin1(buttons[i].name));
        button->setAutoRaise(true);
        button->setIcon(appIcon(QString::fromLatin1(buttons[i].icon), buttons[i].fallback));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(28, 28);
        button->setToolTip(QString::fromUtf8(buttons[i].tip));
        barLayout->addWidget(button);
        m_navButtons[i] = button;
    }

    auto* webLayout = new QVBoxLayout(m_webPage);
    webLayout->setContentsMargins(0, 0, 0, 0);
    webLayout->setSpacing(0);
    webLayout->addWidget(m_browser, 1);
    webLayout->addWidget(m_bottomBar);
    m_pages->addWidget(m_webPage);

    m_pages->setCurrentWidget(m_webPage);
    setCentralWidget(m_pages);
}

void Tmainform::addBesideClock(QWidget* widget)
{
    // Relies on the bar's layout being the QHBoxLayout made in createPages. Each widget goes
    // straight after the clock, so two calls placing A and then B leave the order clock, B, A.
    auto* barLayout = static_cast<QHBoxLayout*>(m_bottomBar->layout());
    barLayout->insertWidget(barLayout->indexOf(m_clock) + 1, widget);
}

QAction* Tmainform::addEntry(QMenu* menu, int number, const QString& text, const QString& shortcut)
{
    QAction* action = addPlainEntry(menu, text, shortcut);
    // at() throws for a number outside m_commands, so a wrong command number fails here instead of
    // writing past the array.
    m_commands.at(number) = action;
    return action;
}

QAction* Tmainform::addWindowEntry(int number, const QString& text, const QString& shortcut)
{
    // Out of the menu but visible: an invisible action is disabled for good in Qt 6, so its
    // command, its shortcut and the picture page's copy could never run.
    QAction* action = addPlainEntry(nullptr, text, shortcut);
    // Adding the action to the main window lets its shortcut work while the window is active, even
    // though no menu shows it.
    addAction(action);
    m_commands.at(number) = action;
    return action;
}

QAction* Tmainform::addPlainEntry(QMenu* menu, const QString& text, const QString& shortcut)
{
    // With a null menu the action is parented to the window and appears in no menu.
    QAction* action = menu != nullptr ? menu->addAction(text) : new QAction(text, this);
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
    }
    // Until its window exists an entry stays disabled; bindCommand enables it.
    action->setEnabled(false);
    return action;
}

void Tmainform::createMenus()
{
    using namespace command;
    QMenuBar* bar = menuBar();

    QMenu* systemMenu = bar->addMenu(QStringLiteral("系统管理(&S)"));
    addWindowEntry(Setup, QStringLiteral("系统设置(&T)"), QStringLiteral("Ctrl+S"));
    QMenu* baseData = systemMenu->addMenu(QStringLiteral("基础数据"));
    // The base-data entries hold consecutive command numbers in menu order.
    static_assert(Technical - Folk == 7, "eight base-data commands from Folk on");
    int number = Folk;
    for (const BaseDataEntry& entry : baseDataEntries()) {
        // A separator goes before every entry except the first.
        if (number != Folk) {
            baseData->addSeparator();
        }
        QAction* action = addEntry(baseData, number++, entry.caption);
        action->setData(entry.key); // the list key is the entry's hint
    }
    systemMenu->addSeparator();
    addEntry(systemMenu, Users, QStringLiteral("用户设置(&U)"), QStringLiteral("Ctrl+U"));
    addEntry(systemMenu, Relogin, QStringLiteral("重新登陆(&L)"), QStringLiteral("Ctrl+L"));
    systemMenu->addSeparator();
    addEntry(systemMenu, Exit, QStringLiteral("退出系统(&X)"), QStringLiteral("Ctrl+Q"));

    QMenu* staffMenu = bar->addMenu(QStringLiteral("人事管理(&A)"));
    addEntry(staffMenu, Persons, QStringLiteral("人员档案浏览(&P)"), QStringLiteral("F2"));
    // Plain entries have no command number, so bindCommand and runlink cannot reach them. They
    // stay disabled unless something enables them directly.
    m_departedAction = addPlainEntry(staffMenu, QStringLiteral("离职人员浏览(&L)"));
    staffMenu->addSeparator();
    addEntry(staffMenu, Search, QStringLiteral("人员资料查询(&L)"), QStringLiteral("F3"));
    addEntry(staffMenu, Statistics, QStringLiteral("人员资料统计(&A)"), QStringLiteral("F4"));
    staffMenu->addSeparator();
    addEntry(staffMenu, Export, QStringLiteral("档案数据导出(&E)"), QStringLiteral("F5"));
    m_importAction = addPlainEntry(staffMenu, QStringLiteral("从文件导入数据库(&I)"), QStringLiteral("F6"));
    staffMenu->addSeparator();
    m_recalcAction = addPlainEntry(staffMenu, QStringLiteral("重新计算年龄信息(&R)"));
    staffMenu->addSeparator();
    m_birthdayAction = addPlainEntry(staffMenu, QStringLiteral("本月过生日的员工(&B)"));
    m_contractAction = addPlainEntry(staffMenu, QStringLiteral("一个月内合同到期的员工(&C)"));
    m_contractLawAction = addPlainEntry(staffMenu, QStringLiteral("劳动合同提醒(&H)"));
    m_retirementAction = addPlainEntry(staffMenu, QStringLiteral("即将退休的员工(&T)"));

    QMenu* memoMenu = bar->addMenu(QStringLiteral("备忘纪录(&B)"));
    addEntry(memoMenu, Notepad, QStringLiteral("日常记事(&N)"), QStringLiteral("F7"));
    addEntry(memoMenu, Addressbook, QStringLiteral("通讯录(&D)"), QStringLiteral("F8"));

    QMenu* dbMenu = bar->addMenu(QStringLiteral("数据库(&D)"));
    addEntry(dbMenu, Backup, QStringLiteral("数据库备份(&B)"), QStringLiteral("Ctrl+B"));
    addEntry(dbMenu, Restore, QStringLiteral("数据库恢复(&R)"), QStringLiteral("Ctrl+R"));
    dbMenu->addSeparator();
    addEntry(dbMenu, Compact, QStringLiteral("数据库压缩(&Z)"));
    addEntry(dbMenu, Repair, QStringLiteral("数据库修复(&A)"));

    m_toolsMenu = bar->addMenu(QStringLiteral("工具箱(&T)"));
    addWindowEntry(Mail, QStringLiteral("发送邮件(&M)"), QStringLiteral("Ctrl+M"));
    addWindowEntry(Web, QStringLiteral("打开网站(&W)"), QStringLiteral("Ctrl+W"));
    QMenu* switchMenu = m_toolsMenu->addMenu(QStringLiteral("切换窗口(&F)"));
    m_modeGroup = new QActionGroup(this);
    m_modeGroup->setExclusive(true);
    // Both mode entries are enabled at once and made exclusive through m_modeGroup, so checking
    // one unchecks the other.
    for (int mode : {PictureMode, WebMode}) {
        QAction* action = addEntry(switchMenu, mode,
                                   mode == PictureMode ? QStringLiteral("&1.传统方式") : QStringLiteral("&2.Web方式"));
        action->setCheckable(true);
        action->setEnabled(true);
        m_modeGroup->addAction(action);
    }
    // Web mode is checked by default, matching the web page made current in createPages.
    m_commands[WebMode]->setChecked(true);
    addEntry(m_toolsMenu, Background, QStringLiteral("切换背景(&B)"), QStringLiteral("Ctrl+I"))->setEnabled(true);
    m_toolsMenu->addSeparator();
    addEntry(m_toolsMenu, ToolsEditor, QStringLiteral("自定义菜单(&D)..."), QStringLiteral("Ctrl+D"));

    m_helpMenu = bar->addMenu(QStringLiteral("帮助(&H)"));
    m_helpTopicAction = addPlainEntry(m_helpMenu, QStringLiteral("帮助主题(&T)"), QStringLiteral("F1"));
    m_helpTopicAction->setEnabled(true);
    // The separators go into m_webEntries with the web actions, so showsysinfo hides them together
    // in OEM mode.
    m_webEntries << m_helpMenu->addSeparator();
    const struct
    {
        const char* caption;
        const char* topic;
    } webEntries[] = {
        {"产品网站", "homepage"}, {"人力资源管理社区", "bbs"}, {"最新更新", "alert"},
        {"使用交流", "bbs"},      {"意见反馈", "guestbook"},
    };
    for (const auto& entry : webEntries) {
        QAction* action = addPlainEntry(m_helpMenu, QString::fromUtf8(entry.caption));
        action->setEnabled(true);
        const QString topic = QString::fromLatin1(entry.topic);
        // topic is copied into each entry's closure. Two entries share "bbs" and so open the same
        // support page.
        connect(action, &QAction::triggered, this, guarded(m_context.ui(), [this, topic] { openSupportPage(topic); }));
        m_webEntries << action;
    }
    m_webEntries << m_helpMenu->addSeparator();
    addEntry(m_helpMenu, About, QStringLiteral("关于本软件(&A)"));

    // Entries that work from the start; the others wait for their windows (bindCommand).
    m_commands[Relogin]->setEnabled(true);
    m_commands[Exit]->setEnabled(true);
    m_commands[About]->setEnabled(true);
    // The recalculation entry has no command number, so it is enabled here directly.
    m_recalcAction->setEnabled(true);
}

void Tmainform::createToolBar()
{
    using namespace command;
    QToolBar* toolbar = addToolBar(QStringLiteral("工具栏"));
    toolbar->setObjectName(QStringLiteral("ToolBar1ToolBar"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(16, 16));

    // The toolbar reuses the menu actions, so a button shares the enabled state, check state and
    // trigger of its menu entry.
    auto addButton = [toolbar](QAction* action, const QString& caption, const QIcon& icon) {
        action->setIconText(caption);
        action->setIcon(icon);
        toolbar->addAction(action);
        // Sizing is skipped when the widget created for the action is not a QToolButton.
        if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) {
            button->setFixedSize(55, 35);
            button->setAutoRaise(true);
        }
    };
    addButton(m_commands[Persons], QStringLiteral("人事档案"),
              appIcon(QStringLiteral("person"), QStyle::SP_FileDialogDetailedView));
    addButton(m_commands[Search], QStringLiteral("档案查询"),
              appIcon(QStringLiteral("search"), QStyle::SP_FileDialogContentsView));
    toolbar->addSeparator();
    addButton(m_commands[Statistics], QStringLiteral("数据统计"),
              appIcon(QStringLiteral("chart"), QStyle::SP_FileDialogListView));
    addButton(m_commands[Export], QStringLiteral("数据输出"),
              appIcon(QStringLiteral("export"), QStyle::SP_DialogSaveButton));
    toolbar->addSeparator();
    addButton(m_commands[Addressbook], QStringLiteral("通讯录"),
              appIcon(QStringLiteral("addressbook"), QStyle::SP_DirHomeIcon));
    addButton(m_commands[Notepad], QStringLiteral("日常记事"), appIcon(QStringLiteral("notepad"), QStyle::SP_FileIcon));
    toolbar->addSeparator();
    // This button is the checkable WebMode action, so it shows as checked while web mode is on.
    addButton(m_commands[WebMode], QStringLiteral("导航"),
              appIcon(QStringLiteral("navigate"), QStyle::SP_ComputerIcon));
    toolbar->addSeparator();
    addButton(m_commands[Exit], QStringLiteral("退出系统"),
              appIcon(QStringLiteral("exit"), QStyle::SP_DialogCloseButton));
}

void Tmainform::createStatusBar()
{
    // Panels 0 to 2 get these fixed widths. Any panel past the third stretches to fill the rest of
    // the bar.
    const int widths[] = {280, 80, 160};
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        auto* panel = new QLabel(statusBar());
        panel->setObjectName(QStringLiteral("StatusPanel%1Label").arg(i + 1));
        if (i < 3) {
            panel->setFixedWidth(widths[i]);
            panel->setAlignment(Qt::AlignCenter);
            statusBar()->addWidget(panel);
        } else {
            statusBar()->addWidget(panel, 1);
        }
        m_panels[i] = panel;
    }
}

void Tmainform::createPictureMenu()
{
    using namespace command;
    m_pictureMenu = new QMenu(this);
    QAction* about = m_pictureMenu->addAction(QStringLiteral("◇版本信息(&I)"));
    QMenu* tools = m_pictureMenu->addMenu(QStringLiteral("◆工具箱(&T)"));
    QAction* mail = tools->addAction(QStringLiteral("◎发送邮件(&M)"));
    QAction* web = tools->addAction(QStringLiteral("◎打开网站(&W)"));
    QAction* calculator = tools->addAction(QStringLiteral("◎计算器"));
    QAction* editor = tools->addAction(QStringLiteral("◎记事本"));
    QAction* background = m_pictureMenu->addAction(QStringLiteral("◇切换背景(&B)"));
    QAction* exit = m_pictureMenu->addAction(QStringLiteral("◆退出系统(&X)"));

    // These fire the main menu's entries and follow their enabled state, so that binding an
    // entry once enables it everywhere.
    const std::pair<QAction*, int> mirrors[] = {
        {about, About}, {mail, Mail}, {web, Web}, {background, Background}, {exit, Exit}};
    for (const auto& entry : mirrors) {
        // Named copies, not structured bindings: C++17 lets no lambda capture a binding.
        QAction* mirror = entry.first;
        const int number = entry.second;
        QAction* target = m_commands[number];
        // Copies the enabled state once now, then follows it through changed, which QAction emits
        // when its enabled state changes.
        mirror->setEnabled(target->isEnabled());
        connect(target, &QAction::changed, mirror, [mirror, target] { mirror->setEnabled(target->isEnabled()); });
        // Going through runlink means a mirror does nothing while its main entry is disabled.
        connect(mirror, &QAction::triggered, this, guarded(m_context.ui(), [this, number] { runlink(number); }));
        m_pictureMenuMirrors << mirror;
    }
    connect(calculator, &QAction::triggered, this, guarded(m_context.ui(), [this] {
                // The first program found on the search path is started.
                startDesktopProgram({QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                     QStringLiteral("galculator"), QStringLiteral("xcalc")});
            }));
    connect(editor, &QAction::triggered, this, guarded(m_context.ui(), [this] {
                startDesktopProgram({QStringLiteral("gedit"), QStringLiteral("gnome-text-editor"),
                                     QStringLiteral("kate"), QStringLiteral("mousepad"), QStringLiteral("xdg-open")});
            }));
}

void Tmainform::createConnections()
{
    using namespace command;
    // These entries are connected directly, not through bindCommand, so createMenus enables them
    // itself: relogin, exit, the mode entries, background, about.
    connect(m_commands[Relogin], &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::relogin));
    connect(m_commands[Exit], &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::close));
    connect(m_commands[PictureMode], &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::picturemode));
    connect(m_commands[WebMode], &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::webmode));
    connect(m_commands[Background], &QAction::triggered, this,
            guarded(m_context.ui(), this, &Tmainform::choosebackground));
    connect(m_commands[About], &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::showAbout));
    connect(m_recalcAction, &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::recalcAges));
    connect(m_helpTopicAction, &QAction::triggered, this, guarded(m_context.ui(), this, &Tmainform::openHelp));

    connect(m_browser, &NavBrowser::commandLinkRequested, this,
            guarded(m_context.ui(), this, &Tmainform::dispatchLink));
    connect(m_navButtons[0], &QToolButton::clicked, this, guarded(m_context.ui(), this, &Tmainform::gohome));
    // Back, forward and reload go straight to the browser without the error guard.
    connect(m_navButtons[1], &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_navButtons[2], &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_navButtons[3], &QToolButton::clicked, m_browser, &QTextBrowser::reload);
    // The stop button (m_navButtons[4]) has nothing to stop: a local page loads in one piece.

    for (int number = Folk; number <= Technical; ++number) {
        // The list key was stored on each action in createMenus, so each base-data command opens
        // its own list.
        const QString key = m_commands[number]->data().toString();
        // bindCommand also enables these eight entries.
        bindCommand(number, [this, key] { openBaseData(m_context, key, this); });
    }

    connect(m_picturePage, &PicturePage::menuRequested, this, [this](const QPoint& at) { m_pictureMenu->popup(at); });
}

void Tmainform::addToolEntries()
{
    const QString file = toolentries::menusFile();
    QList<toolentries::MenuItem> items;
    // A server archive keeps the entries; one that cannot be reached now shows none, and the
    // start-up's opening of the archive tells why.
    ignoreErrors("tools menu: reading the entries",
                 [this, &file, &items] { items = toolentries::menuItems(m_context.dm().sideTexts(), file); });
    for (const toolentries::MenuItem& item : items) {
        QAction* action = m_toolsMenu->addAction(item.caption);
        // The number travels with the item, so that entries past the ninth keep their own.
        action->setData(item.number);
        // The captured action is read at trigger time, so the number stored with the item picks
        // the entry to run.
        connect(action, &QAction::triggered, this, guarded(m_context.ui(), [this, action, file] {
                    toolentries::runEntry(m_context.ui(), m_context.dm().sideTexts(), file, action->data().toInt());
                }));
    }
}

void Tmainform::bindCommand(int number, const std::function<void()>& action)
{
    // An out-of-range number gives nullptr, which bindEntry ignores.
    bindEntry(commandAction(number), action);
}

void Tmainform::bindEntry(QAction* entry, const std::function<void()>& action)
{
    if (entry == nullptr) {
        return;
    }
    // Each call adds another connection, so binding the same entry twice runs both actions on each
    // trigger.
    connect(entry, &QAction::triggered, this, guarded(m_context.ui(), action));
    // Enabling here also enables any picture-menu mirror through its changed connection.
    entry->setEnabled(true);
}

QAction* Tmainform::commandAction(int number) const
{
    // Valid numbers run from 0 to command::Count - 1.
    if (number < 0 || number >= command::Count) {
        return nullptr;
    }
    return m_commands.at(number);
}

void Tmainform::runlink(int number)
{
    QAction* entry = commandAction(number);
    // Disabled entries, those with nothing bound to them yet, are skipped.
    if (entry != nullptr && entry->isEnabled()) {
        entry->trigger();
    }
}

void Tmainform::dispatchLink(const QString& address)
{
    const int number = navigation::commandForAddress(linklist, address);
    // A negative result means the address names no command, and the link is then ignored here.
    if (number >= 0) {
        runlink(number);
    }
}

QLabel* Tmainform::systemLabel() const
{
    return m_picturePage->systemLabel();
}

QLabel* Tmainform::companyLabel() const
{
    return m_picturePage->companyLabel();
}

void Tmainform::showsysinfo()
{
    // info.panels is indexed for every status panel, so it must hold at least m_panels.size()
    // texts.
    const SysInfo info = readSysInfo(paths::sysinifile());
    oemmode = info.oemmode;
    photoondisk = info.photoondisk;
    m_brandLabel->setText(info.oemTag);
    setWindowTitle(info.title);
    for (std::size_t i = 0; i < m_panels.size(); ++i) {
        m_panels[i]->setText(info.panels[i]);
    }
    // In OEM mode the five support entries and their two separators are hidden.
    for (QAction* action : m_webEntries) {
        action->setVisible(!oemmode);
    }
}

void Tmainform::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // m_shown limits the login and link loading to the first show, not each later one.
    if (!m_shown) {
        m_shown = true;
        // After the window has appeared, so that the login stands in front of it.
        QTimer::singleShot(0, this, &Tmainform::showStep);
    }
}

void Tmainform::showStep()
{
    // The date is set once per start, so it does not change after midnight.
    m_dateLabel->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
    openLogin(m_context.ui().title());
    // The login runs modally, so the links and the stored mode load only after it closes.
    loadlinks();
    restoreMode();
}

void Tmainform::loadlinks()
{
    // Cleared first, so when the file is missing the list stays empty and dispatchLink finds no
    // command.
    linklist.clear();
    if (const auto lines = navigation::loadLinkList(htmlFile(QStringLiteral("linkdefine.css")))) {
        linklist = *lines;
    } else {
        m_context.ui().ShowError(QStringLiteral("html文件夹下linkdefine.css文件丢失,Web导航界面可能会不能用！"));
    }
}

void Tmainform::restoreMode()
{
    const QString style = ini::readString(paths::rosterini(), QStringLiteral("user"), QStringLiteral("style"),
                                          QStringLiteral("webstyle"));
    // Only the exact value bmpstyle selects picture mode. A missing or any other value gives web
    // mode.
    if (style == QLatin1String("bmpstyle")) {
        m_commands[command::PictureMode]->setChecked(true);
        picturemode();
    } else {
        m_commands[command::WebMode]->setChecked(true);
        webmode();
    }
}

bool Tmainform::isPictureMode() const
{
    return m_commands[command::PictureMode]->isChecked();
}

void Tmainform::picturemode()
{
    // A stored path that is missing falls back to pic/bg.jpg. If that is also missing or
    // unreadable, the user is told and the page keeps its former picture.
    QString image =
        ini::readString(paths::rosterini(), QStringLiteral("background"), QStringLiteral("image"), defaultBackground());
    if (!QFile::exists(image)) {
        image = defaultBackground();
    }
    const QPixmap picture(image);
    if (QFile::exists(image) && !picture.isNull()) {
        m_picturePage->setPicture(picture);
    } else {
        m_context.ui().ShowInfo(QStringLiteral("背景图像文件不存在，请重新设置"));
    }
    systemLabel()->hide();
    companyLabel()->hide();
    m_pages->setCurrentWidget(m_picturePage);
    m_commands[command::PictureMode]->setChecked(true);
}

void Tmainform::webmode()
{
    m_pages->setCurrentWidget(m_webPage);
    m_commands[command::WebMode]->setChecked(true);
    // Each switch to web mode reloads the start page.
    gohome();
}

void Tmainform::gohome()
{
    // A missing start page simply leaves the browser empty.
    m_browser->setSource(QUrl::fromLocalFile(htmlFile(QStringLiteral("index.html"))));
}

void Tmainform::choosebackground()
{
    const QString file = m_context.ui().chooseOpenFile(
        QStringLiteral("选择背景图像"),
        QStringLiteral("图像文件(*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png|所有文件(*.*)|*.*"),
        paths::apppath() + QStringLiteral("pic"));
    // An empty name means the file dialog was cancelled.
    if (file.isEmpty()) {
        return;
    }
    // The image is read before anything is stored, so a bad file changes neither the page nor the
    // ini file.
    QImageReader reader(file);
    const QImage image = reader.read();
    if (image.isNull()) {
        m_context.ui().ShowError(causeMessage(QStringLiteral("无法载入图像文件 %1：%2")
                                                  .arg(QDir::toNativeSeparators(file), imageReadCause(reader.error())),
                                              reader.errorString()));
        return;
    }
    m_picturePage->setPicture(QPixmap::fromImage(image));
    // The path is saved only after the picture is shown. runGuarded handles a write failure, and
    // the new picture stays on the page.
    runGuarded(m_context.ui(), [&file] {
        ini::writeString(paths::rosterini(), QStringLiteral("background"), QStringLiteral("image"),
                         QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
    });
}

void Tmainform::relogin()
{
    // The caption is the company label's text plus the login words. The first login uses the
    // interaction object's title instead.
    openLogin(companyLabel()->text() + QStringLiteral("用户登陆"));
}

void Tmainform::openLogin(const QString& caption)
{
    Tloginform login(m_context, this);
    login.setWindowTitle(caption);
    m_context.runModal(login);
    if (login.succeeded()) {
        // loggedIn is emitted only on success, so cancelling leaves the former login in place.
        emit loggedIn();
    }
}

void Tmainform::showAbout()
{
    // The box deletes itself when closed, and the QPointer then turns null. close is called only
    // if the box still exists after the modal run.
    QPointer<TAboutBox> about = new TAboutBox(m_context.ui(), this);
    m_context.runModal(*about);
    if (about) {
        about->close();
    }
}

void Tmainform::recalcAges()
{
    if (!m_context.ui().AskYesNo(QStringLiteral("现在将重新计算数据库人员年龄、工龄等信息，是否继续？"))) {
        return;
    }
    {
        // progress lives in this block, so it is destroyed before the completion message appears.
        WorkProgress progress(QStringLiteral("正在重新计算年龄信息……"), this);
        m_store.recalcages([&progress](int done, int total) { progress.step(done, total); });
    }
    m_context.ui().ShowInfo(QStringLiteral("计算完成！"));
}

void Tmainform::openHelp()
{
    m_context.ui().openDocument(paths::apppath() + QStringLiteral("help.chm"));
}

void Tmainform::openSupportPage(const QString& topic)
{
    m_pages->setCurrentWidget(m_webPage);
    m_commands[command::WebMode]->setChecked(true);
    m_browser->setSource(QUrl::fromLocalFile(htmlFile(QStringLiteral("wait.htm"))));
    QElapsedTimer waited;
    waited.start();
    // Spins the event loop for 500 ms, at most 50 ms per call, so the wait page can paint before
    // the desktop browser takes over.
    while (waited.elapsed() < 500) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The page shows local files only, so the site opens in the desktop's browser.
    m_context.ui().openDocument(QString::fromLatin1(kSupportSite) + topic);
}

void Tmainform::startDesktopProgram(const QStringList& candidates)
{
    for (const QString& name : candidates) {
        if (!QStandardPaths::findExecutable(name).isEmpty()) {
            m_context.ui().startProgram(name, {});
            return;
        }
    }
    // None installed: try the first all the same; a failed start is not reported.
    m_context.ui().startProgram(candidates.first(), {});
}

void Tmainform::closeEvent(QCloseEvent* event)
{
    // Any action other than AskExitDialog closes the window, and CopyAndClose first copies the
    // archive to its last-use copy. With AskExitDialog the exit form's answer decides.
    const safety::CloseAction action = safety::closeAction();
    if (action == safety::CloseAction::CopyAndClose) {
        m_store.copyToLastUse();
    }
    if (action != safety::CloseAction::AskExitDialog) {
        canclose = true;
    } else {
        // The exit form is created on the first close that asks and reused on later ones.
        if (m_exitform == nullptr) {
            m_exitform = new Texitform(m_context, this);
        }
        // An empty answer leaves canclose unchanged, which is false from the constructor unless an
        // earlier close set it.
        if (const std::optional<Texitform::Choice> choice = m_exitform->ask()) {
            canclose = *choice != Texitform::Choice::Cancel;
        }
    }
    if (!canclose) {
        event->ignore();
        return;
    }
    // The window closes also when the page mode cannot be written.
    runGuarded(m_context.ui(), [this] {
        ini::writeString(paths::rosterini(), QStringLiteral("user"), QStringLiteral("style"),
                         isPictureMode() ? QStringLiteral("bmpstyle") : QStringLiteral("webstyle"));
    });
    // Clearing the link list means dispatchLink finds no command once the window has accepted the
    // close.
    linklist.clear();
    event->accept();
}
