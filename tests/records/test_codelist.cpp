/*
 * Tests the code-list layer: reading and writing a list file one entry per line, finding a list's
 * file by key through the FieldSetFile section of the system ini file, and the TSetDlgForm editor.
 * The editor adds and deletes entries and writes its list when it stops being the active window,
 * is pointed at another list, or closes. Each test opens a RecordsHome whose data folder holds the
 * list files. Window tests also use a TestContext whose t.ui collects each message shown, with its
 * kind and text, instead of showing it.
 */
#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/textfile.h"
#include "platform/textstore.h"
#include "records/basedata.h"
#include "records/codelist.h"
#include "records/setdlgform.h"
#include "recordsfixture.h"
#include "support/scriptedinteraction.h"
#include "support/setdlgview.h"
#include "support/testcontext.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

class TestCodeList : public QObject
{
    Q_OBJECT

private:
    // codelistfile looks keys up in this section and joins the value to the data folder.
    static void setFile(const QString& key, const QString& file)
    {
        ini::writeString(paths::sysinifile(), QStringLiteral("FieldSetFile"), key, file);
    }
    // Goes through the widgets as a user would: the text goes into Edit1, then the add button
    // BitBtn1 is pressed.
    static void add(TSetDlgForm& form, const QString& text)
    {
        widgets(form).Edit1->setText(text);
        widgets(form).BitBtn1->click();
    }

private slots:
    // Each row holds the file's bytes, the entries read from them, and the bytes after reading and
    // writing them back. Output ends every line, the last one too, with CR LF.
    void fileRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("empty file") << QByteArray() << QStringList() << QByteArray();
        // A final line without a break is still read as an entry, and the write adds the break it
        // lacked.
        QTest::newRow("last line without a break")
            << QByteArray("\xBA\xBA\xD7\xE5\r\n\xBB\xD8\xD7\xE5") << QStringList{"汉族", "回族"}
            << QByteArray("\xBA\xBA\xD7\xE5\r\n\xBB\xD8\xD7\xE5\r\n");
        QTest::newRow("duplicates and empty lines kept in order")
            << QByteArray("a\r\n\r\na\r\nb\r\n\r\n") << QStringList{"a", "", "a", "b", ""}
            << QByteArray("a\r\n\r\na\r\nb\r\n\r\n");
        // A lone LF or a lone CR ends a line too, and blanks and tabs stay part of the entry.
        QTest::newRow("blanks kept, LF and CR lines")
            << QByteArray(" a \n\tb\rc") << QStringList{" a ", "\tb", "c"} << QByteArray(" a \r\n\tb\r\nc\r\n");
    }
    void fileRoundTrip()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, written);
        RecordsHome home;
        const QString path = home.data("list.txt");
        testfiles::writeBytes(path, file);
        QCOMPARE(codelist::read(textstore::files(), path), entries);
        // Writes exactly what was read, so the bytes afterwards show only how write formats lines.
        codelist::write(textstore::files(), path, codelist::read(textstore::files(), path));
        QCOMPARE(testfiles::readBytes(path), written);
    }

    void codelistfileGoesThroughFieldSetFile()
    {
        RecordsHome home;
        setFile("folk", "minzu.txt");
        setFile("duty", "");
        QCOMPARE(codelistfile("folk"), home.data("minzu.txt"));
        // The key matches in any case: FOLK finds the entry written as folk.
        QCOMPARE(codelistfile("FOLK"), home.data("minzu.txt"));
        // A missing key and an empty value name the data folder, which is no list.
        QCOMPARE(codelistfile("political"), paths::datapath());
        QCOMPARE(codelistfile("duty"), paths::datapath());
        // The data folder is not taken for a list: it reads as empty and writing to it throws
        // FileError, so an unset key only fails once the list is saved.
        QVERIFY(!codelist::exists(textstore::files(), codelistfile("political")));
        QCOMPARE(codelist::read(textstore::files(), codelistfile("political")), QStringList());
        QVERIFY_THROWS_EXCEPTION(FileError, codelist::write(textstore::files(), codelistfile("political"), {"x"}));
    }

    void editorAddsAndDeletesWithoutChecks()
    {
        RecordsHome home;
        TestContext t;
        TSetDlgForm form(t.context);
        add(form, "汉族");
        add(form, "汉族");
        add(form, "");
        // The duplicate is added again, while the empty text adds nothing.
        QCOMPARE(form.entries(), (QStringList{"汉族", "汉族"}));
        QVERIFY(widgets(form).Edit1->text().isEmpty());

        // BitBtn2 deletes only the current row; with nothing selected it leaves both entries.
        widgets(form).ListBox1->clearSelection();
        widgets(form).BitBtn2->click();
        QCOMPARE(form.entries().size(), 2);
        widgets(form).ListBox1->setCurrentRow(0);
        widgets(form).BitBtn2->click();
        QCOMPARE(form.entries(), QStringList{"汉族"});

        // Enter in the window presses "增加".
        form.show();
        widgets(form).Edit1->setText("回族");
        QTest::keyClick(widgets(form).Edit1, Qt::Key_Return);
        QCOMPARE(form.entries(), (QStringList{"汉族", "回族"}));
    }

    void retargetingFromAnExistingListToAMissingOne()
    {
        RecordsHome home;
        setFile("folk", "folk.txt");
        setFile("aboutpay", "aboutpay.txt");
        testfiles::writeBytes(home.data("folk.txt"), textfile::encodeGbk("汉族\r\n回族"));
        testfiles::writeBytes(home.data("dept.txt"), QByteArray());
        QWidget mainWindow;
        TestContext t;
        t.context.setOwner(&mainWindow);
        // The context hands out one shared editor, parented to the owner window set just before.
        TSetDlgForm* form = &t.context.codeListEditor();
        QCOMPARE(form->parent(), &mainWindow);

        openCodeList(t.context, "民族档案设置", "folk");
        QVERIFY(QTest::qWaitForWindowActive(form));
        QCOMPARE(form->windowTitle(), QString("民族档案设置"));
        QCOMPARE(form->listPath(), home.data("folk.txt"));
        QCOMPARE(form->entries(), (QStringList{"汉族", "回族"}));
        add(*form, "满族");

        // Opening another list while the editor shows one first writes the shown list to its file,
        // then loads the new one.
        openCodeList(t.context, "工资类别设置", "aboutpay");
        QCOMPARE(testfiles::readBytes(home.data("folk.txt")), textfile::encodeGbk("汉族\r\n回族\r\n满族\r\n"));
        QCOMPARE(form->windowTitle(), QString("工资类别设置"));
        QVERIFY(QTest::qWaitForWindowActive(form));
        // The new list's file is missing, so the editor shows it empty and does not create it just
        // by opening.
        QCOMPARE(form->entries(), QStringList());
        QVERIFY(!QFile::exists(home.data("aboutpay.txt")));

        // BitBtn3 closes the window. Closing writes the list, so even an empty list creates its
        // file, and no message is shown.
        widgets(*form).BitBtn3->click();
        QVERIFY(!form->isVisible());
        QVERIFY(QFile::exists(home.data("aboutpay.txt")));
        QCOMPARE(testfiles::readBytes(home.data("aboutpay.txt")), QByteArray());
        QCOMPARE(t.ui.texts(), QStringList());
    }

    void anotherWindowOfTheProgramTakingTheFocusWritesTheList()
    {
        RecordsHome home;
        setFile("duty", "duty.txt");
        QWidget other;
        other.resize(200, 100);
        other.show();
        TestContext t;
        TSetDlgForm form(t.context);
        form.openlist("职务类别设置", codelistfile("duty"));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        add(form, "经理");
        // Adding changes only the window; the file is written when the editor stops being the
        // active window.
        QVERIFY(!QFile::exists(home.data("duty.txt")));

        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(testfiles::readBytes(home.data("duty.txt")), textfile::encodeGbk("经理\r\n"));

        // Becoming active again loads what the file now holds.
        testfiles::writeBytes(home.data("duty.txt"), "a\r\nb\r\n");
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.entries(), (QStringList{"a", "b"}));
    }

    void aMissingFieldSetFileEntryFailsOnLeaving()
    {
        RecordsHome home;
        TestContext t;
        TSetDlgForm form(t.context);
        // political has no FieldSetFile entry, so the editor is pointed at the data folder itself.
        // saveList lets the FileError out, while close in the next step reports it.
        form.openlist("政治面貌设置", codelistfile("political"));
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(form.entries(), QStringList());
        QVERIFY_THROWS_EXCEPTION(FileError, form.saveList());

        // Leaving shows the file layer's error; the window still goes away.
        form.close();
        QVERIFY(!form.isVisible());
        QCOMPARE(t.ui.shown.size(), 1);
        QCOMPARE(t.ui.shown[0].kind, ScriptedInteraction::Kind::Error);
        QVERIFY(t.ui.shown[0].text.contains(QDir::toNativeSeparators(paths::datapath())));
    }
};

QTEST_MAIN(TestCodeList)
#include "test_codelist.moc"
