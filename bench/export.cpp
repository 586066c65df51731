// bench/export: the three export documents of N persons (default 100 000) with ten fields, each
// beside the plain write of the same document in the same run:
//   web page  the same lines from a prepared statement, encoded and written by a plain loop;
//   workbook  libxlsxwriter alone filling the same text cells from a prepared statement;
//   document  the same document body from a prepared statement, zipped by libzip alone.
//
//   export [N]
//
// This program includes sqlite3.h, xlsxwriter.h and zip.h for the baselines only.

#include "benchdb.h"

#include "data/dmunit.h"
#include "exchange/exporter.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>

#include <sqlite3.h>
#include <xlsxwriter.h>
#include <zip.h>

namespace {

// Times the product's export of every person to a web page, a workbook and a document, each beside
// a baseline that builds the same document from one prepared statement over the same database
// file, plus a read-only pass whose writer discards every record. main builds a temporary database
// and writes an [export] section that pairs each caption with its column. It then opens the data
// module and a read-only raw connection, takes the best of three runs of each side per format, and
// prints the figures and file sizes. The baselines share eachRow and Select, so they read the ten
// columns in the same order as Captions.
QTextStream out(stdout);

// Entry i here, column i of Select and field i in main describe the same value, so the three lists
// must stay in step and hold Columns entries each.
const QStringList Captions = {"工号",     "姓名", "性别",         "出生日期",     "部门",
                              "二级部门", "职务", "参加工作时间", "入本单位时间", "家庭住址"};
const char* const Select = "SELECT ID,name,sex,birth,dept,dept_1,duty,date1,date2,addr FROM person";
constexpr int Columns = 10;

/// Steps through the persons with the plain C API, handing each row's column texts to `row`.
void eachRow(sqlite3* db, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* stmt = nullptr;
    benchdb::check(sqlite3_prepare_v2(db, Select, -1, &stmt, nullptr), db);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // A row's column texts stay valid only until the next step, so the callback must copy
        // anything it keeps.
        row(stmt);
    }
    sqlite3_finalize(stmt);
}

QString text(sqlite3_stmt* stmt, int column)
{
    // Passing the byte count makes fromUtf8 read exactly the column's bytes; a NULL column yields
    // a null pointer with zero bytes and so an empty string.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                             sqlite3_column_bytes(stmt, column));
}

void baselineWeb(sqlite3* db, const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Captions and values are encoded to GBK one by one as they are appended, so the page's bytes
    // are GBK, not UTF-8.
    QStringEncoder gbk("GBK");
    QByteArray buffer = "<html>\r\n<head>\r\n...\r\n<table class=\"dataTable\"  width=\"1200\" >\r\n  <tr>\r\n";
    for (const QString& caption : Captions) {
        buffer += "     <th width=\"80\">" + gbk(caption) + "</th>\r\n";
    }
    buffer += "  </tr>\r\n";
    eachRow(db, [&](sqlite3_stmt* stmt) {
        buffer += "  <tr>\r\n";
        for (int c = 0; c < Columns; ++c) {
            const QString value = text(stmt, c);
            // An empty value, from NULL or empty text, becomes &nbsp; rather than an empty cell.
            buffer += value.isEmpty() ? QByteArray("    <td >&nbsp;</td>\r\n") : "    <td >" + gbk(value) + "</td>\r\n";
        }
        buffer += "  </tr>\r\n";
        // Past 65 536 bytes the buffer goes to the file and starts over, so memory stays bounded
        // while writes stay large; the rest goes out with the closing tags.
        if (buffer.size() > (1 << 16)) {
            file.write(buffer);
            buffer.clear();
        }
    });
    buffer += "</table>\r\n</body>\r\n</html>\r\n";
    file.write(buffer);
}

void baselineWorkbook(sqlite3* db, const QString& path)
{
    lxw_workbook_options options = {};
    // In constant-memory mode libxlsxwriter flushes each row as it goes, which requires rows in
    // increasing order, as the counter below gives them.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format* textFormat = workbook_add_format(workbook);
    // "@" is the text number format, so dates and numbers are stored as text cells too.
    format_set_num_format(textFormat, "@");
    for (int c = 0; c < Columns; ++c) {
        worksheet_write_string(sheet, 0, lxw_col_t(c), Captions[c].toUtf8().constData(), textFormat);
    }
    // Row 0 holds the captions; persons start at row 1.
    lxw_row_t row = 1;
    eachRow(db, [&](sqlite3_stmt* stmt) {
        for (int c = 0; c < Columns; ++c) {
            const char* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            worksheet_write_string(sheet, row, lxw_col_t(c), value != nullptr ? value : "", textFormat);
        }
        ++row;
    });
    workbook_close(workbook);
}

