// bench/browser: the personnel browser over N persons (each with detail rows): showing it until
// the person list has painted its first rows, sorting by each heading both ways, moving to another
// person by clicking a row, the search window's search, jumping to the end, and the peak memory;
// every figure beside the same work done with the plain SQLite C API in the same run.
//
//   QT_QPA_PLATFORM=offscreen browser        1 000, 100 000 and 1 000 000 persons, one process
//                                            each, then the targets against the 1 000 figures
//   QT_QPA_PLATFORM=offscreen browser N      N persons only
//   QT_QPA_PLATFORM=offscreen browser [N] --server CONNINFO
//                                            N persons (100 000 unless given), copied also into the
//                                            empty server database CONNINFO (a libpq connection
//                                            string); the same figures on the file and on the server,
//                                            one line each, the baselines staying SQLite's
//
// This program includes sqlite3.h for the baseline, which is what SQLite alone does, not the
// product, and to list the product's own slow statements during the first show (a profile
// trace on the data module's connection, read only).

#include "benchdb.h"

#include "data/dmunit.h"
#include "data/engine/datasetmodel.h"
#include "dataaware/datagrid.h"
#include "desk/windowcontext.h"
#include "exchange/findconditions.h"
#include "exchange/searchrules.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "records/tworkerform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QMap>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <vector>

using benchdb::check;
using benchdb::kilobytes;
using benchdb::ms;

namespace {

QTextStream out(stdout);

/// Notes that a widget received a paint event; the paint itself is done once the event loop
/// returns from delivering it.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }

    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return false;
    }
};

/// Runs the event loop until `watch` has seen a paint (then the paint is complete).
void untilPainted(PaintWatch& watch)
{
    QElapsedTimer guard;
    guard.start();
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (guard.elapsed() > 30000) {
            qFatal("the person list was not painted within 30 s");
        }
    }
    // Whatever else the same round posted (the rest of the window) is painted as well.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

/// The installation's data folder beside the database: the browser reads sysdata.ini and the
/// code lists, the department picker the department file.
void copyDataFolder(const QString& home)
{
    const QDir source(QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data"));
    QDir(home).mkpath(QStringLiteral("data"));
    for (const QString& name : source.entryList(QDir::Files)) {
        const QString target = QDir(home).filePath(QStringLiteral("data/") + name);
        QFile file(source.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            qFatal("cannot read %s", qPrintable(file.fileName()));
        }
        // Installed as the installation writes them: GBK with CR LF (the source tree holds UTF-8).
        textfile::writeLines(target, textfile::splitLines(QString::fromUtf8(file.readAll())));
    }
}

struct DetailTable
{
    int page;
    const char* table;
    const char* key;
    const char* order;
};

// The browser's detail pages, with the key and order of their queries in the data module.
const DetailTable kDetails[] = {
    {1, "family", "id", "name"},
    {2, "history", "id", "date1"},
    {3, "honor", "id", "sorts"},
    {4, "assess", "id", "tech"},
    {5, "train", "id", "mode"},
    {6, "contracts", "person_id", "start_date"},
    {7, "redeployments", "person_id", "id DESC"},
};

/// Baseline: prepare, bind the text parameters, step `limit` rows (all with -1), read every
/// column of each row stepped; returns the first column of the first row.
QByteArray select(sqlite3* db, const QByteArray& sql, const QList<QByteArray>& params = {}, int limit = -1,
                  int* rowsOut = nullptr)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db);
    for (int i = 0; i < params.size(); ++i) {
        sqlite3_bind_text(stmt, i + 1, params[i].constData(), int(params[i].size()), SQLITE_STATIC);
    }
    QByteArray first;
    int rows = 0;
    while ((limit < 0 || rows < limit) && sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            (void)sqlite3_column_text(stmt, c);
            (void)sqlite3_column_bytes(stmt, c);
        }
        if (rows == 0) {
            first = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    if (rowsOut) {
        *rowsOut = rows;
    }
    return first;
}

