/*
 * Provokes failures in the database engine, the import, the file system and the command-line tool,
 * and requires every text shown for them to pass chineserule::englishWords, that is, to have no
 * English word outside brackets. In-process failures run through runGuarded with a fresh
 * ScriptedInteraction, as a button would, while tool failures are read from the child process's
 * error stream. Cases needing a small mounted file system or an immutable folder are skipped when
 * the machine grants no such right. One test also checks that an import failing on a full disk
 * leaves the database as it was and says so, and the last pins the rule itself on three sample
 * texts.
 */
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "exchange/importfile.h"
#include "exchange/importmapping.h"
#include "exchange/importrun.h"
#include "platform/errorboundary.h"
#include "platform/paths.h"
#include "support/chineserule.h"
#include "support/clirun.h"
#include "support/fullfilesystem.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A001 is reused by the duplicate-key case; the status column lets the grouped query produce rows.
const char* const twoPersons = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1), ('A002','李四',1);";

/// A data module on a database file at `path`, logged in as the administrator.
struct Installation
{
    explicit Installation(const QString& path)
    {
        // The application path becomes the database's folder with a trailing slash; the database
        // is left closed for the caller to open.
        paths::setAppPath(QFileInfo(path).absolutePath() + u'/');
        dm.db->setFileName(path);
        dm.loginright = QStringLiteral("admin");
    }
    // Declared before dm, so the data module is built over an already constructed console.
    interaction::ConsoleInteraction console;
    Tdm dm{console};
};

/// Collects the import's report lines.
struct Report : importing::RunView
{
    // Keeps every report line and ignores progress.
    void appendReport(const QStringList& newLines) override { lines << newLines; }
    void showProgress(const importing::Progress&) override {}
    QStringList lines;
};

/// Enough new persons with long names that their rows need pages of their own.
importing::LineList manyPersons()
{
    QString text;
    // IDs run B0000 to B2999, since arg pads to four digits with zeros (7 gives B0007), so none
    // clashes with A001 or A002; the 40 repeated characters make each row long.
    for (int i = 0; i < 3000; ++i) {
        text += QStringLiteral("B%1,%2\n").arg(i, 4, 10, QChar(u'0')).arg(QString(40, QChar(u'名')));
    }
    return importing::LineList(text, u',');
}

importing::ColumnMap idAndName(const importing::LineList& lines)
{
    // Sized one beyond dataColumns and filled from 1, so columns 1 and 2 are the file's first and
    // second fields, mapped to 工号 and 姓名.
    importing::ColumnMap columns;
    columns.reset(lines.dataColumns() + 1);
    columns.choose(1, importing::tagOfCaption(QStringLiteral("工号")));
    columns.choose(2, importing::tagOfCaption(QStringLiteral("姓名")));
    return columns;
}

/// Runs `action` through the error boundary, as a button does; the texts it showed.
QStringList shownBy(const std::function<void()>& action)
{
    // A fresh interaction per call returns only what this action showed.
    ScriptedInteraction ui;
    runGuarded(ui, action);
    return ui.texts();
}

} // namespace

/// Whatever fails, the user and the administrator read Chinese: the engine's, the file system's
/// and the lower layers' own English texts come only after a Chinese sentence, in brackets.
class TestChineseMessages : public QObject
{
    Q_OBJECT

private slots:
    void provokedFailuresSpeakChinese_data();
    void provokedFailuresSpeakChinese();
    void importOnAFullDiskStoresNothingAndSaysSo();
    void anUncreatableLockIsReportedOnce();
    void theRuleFindsEnglish();
};

void TestChineseMessages::provokedFailuresSpeakChinese_data()
{
    QTest::addColumn<QString>("failure");
    for (const char* failure :
         {"read-only dataset change", "duplicate 工号", "missing database file", "damaged database file",
          "foreign file as database", "locked database", "import of a folder", "full disk during import",
          "roster-cli restore of a foreign file", "roster-cli backup onto a full disk"}) {
        // One row per failure; the row name also selects the branch below.
        QTest::newRow(failure) << QString::fromUtf8(failure);
    }
}

