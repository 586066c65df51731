/*
 * Tests the .xlsx reader against workbooks made by a Python fixture script, the program's own
 * Excel export and raw byte strings, and also tests its static helpers for decimal text, date
 * serials and date formats. Each workbook test writes a file into a temporary folder and opens it
 * with open(). It then drains the rows through readAll, which also collects the cells flagged as
 * having lost digits. The data-driven slots pair each _data table with a test that fetches its
 * columns through QFETCH. After a failed open, readRow yields no row.
 */
#include "exchange/exporter.h"
#include "exchange/xlsxreader.h"
#include "exportfixture.h"

#include <QTemporaryDir>

using importing::XlsxReader;
using Rows = QList<QStringList>;
/// Cells as "row:column", one-based rows and zero-based columns, whose number lost digits.
using Cells = QStringList;

namespace {

/// Writes a workbook with tests/exchange/xlsxfixture.py (openpyxl or hand-written parts).
bool makeWorkbook(const QString& kind, const QString& path)
{
    // The script runs under the system Python 3, and its path is built from the source folder
    // macro rather than from the working folder.
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ROSTER_SOURCE_DIR "/tests/exchange/xlsxfixture.py"), kind, path});
    // A process that does not finish within 60 seconds, or that exits with a non-zero code, fails
    // the call; its standard error is logged so the cause shows in the test output.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning().noquote() << process.readAllStandardError();
        return false;
    }
    return true;
}

/// Every row of the reader's current sheet, and where lostDigits was set.
Rows readAll(XlsxReader& reader, Cells* lost = nullptr)
{
    Rows rows;
    QStringList fields;
    QVector<bool> lostDigits;
    // readRow fills the fields and a parallel flag vector for one row, and returns false at the
    // end of the sheet or on a fault; only reader.error() tells these two apart.
    while (reader.readRow(fields, &lostDigits)) {
        // A flag vector whose length differs from the fields counts as a reader fault, and the
        // empty result makes the caller's comparison fail.
        if (lostDigits.size() != fields.size()) {
            qWarning() << "lostDigits does not match the fields of row" << rows.size() + 1;
            return {};
        }
        // The row number is rows.size() + 1 because the row has not been appended yet; a flag at
        // column 2 of the third row gives "3:2". Without a lost list the flags are dropped, but
        // the length check still runs.
        for (int column = 0; column < lostDigits.size(); ++column) {
            if (lostDigits[column] && lost != nullptr) {
                *lost << QStringLiteral("%1:%2").arg(rows.size() + 1).arg(column);
            }
        }
        rows << fields;
    }
    return rows;
}

} // namespace

// Registers QList<QStringList> so it can serve as a QTest data column.
Q_DECLARE_METATYPE(Rows)

/// The .xlsx reader over workbooks of openpyxl, hand-written parts and the program's own export.
class TestXlsxReader : public QObject
{
    Q_OBJECT

private slots:
    void readsWorkbooks_data();
    void readsWorkbooks();
    void readsNamedSheet();
    void readsOwnExport();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void truncatedSheetStopsWithReason();
    void decimalText_data();
    void decimalText();
    void dateText_data();
    void dateText();
    void dateFormats_data();
    void dateFormats();
};

void TestXlsxReader::readsWorkbooks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<Cells>("lost");

    // Text-formatted ID number whole; a numeric one has lost its last digits already in the file
    // (openpyxl stores 1.234567890123457E+17) and is flagged; 1E+20 written out; dates
    // by built-in, custom Chinese and date-time formats; the phantom leap day of 1900 skipped;
    // row 4 missing and row 5 with gaps; "0.00" and a quoted "d" are no dates.
    QTest::newRow("openpyxl") << "values"
                              << Rows{{"工号", "姓名", "身份证号", "出生日期", "数", "在职"},
                                      {"007", "张三", "110101199001011234", "1990-01-31", "0.1", "TRUE"},
                                      {"8", "李四", "123456789012345700", "1985-12-01", "100000000000000000000",
                                       "FALSE"},
                                      {},
                                      {"A005", "", "", "2000-02-29"},
                                      {"1", "-2.5", "1234567", "0.000001", "12.5", "5"},
                                      {"", "", "", "1900-03-01", "1900-01-01", "3"}}
                              << Cells{"3:2", "3:4"};
    // The workbook uses the 1904 date system, so the serials in its cells map to other dates than
    // in the 1900 system; no cell loses digits.
    QTest::newRow("1904 dates") << "date1904" << Rows{{"2026-12-13", "1904-01-01"}} << Cells{};
    // Inline strings with rich-text runs (the phonetic guide left out), a boolean, a formula's
    // text, an error; cells and rows without references; a missing row and an empty one; "-0";
    // the escape of a carriage return and of an underscore.
    QTest::newRow("handmade")
        << "handmade"
        << Rows{{"王 五", "北京市 ", "TRUE", "王 五", "#N/A"}, {}, {"", "", "1500"}, {}, {"0", "a&b<c\rd_x0041_"}}
        << Cells{};
}

