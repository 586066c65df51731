/*
 * Exercises the import's rules without a window: turning text or file bytes into lines and fields,
 * assigning columns to database fields, and running the import against a throwaway installation.
 * Most import tests build a Prepared line list and its column map, then pass them to
 * importing::runImport with RunOptions, a ScriptedInteraction and a Recorder view. They then
 * compare the report lines, the result counters and rows read back by SQL. Each import test makes
 * its own Installation, which starts with persons A001 and A002. ScriptedInteraction gives its
 * queued answers in the order answer() lists them.
 */
#include "data/retirementrule.h"
#include "exchange/importfile.h"
#include "exchange/importmapping.h"
#include "exchange/importrun.h"
#include "exchange/importsource.h"
#include "importfixture.h"
#include "platform/errors.h"
#include "platform/textfile.h"
#include "support/scriptedinteraction.h"

#include <QFileInfo>
#include <QTemporaryDir>

using importfixture::Installation;
using importfixture::Recorder;
using importing::ColumnMap;
using importing::LineList;
using importing::Outcome;
using importing::RunOptions;

namespace {

/// A line list of `text` with the columns assigned in order (an empty caption leaves one free).
struct Prepared
{
    // Parses `text` with `separator`, then hands the captions to assign(), which gives them to
    // columns 1, 2, … in order.
    Prepared(const QString& text, const QStringList& captions, QChar separator = u',') : lines(text, separator)
    {
        assign(captions);
    }
    /// A source's rows with their faults; captions beyond its columns are left out.
    Prepared(std::unique_ptr<importing::RowSource> source, const QStringList& captions) : lines(std::move(source))
    {
        assign(captions.mid(0, lines.dataColumns()));
    }

    void assign(const QStringList& captions)
    {
        // Column 0 is the 序号 column, which takes no field, so the map holds one more column than
        // the data; captions[i] goes to column i + 1.
        columns.reset(lines.dataColumns() + 1);
        for (int i = 0; i < captions.size(); ++i) {
            // An empty caption leaves its column free. A caption whose tag the map refuses, for
            // example a field already taken, aborts the whole test binary through qFatal rather
            // than failing one test.
            if (!captions[i].isEmpty() && !columns.choose(i + 1, importing::tagOfCaption(captions[i]))) {
                qFatal("column %d cannot take %s", i + 1, qPrintable(captions[i]));
            }
        }
    }

    // Declared before `columns`, so it is built first and assign() can read its column count.
    LineList lines;
    ColumnMap columns;
};

// Default RunOptions make a backup (see the backup test), which can put a question; tests not
// about backups switch it off.
RunOptions noBackup()
{
    RunOptions options;
    options.backup = false;
    return options;
}

// Runs a query on the installation's database and returns each result row as a list of values,
// with NULL compared as an invalid QVariant.
QList<QVariantList> rows(Installation& home, const QString& sql)
{
    return home.dm.db->selectRows(sql);
}

} // namespace

/// The import's rules without the window: the parse, the column map and the run.
class TestImportRules : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test; a slot named X_data supplies the rows that X
    // fetches.
    void parse_data();
    void parse();
    void anEmptyFileHasNoColumns();
    void encodings_data();
    void encodings();
    void separatorChoices();
    void maskFollowsTheAssignments();

    void importsAssignedFieldsAndKeepsDefaults();
    void missingAndBadFieldsAreCountedErrors();
    void rowsTheTableRefusesAreReportedAtTheirOwnPosition();
    void textsAreStoredCharacterForCharacter();
    void impossibleValuesAreFieldFailuresWithTheirReason_data();
    void impossibleValuesAreFieldFailuresWithTheirReason();
    void linesAreCheckedAgainstTheFilesEncoding_data();
    void linesAreCheckedAgainstTheFilesEncoding();
    void deletionAnsweredNoChangesNothing();
    void deletionAndRowsShareOneTransaction();
    void clearingTakesDetailRowsAlongAndOrphansAreReported();
    void backup();
    void aFailedBackupStopsTheRun();
    void dryRunReportsWhatTheRunReportsAndStoresNothing();
    void filesOfEachEncodingImportTheSameRows();
    void theViewIsShownAtMostEvery100ms();

    void quotedFields_data();
    void quotedFields();
    void aSpreadsheetCsvInGbkWithCrLfAndInUtf8WithBomGivesTheSameRows();
    void anUnclosedQuoteFailsItsLineAndTheRestIsImported();
    void headingsAssignTheirFields_data();
    void headingsAssignTheirFields();
    void aSavedMappingAssignsTheColumnsOfAnotherFile();
    void existingPersonsAreUpdatedWithTheAssignedFieldsOnly();
    void theDryRunReportsWhatAnUpdateWouldDo();
    void importedPersonsGetTheirAgesAndYearsOfService();
    void importedPersonsGetTheirRetirementMonth();
    void anUpdateComputesTheRetirementMonthFromTheStoredFields();
};

// Each case gives the raw text, the separator as a one-character string, the expected column count
// and the fields of each line.
void TestImportRules::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("dataColumns");
    QTest::addColumn<QList<QStringList>>("fields");

    // CR LF ends a line, and a separator at the end of a line yields an empty last field rather
    // than dropping it.
    QTest::newRow("heading line and an empty last field")
        << "工号,姓名,性别\r\n001,张三,\r\n002,李四,女"
        << "," << 3 << QList<QStringList>{{"工号", "姓名", "性别"}, {"001", "张三", ""}, {"002", "李四", "女"}};
    // The column count is 1 although the second line has two fields: in each case here it equals
    // the field count of the first line.
    QTest::newRow("another separator does not cut") << "1;2\n3,4"
                                                    << "," << 1 << QList<QStringList>{{"1;2"}, {"3", "4"}};
    // A lone CR also ends a line, and quotes around b|c keep the separator inside the field, with
    // the quotes removed.
    QTest::newRow("其他 with |, a quoted field keeps it") << "a|\"b|c\"\rd"
                                                          << "|" << 2 << QList<QStringList>{{"a", "b|c"}, {"d"}};
    // The empty line between the two breaks is a row holding one empty field; only the final break
    // adds nothing.
    QTest::newRow("tab, a trailing line break starts no line") << "a\tb\n\n"
                                                               << "\t" << 2 << QList<QStringList>{{"a", "b"}, {""}};
}

void TestImportRules::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(int, dataColumns);
    QFETCH(QList<QStringList>, fields);

    // front() takes the first character; every case supplies exactly one.
    const LineList lines(text, separator.front());
    QCOMPARE(lines.dataColumns(), dataColumns);
    // rowCount counts every line, the heading line included.
    QCOMPARE(lines.rowCount(), fields.size());
    for (int row = 0; row < fields.size(); ++row) {
        QCOMPARE(lines.fields(row), fields[row]);
        QCOMPARE(lines.ticked(row), row > 0); // the first line is commonly the headings
    }
}

void TestImportRules::anEmptyFileHasNoColumns()
{
    // Both an empty file and one holding only a UTF-8 byte order mark decode to text with no
    // lines, which LineList refuses.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        try {
            // The temporary is built only to see it throw; reaching QFAIL means nothing was
            // thrown.
            LineList(importing::decode(bytes).text, u',');
            QFAIL("an empty file was parsed");
        } catch (const FileError& e) {
            QCOMPARE(e.message(), QStringLiteral("该文件不存在或者不能打开，请重新选择！"));
        }
    }
}

