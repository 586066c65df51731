/*
 * Exercises the whole-archive exchange, where exportArchive writes every table of an installation
 * into one workbook with a sheet per list and importArchive reads such a workbook into another
 * installation. Each test builds a Home, a temporary database opened through the data module with
 * a fixed clock. It then either exports the sample plus the Extra rows, or writes a small workbook
 * by hand with writeBook. Afterwards it compares the stored tables, the report lines and the
 * counts in ArchiveResult. The failing cases expect FileError and an unchanged database, and the
 * last case runs the same round trip through roster-cli.
 */
#include "data/dmunit.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "exchange/archiveexport.h"
#include "exchange/archiveimport.h"
#include "exchange/workbookwriter.h"
#include "exchange/xlsxreader.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "support/clirun.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QtTest>

using importing::ExistingPerson;
using Rows = QList<QStringList>;

namespace {

// The single instant given both to the data module's clock and to importArchive, so the ages and
// years the import derives equal those recalcages stores in the source.
const QDateTime Now(QDate(2026, 12, 13), QTime(10, 0), Qt::UTC);

/// Rows the sample lacks: a code with leading zeros, a note with a line break and a comma, an
/// 18-digit ID number, a person without dates and his redeployment without a date.
const char* const Extra = "INSERT INTO person(ID,name,cardID,comments,status) VALUES"
                          " ('007','零零七','110101199001011234','第一行,\r\n第二行',2);"
                          "INSERT INTO redeployments(person_id,date,category,reason) VALUES ('007',NULL,'部门','x');"
                          "INSERT INTO family(id,name,date) VALUES ('007','妻','1980-02-29');";

/// An installation: its database, `apppath` on its folder and the data module with a fixed clock.
struct Home
{
    // The file member is already built here, so its folder and path exist; apppath and the file
    // name are set before open() so the database opened is the temporary one.
    explicit Home(const QString& rows = {}, bool withSample = false) : file(rows, withSample)
    {
        paths::setAppPath(file.folder());
        dm.db->setFileName(file.path());
        dm.loginright = QStringLiteral("admin");
        // Every call of the clock returns Now, so derived values do not drift with the time the
        // test happens to run.
        dm.clock = [] { return Now; };
        dm.db->open();
    }
    /// Every row of a table in storage order, each value as text, without the photo and the
    /// redeployments' own numbers. NULL is marked, or, with `asShown`, an empty text as the program
    /// shows it (a spreadsheet's empty cell cannot tell an empty text from no value either).
    Rows table(const QString& name, bool asShown = false) const
    {
        // Names are bracketed so a column named like an SQL word still selects; the redeployments'
        // id is skipped so two installations that numbered their moves differently still compare
        // equal.
        QStringList columns;
        for (const auto& column : dm.db->tableColumns(name)) {
            if (column.first != QLatin1String("picture") &&
                !(name == QLatin1String("redeployments") && column.first == QLatin1String("id"))) {
                columns << u'[' + column.first + u']';
            }
        }
        Rows rows;
        // ORDER BY rowid gives insertion order, so source and target compare row for row only when
        // the import inserts in the export's order.
        for (const QVariantList& row :
             dm.db->selectRows(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(columns.join(u','), name))) {
            QStringList texts;
            for (const QVariant& value : row) {
                // For example, a NULL birth gives "<NULL>" by default but "" with asShown, the
                // same as an empty text.
                texts << (value.isNull() && !asShown ? QStringLiteral("<NULL>") : value.toString());
            }
            rows << texts;
        }
        return rows;
    }

    // Members are built in this order: file first, so the constructor body has its folder, and ui
    // before dm, which is constructed with it.
    testdb::TempFile file;
    ScriptedInteraction ui;
    Tdm dm{ui};
};

// The tables the round trip compares; the test also requires the sample to fill each of them, so
// no comparison passes empty.
const QStringList Tables = {"person", "family", "history", "honor", "assess", "train", "contracts", "redeployments"};

/// A workbook of the given sheets, written by the program's own spreadsheet writer.
void writeBook(const QString& path, const QList<QPair<QString, Rows>>& sheets)
{
    // The writer is opened on the first sheet's name, so sheets must not be empty; each later
    // sheet is begun with startSheet before its rows are recorded.
    exporting::WorkbookWriter book(path, sheets.first().first);
    for (int i = 0; i < sheets.size(); ++i) {
        if (i > 0) {
            book.startSheet(sheets[i].first);
        }
        for (const QStringList& row : sheets[i].second) {
            book.record(row);
        }
    }
    book.finish();
}

// Gives every row of one sheet with the heading as the first. If the file or the sheet does not
// open, it warns and returns no rows, so a caller's first() or last() needs the sheet to exist.
Rows readSheet(const QString& path, const QString& sheet)
{
    importing::XlsxReader reader;
    QString error;
    if (!reader.open(path, &error) || !reader.openSheet(sheet, &error)) {
        qWarning() << error;
        return {};
    }
    Rows rows;
    QStringList fields;
    while (reader.readRow(fields)) {
        rows << fields;
    }
    return rows;
}

} // namespace

