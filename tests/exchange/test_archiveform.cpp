/*
 * Drives the import wizard Timportform with a scripted interaction to check when it offers the
 * whole-archive import. The Fixture holds an installation with one person, A001, and exports the
 * full sample archive into its folder. Each test picks or types that file and answers the offer
 * through ScriptedInteraction. It then checks the offer texts, whether a TArchiveImportForm child
 * exists, the wizard's file box and the stored persons.
 */
#include "exchange/archiveexport.h"
#include "exchange/tarchiveimportform.h"
#include "exchange/timportform.h"
#include "platform/paths.h"
#include "support/testcontext.h"
#include "support/testdb.h"
#include "support/widgetlookup.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

/// An installation with one person, the wizard's context on it, and a workbook of the whole
/// sample archive beside it.
struct Fixture
{
    Fixture() : file(QStringLiteral("INSERT INTO person(ID,name) VALUES ('A001','旧名');"))
    {
        paths::setAppPath(file.folder());
        context.dm.db->setFileName(file.path());
        context.dm.loginright = QStringLiteral("admin");
        context.dm.db->open();
        // sample and db live only in this constructor; the tests use only the workbook written to
        // archive.
        testdb::TempFile sample({}, true);
        engine::Database db;
        db.open(sample.path());
        exporting::exportArchive(db, archive);
    }

    testdb::TempFile file;
    TestContext context;
    // Initialised after file, which is declared first, so the folder exists; members are ready
    // before the constructor body exports to this path.
    const QString archive = file.folder() + QStringLiteral("/全库.xlsx");
};

} // namespace

/// The import wizard hands a workbook of the whole archive to the archive import, which runs
/// with the clerk's choices and shows its report.
class TestArchiveForm : public QObject
{
    Q_OBJECT

private slots:
    void wizardOffersTheArchiveImport();
    void declinedOfferStaysInTheWizard();
    void typedArchiveNameIsOfferedOnce();
    void otherFilesAreNotOffered();
};

void TestArchiveForm::wizardOffersTheArchiveImport()
{
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Timportform wizard(home.context.context);
    // Both the file dialog's pick and the yes/no answer are scripted before the click that asks
    // for them.
    ui.choose({home.archive});
    ui.answer({true});
    wizard.BrowseButton1Click();
    QCOMPARE(ui.texts(),
             QStringList{"该工作簿含有“人员”工作表，是整库导出的工作簿。\n是否整库导入（人员及各项明细）？"});
    auto* form = wizard.findChild<TArchiveImportForm*>();
    QVERIFY(form != nullptr);
    // Accepted, the archive import takes over and the staff-list file box stays empty.
    QVERIFY(widgetNamed<QLineEdit>(wizard, "FilenameEdit1LineEdit")->text().isEmpty());

    widgetNamed<QRadioButton>(*form, "UpdateRadioButton")->setChecked(true);
    widgetNamed<QPushButton>(*form, "StartPushButton")->click();
    const QString report = widgetNamed<QPlainTextEdit>(*form, "ReportPlainTextEdit")->toPlainText();
    // A001 is in the sample and already stored, so Update counts 1 updated and 19 added, 20
    // persons in all, and A001 takes the sample's name.
    QVERIFY2(report.contains(QStringLiteral("人员：新增19人，更新1人，跳过0人，失败0人")), qPrintable(report));
    QVERIFY(report.contains(QStringLiteral("在工作表“人员”第2行,工号A001已更新")));
    const QStringList ids = testdb::personIds(home.file.path());
    QCOMPARE(ids.size(), 20);
    QCOMPARE(home.context.dm.db->selectValue(QStringLiteral("SELECT name FROM person WHERE ID='A001'")).toString(),
             QStringLiteral("王建华"));
}

void TestArchiveForm::declinedOfferStaysInTheWizard()
{
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Timportform wizard(home.context.context);
    ui.choose({home.archive});
    ui.answer({false});
    wizard.BrowseButton1Click();
    QCOMPARE(wizard.findChild<TArchiveImportForm*>(), nullptr);
    // Declined, the file stays in the box for the ordinary import and nothing is stored.
    QCOMPARE(widgetNamed<QLineEdit>(wizard, "FilenameEdit1LineEdit")->text(), home.archive);
    QCOMPARE(testdb::personIds(home.file.path()), QStringList{"A001"});
}

void TestArchiveForm::typedArchiveNameIsOfferedOnce()
{
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Timportform wizard(home.context.context);
    auto* name = widgetNamed<QLineEdit>(wizard, "FilenameEdit1LineEdit");
    name->setText(home.archive);
    ui.answer({false});
    wizard.FilenameEdit1Exit();
    QCOMPARE(ui.texts(),
             QStringList{"该工作簿含有“人员”工作表，是整库导出的工作簿。\n是否整库导入（人员及各项明细）？"});
    // Declined: the workbook is previewed as a staff list, and leaving the box again asks nothing.
    wizard.FilenameEdit1Exit();
    // Still one text, so the second exit on the same name did not ask again.
    QCOMPARE(ui.texts().size(), 1);
    QCOMPARE(wizard.findChild<TArchiveImportForm*>(), nullptr);

    // A name typed into a new wizard is offered, and taken.
    Timportform again(home.context.context);
    widgetNamed<QLineEdit>(again, "FilenameEdit1LineEdit")->setText(home.archive);
    ui.answer({true});
    again.FilenameEdit1Exit();
    // The once-only offer holds per wizard, so a new wizard asks again.
    QVERIFY(again.findChild<TArchiveImportForm*>() != nullptr);
}

void TestArchiveForm::otherFilesAreNotOffered()
{
    Fixture home;
    ScriptedInteraction& ui = home.context.ui;
    Timportform wizard(home.context.context);
    const QString text = home.file.folder() + QStringLiteral("/list.csv");
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("A002,x\r\n");
    file.close();
    ui.choose({text});
    wizard.BrowseButton1Click();
    // A csv file gets no offer, so no text is shown and the scripted pick is the only interaction
    // used.
    QCOMPARE(ui.texts(), QStringList{});
    QCOMPARE(wizard.findChild<TArchiveImportForm*>(), nullptr);
}

QTEST_MAIN(TestArchiveForm)
#include "test_archiveform.moc"
