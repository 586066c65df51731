#pragma once

#include "support/clirun.h"
#include "support/pgserver.h"

#include <stdexcept>

/// A fresh database of the test server holding the sample archive as `roster-cli create-db --server`
/// builds it; returns its connection string. A failure throws with roster-cli's own words.
inline QString newSampleServerArchive()
{
    const QString conninfo = PgServer::shared().newDatabase();
    const clirun::Result created = clirun::run({QStringLiteral("create-db"), QStringLiteral("--server"), conninfo});
    if (created.exitCode != 0) {
        throw std::runtime_error(created.err.toStdString());
    }
    return conninfo;
}
