/*
 * Moves data in and out of the archive from the command line. stat runs a named statistic and
 * prints or saves its result; export writes persons to a Word, Excel or web file; import reads a
 * delimited text file into the archive. With --archive, export and import go to runArchiveExport
 * and runArchiveImport. Import reads the file's first row to count columns, builds a ColumnMap
 * from --columns or from that row's headings, then runs importing::runImport from the start under
 * an InstallationLock, with AgreeingConsole answering and PrintedRun reporting. Exit codes are 2
 * for usage, 1 for failure and 0 for success.
 */
#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/servertexts.h"
#include "data/installationlock.h"
#include "exchange/exporter.h"
#include "exchange/importrun.h"
#include "exchange/resultfile.h"
#include "exchange/statistics.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textstore.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace cli {
namespace {

/// The import's questions answered as the command line asks them: an existing roster.bak is
/// replaced, and the deletion was asked for by --clear.
class AgreeingConsole : public interaction::ConsoleInteraction
{
public:
    // Every question is answered yes without a prompt; both texts are ignored.
    bool question(const QString&, const QString&) override { return true; }
};

/// The import's report on standard output, line by line as the wizard writes it.
class PrintedRun : public importing::RunView
{
public:
    // Each batch of report lines is written and flushed at once, so the report appears while a
    // long import is still running.
    void appendReport(const QStringList& lines) override
    {
        for (const QString& line : lines) {
            out() << line << '\n';
        }
        out().flush();
    }
    // Progress updates are dropped; only the report reaches the output.
    void showProgress(const importing::Progress&) override {}
};

/// The column map of --columns: the file's columns in order, "-" for a column without field. Empty
/// with the reason in `problem` when SPEC is not usable.
importing::ColumnMap columnsFromSpec(const QString& spec, int dataColumns, QString& problem)
{
    importing::ColumnMap columns;
    // Captions may be separated by an ASCII comma or a full-width comma.
    const QStringList captions = spec.split(QRegularExpression(QStringLiteral("[,，]")));
    // Fewer captions than columns are allowed; the trailing columns stay without a field.
    if (captions.size() > dataColumns) {
        problem = QStringLiteral("--columns 给出 %1 栏，文件的第一行只有 %2 栏").arg(captions.size()).arg(dataColumns);
        return columns;
    }
    // Slots run from 0 to dataColumns because file columns are numbered from 1, and caption i maps
    // to column i+1. For example, 工号,姓名,-,部门 over a five-column file, with names tagOfCaption
    // knows, maps columns 1, 2 and 4 and leaves 3 and 5 unassigned.
    columns.reset(dataColumns + 1);
    for (int i = 0; i < captions.size(); ++i) {
        const QString caption = captions[i].trimmed();
        if (caption == QLatin1String("-")) {
            continue;
        }
        const int tag = importing::tagOfCaption(caption);
        // A tag of 0 means no field has that caption; a false choose is reported as a field chosen
        // twice. The first problem ends the loop, and the caller discards the map when `problem`
        // is set.
        if (tag == 0 || !columns.choose(i + 1, tag)) {
            problem = tag == 0 ? QStringLiteral("没有名为“%1”的字段").arg(caption)
                               : QStringLiteral("字段“%1”指定了不止一次").arg(caption);
            return columns;
        }
    }
    // This is checked only after every caption has passed, so it is reported only when no other
    // problem was.
    if (!columns.idAndNameAssigned()) {
        problem = QStringLiteral("工号和姓名字段必须指定!");
    }
    return columns;
}

/// The columns the heading line names; `problem` names every column whose heading is no field.
importing::ColumnMap columnsFromHeadings(const importing::SourceRow& headings, int dataColumns, QString& problem)
{
    importing::ColumnMap columns;
    // Uses the same 1-based layout as columnsFromSpec. assignByHeadings matches headings against
    // the heading tags from the system ini file and returns the numbers of the columns it could
    // not match.
    columns.reset(dataColumns + 1);
    const QList<int> unmapped = columns.assignByHeadings(headings.texts(), importing::headingTags(paths::sysinifile()));
    QStringList named;
    for (const int column : unmapped) {
        // `column` is 1-based, so its heading text is at index column-1 of the fields.
        named << QStringLiteral("第%1栏“%2”").arg(column).arg(headings.fields.value(column - 1).toString());
    }
    // Unmatched headings take precedence; the 工号 and 姓名 requirement is reported only when every
    // heading matched.
    if (!named.isEmpty()) {
        problem = QStringLiteral("以下栏目的标题不是字段名，请用 --columns 指定（不导入的栏目写 -）：") +
                  named.join(QStringLiteral("，"));
    } else if (!columns.idAndNameAssigned()) {
        problem = QStringLiteral("工号和姓名字段必须指定!");
    }
    return columns;
}

} // namespace

