#pragma once

#include "data/engine/database.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "support/testdb.h"

#include <QDate>
#include <QDir>
#include <QFile>

/// An installation in a temporary folder: the sample database, and data/sysdata.ini and
/// data/sql/ written from the shipped sources as the installation writes them (GBK, CR LF).
struct StatsHome
{
    testdb::TempFile db{QString(), true};

    StatsHome()
    {
        const QString source = QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data/");
        QDir(db.folder()).mkpath(QStringLiteral("data/sql"));
        install(source + QStringLiteral("sysdata.ini"), QStringLiteral("data/sysdata.ini"));
        for (const QString& name : QDir(source + QStringLiteral("sql")).entryList(QDir::Files)) {
            install(source + QStringLiteral("sql/") + name, QStringLiteral("data/sql/") + name);
        }
        paths::setAppPath(db.folder());
    }

    QString folder() const { return db.folder(); }

    /// Adds a man on the job who retires a year from this month by the machine's date, which the
    /// statistic of the next five years' retirements counts from: the sample's own retirements
    /// fall out of those five years as the years pass.
    void addRetirementNextYear() const
    {
        const QDate today = QDate::currentDate();
        engine::Database file;
        file.open(db.path());
        file.execute(
            QStringLiteral("INSERT INTO person(ID,name,sex,status,retiremonth) VALUES ('R900','明年退','男',1,?1)"),
            {QDate(today.year() + 1, today.month(), 1).toString(QStringLiteral("yyyy-MM"))});
    }

    void install(const QString& utf8Source, const QString& target) const
    {
        QFile in(utf8Source);
        in.open(QIODevice::ReadOnly);
        writeText(target, QString::fromUtf8(in.readAll()));
    }

    /// Writes an installation text under the folder (GBK, CR LF).
    void writeText(const QString& relative, const QString& text) const
    {
        textfile::writeLines(QDir(db.folder()).filePath(relative), textfile::splitLines(text));
    }
};
