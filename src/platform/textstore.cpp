/*
 * Provides the file-backed TextStore: each operation maps straight onto textfile or QFile, and
 * files() hands out one shared instance.
 */
#include "platform/textstore.h"

#include "platform/textfile.h"

#include <QFile>
#include <QFileInfo>

namespace textstore {
namespace {

class FileTexts : public TextStore
{
public:
    QStringList read(const QString& path) const override { return textfile::readLines(path); }
    std::optional<QStringList> readIfPresent(const QString& path) const override
    {
        return textfile::readLinesIfPresent(path);
    }
    // isFile, so a folder of that name does not count as a text.
    bool exists(const QString& path) const override { return QFileInfo(path).isFile(); }
    void write(const QString& path, const QStringList& lines) override { textfile::writeLines(path, lines); }
    // QFile::remove's result is not looked at, so a missing file raises no failure.
    void remove(const QString& path) override { QFile::remove(path); }
};

} // namespace

TextStore& files()
{
    // Holds no state: every call reaches the file system.
    static FileTexts texts;
    return texts;
}

} // namespace textstore
