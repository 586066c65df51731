/*
 * Calls the stats, resultfile and statchart functions directly, without the window or the command
 * line. parseDefinition turns an ini value into a SQL file path, the raw parameter text and nine
 * parameter slots. stats::run takes that definition with an engine::Database opened on a StatsHome
 * copy and returns an engine::ResultSet. resultfile::write output is read back by an external
 * Python script, and statchart::chartOf is checked against hand-built result sets. Each database
 * test makes its own StatsHome, so inserts and deletes stay inside one test.
 */
#include "exchange/resultfile.h"
#include "exchange/statchart.h"
#include "exchange/statistics.h"
#include "platform/textstore.h"
#include "statshome.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

/// Statistics: the definition's words and parameters, the nine replacement passes, the read-only
/// run of the shipped samples, the five saved formats read back by independent readers, and the
/// chart a result allows.
class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void definitions_data();
    void definitions();
    void parameters_data();
    void parameters();
    void extensions_data();
    void extensions();
    void everySampleRunsWithRows();
    void agegroupUsesItsParametersTwice();
    void retirementsByYearOfTheNextFiveYears();
    void anEmptyAgeCountsAsUnknown_data();
    void anEmptyAgeCountsAsUnknown();
    void writingStatementIsRefused_data();
    void writingStatementIsRefused();
    void missingFileIsNamed();
    void savedFilesReadBack_data();
    void savedFilesReadBack();
    void chartNeedsOneTextAndNumbers_data();
    void chartNeedsOneTextAndNumbers();
};

// Each row gives an ini value, the expected sqlFile (the "/s/" prefix joined directly to the
// name), the expected paramText (everything after the first '(', including the closing ')'), and
// the parameters. For example, "a.sql(,y)" puts "y" in the first slot, because the empty word is
// dropped. In "a.sql  (1)", the blanks before '(' are trimmed from the path.
void TestStatistics::definitions_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("paramText");
    QTest::addColumn<QStringList>("params");
    QTest::newRow("file alone") << "a.sql"
                                << "/s/a.sql"
                                << "" << QStringList{};
    QTest::newRow("two parameters") << "a.sql(x,y)"
                                    << "/s/a.sql"
                                    << "x,y)" << QStringList{"x", "y"};
    QTest::newRow("empty first parameter collapses") << "a.sql(,y)"
                                                     << "/s/a.sql"
                                                     << "y)" << QStringList{"y"};
    QTest::newRow("blanks stay in their word") << "a.sql(30, 40)"
                                               << "/s/a.sql"
                                               << "30, 40)" << QStringList{"30", " 40"};
    QTest::newRow("blanks around the whole path go") << "a.sql  (1)"
                                                     << "/s/a.sql"
                                                     << "1)" << QStringList{"1"};
    // A value without parentheses is taken whole as the file name. missingFileIsNamed expects the
    // same "NULL" name for a statistic that is not defined.
    QTest::newRow("a missing key") << "NULL"
                                   << "/s/NULL"
                                   << "" << QStringList{};
}

void TestStatistics::definitions()
{
    QFETCH(QString, value);
    QFETCH(QString, file);
    QFETCH(QString, paramText);
    QFETCH(QStringList, params);
    const stats::Definition d = stats::parseDefinition(value, QStringLiteral("/s/"));
    QCOMPARE(d.sqlFile, file);
    QCOMPARE(d.paramText, paramText);
    // d.params always has nine entries, so the expected list is padded with empty strings. For
    // example, {"x", "y"} becomes x, y and seven empty slots.
    while (params.size() < 9) {
        params << QString();
    }
    QCOMPARE(d.params, params);
}

// replaceParams makes one pass per parameter number, ignoring letter case. The rows trace its
// rules: "%param10" with 7 becomes "70", because %param1 matches first and the 0 stays. Parameters
// that are absent become empty. In the nine-parameter row, the empty middle slots do not disturb
// 9, 8 and 1, which gives "981".
void TestStatistics::parameters_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("every occurrence, any letter case")
        << "age < %param1 OR %PARAM1 = %Param1" << QStringList{"30"} << "age < 30 OR 30 = 30";
    QTest::newRow("%param10 is %param1 and a 0") << "x = %param10" << QStringList{"7"} << "x = 70";
    QTest::newRow("missing parameters are empty")
        << "[%param1][%param2][%param3]" << QStringList{"a", "b"} << "[a][b][]";
    // Text inserted within a pass is not searched again in that pass. Here "%param1x" is inserted
    // twice and left alone, rather than expanding without end.
    QTest::newRow("inserted text is not searched in the same pass")
        << "%param1|%param1" << QStringList{"%param1x"} << "%param1x|%param1x";
    // Pass 1 turns "%param1" into "<%param2>", and pass 2 then replaces "%param2" with "b", giving
    // "<b>".
    QTest::newRow("a later pass searches earlier insertions") << "%param1" << QStringList{"<%param2>", "b"} << "<b>";
    QTest::newRow("nine parameters") << "%param9%param8%param1" << QStringList{"1", "", "", "", "", "", "", "8", "9"}
                                     << "981";
}

