#pragma once

#include <QString>
#include <QStringList>

#include <optional>

/// Where the texts that describe the archive live: the department tree, the code lists, the
/// statistics definitions with their SQL, the tools menu. Each text is named by the path its file
/// has in the installation. A file archive keeps them in those files; a server archive keeps them
/// in the database, so that every clerk reads the one text another clerk wrote last. Nothing is
/// cached: every read goes to where the text lives.
class TextStore
{
public:
    virtual ~TextStore() = default;

    /// The lines of the text; throws FileError when there is none or it cannot be read.
    virtual QStringList read(const QString& path) const = 0;
    /// The lines of the text, or nothing when there is none or it cannot be read.
    virtual std::optional<QStringList> readIfPresent(const QString& path) const = 0;
    /// Whether a text of that name is kept (a folder is none).
    virtual bool exists(const QString& path) const = 0;
    /// Replaces (or creates) the text. A failed write leaves the old text and throws.
    virtual void write(const QString& path, const QStringList& lines) = 0;
    /// Removes the text; one that is not there is no failure.
    virtual void remove(const QString& path) = 0;
};

namespace textstore {

/// The texts as the installation's files (textfile: GBK, CR LF, written atomically).
TextStore& files();

} // namespace textstore