void TestXlsxReader::readsWorkbooks()
{
    QFETCH(QString, kind);
    QFETCH(Rows, rows);
    QFETCH(Cells, lost);

    // The temporary folder and the workbook inside it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeWorkbook(kind, path));
    XlsxReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    Cells lostRead;
    QCOMPARE(readAll(reader, &lostRead), rows);
    // An empty error after the rows means reading ended at the sheet's end and not on a fault.
    QCOMPARE(reader.error(), QString());
    // Lost cells must match exactly, in row order and then column order within a row.
    QCOMPARE(lostRead, lost);
}

void TestXlsxReader::readsNamedSheet()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeWorkbook(QStringLiteral("values"), path));
    XlsxReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The "values" workbook holds a second sheet, and the names come back in workbook order.
    QCOMPARE(reader.sheetNames(), (QStringList{"花名册", "第二页"}));
    // openSheet makes the named sheet current, so the following readAll reads only its single row.
    QVERIFY2(reader.openSheet(QStringLiteral("第二页"), &error), qPrintable(error));
    QCOMPARE(readAll(reader), (Rows{{"x"}}));
    // An unknown name fails and puts a message quoting that name into error.
    QVERIFY(!reader.openSheet(QStringLiteral("无此页"), &error));
    QCOMPARE(error, QStringLiteral("Excel 工作簿中没有工作表“无此页”"));
}

void TestXlsxReader::readsOwnExport()
{
    exportfixture::Installation home;
    // The report date is fixed to 2026-12-11, which keeps the ages stable: 1980-05-01 gives 46
    // because the birthday has passed, and 1990-01-31 gives 36.
    const QString path = exporting::defaultPath(exporting::Format::Excel);
    const auto selection = exporting::getinfo({"工号", "出生日期", "家庭住址", "年龄"}, paths::sysinifile());
    QVERIFY(exporting::exportPersons(
        home.dm, {exporting::Format::Excel, exporting::Source::AllPersons, selection, path, QDate(2026, 12, 11)}));
    XlsxReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // A fifth column 状态 appears although only four were selected. A002 has no birth date and so no
    // age. The text a<b & "c" checks that markup characters survive the round trip.
    QCOMPARE(readAll(reader), (Rows{{"工号", "出生日期", "家庭住址", "年龄", "状态"},
                                    {"007", "1980-05-01", "a<b & \"c\"", "46", "在职"},
                                    {"A002", "", "", "", "在职"},
                                    {"A003", "1990-01-31", "x", "36", "离职"}}));
}

void TestXlsxReader::refusesDamagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    QTest::newRow("text file") << QByteArray("工号,姓名\r\n1,张三\r\n") << "不是 Excel 工作簿";
    QTest::newRow("empty file") << QByteArray() << "不是 Excel 工作簿";
    // A zip archive without a workbook part.
    QTest::newRow("other zip") << QByteArray::fromBase64("UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==") << "不是 Excel 工作簿";
    // "-" marks the case where no file is written, so open meets a path that does not exist.
    QTest::newRow("missing file") << QByteArray("-") << "无法打开文件";
}

void TestXlsxReader::refusesDamagedFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // Any other bytes, the empty array included, are written as the whole file.
    if (bytes != "-") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    XlsxReader reader;
    QString error;
    QVERIFY(!reader.open(path, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The message must name the reason and the path in native separators.
    QVERIFY(error.contains(QDir::toNativeSeparators(path)));
    QStringList fields;
    // A reader whose open failed yields no row.
    QVERIFY(!reader.readRow(fields));
}

void TestXlsxReader::truncatedSheetStopsWithReason()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QVERIFY(makeWorkbook(QStringLiteral("truncated"), path));
    XlsxReader reader;
    QString error;
    QVERIFY2(reader.open(path, &error), qPrintable(error));
    // The rows before the cut are given; then the reading stops with the reason, not as an end.
    QCOMPARE(readAll(reader).size(), 4);
    QVERIFY2(reader.error().startsWith(QStringLiteral("Excel 工作簿 %1 已损坏（").arg(QDir::toNativeSeparators(path))),
             qPrintable(reader.error()));
}