/// The whole archive in one workbook: written, read back table by table, and read into an
/// installation that already has some of its persons.
class TestArchive : public QObject
{
    Q_OBJECT

private slots:
    void roundTripGivesBackEveryTable();
    void workbookHasASheetPerList();
    void existingPersons_data();
    void existingPersons();
    void refusedValuesAreReportedAtTheirRow();
    void importedPersonsGetTheirRetirementMonths();
    void unreadableWorkbookChangesNothing();
    void damagedDetailSheetChangesNothing();
    void commandLineRoundTrip();
};

void TestArchive::roundTripGivesBackEveryTable()
{
    Home source(QString::fromUtf8(Extra), true);
    source.dm.recalcages(); // the years the import derives, at the same clock
    const QString path = source.file.folder() + QStringLiteral("/archive.xlsx");
    const QList<exporting::SheetCount> counts = exporting::exportArchive(*source.dm.db, path);
    // The first count is the persons' sheet, and it equals the source's person rows, so the count
    // leaves the heading out.
    QCOMPARE(counts.first().rows, source.table(QStringLiteral("person")).size());

    Home target;
    const importing::ArchiveResult result = importing::importArchive(target.dm, path, {}, Now);
    QVERIFY2(result.errors == 0, qPrintable(result.report.join(u'\n')));
    // The target starts without persons, so all 21 are added: the sample's persons plus 007 from
    // Extra.
    QCOMPARE(result.added, 21);
    for (const QString& table : Tables) {
        // Compared as shown, because an empty cell comes back the same for NULL and empty text;
        // the non-empty check keeps the comparison from passing on two empty tables.
        const Rows rows = source.table(table, true);
        QVERIFY2(!rows.isEmpty(), qPrintable(table));
        QCOMPARE(target.table(table, true), rows);
    }
}

void TestArchive::workbookHasASheetPerList()
{
    Home source(QString::fromUtf8(Extra), true);
    const QString path = source.file.folder() + QStringLiteral("/archive.xlsx");
    exporting::exportArchive(*source.dm.db, path);
    importing::XlsxReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The sheet order is fixed, with the persons first and redeployments last.
    QCOMPARE(reader.sheetNames(),
             (QStringList{"人员", "家庭成员", "工作经历", "奖惩纪录", "职称评定", "培训纪录", "劳动合同", "调动记录"}));
    const Rows persons = readSheet(path, QStringLiteral("人员"));
    const QStringList heading = persons.first();
    QCOMPARE(heading.mid(0, 4), (QStringList{"工号", "姓名", "性别", "生日"}));
    // Only the two ends of the heading are pinned; the derived 年龄 and 工龄 are absent because the
    // import derives them again.
    QCOMPARE(heading.mid(heading.size() - 4), (QStringList{"职务", "退休类别", "备注", "状态"}));
    QVERIFY(!heading.contains(QStringLiteral("年龄")) && !heading.contains(QStringLiteral("工龄")));
    const QStringList departed = persons.last();
    // The last row is 007, the last person inserted. His leading zeros and 18-digit ID come back
    // as text, and his status 2 is written as 离职, while the first sample person shows 在职.
    QCOMPARE(departed.first(), QStringLiteral("007"));
    QCOMPARE(departed.value(heading.indexOf(QStringLiteral("身份证号"))), QStringLiteral("110101199001011234"));
    QCOMPARE(departed.value(heading.indexOf(QStringLiteral("状态"))), QStringLiteral("离职"));
    QCOMPARE(persons.at(1).value(heading.indexOf(QStringLiteral("状态"))), QStringLiteral("在职"));
    const Rows moves = readSheet(path, QStringLiteral("调动记录"));
    QCOMPARE(moves.first(), (QStringList{"工号", "日期", "类别", "调动前", "调动后", "调动原因"}));
    // 007's move has no date, so its cell is empty rather than a marker, and its unset 调动前 and 调动后
    // are empty too.
    QCOMPARE(moves.last(), (QStringList{"007", "", "部门", "", "", "x"}));
}

