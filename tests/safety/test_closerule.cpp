/*
 * Checks the rule for closing the program. It covers which action the onclose option in roster.ini
 * selects, how copyToLastUse refreshes the last-use copy roster.lst from the connection's database
 * file, and how the exit dialog maps its buttons, close box and Escape to choices. Each test
 * starts in a fresh temporary application folder holding roster5.dat with two persons and
 * roster.lst with three older ones, so the IDs in roster.lst tell whether a copy replaced it.
 * Modal runs are replaced by runners that show the dialog, act on it and return its result, so
 * ask() returns without user input.
 */
#include "data/databasefile.h"
#include "data/engine/database.h"
#include "data/engine/query.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "safety/closerule.h"
#include "safety/texitform.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"
#include "support/testcontext.h"
#include "support/testdb.h"
#include "support/testfiles.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The live database's persons, A001 and A002.
const char* const current = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1),('A002','李四',1);";
const char* const other = "INSERT INTO person(ID,name,status) VALUES ('O001','其他',1);";
// What roster.lst holds before any copy; a refused copy must leave these three IDs in place.
const char* const older = "INSERT INTO person(ID,name,status) VALUES ('L001','上次',1),('L002','上次',1),"
                          "('L003','上次',1);";

} // namespace

class TestCloseRule : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;
    // Joins name directly onto paths::apppath() without adding a separator.
    QString home(const QString& name) const { return paths::apppath() + name; }
    QString lastUse() const { return home("roster.lst"); }