/// Baseline of showing: the first screen of (name, id) of the persons on the job in ID order,
/// the first person's row and the first row of each of the seven detail tables for that person.
void baselineShow(sqlite3* db, int screenRows)
{
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT name, ID FROM person WHERE status=1 ORDER BY ID LIMIT ?1", -1, &stmt, nullptr),
          db);
    sqlite3_bind_int(stmt, 1, screenRows);
    QByteArray firstId;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        (void)sqlite3_column_bytes(stmt, 0);
        (void)sqlite3_column_bytes(stmt, 1);
        if (firstId.isEmpty()) {
            firstId = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        }
    }
    sqlite3_finalize(stmt);
    select(db, "SELECT * FROM person WHERE ID=?1", {firstId}, 1);
    for (const DetailTable& d : kDetails) {
        select(db, QByteArray("SELECT * FROM ") + d.table + " WHERE " + d.key + "=?1 ORDER BY " + d.order, {firstId},
               1);
    }
}

/// Baseline of a move: the person's row and, on a detail page, that page's rows of the person.
void baselineMove(sqlite3* db, const QByteArray& id, int page)
{
    select(db, "SELECT * FROM person WHERE ID=?1", {id}, 1);
    for (const DetailTable& d : kDetails) {
        if (d.page == page) {
            select(db, QByteArray("SELECT * FROM ") + d.table + " WHERE " + d.key + "=?1 ORDER BY " + d.order, {id});
        }
    }
}

struct SlowStatement
{
    QString sql;
    double ms;
};
QList<SlowStatement> g_slowStatements;

int traceSlow(unsigned, void*, void* stmt, void* nanoseconds)
{
    const double took = double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6;
    if (took >= 2.0) {
        g_slowStatements.append({QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))).left(110), took});
    }
    return 0;
}

