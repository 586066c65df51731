/*
 * Decides what closing the main window does, from roster.ini's onclose/option, and makes the
 * last-use copy roster.lst in the application folder.
 */
#include "safety/closerule.h"

#include "data/databasefile.h"
#include "data/engine/database.h"
#include "platform/errorboundary.h"
#include "platform/inifile.h"
#include "platform/paths.h"

namespace safety {

CloseAction closeAction()
{
    // A missing option reads as "none", which falls through to the exit dialog like any unknown
    // value.
    const QString option = ini::readString(paths::rosterini(), QStringLiteral("onclose"), QStringLiteral("option"),
                                           QStringLiteral("none"));
    if (option == QLatin1String("backup")) {
        return CloseAction::CopyAndClose;
    }
    if (option == QLatin1String("exit")) {
        return CloseAction::Close;
    }
    return CloseAction::AskExitDialog;
}

QString lastUsePath()
{
    return paths::apppath() + QStringLiteral("roster.lst");
}

bool copyToLastUse(engine::Database& db)
{
    if (db.isServer()) {
        // Every clerk's close would copy the whole archive; the server's backups are the copies.
        return false;
    }
    // The copy runs inside ignoreErrors under the label "roster.lst", and its result is this
    // function's answer.
    return ignoreErrors("roster.lst", [&db] { dbfile::copyDatabase(db, lastUsePath()); });
}

} // namespace safety
