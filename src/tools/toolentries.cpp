/*
 * Reads and writes the tools-menu entries, stored as ini text through TextStore: an itemscount
 * section holding count, then sections numbered from 1 with caption, filename and param. menuItems
 * and editorRows read that same layout with different count defaults; save writes the editor's
 * rows back in full or deletes the file; runEntry reads one entry when it is clicked and starts or
 * opens it.
 */
#include "tools/toolentries.h"

#include "platform/errors.h"
#include "platform/inifile.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/textstore.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace toolentries {

namespace {

int entryCount(const TextStore& texts, const QString& file, const QString& defaultCount)
{
    // A count that does not read as a number gives 0 through toInt, so the entry lists are then
    // empty or hold a single row.
    return ini::readString(texts, file, QStringLiteral("itemscount"), QStringLiteral("count"), defaultCount)
        .trimmed()
        .toInt();
}

QString entryValue(const TextStore& texts, const QString& file, int number, const char* key)
{
    return ini::readString(texts, file, QString::number(number), QString::fromLatin1(key), QString());
}

} // namespace

QString menusFile()
{
    return paths::datapath() + QStringLiteral("menus.cfg");
}

QList<MenuItem> menuItems(const TextStore& texts, const QString& file)
{
    QList<MenuItem> items;
    const int count = entryCount(texts, file, QStringLiteral("0"));
    for (int i = 1; i <= count; ++i) {
        // Example: entry 2 with caption 记事 becomes the menu text "2.记事".
        items.append({i, QString::number(i) + QLatin1Char('.') + entryValue(texts, file, i, "caption")});
    }
    return items;
}

QList<ToolEntry> editorRows(const TextStore& texts, const QString& file)
{
    QList<ToolEntry> rows;
    // The grid starts with one row and never has fewer.
    const int count = qMax(1, entryCount(texts, file, QStringLiteral("1")));
    for (int i = 1; i <= count; ++i) {
        rows.append({entryValue(texts, file, i, "caption"), entryValue(texts, file, i, "filename"),
                     entryValue(texts, file, i, "param")});
    }
    return rows;
}

void save(TextStore& texts, const QString& file, const QList<ToolEntry>& rows)
{
    // Rows as the file holds them already: rewriting them would only risk the file.
    if (texts.exists(file) && rows == editorRows(texts, file)) {
        return;
    }
    // An empty caption on the first row deletes the file, even when later rows have captions.
    if (rows.isEmpty() || rows.first().caption.isEmpty()) {
        texts.remove(file);
        return;
    }
    // Example: two rows give 2 + 2 × 4 = 10 lines, with sections [1] and [2].
    QStringList lines{QStringLiteral("[Itemscount]"), QStringLiteral("count=%1").arg(rows.size())};
    for (int i = 0; i < rows.size(); ++i) {
        lines << QStringLiteral("[%1]").arg(i + 1) << QStringLiteral("caption=") + rows[i].caption
              << QStringLiteral("filename=") + rows[i].filename << QStringLiteral("param=") + rows[i].param;
    }
    // A missing data folder would lose the entries; the write reports any other failure.
    QDir().mkpath(QFileInfo(file).absolutePath());
    texts.write(file, lines);
}

ToolEntry newRow()
{
    return {QStringLiteral("新条目"), QString(), QString()};
}

void removeRow(QList<ToolEntry>& rows, int index)
{
    if (index < 0 || index >= rows.size()) {
        return;
    }
    // Keeps the grid's one-row minimum by clearing the last row instead of removing it.
    if (rows.size() == 1) {
        rows[0] = newRow();
        return;
    }
    rows.removeAt(index);
}

void runEntry(interaction::Interaction& ui, const TextStore& texts, const QString& file, int number)
{
    const QString filename = entryValue(texts, file, number, "filename");
    if (filename.isEmpty()) {
        return;
    }
    const QFileInfo info(filename);
    // A bare name ("logargs") names a program on the search path, as a shell reads it.
    const bool bareName =
        !info.exists() && !filename.contains(u'/') && !filename.contains(u'\\') && !filename.contains(u':');
    if ((info.isFile() && info.isExecutable()) || bareName) {
        ui.startProgram(filename, QProcess::splitCommand(entryValue(texts, file, number, "param")));
    } else {
        ui.openDocument(filename);
    }
}

} // namespace toolentries