void TestImportRules::encodings_data()
{
    // The same text is encoded each way and must decode back to itself unchanged.
    const QString text = QStringLiteral("工号,姓名\r\nB001,张明\r\nB002,欧阳娜娜\r\n");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("GBK") << importfixture::gbk(text) << "GBK" << text;
    QTest::newRow("UTF-8") << text.toUtf8() << "UTF-8" << text;
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << "UTF-8（带BOM）" << text;
    // Bytes that are all ASCII are valid in either encoding; decode names GBK for them.
    QTest::newRow("ASCII is read as GBK") << QByteArray("a,b\r\n") << "GBK"
                                          << "a,b\r\n";
    // 倈 is 0x82 0x7C in GBK: its second byte is a '|', which must not cut it.
    QTest::newRow("GBK character whose second byte is the separator")
        << importfixture::gbk(QStringLiteral("倈|a")) << "GBK" << QStringLiteral("倈|a");
}

void TestImportRules::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // decode returns the text together with the encoding it chose.
    const importing::FileText file = importing::decode(bytes);
    QCOMPARE(importing::encodingName(file.encoding), name);
    QCOMPARE(file.text, expected);
    // For the texts without '|' this is 1 column; for 倈|a it is 2, so the '|' inside the GBK
    // character split nothing.
    QCOMPARE(LineList(file.text, u'|').dataColumns(), int(expected.count(u'|')) + 1);
}

void TestImportRules::separatorChoices()
{
    using importing::Separator;
    // The fixed choices ignore the text of the Other box.
    QCOMPARE(importing::separatorChar(Separator::Comma, "|"), QChar(u','));
    QCOMPARE(importing::separatorChar(Separator::Semicolon, ""), QChar(u';'));
    QCOMPARE(importing::separatorChar(Separator::Blank, ""), QChar(u' '));
    QCOMPARE(importing::separatorChar(Separator::Tab, ""), QChar(u'\t'));
    QCOMPARE(importing::separatorChar(Separator::Other, "|"), QChar(u'|'));
    // Other with an empty box falls back to a comma.
    QCOMPARE(importing::separatorChar(Separator::Other, ""), QChar(u','));
}

void TestImportRules::maskFollowsTheAssignments()
{
    // The menu has 31 entries with the cancel entry last, and tag 31 maps to no database field.
    QCOMPARE(importing::fieldMenu().size(), 31);
    QCOMPARE(importing::fieldMenu().last().caption, QStringLiteral("[取消本字段]"));
    QCOMPARE(importing::fieldOfTag(8), QStringLiteral("cardID"));
    QCOMPARE(importing::fieldOfTag(30), QStringLiteral("retirekind"));
    QCOMPARE(importing::fieldOfTag(31), QString());

    ColumnMap columns;
    columns.reset(4); // 序号 and three data columns
    // The mask holds one T or F per menu entry, T for a field still offered; a fresh map offers
    // all 31.
    QCOMPARE(columns.mask(), QString(31, u'T'));
    QVERIFY(!columns.choose(0, 1)); // 序号 takes no field
    QVERIFY(columns.choose(1, 1));
    QVERIFY(!columns.idAndNameAssigned()); // 工号 without 姓名
    QVERIFY(!columns.choose(2, 1));        // 工号 is taken: the menu does not offer it
    // Reassigning the column from 工号 to 姓名 offers 工号 again and hides 姓名.
    QVERIFY(columns.choose(1, 2));
    QVERIFY(columns.offered(1));
    QVERIFY(!columns.offered(2));
    QCOMPARE(columns.heading(1), QStringLiteral("姓名"));
    QVERIFY(columns.choose(2, 1));
    QVERIFY(columns.idAndNameAssigned());
    QVERIFY(columns.choose(3, 3));
    // Tags 1, 2 and 3 are now taken, so the first three places of the mask read F.
    QCOMPARE(columns.mask(), QStringLiteral("FFF") + QString(28, u'T'));
    // The cancel entry clears the column and offers its field again.
    QVERIFY(columns.choose(3, importing::CancelTag));
    QVERIFY(!columns.isAssigned(3));
    QVERIFY(columns.offered(3));
    // Cancelling an already free column still succeeds and changes no other column.
    QVERIFY(columns.choose(3, importing::CancelTag)); // on a free column: nothing to offer again
    QCOMPARE(columns.mask(), QStringLiteral("FF") + QString(29, u'T'));

    // Shown again, the wizard offers what the headings leave.
    columns.rebuildMask();
    QCOMPARE(columns.mask(), QStringLiteral("FF") + QString(29, u'T'));
    QVERIFY(columns.idAndNameAssigned());
    QCOMPARE(columns.assigned().size(), 2);
    // assigned() lists columns in order: column 1 holds 姓名 (field name), column 2 holds 工号.
    QCOMPARE(columns.assigned().first().field, QStringLiteral("name"));

    // Columns beyond position 32 take fields like any other.
    columns.reset(41);
    QVERIFY(columns.choose(40, 1));
    QCOMPARE(columns.tagOf(40), 1);
}

void TestImportRules::importsAssignedFieldsAndKeepsDefaults()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    const Prepared file(QStringLiteral("工号,姓名,性别,生日,工龄\n001,王五,,1980-5-6,12\n002,赵六,女,,"),
                        {"工号", "姓名", "性别", "生日", "工龄"});
    const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    QCOMPARE(result.outcome, Outcome::Finished);
    // Both data rows are stored; the heading line is not one. The date 1980-5-6 comes back as
    // 1980-05-06 and empty fields as NULL, as the query below checks.
    QCOMPARE(result.storedRows, 2);
    QCOMPARE(result.errors, 0);
    // Only the start and end lines reach the view, since no field failed.
    QCOMPARE(view.lines, QStringList({"开始导入记录!", "数据导入过程结束!"}));
    QCOMPARE(view.progress.state, QStringLiteral("数据导入完毕!"));
    // The three include the heading line, so total and current count lines of the list, not stored
    // rows.
    QCOMPARE(view.progress.total, 3);
    QCOMPARE(view.progress.current, 3);
    // Unassigned fields keep the table's defaults: the imported persons are on the job.
    QCOMPARE(rows(home, "SELECT ID,name,sex,birth,workage,status FROM person WHERE ID LIKE \"00*\" ORDER BY ID"),
             (QList<QVariantList>{{"001", "王五", QVariant(), "1980-05-06", 12, 1},
                                  {"002", "赵六", "女", QVariant(), QVariant(), 1}}));
    // No question was put: backup is off and nothing is cleared.
    QVERIFY(ui.shown.isEmpty());
}