void TestArchive::existingPersons_data()
{
    QTest::addColumn<ExistingPerson>("existing");
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<Rows>("persons");
    QTest::addColumn<Rows>("family");
    // line must be one whole line of the import's report.
    QTest::addColumn<QString>("line");

    // The existing person keeps what the workbook does not hold (his phone); updated, his family
    // list is the workbook's, under the archive's spelling of his 工号.
    QTest::newRow("skip") << ExistingPerson::Skip << false
                          << Rows{{"A001", "张三", "123", "<NULL>", "<NULL>", "1"},
                                  {"B002", "新人", "<NULL>", "1990-01-31", "36", "1"}}
                          << Rows{{"A001", "旧成员"}, {"B002", "子"}} << "在工作表“人员”第2行,工号a001已存在，已跳过!";
    // Update takes the workbook's name, birth and status, so 离职 is stored as 2 and the age is
    // derived from the birth at Now, while the phone stays 123. As in skip, B002's empty 状态 is
    // stored as 1 and his b002 family row is filed under B002.
    QTest::newRow("update") << ExistingPerson::Update << false
                            << Rows{{"A001", "新名", "123", "1960-12-14", "65", "2"},
                                    {"B002", "新人", "<NULL>", "1990-01-31", "36", "1"}}
                            << Rows{{"A001", "妻"}, {"B002", "子"}} << "在工作表“人员”第2行,工号a001已更新";
    // A dry run with Update reports its results but stores nothing: A001 keeps his old row and
    // family, and B002 is never added.
    QTest::newRow("dry run") << ExistingPerson::Update << true << Rows{{"A001", "张三", "123", "<NULL>", "<NULL>", "1"}}
                             << Rows{{"A001", "旧成员"}} << "（只检查不导入：以上结果没有写入数据库）";
}

void TestArchive::existingPersons()
{
    QFETCH(ExistingPerson, existing);
    QFETCH(bool, dryRun);
    QFETCH(Rows, persons);
    QFETCH(Rows, family);
    QFETCH(QString, line);

    // The workbook spells this 工号 as a001, so matching must ignore letter case; the report echoes
    // the workbook's spelling a001.
    Home home(QStringLiteral("INSERT INTO person(ID,name,phone) VALUES ('A001','张三','123');"
                             "INSERT INTO family(id,name) VALUES ('A001','旧成员');"));
    const QString path = home.file.folder() + QStringLiteral("/book.xlsx");
    writeBook(path, {{"人员",
                      {{"工号", "姓名", "生日", "状态"},
                       {"a001", "新名", "1960-12-14", "离职"},
                       {"B002", "新人", "1990-01-31", ""}}},
                     {"家庭成员", {{"工号", "成员姓名"}, {"a001", "妻"}, {"b002", "子"}}}});
    const importing::ArchiveResult result = importing::importArchive(home.dm, path, {existing, dryRun}, Now);
    // QStringList::contains compares whole elements, so the expected line must equal a report line
    // exactly.
    QVERIFY2(result.report.contains(line), qPrintable(result.report.join(u'\n')));
    QCOMPARE(result.errors, 0);

    QStringList shownColumns; // the columns table() gives, the photo left out
    for (const auto& column : home.dm.db->tableColumns(QStringLiteral("person"))) {
        if (column.first != QLatin1String("picture")) {
            shownColumns << column.first;
        }
    }
    // status is looked up by name, while the other five values are taken at fixed positions of
    // table()'s column order, which follows the person table's layout.
    const int status = shownColumns.indexOf(QStringLiteral("status"));
    Rows stored;
    for (const QStringList& row : home.table(QStringLiteral("person"))) {
        // 工号, 姓名, 联系电话, 生日, 年龄, 状态
        stored << QStringList{row[0], row[1], row[8], row[4], row[3], row[status]};
    }
    QCOMPARE(stored, persons);
    // A person added or renamed by the workbook sorts and is found by his new name's pinyin.
    for (const QVariantList& row : home.dm.db->selectRows(QStringLiteral("SELECT name, namekey FROM person"))) {
        QCOMPARE(row[1].toString(), pinyinkey::keyOf(row[0].toString()).full);
    }
    // Family keeps insertion order. With update, 旧成员 is replaced by 妻; with skip, 旧成员 stays and 妻
    // is not added.
    Rows members;
    for (const QStringList& row : home.table(QStringLiteral("family"))) {
        members << QStringList{row[0], row[1]};
    }
    QCOMPARE(members, family);
}

