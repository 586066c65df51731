/*
 * Exercises the recovery wizard shown when the database cannot be opened. Its choice page leads to
 * a driver download, the repair of a chosen file, or a restore from the last-use copy or a named
 * file; a configured server gets its own page for retrying with new connection settings. Each test
 * runs in a fresh temporary application folder whose roster.ini names other.dat as the database,
 * with a real data module whose connection stays closed, and a quit handler that only counts
 * calls. Two tests build the main window, whose start-up runs the wizard through a modal runner
 * before going on. Outcomes are read from recorded messages, files on disk and the wizard's
 * visibility and result.
 */
#include "access/loginrules.h"
#include "app/tmainform.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "safety/closerule.h"
#include "safety/terrorform.h"
#include "support/errorview.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "support/testfiles.h"

#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const char* const current = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1),('A002','李四',1);";
// A single person, so a restored file is told apart from the two current ones.
const char* const older = "INSERT INTO person(ID,name,status) VALUES ('L001','上次',1);";

} // namespace

/// The recovery wizard over a real data module whose database could not be opened.
class TestErrorform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAndCaptions_data();
    void pagesAndCaptions();
    void restoreGroupFollowsTheRadio();
    void downloadOpensThePage();
    void quitEndsTheProgram();

    void repairOfANamedFile();
    void restore_data();
    void restore();
    void startUpGoesOnToTheLoginAfterARestore();
    void aServerThatCannotBeReachedIsRetriedWithItsSettings();

private:
    // Joins name directly onto paths::apppath() without adding a separator.
    QString home(const QString& name) const { return paths::apppath() + name; }

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<WindowContext> m_context;
    // How often the wizard asked to quit; reset in each init.
    int m_quits = 0;
};

void TestErrorform::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    paths::setAppPath(m_home->path());
    m_ui = std::make_unique<ScriptedInteraction>();
    m_dm = std::make_unique<Tdm>(*m_ui);
    m_context = std::make_unique<WindowContext>(*m_dm);
    m_quits = 0;
    // Quitting only counts, so a test can see the wizard asking to end the program without the
    // program ending.
    m_context->setQuitHandler([this] { ++m_quits; });
    // The ini and the connection both name other.dat as the file in use; roster5.dat is a separate
    // fixed name that the restore tests expect to stay untouched.
    ini::writeString(paths::rosterini(), "database", "filepath", "other.dat");
    m_dm->db->setFileName("other.dat");
}

void TestErrorform::cleanup()
{
    // Reverse of construction, since the context refers to the data module and the data module to
    // the interaction.
    m_context.reset();
    m_dm.reset();
    m_ui.reset();
}

void TestErrorform::pagesAndCaptions_data()
{
    QTest::addColumn<int>("first");  // radio of the choice page: 0 download, 1 repair, 2 restore
    QTest::addColumn<int>("second"); // the choice after "上一步"
    QTest::newRow("download, then repair") << 0 << 1;
    QTest::newRow("repair, then restore") << 1 << 2;
    QTest::newRow("restore, then download") << 2 << 0;
}

void TestErrorform::pagesAndCaptions()
{
    QFETCH(int, first);
    QFETCH(int, second);
    // Worked example: first = 2 opens RestorePage captioned 开始恢复; going back and taking second = 0
    // opens DriverPage captioned 下载驱动.
    const int pages[] = {Terrorform::DriverPage, Terrorform::RepairPage, Terrorform::RestorePage};
    const QString captions[] = {"下载驱动", "开始修复", "开始恢复"};
    Terrorform wizard(*m_context);
    QCOMPARE(wizard.windowTitle(), QString("Roster数据库异常用户解决方案"));
    QCOMPARE(wizard.currentPage(), int(Terrorform::ChoicePage));
    QCOMPARE(widgets(wizard).BitBtn2->text(), QString("下一步"));
    // The back button is disabled on the choice page and enabled on every page after it.
    QVERIFY(!widgets(wizard).BitBtn1->isEnabled());
    QVERIFY(widgets(wizard).RadioButton1->isChecked());
    QRadioButton* radios[] = {widgets(wizard).RadioButton1, widgets(wizard).RadioButton2, widgets(wizard).RadioButton3};

    radios[first]->setChecked(true);
    widgets(wizard).BitBtn2->click();
    QCOMPARE(wizard.currentPage(), pages[first]);
    QCOMPARE(widgets(wizard).BitBtn2->text(), captions[first]);
    QVERIFY(widgets(wizard).BitBtn1->isEnabled());

    widgets(wizard).BitBtn1->click();
    QCOMPARE(wizard.currentPage(), int(Terrorform::ChoicePage));
    QCOMPARE(widgets(wizard).BitBtn2->text(), QString("下一步"));
    QVERIFY(!widgets(wizard).BitBtn1->isEnabled());

    radios[second]->setChecked(true);
    widgets(wizard).BitBtn2->click();
    QCOMPARE(wizard.currentPage(), pages[second]);
    QCOMPARE(widgets(wizard).BitBtn2->text(), captions[second]);
    // Moving between pages shows no message.
    QVERIFY(m_ui->shown.isEmpty());
}

