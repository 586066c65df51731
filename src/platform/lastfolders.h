#pragma once

#include <QString>

/// The folder each kind of file dialog last went to, kept in roster.ini's [LastFolders], so a
/// clerk finds his files where he left them the day before.
namespace lastfolders {

enum class Purpose
{
    Statistics, ///< saved statistics results and charts
    Import,     ///< the import's source files and reports
    Backup      ///< the backup window's own folder
};

/// The folder the dialog of this purpose last went to, or `fallback` until one was chosen or
/// when that folder is gone.
QString folder(Purpose purpose, const QString& fallback);
/// A save dialog's proposal: the proposed name in the remembered folder; a proposal that is a
/// path of its own is kept while nothing was remembered.
QString proposal(Purpose purpose, const QString& proposed);
/// Remembers where a dialog went: the folder of a chosen file. A cancelled dialog (an empty
/// choice) changes nothing; a settings file that cannot be written only reaches the log.
void rememberFile(Purpose purpose, const QString& chosen);
/// The same for a folder chooser: the chosen folder itself.
void rememberFolder(Purpose purpose, const QString& chosen);

} // namespace lastfolders