void TestArchive::refusedValuesAreReportedAtTheirRow()
{
    Home home(QStringLiteral("INSERT INTO person(ID,name) VALUES ('A001','张三');"));
    const QString path = home.file.folder() + QStringLiteral("/book.xlsx");
    writeBook(path,
              {{"人员",
                {{"工号", "姓名", "生日", "状态", "工资"},
                 {"B001", "甲", "1990-02-30", "退休", "1"},
                 {"B001", "重复", "", "", ""},
                 {"", "无工号", "", "", ""},
                 {"B003", "", "", "", ""}}},
               {"调动记录",
                {{"工号", "日期", "类别"}, {"Z9", "2020-01-01", "部门"}, {"b001", "", "部门"}, {"", "", "部门"}}}});
    const importing::ArchiveResult result = importing::importArchive(home.dm, path, {}, Now);
    const QString report = result.report.join(u'\n');
    for (const char* line :
         {"工作表“人员”第5列“工资”不是本表的字段，未导入!", "在工作表“人员”第2行,字段生日导入失败!",
          "在工作表“人员”第2行,字段状态导入失败!（状态只能是在职或离职）",
          "在工作表“人员”第3行,工号B001在本表中重复，未导入!", "在工作表“人员”第4行,工号为空，未导入!",
          "在工作表“人员”第5行,数据库追加记录失败!", "在工作表“调动记录”第2行,工号Z9不属于任何人员，未导入!",
          "在工作表“调动记录”第4行,工号为空，未导入!", "调动记录：导入1条，失败2条"}) {
        QVERIFY2(report.contains(QString::fromUtf8(line)), qPrintable(QString::fromUtf8(line) + u'\n' + report));
    }
    // Only B001's first row is added, because its bad 生日 and 状态 are refused field by field rather
    // than refusing the row. The repeated B001, the row with no 工号 and B003 without a 姓名 are the 3
    // failed persons.
    QCOMPARE(result.added, 1);
    QCOMPARE(result.failedPersons, 3);
    // The 8 errors are the unknown 工资 column, the two refused fields, the three failed persons and
    // the two refused moves.
    QCOMPARE(result.errors, 8);
    // A001 was stored before the import, so B001 is the only addition; the move written as b001 is
    // filed under B001 despite its case.
    QCOMPARE(testdb::personIds(home.file.path()), (QStringList{"A001", "B001"}));
    // The move without a date is stored without one, under the person it belongs to.
    QCOMPARE(home.table(QStringLiteral("redeployments")),
             (Rows{{"B001", "<NULL>", "部门", "<NULL>", "<NULL>", "<NULL>"}}));
}

void TestArchive::importedPersonsGetTheirRetirementMonths()
{
    // A001 starts with a stored month that her new fields cannot give, so a changed value shows
    // the month was computed again.
    Home home(QStringLiteral(
        "INSERT INTO person(ID,name,sex,birth,retiremonth) VALUES ('A001','张三','男','1980-06-15','1999-01');"));
    const QString path = home.file.folder() + QStringLiteral("/book.xlsx");
    // A001's stored month gives way to the one of her new fields; C002's category is of no law
    // and is refused, so nothing is computed for her.
    writeBook(path, {{"人员",
                      {{"工号", "姓名", "性别", "生日", "退休类别"},
                       {"A001", "张三", "女", "1975-02-10", "女职工（原50岁）"},
                       {"C001", "甲", "男", "1965-01-20", ""},
                       {"C002", "乙", "女", "1971-04-02", "女干部"},
                       {"C003", "丙", "女", "1984-10-02", "女职工（原50岁）"}}}});
    importing::ArchiveOptions options;
    // Update is needed so that A001's new 性别, 生日 and 退休类别 replace the stored ones instead of being
    // skipped.
    options.existing = ExistingPerson::Update;
    const importing::ArchiveResult result = importing::importArchive(home.dm, path, options, Now);
    const QString report = result.report.join(u'\n');
    const QString refused =
        QStringLiteral("在工作表“人员”第4行,字段退休类别导入失败!（%1）").arg(retirementrule::refusalText());
    QVERIFY2(report.contains(refused), qPrintable(report));
    // The refused category is the only error, and C002 is still stored.
    QCOMPARE(result.errors, 1);
    QCOMPARE(
        home.dm.db->selectRows(QStringLiteral("SELECT ID, retiremonth FROM person ORDER BY ID")),
        (QList<QVariantList>{{"A001", "2025-03"}, {"C001", "2025-02"}, {"C002", QVariant()}, {"C003", "2039-09"}}));
}