void TestStatistics::parameters()
{
    QFETCH(QString, line);
    QFETCH(QStringList, params);
    QFETCH(QString, expected);
    QCOMPARE(stats::replaceParams(line, params), expected);
}

// withExtension appends "." plus the extension unless the name's last characters already equal it,
// ignoring case. Only those characters are compared, not a dot: "rtxt" is kept as it is, "r.htm"
// becomes "r.htm.txt", and "r.xls" becomes "r.xls.xlsx", because "xls" is not "xlsx".
void TestStatistics::extensions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no extension") << "结果"
                                  << "txt"
                                  << "结果.txt";
    QTest::newRow("upper case") << "r.TXT"
                                << "txt"
                                << "r.TXT";
    QTest::newRow("no dot compared") << "rtxt"
                                     << "txt"
                                     << "rtxt";
    QTest::newRow("another extension") << "r.htm"
                                       << "txt"
                                       << "r.htm.txt";
    QTest::newRow("workbook, four characters") << "r.XLSX"
                                               << "xlsx"
                                               << "r.XLSX";
    QTest::newRow("old workbook name") << "r.xls"
                                       << "xlsx"
                                       << "r.xls.xlsx";
}

void TestStatistics::extensions()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, saved);
    QCOMPARE(resultfile::withExtension(name, extension), saved);
}

// Every statistic listed in the ini file must parse, run, and return at least one row; at least 14
// are expected. The catch turns a RosterError into a failure that names the statistic and the
// error message, so the failing sample is identified.
void TestStatistics::everySampleRunsWithRows()
{
    StatsHome home;
    home.addRetirementNextYear();
    engine::Database db;
    db.open(home.db.path());
    const QStringList names = stats::statisticNames(textstore::files(), paths::sysinifile());
    QVERIFY(names.size() >= 14);
    for (const QString& name : names) {
        const auto d = stats::parseDefinition(stats::definitionValue(textstore::files(), paths::sysinifile(), name),
                                              paths::sqlpath());
        engine::ResultSet result;
        try {
            result = stats::run(db, textstore::files(), d);
        } catch (const RosterError& e) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + e.message()));
        }
        QVERIFY2(!result.rows.isEmpty(), qPrintable(name));
    }
}

// agegroup.sql runs with the boundaries 30, 40 and 50. Each row's label must be one of the five
// bands. The band counts must add up to the number of persons with status 1, so together the bands
// count each active person once in total.
void TestStatistics::agegroupUsesItsParametersTwice()
{
    StatsHome home;
    engine::Database db;
    db.open(home.db.path());
    const auto d = stats::parseDefinition(QStringLiteral("agegroup.sql(30,40,50)"), paths::sqlpath());
    const engine::ResultSet result = stats::run(db, textstore::files(), d);
    QCOMPARE(result.columns, (QStringList{"年龄段", "人数", "最小年龄", "最大年龄"}));
    const QStringList bands{"未知", "30岁以下", "30-40岁", "40-50岁", "50岁以上"};
    qint64 people = 0;
    for (const QVariantList& row : result.rows) {
        QVERIFY2(bands.contains(row[0].toString()), qPrintable(row[0].toString()));
        people += row[1].toLongLong();
    }
    QCOMPARE(people, db.selectValue(QStringLiteral("SELECT Count(*) FROM person WHERE status = 1")).toLongLong());
}