void baselineDocument(sqlite3* db, const QString& path)
{
    // libzip reads a file source only at zip_close, so the body must stay open and flushed until
    // then, as it does within this scope.
    QTemporaryFile body;
    body.open();
    QByteArray buffer = "<?xml version=\"1.0\"?><w:document><w:body><w:tbl>";
    eachRow(db, [&](sqlite3_stmt* stmt) {
        buffer += "<w:tr>";
        for (int c = 0; c < Columns; ++c) {
            const char* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            buffer += value == nullptr ? QByteArray("<w:tc><w:p/></w:tc>")
                                       : QByteArray("<w:tc><w:p><w:r><w:t xml:space=\"preserve\">") + value +
                                             "</w:t></w:r></w:p></w:tc>";
        }
        buffer += "</w:tr>";
        if (buffer.size() > (1 << 16)) {
            body.write(buffer);
            buffer.clear();
        }
    });
    buffer += "</w:tbl></w:body></w:document>";
    body.write(buffer);
    body.flush();
    int error = 0;
    // ZIP_TRUNCATE replaces whatever an earlier run or format left at the shared baseline path.
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    const zip_int64_t index =
        zip_file_add(zip, "word/document.xml",
                     zip_source_file(zip, QFile::encodeName(body.fileName()).constData(), 0, -1), ZIP_FL_OVERWRITE);
    // Level 1 is deflate's fastest setting.
    zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1);
    zip_close(zip);
}

qint64 fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 persons.
    const int persons = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("roster5.dat"));
    const double build = benchdb::ms([&] { benchdb::buildDatabase(database, persons); });
    out << "database of " << persons << " persons built in " << qRound(build) << " ms" << Qt::endl;

    paths::setAppPath(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QDir(dir.path()).mkpath(QStringLiteral("reports"));
    const QStringList fields = {"ID", "name", "sex", "birth", "dept", "dept_1", "duty", "date1", "date2", "addr"};
    // Each line reads caption=field; getinfo below reads this section back to form the selection
    // every export uses.
    QStringList section{QStringLiteral("[export]")};
    for (int i = 0; i < Columns; ++i) {
        section << Captions[i] + u'=' + fields[i];
    }
    textfile::writeLines(paths::sysinifile(), section);

    interaction::ConsoleInteraction ui;
    Tdm dm{ui};
    dm.db->setFileName(database);
    dm.db->open();
    sqlite3* raw = nullptr;
    // Opened read-only: every baseline only reads.
    benchdb::check(sqlite3_open_v2(QFile::encodeName(database).constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);

    const exporting::Selection selection = exporting::getinfo(Captions, paths::sysinifile());
    const QString baselinePath = dir.filePath(QStringLiteral("baseline"));
    const struct
    {
        exporting::Format format;
        const char* what;
        void (*baseline)(sqlite3*, const QString&);
    } formats[] = {{exporting::Format::Web, "web page (detail.htm)", baselineWeb},
                   {exporting::Format::Excel, "workbook (detail.xlsx)", baselineWorkbook},
                   {exporting::Format::Word, "document (detail.docx)", baselineDocument}};

    benchdb::printHeader(out, QStringLiteral("export"));
    {
        // Each call is discarded, so the reading figure covers walking the source dataset and
        // forming each record's strings without any file output.
        struct Null : exporting::TableWriter
        {
            void heading(const QStringList&) override {}
            void record(const QStringList&) override {}
            void finish() override {}
        } null;
        const double reading = benchdb::best(3, [&] {
            // Closing first makes each run open the table again rather than reuse the previous
            // run's state.
            dm.persontable->close();
            exporting::writeTable(null, selection, exporting::sourceDataset(dm, exporting::Source::AllPersons));
        });
        const double plain = benchdb::best(3, [&] {
            // Each column is converted to a QString and dropped, matching the string work of the
            // product's reading.
            eachRow(raw, [](sqlite3_stmt* s) {
                for (int c = 0; c < Columns; ++c)
                    text(s, c);
            });
        });
        benchdb::printLine(out, QStringLiteral("reading the records only (no file)"), reading, plain, 0);
    }
    for (const auto& format : formats) {
        // Every product run overwrites this path, and every baseline overwrites baselinePath, so
        // the sizes printed below are those of the format just timed.
        const QString path = exporting::defaultPath(format.format);
        const double product = benchdb::best(3, [&] {
            // Each run opens the person table as an export after start-up does.
            dm.persontable->close();
            exporting::exportPersons(
                dm, {format.format, exporting::Source::AllPersons, selection, path, QDate::currentDate()});
        });
        const double baseline = benchdb::best(3, [&] { format.baseline(raw, baselinePath); });
        benchdb::printLine(out, QString::fromLatin1(format.what), product, baseline, 0);
        // Sizes are in KiB, rounded down by the integer division.
        out << "    file " << fileSize(path) / 1024 << " KiB, baseline " << fileSize(baselinePath) / 1024 << " KiB"
            << Qt::endl;
    }
    sqlite3_close(raw);
    return 0;
}