void TestArchive::unreadableWorkbookChangesNothing()
{
    Home home(QStringLiteral("INSERT INTO person(ID,name) VALUES ('A001','张三');"));
    const QString text = home.file.folder() + QStringLiteral("/list.xlsx");
    // A text file under an .xlsx name: the extension alone does not make an archive, and both the
    // check and the import must refuse it.
    QFile file(text);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("工号,姓名\r\n");
    file.close();
    QVERIFY(!importing::isArchiveWorkbook(text));
    QVERIFY_THROWS_EXCEPTION(FileError, importing::importArchive(home.dm, text, {}, Now));

    // A workbook without the persons' sheet is no archive.
    const QString other = home.file.folder() + QStringLiteral("/other.xlsx");
    writeBook(other, {{"花名册", {{"工号", "姓名"}, {"B001", "甲"}}}});
    QVERIFY(!importing::isArchiveWorkbook(other));
    QVERIFY_THROWS_EXCEPTION(FileError, importing::importArchive(home.dm, other, {}, Now));
    // A001 alone remains, so neither refused import stored anything.
    QCOMPARE(testdb::personIds(home.file.path()), QStringList{"A001"});
}

void TestArchive::damagedDetailSheetChangesNothing()
{
    Home source(QString::fromUtf8(Extra), true);
    const QString path = source.file.folder() + QStringLiteral("/archive.xlsx");
    exporting::exportArchive(*source.dm.db, path);
    // The third sheet (工作经历) ends in the middle of its rows: the persons read before it go too.
    QProcess cut;
    // The fixture script cuts the third sheet inside the package; it needs python3 at this path
    // and ROSTER_SOURCE_DIR from the build.
    cut.start(QStringLiteral("/usr/bin/python3"),
              {QStringLiteral(ROSTER_SOURCE_DIR "/tests/exchange/xlsxfixture.py"), QStringLiteral("cutthird"), path});
    // Waits at most 60 seconds; a timeout fails just like a non-zero exit code.
    QVERIFY(cut.waitForFinished(60000) && cut.exitCode() == 0);

    Home target(QStringLiteral("INSERT INTO person(ID,name) VALUES ('Z001','甲');"));
    try {
        // importArchive must throw, so reaching QFAIL means the damage went unreported; the
        // message must name it with 已损坏.
        importing::importArchive(target.dm, path, {}, Now);
        QFAIL("the damaged sheet was not reported");
    } catch (const FileError& e) {
        QVERIFY2(e.message().contains(QStringLiteral("已损坏")), qPrintable(e.message()));
    }
    // Z001 is the only person, and family, a sheet read before the cut one, stays empty as well.
    QCOMPARE(testdb::personIds(target.file.path()), QStringList{"Z001"});
    QCOMPARE(target.table(QStringLiteral("family")), Rows{});
}

void TestArchive::commandLineRoundTrip()
{
    Home source(QString::fromUtf8(Extra), true);
    Home target;
    const QString path = target.file.folder() + QStringLiteral("/全库.xlsx");
    const clirun::Result exported = clirun::run({"export", "--archive", path, "--home", source.file.folder()});
    QVERIFY2(exported.exitCode == 0, qPrintable(exported.err));
    // The export prints each sheet's count; 人员 21 行 is the sample's persons plus 007.
    QVERIFY2(exported.out.contains(QStringLiteral("人员 21 行")), qPrintable(exported.out));

    const clirun::Result checked =
        clirun::run({"import", "--archive", path, "--check", "--home", target.file.folder()});
    QVERIFY2(checked.exitCode == 0, qPrintable(checked.err + checked.out));
    // --check is the dry run, so it exits 0 and still stores no persons.
    QCOMPARE(testdb::personIds(target.file.path()), QStringList());

    const clirun::Result imported = clirun::run({"import", "--archive", path, "--home", target.file.folder()});
    QVERIFY2(imported.exitCode == 0, qPrintable(imported.err + imported.out));
    QVERIFY(imported.out.contains(QStringLiteral("人员：新增21人，更新0人，跳过0人，失败0人")));
    // After the real import, both homes hold the same 工号 list.
    QCOMPARE(testdb::personIds(target.file.path()), testdb::personIds(source.file.path()));

    // Again: every person is there already and is skipped, and so are his detail rows.
    const clirun::Result again = clirun::run({"import", "--archive", path, "--home", target.file.folder()});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(again.out.contains(QStringLiteral("人员：新增0人，更新0人，跳过21人，失败0人")));
    // Skipped persons bring no detail rows, so family has as many rows as the source, not twice as
    // many.
    QCOMPARE(target.table(QStringLiteral("family")).size(), source.table(QStringLiteral("family")).size());

    const clirun::Result usage = clirun::run({"import", "--archive"});
    // --archive without a path is a usage error, which is exit code 2.
    QCOMPARE(usage.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestArchive)
#include "test_archive.moc"