void TestImportRules::missingAndBadFieldsAreCountedErrors()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // B1 lacks the 性别 and 生日 fields altogether, B2 has a date that does not exist, and B3 has a 生日
    // that is no date plus a field beyond the assigned columns, which is ignored.
    const Prepared file(QStringLiteral("工号,姓名,性别,生日\nB1,钱七\nB2,孙八,男,1990-02-30\nB3,周九,男,x,extra"),
                        {"工号", "姓名", "性别", "生日"});
    const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    QCOMPARE(view.lines,
             QStringList({"开始导入记录!", "在列表第1处,字段性别导入失败!", "在列表第1处,字段生日导入失败!",
                          "在列表第2处,字段生日导入失败!", "在列表第3处,字段生日导入失败!", "数据导入过程结束!"}));
    // Four failed fields, two of them in B1; none of them rejects its row.
    QCOMPARE(result.errors, 4);
    QCOMPARE(view.progress.errors, 4);
    QCOMPARE(result.storedRows, 3); // the other fields of each row are stored
    // B2's valid 性别 is stored although its 生日 failed.
    QCOMPARE(rows(home, "SELECT sex FROM person WHERE ID=\"B2\""), QList<QVariantList>{{"男"}});
}

void TestImportRules::rowsTheTableRefusesAreReportedAtTheirOwnPosition()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // A 工号 already stored in the middle, an empty 姓名, and a 工号 of the file repeated at its end.
    const Prepared file(QStringLiteral("工号,姓名\nC1,甲\nA001,乙\nC2,\nC3,丙\nC1,丁"), {"工号", "姓名"});
    const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    // Stored are C1 and C3; refused are A001 (already stored), C2 (empty 姓名) and the second C1.
    QCOMPARE(result.storedRows, 2);
    QCOMPARE(result.failedRows, 3);
    QCOMPARE(result.errors, 3);
    // The start line, one line per refused row and the end line.
    QCOMPARE(view.lines.size(), 5);
    // Positions count from 0 with the heading line: one less than the row's 序号.
    QVERIFY(view.lines[1].startsWith(QStringLiteral("在列表第2处,数据库追加记录失败!字段值重复")));
    QVERIFY(view.lines[2].startsWith(QStringLiteral("在列表第3处,数据库追加记录失败!字段必须有值")));
    QVERIFY(view.lines[3].startsWith(QStringLiteral("在列表第5处,数据库追加记录失败!字段值重复")));
    QCOMPARE(view.lines.last(), QStringLiteral("数据导入过程结束!"));
    // Each refused row is skipped alone: no later row takes its place or its values.
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "C1", "C3"}));
    // The first C1 keeps 甲: the repeated C1 with 丁 does not overwrite it.
    QCOMPARE(rows(home, "SELECT name FROM person WHERE ID IN (\"C1\",\"C3\") ORDER BY ID"),
             (QList<QVariantList>{{"甲"}, {"丙"}}));
}

void TestImportRules::textsAreStoredCharacterForCharacter()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // Characters of one, two, three and four bytes in UTF-8 (the last a pair of UTF-16 halves).
    const QString address = QStringLiteral(u"Rue 5 Café ü 北京市 𠮷野家 \U0001F600 end");
    // The address is the last field, after a name with a four-byte character, so no separator
    // follows it.
    const Prepared file(QStringLiteral(u"工号,姓名,联系地址\nU1,𠮷田,") + address, {"工号", "姓名", "联系地址"});
    const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    QCOMPARE(result.errors, 0);
    // SQLite counts the characters of valid UTF-8 only.
    QCOMPARE(rows(home, "SELECT name, addr, length(addr) FROM person WHERE ID = \"U1\""),
             (QList<QVariantList>{{QStringLiteral(u"𠮷田"), address, int(address.toUcs4().size())}}));
}

void TestImportRules::impossibleValuesAreFieldFailuresWithTheirReason_data()
{
    using importfixture::gbk;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("report"); ///< the beginnings of the lines between the first and the last
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<QVariantList>>("stored");

    // Each reason appears in parentheses after the failed field; the texts are built once and
    // shared by the cases.
    const QString nul = QStringLiteral("含有控制字符U+0000");
    const QString date = QStringLiteral("日期超出1900年至2100年的范围");
    const QString number = QStringLiteral("数值超出-32768至32767的范围");
    // Without 工号 or 姓名 the row then fails as a row, as the report says next.
    QTest::newRow("NUL in 工号 and 姓名")
        << gbk("工号,姓名\nH1") + QByteArray(1, '\0') + gbk(",甲\nH2,乙") + QByteArray(1, '\0') + gbk("\nH3,丙")
        << QStringList{"工号", "姓名"}
        << QStringList{"在列表第1处,字段工号导入失败!（" + nul + "）", "在列表第1处,数据库追加记录失败!",
                       "在列表第2处,字段姓名导入失败!（" + nul + "）", "在列表第2处,数据库追加记录失败!"}
        << "SELECT ID, name FROM person WHERE ID LIKE \"H*\"" << QList<QVariantList>{{"H3", "丙"}};
    // The escape character fails P1's 籍贯, and P1 is stored with NULL there; the tab inside 上海\tX
    // passes and is kept.
    QTest::newRow("an escape in another field: the row is stored without it")
        << gbk("工号,姓名,籍贯\nP1,甲,\x1b[31m北京\nP2,乙,上海\tX") << QStringList{"工号", "姓名", "籍贯"}
        << QStringList{"在列表第1处,字段籍贯导入失败!（含有控制字符U+001B）"}
        << "SELECT ID, native FROM person WHERE ID LIKE \"P*\" ORDER BY ID"
        << QList<QVariantList>{{"P1", QVariant()}, {"P2", "上海\tX"}};
    // The range 1900 to 2100 is inclusive: the first and last days pass, and a day either side
    // fails with the range reason. Negative years and year 0 fail too; their expected lines stop
    // before the reason, so any reason matches.
    QTest::newRow("dates before 1900, after 2100, negative years")
        << gbk("工号,姓名,生日\nJ1,甲,1899-12-31\nJ2,乙,2101-01-01\nJ3,丙,1900-01-01\nJ4,丁,2100-12-31\nJ5,戊,-"
               "1-01-01\nJ6,己,0000-01-01")
        << QStringList{"工号", "姓名", "生日"}
        << QStringList{"在列表第1处,字段生日导入失败!（" + date + "）", "在列表第2处,字段生日导入失败!（" + date + "）",
                       "在列表第5处,字段生日导入失败!", "在列表第6处,字段生日导入失败!"}
        << "SELECT ID, birth FROM person WHERE ID LIKE \"J*\" ORDER BY ID"
        << QList<QVariantList>{{"J1", QVariant()},   {"J2", QVariant()}, {"J3", "1900-01-01"},
                               {"J4", "2100-12-31"}, {"J5", QVariant()}, {"J6", QVariant()}};
    // The range -32768 to 32767 is inclusive at both ends: K2's -32768 and 32767 are stored, while
    // 32768, -32769 and 99999999999 fail. Only the failed field is NULL.
    QTest::newRow("ages and years of service beyond a whole-number field")
        << gbk("工号,姓名,年龄,工龄,本单位工龄\nK1,甲,32768,1,1\nK2,乙,-32769,-32768,32767\nK3,丙,1,99999999999,0")
        << QStringList{"工号", "姓名", "年龄", "工龄", "本单位工龄"}
        << QStringList{"在列表第1处,字段年龄导入失败!（" + number + "）",
                       "在列表第2处,字段年龄导入失败!（" + number + "）",
                       "在列表第3处,字段工龄导入失败!（" + number + "）"}
        << "SELECT ID, age, workage, hereworkage FROM person WHERE ID LIKE \"K*\" ORDER BY ID"
        << QList<QVariantList>{{"K1", QVariant(), 1, 1}, {"K2", QVariant(), -32768, 32767}, {"K3", 1, QVariant(), 0}};
}

