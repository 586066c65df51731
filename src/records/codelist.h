#pragma once

#include <QString>
#include <QStringList>

class TextStore;

/// The file of a code list: the data folder followed by the list key's value in section
/// FieldSetFile of the installation's settings. A missing key or empty value gives the data
/// folder itself, which names no list file.
QString codelistfile(const QString& key);

/// Code lists: one entry per line, blanks, empty lines and duplicates kept in order. A list is
/// named by its file's path and kept where the archive keeps its texts (Tdm::sideTexts).
namespace codelist {

/// True when the path names a list that exists (the data folder itself does not count).
bool exists(const TextStore& texts, const QString& path);

/// The entries of an existing list; throws FileError when it cannot be read. A path that names
/// no list gives an empty list.
QStringList read(const TextStore& texts, const QString& path);

/// Replaces the list (creating it) with the entries, CR LF after every one in a file; an empty
/// list is an empty file. Throws FileError, the data folder itself included.
void write(TextStore& texts, const QString& path, const QStringList& entries);

} // namespace codelist