void TestChineseMessages::provokedFailuresSpeakChinese()
{
    QFETCH(QString, failure);
    // Every row gets its own two-person database.
    testdb::TempFile file(QString::fromUtf8(twoPersons));
    QStringList texts;
    if (failure == "read-only dataset change") {
        engine::Database db;
        db.open(file.path());
        engine::Query counts(&db);
        // A GROUP BY result has no single row behind each record, so edit() on it fails.
        counts.setSql({QStringLiteral("SELECT status, count(*) AS n FROM person GROUP BY status")});
        counts.open();
        texts = shownBy([&] { counts.edit(); });
    } else if (failure == "duplicate 工号") {
        engine::Database db;
        db.open(file.path());
        engine::Table persons(&db);
        persons.setTableName(QStringLiteral("person"));
        persons.open();
        texts = shownBy([&] {
            persons.append();
            // A001 is already stored, so post() fails on the duplicate key.
            persons.field(QStringLiteral("ID")).setValue(QStringLiteral("A001"));
            persons.field(QStringLiteral("name")).setValue(QStringLiteral("王五"));
            persons.post();
        });
    } else if (failure == "missing database file") {
        engine::Database db;
        texts = shownBy([&] { db.open(file.folder() + QStringLiteral("/nothing.dat")); });
    } else if (failure == "damaged database file") {
        // Overwrites the person table's root page, so the file is structurally damaged.
        testdb::damagePage(file.path(), testdb::rootPage(file.path(), QStringLiteral("person")));
        engine::Database db;
        texts = shownBy([&] { db.open(file.path()); });
    } else if (failure == "foreign file as database") {
        QFile foreign(file.path());
        QVERIFY(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // 4096 bytes of x make a file that is not a database at all.
        foreign.write(QByteArray(4096, 'x'));
        foreign.close();
        engine::Database db;
        texts = shownBy([&] { db.open(file.path()); });
    } else if (failure == "locked database") {
        engine::Database db;
        db.open(file.path());
        // A busy timeout of zero makes the blocked read fail at once instead of retrying; the
        // holder's exclusive transaction is what blocks it.
        db.executeScript(QStringLiteral("PRAGMA busy_timeout=0"));
        engine::Database holder;
        holder.open(file.path());
        holder.executeScript(QStringLiteral("BEGIN EXCLUSIVE"));
        texts = shownBy([&] { db.selectRows(QStringLiteral("SELECT ID FROM person")); });
        // Releasing the holder lets the temporary file be removed afterwards.
        holder.executeScript(QStringLiteral("ROLLBACK"));
    } else if (failure == "import of a folder") {
        texts = shownBy([&] { importing::openSource(file.folder(), u','); });
    } else if (failure == "full disk during import") {
        FullFileSystem disk;
        if (!disk.mounted()) {
            QSKIP("mounting a small file system needs the right to mount");
        }
        testdb::makeDatabase(disk.folder() + QStringLiteral("roster5.dat"), QString::fromUtf8(twoPersons));
        Installation home(disk.folder() + QStringLiteral("roster5.dat"));
        // Opened before the disk is filled, so the failure comes during the import, not the open;
        // backup is off so no copy needs space.
        home.dm.db->open();
        disk.fill();
        const importing::LineList lines = manyPersons();
        importing::RunOptions options;
        options.backup = false;
        Report report;
        ScriptedInteraction ui;
        runGuarded(ui, [&] { importing::runImport(home.dm, lines, idAndName(lines), options, ui, report); });
        // Both the messages and the report lines must be in Chinese.
        texts = ui.texts() + report.lines;
    } else if (failure == "roster-cli restore of a foreign file") {
        const QString foreign = file.folder() + QStringLiteral("/foreign.dat");
        QFile out(foreign);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("no database in here\n");
        out.close();
        const clirun::Result result = clirun::run({"restore", foreign, "--home", file.folder()});
        QVERIFY2(result.exitCode != 0, qPrintable(result.err));
        texts = result.err.split(u'\n', Qt::SkipEmptyParts);
    } else if (failure == "roster-cli backup onto a full disk") {
        FullFileSystem disk;
        if (!disk.mounted()) {
            QSKIP("mounting a small file system needs the right to mount");
        }
        disk.fill();
        const clirun::Result result = clirun::run({"backup", "--dir", disk.folder(), "--home", file.folder()});
        QVERIFY2(result.exitCode != 0, qPrintable(result.out));
        texts = result.err.split(u'\n', Qt::SkipEmptyParts);
    }
    // A failure that showed nothing would pass the English check trivially.
    QVERIFY2(!texts.isEmpty(), "the failure showed nothing");
    for (const QString& text : std::as_const(texts)) {
        QVERIFY2(chineserule::englishWords(text).isEmpty(), qPrintable(text));
    }
}

void TestChineseMessages::importOnAFullDiskStoresNothingAndSaysSo()
{
    FullFileSystem disk;
    if (!disk.mounted()) {
        QSKIP("mounting a small file system needs the right to mount");
    }
    const QString path = disk.folder() + QStringLiteral("roster5.dat");
    testdb::makeDatabase(path, QString::fromUtf8(twoPersons));
    QStringList shown;
    Report report;
    {
        Installation home(path);
        home.dm.db->open();
        disk.fill();
        const importing::LineList lines = manyPersons();
        importing::RunOptions options;
        options.backup = false;
        options.clearFirst = true;
        ScriptedInteraction ui;
        // The single yes answers the question clearing first raises, which is why two texts are
        // expected: that question and the failure message.
        ui.answer({true});
        runGuarded(ui, [&] { importing::runImport(home.dm, lines, idAndName(lines), options, ui, report); });
        shown = ui.texts();
    }
    // The deletion and the rows went with the transaction the engine gave up: the two persons
    // are there, no new one is, and the report and the message say so.
    QCOMPARE(testdb::personIds(path), (QStringList{"A001", "A002"}));
    QVERIFY2(shown.size() == 2 && shown.last().contains(QStringLiteral("磁盘已满")), qPrintable(shown.join(u'\n')));
    QVERIFY2(shown.last().contains(QStringLiteral("全部修改已撤销")), qPrintable(shown.last()));
    QVERIFY2(report.lines.last().contains(QStringLiteral("本次导入已全部撤销")), qPrintable(report.lines.join(u'\n')));
    // The normal closing line must not appear after a rolled-back import.
    QVERIFY(!report.lines.contains(QStringLiteral("数据导入过程结束!")));
}

void TestChineseMessages::anUncreatableLockIsReportedOnce()
{
    // An installation whose folder takes no new file: the lock file cannot be made, the database
    // can still be read. The compaction takes the lock for the command and again for its step.
    testdb::TempFile file(QString::fromUtf8(twoPersons));
    // chattr +i makes the folder immutable, so no lock file can be created in it; this needs the
    // right to change file attributes.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file.folder()}) != 0) {
        QSKIP("a folder that takes no new file needs chattr and the right to use it");
    }
    // Clears the flag on every exit path so the temporary folder can be deleted.
    const auto release = qScopeGuard([&file] {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file.folder()});
    });
    const clirun::Result result = clirun::run({"compact", "--home", file.folder()});
    // Exactly one report, even though the lock is asked for twice.
    QCOMPARE(result.err.count(QStringLiteral("无法创建锁文件")), 1);
    for (const QString& line : result.err.split(u'\n', Qt::SkipEmptyParts)) {
        QVERIFY2(chineserule::englishWords(line).isEmpty(), qPrintable(line));
    }
}

void TestChineseMessages::theRuleFindsEnglish()
{
    // The rule itself: English outside brackets is found, a path, a file name or a bracketed
    // detail is not.
    QCOMPARE(chineserule::englishWords(QStringLiteral("cannot commit - no transaction is active")),
             (QStringList{"cannot", "commit", "transaction", "active"}));
    // The path with its space and the file name are ignored; after the colon only directory
    // counts, as Is and a are too short.
    QCOMPARE(chineserule::englishWords(QStringLiteral("无法打开文件 /tmp/a b/x.csv：Is a directory")),
             QStringList{"directory"});
    // English inside the full-width brackets is allowed.
    QVERIFY(chineserule::englishWords(
                QStringLiteral("无法打开数据库文件 roster5.dat（unable to open database file: /x/roster5.dat）"))
                .isEmpty());
}

QTEST_MAIN(TestChineseMessages)
#include "test_chinesemessages.moc"