void TestImportRules::impossibleValuesAreFieldFailuresWithTheirReason()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, report);
    QFETCH(QString, query);
    QFETCH(QList<QVariantList>, stored);
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // The raw bytes are handed to a DelimitedSource with ',' as separator instead of being decoded
    // by the test.
    const Prepared file(std::make_unique<importing::DelimitedSource>(bytes, u','), captions);
    importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    // The report's first and last lines are the start and end lines, hence two more than the
    // expected middle lines, each matched by its start only.
    QCOMPARE(view.lines.size(), report.size() + 2);
    for (int i = 0; i < report.size(); ++i) {
        QVERIFY2(view.lines[i + 1].startsWith(report[i]), qPrintable(view.lines[i + 1]));
    }
    QCOMPARE(rows(home, query), stored);
}

void TestImportRules::linesAreCheckedAgainstTheFilesEncoding_data()
{
    using importfixture::gbk;
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("report");
    QTest::addColumn<QStringList>("stored"); ///< the names stored, in file order

    // Most UTF-8 Chinese is also valid GBK: read as GBK, 李四 would be stored as 鏉庡洓.
    QTest::newRow("a UTF-8 line in a GBK file")
        << gbk("工号,姓名,籍贯\nL1,张三,北京\n") + QByteArray("L2,李四,x\n") + gbk("L3,王五,上海\n") << "GBK"
        << QStringList{"在列表第2处,字段姓名导入失败!（疑为UTF-8编码）", "在列表第2处,数据库追加记录失败!"}
        << QStringList{"张三", "王五"};
    // Here the name is plain ASCII and passes, so the UTF-8 is caught in 籍贯 and L2 is stored with
    // its name.
    QTest::newRow("a UTF-8 line whose other fields are ASCII")
        << gbk("工号,姓名,籍贯\nL1,张三,北京\n") + QByteArray("L2,Li Si,天津\n") + gbk("L3,王五,上海\n") << "GBK"
        << QStringList{"在列表第2处,字段籍贯导入失败!（疑为UTF-8编码）"} << QStringList{"张三", "Li Si", "王五"};
    // M1's name holds bytes that are not GBK, so its row fails; M2's bad bytes are in 籍贯, so M2 is
    // stored as Yi.
    QTest::newRow("bytes GBK does not have")
        << gbk("工号,姓名,籍贯\nM1,") + QByteArray("\x81\x20") + gbk("甲,Beijing\nM2,Yi,北京") + QByteArray("\xFF\n")
        << "GBK"
        << QStringList{"在列表第1处,字段姓名导入失败!（不是GBK编码）", "在列表第1处,数据库追加记录失败!",
                       "在列表第2处,字段籍贯导入失败!（不是GBK编码）"}
        << QStringList{"Yi"};
    // With a byte order mark the file is read as UTF-8, and a line holding bytes that are not
    // UTF-8 fails its name and then its row.
    QTest::newRow("bytes UTF-8 does not have, after a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + QString("工号,姓名\nN1,甲\nN2,").toUtf8() + QByteArray("\xC3\x28乙\n")
        << "UTF-8（带BOM）"
        << QStringList{"在列表第2处,字段姓名导入失败!（不是UTF-8编码）", "在列表第2处,数据库追加记录失败!"}
        << QStringList{"甲"};
    // A file that is UTF-8 throughout reports nothing and stores both rows.
    QTest::newRow("a UTF-8 file is UTF-8 throughout")
        << QString("工号,姓名\nO1,甲\nO2,乙\n").toUtf8() << "UTF-8" << QStringList{} << QStringList{"甲", "乙"};
}

void TestImportRules::linesAreCheckedAgainstTheFilesEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(QStringList, report);
    QFETCH(QStringList, stored);
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    auto source = std::make_unique<importing::DelimitedSource>(bytes, u',');
    // The source settles the file's encoding before any line is imported, and the per-line checks
    // are made against it.
    QCOMPARE(importing::encodingName(source->encoding()), encoding);
    const Prepared file(std::move(source), {"工号", "姓名", "籍贯"});
    importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    QCOMPARE(view.lines.size(), report.size() + 2);
    for (int i = 0; i < report.size(); ++i) {
        QVERIFY2(view.lines[i + 1].startsWith(report[i]), qPrintable(view.lines[i + 1]));
    }
    QStringList names;
    // The installation's own A001 and A002 are left out, leaving only the names this file added.
    for (const QVariantList& row : rows(home, "SELECT name FROM person WHERE ID <> \"A001\" AND ID <> \"A002\"")) {
        names << row.first().toString();
    }
    QCOMPARE(names, stored);
}

void TestImportRules::deletionAnsweredNoChangesNothing()
{
    Installation home;
    ScriptedInteraction ui;
    // The single answer, No, goes to the deletion question.
    ui.answer({false});
    Recorder view;
    const Prepared file(QStringLiteral("工号,姓名\nD1,甲"), {"工号", "姓名"});
    RunOptions options = noBackup();
    options.clearFirst = true;
    const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
    QCOMPARE(result.outcome, Outcome::ClearDeclined);
    QCOMPARE(ui.texts(), QStringList{"真的要删除原数据库中的所有记录吗？"});
    // Declined before anything starts: no report line is sent and the progress panel is never
    // shown.
    QVERIFY(view.lines.isEmpty());
    QCOMPARE(view.progressShows, 0); // the panels of an earlier run stay
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
}

void TestImportRules::deletionAndRowsShareOneTransaction()
{
    Installation home;
    ScriptedInteraction ui;
    ui.answer({true});
    // While the run goes on, another connection still sees the table as it was.
    struct Watcher : Recorder
    {
        explicit Watcher(Installation& installation) : home(installation) {}
        // Each progress showing during the run records the persons that a separate look at the
        // database finds.
        void showProgress(const importing::Progress& shown) override
        {
            Recorder::showProgress(shown);
            // The final showing is skipped: by then the run has finished and its changes are
            // visible.
            if (shown.state != QStringLiteral("数据导入完毕!")) {
                seen << home.stored().join(u' ');
            }
        }
        Installation& home;
        QStringList seen;
    } view(home);
    // A clock that moves 60 ms per reading lets the 100 ms gate open often, so the view is shown
    // several times while the run is still open.
    qint64 now = 0;
    const Prepared file(QStringLiteral("工号,姓名\nE1,甲\nA001,乙\nE2,丙"), {"工号", "姓名"});
    RunOptions options = noBackup();
    options.clearFirst = true;
    const auto result =
        importing::runImport(home.dm, file.lines, file.columns, options, ui, view, [&now] { return now += 60; });
    QCOMPARE(view.lines,
             QStringList({"开始删除原表中的记录!", "原表中的记录删除完毕!", "开始导入记录!", "数据导入过程结束!"}));
    // E1, A001 and E2 are stored; A001 fits because the deletion came first in the same run.
    QCOMPARE(result.storedRows, 3); // A001 is free again once the old persons are gone
    QVERIFY(view.seen.size() >= 3);
    // Every mid-run look saw only the old persons: neither the deletion nor the new rows were
    // visible before the end.
    for (const QString& seen : std::as_const(view.seen)) {
        QCOMPARE(seen, QStringLiteral("A001 A002"));
    }
    QCOMPARE(home.stored(), QStringList({"E1", "A001", "E2"}));
    // No family row remains after the clearing run.
    QCOMPARE(rows(home, "SELECT count(*) FROM family"), QList<QVariantList>{{0}});
}

