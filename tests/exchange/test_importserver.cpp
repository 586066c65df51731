// The import into an archive on a server gives what it gives on the file: the same report line by
// line, the same error count and the same stored rows, in each of its modes, for a file holding
// every kind of row the table refuses.
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/statement.h"
#include "exchange/importmapping.h"
#include "exchange/importrun.h"
#include "importfixture.h"
#include "support/pgserver.h"
#include "support/scriptedinteraction.h"

#include <QtTest>

using importfixture::Installation;
using importfixture::Recorder;
using importing::RunOptions;

namespace {

/// The installation's archive copied onto a server of its own, and a data module there.
struct ServerHome
{
    explicit ServerHome(Installation& file) : conninfo(PgServer::shared().newDatabase())
    {
        dbfile::migrateToServer(*file.dm.db, conninfo);
        // Both homes share the program's folder: this one's connection names its server itself
        // instead of reading the folder's roster.ini, which names none.
        dm.db->beforeConnect = [server = conninfo](engine::Database& db) { db.setServer(server); };
        dm.loginright = QStringLiteral("admin");
        dm.db->open();
    }
    QString conninfo;
    interaction::ConsoleInteraction console;
    Tdm dm{console};
};

struct Outcome
{
    importing::RunResult result;
    QStringList report;
    int shownErrors = 0;
    QList<QVariantList> stored;
};

Outcome importInto(Tdm& dm, const QString& text, const RunOptions& options)
{
    importing::LineList lines(text, u',');
    importing::ColumnMap columns;
    const QStringList captions{QStringLiteral("工号"), QStringLiteral("姓名"), QStringLiteral("性别"),
                               QStringLiteral("生日"), QStringLiteral("身份证号")};
    columns.reset(lines.dataColumns() + 1);
    for (int i = 0; i < captions.size(); ++i) {
        if (!columns.choose(i + 1, importing::tagOfCaption(captions[i]))) {
            qFatal("column %d cannot take %s", i + 1, qPrintable(captions[i]));
        }
    }
    ScriptedInteraction ui;
    ui.answer({true}); // the question before deleting every person, where it is asked
    Recorder view;
    Outcome outcome;
    outcome.result = importing::runImport(dm, lines, columns, options, ui, view);
    outcome.report = view.lines;
    outcome.shownErrors = view.progress.errors;
    outcome.stored = dm.db->selectRows(
        QStringLiteral("SELECT ID, name, sex, birth, age, namekey, nameinitials, namespell, retiremonth, status "
                       "FROM person ORDER BY rowid"));
    return outcome;
}

/// The rows of a statement in the server's own SQL, each column as text.
QList<QStringList> serverRows(engine::Database& db, const QString& sql)
{
    engine::Statement select(db, sql);
    QList<QStringList> rows;
    while (select.step()) {
        QStringList row;
        for (int column = 0; column < select.columnCount(); ++column) {
            row << select.value(column).toString();
        }
        rows << row;
    }
    return rows;
}

QStringList idsOf(const QList<QVariantList>& rows)
{
    QStringList ids;
    for (const QVariantList& row : rows) {
        ids << row.value(0).toString();
    }
    return ids;
}

} // namespace

class TestImportServer : public QObject
{
    Q_OBJECT

private slots:
    void refusedRowsAreReportedAlikeOnBothBackends_data();
    void refusedRowsAreReportedAlikeOnBothBackends();
    void theLogHoldsEveryImportedAndDeletedPersonAsStored();
};

void TestImportServer::refusedRowsAreReportedAlikeOnBothBackends_data()
{
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<bool>("updateExisting");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("failed");
    // The stored A001 differs from the file's a001 only in case; so does C1 from c1 and C3 from c3.
    QTest::newRow("append") << false << false << QStringList{"A001", "A002", "C1", "C3", "C2", "C4"} << 5;
    QTest::newRow("clearing first") << true << false << QStringList{"C1", "a001", "C3", "C2", "C4"} << 4;
    QTest::newRow("updating existing") << false << true << QStringList{"A001", "A002", "C1", "C3", "C2", "C4"} << 3;
}