int runStat(const QStringList& args)
{
    QString name;
    QString saveAs;
    QString home = QCoreApplication::applicationDirPath();
    // --home and --save take the next argument, and the first plain argument is the statistic's
    // name. A second name, or an option without its value, is a usage error.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--home") && i + 1 < args.size()) {
            home = args[++i];
        } else if (arg == QLatin1String("--save") && i + 1 < args.size()) {
            saveAs = args[++i];
        } else if (name.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            name = arg;
        } else {
            err() << "roster-cli stat：未知的参数 " << arg << Qt::endl;
            return 2;
        }
    }
    if (name.isEmpty()) {
        err() << "用法：roster-cli stat 统计名 [--save 文件] [--home 文件夹]" << Qt::endl;
        return 2;
    }
    std::optional<resultfile::Format> format;
    // The file type is taken from the --save name before the database is opened, so an unsupported
    // type fails without opening it.
    if (!saveAs.isEmpty()) {
        format = resultfile::formatOfFile(saveAs);
        if (!format) {
            err() << "roster-cli stat: 文件类型只能是 txt、csv、htm、rtf 或 xlsx：" << saveAs << Qt::endl;
            return 2;
        }
    }
    // setAppPath runs before the database is opened and before the paths:: lookups below.
    paths::setAppPath(home);
    engine::Database db;
    openDatabase(db, home);
    // A server archive keeps its statistics in its table of texts, which every clerk shares.
    engine::ServerTexts serverTexts(db);
    // serverTexts is built in every case but used only on a server. A file installation reads the
    // same texts through textstore::files().
    const TextStore& texts = db.isServer() ? static_cast<const TextStore&>(serverTexts) : textstore::files();
    // The name is matched case-insensitively against the statistics the texts define; an unknown
    // name gives exit code 1.
    if (!stats::statisticNames(texts, paths::sysinifile()).contains(name, Qt::CaseInsensitive)) {
        err() << "roster-cli stat: 没有名为“" << name << "”的统计" << Qt::endl;
        return 1;
    }
    const stats::Definition definition =
        stats::parseDefinition(stats::definitionValue(texts, paths::sysinifile(), name), paths::sqlpath());
    engine::ResultSet result;
    try {
        // Errors from the engine and from the SQL layer both give exit code 2, the same as a usage
        // error.
        result = stats::run(db, texts, definition);
    } catch (const engine::DbError& e) {
        // Refused by the read-only guard or rejected by the engine.
        err() << "roster-cli stat: " << e.message() << Qt::endl;
        return 2;
    } catch (const jet::SqlError& e) {
        err() << "roster-cli stat: " << e.message() << Qt::endl;
        return 2;
    }
    // With --save the result goes to the file in the chosen format, with the statistic's name
    // passed along; otherwise it is printed.
    if (format) {
        resultfile::write(result, saveAs, *format, name);
    } else {
        printResult(result);
    }
    return 0;
}