void TestImportRules::clearingTakesDetailRowsAlongAndOrphansAreReported()
{
    Installation home;
    // Detail rows for both old persons and for E9, a 工号 no person has yet, plus one contract for
    // A001.
    home.dm.db->executeScript(
        QStringLiteral("INSERT INTO family(id,name) VALUES ('A001','妻'),('A002','父'),('E9','旧');"
                       "INSERT INTO contracts(person_id) VALUES ('A001');"));
    // A person being edited in the browser: the edit ends before the run deletes him.
    home.dm.personquery->open();
    // Leaves the browser's person query in edit state with an unsaved change.
    home.dm.personquery->edit();
    home.dm.personquery->field(QStringLiteral("name")).setAsString(QStringLiteral("改了一半"));
    ScriptedInteraction ui;
    ui.answer({true});
    Recorder view;
    const Prepared file(QStringLiteral("工号,姓名\nA001,甲\nE9,乙"), {"工号", "姓名"});
    RunOptions options = noBackup();
    options.clearFirst = true;
    const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
    QCOMPARE(result.storedRows, 2);
    // The run ended the edit, and the query is back to browsing.
    QCOMPARE(home.dm.personquery->state(), engine::DatasetState::Browse);
    // The deleted persons' rows went with them: the new A001 does not inherit the old one's.
    QCOMPARE(rows(home, "SELECT id, name FROM family ORDER BY rowid"), (QList<QVariantList>{{"E9", "旧"}}));
    // The old A001's contract was deleted with him.
    QCOMPARE(rows(home, "SELECT count(*) FROM contracts"), QList<QVariantList>{{0}});
    // Rows older deletions left are named in the line of the row that now owns them.
    QVERIFY2(view.lines.contains("在列表第2处,工号E9下原有1条不属于任何人员的明细记录，现归该人员所有!"),
             qPrintable(view.lines.join(u'\n')));
    // Exactly one orphan line: A001's old detail rows were deleted, not handed to the new A001.
    QCOMPARE(view.lines.filter("不属于任何人员").size(), 1);
}

void TestImportRules::backup()
{
    Installation home;
    ScriptedInteraction ui; // no answers: a question would fail the test
    Recorder view;
    const Prepared file(QStringLiteral("工号,姓名\nF1,甲"), {"工号", "姓名"});
    // The test looks for the copy in the installation's folder.
    const QString bak = home.folder() + QStringLiteral("/roster.bak");
    QCOMPARE(importing::backupFile(), paths::apppath() + QStringLiteral("roster.bak"));

    // No roster.bak: a checked copy of the connection's database without a question.
    importing::runImport(home.dm, file.lines, file.columns, RunOptions(), ui, view);
    QVERIFY(ui.shown.isEmpty());
    QCOMPARE(view.lines.first(), QStringLiteral("原有数据库文件已经备份为[") + importing::backupFile() + u']');
    // The copy holds the persons as they were before F1 was imported.
    QCOMPARE(testdb::personIds(bak), QStringList({"A001", "A002"}));

    // roster.bak there: answered No, the old copy stays and no line says otherwise.
    const Prepared second(QStringLiteral("工号,姓名\nF2,乙"), {"工号", "姓名"});
    // Cleared so this run's first line can be checked.
    view.lines.clear();
    ui.answer({false});
    importing::runImport(home.dm, second.lines, second.columns, RunOptions(), ui, view);
    // The question names the file. No keeps the old copy, and the import goes on.
    QCOMPARE(ui.texts(), QStringList{"备份文件[roster.bak]已经存在，是否覆盖掉这个文件？"});
    QCOMPARE(view.lines.first(), QStringLiteral("开始导入记录!"));
    QCOMPARE(testdb::personIds(bak), QStringList({"A001", "A002"}));
    // The run went ahead without a new backup: both F1 and F2 are stored.
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "F1", "F2"}));

    // Answered Yes: the copy is replaced by the database as it is now.
    ui.answer({true});
    const Prepared third(QStringLiteral("工号,姓名\nF3,丙"), {"工号", "姓名"});
    importing::runImport(home.dm, third.lines, third.columns, RunOptions(), ui, view);
    // The replaced copy holds F1 and F2 but not F3, so it was made before this run's rows.
    QCOMPARE(testdb::personIds(bak), QStringList({"A001", "A002", "F1", "F2"}));
}

void TestImportRules::aFailedBackupStopsTheRun()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // A folder in the backup's place: no copy can take its name.
    QVERIFY(QDir(home.folder()).mkdir(QStringLiteral("roster.bak")));
    // The folder gets a child so it is not empty.
    QVERIFY(QDir(home.folder()).mkdir(QStringLiteral("roster.bak/keep")));
    // The first Yes answers the overwrite question; the second would answer the deletion question
    // if it came.
    ui.answer({true, true});
    const Prepared file(QStringLiteral("工号,姓名\nG1,甲"), {"工号", "姓名"});
    RunOptions options;
    options.clearFirst = true;
    const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
    QCOMPARE(result.outcome, Outcome::BackupFailed);
    QCOMPARE(view.lines.first(), QStringLiteral("数据库备份失败，导入已取消！"));
    // No line claims that a backup was made.
    QVERIFY(!view.lines.join(u'\n').contains(QStringLiteral("已经备份为")));
    QCOMPARE(ui.texts().size(), 1); // the deletion was never asked
    // Nothing was deleted or added.
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
}

void TestImportRules::dryRunReportsWhatTheRunReportsAndStoresNothing()
{
    // H1 has month 13, A001 is already stored, and the second H1 lacks 生日 and repeats a 工号. That
    // makes four errors, with H1 and H2 stored.
    const QString text = QStringLiteral("工号,姓名,生日\nH1,甲,1990-13-01\nA001,乙,\nH2,丙,1991-01-01\nH1,丁");
    // Index 0 holds the dry run's report, index 1 the real run's.
    QStringList reports[2];
    for (const bool dry : {true, false}) {
        Installation home;
        ScriptedInteraction ui;
        ui.answer({false}); // keep the old persons
        Recorder view;
        const Prepared file(text, {"工号", "姓名", "生日"});
        RunOptions options;
        options.dryRun = dry;
        options.clearFirst = false;
        const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
        QCOMPARE(result.storedRows, 2);
        QCOMPARE(result.errors, 4);
        if (dry) {
            QVERIFY(!QFileInfo::exists(importing::backupFile())); // a check makes no backup
            QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
            // The dry run adds one closing line saying nothing was written; takeLast removes it
            // before the reports are compared.
            QCOMPARE(view.lines.takeLast(), QStringLiteral("（只检查不导入：以上结果没有写入数据库）"));
        } else {
            QVERIFY(view.lines.first().startsWith(QStringLiteral("原有数据库文件已经备份为")));
            // The real run starts with the backup line, which the dry run lacks; it is dropped for
            // the comparison.
            view.lines.removeFirst();
            QCOMPARE(home.stored(), QStringList({"A001", "A002", "H1", "H2"}));
        }
        reports[dry ? 0 : 1] = view.lines;
    }
    // Apart from those lines, the check reports exactly what the import reports.
    QCOMPARE(reports[0], reports[1]);

    // The deletion runs inside the check too, and is undone with it.
    Installation home;
    ScriptedInteraction ui;
    ui.answer({true});
    Recorder view;
    const Prepared file(QStringLiteral("工号,姓名\nA001,新"), {"工号", "姓名"});
    RunOptions options;
    options.dryRun = true;
    options.clearFirst = true;
    const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
    QCOMPARE(result.errors, 0); // once the old A001 is deleted, the new one fits
    QCOMPARE(view.lines.first(), QStringLiteral("开始删除原表中的记录!"));
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
    // A001 still has the name the installation gave it.
    QCOMPARE(rows(home, "SELECT name FROM person WHERE ID=\"A001\""), QList<QVariantList>{{"张三"}});
}

