/*
 * Tests the platform's user interaction layer. Opening a local file depends on the exit code of
 * whatever xdg-open is found on PATH. ScriptedInteraction records every message and answers
 * questions from a queue. interaction::desktopUrl accepts or refuses text as a link, and
 * interaction::toQtFilter turns '|'-separated filter strings into Qt name filters. The last test
 * shows that a non-native QFileDialog built with WidgetInteraction's options lists only the filter
 * descriptions.
 */
#include "platform/interaction.h"
#include "platform/widgetinteraction.h"
#include "support/scriptedinteraction.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

class TestInteraction : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the body of a shell script to install as xdg-open; an empty body means no
    // such program exists on PATH.
    void openingALocalFileReportsWhetherTheDesktopHadAProgram_data()
    {
        QTest::addColumn<QString>("opener"); ///< the stand-in xdg-open's script, empty for none
        QTest::addColumn<bool>("opened");
        QTest::newRow("a program took it") << "exit 0" << true;
        QTest::newRow("no program for the file") << "exit 3" << false;
        QTest::newRow("the action failed") << "exit 4" << false;
        QTest::newRow("no xdg-open installed") << "" << false;
    }

    void openingALocalFileReportsWhetherTheDesktopHadAProgram()
    {
        QFETCH(QString, opener);
        QFETCH(bool, opened);
        QTemporaryDir bin;
        // The script needs the shebang line and owner execute permission to run as a program.
        if (!opener.isEmpty()) {
            QFile script(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(("#!/bin/sh\n" + opener + "\n").toUtf8());
            script.close();
            QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        }
        const QByteArray path = qgetenv("PATH");
        // PATH is narrowed to the temporary folder, so the only xdg-open that can be found is the
        // one written here.
        qputenv("PATH", bin.path().toUtf8());
        WidgetInteraction desktop;
        // Any existing path serves as the file to open; only the exit status matters. 0 gives
        // true, and 3, 4 or no program give false.
        const bool result = desktop.openLocalFile(bin.path());
        // PATH is restored before QCOMPARE, because a failing comparison returns from the test and
        // would otherwise leave PATH changed for later tests.
        qputenv("PATH", path);
        QCOMPARE(result, opened);
    }

    void messageBoxesCarryTheApplicationTitle()
    {
        ScriptedInteraction ui;
        ui.setTitle("人事档案");
        // The answers are used in order: the first AskYesNo gets true and the second gets false.
        ui.answer({true, false});
        ui.ShowInfo("计算完成！");
        ui.ShowError("出错");
        QVERIFY(ui.AskYesNo("继续？"));
        QVERIFY(!ui.AskYesNo("继续？"));
        ui.StdInfo("保存成功");
        // texts() lists every message in call order, whatever its kind.
        QCOMPARE(ui.texts(), (QStringList{"计算完成！", "出错", "继续？", "继续？", "保存成功"}));
        // ShowInfo uses the title set with setTitle as its caption.
        QCOMPARE(ui.shown.at(0).caption, QString("人事档案"));
        QCOMPARE(ui.shown.at(1).kind, ScriptedInteraction::Kind::Error);
        // StdInfo uses the fixed caption "信息" rather than the application title.
        QCOMPARE(ui.shown.at(4).caption, QString("信息"));
    }

    void desktopUrlKeepsTheTextOrRefusesIt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("url"); // empty: the text is refused, nothing is opened
        QTest::newRow("web") << "http://www.a.com/路径?q=1"
                             << "http://www.a.com/路径?q=1";
        QTest::newRow("other scheme") << "ftp://x.org"
                                      << "ftp://x.org";
        QTest::newRow("mail") << "mailto:a@b.cn"
                              << "mailto:a@b.cn";
        QTest::newRow("blanks after the scheme") << "http://  www.a.com"
                                                 << "";
        QTest::newRow("words before an address") << "abc http://x"
                                                 << "";
        QTest::newRow("no scheme") << "www.a.com"
                                   << "";
        QTest::newRow("absolute path") << "/nowhere/帮助.htm"
                                       << "file:///nowhere/帮助.htm";
    }

    void desktopUrlKeepsTheTextOrRefusesIt()
    {
        QFETCH(QString, text);
        QFETCH(QString, url);
        const std::optional<QUrl> given = interaction::desktopUrl(text);
        QCOMPARE(given.has_value(), !url.isEmpty());
        if (given) {
            QCOMPARE(given->toString(), url);
        }
    }

    void unscriptedQuestionThrows()
    {
        ScriptedInteraction ui;
        // No answers were queued with answer(), so a question cannot be answered and raises
        // std::logic_error.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ui.AskYesNo("?"));
    }

    // The input alternates description and pattern list separated by '|'. For example,
    // "备份(*.bak)|*.bak|数据库|*.dat" becomes two Qt filters joined by ";;". Each filter is the
    // description followed by its patterns in parentheses, with ';' between patterns turned into
    // spaces.
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::newRow("one") << "roster数据库文件(*.dat)|*.dat"
                             << "roster数据库文件(*.dat) (*.dat)";
        QTest::newRow("two patterns") << "照片文件(*.jpg;*.jpeg)|*.jpeg;*.jpg"
                                      << "照片文件(*.jpg;*.jpeg) (*.jpeg *.jpg)";
        QTest::newRow("two entries") << "备份(*.bak)|*.bak|数据库|*.dat"
                                     << "备份(*.bak) (*.bak);;数据库 (*.dat)";
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(interaction::toQtFilter(filter), qt);
    }

    void fileDialogsShowTheCaptionsAsWritten()
    {
        QFileDialog dialog;
        // DontUseNativeDialog makes Qt build its own widget dialog, so its child combo box named
        // "fileTypeCombo" can be found and read.
        dialog.setOptions(WidgetInteraction::fileDialogOptions() | QFileDialog::DontUseNativeDialog);
        dialog.setNameFilters(
            interaction::toQtFilter("文本文件(*.CSV ; *.TXT)|*.csv;*.txt|文本文件(*.txt)|*.txt|所有文件|*.*")
                .split(";;"));
        const auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
        QVERIFY(types);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) {
            shown.append(types->itemText(i));
        }
        // The expected entries lack the " (*.csv *.txt)" part that toQtFilter appends, so the
        // options from fileDialogOptions() must keep the dialog from showing it.
        QCOMPARE(shown, (QStringList{"文本文件(*.CSV ; *.TXT)", "文本文件(*.txt)", "所有文件"}));
    }
};

QTEST_MAIN(TestInteraction)
#include "test_interaction.moc"
