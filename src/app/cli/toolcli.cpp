#include "app/cli/commands.h"

#include "app/cli/clicommon.h"
#include "data/agerule.h"
#include "data/engine/database.h"
#include "tools/reminders.h"

#include <QTextStream>

namespace cli {

int remind(const QStringList& args)
{
    Options options;
    const bool valid = parseOptions(args, options) && options.positional.size() <= 1;
    const QString which = options.positional.value(0);
    QList<reminders::List> lists;
    if (valid && (which.isEmpty() || which == QLatin1String("birthdays"))) {
        lists << reminders::List::Birthdays;
    }
    if (valid && (which.isEmpty() || which == QLatin1String("contracts"))) {
        lists << reminders::List::Contracts;
    }
    // Named only: the plain command prints the two lists it always printed, which scripts read.
    if (valid && which == QLatin1String("contract-law")) {
        lists << reminders::List::ContractLaw;
    }
    if (lists.isEmpty()) {
        err() << "用法：roster-cli remind [birthdays|contracts|contract-law] [--home 文件夹]" << Qt::endl;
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
        printResult(reminders::select(db, lists[i], today));
    }
    return 0;
}

} // namespace cli