int runExport(const QStringList& args)
{
    // --archive anywhere among the arguments hands the whole command to the archive export.
    if (args.contains(QStringLiteral("--archive"))) {
        return runArchiveExport(args);
    }
    const QString usageText = QStringLiteral("用法：roster-cli export --format doc|xls|web [--fields 字段名,...] "
                                             "[--found 条件] [--out 文件] [--home 文件夹]");
    QString format;
    QString fields;
    QString condition;
    QString outPath;
    QString home = QCoreApplication::applicationDirPath();
    bool hasFields = false;
    bool found = false;
    // Arguments are read strictly as option-value pairs, and a value is never checked for looking
    // like an option. A trailing unpaired argument is skipped here and caught by the even-count
    // test below: for --format doc --out, pair 0 sets the format, the loop stops, and 3 % 2 gives
    // the usage text.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& option = args[i];
        const QString& value = args[i + 1];
        if (option == QLatin1String("--format")) {
            format = value;
        } else if (option == QLatin1String("--fields")) {
            fields = value;
            hasFields = true;
        } else if (option == QLatin1String("--found")) {
            condition = value;
            found = true;
        } else if (option == QLatin1String("--out")) {
            outPath = value;
        } else if (option == QLatin1String("--home")) {
            home = value;
        } else {
            err() << "roster-cli export：未知的参数 " << option << Qt::endl << usageText << Qt::endl;
            return 2;
        }
    }
    static const QMap<QString, exporting::Format> formats = {{QStringLiteral("doc"), exporting::Format::Word},
                                                             {QStringLiteral("xls"), exporting::Format::Excel},
                                                             {QStringLiteral("web"), exporting::Format::Web}};
    if (args.size() % 2 != 0 || !formats.contains(format)) {
        err() << usageText << Qt::endl;
        return 2;
    }
    paths::setAppPath(home);

    // The columns follow the section's order, as the wizard's list does, whatever order --fields has.
    const QList<exporting::ExportField> list = exporting::readFieldList(paths::sysinifile());
    QStringList wanted;
    if (hasFields) {
        // Empty items from doubled or trailing commas are dropped. Each caption is trimmed in
        // place and must be in the [export] list, or the command exits with 1.
        wanted = fields.split(QRegularExpression(QStringLiteral("[,，]")), Qt::SkipEmptyParts);
        for (QString& caption : wanted) {
            caption = caption.trimmed();
            const bool known = std::any_of(list.cbegin(), list.cend(),
                                           [&](const exporting::ExportField& f) { return f.caption == caption; });
            if (!known) {
                err() << QStringLiteral("输出字段“%1”不在 %2 的 [export] 一节中").arg(caption, paths::sysinifile())
                      << Qt::endl;
                return 1;
            }
        }
    }
    QStringList ticked;
    // For example, with a list of 工号, 姓名, 部门 and --fields 部门,工号, the export gets 工号, 部门. Without
    // --fields, every listed field is ticked.
    for (const exporting::ExportField& field : list) {
        if (!hasFields || wanted.contains(field.caption)) {
            ticked << field.caption;
        }
    }

    exporting::Request request;
    request.format = formats.value(format);
    request.source = found ? exporting::Source::FoundPersons : exporting::Source::AllPersons;
    request.selection = exporting::getinfo(ticked, paths::sysinifile());
    request.path = outPath.isEmpty() ? exporting::defaultPath(request.format) : outPath;
    request.date = QDate::currentDate();
    // Only the default path gets its folder created; a path from --out is used as given.
    if (outPath.isEmpty()) {
        QDir().mkpath(QFileInfo(request.path).absolutePath());
    }

    interaction::ConsoleInteraction console;
    // Tdm asks its questions through the console. Its database is set to the configured file and
    // opened before the person query is touched.
    Tdm dm(console);
    dm.db->setFileName(dbfile::configuredPath());
    dm.db->open();
    if (found) {
        // As a search leaves the person query: its where macro, under its filter status=1.
        dm.personquery->setMacro(QStringLiteral("where"), QStringLiteral("WHERE ") + condition);
        try {
            dm.personquery->open();
        } catch (const engine::DbError& e) {
            err() << QStringLiteral("查询条件有误：") << e.message() << Qt::endl;
            return 2;
        }
    }
    int records = 0;
    // The progress callback keeps the latest done count, which is the record count reported.
    exporting::exportPersons(dm, request, [&records](int done, int) { records = done; });
    out() << QStringLiteral("已写入 %1（%2 条记录）").arg(QDir::toNativeSeparators(request.path)).arg(records)
          << Qt::endl;
    return 0;
}

