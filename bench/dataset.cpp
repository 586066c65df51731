// bench/dataset: the data store's figures at N persons (default 100 000, each with detail rows),
// every one beside the same work done with the plain SQLite C API in the same run.
//
//   dataset [N] [--server CONNINFO]
//
// With --server, the same database is also copied into the empty server database CONNINFO (a libpq
// connection string) and every figure is taken on both backends, one line each; the baselines stay
// SQLite's.
//
// This program includes sqlite3.h for the baseline only: the baseline is what SQLite alone does,
// not the product.

#include "benchdb.h"

#include "data/dmunit.h"
#include "platform/interaction.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

QTextStream out(stdout);

using benchdb::best;
using benchdb::check;
using benchdb::exec;
using benchdb::kilobytes;
using benchdb::ms;

/// Baseline: prepare, step the rows wanted, read every column of the last row stepped.
int baselineSelect(sqlite3* db, const char* sql, bool toEnd)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), db);
    int rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        if (!toEnd) {
            break;
        }
    }
    if (rows) {
        // The values are read as a caller reads them; the engine's calls cannot be left out.
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            (void)sqlite3_column_bytes(stmt, c);
        }
    }
    sqlite3_finalize(stmt);
    return rows;
}

int spanYears(const char* text, const QDateTime& now)
{
    int y = 0;
    int m = 0;
    int d = 0;
    const QDate from = sscanf(text, "%4d-%2d-%2d", &y, &m, &d) == 3 ? QDate(y, m, d) : QDate();
    if (!from.isValid() || !(now > QDateTime(from, QTime(0, 0), Qt::UTC))) {
        return 0;
    }
    const double days = double(from.daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
    return int(qint64(std::floor(days / 30.4375)) / 12);
}

void baselineRecalc(sqlite3* db)
{
    exec(db, "BEGIN");
    sqlite3_stmt* read = nullptr;
    sqlite3_stmt* write = nullptr;
    sqlite3_prepare_v2(db, "SELECT rowid, birth, date1, date2 FROM person", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE person SET age=?1, workage=?2, hereworkage=?3 WHERE rowid=?4", -1, &write, nullptr);
    std::vector<std::array<qint64, 4>> rows;
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime now(local.date(), local.time(), Qt::UTC);
    while (sqlite3_step(read) == SQLITE_ROW) {
        std::array<qint64, 4> row{};
        for (int c = 1; c <= 3; ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, c));
            row[size_t(c - 1)] = text ? spanYears(text, now) : 0;
        }
        row[3] = sqlite3_column_int64(read, 0);
        rows.push_back(row);
    }
    sqlite3_finalize(read);
    for (const auto& row : rows) {
        for (int c = 0; c < 4; ++c) {
            sqlite3_bind_int64(write, c + 1, row[size_t(c)]);
        }
        check(sqlite3_step(write), db);
        sqlite3_reset(write);
    }
    sqlite3_finalize(write);
    exec(db, "COMMIT");
}

