// bench/import: the import of a delimited file of N lines (default 100 000) into an empty person
// table, beside `sqlite3 .import` of the same file into the same table in the same run. The file
// has every column of the table in its order (the 29 fields the import can assign, then picture,
// comments and status left empty or 1), so both write the same fields but the pinyin key, which
// only the import writes (sqlite3 leaves those three columns empty); the import reads, decodes
// and cuts the file, converts each field to its column's kind, checks each identity number, computes
// each person's years and pinyin key and writes each row with one INSERT, all in one transaction.
//
//   import [N] [--server CONNINFO]
//
// The baseline runs the sqlite3 shell (Debian's sqlite3 package) as a separate program. With
// --server, CONNINFO names an empty database on a PostgreSQL server: the empty archive is moved
// there as `roster-cli migrate --to` moves one, and the same import runs into it (table person
// emptied before each run), printed beside the import into the file.

#include "benchdb.h"

#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/idnumber.h"
#include "exchange/importmapping.h"
#include "exchange/importrun.h"
#include "exchange/importsource.h"
#include "platform/interaction.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

QTextStream out(stdout);

/// A valid identity number of a person born on `birth`, as an office's list holds them: the
/// import checks every number it is given and reports the wrong ones.
QString idNumber(const QDate& birth, int i)
{
    const QString first17 = QStringLiteral("110101") + birth.toString(QStringLiteral("yyyyMMdd")) +
                            QStringLiteral("%1").arg(i % 1000, 3, 10, QChar(u'0'));
    return first17 + idnumber::checkDigit(first17);
}

/// One line of the file: the 29 fields in the table's order, then picture, comments and status.
QByteArray line(int i, int lines)
{
    const QDate birth = QDate(1950, 1, 1).addDays(i % 18000);
    const QDate joined = birth.addYears(22);
    const QStringList fields = {benchdb::personId(i, lines),
                                QStringLiteral("职工%1").arg(i),
                                i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
                                QString::number(2026 - birth.year()),
                                birth.toString(Qt::ISODate),
                                QStringLiteral("汉族"),
                                QStringLiteral("已婚"),
                                idNumber(birth, i),
                                QStringLiteral("010-6%1").arg(i % 10000000, 7, 10, QChar(u'0')),
                                QString(),
                                QStringLiteral("139%1").arg(i, 8, 10, QChar(u'0')),
                                QStringLiteral("北京"),
                                QStringLiteral("北京市海淀区某路%1号").arg(i % 500),
                                QStringLiteral("某某大学"),
                                QStringLiteral("计算机"),
                                joined.toString(Qt::ISODate),
                                QStringLiteral("部门%1").arg(i % 12),
                                QStringLiteral("科室%1").arg(i % 40),
                                QString(),
                                QStringLiteral("正式职工"),
                                QStringLiteral("月薪制"),
                                joined.toString(Qt::ISODate),
                                joined.addYears(3).toString(Qt::ISODate),
                                QStringLiteral("大学本科"),
                                QString::number(2026 - joined.year()),
                                QString::number(2023 - joined.year()),
                                QStringLiteral("群众"),
                                QStringLiteral("工程师"),
                                QStringLiteral("职员"),
                                QString(),
                                QString(),
                                QStringLiteral("1")};
    return fields.join(u',').toUtf8() + "\r\n";
}

void writeFile(const QString& path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qFatal("cannot write %s", qPrintable(path));
    }
    QStringList headings;
    for (int i = 0; i < 32; ++i) {
        headings << QStringLiteral("c%1").arg(i + 1);
    }
    file.write(headings.join(u',').toUtf8() + "\r\n");
    for (int i = 0; i < lines; ++i) {
        file.write(line(i, lines));
    }
}

void freshCopy(const QString& empty, const QString& target)
{
    QFile::remove(target);
    if (!QFile::copy(empty, target)) {
        qFatal("cannot copy %s", qPrintable(empty));
    }
}

