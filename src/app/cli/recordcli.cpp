/*
 * Commands that read persons. card prints person cards to a PDF for one 工号 or for every person the
 * person query lists. find searches persons by a text and lists them tab-separated. changes lists
 * the change log, which only a server archive keeps. Each returns 2 on a usage error; find returns
 * 1 when nobody matches, and changes returns 1 for a file archive.
 */
#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/changelog.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "platform/interaction.h"
#include "records/personfind.h"
#include "records/personprint.h"
#include "report/report.h"

#include <QFileInfo>
#include <QTextStream>

namespace cli {

int printCards(const QStringList& args)
{
    QString pdf;
    QString id;
    bool all = false;
    bool full = false;
    QString home = QCoreApplication::applicationDirPath();
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--pdf") && i + 1 < args.size()) {
            // Opening the database moves the current folder to the installation's.
            pdf = QFileInfo(args[++i]).absoluteFilePath();
        } else if (arg == QLatin1String("--id") && i + 1 < args.size()) {
            id = args[++i];
        } else if (arg == QLatin1String("--home") && i + 1 < args.size()) {
            home = args[++i];
        } else if (arg == QLatin1String("--all")) {
            all = true;
        } else if (arg == QLatin1String("--full")) {
            full = true;
        } else {
            err() << "roster-cli card：未知的参数 " << arg << Qt::endl;
            return 2;
        }
    }
    // --pdf is required, and exactly one of --id and --all must be given. Both or neither make all
    // equal !id.isEmpty() and give the usage text.
    if (pdf.isEmpty() || all == !id.isEmpty()) {
        err() << "用法：roster-cli card --pdf 文件 (--id 工号 | --all) [--full] [--home 文件夹]" << Qt::endl;
        return 2;
    }

    interaction::ConsoleInteraction console;
    Tdm dm(console);
    dm.db->setFileName(installationDatabase(home));
    if (all) {
        dm.personquery->open(); // the browser's list: the persons on the job in 工号 order
    } else {
        // selectPerson restricts the query to the given 工号, so an empty query means no such person
        // and exit code 1.
        personprint::selectPerson(*dm.personquery, id);
        if (dm.personquery->isEmpty()) {
            err() << QStringLiteral("没有工号为“%1”的人员").arg(id) << Qt::endl;
            return 1;
        }
    }
    report::installFontSubstitutes();
    // Range::All prints every person the query holds, one or all; --full is passed through to the
    // card builder.
    const auto cards = personprint::cards(dm, report::Range::All, QDate::currentDate(), full);
    report::writePdf(*cards, pdf);
    QTextStream(stdout) << "已写出：" << pdf << Qt::endl;
    return 0;
}

int findPersons(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || options.positional.size() != 1) {
        err() << "用法：roster-cli find 文字 [--home 文件夹]" << Qt::endl;
        return 2;
    }
    engine::Database db;
    openDatabase(db, options.home);
    const QList<personfind::Person> found = personfind::find(db, options.positional.first());
    out() << QStringLiteral("工号\t姓名\t部门\t状态") << '\n';
    for (const personfind::Person& p : found) {
        out() << p.id << '\t' << p.name << '\t' << p.dept << '\t' << p.status << '\n';
    }
    out() << Qt::flush;
    // Exit code 1 when nobody matches, though the heading line is still printed.
    return found.isEmpty() ? 1 : 0;
}

int listChanges(const QStringList& args)
{
    QString id;
    QDate since;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--id") && i + 1 < args.size()) {
            id = args[++i];
        } else if (args[i] == QLatin1String("--since") && i + 1 < args.size()) {
            // --since must be an ISO date; anything else gives exit code 2 before the database is
            // opened.
            since = QDate::fromString(args[++i], Qt::ISODate);
            if (!since.isValid()) {
                err() << "roster-cli changes：日期应写作 年-月-日（如 2024-01-31）：" << args[i] << Qt::endl;
                return 2;
            }
        } else {
            // Remaining arguments, --home among them, go to parseOptions, which must find no
            // positional argument.
            rest << args[i];
        }
    }
    Options options;
    if (!parseOptions(rest, options) || !options.positional.isEmpty()) {
        err() << "用法：roster-cli changes [--id 工号] [--since 日期] [--home 文件夹]" << Qt::endl;
        return 2;
    }
    engine::Database db;
    openDatabase(db, options.home);
    if (!changelog::isKept(db)) {
        err() << "只有服务器上的档案记有修改日志" << Qt::endl;
        return 1;
    }
    out() << QStringLiteral("时间\t用户\t表\t记录\t工号\t操作\t修改") << '\n';
    // Without --id or --since, the read receives an empty string and a null date.
    for (const changelog::Entry& entry : changelog::read(db, id, since)) {
        out() << entry.stamp << '\t' << entry.login << '\t' << entry.table << '\t' << entry.rowKey << '\t'
              << entry.personId << '\t' << entry.action << '\t' << changelog::changesText(entry) << '\n';
    }
    out() << Qt::flush;
    return 0;
}

} // namespace cli
