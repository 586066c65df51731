/*
 * Tests how the navigation page turns addresses into commands and how the installation file is
 * read. The linkname rows show that the command name is the text after the last colon, found only
 * when the address holds the exact lower-case scheme followed by a colon. commandForAddress gives
 * the index of the first line of the link list that matches that name, folding only ASCII letters,
 * or -1. loadLinkList keeps empty lines, so a line's index is the number it returns. NavBrowser
 * turns command links into a signal and passes outside addresses to the interaction object. The
 * sysinfo readers fall back to defaults when there is no file.
 */
#include "app/navbrowser.h"
#include "app/navigation.h"
#include "app/sysinfo.h"
#include "platform/inifile.h"
#include "platform/textfile.h"
#include "support/scriptedinteraction.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    // The row "scheme inside the address" shows the scheme is found anywhere in the address, not
    // only at its start. "letters differ" shows the scheme match is case-sensitive.
    void linkname_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "rssys:abc"
                               << "abc";
        // An empty name is a valid result here. For a non-link address linkname also gives empty,
        // so only dispatch tells the two cases apart.
        QTest::newRow("nothing after the colon") << "rssys:"
                                                 << "";
        QTest::newRow("further colons") << "rssys:one:two"
                                        << "two";
        QTest::newRow("scheme inside the address") << "file:///x/rssys:person"
                                                   << "person";
        QTest::newRow("other address") << "file:///x/index.html"
                                       << "";
        QTest::newRow("scheme word without its colon") << "file:///x/rssys.html"
                                                       << "";
        QTest::newRow("letters differ") << "RSSYS:abc"
                                        << "";
    }

    void linkname()
    {
        QFETCH(QString, address);
        QFETCH(QString, name);
        QCOMPARE(navigation::linkname(address), name);
    }

    void dispatch_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("command");
        const QStringList abc{"a", "b", "c"};
        // Matching folds case both ways: "C" finds line "c" at index 2.
        QTest::newRow("upper-case name finds its line") << abc << "rssys:C" << 2;
        QTest::newRow("lower-case name") << abc << "rssys:a" << 0;
        QTest::newRow("no such name") << abc << "rssys:d" << -1;
        QTest::newRow("empty name, no empty line") << abc << "rssys:" << -1;
        QTest::newRow("empty name finds the empty line") << QStringList{"a", "", "c"} << "rssys:" << 1;
        // "PERSON" and "person" both match "Person", so the first in list order wins, at index 1.
        QTest::newRow("first equal line wins") << QStringList{"x", "PERSON", "person"} << "rssys:Person" << 1;
        // Only ASCII letters fold. "人员A" matches "人员a", but "É" never matches "é".
        QTest::newRow("only a-z change case") << QStringList{"人员a", "é"} << "rssys:人员A" << 0;
        QTest::newRow("non-ascii letters keep their case") << QStringList{"é"} << "rssys:É" << -1;
        // An address that is not a command link gives -1, even when a line holds the same text.
        QTest::newRow("not a command link") << QStringList{"index.html"} << "index.html" << -1;
        QTest::newRow("empty list") << QStringList{} << "rssys:a" << -1;
    }

    void dispatch()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, address);
        QFETCH(int, command);
        QCOMPARE(navigation::commandForAddress(lines, address), command);
    }

    void linkListKeepsEmptyLinesAndReportsAMissingFile()
    {
        // The file is looked for before it is written, so the first call sees it missing. A
        // missing file is reported as an empty optional, not as an empty list.
        QTemporaryDir dir;
        const QString css = dir.filePath("linkdefine.css");
        QVERIFY(!navigation::loadLinkList(css).has_value());
        textfile::writeLines(css, {"setup", "", "login"});
        QCOMPARE(navigation::loadLinkList(css).value(), (QStringList{"setup", "", "login"}));
    }

    // Loading a real page emits nothing. Each later command link then emits once with its address
    // text unchanged, the empty name included. Neither link replaces the page's source or its
    // HTML.
    void browserCancelsCommandLinksBeforeLoading()
    {
        QTemporaryDir dir;
        const QString page = dir.filePath("index.html");
        textfile::writeLines(page, {"<html><body><a href=\"rssys:c\">人员档案浏览</a></body></html>"});
        ScriptedInteraction ui;
        NavBrowser browser(ui);
        QSignalSpy links(&browser, &NavBrowser::commandLinkRequested);
        browser.setSource(QUrl::fromLocalFile(page));
        QCOMPARE(browser.source(), QUrl::fromLocalFile(page));
        QVERIFY(links.isEmpty());
        const QString shown = browser.toHtml();

        browser.setSource(QUrl("rssys:C"));
        browser.setSource(QUrl("rssys:"));
        QCOMPARE(links.size(), 2);
        QCOMPARE(links.at(0).at(0).toString(), QString("rssys:C"));
        QCOMPARE(links.at(1).at(0).toString(), QString("rssys:"));
        QCOMPARE(browser.source(), QUrl::fromLocalFile(page));
        QCOMPARE(browser.toHtml(), shown);
    }

    // An address that is neither a local page nor a command link goes to the interaction's opener,
    // which records it in ui.opened. The browser itself loads nothing.
    void outsideAddressesGoToTheDesktop()
    {
        ScriptedInteraction ui;
        NavBrowser browser(ui);
        browser.setSource(QUrl("https://www.roster.example.com/"));
        QCOMPARE(ui.opened, QStringList{"https://www.roster.example.com/"});
        QVERIFY(browser.source().isEmpty());
    }

    // The file sits in a folder that was never made, so every value comes from defaults. Panel 3
    // defaults to two spaces: the separator between website and mail when both are empty.
    void sysinfoDefaultsWithoutTheInstallationFile()
    {
        QTemporaryDir dir;
        const SysInfo info = readSysInfo(dir.filePath("data/sysdata.ini"));
        QCOMPARE(info.title, QString("Dossiera人力资源管理系统"));
        QCOMPARE(info.panels[0], QString("Dossiera人力资源管理系统"));
        QCOMPARE(info.panels[1], QString("Ver 1.0.0"));
        QCOMPARE(info.panels[2], QString());
        QCOMPARE(info.panels[3], QString("  "));
        QCOMPARE(info.oemTag, QString("Roster"));
        QVERIFY(!info.oemmode);
        QVERIFY(!info.photoondisk);
        const AboutInfo about = readAboutInfo(dir.filePath("data/sysdata.ini"));
        QCOMPARE(about.appTitle, QString("Dossiera"));
        QVERIFY(about.version.isEmpty() && about.website.isEmpty() && about.mail.isEmpty() &&
                about.copyright.isEmpty());
    }

    // The title joins SystemName and Version with nothing between them. Panel 1 puts "Ver " before
    // the version, and panel 3 joins website and mail with two spaces.
    void sysinfoFromTheInstallationFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("sysdata.ini");
        textfile::writeLines(file, {"[system]", "SystemName=人事", "Version=5.1", "ReleaseDate=2026-12-01",
                                    "SupportWebSite=www.x.cn", "SupportMail=a@x.cn", "OEM=0", "photoOnDisk=1"});
        const SysInfo info = readSysInfo(file);
        QCOMPARE(info.title, QString("人事5.1"));
        QCOMPARE(info.panels[1], QString("Ver 5.1"));
        QCOMPARE(info.panels[2], QString("2026-12-01"));
        QCOMPARE(info.panels[3], QString("www.x.cn  a@x.cn"));
        QVERIFY(info.oemmode); // "0" is not empty
        QVERIFY(info.photoondisk);
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
