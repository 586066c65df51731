#pragma once

#include "platform/paths.h"

#include <QDir>
#include <QTemporaryDir>

/// A throw-away installation folder with a data folder, for the department and code-list tests.
struct RecordsHome
{
    QTemporaryDir dir;

    RecordsHome()
    {
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        paths::setAppPath(dir.path());
    }

    QString data(const QString& name) const { return paths::datapath() + name; }
};