void TestImportServer::refusedRowsAreReportedAlikeOnBothBackends()
{
    QFETCH(bool, clearFirst);
    QFETCH(bool, updateExisting);
    QFETCH(QStringList, ids);
    QFETCH(int, failed);
    // Rows refused for a 工号 already stored or given earlier (whatever its case), for a missing
    // 姓名 or 工号, for both at once (the missing value is said), beside rows stored with a field
    // that failed, which set fewer columns than the others, and a stored row whose identity
    // number is reported after it.
    const QString file = QStringLiteral("工号,姓名,性别,生日,身份证号\n"
                                        "C1,甲,男,1980-01-02,11010119800102001\n"
                                        "a001,乙,女,1981-02-03,\n"
                                        "C2,,男,1982-03-04,\n"
                                        "C3,丙,男,1990-13-45,\n"
                                        "c1,丁,女,1983-04-05,\n"
                                        ",戊,男,1984-05-06,\n"
                                        "C2,己,女,1985-06-07,\n"
                                        "c3,,男,1986-07-08,\n"
                                        "C4,庚,男,1987-08-09,\n");
    RunOptions options;
    options.backup = false;
    options.clearFirst = clearFirst;
    options.updateExisting = updateExisting;

    Installation onFile;
    ServerHome onServer(onFile);
    const Outcome fileOutcome = importInto(onFile.dm, file, options);
    const Outcome serverOutcome = importInto(onServer.dm, file, options);

    QCOMPARE(idsOf(fileOutcome.stored), ids);
    QCOMPARE(fileOutcome.result.failedRows, failed);
    QVERIFY(fileOutcome.report.filter(QStringLiteral("数据库追加记录失败!字段必须有值")).size() >= 2);
    QVERIFY(fileOutcome.report.filter(QStringLiteral("在列表第1处,身份证号")).size() == 1);

    QCOMPARE(serverOutcome.report, fileOutcome.report);
    QCOMPARE(serverOutcome.result.errors, fileOutcome.result.errors);
    QCOMPARE(serverOutcome.shownErrors, fileOutcome.shownErrors);
    QCOMPARE(serverOutcome.result.storedRows, fileOutcome.result.storedRows);
    QCOMPARE(serverOutcome.result.updatedRows, fileOutcome.result.updatedRows);
    QCOMPARE(serverOutcome.result.failedRows, fileOutcome.result.failedRows);
    QCOMPARE(serverOutcome.stored, fileOutcome.stored);
}

void TestImportServer::theLogHoldsEveryImportedAndDeletedPersonAsStored()
{
    // The log's entries of the persons a clearing import deletes and of those it stores, as the
    // server's trigger defines them: the login, the table, the row, its 工号 and each of its fields
    // with a value (a picture as the digest of its bytes), compared as JSON.
    Installation onFile;
    ServerHome onServer(onFile);
    engine::Database& db = *onServer.dm.db;
    db.executeScript(QStringLiteral("UPDATE person SET picture = '\\x0102', comments = 'a \"quoted\"\tline' "
                                    "WHERE id = 'A001'"));
    const QString rowAsLogged = QStringLiteral(
        "((jsonb_strip_nulls(to_jsonb(p)) - '{rowid,row_version,picture}'::text[]) || CASE WHEN p.picture IS NULL "
        "THEN '{}'::jsonb ELSE jsonb_build_object('picture', 'md5:' || md5(p.picture::text)) END)::text");
    const QList<QStringList> deleted = serverRows(
        db, QStringLiteral("SELECT current_user, p.rowid, p.id, %1 FROM person p ORDER BY p.rowid").arg(rowAsLogged));
    QCOMPARE(deleted.size(), 2);
    QVERIFY(deleted[0][3].contains(QStringLiteral("md5:")));

    RunOptions options;
    options.backup = false;
    options.clearFirst = true;
    const Outcome outcome = importInto(onServer.dm,
                                       QStringLiteral("工号,姓名,性别,生日,身份证号\n"
                                                      "C1,甲,男,1980-01-02,\n"
                                                      "a001,乙,女,,\n"
                                                      "C2,,男,1982-03-04,\n"
                                                      "C3,丙,男,1983-04-05,110101198304050014\n"),
                                       options);
    QCOMPARE(idsOf(outcome.stored), (QStringList{"C1", "a001", "C3"}));

    const QString logged = QStringLiteral("SELECT login, rowkey, person_id, changes::jsonb::text FROM changelog "
                                          "WHERE tablename = 'person' AND action = '%1' ORDER BY rowkey, rowid");
    QCOMPARE(serverRows(db, logged.arg(QStringLiteral("delete"))), deleted);
    const QList<QStringList> inserted = serverRows(
        db, QStringLiteral("SELECT current_user, p.rowid, p.id, %1 FROM person p ORDER BY p.rowid").arg(rowAsLogged));
    QCOMPARE(inserted.size(), 3);
    QCOMPARE(serverRows(db, logged.arg(QStringLiteral("insert"))), inserted);
}

QTEST_GUILESS_MAIN(TestImportServer)
#include "test_importserver.moc"