void TestXlsxReader::decimalText_data()
{
    // In these rows the flag is set when the written-out number holds more than 15 significant
    // digits, counting the zeros an exponent adds to a whole number. 1E+20 gives 21 digits and is
    // flagged, 1.5E-20 keeps 2 and is not, and 123456789012345 has exactly 15 and is not.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lost");

    QTest::newRow("fraction") << "0.1"
                              << "0.1" << false;
    QTest::newRow("trailing .0") << "1.0"
                                 << "1" << false;
    QTest::newRow("trailing zeros") << "12.50"
                                    << "12.5" << false;
    // Negative zero is written without its sign.
    QTest::newRow("negative zero") << "-0"
                                   << "0" << false;
    QTest::newRow("negative") << "-2.5"
                              << "-2.5" << false;
    QTest::newRow("exponent") << "1E+20"
                              << "100000000000000000000" << true;
    QTest::newRow("small exponent") << "1e-06"
                                    << "0.000001" << false;
    QTest::newRow("fifteen digits") << "123456789012345"
                                    << "123456789012345" << false;
    QTest::newRow("sixteen digits") << "1234567890123456"
                                    << "1234567890123456" << true;
    // An 18-digit ID number as Excel stores it after keeping 15 digits.
    QTest::newRow("Excel's ID number") << "1.10101199001011E+17"
                                       << "110101199001011000" << true;
    QTest::newRow("long fraction") << "0.1234567890123456"
                                   << "0.1234567890123456" << true;
    QTest::newRow("small fraction") << "1.5E-20"
                                    << "0.000000000000000000015" << false;
    // Text that does not parse as a number, and empty text, give an empty result with no flag.
    QTest::newRow("not a number") << "12a"
                                  << "" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestXlsxReader::decimalText()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QFETCH(bool, lost);

    // The flag starts as the opposite of the expected value, so the test proves that decimalText
    // writes it rather than leaving it as it was.
    bool lostDigits = !lost;
    QCOMPARE(XlsxReader::decimalText(stored, &lostDigits), text);
    QCOMPARE(lostDigits, lost);
}

void TestXlsxReader::dateText_data()
{
    // In the 1900 system serial 1 is 1900-01-01, and serial 60 is the phantom leap day, which
    // gives empty text. Any fraction of a day is dropped. Zero, negative serials and serials
    // beyond the year 9999 give empty text in the 1900 system.
    QTest::addColumn<double>("serial");
    QTest::addColumn<bool>("date1904");
    QTest::addColumn<QString>("text");

    QTest::newRow("first day") << 1.0 << false << "1900-01-01";
    QTest::newRow("before the phantom day") << 59.0 << false << "1900-02-28";
    QTest::newRow("phantom 29 February 1900") << 60.0 << false << "";
    QTest::newRow("after the phantom day") << 61.0 << false << "1900-03-01";
    QTest::newRow("day zero") << 0.0 << false << "";
    QTest::newRow("time of a day") << 45000.75 << false << "2023-03-15";
    QTest::newRow("1904 day zero") << 0.0 << true << "1904-01-01";
    // The same serial lands 1462 days later than in the 1900 system: 45000 is 2023-03-15 there,
    // plus four years (1461 days, including 2024-02-29) and one more day gives 2027-03-16.
    QTest::newRow("1904") << 45000.0 << true << "2027-03-16";
    QTest::newRow("negative") << -1.0 << false << "";
    QTest::newRow("beyond 9999") << 3e6 << false << "";
}

void TestXlsxReader::dateText()
{
    QFETCH(double, serial);
    QFETCH(bool, date1904);
    QFETCH(QString, text);
    QCOMPARE(XlsxReader::dateText(serial, date1904), text);
}

void TestXlsxReader::dateFormats_data()
{
    // Built-in ids are judged by the id alone with an empty code. Custom ids (165, 176) are judged
    // by the code, where quoted text, a backslash-escaped letter and a bracketed colour do not
    // count, so the d in "\"d\"0" or "0.00\\d" makes no date.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("date");

    QTest::newRow("built-in date") << 14 << "" << true;
    QTest::newRow("built-in date and time") << 22 << "" << true;
    QTest::newRow("built-in minutes") << 47 << "" << true;
    QTest::newRow("built-in number") << 2 << "" << false;
    QTest::newRow("built-in text") << 49 << "" << false;
    QTest::newRow("Chinese built-in") << 31 << "" << true;
    QTest::newRow("custom Chinese date") << 176 << "yyyy\"年\"m\"月\"d\"日\"" << true;
    QTest::newRow("custom day month") << 165 << "d/m" << true;
    QTest::newRow("quoted d") << 165 << "\"d\"0" << false;
    QTest::newRow("escaped d") << 165 << "0.00\\d" << false;
    QTest::newRow("colour") << 165 << "[Red]0.00" << false;
    QTest::newRow("General") << 165 << "General" << false;
}

void TestXlsxReader::dateFormats()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(bool, date);
    QCOMPARE(XlsxReader::isDateFormat(id, code), date);
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "test_xlsxreader.moc"
