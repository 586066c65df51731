/*
 * Builds the main window over a fresh temporary home, a ScriptedInteraction and a FakeShellStore,
 * and drives its numbered command entries, browser links, menus, close path and page modes. init
 * gives every test a new home, data module and context, with a quit handler that only counts
 * calls. makeWindow installs a modal runner that records each dialog as class name and title,
 * hands it to the optional m_onDialog hook and returns 0, so no dialog shows unless the hook runs
 * it. Each test then reads what the window did from the recorded dialogs, the interaction's texts,
 * opened URLs and started programs, the store's fields and the ini files under the temporary home.
 */
#include "access/loginrules.h"
#include "access/md5hex.h"
#include "access/tloginform.h"
#include "app/navbrowser.h"
#include "app/picturepage.h"
#include "app/taboutbox.h"
#include "app/tmainform.h"
#include "app/toolcommands.h"
#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "safety/texitform.h"
#include "support/fakeshellstore.h"
#include "support/scriptedinteraction.h"
#include "support/toolview.h"
#include "tools/toolentries.h"
#include "tools/ttoolform.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

namespace {

void writeJpeg(const QString& path, QColor colour)
{
    // A solid 40 by 30 picture, so any pixel, such as the one at 5,5 sampled later, shows its
    // colour; parent folders are created first.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QVERIFY(image.save(path, "JPG"));
}

} // namespace

class TestMainform : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ScriptedInteraction> m_ui;
    FakeShellStore m_store;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<WindowContext> m_context;
    QStringList m_dialogs; ///< the modal windows the main window ran, by class
    std::function<void(QDialog&)> m_onDialog;
    // Counts calls of the quit handler installed in init.
    int m_quits = 0;

    std::unique_ptr<Tmainform> makeWindow()
    {
        auto window = std::make_unique<Tmainform>(*m_context);
        // Installed only after the constructor returns, so the first makeWindow of a test records
        // nothing its constructor runs; a later makeWindow's constructor meets the runner left on
        // the same context, as databaseFailureAsksNamingTheFile relies on. The 0 returned is
        // QDialog::Rejected, whatever the hook did.
        m_context->setModalRunner([this](QDialog& dialog) {
            m_dialogs << QString::fromLatin1(dialog.metaObject()->className()) + ":" + dialog.windowTitle();
            if (m_onDialog) {
                m_onDialog(dialog);
            }
            return 0;
        });
        return window;
    }

    QString home(const QString& rel) const { return QDir(m_home->path()).filePath(rel); }