/// The median of `runs` runs of `work`: the figures of a few milliseconds compared across sizes
/// are each one round of the event loop on a shared machine, and one disturbed run should
/// neither decide a figure (as the worst would) nor hide the usual cost (as the best would).
double median(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        times.push_back(ms(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// Repetitions of each figure that is taken more than once.
constexpr int kRuns = 5;

/// A figure for the targets, read back by the run over every size.
/// Off when the backends are compared: the targets are the file's, read by the run over every size.
bool g_printTargets = true;

void target(const char* key, double value)
{
    if (!g_printTargets) {
        return;
    }
    out << "TARGET " << key << ' ' << QString::number(value, 'f', 3) << Qt::endl;
}

/// Runs this program once per size and sets each size's figures against the 1 000 persons' ones.
int runEverySize(const QString& program)
{
    const QList<int> sizes{1000, 100000, 1000000};
    QMap<QString, QList<double>> figures;
    for (const int persons : sizes) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(program, {QString::number(persons)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0) {
            qFatal("the run over %d persons failed", persons);
        }
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("TARGET ")) {
                const QList<QByteArray> parts = line.split(' ');
                figures[QString::fromLatin1(parts[1])].append(parts[2].toDouble());
            } else {
                out << line << Qt::endl;
            }
        }
    }
    out << Qt::endl << "targets (ms unless said; ratios against 1 000 persons in this run)" << Qt::endl;
    out << qSetFieldWidth(26) << Qt::left << "figure" << qSetFieldWidth(11) << Qt::right << "1 000"
        << "100 000"
        << "1 000 000"
        << "x 100k"
        << "x 1M" << qSetFieldWidth(0) << "  target" << Qt::endl;
    bool met = true;
    auto line = [&](const QString& key, const QString& goal, const std::function<bool(const QList<double>&)>& ok) {
        const QList<double> v = figures.value(key);
        if (v.size() != 3) {
            qFatal("figure %s missing", qPrintable(key));
        }
        const bool pass = ok(v);
        met = met && pass;
        out << qSetFieldWidth(26) << Qt::left << key << qSetFieldWidth(11) << Qt::right << QString::number(v[0], 'f', 1)
            << QString::number(v[1], 'f', 1) << QString::number(v[2], 'f', 1) << QString::number(v[1] / v[0], 'f', 2)
            << QString::number(v[2] / v[0], 'f', 2) << qSetFieldWidth(0) << "  " << goal
            << (pass ? "  met" : "  MISSED") << Qt::endl;
    };
    const auto within = [](double factor) {
        return [factor](const QList<double>& v) { return v[1] <= factor * v[0] && v[2] <= factor * v[0]; };
    };
    for (const char* key :
         {"show_first", "show_again", "sort_name_asc", "sort_name_desc", "sort_id_asc", "sort_id_desc"}) {
        line(QString::fromLatin1(key), QStringLiteral("<= 1.5x"), within(1.5));
    }
    line(QStringLiteral("move_median"), QStringLiteral("<= 2 ms"),
         [](const QList<double>& v) { return v[0] <= 2 && v[1] <= 2 && v[2] <= 2; });
    line(QStringLiteral("peak_mib"), QStringLiteral("< 150 MiB at 1 000 000"),
         [](const QList<double>& v) { return v[2] < 150; });
    for (const char* key : {"search_prefix", "search_window"}) {
        const QString name = QString::fromLatin1(key);
        const QList<double> base = figures.value(name + QStringLiteral("_sqlite"));
        line(name, QStringLiteral("<= 2x SQLite's LIKE at 100 000 (%1 ms)").arg(base.value(1), 0, 'f', 1),
             [base](const QList<double>& v) { return v[1] <= 2 * base.value(1); });
    }
    out << "peak of the first opening at 1 000 000, which fills the pinyin keys once per file (a process of its "
           "own): "
        << QString::number(figures.value(QStringLiteral("first_opening_peak_mib")).value(2), 'f', 0) << " MiB"
        << Qt::endl;
    out << "for reference at 100 000: SQLite through the name index " +
               QString::number(figures.value(QStringLiteral("search_prefix_sqlite_seek")).value(1), 'f', 1) +
               " ms, SQLite reading every match of the window's search " +
               QString::number(figures.value(QStringLiteral("search_window_sqlite_whole")).value(1), 'f', 1) + " ms"
        << Qt::endl;
    out << (met ? "every target met" : "some target MISSED") << Qt::endl;
    return 0;
}

/// The first opening of the file the benchmark wrote, which fills every person's pinyin keys once
/// per file (the rows were written without the program). Run in a process of its own, so that
/// the peak memory measured afterwards is the browser's; prints the time and its own peak.
int firstOpening(const QString& path)
{
    paths::setAppPath(QFileInfo(path).absolutePath());
    interaction::ConsoleInteraction ui;
    Tdm dm{ui};
    dm.db->setFileName(path);
    const double took = ms([&] { dm.db->open(); });
    dm.db->close();
    out << took << ' ' << double(kilobytes("VmHWM:")) / 1024.0 << Qt::endl;
    return 0;
}

QString pageName(int page)
{
    static const char* const names[] = {"person page", "family",    "history",   "honours", "assessments",
                                        "training",    "contracts", "redeploys", "notes"};
    return QString::fromLatin1(page >= 0 && page <= 8 ? names[page] : "?");
}

/// Measures the browser of the installation in `home` (its roster.ini chooses the backend, the
/// file `path` when it names no server); the baselines are the plain SQLite C API on `raw`. Alone
/// (not `comparing`), every figure is printed as it is taken, with the targets.
QList<benchdb::Figure> measureBrowser(const QString& home, const QString& path, sqlite3* raw, bool comparing)
{
    QList<benchdb::Figure> figures;
    auto figure = [&](const QString& what, double product, double baseline, int decimals = 1) {
        figures.append({what, product, baseline, decimals});
        if (!comparing) {
            benchdb::printLine(out, what, product, baseline, decimals);
        }
    };
    paths::setAppPath(home);
    interaction::ConsoleInteraction ui;
    Tdm dm{ui};
    dm.loginright = QStringLiteral("admin");
    dm.db->setFileName(path);
    dm.db->open();

    QWidget owner;
    WindowContext context(dm);
    context.setOwner(&owner);
    const double create = ms([&] { context.createStartupWindows(); });
    Tworkerform* form = &context.workerForm();
    // The browser's widgets by the names it gives them, as a test finds them.
    auto* grid = form->findChild<DataGrid*>(QStringLiteral("personGridTableView"));
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1TabWidget"));
    PaintWatch watch(grid->viewport());
    out << "browser created in " << QString::number(create, 'f', 1) << " ms; rss " << kilobytes("VmRSS:") / 1024
        << " MiB" << Qt::endl
        << Qt::endl;

    if (!comparing) {
        benchdb::printHeader(out, QStringLiteral("browser"));
    }

    // (1) Showing, the first time: nothing of the browser has been painted or opened yet.
    auto showOnce = [&] {
        watch.painted = false;
        return ms([&] {
            form->show();
            form->activateWindow();
            untilPainted(watch);
        });
    };
    // The product's own slow statements are listed on the file only; the server has its own log.
    const bool traced = !dm.db->isServer();
    if (traced) {
        sqlite3_trace_v2(dm.db->handle(), SQLITE_TRACE_PROFILE, traceSlow, nullptr);
    }
    const double firstShow = showOnce();
    if (traced) {
        sqlite3_trace_v2(dm.db->handle(), 0, nullptr, nullptr);
    }
    const int rowCount = grid->model()->rowCount();
    const int screenRows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize() + 1;
    if (rowCount == 0 || grid->indexAt(QPoint(2, 2)).row() != 0 ||
        grid->model()->index(0, 1).data().toString().isEmpty()) {
        qFatal("the person list shows no rows after the first paint");
    }
    const double showBase = median(kRuns, [&] { baselineShow(raw, screenRows); });
    figure(QStringLiteral("show, first rows painted (first time)"), firstShow, showBase);
    target("show_first", firstShow);

    // Shown again, each time from a closed person query (a hide closes the detail queries).
    std::vector<double> againShows;
    for (int i = 0; i < kRuns; ++i) {
        form->hide();
        dm.personquery->close();
        QCoreApplication::processEvents();
        againShows.push_back(showOnce());
    }
    std::sort(againShows.begin(), againShows.end());
    const double againShow = againShows[againShows.size() / 2];
    figure(QStringLiteral("show again from a closed list (median of %1)").arg(kRuns), againShow,
           median(kRuns, [&] { baselineShow(raw, screenRows); }));
    target("show_again", againShow);

    // (2) Moving by a click on another visible row, the detail reselect and the repaint included;
    // once on the person page and once on each detail page.
    out << Qt::endl;
    double worstMove = 0;
    QString worstPage;
    std::vector<double> allMoves;
    const int visible = std::max(2, std::min(screenRows - 1, rowCount));
    for (int page = 0; page <= 7; ++page) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();
        std::vector<double> times;
        std::vector<QByteArray> ids;
        for (int k = 0; k < 10; ++k) {
            const int target = (grid->currentIndex().row() + 1 + (k * 7) % (visible - 1)) % visible;
            watch.painted = false;
            times.push_back(ms([&] {
                grid->setCurrentIndex(grid->model()->index(target, 0));
                untilPainted(watch);
            }));
            if (dm.personquery->currentRow() != target) {
                qFatal("the click on row %d did not move the person query", target);
            }
            ids.push_back(dm.personquery->field(QStringLiteral("id")).asString().toUtf8());
        }
        allMoves.insert(allMoves.end(), times.begin(), times.end());
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        const double moveBase = benchdb::best(3,
                                              [&] {
                                                  for (const QByteArray& id : ids) {
                                                      baselineMove(raw, id, page);
                                                  }
                                              }) /
                                double(ids.size());
        figure(QStringLiteral("move by a click, %1 (median of 10)").arg(pageName(page)), median, moveBase, 2);
        if (times.back() > worstMove) {
            worstMove = times.back();
            worstPage = pageName(page);
        }
    }
    out << "slowest single move: " << QString::number(worstMove, 'f', 1) << " ms (" << worstPage << ")" << Qt::endl;
    std::sort(allMoves.begin(), allMoves.end());
    target("move_median", allMoves[allMoves.size() / 2]);
    pages->setCurrentIndex(0);
    QCoreApplication::processEvents();

    // (3) Sorting by a click on each heading, up then down, until the list has painted again.
    out << Qt::endl;
    const struct
    {
        int column;
        const char* key;
        const char* sql;
        const char* label;
    } sorts[] = {
        {0, "sort_name_asc", "namekey, name", "sort by 姓名, up"},
        {0, "sort_name_desc", "namekey DESC, name DESC", "sort by 姓名, down"},
        {1, "sort_id_asc", "ID", "sort by 工号, up"},
        {1, "sort_id_desc", "ID DESC", "sort by 工号, down"},
    };
    // Rounds of the four clicks: a click on the other heading starts it going up again.
    std::vector<std::vector<double>> sortTimes(std::size(sorts));
    for (int round = 0; round < kRuns; ++round) {
        for (size_t i = 0; i < std::size(sorts); ++i) {
            watch.painted = false;
            sortTimes[i].push_back(ms([&] {
                emit grid->titleClicked(sorts[i].column);
                untilPainted(watch);
            }));
        }
    }
    for (size_t i = 0; i < std::size(sorts); ++i) {
        // The list's own order: 姓名 sorts by the pinyin key.
        const QByteArray sql = QByteArray("SELECT name, ID FROM person WHERE status=1 ORDER BY ") + sorts[i].sql +
                               " LIMIT " + QByteArray::number(screenRows);
        std::sort(sortTimes[i].begin(), sortTimes[i].end());
        const double sorted = sortTimes[i][sortTimes[i].size() / 2];
        figure(QString::fromUtf8(sorts[i].label) + QStringLiteral(" (median of %1)").arg(kRuns), sorted,
               median(kRuns, [&] { select(raw, sql); }));
        target(sorts[i].key, sorted);
    }

    // (4) The search window's search (a 姓名 and a 部门 as typed: the default mode matches them
    // anywhere in the text, and the result line) and a search by a name prefix and a 部门, each
    // until the list has painted; SQLite's own LIKE with the same condition reads one screen. The
    // window reads the rest of its matches, and so its count, after the paint.
    out << Qt::endl;
    auto searchOnce = [&](const std::function<void()>& search) {
        watch.painted = false;
        return ms([&] {
            search();
            untilPainted(watch);
        });
    };
    const QList<findconditions::Input> inputs{
        {findconditions::InputKind::Text, QStringLiteral("name"), QStringLiteral("张伟"), {}, false},
        {findconditions::InputKind::Choice, QStringLiteral("dept"), QStringLiteral("技术研发部"), {}, false}};
    std::vector<double> windowSearches;
    std::vector<double> prefixSearches;
    for (int i = 0; i < kRuns; ++i) {
        windowSearches.push_back(searchOnce([&] {
            searchrules::search(*dm.personquery, inputs, false, ui);
            (void)searchrules::resultLine(*dm.personquery);
        }));
        prefixSearches.push_back(searchOnce([&] {
            dm.personquery->close();
            dm.personquery->setMacro(QStringLiteral("where"),
                                     QStringLiteral("WHERE name LIKE \"张伟*\" AND dept = \"技术研发部\""));
            dm.personquery->open();
        }));
    }
    // For reference, not a target: the window's search until its count is known, as its reader
    // gets there between events after the paint.
    const double windowCounted = median(kRuns, [&] {
        searchrules::search(*dm.personquery, inputs, false, ui);
        while (searchrules::readFurther(*dm.personquery)) {
        }
        (void)searchrules::resultLine(*dm.personquery);
    });
    std::sort(windowSearches.begin(), windowSearches.end());
    std::sort(prefixSearches.begin(), prefixSearches.end());
    const double windowSearch = windowSearches[windowSearches.size() / 2];
    const double prefixSearch = prefixSearches[prefixSearches.size() / 2];
    // The list's order when the searches ran (the last click above: 工号, down).
    const QByteArray order = " ORDER BY ID DESC";
    const QByteArray screenLimit = order + " LIMIT " + QByteArray::number(screenRows);
    const QByteArray anywhere = "FROM person WHERE status=1 AND name LIKE '%张伟%' AND dept LIKE '%技术研发部%'";
    const QByteArray prefix = "FROM person WHERE status=1 AND name LIKE '张伟%' AND dept = '技术研发部'";
    const double windowBase = median(kRuns, [&] { select(raw, "SELECT name, ID " + anywhere + screenLimit); });
    const double prefixBase = median(kRuns, [&] { select(raw, "SELECT name, ID " + prefix + screenLimit); });
    // For reference, not a target: the work the window does for its count (every match), and
    // the prefix through the name index, which SQLite's own plan above does not take.
    const double windowWhole = median(kRuns, [&] { select(raw, "SELECT name, ID " + anywhere + order); });
    const double prefixSeek = median(kRuns, [&] {
        select(raw, "SELECT name, ID FROM person INDEXED BY person_name" + prefix.mid(11) + screenLimit);
    });
    figure(QStringLiteral("search 张伟 + 部门 (median of %1)").arg(kRuns), windowSearch, windowBase);
    figure(QStringLiteral("  the same against SQLite reading every match"), windowSearch, windowWhole);
    figure(QStringLiteral("  until its count is known, against the same"), windowCounted, windowWhole);
    figure(QStringLiteral("search 张伟* + 部门 (median of %1)").arg(kRuns), prefixSearch, prefixBase);
    figure(QStringLiteral("  the same against SQLite through the name index"), prefixSearch, prefixSeek);
    target("search_window", windowSearch);
    target("search_window_sqlite", windowBase);
    target("search_prefix", prefixSearch);
    target("search_prefix_sqlite", prefixBase);
    target("search_window_sqlite_whole", windowWhole);
    target("search_prefix_sqlite_seek", prefixSeek);
    searchrules::showAll(*dm.personquery, ui);
    QCoreApplication::processEvents();

    // (5) Jumping to the last person (the navigator's Last): the first time every key is read,
    // then again.
    out << Qt::endl;
    auto scrollOnce = [&] {
        watch.painted = false;
        return ms([&] {
            dm.personquery->last();
            untilPainted(watch);
        });
    };
    const double firstScroll = scrollOnce();
    const int allRows = grid->model()->rowCount();
    if (grid->indexAt(QPoint(2, grid->viewport()->height() - 2)).row() < allRows - screenRows) {
        qFatal("the person list did not scroll to its end");
    }
    const QByteArray lastScreen =
        "SELECT name, ID FROM person WHERE status=1 ORDER BY ID DESC LIMIT " + QByteArray::number(screenRows);
    const double scrollBase = benchdb::best(3, [&] { select(raw, lastScreen); });
    figure(QStringLiteral("jump to the end (first time)"), firstScroll, scrollBase);
    double againScroll = 1e300;
    for (int i = 0; i < 3; ++i) {
        dm.personquery->first();
        watch.painted = false;
        untilPainted(watch);
        againScroll = std::min(againScroll, scrollOnce());
    }
    figure(QStringLiteral("jump to the end again (best of 3)"), againScroll, scrollBase);

    // (4) The quick filter on 姓名 with a text of Latin letters, matched by the names' pinyin
    // initials and full pinyin beside the names themselves, until the list has painted.
    out << Qt::endl;
    auto* chooser = form->findChild<QComboBox*>(QStringLiteral("fieldChooserComboBox"));
    const int nameChoice = chooser->findText(QStringLiteral("姓名"));
    if (nameChoice < 0) {
        qFatal("the quick filter offers no 姓名");
    }
    chooser->setCurrentIndex(nameChoice);
    form->fieldChosen(nameChoice);
    // "张" is matched by characters, as before; the others by pinyin.
    for (const QString& typed :
         {QStringLiteral("张"), QStringLiteral("zw"), QStringLiteral("zhangwei"), QStringLiteral("w")}) {
        double best = 1e300;
        int found = 0;
        for (int i = 0; i < 3; ++i) {
            watch.painted = false;
            best = std::min(best, ms([&] {
                                form->valueChanged(typed);
                                untilPainted(watch);
                            }));
            found = dm.personquery->rowCount();
            form->valueChanged(QString());
            QCoreApplication::processEvents();
        }
        const QByteArray lower = typed.toUtf8();
        const QByteArray match = typed == QStringLiteral("张")
                                     ? "name LIKE '" + lower + "%'"
                                     : "rowid IN (SELECT rowid FROM person WHERE nameinitials >= '" + lower +
                                           "' AND nameinitials < '" + lower +
                                           "{' UNION SELECT rowid FROM person WHERE namespell >= '" + lower +
                                           "' AND namespell < '" + lower + "{')";
        const QByteArray sql = "SELECT rowid FROM person WHERE status=1 AND (" + match + ") ORDER BY ID, rowid";
        const double base = benchdb::best(3, [&] { select(raw, sql); });
        figure(QStringLiteral("quick filter 姓名 \"%1\", %2 found (best of 3)").arg(typed).arg(found), best, base);
    }

    // The sort by code point drops the pinyin columns from the file: only when the file is measured
    // alone.
    if (!comparing) {
        // (5) Sorting by 姓名, a click on its title: in pinyin order (by the stored key), beside the
        // same click once the key columns are dropped from the file, which sorts by code point.
        out << Qt::endl;
        int nameColumn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            if (grid->fieldName(c) == QLatin1String("name")) {
                nameColumn = c;
            }
        }
        if (nameColumn < 0) {
            qFatal("the person list has no column 姓名");
        }
        QString firstByName;
        auto sortByName = [&] {
            double best = 1e300;
            for (int i = 0; i < 3; ++i) {
                watch.painted = false;
                best = std::min(best, ms([&] {
                                    form->personTitleClicked(nameColumn); // ascending
                                    untilPainted(watch);
                                }));
                firstByName = grid->model()->index(0, nameColumn).data().toString();
                form->personTitleClicked(nameColumn); // descending
                form->personTitleClicked(nameColumn); // no mark: the list keeps its order
            }
            return best;
        };
        const double pinyinSort = sortByName();
        const QString firstByPinyin = firstByName;
        const double pinyinBase = benchdb::best(
            3, [&] { select(raw, "SELECT rowid FROM person WHERE status=1 ORDER BY namekey, name, rowid"); });
        figure(QStringLiteral("sort by 姓名, pinyin order (best of 3)"), pinyinSort, pinyinBase);

        form->hide();
        dm.db->close();
        check(sqlite3_exec(raw,
                           "DROP INDEX person_namekey; DROP INDEX person_nameinitials; DROP INDEX person_namespell; "
                           "DROP INDEX person_status_name; "
                           "ALTER TABLE person DROP COLUMN namekey; "
                           "ALTER TABLE person DROP COLUMN nameinitials; ALTER TABLE person DROP COLUMN namespell;",
                           nullptr, nullptr, nullptr),
              raw);
        showOnce();
        const double codePointSort = sortByName();
        const double codePointBase =
            benchdb::best(3, [&] { select(raw, "SELECT rowid FROM person WHERE status=1 ORDER BY name, rowid"); });
        figure(QStringLiteral("sort by 姓名, code point (best of 3)"), codePointSort, codePointBase);
        out << "pinyin / code point: " << QString::number(pinyinSort / codePointSort, 'f', 2) << "x; first by pinyin "
            << firstByPinyin << ", by code point " << firstByName << Qt::endl;

        out << Qt::endl << "statements of the first show that took 2 ms or more:" << Qt::endl;
        for (const SlowStatement& slow : g_slowStatements) {
            out << "  " << qSetFieldWidth(8) << Qt::right << QString::number(slow.ms, 'f', 1) << qSetFieldWidth(0)
                << " ms  " << slow.sql << Qt::endl;
        }
    }
    out << Qt::endl
        << "list: " << allRows << " persons (" << rowCount << " read for the first screen), " << screenRows
        << " rows a screen" << Qt::endl
        << "peak resident memory: " << kilobytes("VmHWM:") / 1024 << " MiB" << Qt::endl;
    target("peak_mib", double(kilobytes("VmHWM:")) / 1024.0);

    form->hide();
    dm.db->close();
    return figures;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    const QString server = benchdb::takeServerArgument(arguments);
    if (arguments.size() < 2 && server.isEmpty()) {
        return runEverySize(QCoreApplication::applicationFilePath());
    }
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--first-opening")) {
        return firstOpening(arguments[2]);
    }
    const int persons = arguments.size() > 1 ? std::max(1, arguments[1].toInt()) : 100000;
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("roster5.dat"));

    const double build = ms([&] { benchdb::buildDatabase(path, persons); });
    copyDataFolder(dir.path());
    out << "persons: " << persons << "  (family 2, history 1, contract 1 each); file " << QFileInfo(path).size() / 1024
        << " KiB, built in " << QString::number(build / 1000.0, 'f', 1) << " s" << Qt::endl;
    out << "rss after building: " << kilobytes("VmRSS:") / 1024 << " MiB" << Qt::endl;

    QProcess opening;
    opening.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    opening.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--first-opening"), path});
    if (!opening.waitForFinished(-1) || opening.exitCode() != 0) {
        qFatal("the first opening failed");
    }
    const QList<QByteArray> opened = opening.readAllStandardOutput().trimmed().split(' ');
    out << "first opening, pinyin keys of every person filled (a process of its own): "
        << QString::number(opened.value(0).toDouble() / 1000.0, 'f', 1) << " s, peak "
        << QString::number(opened.value(1).toDouble(), 'f', 0) << " MiB" << Qt::endl;
    target("first_opening_peak_mib", opened.value(1).toDouble());

    // On the server, after the first opening: the copy carries the pinyin keys it filled.
    const QString serverHome = QDir(dir.path()).filePath(QStringLiteral("server"));
    if (!server.isEmpty()) {
        const double copy = ms([&] { benchdb::copyToServer(path, server); });
        QDir().mkpath(serverHome);
        copyDataFolder(serverHome);
        benchdb::writeServerIni(serverHome, server);
        out << "copied to the server in " << QString::number(copy / 1000.0, 'f', 1) << " s" << Qt::endl;
    }

    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr), raw);

    if (server.isEmpty()) {
        measureBrowser(dir.path(), path, raw, false);
    } else {
        g_printTargets = false;
        out << "on the file:" << Qt::endl;
        const QList<benchdb::Figure> onFile = measureBrowser(dir.path(), path, raw, true);
        out << Qt::endl << "on the server:" << Qt::endl;
        const QList<benchdb::Figure> onServer = measureBrowser(serverHome, path, raw, true);
        out << Qt::endl;
        benchdb::printHeader(out, QStringLiteral("browser"));
        benchdb::printBothBackends(out, onFile, onServer);
    }
    sqlite3_close(raw);
    return 0;
}