/// Shows nothing: the figures are about the rows.
struct Unseen : importing::RunView
{
    void appendReport(const QStringList& newLines) override { lines += int(newLines.size()); }
    void showProgress(const importing::Progress&) override {}
    int lines = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QString server;
    int lines = 100000;
    for (int i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--server") && i + 1 < arguments.size()) {
            server = arguments[++i];
        } else {
            lines = arguments[i].toInt();
        }
    }
    QTemporaryDir dir;
    paths::setAppPath(dir.path());
    const QString empty = dir.filePath(QStringLiteral("empty.dat"));
    const QString database = dir.filePath(QStringLiteral("roster5.dat"));
    const QString source = dir.filePath(QStringLiteral("persons.csv"));
    benchdb::buildDatabase(empty, 0);
    writeFile(source, lines);
    out << "file of " << lines << " lines, " << QFileInfo(source).size() / 1024 << " KiB" << Qt::endl;

    benchdb::printHeader(out, QStringLiteral("import"));

    interaction::ConsoleInteraction console;
    int stored = 0;
    // One run into the archive `dm` opens.
    const auto importInto = [&](Tdm& dm) {
        // As roster-cli import reads it: a stream, the heading line left out.
        importing::DelimitedSource rows(source, u',');
        importing::ColumnMap columns;
        columns.reset(32 + 1);
        QStringList tableColumns;
        for (const auto& column : dm.db->tableColumns(QStringLiteral("person"))) {
            // The server spells the names in lower case.
            tableColumns << column.first.toLower();
        }
        for (int tag = 1; tag <= 29; ++tag) {
            // The file's columns follow the table, the menu does not: take each field's column.
            columns.choose(int(tableColumns.indexOf(importing::fieldOfTag(tag).toLower())) + 1, tag);
        }
        importing::RunOptions options;
        options.backup = false;
        Unseen view;
        const importing::RunResult result = importing::runImport(
            dm, rows, [](int row) { return row > 0; }, 0, columns, options, console, view);
        stored = result.storedRows;
        if (result.errors != 0) {
            qFatal("%d errors in the import", result.errors);
        }
    };
    const double product = benchdb::best(3, [&] {
        freshCopy(empty, database);
        Tdm dm(console);
        dm.db->setFileName(database);
        dm.db->open();
        importInto(dm);
    });

    const double baseline = benchdb::best(3, [&] {
        freshCopy(empty, database);
        QProcess sqlite;
        sqlite.setStandardErrorFile(QProcess::nullDevice());
        sqlite.start(QStringLiteral("sqlite3"),
                     {database, QStringLiteral(".import --csv --skip 1 %1 person").arg(source)});
        if (!sqlite.waitForFinished(600000) || sqlite.exitCode() != 0) {
            qFatal("sqlite3 .import failed");
        }
    });

    benchdb::printLine(out, QStringLiteral("import of every line (ms)"), product, baseline, 0);
    out << "    " << stored << " rows stored, " << qRound(stored / (product / 1000.0)) << " rows/s; sqlite3 .import "
        << qRound(lines / (baseline / 1000.0)) << " rows/s" << Qt::endl;
    if (server.isEmpty()) {
        return 0;
    }

    {
        engine::Database file;
        file.open(empty);
        dbfile::migrateToServer(file, server);
    }
    int storedOnServer = 0;
    const double onServer = benchdb::best(3, [&] {
        Tdm dm(console);
        dm.db->beforeConnect = [&server](engine::Database& db) { db.setServer(server); };
        dm.db->open();
        dm.db->executeScript(QStringLiteral("TRUNCATE person"));
        importInto(dm);
        storedOnServer = stored;
    });
    out << Qt::endl;
    benchdb::printHeader(out, QStringLiteral("server"));
    benchdb::printLine(out, QStringLiteral("import of every line (ms), server beside file"), onServer, product, 0);
    out << "    " << storedOnServer << " rows stored on the server, " << qRound(storedOnServer / (onServer / 1000.0))
        << " rows/s; into the file " << qRound(stored / (product / 1000.0)) << " rows/s" << Qt::endl;
    return 0;
}