private slots:
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        paths::setAppPath(m_home->path());
        testdb::makeDatabase(home("roster5.dat"), current);
        testdb::makeDatabase(lastUse(), older);
    }

    void options_data()
    {
        QTest::addColumn<QString>("option"); // empty: no onclose section at all
        QTest::addColumn<int>("action");
        // Only the exact lowercase words pick an action. A missing section and any other text,
        // including the differently cased Backup, fall back to asking through the exit dialog.
        QTest::newRow("backup copies and closes") << "backup" << int(safety::CloseAction::CopyAndClose);
        QTest::newRow("exit closes without a copy") << "exit" << int(safety::CloseAction::Close);
        QTest::newRow("none asks") << "none" << int(safety::CloseAction::AskExitDialog);
        QTest::newRow("missing section asks") << "" << int(safety::CloseAction::AskExitDialog);
        QTest::newRow("other text asks") << "Backup" << int(safety::CloseAction::AskExitDialog);
    }

    void options()
    {
        QFETCH(QString, option);
        QFETCH(int, action);
        if (!option.isEmpty()) {
            // The empty row writes nothing, so no onclose option exists for that row.
            ini::writeString(paths::rosterini(), "onclose", "option", option);
        }
        QCOMPARE(int(safety::closeAction()), action);
    }

    /// The copy is of the file the connection uses, open or closed, and only a sound copy replaces
    /// the previous one.
    void lastUseCopy_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("damage"); // "", "during the run", "missing file"
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QStringList>("lastUse");
        const QStringList currentIds{"A001", "A002"};
        const QStringList olderIds{"L001", "L002", "L003"};
        QTest::newRow("open connection") << "roster5.dat" << true << "" << true << currentIds;
        QTest::newRow("closed connection") << "roster5.dat" << false << "" << true << currentIds;
        // The copy follows the file the connection names, not roster5.dat: other.dat holds only
        // O001.
        QTest::newRow("another configured file") << "other.dat" << true << "" << true << QStringList{"O001"};
        // Damage or a missing source refuses the copy and keeps the older three IDs in roster.lst.
        QTest::newRow("damaged during the run") << "roster5.dat" << true << "during the run" << false << olderIds;
        QTest::newRow("damaged, connection closed") << "roster5.dat" << false << "during the run" << false << olderIds;
        QTest::newRow("missing file") << "gone.dat" << false << "missing file" << false << olderIds;
    }

    void lastUseCopy()
    {
        QFETCH(QString, configured);
        QFETCH(bool, open);
        QFETCH(QString, damage);
        QFETCH(bool, copied);
        QFETCH(QStringList, lastUse);
        if (configured == "other.dat") {
            testdb::makeDatabase(home(configured), other);
        }
        engine::Database db;
        // The file is named even when the connection stays closed, and the closed rows still
        // expect a copy.
        db.setFileName(configured);
        engine::Query persons(&db);
        if (open) {
            // dbfile::resolve turns the configured name into the path that is opened.
            db.open(dbfile::resolve(configured));
            persons.setSql({"SELECT * FROM person"});
            persons.open();
        }
        if (damage == "during the run") {
            // Damages the configured file at the person table's root page; the page number is read
            // from roster5.dat, which is the configured file in both damaged rows.
            testdb::damagePage(home(configured), testdb::rootPage(home("roster5.dat"), "person"));
        }
        if (!copied) {
            // A refused copy logs one warning that mentions roster.lst.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("roster.lst"));
        }
        QCOMPARE(safety::copyToLastUse(db), copied);
        QCOMPARE(testdb::personIds(this->lastUse()), lastUse);
        // In every row roster.lst must end up a sound database, and no file whose name extends
        // roster.lst may be left in the folder.
        QVERIFY(dbfile::check(this->lastUse()).sound());
        QCOMPARE(QDir(m_home->path()).entryList({"roster.lst?*"}), QStringList());
    }

    void exitDialogButtons_data()
    {
        QTest::addColumn<int>("button"); // 0 备份后退出, 1 直接退出, 2 取消退出
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("copies");
        // Worked example: button 0 returns BackupAndExit and the context's store records one
        // last-use copy; buttons 1 and 2 record none.
        QTest::newRow("backup then exit") << 0 << int(Texitform::Choice::BackupAndExit) << 1;
        QTest::newRow("exit") << 1 << int(Texitform::Choice::Exit) << 0;
        QTest::newRow("cancel") << 2 << int(Texitform::Choice::Cancel) << 0;
    }

    void exitDialogButtons()
    {
        QFETCH(int, button);
        QFETCH(int, choice);
        QFETCH(int, copies);
        TestContext t;
        Texitform form(t.context);
        QCOMPARE(form.windowTitle(), QString("退出本系统"));
        QVERIFY(form.backupButton()->isDefault());
        QPushButton* buttons[] = {form.backupButton(), form.exitButton(), form.cancelButton()};
        QCOMPARE(buttons[button]->text(), (QStringList{"备份后退出", "直接退出", "取消退出"}.at(button)));
        // Replaces the modal run: it shows the dialog, clicks the row's button and returns the
        // dialog's result, which ask() turns into a choice.
        t.context.setModalRunner([&](QDialog& dialog) {
            dialog.show();
            buttons[button]->click();
            return dialog.result();
        });
        const std::optional<Texitform::Choice> chosen = form.ask();
        QVERIFY(chosen.has_value());
        QCOMPARE(int(*chosen), choice);
        // The dialog is hidden again after any button.
        QVERIFY(!form.isVisible());
        QCOMPARE(t.store.lastUseCopies, copies);
    }

    /// A good roster.lst survives 备份后退出 after the database was damaged during the run.
    void backupExitAfterDamageKeepsTheGoodCopy()
    {
        // The program's own path: the dialog, the context and the data module's store.
        ScriptedInteraction ui;
        Tdm dm(ui);
        WindowContext context(dm);
        dm.db->open(home("roster5.dat"));
        // A first copy from the sound file succeeds, and its bytes are kept for comparison.
        QVERIFY(safety::copyToLastUse(*dm.db));
        const QByteArray good = testfiles::readBytes(lastUse());
        // Damage comes after the good copy, as it would during a run.
        testdb::damagePage(home("roster5.dat"), testdb::rootPage(home("roster5.dat"), "person"));
        Texitform form(context);
        context.setModalRunner([&form](QDialog& dialog) {
            dialog.show();
            form.backupButton()->click();
            return dialog.result();
        });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("roster.lst"));
        // The choice is still BackupAndExit even though the copy is refused with a warning, and
        // roster.lst keeps the good bytes.
        QCOMPARE(form.ask(), std::optional(Texitform::Choice::BackupAndExit));
        QCOMPARE(testfiles::readBytes(lastUse()), good);
    }

    /// On a server every clerk's close would copy the whole archive: 备份后退出 closes without a
    /// copy and without a warning, and the copy left from a file installation stays as it was.
    void theLastUseCopyIsSkippedOnAServer()
    {
        // A fresh database on the shared test server receives the two current persons; its
        // settings in the database section make open() connect there instead of to a file.
        const QString conninfo = PgServer::shared().newDatabase();
        dbfile::migrateToServer(*testdb::memory(current), conninfo);
        ini::writeString(paths::rosterini(), "database", "server", conninfo);
        // roster.lst as init made it, to show the exit leaves it untouched.
        const QByteArray before = testfiles::readBytes(lastUse());
        ScriptedInteraction ui;
        Tdm dm(ui);
        WindowContext context(dm);
        dm.db->open();
        QVERIFY(dm.db->isServer());
        Texitform form(context);
        context.setModalRunner([&form](QDialog& dialog) {
            dialog.show();
            form.backupButton()->click();
            return dialog.result();
        });
        // Any warning that mentions roster.lst from here on fails the test.
        QTest::failOnWarning(QRegularExpression("roster.lst"));
        QCOMPARE(form.ask(), std::optional(Texitform::Choice::BackupAndExit));
        // Asked directly, copyToLastUse returns false for a server connection.
        QVERIFY(!safety::copyToLastUse(*dm.db));
        QCOMPARE(testfiles::readBytes(lastUse()), before);
        QCOMPARE(QDir(m_home->path()).entryList({"roster.lst?*"}), QStringList());
    }

    void exitDialogEscapeCancelsAndCloseBoxDecidesNothing()
    {
        TestContext t;
        Texitform form(t.context);
        t.context.setModalRunner([](QDialog& dialog) {
            dialog.show();
            dialog.close();
            return dialog.result();
        });
        // The close box yields no choice at all, while Escape below yields Cancel; the same form
        // is asked both times.
        QCOMPARE(form.ask(), std::nullopt);
        t.context.setModalRunner([](QDialog& dialog) {
            dialog.show();
            QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        });
        QCOMPARE(form.ask(), std::optional(Texitform::Choice::Cancel));
        QVERIFY(!form.isVisible());
    }

    void exitDialogText()
    {
        TestContext t;
        Texitform form(t.context);
        // The label is looked up by its object name.
        const QLabel* text = form.findChild<QLabel*>("Label1Label");
        QVERIFY(text != nullptr);
        QVERIFY(text->text().startsWith("    建议选择【备份后退出】"));
        QVERIFY(text->text().endsWith("一定的硬盘空间！考虑哦"));
        // Three newlines, so the text has four lines.
        QCOMPARE(text->text().count('\n'), 3);
    }
};

QTEST_MAIN(TestCloseRule)
#include "test_closerule.moc"