int runImport(const QStringList& args)
{
    if (args.contains(QStringLiteral("--archive"))) {
        return runArchiveImport(args);
    }
    const QString usageText = QStringLiteral("用法：roster-cli import 文件 [--columns 各列字段名] [--separator 字符] "
                                             "[--first-line] [--update] [--clear] [--check] [--no-backup] "
                                             "[--home 文件夹]");
    QString spec;
    QString separatorText = QStringLiteral(",");
    bool hasSpec = false;
    bool firstLine = false;
    importing::RunOptions options;
    QStringList rest;
    // Import's own flags are consumed here. Everything else, the file name included, goes to
    // parseOptions, which must leave exactly one positional argument.
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--columns") && i + 1 < args.size()) {
            spec = args[++i];
            hasSpec = true;
        } else if (arg == QLatin1String("--separator") && i + 1 < args.size()) {
            separatorText = args[++i];
        } else if (arg == QLatin1String("--first-line")) {
            firstLine = true;
        } else if (arg == QLatin1String("--update")) {
            options.updateExisting = true;
        } else if (arg == QLatin1String("--clear")) {
            options.clearFirst = true;
        } else if (arg == QLatin1String("--check")) {
            options.dryRun = true;
        } else if (arg == QLatin1String("--no-backup")) {
            options.backup = false;
        } else {
            rest << arg;
        }
    }
    Options common;
    if (!parseOptions(rest, common) || common.positional.size() != 1) {
        err() << usageText << Qt::endl;
        return 2;
    }
    // Both "tab" and the two characters \t stand for a tab.
    if (separatorText == QLatin1String("tab") || separatorText == QLatin1String("\\t")) {
        separatorText = QStringLiteral("\t");
    }
    if (separatorText.size() > 1) {
        err() << QStringLiteral("分隔符只能是一个字符：") << separatorText << Qt::endl;
        return 2;
    }
    const QString file = common.positional.first();
    if (!QFileInfo(file).isFile()) {
        err() << QStringLiteral("请选择要导入的文件") << ' ' << file << Qt::endl;
        return 1;
    }
    // The separator is passed as Separator::Other with the given character.
    const std::unique_ptr<importing::RowSource> source =
        importing::openSource(file, importing::separatorChar(importing::Separator::Other, separatorText));
    // The first row counts the columns and may name their fields; the run reads it again.
    const qint64 start = source->position();
    importing::SourceRow first;
    // A file without a readable first row is reported as unopenable, with exit code 1.
    if (!source->next(first)) {
        err() << QStringLiteral("该文件不存在或者不能打开，请重新选择！") << ' ' << file << Qt::endl;
        return 1;
    }
    source->seek(start);
    // The first row's field count sets dataColumns for the column map.
    const int dataColumns = int(first.fields.size());
    QString problem;
    importing::ColumnMap columns;
    if (hasSpec) {
        columns = columnsFromSpec(spec, dataColumns, problem);
    } else {
        // The heading line names the fields; it is not imported.
        firstLine = false;
        columns = columnsFromHeadings(first, dataColumns, problem);
    }
    if (!problem.isEmpty()) {
        err() << problem << Qt::endl << usageText << Qt::endl;
        return 2;
    }

    const QString database = dbfile::configuredPath();
    // The lock covers the database and the server from here to the return, for the whole run, a
    // --check run included.
    InstallationLock lock(database, dbfile::configuredServer());
    // The same answers object goes to Tdm and to runImport, so every question from either gets
    // yes.
    AgreeingConsole answers;
    Tdm dm(answers);
    dm.db->setFileName(database);
    dm.db->open();
    PrintedRun view;
    const importing::RunResult result = importing::runImport(
        dm, *source, [firstLine](int row) { return row > 0 || firstLine; }, 0, columns, options, answers, view);
    // A failed backup gives exit code 1 before errors are counted. Any row error also gives 1, and
    // a run with no errors gives 0.
    if (result.outcome == importing::Outcome::BackupFailed) {
        return 1;
    }
    return result.errors == 0 ? 0 : 1;
}

} // namespace cli