/// From this month to the end of the fourth year after this one; neither those past their month
/// nor the departed count.
void TestStatistics::retirementsByYearOfTheNextFiveYears()
{
    StatsHome home;
    engine::Database db;
    db.open(home.db.path());
    // The table is emptied so that only the seven persons inserted below are counted.
    db.execute(QStringLiteral("DELETE FROM person"));
    const QDate today = QDate::currentDate();
    // The first day of the current month; retiremonth is stored as "yyyy-MM", so the day is
    // dropped anyway.
    const QDate month(today.year(), today.month(), 1);
    const auto add = [&db](const QString& id, const QDate& retires, int status) {
        db.execute(QStringLiteral("INSERT INTO person(ID,name,status,retiremonth) VALUES (?1,'某',?2,?3)"),
                   {id, status, retires.toString(QStringLiteral("yyyy-MM"))});
    };
    // Expected tally: P1 (last month) is excluded. P2 (this month) counts for this year. P3 and P4
    // count for next year. P5 (December of year+4) is included and P6 (January of year+5) is not.
    // P7 has status 2 and is excluded. That gives this year 1, next year 2 and year+4 1.
    add(QStringLiteral("P1"), month.addMonths(-1), 1);
    add(QStringLiteral("P2"), month, 1);
    add(QStringLiteral("P3"), month.addYears(1), 1);
    add(QStringLiteral("P4"), month.addYears(1), 1);
    add(QStringLiteral("P5"), QDate(today.year() + 4, 12, 1), 1);
    add(QStringLiteral("P6"), QDate(today.year() + 5, 1, 1), 1);
    add(QStringLiteral("P7"), month.addYears(2), 2);
    const auto d = stats::parseDefinition(
        stats::definitionValue(textstore::files(), paths::sysinifile(), QStringLiteral("今后五年退休人数")),
        paths::sqlpath());
    const engine::ResultSet result = stats::run(db, textstore::files(), d);
    // If the date changed while the statistic ran, its idea of "this month" may differ from the
    // years computed from today, so the comparison is skipped.
    if (QDate::currentDate() != today) {
        QSKIP("midnight passed during the test");
    }
    QCOMPARE(result.columns, (QStringList{"退休年份", "人数"}));
    QStringList rows;
    for (const QVariantList& row : result.rows) {
        rows << row[0].toString() + u'|' + row[1].toString();
    }
    // Years with no retirements, here year+2 and year+3, are expected to be absent rather than
    // listed with 0.
    QCOMPARE(rows, (QStringList{QStringLiteral("%1|1").arg(today.year()), QStringLiteral("%1|2").arg(today.year() + 1),
                                QStringLiteral("%1|1").arg(today.year() + 4)}));
}

// Each row names a grouping statistic, the column it groups on, and the label of its highest band.
void TestStatistics::anEmptyAgeCountsAsUnknown_data()
{
    QTest::addColumn<QString>("definition");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("topBand");
    QTest::newRow("age") << "agegroup.sql(30,40,50)"
                         << "age"
                         << "50岁以上";
    QTest::newRow("years here") << "servicegroup.sql(5,10,20)"
                                << "hereworkage"
                                << "20年以上";
}

/// Persons whose derived years were never computed have none: they are not the oldest.
void TestStatistics::anEmptyAgeCountsAsUnknown()
{
    QFETCH(QString, definition);
    QFETCH(QString, column);
    QFETCH(QString, topBand);
    StatsHome home;
    engine::Database db;
    db.open(home.db.path());
    // Runs the statistic again on each call and maps each band label to its count, so the counts
    // before and after the inserts can be compared band by band.
    const auto bandCounts = [&] {
        QMap<QString, qint64> counts;
        for (const QVariantList& row :
             stats::run(db, textstore::files(), stats::parseDefinition(definition, paths::sqlpath())).rows) {
            counts.insert(row[0].toString(), row[1].toLongLong());
        }
        return counts;
    };
    const QMap<QString, qint64> before = bandCounts();
    // Two persons get NULL in the grouped column and one gets 99. Unknown must rise by 2 and the
    // top band by 1, so a NULL never falls into the highest band.
    db.executeScript(
        QStringLiteral("INSERT INTO person(ID,name,status,%1) VALUES ('U1','甲',1,NULL),('U2','乙',1,NULL),"
                       "('U3','丙',1,99)")
            .arg(column));
    const QMap<QString, qint64> after = bandCounts();
    QCOMPARE(after.value(QStringLiteral("未知")), before.value(QStringLiteral("未知")) + 2);
    QCOMPARE(after.value(topBand), before.value(topBand) + 1);
}

void TestStatistics::writingStatementIsRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("delete") << "DELETE FROM person";
    QTest::newRow("select, then a delete") << "SELECT * FROM person;\nDELETE FROM person";
    QTest::newRow("update with a parameter") << "UPDATE person SET name = \"%param1\"";
    QTest::newRow("pragma") << "PRAGMA case_sensitive_like=1";
}

void TestStatistics::writingStatementIsRefused()
{
    QFETCH(QString, sql);
    StatsHome home;
    home.writeText(QStringLiteral("data/sql/bad.sql"), sql);
    engine::Database db;
    db.open(home.db.path());
    // Concatenating every name gives a fingerprint of the person table, which must not change
    // after the refused run.
    const QVariant before = db.selectValue(QStringLiteral("SELECT group_concat(name) FROM person"));
    // The single parameter x feeds only the UPDATE row; the other rows do not use %param1.
    const auto d = stats::parseDefinition(QStringLiteral("bad.sql(x)"), paths::sqlpath());
    QVERIFY_THROWS_EXCEPTION(engine::RefusedStatement, stats::run(db, textstore::files(), d));
    QCOMPARE(db.selectValue(QStringLiteral("SELECT group_concat(name) FROM person")), before);
}