void TestErrorform::restoreGroupFollowsTheRadio()
{
    Terrorform wizard(*m_context);
    // The last-use radio is checked at the start and keeps the group for naming a file disabled;
    // only RadioButton5 enables it.
    QVERIFY(widgets(wizard).RadioButton4->isChecked());
    QVERIFY(!widgets(wizard).GroupBox4->isEnabled());
    widgets(wizard).RadioButton5->setChecked(true);
    QVERIFY(widgets(wizard).GroupBox4->isEnabled());
    widgets(wizard).RadioButton4->setChecked(true);
    QVERIFY(!widgets(wizard).GroupBox4->isEnabled());
}

void TestErrorform::downloadOpensThePage()
{
    Terrorform wizard(*m_context);
    widgets(wizard).BitBtn2->click();
    // The first click leaves the choice page on its default download radio. The second performs
    // the download page's action, which opens the local page instead of moving on.
    widgets(wizard).BitBtn2->click();
    QCOMPARE(m_ui->opened, QStringList{home("html/download.htm")});
    QCOMPARE(wizard.currentPage(), int(Terrorform::DriverPage));
    // The page asked for is also present in the source's install tree.
    QVERIFY(QFile::exists(QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/html/download.htm")));
}

void TestErrorform::quitEndsTheProgram()
{
    Terrorform wizard(*m_context);
    widgets(wizard).BitBtn3->click();
    QCOMPARE(m_quits, 1);
}

void TestErrorform::repairOfANamedFile()
{
    testdb::makeDatabase(home("other.dat"), current);
    // Damages the root page of one table, family_id, in the file that will be named.
    testdb::damagePage(home("other.dat"), testdb::rootPage(home("other.dat"), "family_id"));
    Terrorform wizard(*m_context);
    widgets(wizard).RadioButton2->setChecked(true);
    widgets(wizard).BitBtn2->click();
    widgets(wizard).BitBtn2->click();
    // Clicking on the repair page with no file named gives only a request to choose one.
    QCOMPARE(m_ui->texts(), QStringList{"请选择要修复的数据库文件！"});
    // Clears the recorded texts so the next check starts empty.
    m_ui->clear();
    m_ui->choose({home("other.dat")});
    widgets(wizard).BrowseButton1->click();
    QCOMPARE(widgets(wizard).FilenameEdit1->text(), home("other.dat"));
    // Answers for two confirmations: No to the first repair click, Yes to the second.
    m_ui->answer({false, true});
    widgets(wizard).BitBtn2->click();
    // After the No, nothing has been set aside.
    QVERIFY(!QFile::exists(home("other.dat.before-repair")));
    widgets(wizard).BitBtn2->click();
    QCOMPARE(m_ui->texts(), (QStringList{"你要修复数据库吗？", "你要修复数据库吗？", "本地数据库修复完成！"}));
    // The repair works on the named file alone and leaves the connection closed.
    QVERIFY(!m_dm->db->isOpen());
    QVERIFY(dbfile::check(home("other.dat")).sound());
    // The damaged original is kept beside the repaired file as .before-repair.
    QVERIFY(QFile::exists(home("other.dat.before-repair")));
}

void TestErrorform::restore_data()
{
    QTest::addColumn<QString>("source");  // "last use" or a file name in the home folder ("" none)
    QTest::addColumn<QString>("prepare"); // "sound", "damaged", "none"
    QTest::addColumn<QString>("message");
    QTest::newRow("last use copy") << "last use"
                                   << "sound"
                                   << "数据库恢复成功，现在就启动本系统！";
    QTest::newRow("no last use copy") << "last use"
                                      << "none"
                                      << "上次断点文件不存在，请具体选择数据库文件恢复！";
    QTest::newRow("damaged last use copy") << "last use"
                                           << "damaged"
                                           << "数据库恢复失败！";
    QTest::newRow("chosen backup") << "2026-01-02.bak"
                                   << "sound"
                                   << "数据库恢复成功，现在就启动本系统！";
    QTest::newRow("no file named") << ""
                                   << "none"
                                   << "请选择一个文件！";
    QTest::newRow("named file missing") << "gone.bak"
                                        << "none"
                                        << "文件不存在，请重新选择！";
    QTest::newRow("named file not a database") << "notes.bak"
                                               << "text"
                                               << "数据库恢复失败！";
    // Worked example: every table except person is dropped, and the message lists each of the ten
    // as missing, in the order written here.
    QTest::newRow("named file without the program's tables")
        << "person-only.bak"
        << "person only"
        << "数据库恢复失败！\n缺少本系统所需的表或列：表 family；表 history；表 honor；表 assess；表 train；表 "
           "contracts；表 redeployments；表 addrbook；表 notepad；表 password";
}

void TestErrorform::restore()
{
    QFETCH(QString, source);
    QFETCH(QString, prepare);
    QFETCH(QString, message);
    testdb::makeDatabase(home("roster5.dat"), current); // the fixed name of the original, not the file in use
    testdb::makeDatabase(home("other.dat"), current);
    // Page 1 is damaged so the file in use cannot be opened; its bytes are kept to tell later
    // whether a restore replaced it.
    testdb::damagePage(home("other.dat"), 1);
    const QByteArray damaged = testfiles::readBytes(home("other.dat"));
    // "last use" means safety::lastUsePath(); any other source is a file in the application
    // folder, and the empty source is never typed into the edit.
    const QString file = source == "last use" ? safety::lastUsePath() : home(source);
    if (prepare == "sound" || prepare == "damaged") {
        // Sound and damaged sources hold one person, L001.
        testdb::makeDatabase(file, older);
    }
    if (prepare == "damaged") {
        testdb::damagePage(file, testdb::rootPage(file, "person"));
    } else if (prepare == "person only") {
        // Rebuilt fresh, then every table except person is dropped.
        testdb::makeDatabase(file, older);
        engine::Database backupFile;
        backupFile.open(file);
        backupFile.executeScript("DROP TABLE family; DROP TABLE history; DROP TABLE honor; DROP TABLE assess; "
                                 "DROP TABLE train; DROP TABLE contracts; DROP TABLE redeployments; "
                                 "DROP TABLE addrbook; DROP TABLE notepad; DROP TABLE password;");
    } else if (prepare == "text") {
        QFile text(file);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a database");
    }
    Terrorform wizard(*m_context);
    widgets(wizard).RadioButton3->setChecked(true);
    widgets(wizard).BitBtn2->click();
    if (source != "last use") {
        widgets(wizard).RadioButton5->setChecked(true);
        // Named sources switch to the file radio; an empty source leaves the edit empty.
        widgets(wizard).FilenameEdit2->setText(source.isEmpty() ? QString() : file);
    }
    if (message.startsWith("数据库恢复失败！")) {
        // A failed restore logs one warning that starts with "restore: ".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^restore: "));
    }
    wizard.show();
    widgets(wizard).BitBtn2->click();
    QCOMPARE(m_ui->texts(), QStringList{message});
    const bool restored = message.startsWith("数据库恢复成功");
    // On success the wizard is accepted and hidden; on every refusal it stays shown with a
    // Rejected result.
    QCOMPARE(wizard.isVisible(), !restored);
    QCOMPARE(wizard.result(), restored ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (restored) {
        QCOMPARE(testdb::personIds(home("other.dat")), QStringList{"L001"});
        QCOMPARE(testfiles::readBytes(home("other.dat.before-restore")), damaged);
    } else {
        // On a refusal, other.dat keeps its damaged bytes and nothing is set aside.
        QCOMPARE(testfiles::readBytes(home("other.dat")), damaged);
        QVERIFY(!QFile::exists(home("other.dat.before-restore")));
    }
    // The fixed roster5.dat keeps its two persons in every row.
    QCOMPARE(testdb::personIds(home("roster5.dat")).size(), 2);
    // The wizard never opens the connection itself.
    QVERIFY(!m_dm->db->isOpen());
}

void TestErrorform::startUpGoesOnToTheLoginAfterARestore()
{
    testdb::makeDatabase(home("other.dat"), current);
    testdb::damagePage(home("other.dat"), 1);
    // A last-use copy holding L001 alone.
    testdb::makeDatabase(safety::lastUsePath(), older);
    QStringList dialogs;
    // Records each modal dialog's class. For the wizard it picks restore and clicks twice: once to
    // reach the restore page, once to restore from the last-use copy, whose radio is checked by
    // default.
    m_context->setModalRunner([&dialogs](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        if (auto* wizard = qobject_cast<Terrorform*>(&dialog)) {
            widgets(*wizard).RadioButton3->setChecked(true);
            widgets(*wizard).BitBtn2->click();
            widgets(*wizard).BitBtn2->click();
        }
        return int(dialog.result());
    });
    m_ui->answer({true});
    // Building the main window runs the start-up, which fails to open other.dat and runs the
    // wizard through the runner.
    Tmainform window(*m_context);
    QCOMPARE(dialogs, QStringList{"Terrorform"});
    QCOMPARE(m_ui->texts().last(), QString("数据库恢复成功，现在就启动本系统！"));
    // A successful restore does not quit.
    QCOMPARE(m_quits, 0);
    window.show();
    // The login comes only after show, through the event loop, so QTRY waits for it.
    QTRY_VERIFY(dialogs.contains("Tloginform"));
    // The login read the users of the restored file.
    QVERIFY(m_dm->db->isOpen());
    // One person: the restored last-use copy, not the damaged file.
    QCOMPARE(m_dm->db->selectValue("SELECT count(*) FROM person").toInt(), 1);
}

void TestErrorform::aServerThatCannotBeReachedIsRetriedWithItsSettings()
{
    const QString conninfo = PgServer::shared().newDatabase();
    dbfile::migrateToServer(*testdb::memory(current), conninfo);
    const QString unreachable = PgServer::shared().connectionTo("no_such_archive");
    // roster.ini points at a database that does not exist on the same server, so start-up cannot
    // connect, while conninfo holds the two current persons.
    ini::writeString(paths::rosterini(), "database", "server", unreachable);
    m_ui->answer({true});
    QStringList dialogs;
    // Any mismatch with the expected server page returns Rejected at once, and the checks on texts
    // and settings below then fail.
    m_context->setModalRunner([&](QDialog& dialog) {
        dialogs << QString::fromLatin1(dialog.metaObject()->className());
        auto* wizard = qobject_cast<Terrorform*>(&dialog);
        if (wizard == nullptr) {
            return int(QDialog::Rejected);
        }
        // Only the server's remedies: its connection settings, 重试 and 退出系统.
        const ErrorView view = widgets(*wizard);
        dialog.show();
        if (wizard->currentPage() != Terrorform::ServerPage || view.BitBtn1->isVisible() ||
            view.ServerEdit->text() != unreachable || view.BitBtn2->text() != "重试" ||
            view.BitBtn3->text() != "退出系统") {
            return int(QDialog::Rejected);
        }
        // Each failed connection logs a warning that starts with "server: ".
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^server: "));
        view.BitBtn2->click(); // the same settings, still no server
        // Settings with a password added; texts[2] later checks that the refusal mentions the
        // password.
        view.ServerEdit->setText(conninfo + " password=secret");
        view.BitBtn2->click(); // refused: roster.ini keeps what it had
        if (dbfile::configuredServer() != unreachable) {
            return int(QDialog::Rejected);
        }
        // Surrounding spaces are trimmed: afterwards the stored settings equal conninfo exactly.
        view.ServerEdit->setText(" " + conninfo + " ");
        view.BitBtn2->click();
        return dialog.result();
    });
    Tmainform window(*m_context);
    QCOMPARE(dialogs, QStringList{"Terrorform"});
    const QStringList texts = m_ui->texts();
    // Worked example: four texts, namely the first failure, the failed retry with the same
    // settings, the password refusal and the connected message.
    QCOMPARE(texts.size(), 4);
    QVERIFY2(texts[0].startsWith("无法连接数据库服务器\n\n"), qPrintable(texts[0]));
    QVERIFY2(texts[1].startsWith("仍然无法连接数据库服务器：\n"), qPrintable(texts[1]));
    QVERIFY2(texts[2].contains("口令"), qPrintable(texts[2]));
    QCOMPARE(texts[3], QString("已连接数据库服务器，现在就启动本系统！"));
    QCOMPARE(dbfile::configuredServer(), conninfo);
    // The archive was reached; the clerk's login opens it next (here the test server's own login).
    QVERIFY(m_dm->db->isServer());
    m_dm->db->open();
    // Two persons, read from the server database that migrateToServer filled.
    QCOMPARE(m_dm->db->selectValue("SELECT count(*) FROM person").toInt(), 2);
    QCOMPARE(m_quits, 0);
}

QTEST_MAIN(TestErrorform)
#include "test_errorform.moc"
