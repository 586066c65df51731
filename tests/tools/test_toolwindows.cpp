/*
 * Drives the tool windows through their widgets: the menu editor Ttoolform, the setup dialog
 * Tsetupform that previews names on a small main window, and the two address dialogs Topenieform1
 * and Topenieform2. Each form takes a WindowContext from TestContext, which carries the login
 * right and a scripted interaction that answers questions and choosers and records messages and
 * opened addresses. init builds a fresh temporary folder and context for each test, and cleanup
 * drops the context. The checks cover what reaches the config and ini files, what is opened, and
 * which controls a guest can use.
 */
#include "platform/inifile.h"
#include "platform/textfile.h"
#include "platform/textstore.h"
#include "support/fullfilesystem.h"
#include "support/openieview.h"
#include "support/scriptedinteraction.h"
#include "support/setupview.h"
#include "support/testcontext.h"
#include "support/toolview.h"
#include "tools/toolentries.h"
#include "tools/topenieform.h"
#include "tools/tsetupform.h"
#include "tools/ttoolform.h"

#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using toolentries::ToolEntry;

class TestToolWindows : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Rebuilt for each test, so answers scripted and messages recorded in one test never reach the
    // next.
    std::unique_ptr<TestContext> m_test;
    QString m_cfg;
    // Path of the setup file; it exists only once a test writes it.
    QString m_ini;

    /// Stands in for the main window: its caption and the two labels the preview changes.
    struct MainWindow
    {
        // The labels are created as children of window, so Qt deletes them along with it.
        QWidget window;
        QLabel* system = new QLabel("企业管理系统", &window);
        QLabel* company = new QLabel("LW工作室", &window);

        // The 900-pixel width is the one the centring test relies on whenever it does not resize
        // the window.
        MainWindow()
        {
            window.resize(900, 600);
            window.setWindowTitle("Dossiera");
        }
        // Gives the form the window and both labels, whose text, title and position the setup
        // preview changes.
        Tsetupform::Preview preview() { return {&window, system, company}; }
    };

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_test = std::make_unique<TestContext>();
        m_cfg = m_dir->filePath("menus.cfg");
        m_ini = m_dir->filePath("roster.ini");
    }
    void cleanup() { m_test.reset(); }

    // Sets the login right before handing out the context, so the next form built reads admin or
    // guest.
    WindowContext& context(const char* right = "admin")
    {
        m_test->dm.loginright = QString::fromLatin1(right);
        return m_test->context;
    }

    void editorAddsChoosesAndSavesOnClose()
    {
        Ttoolform form(context("admin"), m_cfg);
        QCOMPARE(form.windowTitle(), QString("自定义工具箱菜单条"));
        QCOMPARE(form.rows(), QList<ToolEntry>{ToolEntry{}});
        // The grid starts with one default row, which gets a caption before BitBtn1 adds a row
        // after it.
        widgets(form).StringGrid1->item(0, 0)->setText("计算器");
        form.BitBtn1Click();
        QCOMPARE(widgets(form).StringGrid1->rowCount(), 2);
        QCOMPARE(widgets(form).StringGrid1->currentRow(), 1);
        QCOMPARE(widgets(form).StringGrid1->currentColumn(), 0);
        QCOMPARE(widgets(form).StringGrid1->item(1, 0)->text(), QString("新条目"));
        // Only the program column opens the chooser, and a cancelled chooser changes nothing.
        m_test->ui.choose({"/usr/bin/bc", ""});
        form.StringGrid1DblClick(1, 0);
        form.StringGrid1DblClick(1, 1);
        form.StringGrid1DblClick(0, 1);
        // Only the two clicks in column 1 open the chooser; the click in the caption column shows
        // nothing.
        QCOMPARE(m_test->ui.shown.size(), 2);
        QCOMPARE(m_test->ui.shown.first().text, QString("所有文件(*.*)|*.*"));
        widgets(form).StringGrid1->item(1, 2)->setText("-l");
        // Editing cells writes nothing; the file appears only once the editor is closed.
        QVERIFY(!QFile::exists(m_cfg));
        widgets(form).BitBtn3->click(); // 退出
        // Row 0 keeps an empty program because its chooser returned the empty answer.
        QCOMPARE(toolentries::editorRows(textstore::files(), m_cfg),
                 (QList<ToolEntry>{{"计算器", "", ""}, {"新条目", "/usr/bin/bc", "-l"}}));

        // Opened again, the editor shows what was saved; the close box saves as well.
        Ttoolform again(context("admin"), m_cfg);
        QCOMPARE(again.rows(), toolentries::editorRows(textstore::files(), m_cfg));
        // Clearing the first caption makes the save on close delete the file, as save does for an
        // empty first caption.
        widgets(again).StringGrid1->item(0, 0)->setText("");
        again.show();
        again.close();
        QVERIFY(!QFile::exists(m_cfg));
    }

    void editorDeletesRows()
    {
        toolentries::save(textstore::files(), m_cfg, {{"a", "/bin/a", ""}, {"b", "/bin/b", ""}, {"c", "/bin/c", ""}});
        Ttoolform form(context("admin"), m_cfg);
        widgets(form).StringGrid1->setCurrentCell(1, 0);
        // Four answers to the delete question: no, then yes three times.
        m_test->ui.answer({false, true, true, true});
        form.BitBtn2Click(); // No
        QCOMPARE(form.rows().size(), 3);
        form.BitBtn2Click();
        QCOMPARE(form.rows(), (QList<ToolEntry>{{"a", "/bin/a", ""}, {"c", "/bin/c", ""}}));
        // The deletion leaves no row with its own header item, so the numbers come from the
        // table's default header, 2 for the second row.
        QCOMPARE(widgets(form).StringGrid1->verticalHeaderItem(1), nullptr); // numbered by the header: 1, 2
        QCOMPARE(widgets(form).StringGrid1->model()->headerData(1, Qt::Vertical).toString(), QString("2"));
        // The first of these two deletions leaves one row; the second reaches the only row, which
        // is cleared.
        form.BitBtn2Click();
        form.BitBtn2Click();
        // The only row is cleared, never removed.
        QCOMPARE(form.rows(), (QList<ToolEntry>{{"新条目", "", ""}}));
        QCOMPARE(m_test->ui.texts(), QStringList(4, "你真的要删除本条记录吗？"));
    }

    // A guest sees the grid group and the add and delete buttons disabled; only exit works, and
    // closing leaves the file as it was.
    void editorForAGuest()
    {
        toolentries::save(textstore::files(), m_cfg, {{"a", "/bin/a", "x"}});
        Ttoolform form(context("guest"), m_cfg);
        form.show();
        QVERIFY(!widgets(form).GroupBox1->isEnabled());
        QVERIFY(!widgets(form).BitBtn1->isEnabled());
        QVERIFY(!widgets(form).BitBtn2->isEnabled());
        QVERIFY(widgets(form).BitBtn3->isEnabled());
        form.close();
        QCOMPARE(toolentries::editorRows(textstore::files(), m_cfg), (QList<ToolEntry>{{"a", "/bin/a", "x"}}));
    }

    // With nothing stored, the default system name is shown and the company label keeps its text;
    // stored names replace both.
    void setupPreviewsOnOpeningAndKeepsItOnLeaving_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("company");
        QTest::newRow("nothing stored") << QStringList{} << "Quillon"
                                        << "LW工作室";
        QTest::newRow("stored names") << QStringList{"[user]", "system=人事档案", "company=东方公司"} << "人事档案"
                                      << "东方公司";
    }

    void setupPreviewsOnOpeningAndKeepsItOnLeaving()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, system);
        QFETCH(QString, company);
        if (!stored.isEmpty()) {
            textfile::writeLines(m_ini, stored);
        }
        // A snapshot of the ini file, or a marker if it is missing, so the test can show that
        // leaving writes nothing.
        const QByteArray before = QFile::exists(m_ini) ? textfile::readLines(m_ini).join('\n').toUtf8() : "<none>";
        MainWindow main;
        {
            // Scoped so the form is destroyed before the checks that the preview outlives it.
            Tsetupform form(context("admin"), main.preview(), m_ini);
            QCOMPARE(widgets(form).Edit1->text(), system);
            // Opening the form previews the stored or default system name in both the title and
            // the label.
            QCOMPARE(main.window.windowTitle(), system);
            QCOMPARE(main.system->text(), system);
            QCOMPARE(main.company->text(), company);
            widgets(form).Edit1->setText("临时名称");
            QCOMPARE(main.window.windowTitle(), QString("临时名称"));
            // Exit leaves the preview in place: the label keeps the typed name while the file
            // stays unchanged.
            widgets(form).BitBtn2->click(); // 退出
        }
        QCOMPARE(main.system->text(), QString("临时名称"));
        QCOMPARE(QFile::exists(m_ini) ? textfile::readLines(m_ini).join('\n').toUtf8() : "<none>", before);
        QVERIFY(m_test->ui.shown.isEmpty());
    }

    // A stored value checks button 1 for backup, 2 for exit and 3 for anything else; OK saves 3 as
    // none, and choose 0 keeps the checked button.
    void setupSavesTheChoices_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("checked");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("saved");
        QTest::newRow("backup kept") << "backup" << 1 << 0 << "backup";
        QTest::newRow("exit kept") << "exit" << 2 << 0 << "exit";
        QTest::newRow("other value saved as none") << "always" << 3 << 0 << "none";
        QTest::newRow("backup chosen") << "none" << 3 << 1 << "backup";
        QTest::newRow("exit chosen") << "backup" << 1 << 2 << "exit";
    }

    void setupSavesTheChoices()
    {
        QFETCH(QString, stored);
        QFETCH(int, checked);
        QFETCH(int, choose);
        QFETCH(QString, saved);
        ini::writeString(m_ini, "onclose", "option", stored);
        MainWindow main;
        Tsetupform form(context("admin"), main.preview(), m_ini);
        // Slot 0 is left empty so the data can number the buttons from 1 and use 0 for no change.
        QRadioButton* buttons[] = {nullptr, widgets(form).RadioButton1, widgets(form).RadioButton2,
                                   widgets(form).RadioButton3};
        QVERIFY(buttons[checked]->isChecked());
        if (choose != 0) {
            buttons[choose]->setChecked(true);
        }
        widgets(form).Edit2->setText("新公司");
        widgets(form).BitBtn1->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(ini::readString(m_ini, "onclose", "option", ""), saved);
        // The system name was never stored or typed, so OK writes the default shown in Edit1.
        QCOMPARE(ini::readString(m_ini, "user", "system", ""), QString("Quillon"));
        QCOMPARE(ini::readString(m_ini, "user", "company", ""), QString("新公司"));
        QCOMPARE(m_test->ui.texts(), QStringList{"设置完成"});
    }

    // When saving fails for lack of space, one message names the ini path, the dialog is not
    // accepted and the file keeps its bytes.
    void setupOnAFullDiskSaysSoAndKeepsTheSettings()
    {
        FullFileSystem disk;
        if (!disk.mounted()) {
            QSKIP("mounting a small file system is not permitted here");
        }
        const QString ini = disk.folder() + "roster.ini";
        ini::writeString(ini, "user", "system", "人事档案");
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        // The disk is filled only after the starting file is written, so the form's save is the
        // write that fails.
        disk.fill();

        MainWindow main;
        Tsetupform form(context("admin"), main.preview(), ini);
        widgets(form).Edit2->setText("新公司");
        widgets(form).BitBtn1->click();
        QCOMPARE(m_test->ui.texts().size(), 1);
        QVERIFY2(m_test->ui.texts().first().contains(ini), qPrintable(m_test->ui.texts().first()));
        QVERIFY(form.result() != int(QDialog::Accepted));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    void setupForAGuest()
    {
        ini::writeString(m_ini, "user", "system", "人事档案");
        MainWindow main;
        // A guest still gets the stored name previewed, but the three groups and OK are disabled
        // and only exit works.
        Tsetupform form(context("guest"), main.preview(), m_ini);
        QCOMPARE(main.window.windowTitle(), QString("人事档案"));
        for (QWidget* w :
             {static_cast<QWidget*>(widgets(form).GroupBox1), static_cast<QWidget*>(widgets(form).GroupBox2),
              static_cast<QWidget*>(widgets(form).GroupBox3), static_cast<QWidget*>(widgets(form).BitBtn1)}) {
            QVERIFY(!w->isEnabled());
        }
        QVERIFY(widgets(form).BitBtn2->isEnabled());
    }

    // A short name, a long one, and one wider than a 300-pixel window.
    void setupCentresEachNameByItsWidth_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<QString>("company");
        QTest::newRow("short") << 900 << "甲";
        QTest::newRow("long") << 900 << QString("很长的公司名称").repeated(6);
        QTest::newRow("longer than the window") << 300 << QString("很长的公司名称").repeated(6);
    }

    // Each label is widened to at least its text and placed at x = (windowWidth - width) / 2; with
    // a 900 window and a 120-pixel label x is 390, and a 500-pixel label in a 300 window gives x =
    // -100.
    void setupCentresEachNameByItsWidth()
    {
        QFETCH(int, windowWidth);
        QFETCH(QString, company);
        MainWindow main;
        main.window.resize(windowWidth, 600);
        Tsetupform form(context("admin"), main.preview(), m_ini);
        widgets(form).Edit2->setText(company);
        const int width = main.company->width();
        QVERIFY(width >= main.company->fontMetrics().horizontalAdvance(company));
        QCOMPARE(main.company->x(), (windowWidth - width) / 2);
        widgets(form).Edit1->setText(company);
        QCOMPARE(main.system->x(), (windowWidth - main.system->width()) / 2);
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // empty: nothing opened, the dialog stays
        QTest::newRow("without scheme") << "www.example.cn"
                                        << "http://www.example.cn";
        QTest::newRow("with scheme") << "http://www.example.cn"
                                     << "http://www.example.cn";
        QTest::newRow("scheme inside") << "go http://x.cn"
                                       << "go http://x.cn";
        QTest::newRow("upper-case scheme") << "HTTP://x.cn"
                                           << "http://HTTP://x.cn";
        QTest::newRow("other scheme") << "https://x.cn"
                                      << "http://https://x.cn";
        QTest::newRow("bang prefix") << "!ftp://x.cn "
                                     << "ftp://x.cn";
        QTest::newRow("blanks before") << "  x.cn  "
                                       << "http://  x.cn";
        QTest::newRow("exactly the scheme") << "http://"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void webAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        Topenieform2 form(context());
        QCOMPARE(widgets(form).Edit1->text(), QString("http://"));
        form.show();
        widgets(form).Edit1->setText(typed);
        QTest::keyClick(widgets(form).Edit1, Qt::Key_Return); // Enter is "确定"
        QCOMPARE(m_test->ui.opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
        // The dialog hides only after an address has been opened.
        QCOMPARE(form.isVisible(), opened.isEmpty());
    }

    void anAddressTheDesktopRefusesGivesAChineseErrorAndTheDialogStays()
    {
        Topenieform2 form(context());
        form.show();
        // The interaction refuses this exact address, leading blanks kept as the web rules give.
        m_test->ui.refused = QStringList{"http://  www.a.com"};
        widgets(form).Edit1->setText("  www.a.com  ");
        widgets(form).BitBtn1->click();
        // The refused address is still recorded as an attempt before the error is shown.
        QCOMPARE(m_test->ui.opened, QStringList{"http://  www.a.com"});
        QCOMPARE(m_test->ui.shown.size(), 1);
        QCOMPARE(m_test->ui.shown.at(0).kind, ScriptedInteraction::Kind::Error);
        QVERIFY(m_test->ui.lastText().startsWith("系统无法打开"));
        QVERIFY(form.isVisible());
    }

    // The address is trimmed on both sides, tab included, and prefixed with mailto:; empty input
    // opens nothing.
    void mailAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened");
        QTest::newRow("plain") << "a@b.cn"
                               << "mailto:a@b.cn";
        QTest::newRow("blanks around") << "  a@b.cn \t"
                                       << "mailto:a@b.cn";
        QTest::newRow("empty") << ""
                               << "";
    }

    void mailAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        // The mail dialog has its own title but is driven like the web one, through Edit1 and OK.
        Topenieform1 form(context());
        QCOMPARE(form.windowTitle(), QString("发送电子邮件"));
        form.show();
        widgets(form).Edit1->setText(typed);
        widgets(form).BitBtn1->click();
        QCOMPARE(m_test->ui.opened, opened.isEmpty() ? QStringList{} : QStringList{opened});
        QCOMPARE(form.isVisible(), opened.isEmpty());
        if (form.isVisible()) {
            widgets(form).BitBtn2->click(); // 取消 closes without opening anything
            QVERIFY(!form.isVisible());
            QVERIFY(m_test->ui.opened.isEmpty());
        }
    }
};

// Creates the application object that the widgets need and runs each private slot as a test.
QTEST_MAIN(TestToolWindows)
#include "test_toolwindows.moc"
