#pragma once

#include "data/dmunit.h"
#include "exchange/importrun.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>
#include <QtTest>

/// A temporary installation for the import: a database with two persons (one departed) as its
/// roster5.dat, `apppath` pointing at its folder, and source files written into that folder.
namespace importfixture {

inline const char* const persons = "INSERT INTO person(ID,name,status) VALUES ('A001','张三',1), ('A002','李四',2);";

struct Installation
{
    Installation() : file(QString::fromUtf8(persons))
    {
        paths::setAppPath(file.folder());
        dm.db->setFileName(file.path());
        dm.loginright = QStringLiteral("admin");
        dm.db->open();
    }

    QString folder() const { return file.folder(); }

    /// Writes a source file into the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder() + u'/' + name;
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
            qFatal("cannot write %s", qPrintable(path));
        }
        return path;
    }

    /// The IDs of the persons stored now in rowid order, read through another connection.
    QStringList stored() const { return testdb::personIds(file.path()); }

    testdb::TempFile file;
    interaction::ConsoleInteraction console; ///< the data module's own messages; the run takes the test's seam
    Tdm dm{console};
};

inline QByteArray gbk(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder(text);
}

/// Collects what a run shows.
struct Recorder : importing::RunView
{
    void appendReport(const QStringList& newLines) override
    {
        lines << newLines;
        ++shows;
    }
    void showProgress(const importing::Progress& shown) override
    {
        progress = shown;
        ++progressShows;
    }

    QStringList lines;
    importing::Progress progress;
    int shows = 0;         ///< batches of report lines
    int progressShows = 0; ///< showings of the panels
};

/// Writes the shipped data/sysdata.ini into the installation at `folder` as the installation does
/// (GBK): its export captions name fields too.
inline void installShippedSettings(const QString& folder)
{
    QFile shipped(QStringLiteral(ROSTER_SOURCE_DIR "/install/roster/data/sysdata.ini"));
    if (!shipped.open(QIODevice::ReadOnly)) {
        qFatal("no shipped sysdata.ini");
    }
    QDir(folder).mkpath(QStringLiteral("data"));
    textfile::writeLines(folder + QStringLiteral("/data/sysdata.ini"),
                         textfile::splitLines(QString::fromUtf8(shipped.readAll())));
}

/// A staff list of `rows` persons under a heading row, written by openpyxl as a spreadsheet
/// program would (see stafflist.py); the reason when it could not be written.
inline QString writeStaffList(const QString& path, int rows)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(ROSTER_SOURCE_DIR "/tests/exchange/stafflist.py"), path, QString::number(rows)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        return QStringLiteral("stafflist.py failed: ") + QString::fromLocal8Bit(python.readAllStandardError());
    }
    return {};
}

} // namespace importfixture