/// The data store's figures through the data module `dm`, on whichever backend it opened; the
/// baselines are the plain SQLite C API on the file `raw`. The grid's figure has no baseline.
QList<benchdb::Figure> measure(Tdm& dm, sqlite3* raw)
{
    QList<benchdb::Figure> figures;
    engine::Query& q = *dm.personquery; // filter "status=1", order "id"
    double open = best(3, [&] {
        q.close();
        q.open();
        (void)q.field(QStringLiteral("name")).asString();
    });
    double openBase = best(3, [&] { baselineSelect(raw, "SELECT * FROM person WHERE status=1 ORDER BY id", false); });
    figures.append({QStringLiteral("open, filter status=1, order id, 1st row"), open, openBase});

    int count = 0;
    double countMs = best(3, [&] { count = q.recordCount(); });
    double countBase = best(3, [&] {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "SELECT count(*) FROM person WHERE status=1", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
    });
    figures.append({QStringLiteral("record count (%1)").arg(count), countMs, countBase});

    double last = best(3, [&] {
        q.first();
        q.last();
        (void)q.field(QStringLiteral("name")).asString();
    });
    double lastBase = best(3, [&] { baselineSelect(raw, "SELECT * FROM person WHERE status=1 ORDER BY id", true); });
    figures.append({QStringLiteral("move to the last row"), last, lastBase});

    int likeCount = 0;
    double like = best(3, [&] {
        q.close();
        q.setMacro(QStringLiteral("where"), QStringLiteral("WHERE name LIKE \"张*\""));
        q.open();
        (void)q.field(QStringLiteral("name")).asString();
        likeCount = q.recordCount();
    });
    double likeBase = best(
        3, [&] { baselineSelect(raw, "SELECT * FROM person WHERE name LIKE '张%' AND status=1 ORDER BY id", false); });
    figures.append({QStringLiteral("reopen WHERE name LIKE \"张*\" (%1 rows)").arg(likeCount), like, likeBase});
    q.close();

    // Writes: the baseline first, then the data module over the same rows.
    double recalcBase = ms([&] { baselineRecalc(raw); });
    double recalc = ms([&] { dm.recalcages(); });
    figures.append({QStringLiteral("recalcages over all persons"), recalc, recalcBase});

    // Grid painting: 40 visible rows at 200 places spread over the whole set.
    q.close();
    q.clearMacro(QStringLiteral("where"));
    q.open();
    double paint = ms([&] {
        const int rows = q.rowCount();
        for (int spot = 0; spot < 200; ++spot) {
            const int top = int(qint64(rows - 40) * spot / 200);
            for (int r = top; r < top + 40; ++r) {
                for (int c = 0; c < 6; ++c) {
                    (void)q.peek(r, c);
                }
            }
        }
    });
    figures.append({QStringLiteral("grid: 200 screens of 40 rows x 6 columns, peek"), paint, 0});
    q.close();
    return figures;
}

/// The figures of the data module of the installation in `home` (its roster.ini chooses the
/// backend, the file `path` when it names no server).
QList<benchdb::Figure> measureInstallation(const QString& home, const QString& path, sqlite3* raw)
{
    paths::setAppPath(home);
    interaction::ConsoleInteraction ui;
    Tdm dm{ui};
    dm.db->setFileName(path);
    dm.db->open();
    QList<benchdb::Figure> figures = measure(dm, raw);
    dm.db->close();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QString server = benchdb::takeServerArgument(arguments);
    const int persons = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 100000;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("roster5.dat"));

    const double build = ms([&] { benchdb::buildDatabase(path, persons); });
    out << "persons: " << persons << "  (family 2, history 1, contract 1 each); file " << QFileInfo(path).size() / 1024
        << " KiB, built in " << QString::number(build / 1000.0, 'f', 1) << " s" << Qt::endl;
    const QString serverHome = QDir(dir.path()).filePath(QStringLiteral("server"));
    if (!server.isEmpty()) {
        const double copy = ms([&] { benchdb::copyToServer(path, server); });
        QDir().mkpath(serverHome);
        benchdb::writeServerIni(serverHome, server);
        out << "copied to the server in " << QString::number(copy / 1000.0, 'f', 1) << " s" << Qt::endl;
    }
    out << "rss after building: " << kilobytes("VmRSS:") / 1024 << " MiB" << Qt::endl << Qt::endl;

    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw);

    const QList<benchdb::Figure> onFile = measureInstallation(dir.path(), path, raw);
    benchdb::printHeader(out, QStringLiteral("dataset"));
    if (server.isEmpty()) {
        for (const benchdb::Figure& figure : onFile) {
            benchdb::printLine(out, figure.what, figure.product, figure.baseline, figure.decimals);
        }
    } else {
        benchdb::printBothBackends(out, onFile, measureInstallation(serverHome, path, raw));
    }

    sqlite3_close(raw);
    out << "peak resident memory: " << kilobytes("VmHWM:") / 1024 << " MiB" << Qt::endl;
    return 0;
}
