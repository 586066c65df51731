#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/agerule.h"
#include "data/engine/database.h"
#include "tools/reminders.h"

#include <QTextStream>

namespace cli {

namespace {

/// Takes "--months N" out of the arguments: how far the retirement list looks. False for a value
/// that is no whole number from 0 to 1200.
bool takeMonths(QStringList& args, int& months)
{
    const qsizetype at = args.indexOf(QStringLiteral("--months"));
    if (at < 0) {
        return true;
    }
    bool number = false;
    months = args.value(at + 1).toInt(&number);
    args.remove(at, qMin<qsizetype>(2, args.size() - at));
    return number && months >= 0 && months <= 1200;
}

} // namespace

int remind(const QStringList& args)
{
    QStringList rest = args;
    int months = reminders::RetirementMonthsAhead;
    const bool monthsValid = takeMonths(rest, months);
    Options options;
    const bool valid = monthsValid && parseOptions(rest, options) && options.positional.size() <= 1;
    const QString which = options.positional.value(0);
    QList<reminders::List> lists;
    if (valid && (which.isEmpty() || which == QLatin1String("birthdays"))) {
        lists << reminders::List::Birthdays;
    }
    if (valid && (which.isEmpty() || which == QLatin1String("contracts"))) {
        lists << reminders::List::Contracts;
    }
    // With no list named every list is printed, in the order of the bottom bar.
    if (valid && (which.isEmpty() || which == QLatin1String("contract-law"))) {
        lists << reminders::List::ContractLaw;
    }
    if (valid && (which.isEmpty() || which == QLatin1String("retirements"))) {
        lists << reminders::List::Retirements;
    }
    if (lists.isEmpty()) {
        err() << "用法：roster-cli remind [birthdays|contracts|retirements|contract-law] [--months 月数] [--home "
                 "文件夹]"
              << Qt::endl;
        return 2;
    }
    engine::Database db;
    openDatabase(db, options.home);
    const QDate today = agerule::systemNow().date();
    for (int i = 0; i < lists.size(); ++i) {
        if (i > 0) {
            out() << '\n';
        }
        out() << reminders::caption(lists[i]) << '\n';
        printResult(reminders::select(db, lists[i], today, months));
    }
    return 0;
}

} // namespace cli
