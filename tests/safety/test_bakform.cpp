/*
 * Drives the backup and restore window through its widgets against a real data module, a temporary
 * database file and a scripted interaction. The scripted interaction records every message and
 * plays back queued answers and folder choices. Each test starts from init, which rebuilds the
 * file with two persons, points the application path at its folder and opens it as admin.
 * makeBackup copies the database and then adds a person, so every backup holds one person fewer
 * than the live file, and a later backup holds more than an earlier one. After each click the
 * checks read the recorded texts, the files on disk and whether the connection is still open.
 */
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "safety/backup.h"
#include "safety/tbakform.h"
#include "support/bakview.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"
#include "support/testfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Seeds each fresh database with persons A001 and A002; a backup made right after init holds
// exactly these two IDs.
const char* const twoPersons = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1),('A002','李四',1);";
// The overwrite question a restore asks once the file and the selection have passed their checks;
// tests expect it first among the recorded texts.
const QString restoreWarning = "这个操作会覆盖现有的数据库,\n并且覆盖之后数据不能恢复!!!\n你还要继续吗？";

} // namespace

/// The backup and restore window over a real data module and database file.
class TestBakform : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void opening_data();
    void opening();
    void guestSeesTheListOnly();

    void backupInto_data();
    void backupInto();
    void emptyOtherPathIsRefused();

    void restoreRefusals_data();
    void restoreRefusals();
    void restoreReplacesAndReopens();
    void restoreWithAFailedReopenKeepsTheWindow();
    void browseStartsAtHomeAndChoosesTheOtherPath();
    void backupIntoAMissingFolderSaysSo();
    void browseStartsWhereTheLastChoiceWent();

private:
    /// A backup of the current database made `daysAgo` before today in `folder`, then a person
    /// added, so that the database and the backup differ.
    QString makeBackup(const QString& folder, int daysAgo = 0);

    // A separate temporary folder for the other backup and restore paths, so they never share the
    // default folder beside the database file.
    std::unique_ptr<QTemporaryDir> m_home;
    // The seeded database file; its folder becomes the application path, so the default backup
    // folder is that folder plus bak/.
    std::unique_ptr<testdb::TempFile> m_file;
    // Built over m_ui after it and destroyed before it, since it keeps a reference to the
    // interaction.
    std::unique_ptr<Tdm> m_dm;
    // Records shown messages and opened pages, and supplies queued answers and directory choices.
    std::unique_ptr<ScriptedInteraction> m_ui;
    std::unique_ptr<WindowContext> m_context;
    // m_home's path has no trailing separator, which is why backupInto adds one itself when
    // building the expected folder.
    QString home(const QString& name) const { return m_home->filePath(name); }
};

void TestBakform::init()
{
    // The context refers to the data module and the data module to the interaction, so both go
    // before m_ui is replaced.
    m_context.reset();
    m_dm.reset();
    m_ui.reset(); // the seam goes back to the console when the old one goes: before the new one comes
    m_ui = std::make_unique<ScriptedInteraction>();
    m_file = std::make_unique<testdb::TempFile>(QString::fromUtf8(twoPersons));
    m_home = std::make_unique<QTemporaryDir>();
    // Set before the data module is built; the default folder checked in backupInto is this path
    // plus bak/.
    paths::setAppPath(m_file->folder());
    m_dm = std::make_unique<Tdm>(*m_ui);
    m_context = std::make_unique<WindowContext>(*m_dm);
    m_dm->db->open();
    // Admin enables every button; guestSeesTheListOnly switches to guest.
    m_dm->loginright = "admin";
}

QString TestBakform::makeBackup(const QString& folder, int daysAgo)
{
    // The date passed names the backup, so daysAgo lets one folder hold backups of distinct dates.
    const QString path = backup::makeBackup(*m_dm->db, folder, QDate::currentDate().addDays(-daysAgo)).path;
    // The new person's ID is N followed by daysAgo, so calls with different days never collide;
    // afterwards the live file holds one person more than the backup just made.
    m_dm->db->execute(QString("INSERT INTO person(ID,name,status) VALUES (\"N%1\",\"新人\",1)").arg(daysAgo));
    return path;
}