void TestImportRules::filesOfEachEncodingImportTheSameRows()
{
    // Separator '|' and CR LF line ends; the same text is written as GBK, as UTF-8 and as UTF-8
    // with a byte order mark.
    const QString text = QStringLiteral("工号|姓名|籍贯\r\nJ1|欧阳娜娜|广东省佛山市\r\nJ2|李晓|内蒙古\r\n");
    QList<QVariantList> first;
    const QList<QByteArray> files = {importfixture::gbk(text), text.toUtf8(),
                                     QByteArray("\xEF\xBB\xBF") + text.toUtf8()};
    for (const QByteArray& bytes : files) {
        Installation home;
        ScriptedInteraction ui;
        Recorder view;
        // Written to a real file so openSource reads it from disk and picks the encoding itself.
        const QString path = home.write(QStringLiteral("persons.txt"), bytes);
        const Prepared file(importing::openSource(path, u'|'), {"工号", "姓名", "籍贯"});
        importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
        const auto stored = rows(home, "SELECT ID,name,native FROM person WHERE ID LIKE \"J*\" ORDER BY ID");
        QCOMPARE(stored.size(), 2);
        // The first file's rows are checked against known text, and each later file must match
        // them.
        if (first.isEmpty()) {
            first = stored;
            QCOMPARE(first[0], (QVariantList{"J1", "欧阳娜娜", "广东省佛山市"}));
        }
        QCOMPARE(stored, first);
    }
}

void TestImportRules::theViewIsShownAtMostEvery100ms()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    QString text = QStringLiteral("工号,姓名\n");
    // 1000 data rows after the heading.
    for (int i = 0; i < 1000; ++i) {
        text += QStringLiteral("K%1,某%1\n").arg(i);
    }
    const Prepared file(text, {"工号", "姓名"});
    // Each clock reading advances 1 ms.
    qint64 now = 0;
    const auto result =
        importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view, [&now] { return now += 1; });
    QCOMPARE(result.storedRows, 1000);
    // About one clock reading per row: 1001 rows over ~1000 ms are at most ~11 showings.
    QVERIFY2(view.progressShows >= 2 && view.progressShows <= 12, qPrintable(QString::number(view.progressShows)));
    // The report lines are shown no more often than the progress.
    QVERIFY(view.shows <= view.progressShows);
    QCOMPARE(view.lines.size(), 2); // every line arrives, batched
}

void TestImportRules::quotedFields_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QStringList>>("fields");
    QTest::addColumn<QStringList>("rowFaults"); ///< by row, "" for a row without fault

    // A comma inside quotes belongs to the field, and the quotes are removed.
    QTest::newRow("separator inside quotes")
        << "1,\"北京市海淀区, 某路1号\",x" << QList<QStringList>{{"1", "北京市海淀区, 某路1号", "x"}}
        << QStringList{""};
    // Two quotes inside a quoted field stand for one, so four quotes in a row make a quoted field
    // holding a single quote.
    QTest::newRow("doubled quote") << "\"他说\"\"好\"\"\",\"\"\"\"" << QList<QStringList>{{"他说\"好\"", "\""}}
                                   << QStringList{""};
    // A line break inside quotes stays in the field as written, LF or CR LF, and does not end the
    // row.
    QTest::newRow("line breaks inside quotes, LF and CR LF")
        << "a,\"第一行\n第二行\",b\r\nc,\"x\r\ny\",d"
        << QList<QStringList>{{"a", "第一行\n第二行", "b"}, {"c", "x\r\ny", "d"}} << QStringList{"", ""};
    QTest::newRow("empty quoted and unquoted fields")
        << "\"\",,\"\"" << QList<QStringList>{{"", "", ""}} << QStringList{""};
    // A quote that does not open a field is plain text.
    QTest::newRow("a quote inside an unquoted field stays")
        << "5\"寸,ab\"c\"" << QList<QStringList>{{"5\"寸", "ab\"c\""}} << QStringList{""};
    // After a closing quote, the rest up to the separator is appended to the field.
    QTest::newRow("text after a closing quote on the same line is kept")
        << "\"ab\"c,d" << QList<QStringList>{{"abc", "d"}} << QStringList{""};
    // The unclosed quote stays in its field as text and the row gets the fault. The next line
    // break still ends the row, so the rows after it parse normally.
    QTest::newRow("a quote that never closes fails its line only")
        << "1,\"甲,x\n2,乙,y\n3,丙,z" << QList<QStringList>{{"1", "\"甲", "x"}, {"2", "乙", "y"}, {"3", "丙", "z"}}
        << QStringList{"引号没有闭合", "", ""};
    // Row 2's own quotes do not pair with row 1's stray quote.
    QTest::newRow("a stray quote is not closed by a later field's quotes")
        << "1,\"甲,x\n2,\"乙\",y\n3,丙,z" << QList<QStringList>{{"1", "\"甲", "x"}, {"2", "乙", "y"}, {"3", "丙", "z"}}
        << QStringList{"引号没有闭合", "", ""};
}

void TestImportRules::quotedFields()
{
    QFETCH(QString, text);
    QFETCH(QList<QStringList>, fields);
    QFETCH(QStringList, rowFaults);
    const LineList lines(text, u',');
    QCOMPARE(lines.rowCount(), fields.size());
    for (int row = 0; row < fields.size(); ++row) {
        QCOMPARE(lines.fields(row), fields[row]);
        // rowFault is empty for a row without fault.
        QCOMPARE(lines.row(row).rowFault, rowFaults[row]);
    }
}

void TestImportRules::aSpreadsheetCsvInGbkWithCrLfAndInUtf8WithBomGivesTheSameRows()
{
    // As a spreadsheet program saves "CSV (逗号分隔)" and "CSV UTF-8": quotes only where needed.
    const QString text =
        QStringLiteral("工号,姓名,联系地址,手机\r\nK1,欧阳娜娜,\"广东省佛山市, 禅城区\",13900000001\r\n"
                       "K2,李晓,\"内蒙古\"\"草原\"\"路\",13900000002\r\n");
    QList<QList<QVariantList>> stored;
    QList<QList<QStringList>> read;
    // GBK with CR LF first, then UTF-8 with a byte order mark.
    for (const QByteArray& bytes : {importfixture::gbk(text), QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
        Installation home;
        ScriptedInteraction ui;
        Recorder view;
        const Prepared file(importing::openSource(home.write("persons.csv", bytes), u','),
                            {"工号", "姓名", "联系地址", "手机"});
        QList<QStringList> fields;
        for (int row = 0; row < file.lines.rowCount(); ++row) {
            fields << file.lines.fields(row);
        }
        read << fields;
        QCOMPARE(importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view).errors, 0);
        stored << rows(home, "SELECT ID,name,addr,mphone FROM person WHERE ID LIKE \"K*\" ORDER BY ID");
    }
    // Both the parsed fields and the stored rows must agree between the two files.
    QCOMPARE(read[0], read[1]);
    QCOMPARE(stored[0], stored[1]);
    QCOMPARE(stored[0], (QList<QVariantList>{{"K1", "欧阳娜娜", "广东省佛山市, 禅城区", "13900000001"},
                                             {"K2", "李晓", "内蒙古\"草原\"路", "13900000002"}}));
}