private slots:
    void init()
    {
        // The application path is set before the data module and context exist, so both see the
        // new home; the store goes back to its defaults.
        m_home = std::make_unique<QTemporaryDir>();
        paths::setAppPath(m_home->path());
        m_ui = std::make_unique<ScriptedInteraction>();
        m_store = FakeShellStore();
        m_dm = std::make_unique<Tdm>(*m_ui);
        m_context = std::make_unique<WindowContext>(*m_dm, &m_store);
        m_dialogs.clear();
        m_onDialog = nullptr;
        m_quits = 0;
        m_context->setQuitHandler([this] { ++m_quits; });
    }

    void cleanup()
    {
        // Torn down in reverse of construction: the context refers to the data module, which
        // refers to the interaction.
        m_context.reset();
        m_dm.reset();
        m_ui.reset();
    }

    void creationWithoutInstallationFiles()
    {
        // Without any ini file the window opens roster5.dat through the store, creates the reports
        // folder, shows the built-in title and version and shows no message.
        auto window = makeWindow();
        QCOMPARE(m_store.file, QString("roster5.dat"));
        QVERIFY(m_store.open);
        QVERIFY(QDir(home("reports")).exists());
        QCOMPARE(window->windowTitle(), QString("Dossiera人力资源管理系统"));
        QCOMPARE(window->statusPanel(0)->text(), QString("Dossiera人力资源管理系统"));
        QCOMPARE(window->statusPanel(1)->text(), QString("Ver 1.0.0"));
        QCOMPARE(window->statusPanel(2)->text(), QString());
        QCOMPARE(window->statusPanel(3)->text(), QString("  "));
        QCOMPARE(window->statusPanel(0)->width(), 280);
        QCOMPARE(window->statusPanel(1)->width(), 80);
        QCOMPARE(window->statusPanel(2)->width(), 160);
        QCOMPARE(window->brandLabel()->text(), QString("Roster"));
        QVERIFY(!window->oemmode && !window->canclose);
        QVERIFY(m_ui->shown.isEmpty());

        // With no settings every about text is empty; the box sets the interaction's title.
        TAboutBox* about = new TAboutBox(*m_ui);
        QCOMPARE(m_ui->title(), QString("Dossiera"));
        QVERIFY(about->versionLabel()->text().isEmpty() && about->websiteLabel()->text().isEmpty() &&
                about->mailLabel()->text().isEmpty() && about->copyrightLabel()->text().isEmpty());
        QCOMPARE(about->size(), QSize(450, 300));
        delete about;
    }

    void oemHidesTheWebEntriesAndTheAboutTexts()
    {
        QDir().mkpath(paths::datapath());
        // With an OEM entry of 0 in the system ini, oemmode is on, the seven web entries are
        // hidden, appTitle becomes the interaction's title and the version label is hidden.
        textfile::writeLines(paths::sysinifile(), {"[System]", "OEM=0", "appTitle=人事", "Version=5"});
        auto window = makeWindow();
        QVERIFY(window->oemmode);
        QCOMPARE(window->helpWebEntries().size(), 7);
        for (QAction* entry : window->helpWebEntries()) {
            QVERIFY(!entry->isVisible());
        }
        TAboutBox about(*m_ui);
        QCOMPARE(m_ui->title(), QString("人事"));
        QVERIFY(about.versionLabel()->isHidden());
    }

    void databaseFailureAsksNamingTheFile()
    {
        // The failing open names the configured file in its question; answering no calls the quit
        // handler once and writes no user style.
        ini::writeString(paths::rosterini(), "database", "filepath", "lost.dat");
        m_store.failOpen = true;
        m_ui->answer({false});
        makeWindow();
        QCOMPARE(m_ui->texts().size(), 1);
        QVERIFY(m_ui->lastText().contains("2.本地数据库lost.dat损坏或丢失"));
        QVERIFY(m_ui->lastText().endsWith("是否现在就启动【Roster数据库异常用户解决方案】 ？"));
        QCOMPARE(m_quits, 1);
        // The ini may be absent, or present without a user style.
        QVERIFY(!QFile::exists(paths::rosterini()) ||
                ini::readString(paths::rosterini(), "user", "style", "unset") == "unset");

        m_ui->clear();
        // A yes runs the recovery wizard instead of quitting and leaves the store closed.
        m_ui->answer({true});
        auto window = makeWindow();
        QCOMPARE(m_quits, 1); // Yes shows the recovery wizard, then goes on with the connection closed
        QCOMPARE(m_dialogs.last(), QString("Terrorform:Roster数据库异常用户解决方案"));
        QVERIFY(!m_store.open);
    }

    void commandLinksRunTheirEntries()
    {
        auto window = makeWindow();
        const QString index = home("html/index.html");
        QDir().mkpath(home("html"));
        textfile::writeLines(index, {"<html><body><a href=\"rssys:c\">重新登陆</a></body></html>"});
        // Each line of linkdefine.css becomes one linklist entry, indexed from 0, so c is command
        // 2.
        textfile::writeLines(home("html/linkdefine.css"), {"a", "b", "c"});
        window->loadlinks();
        QCOMPARE(window->linklist, (QStringList{"a", "b", "c"}));
        window->gohome();
        QCOMPARE(window->browser()->source(), QUrl::fromLocalFile(index));

        window->browser()->setSource(QUrl("rssys:C")); // command 2, login again
        QCOMPARE(m_dialogs, QStringList{"Tloginform:LW工作室用户登陆"});
        // d is in no entry and the empty path matches none of a, b, c, so neither runs anything,
        // and a command link leaves the browser on the index page.
        window->browser()->setSource(QUrl("rssys:d"));
        window->browser()->setSource(QUrl("rssys:"));
        QCOMPARE(m_dialogs.size(), 1);
        QCOMPARE(window->browser()->source(), QUrl::fromLocalFile(index));

        // Once an entry is empty, the empty path matches it at index 2 and login runs again.
        window->linklist = QStringList{"a", "b", ""};
        window->browser()->setSource(QUrl("rssys:"));
        QCOMPARE(m_dialogs.size(), 2);
    }

    void missingLinkListIsReportedAndDispatchesNothing()
    {
        auto window = makeWindow();
        // Without linkdefine.css an error is shown and linklist stays empty, so no link runs a
        // command.
        window->loadlinks();
        QCOMPARE(m_ui->texts(), QStringList{"html文件夹下linkdefine.css文件丢失,Web导航界面可能会不能用！"});
        QCOMPARE(m_ui->shown.first().kind, ScriptedInteraction::Kind::Error);
        window->browser()->setSource(QUrl("rssys:"));
        QVERIFY(m_dialogs.isEmpty());
    }

    void disabledEntriesRunNothing()
    {
        auto window = makeWindow();
        // Entries whose windows come later, and numbers past the table.
        for (int n : {0, 1, 4, 5, 14, 15, 16, 17, 18, 19, 20, 21, 25, 27, 28}) {
            QVERIFY2(!window->commandAction(n)->isEnabled(), qPrintable(QString::number(n)));
            window->runlink(n);
        }
        window->runlink(29);
        window->runlink(-1);
        QVERIFY(m_dialogs.isEmpty());
        QVERIFY(m_ui->shown.isEmpty());
        QCOMPARE(window->commandAction(4)->text(), QString("人员档案浏览(&P)"));
        QCOMPARE(window->commandAction(4)->shortcut(), QKeySequence("F2"));

        for (int n = 6; n <= 13; ++n) {
            QVERIFY(window->commandAction(n)->isEnabled()); // the base-data windows exist
        }
        QCOMPARE(window->commandAction(10)->text(), QString("部门类别设置"));
        QCOMPARE(window->commandAction(11)->data().toString(), QString("aboutpay"));

        int runs = 0;
        // After bindCommand, runlink reaches entry 4 even though it was disabled.
        window->bindCommand(4, [&runs] { ++runs; });
        window->runlink(4);
        QCOMPARE(runs, 1);
        for (QAction* entry :
             {window->departedEntry(), window->importEntry(), window->birthdayEntry(), window->contractEntry()}) {
            QVERIFY(!entry->isEnabled());
        }
    }

    void entriesKeptOutOfTheMenusRunOnceBound()
    {
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The login dialog is run after the first show, so its record must arrive before the other
        // entries are tried; the window is activated again because the Ctrl shortcuts fire only in
        // the active window.
        QTRY_COMPARE(m_dialogs.value(0).section(u':', 0, 0), QString("Tloginform")); // run after the first show
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));

        QList<QAction*> inMenus;
        // Gathers every action reachable from the menu bar, submenus included.
        std::function<void(QMenu*)> collect = [&](QMenu* menu) {
            for (QAction* action : menu->actions()) {
                inMenus << action;
                if (action->menu()) {
                    collect(action->menu());
                }
            }
        };
        for (QAction* top : window->menuBar()->actions()) {
            collect(top->menu());
        }
        QMenu* pictureTools = window->pictureMenu()->actions().at(1)->menu(); // ◆工具箱
        const struct
        {
            int number;
            Qt::Key key;
            QAction* pictureCopy;
        } entries[] = {{0, Qt::Key_S, nullptr},
                       {20, Qt::Key_M, pictureTools->actions().at(0)},
                       {21, Qt::Key_W, pictureTools->actions().at(1)}};
        // Entries 0, 20 and 21 are in no menu yet run through runlink and their Ctrl shortcut; 20
        // and 21 also run through their copies in the picture page's tools menu.
        for (const auto& entry : entries) {
            const QByteArray name = QByteArray::number(entry.number);
            QAction* action = window->commandAction(entry.number);
            QVERIFY2(!inMenus.contains(action), name);
            int runs = 0;
            window->bindCommand(entry.number, [&runs] { ++runs; });
            window->runlink(entry.number);
            QCOMPARE(runs, 1);
            QTest::keyClick(window.get(), entry.key, Qt::ControlModifier);
            QVERIFY2(runs == 2, name);
            if (entry.pictureCopy) {
                QVERIFY(entry.pictureCopy->isEnabled());
                entry.pictureCopy->trigger();
                QCOMPARE(runs, 3);
            }
            // The stand-in goes with this loop's counter.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
        }
    }

    void toolCommandsOpenTheirWindows()
    {
        ini::writeString(paths::rosterini(), "user", "system", "人事档案管理");
        auto window = makeWindow();
        // bindToolCommands attaches the real windows, so each entry run by number and then by
        // shortcut records the same dialog twice.
        bindToolCommands(*window);
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_COMPARE(m_dialogs.value(0).section(u':', 0, 0), QString("Tloginform")); // run after the first show
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        const struct
        {
            int number;
            Qt::Key key;
            const char* dialog;
        } entries[] = {{0, Qt::Key_S, "Tsetupform:系统参数设置"},
                       {20, Qt::Key_M, "Topenieform1:发送电子邮件"},
                       {21, Qt::Key_W, "Topenieform2:访问网站"},
                       {25, Qt::Key_D, "Ttoolform:自定义工具箱菜单条"}};
        for (const auto& entry : entries) {
            m_dialogs.clear();
            window->runlink(entry.number);
            QTest::keyClick(window.get(), entry.key, Qt::ControlModifier);
            QCOMPARE(m_dialogs, QStringList(2, QString::fromUtf8(entry.dialog)));
        }
        // The setup dialog previewed the stored name on the main window.
        QCOMPARE(window->windowTitle(), QString("人事档案管理"));
        QCOMPARE(window->systemLabel()->text(), QString("人事档案管理"));
    }

    void aToolEntryAddedInTheEditorIsStartedAfterARestart()
    {
        {
            auto window = makeWindow();
            bindToolCommands(*window);
            const int fixedItems = int(window->toolsMenu()->actions().size());
            // The hook fills the editor's first row and presses BitBtn3 to save it.
            m_onDialog = [](QDialog& dialog) {
                auto& editor = dynamic_cast<Ttoolform&>(dialog);
                widgets(editor).StringGrid1->item(0, 0)->setText("列表");
                widgets(editor).StringGrid1->item(0, 1)->setText("/bin/ls");
                widgets(editor).StringGrid1->item(0, 2)->setText("-l \"a b\"");
                widgets(editor).BitBtn3->click();
            };
            window->runlink(command::ToolsEditor);
            // The menu of this run stays as it was built.
            QCOMPARE(window->toolsMenu()->actions().size(), fixedItems);
        }
        m_onDialog = nullptr;
        // A new window reads the saved entry: it is numbered 1 in the tools menu, and its
        // parameter string is split with the quotes grouping a b into one argument.
        auto window = makeWindow();
        QAction* entry = window->toolsMenu()->actions().last();
        QCOMPARE(entry->text(), QString("1.列表"));
        entry->trigger();
        QCOMPARE(m_ui->started, (QList<QStringList>{{"/bin/ls", "-l", "a b"}}));
    }

    void onlyTheExactSchemeLettersRunACommand()
    {
        auto window = makeWindow();
        const QString index = home("html/index.html");
        QDir().mkpath(home("html"));
        // Two links with the same command letter, one with the scheme in capitals.
        textfile::writeLines(index, {"<html><body><p><a href=\"RSSYS:c\">UPPERLINK</a></p>",
                                     "<p><a href=\"rssys:c\">lowerlink</a></p></body></html>"});
        textfile::writeLines(home("html/linkdefine.css"), {"a", "b", "c"});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_COMPARE(m_dialogs.value(0).section(u':', 0, 0), QString("Tloginform")); // run after the first show
        // Web mode and the home page make the browser visible so its links can be clicked.
        window->webmode();
        window->gohome();
        NavBrowser* browser = window->browser();
        QVERIFY(browser->isVisible());
        const int before = int(m_dialogs.size());
        auto click = [browser](const QString& text) {
            QTextCursor cursor = browser->document()->find(text);
            QVERIFY(!cursor.isNull());
            // Clicking two characters into the link text lands inside the anchor.
            cursor.setPosition(cursor.selectionStart() + 2);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, browser->cursorRect(cursor).center());
        };
        click("UPPERLINK");
        // The capitalised scheme runs nothing and the page does not change.
        QCOMPARE(m_dialogs.size(), before);
        QCOMPARE(browser->source(), QUrl::fromLocalFile(index));
        click("lowerlink"); // command 2, login again
        QCOMPARE(m_dialogs.size(), before + 1);
        QVERIFY(m_dialogs.last().startsWith("Tloginform:"));
    }

    void aboutEntryAndPictureMenuShareTheCommand()
    {
        auto window = makeWindow();
        // Command 26 and the picture menu's first entry open the same about box.
        window->runlink(26);
        QCOMPARE(m_dialogs.size(), 1);
        QVERIFY(m_dialogs.first().startsWith("TAboutBox:"));
        window->pictureMenu()->actions().first()->trigger(); // ◇版本信息(&I)
        QCOMPARE(m_dialogs.size(), 2);
    }

    void closeOptions_data()
    {
        // The stored close option, whether the exit dialog is expected, and how many last-use
        // copies the store should make.
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("dialogShown");
        QTest::addColumn<int>("lastUseCopies");
        QTest::newRow("backup") << "backup" << false << 1;
        QTest::newRow("exit") << "exit" << false << 0;
        QTest::newRow("none") << "none" << true << 0;
    }

    void closeOptions()
    {
        QFETCH(QString, option);
        QFETCH(bool, dialogShown);
        QFETCH(int, lastUseCopies);
        ini::writeString(paths::rosterini(), "onclose", "option", option);
        // When the dialog does run, the hook presses its exit button.
        m_onDialog = [](QDialog& dialog) { qobject_cast<Texitform*>(&dialog)->exitButton()->click(); };
        auto window = makeWindow();
        // Command 3 closes; backup copies once without asking, exit copies nothing, and none asks
        // first.
        window->runlink(3);
        QCOMPARE(!m_dialogs.isEmpty(), dialogShown);
        QVERIFY(window->canclose);
        QCOMPARE(m_store.lastUseCopies, lastUseCopies);
        // Closing stores the current mode, here web.
        QCOMPARE(ini::readString(paths::rosterini(), "user", "style", ""), QString("webstyle"));
        QVERIFY(m_ui->shown.isEmpty());
    }

    void cancelledExitKeepsTheWindowAndReusesTheDialog()
    {
        auto window = makeWindow();
        QList<QDialog*> seen;
        // The first run cancels, the second chooses backup.
        m_onDialog = [&seen](QDialog& dialog) {
            seen << &dialog;
            auto* exitform = qobject_cast<Texitform*>(&dialog);
            (seen.size() == 1 ? exitform->cancelButton() : exitform->backupButton())->click();
        };
        window->show();
        // The cancelled close keeps the window shown and canclose false; the second close
        // succeeds, on the same dialog object, after one copy.
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QVERIFY(!window->canclose);
        QVERIFY(window->close());
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(0), seen.at(1));
        QCOMPARE(m_store.lastUseCopies, 1);
    }

    void pageModeRoundTrip()
    {
        writeJpeg(home("pic/bg.jpg"), Qt::red);
        ini::writeString(paths::rosterini(), "onclose", "option", "exit");
        {
            auto window = makeWindow();
            // Web mode shows page 1; command 22 switches to the picture page with pic/bg.jpg
            // loaded, and closing stores bmpstyle.
            window->restoreMode(); // no user/style: web mode
            QVERIFY(!window->isPictureMode());
            QCOMPARE(window->pages()->currentIndex(), 1);
            window->runlink(22);
            QVERIFY(window->isPictureMode());
            QVERIFY(window->pages()->currentWidget() == window->picturePage());
            QVERIFY(!window->picturePage()->picture().isNull());
            QVERIFY(window->close());
        }
        QCOMPARE(ini::readString(paths::rosterini(), "user", "style", ""), QString("bmpstyle"));
        auto window = makeWindow();
        // The stored style restores picture mode with the system label hidden; command 23 returns
        // to web mode.
        window->restoreMode();
        QVERIFY(window->isPictureMode());
        QVERIFY(window->systemLabel()->isHidden());
        window->runlink(23);
        QVERIFY(!window->isPictureMode());
        QVERIFY(m_ui->shown.isEmpty());
    }

    void missingBackgroundFallsBackThenKeepsThePicture()
    {
        writeJpeg(home("pic/bg.jpg"), Qt::blue);
        ini::writeString(paths::rosterini(), "background", "image", home("pic/deleted.jpg"));
        auto window = makeWindow();
        // The configured picture is missing, so pic/bg.jpg is shown instead, without a message.
        window->picturemode();
        QVERIFY(m_ui->shown.isEmpty());
        QCOMPARE(window->picturePage()->picture().toImage().pixelColor(5, 5).blue() > 200, true);
        QFile::remove(home("pic/bg.jpg"));
        window->webmode();
        // Once the fallback is gone too, a message is shown and the picture already loaded stays.
        window->picturemode();
        QCOMPARE(m_ui->texts(), QStringList{"背景图像文件不存在，请重新设置"});
        QVERIFY(!window->picturePage()->picture().isNull()); // the previous picture stays
    }

    void choosingABackgroundKeepsThePage()
    {
        writeJpeg(home("other.jpg"), Qt::green);
        textfile::writeBytes(home("broken.jpg"), "not a picture");
        auto window = makeWindow();
        window->webmode();
        // Three chooser answers in turn: a file that is no picture, a real picture, then a
        // cancelled choice.
        m_ui->choose({home("broken.jpg"), home("other.jpg"), QString()});
        window->runlink(24);
        // The broken file gives one error and leaves the background setting unset.
        QCOMPARE(m_ui->texts().size(), 1);
        QCOMPARE(m_ui->shown.last().kind, ScriptedInteraction::Kind::Error);
        QCOMPARE(ini::readString(paths::rosterini(), "background", "image", "none"), QString("none"));
        // The real picture is stored as the background while the window stays in web mode.
        window->runlink(24);
        QVERIFY(!window->isPictureMode());
        QCOMPARE(QDir::fromNativeSeparators(ini::readString(paths::rosterini(), "background", "image", "")),
                 QDir::fromNativeSeparators(home("other.jpg")));
        window->runlink(24); // cancelled: nothing changes
        window->picturemode();
        QVERIFY(window->picturePage()->picture().toImage().pixelColor(5, 5).green() > 200);
    }

    void loginSetsTheCurrentUser()
    {
        auto window = makeWindow();
        // Run the window modally for real, so that whatever its closing does happens before the
        // main window reads the result.
        m_onDialog = [](QDialog& dialog) {
            auto* login = qobject_cast<Tloginform*>(&dialog);
            // A zero-delay timer runs inside exec's event loop, so the click happens while the
            // dialog is really modal.
            QTimer::singleShot(0, login, [login] {
                login->userChooser()->setCurrentIndex(0);
                login->passwordEdit()->setText("123");
                login->loginButton()->click();
            });
            dialog.exec();
        };
        // Command 2 logs in; the first user with password 123 sets admin as both user and right on
        // the store.
        window->runlink(2);
        QCOMPARE(m_store.loginuser, QString("admin"));
        QCOMPARE(m_store.loginright, QString("admin"));
    }

    void recalcAsksThenReports()
    {
        auto window = makeWindow();
        QAction* recalc = nullptr;
        for (QAction* menu : window->menuBar()->actions()) {
            for (QAction* entry : menu->menu()->actions()) {
                if (entry->text() == "重新计算年龄信息(&R)") {
                    recalc = entry;
                }
            }
        }
        QVERIFY(recalc != nullptr);
        // The first trigger is declined and runs nothing; the second is accepted, runs once and
        // reports completion.
        m_ui->answer({false, true});
        recalc->trigger();
        QCOMPARE(m_store.recalcRuns, 0);
        recalc->trigger();
        QCOMPARE(m_store.recalcRuns, 1);
        QCOMPARE(m_ui->texts(), (QStringList{"现在将重新计算数据库人员年龄、工龄等信息，是否继续？",
                                             "现在将重新计算数据库人员年龄、工龄等信息，是否继续？", "计算完成！"}));
    }

    void webEntriesShowTheWaitPageThenOpenTheSite()
    {
        QDir().mkpath(home("html"));
        textfile::writeLines(home("html/wait.htm"), {"<html><body>请稍候……</body></html>"});
        auto window = makeWindow();
        window->picturemode();
        m_ui->clear();
        QAction* product = window->helpWebEntries().at(1); // 产品网站
        QCOMPARE(product->text(), QString("产品网站"));
        // A web entry leaves picture mode, shows the local wait page and opens the site's address.
        product->trigger();
        QVERIFY(!window->isPictureMode());
        QCOMPARE(window->browser()->source(), QUrl::fromLocalFile(home("html/wait.htm")));
        QCOMPARE(m_ui->opened.size(), 1);
        QVERIFY(m_ui->opened.first().endsWith("homepage"));
        window->helpWebEntries().at(5)->trigger(); // 意见反馈
        QVERIFY(m_ui->opened.last().endsWith("guestbook"));
    }

    void toolEntriesAndHelp()
    {
        QDir().mkpath(paths::datapath());
        // The tools configuration lists one program, which is appended to the tools menu numbered
        // 1 and started with its parameter.
        textfile::writeLines(home("data/menus.cfg"),
                             {"[Itemscount]", "count=1", "[1]", "caption=编辑器", "filename=/bin/true", "param=x"});
        auto window = makeWindow();
        QAction* last = window->toolsMenu()->actions().last();
        QCOMPARE(last->text(), QString("1.编辑器"));
        last->trigger();
        QCOMPARE(m_ui->started, (QList<QStringList>{{"/bin/true", "x"}}));
        // The first help entry opens help.chm from the application path.
        window->helpMenu()->actions().first()->trigger(); // 帮助主题(&T)
        QCOMPARE(m_ui->opened, QStringList{paths::apppath() + "help.chm"});
    }
};

QTEST_MAIN(TestMainform)
#include "test_mainform.moc"