void TestBakform::opening_data()
{
    QTest::addColumn<bool>("backupmode");
    QTest::addColumn<int>("page");
    QTest::newRow("backup") << true << 0;
    QTest::newRow("restore") << false << 1;
}

// Builds one window before any backup exists and one after two backups exist. The start page and
// the default button follow the mode, while the tab texts, the radios and the disabled edits do
// not.
void TestBakform::opening()
{
    QFETCH(bool, backupmode);
    QFETCH(int, page);
    Tbakform empty(*m_context, backupmode);
    QCOMPARE(empty.windowTitle(), QString("数据备份与恢复"));
    QVERIFY(empty.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(widgets(empty).PageControl1->currentIndex(), page);
    QCOMPARE(widgets(empty).PageControl1->tabText(0), QString("数据备份"));
    QCOMPARE(widgets(empty).PageControl1->tabText(1), QString("数据恢复"));
    QCOMPARE(widgets(empty).GroupBox2->title(), QString("没有可恢复的备份"));
    QCOMPARE(widgets(empty).ListBox1->count(), 0);
    QVERIFY(widgets(empty).RadioButton1->isChecked() && widgets(empty).RadioButton3->isChecked());
    QVERIFY(!widgets(empty).Edit1->isEnabled() && !widgets(empty).Edit2->isEnabled());
    QCOMPARE(widgets(empty).BitBtn1->isDefault(), backupmode);
    QCOMPARE(widgets(empty).BitBtn3->isDefault(), !backupmode);

    // Worked example: yesterday's backup holds the two seed persons, then N1 is added; today's
    // backup holds those three, then N0 brings the live file to four.
    makeBackup(backup::defaultFolder(), 1);
    makeBackup(backup::defaultFolder());
    Tbakform listed(*m_context, backupmode);
    QCOMPARE(widgets(listed).GroupBox2->title(), QString("可恢复的备份列表"));
    QCOMPARE(widgets(listed).ListBox1->count(), 2);
    // Each date with its file's size and the persons it holds.
    QVERIFY(widgets(listed).ListBox1->item(0)->text().startsWith(backup::dateText(QDate::currentDate().addDays(-1))));
    // The list runs in date order: yesterday's entry first with 2 persons, today's second with 3.
    QVERIFY(widgets(listed).ListBox1->item(0)->text().endsWith("，2 人"));
    QVERIFY(widgets(listed).ListBox1->item(1)->text().endsWith("，3 人"));
    // Reading and listing the backups shows no message.
    QVERIFY(m_ui->shown.isEmpty());
}

void TestBakform::guestSeesTheListOnly()
{
    makeBackup(backup::defaultFolder());
    // A guest keeps the list read at opening but cannot back up, re-read the list or restore;
    // BitBtn2 and BitBtn5 stay usable.
    m_dm->loginright = "guest";
    Tbakform form(*m_context, false);
    QCOMPARE(widgets(form).ListBox1->count(), 1);
    QVERIFY(!widgets(form).BitBtn1->isEnabled());
    QVERIFY(!widgets(form).BitBtn3->isEnabled());
    QVERIFY(!widgets(form).BitBtn4->isEnabled());
    QVERIFY(widgets(form).BitBtn2->isEnabled() && widgets(form).BitBtn5->isEnabled());
}

void TestBakform::backupInto_data()
{
    QTest::addColumn<QString>("other"); // empty: the default folder
    QTest::addColumn<QString>("folder");
    QTest::newRow("default folder") << ""
                                    << "bak/";
    QTest::newRow("other path, separator appended") << "usb"
                                                    << "usb/";
    QTest::newRow("other path ending with one") << "usb/"
                                                << "usb/";
}

void TestBakform::backupInto()
{
    QFETCH(QString, other);
    QFETCH(QString, folder);
    Tbakform form(*m_context, true);
    // An empty row leaves the default radio checked. Otherwise the usb folder under m_home is
    // never made beforehand, yet the backup succeeds there, unlike the two-level missing path in
    // backupIntoAMissingFolderSaysSo.
    if (!other.isEmpty()) {
        widgets(form).RadioButton2->setChecked(true);
        widgets(form).DirectoryEdit1->setText(home(other));
    }
    // Worked example: for "usb", backupFolder() must be m_home's path plus "/usb/", and "usb/"
    // gives the same string, so a separator is added only when it is missing.
    const QString expected = (other.isEmpty() ? paths::apppath() : m_home->path() + "/") + folder;
    QCOMPARE(form.backupFolder(), expected);
    widgets(form).BitBtn1->click();
    QCOMPARE(m_ui->texts(), QStringList{"数据库备份完成!"});
    // The file is named by today's date text plus .bak, and listedFile must find that same path in
    // the folder.
    const QString made = expected + backup::dateText(QDate::currentDate()) + ".bak";
    QCOMPARE(backup::listedFile(expected, backup::dateText(QDate::currentDate())), made);
    // The backup holds only the seed persons, and the live connection stays open afterwards.
    QCOMPARE(testdb::personIds(made), (QStringList{"A001", "A002"}));
    QVERIFY(m_dm->db->isOpen());
}

void TestBakform::emptyOtherPathIsRefused()
{
    // One listed backup in the default folder, so the restore step has a row to select.
    makeBackup(backup::defaultFolder());
    Tbakform form(*m_context, true);
    widgets(form).RadioButton2->setChecked(true);
    // Other backup path with an empty edit: the first refusal.
    widgets(form).BitBtn1->click();
    widgets(form).RadioButton4->setChecked(true);
    widgets(form).BitBtn3->click();
    // Reading the list from an empty other restore path is refused as well and leaves the list
    // empty.
    QCOMPARE(widgets(form).ListBox1->count(), 0);
    widgets(form).RadioButton3->setChecked(true);
    // Back on the default folder, the list is read again so that row 0 can be selected for the
    // restore attempt.
    widgets(form).BitBtn3->click();
    widgets(form).ListBox1->setCurrentRow(0);
    widgets(form).RadioButton4->setChecked(true);
    widgets(form).BitBtn4->click();
    // Three refusals with the same text each time, and no other message.
    QCOMPARE(m_ui->texts(), QStringList(3, "请选择备份路径！"));
    // Still only the one backup from makeBackup, so the refused backup wrote nothing.
    QCOMPARE(QDir(paths::apppath() + "bak").entryList({"*.bak"}).size(), 1);
    // Three persons (the two seeds plus N0) remain in the live file, so no restore ran.
    QCOMPARE(testdb::personIds(m_file->path()).size(), 3);
}

void TestBakform::restoreRefusals_data()
{
    // change names what happens between listing and clicking restore; texts is the whole list of
    // messages expected.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("texts");
    const QStringList gone{"你选择的文件已被破坏或删除，请重新选择！"};
    QTest::newRow("nothing selected") << "no selection" << QStringList{"请先选择要还原的文件！"};
    QTest::newRow("listed file deleted") << "delete" << gone;
    QTest::newRow("listed file damaged") << "damage" << gone;
    // For a backup missing a needed table, the name of that table follows the damaged-file text
    // after a newline.
    QTest::newRow("listed file without the program's tables")
        << "foreign" << QStringList{gone.first() + "\n缺少本系统所需的表或列：表 password"};
    QTest::newRow("folder changed after reading") << "other folder" << gone;
    QTest::newRow("answered No") << "no" << QStringList{restoreWarning};
}

void TestBakform::restoreRefusals()
{
    QFETCH(QString, change);
    QFETCH(QStringList, texts);
    const QString path = makeBackup(backup::defaultFolder());
    // This backup is dated three days back and kept in a folder the window does not read at
    // opening, so the list still counts one entry. Switching to that folder later makes the
    // default-folder selection stale.
    makeBackup(home("elsewhere/"), 3); // listed only in the other folder
    Tbakform form(*m_context, false);
    QCOMPARE(widgets(form).ListBox1->count(), 1);
    if (change != "no selection") {
        widgets(form).ListBox1->setCurrentRow(0);
    }
    if (change == "delete") {
        QVERIFY(QFile::remove(path));
    } else if (change == "damage") {
        // Corrupts the page holding the person table's root, so the file exists but cannot be read
        // as a database.
        testdb::damagePage(path, testdb::rootPage(path, "person"));
    } else if (change == "foreign") {
        engine::Database backupFile;
        // Opens the backup itself, not the live file, and drops password so that the backup lacks
        // one table the program needs.
        backupFile.open(path);
        backupFile.executeScript("DROP TABLE password;");
    } else if (change == "other folder") {
        widgets(form).RadioButton4->setChecked(true);
        widgets(form).DirectoryEdit2->setText(home("elsewhere"));
    } else if (change == "no") {
        // Queues a No for the overwrite question.
        m_ui->answer({false});
    }
    // Every refusal must leave the live file unchanged byte for byte, create no .before-restore
    // file and keep the connection open.
    const QByteArray before = testfiles::readBytes(m_file->path());
    widgets(form).BitBtn4->click();
    QCOMPARE(m_ui->texts(), texts);
    QCOMPARE(testfiles::readBytes(m_file->path()), before);
    QVERIFY(!QFile::exists(m_file->path() + ".before-restore"));
    QVERIFY(m_dm->db->isOpen());
}

void TestBakform::restoreReplacesAndReopens()
{
    makeBackup(backup::defaultFolder(), 2);
    // An open person query must not stop the restore from closing and replacing the file.
    m_dm->personquery->open();
    const QByteArray before = testfiles::readBytes(m_file->path());
    // A note being added ends before the file is replaced, and the windows hear of both ends.
    m_dm->notequery->open();
    m_dm->notequery->append();
    // The append is never posted, so the note is still being edited when the restore starts.
    m_dm->notequery->field("caption").setAsString("写了一半");
    QStringList heard;
    // Records, at the moment the change starts, whether the pending note has already fallen back
    // to Browse and whether the file on disk still holds its old bytes.
    connect(m_dm.get(), &Tdm::databaseChanging, this, [&] {
        heard << QString("changing, note %1, file %2")
                     .arg(m_dm->notequery->state() == engine::DatasetState::Browse ? "dropped" : "pending")
                     .arg(testfiles::readBytes(m_file->path()) == before ? "old" : "new");
    });
    connect(m_dm.get(), &Tdm::databaseChanged, this, [&] { heard << QString("changed"); });
    Tbakform form(*m_context, false);
    widgets(form).ListBox1->setCurrentRow(0);
    m_ui->answer({true});
    // The window is shown so that its accepted result can be checked.
    form.show();
    widgets(form).BitBtn4->click();
    QCOMPARE(m_ui->texts(), (QStringList{restoreWarning, "数据库恢复成功"}));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(m_dm->db->isOpen());
    // Two persons: the backup dated two days back was taken before N2 was added.
    QCOMPARE(m_dm->db->selectValue("SELECT count(*) FROM person").toInt(), 2);
    // The replaced file is kept beside it as .before-restore, byte-equal to the old file and
    // holding its three persons.
    QCOMPARE(testfiles::readBytes(m_file->path() + ".before-restore"), before);
    QCOMPARE(testdb::personIds(m_file->path() + ".before-restore").size(), 3);
    // Changing fires once, after the note was cancelled and before the file changed; changed
    // follows once.
    QCOMPARE(heard, (QStringList{"changing, note dropped, file old", "changed"}));
    // The unposted note never reached the file.
    QCOMPARE(m_dm->db->selectValue("SELECT count(*) FROM notepad").toInt(), 0);
}

void TestBakform::restoreWithAFailedReopenKeepsTheWindow()
{
    makeBackup(backup::defaultFolder());
    Tbakform form(*m_context, false);
    widgets(form).ListBox1->setCurrentRow(0);
    m_ui->answer({true});
    // Every later connect throws, so the reopen after the file is replaced fails.
    m_dm->db->beforeConnect = [](engine::Database&) { throw RosterError("no connection today"); };
    form.show();
    // The thrown text is expected exactly once, as a logged warning.
    QTest::ignoreMessage(QtWarningMsg, "no connection today");
    widgets(form).BitBtn4->click();
    // The replacement is still reported as done, and the open error follows it.
    QCOMPARE(m_ui->texts(), (QStringList{restoreWarning, "数据库恢复成功", "打开数据库出错！"}));
    // The window stays open instead of being accepted, and the connection stays closed.
    QVERIFY(form.isVisible());
    QVERIFY(!m_dm->db->isOpen());
    // The file on disk holds the backup's two persons even though the reopen failed.
    QCOMPARE(testdb::personIds(m_file->path()).size(), 2);
}

void TestBakform::browseStartsAtHomeAndChoosesTheOtherPath()
{
    Tbakform form(*m_context, true);
    // An empty choice cancels the directory dialog.
    m_ui->choose({QString()});
    widgets(form).BrowseButton1->click();
    QVERIFY(widgets(form).RadioButton1->isChecked()); // cancelled: the default folder stays
    // The chosen folder is never created; choosing it fills the edit and checks the other-path
    // radio.
    m_ui->choose({home("chosen")});
    widgets(form).BrowseButton1->click();
    QCOMPARE(widgets(form).DirectoryEdit1->text(), home("chosen"));
    QVERIFY(widgets(form).RadioButton2->isChecked());
    // backupFolder() adds the trailing separator to the edit's text.
    QCOMPARE(form.backupFolder(), home("chosen") + "/");
    m_ui->choose({home("restore")});
    widgets(form).BrowseButton2->click();
    QVERIFY(widgets(form).RadioButton4->isChecked());
    QCOMPARE(form.restoreFolder(), home("restore") + "/");
    QCOMPARE(m_ui->shown.last().kind, ScriptedInteraction::Kind::Directory);
    // The restore browse was recorded with its start folder, which is the user's home even though
    // a folder had just been chosen. That folder never existed, whereas
    // browseStartsWhereTheLastChoiceWent creates its folder first.
    QCOMPARE(m_ui->shown.last().text, QDir::homePath());
}

void TestBakform::backupIntoAMissingFolderSaysSo()
{
    Tbakform form(*m_context, true);
    widgets(form).RadioButton2->setChecked(true);
    // Two folder levels missing below m_home.
    const QString deep = home("none/deeper");
    widgets(form).DirectoryEdit1->setText(deep);
    // Consumes exactly one logged warning, whatever its text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("."));
    widgets(form).BitBtn1->click();
    // Exactly one message, an error, and no success text.
    QCOMPARE(m_ui->shown.size(), 1);
    QCOMPARE(m_ui->shown.first().kind, ScriptedInteraction::Kind::Error);
    QVERIFY(m_ui->lastText().startsWith("备份路径不存在"));
    // The message shows the path in native separators, with the trailing separator added.
    QVERIFY(m_ui->lastText().contains(QDir::toNativeSeparators(deep + "/")));
    // The missing folder is not created.
    QVERIFY(!QFileInfo::exists(deep));
    QVERIFY(m_dm->db->isOpen());
}

void TestBakform::browseStartsWhereTheLastChoiceWent()
{
    // The folder exists on disk before it is chosen.
    QVERIFY(QDir().mkpath(home("backups")));
    {
        // This window is destroyed at the end of the block, so the choice can reach the next
        // window only through something that outlives the window.
        Tbakform first(*m_context, true);
        m_ui->choose({home("backups")});
        widgets(first).BrowseButton1->click();
    }
    Tbakform form(*m_context, false);
    m_ui->choose({QString()});
    widgets(form).BrowseButton2->click();
    QCOMPARE(m_ui->shown.last().kind, ScriptedInteraction::Kind::Directory);
    // The restore browse in the new window starts at the folder chosen for backup in the earlier
    // one.
    QCOMPARE(m_ui->shown.last().text, home("backups"));
}

QTEST_MAIN(TestBakform)
#include "test_bakform.moc"