void TestImportRules::anUnclosedQuoteFailsItsLineAndTheRestIsImported()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // V1's quote never closes, while V3's closes on its own line.
    const Prepared file(QStringLiteral("工号,姓名,联系地址\nV1,甲,\"东路\nV2,乙,西路\nV3,丙,\"南路, 1号\"\n"),
                        {"工号", "姓名", "联系地址"});
    const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    // The unclosed quote fails V1 as a whole row, with the reason given; no field line is reported
    // for it.
    QCOMPARE(view.lines,
             QStringList({"开始导入记录!", "在列表第1处,该行导入失败!（引号没有闭合）", "数据导入过程结束!"}));
    QCOMPARE(result.failedRows, 1);
    QCOMPARE(result.errors, 1);
    // V2 is unaffected by the faulty line before it.
    QCOMPARE(rows(home, "SELECT ID,addr FROM person WHERE ID LIKE \"V*\" ORDER BY ID"),
             (QList<QVariantList>{{"V2", "西路"}, {"V3", "南路, 1号"}}));
}

void TestImportRules::headingsAssignTheirFields_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QStringList>("captions"); ///< by column, "-" for a column left free
    // The data columns the headings left free, counting from 1.
    QTest::addColumn<QList<int>>("unmapped");

    QTest::newRow("menu captions") << QStringList{"工号", "姓名", "身份证号"} << QStringList{"工号", "姓名", "身份证号"}
                                   << QList<int>{};
    // Headings may be database field names; letter case and blanks, leading, trailing or inside,
    // are ignored.
    QTest::newRow("field names, letter case and blanks ignored")
        << QStringList{" id", "NAME ", "card ID", "Dept_1"} << QStringList{"工号", "姓名", "身份证号", "二级部门"}
        << QList<int>{};
    // Headings in another wording map through the settings file to the menu captions.
    QTest::newRow("the export's captions")
        << QStringList{"出生日期", "家庭住址", "入本单位时间", "主修专业"}
        << QStringList{"生日", "联系地址", "本单位工作时间", "所学专业"} << QList<int>{};
    // A second heading for a field already taken (name after 姓名) stays free, as do unknown and
    // empty headings, so columns 2, 3, 5 and 6 are free.
    QTest::newRow("unknown, empty and repeated headings stay free")
        << QStringList{"工号", "爱好", "", "姓名", "name", "备注"} << QStringList{"工号", "-", "-", "姓名", "-", "-"}
        << QList<int>{2, 3, 5, 6};
}

void TestImportRules::headingsAssignTheirFields()
{
    QFETCH(QStringList, headings);
    QFETCH(QStringList, captions);
    QFETCH(QList<int>, unmapped);
    // The shipped settings as the installation writes them (GBK).
    QFile shipped(QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data/sysdata.ini"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QTemporaryDir folder;
    const QString ini = folder.filePath(QStringLiteral("sysdata.ini"));
    // The shipped file is read as UTF-8 and written back through textfile::writeLines into a
    // temporary folder, so headingTags reads that copy.
    textfile::writeLines(ini, textfile::splitLines(QString::fromUtf8(shipped.readAll())));
    ColumnMap columns;
    // One more column for 序号.
    columns.reset(int(headings.size()) + 1);
    // assignByHeadings returns the data columns it left free.
    QCOMPARE(columns.assignByHeadings(headings, importing::headingTags(ini)), unmapped);
    QCOMPARE(columns.captions(), captions);
}

void TestImportRules::aSavedMappingAssignsTheColumnsOfAnotherFile()
{
    Installation home;
    QDir(home.folder()).mkpath(QStringLiteral("data"));
    ScriptedInteraction ui;
    Recorder view;
    // The third column is left free, so the saved captions record it as free.
    Prepared first(QStringLiteral("编号,名字,备注,电话\nW1,甲,x,1\n"), {"工号", "姓名", "", "手机"});
    importing::savedmappings::save(QStringLiteral("人事处花名册"), first.columns.captions());
    // A second mapping, so the lookup by name below must pick the right one.
    importing::savedmappings::save(QStringLiteral("其他"), {"姓名", "工号"});
    QCOMPARE(importing::savedmappings::names(), QStringList({"人事处花名册", "其他"}));

    // Next month's list: the same columns, headings nobody can map.
    Prepared second(QStringLiteral("No.,Name,Note,Tel\nW2,乙,y,2\nW3,丙,z,3\n"), {});
    // The saved captions are applied by position, whatever this file's headings say.
    second.columns.applyCaptions(importing::savedmappings::captions(QStringLiteral("人事处花名册")));
    // A free column appears as '-'.
    QCOMPARE(second.columns.captions(), QStringList({"工号", "姓名", "-", "手机"}));
    QCOMPARE(importing::runImport(home.dm, second.lines, second.columns, noBackup(), ui, view).errors, 0);
    QCOMPARE(rows(home, "SELECT ID,name,mphone FROM person WHERE ID LIKE \"W*\" ORDER BY ID"),
             (QList<QVariantList>{{"W2", "乙", "2"}, {"W3", "丙", "3"}}));
    // A name containing '=' cannot be saved and throws FileError.
    QVERIFY_THROWS_EXCEPTION(FileError, importing::savedmappings::save(QStringLiteral("a=b"), {"工号"}));
}

void TestImportRules::existingPersonsAreUpdatedWithTheAssignedFieldsOnly()
{
    Installation home;
    // A001 gets values in fields the file does not touch, to show they survive an update.
    home.dm.db->executeScript(QStringLiteral("UPDATE person SET phone='010-1', native='河北' WHERE ID='A001'"));
    ScriptedInteraction ui;
    const QString text = QStringLiteral("工号,姓名,联系电话\na001,张三丰,010-2\nX1,新人,010-3\n");
    {
        // 跳过并报告: the second 工号 is refused as always.
        Recorder view;
        const Prepared file(text, {"工号", "姓名", "联系电话"});
        const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
        // a001 differs from A001 only in letter case and is still refused as a duplicate, while X1
        // is stored.
        QCOMPARE(result.failedRows, 1);
        QVERIFY(view.lines[1].startsWith(QStringLiteral("在列表第1处,数据库追加记录失败!")));
    }
    Recorder view;
    const Prepared file(QStringLiteral("工号,姓名,联系电话\na001,张三丰,010-2\nX2,新人二,010-4\n"),
                        {"工号", "姓名", "联系电话"});
    RunOptions options = noBackup();
    // With updateExisting, a 工号 already stored updates that person instead of failing the row.
    options.updateExisting = true;
    const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
    QCOMPARE(view.lines, QStringList({"开始导入记录!", "在列表第1处,工号a001已更新", "数据导入过程结束!"}));
    // One update, reported with the 工号 as the file writes it.
    QCOMPARE(result.updatedRows, 1);
    QCOMPARE(result.storedRows, 2); // a 工号 not there yet is a new person
    // The stored 工号 keeps its letters; the fields the file does not have keep their values.
    QCOMPARE(rows(home, "SELECT ID,name,phone,native,status FROM person WHERE ID='A001'"),
             (QList<QVariantList>{{"A001", "张三丰", "010-2", "河北", 1}}));
    // X1 is from the first run and X2 from this one.
    QCOMPARE(home.stored(), QStringList({"A001", "A002", "X1", "X2"}));
}

void TestImportRules::theDryRunReportsWhatAnUpdateWouldDo()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // A002 exists and would be updated; Y1 would be new.
    const Prepared file(QStringLiteral("工号,姓名\nA002,李四四\nY1,新人\n"), {"工号", "姓名"});
    RunOptions options = noBackup();
    options.updateExisting = true;
    options.dryRun = true;
    const auto result = importing::runImport(home.dm, file.lines, file.columns, options, ui, view);
    QCOMPARE(view.lines, QStringList({"开始导入记录!", "在列表第1处,工号A002已更新", "数据导入过程结束!",
                                      "（只检查不导入：以上结果没有写入数据库）"}));
    QCOMPARE(result.updatedRows, 1);
    QCOMPARE(result.storedRows, 2);
    // The name stays 李四, and Y1 is not stored.
    QCOMPARE(rows(home, "SELECT name FROM person WHERE ID='A002'"), QList<QVariantList>{{"李四"}});
    QCOMPARE(home.stored(), QStringList({"A001", "A002"}));
}