void TestStatistics::missingFileIsNamed()
{
    StatsHome home;
    engine::Database db;
    db.open(home.db.path());
    const auto d = stats::parseDefinition(
        stats::definitionValue(textstore::files(), paths::sysinifile(), QStringLiteral("没有这个")), paths::sqlpath());
    try {
        stats::run(db, textstore::files(), d);
        QFAIL("a missing file ran");
    } catch (const stats::MissingStatFile& e) {
        // The message joins the SQL folder and the file name directly, with no separator added.
        QCOMPARE(e.message(), QStringLiteral("统计文件") + paths::sqlpath() + QStringLiteral("NULL不存在！"));
    }
}

// One row per entry of resultfile::formats(), named after that format's extension.
void TestStatistics::savedFilesReadBack_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extension");
    for (const resultfile::FormatInfo& info : resultfile::formats()) {
        QTest::newRow(qPrintable(info.extension)) << int(info.format) << info.extension;
    }
}

void TestStatistics::savedFilesReadBack()
{
    QFETCH(int, format);
    QFETCH(QString, extension);
    engine::ResultSet result;
    result.columns = QStringList{"部门", "人数", "备注"};
    result.declaredTypes = QStringList{"", "", ""};
    // The cells exercise a comma and quotes, angle brackets and an ampersand, a real number, a
    // null, braces with a trailing backslash, a negative integer, and a supplementary-plane
    // character.
    result.rows << QVariantList{QStringLiteral("技术部"), qint64(3), QStringLiteral("甲, \"乙\"")};
    result.rows << QVariantList{QStringLiteral("<销售&市场>"), 2.5, QVariant()};
    result.rows << QVariantList{QStringLiteral("{财务}\\"), qint64(-1), QStringLiteral("𠀾")};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("结果.") + extension);
    resultfile::write(result, path, resultfile::Format(format), QStringLiteral("按部门"));

    // readback.py receives the extension and the path and must print the table as tab-separated
    // lines. A null must read back as an empty cell, and 2.5 as "2.5". The wait allows up to
    // 180000 ms, which is three minutes.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral(ROSTER_SOURCE_DIR "/tests/exchange/readback.py"), extension, path});
    QVERIFY(reader.waitForFinished(180000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    QString expected =
        QStringLiteral("部门\t人数\t备注\n技术部\t3\t甲, \"乙\"\n<销售&市场>\t2.5\t\n{财务}\\\t-1\t𠀾\n");
    if (extension == u"txt") {
        // The system's text files are GBK: a character GBK lacks comes back as GBK's replacement.
        expected = textfile::decode(textfile::encodeGbk(expected));
    }
    QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()), expected);
}

// Each row gives columns, rows and the expected number of series, where 0 means no chart. A chart
// is expected only when the first column is text and every other cell is a number or null. Two
// text columns, numbers alone, no rows, or a text inside a numeric column each give no chart.
void TestStatistics::chartNeedsOneTextAndNumbers_data()
{
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<QVariantList>>("rows");
    QTest::addColumn<int>("series");
    QTest::newRow("headcount by department")
        << QStringList{"部门", "人数", "平均年龄"}
        << QList<QVariantList>{{"技术部", qint64(3), 35.5}, {"销售部", qint64(2), QVariant()}} << 2;
    QTest::newRow("two text columns") << QStringList{"工号", "姓名"} << QList<QVariantList>{{"A1", "张三"}} << 0;
    QTest::newRow("numbers only") << QStringList{"人数"} << QList<QVariantList>{{qint64(3)}} << 0;
    QTest::newRow("no rows") << QStringList{"部门", "人数"} << QList<QVariantList>{} << 0;
    QTest::newRow("a text among the numbers")
        << QStringList{"部门", "人数"} << QList<QVariantList>{{"a", qint64(1)}, {"b", "x"}} << 0;
}

void TestStatistics::chartNeedsOneTextAndNumbers()
{
    QFETCH(QStringList, columns);
    QFETCH(QList<QVariantList>, rows);
    QFETCH(int, series);
    engine::ResultSet result;
    result.columns = columns;
    result.rows = rows;
    const auto chart = statchart::chartOf(result);
    // A null chart is counted as zero series, so a single comparison covers both outcomes.
    QCOMPARE(chart ? int(chart->series.size()) : 0, series);
    if (chart) {
        QCOMPARE(chart->categoryTitle, columns.first());
        QCOMPARE(chart->categories.size(), rows.size());
        // In the only row that yields a chart, the last value of the last series is a null average
        // age, which is expected to be plotted as 0.0.
        QCOMPARE(chart->series.last().values.last(), 0.0);
    }
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