void TestImportRules::importedPersonsGetTheirAgesAndYearsOfService()
{
    Installation home;
    // The clock is fixed at 2009-06-15, the day ages and years are counted to.
    home.dm.clock = [] { return QDateTime(QDate(2009, 6, 15), QTime(9, 0)); };
    ScriptedInteraction ui;
    Recorder view;
    // The file's own 年龄 gives way to the birth date; without a date a field keeps what it has.
    const Prepared file(QStringLiteral("工号,姓名,生日,参加工作时间,本单位工作时间,年龄\n"
                                       "G1,甲,1980-06-15,1999-07-01,2010-01-01,99\n"
                                       "G2,乙,,2009-06-14,,40\n"
                                       "G3,丙,1980-06-16,,,\n"),
                        {"工号", "姓名", "生日", "参加工作时间", "本单位工作时间", "年龄"});
    QCOMPARE(importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view).errors, 0);
    // G1, born 1980-06-15, turns 29 that day, so 29 replaces the file's 99; G3, born a day later,
    // is 28. G1 began work 1999-07-01, two weeks short of 10 years, so 9. A start in 2010 counts
    // as 0, G2's start the day before gives 0, and G2 without a birth date keeps its 40.
    QCOMPARE(rows(home, "SELECT ID,age,workage,hereworkage FROM person WHERE ID LIKE \"G*\" ORDER BY ID"),
             (QList<QVariantList>{{"G1", 29, 9, 0}, {"G2", 40, 0, QVariant()}, {"G3", 28, QVariant(), QVariant()}}));
}

void TestImportRules::importedPersonsGetTheirRetirementMonth()
{
    Installation home;
    ScriptedInteraction ui;
    Recorder view;
    // A category of no law is a failed field: the person is stored without it, and a woman
    // without a category gets no month.
    const Prepared file(QStringLiteral("工号,姓名,性别,生日,退休类别\n"
                                       "R1,甲,男,1965-01-20,\n"
                                       "R2,乙,女,1971-04-02,女职工（原55岁）\n"
                                       "R3,丙,女,1984-11-30,女职工（原50岁）\n"
                                       "R4,丁,女,1971-04-02,女工人\n"
                                       "R5,戊,男,,男职工（原60岁）\n"),
                        {"工号", "姓名", "性别", "生日", "退休类别"});
    // R4's 女工人 is refused by the retirement rules and is the run's only error.
    const auto result = importing::runImport(home.dm, file.lines, file.columns, noBackup(), ui, view);
    QCOMPARE(result.errors, 1);
    QCOMPARE(result.storedRows, 5);
    QVERIFY2(view.lines.contains(
                 QStringLiteral("在列表第4处,字段退休类别导入失败!（%1）").arg(retirementrule::refusalText())),
             qPrintable(view.lines.join(u'\n')));
    // R1, a man born 1965-01-20 without a category, gets 2025-02. R4 gets no month as a woman
    // without a category, R5 as a person without a birth date.
    QCOMPARE(rows(home, "SELECT ID,retirekind,retiremonth FROM person WHERE ID LIKE \"R*\" ORDER BY ID"),
             (QList<QVariantList>{{"R1", QVariant(), "2025-02"},
                                  {"R2", "女职工（原55岁）", "2026-08"},
                                  {"R3", "女职工（原50岁）", "2039-11"},
                                  {"R4", QVariant(), QVariant()},
                                  {"R5", "男职工（原60岁）", QVariant()}}));
}

void TestImportRules::anUpdateComputesTheRetirementMonthFromTheStoredFields()
{
    Installation home;
    // Both persons get a retirement month of 1999-01 that the update must replace.
    home.dm.db->executeScript(
        QStringLiteral("UPDATE person SET sex='女', birth='1975-02-10', retiremonth='1999-01' WHERE ID='A001';"
                       "UPDATE person SET sex='男', birth='1976-08-01', retiremonth='1999-01' WHERE ID='A002';"));
    ScriptedInteraction ui;
    Recorder view;
    // A001 gets her category, A002 a new birth date: each month follows the stored other fields.
    const Prepared file(QStringLiteral("工号,退休类别,生日\nA001,女职工（原50岁）,\nA002,,1976-09-01\n"),
                        {"工号", "退休类别", ""});
    // The third column's caption is empty, so that column stays free and the file's 1976-09-01 is
    // not imported.
    RunOptions options = noBackup();
    options.updateExisting = true;
    QCOMPARE(importing::runImport(home.dm, file.lines, file.columns, options, ui, view).updatedRows, 2);
    // A001, born 1975-02-10 with her new category, gets 2025-03. A002, with neither category nor
    // birth assigned, is recomputed from the stored 1976-08-01 to 2039-07, replacing 1999-01.
    QCOMPARE(rows(home, "SELECT ID,retiremonth FROM person ORDER BY ID"),
             (QList<QVariantList>{{"A001", "2025-03"}, {"A002", "2039-07"}}));
    // A separate recorder for the second run's report.
    Recorder second;
    const Prepared births(QStringLiteral("工号,生日\nA002,1976-09-01\n"), {"工号", "生日"});
    // Now 生日 is assigned, so A002's birth becomes 1976-09-01 and the month moves with it to
    // 2039-09.
    QCOMPARE(importing::runImport(home.dm, births.lines, births.columns, options, ui, second).updatedRows, 1);
    QCOMPARE(rows(home, "SELECT retiremonth FROM person WHERE ID='A002'"), (QList<QVariantList>{{"2039-09"}}));
}

// Generates main(), which runs every private slot in declaration order.
QTEST_MAIN(TestImportRules)
#include "test_importrules.moc"
