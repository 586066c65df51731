/*
 * Reads and edits INI-style files held as line lists by a TextStore. Section and key names match
 * without regard to case, and a line starting with ';' is a comment. Reads look only at the first
 * section of a given name. writeString rewrites the whole line list in one of three ways: it
 * replaces the first matching key, adds the key after the section's last non-blank line, or
 * appends a new section. The overloads without a TextStore use textstore::files().
 */
#include "platform/inifile.h"

#include "platform/textstore.h"

#include <optional>

namespace ini {
namespace {

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

/// The name of a "[section]" line, or nothing for any other line.
std::optional<QString> sectionName(const QString& line)
{
    const QString t = line.trimmed();
    if (!t.startsWith(u'[')) {
        return std::nullopt;
    }
    // A '[' with no ']' is not a section. Text after the ']' is dropped, so "[a] x" names "a".
    const qsizetype close = t.indexOf(u']');
    if (close < 0) {
        return std::nullopt;
    }
    return t.mid(1, close - 1).trimmed();
}

struct KeyLine
{
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QString& line)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(u';')) {
        return std::nullopt;
    }
    const qsizetype eq = t.indexOf(u'=');
    // No '=' at all, or an '=' in first place (an empty key), is not a key line. The value keeps
    // any later '=': "a=b=c" gives key "a" and value "b=c".
    if (eq <= 0) {
        return std::nullopt;
    }
    return KeyLine{t.left(eq).trimmed(), t.mid(eq + 1).trimmed()};
}

QStringList linesOf(const TextStore& texts, const QString& file)
{
    // A file that is not present reads as no lines. Reads then give their defaults, and
    // writeString builds the file from scratch.
    return texts.readIfPresent(file).value_or(QStringList());
}

/// Calls visit(lineIndex, key, value) for each key line of the first section of that name.
template <typename Visit> void forEachKey(const QStringList& lines, const QString& section, Visit visit)
{
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i])) {
            // Reaching another header while inside ends the walk, so a later section with the same
            // name is never read.
            if (inside) {
                return;
            }
            inside = sameName(*name, section);
            continue;
        }
        if (!inside) {
            continue;
        }
        if (auto kv = keyLine(lines[i])) {
            // A visitor returning false stops the walk early.
            if (!visit(i, kv->key, kv->value)) {
                return;
            }
        }
    }
}

} // namespace

QString readString(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    return readString(textstore::files(), file, section, key, defaultValue);
}

QString readString(const TextStore& texts, const QString& file, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    QString result = defaultValue;
    forEachKey(linesOf(texts, file), section, [&](qsizetype, const QString& k, const QString& v) {
        // The first matching key wins. A value present but empty returns empty, not the default.
        if (sameName(k, key)) {
            result = v;
            return false;
        }
        return true;
    });
    return result;
}

QStringList sectionKeys(const QString& file, const QString& section)
{
    return sectionKeys(textstore::files(), file, section);
}

QStringList sectionKeys(const TextStore& texts, const QString& file, const QString& section)
{
    QStringList keys;
    // Keys are returned in file order, and duplicates are kept.
    forEachKey(linesOf(texts, file), section, [&](qsizetype, const QString& k, const QString&) {
        keys.append(k);
        return true;
    });
    return keys;
}

void writeString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    writeString(textstore::files(), file, section, key, value);
}

void writeString(TextStore& texts, const QString& file, const QString& section, const QString& key,
                 const QString& value)
{
    QStringList lines = linesOf(texts, file);

    qsizetype sectionLine = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (auto name = sectionName(lines[i]); name && sameName(*name, section)) {
            sectionLine = i;
            break;
        }
    }

    if (sectionLine < 0) {
        // Adds a blank line to separate the new section from earlier content, unless the file is
        // empty or already ends with a blank line.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty()) {
            lines.append(QString());
        }
        lines.append(QStringLiteral("[%1]").arg(section));
        lines.append(key + u'=' + value);
        texts.write(file, lines);
        return;
    }

    // Starting at the header puts the key right below it in an empty section. Blank lines trailing
    // the section stay after the new key: for "[a]", "x=1", "", "[b]", the key goes in at index 2.
    qsizetype lastContent = sectionLine;
    for (qsizetype i = sectionLine + 1; i < lines.size(); ++i) {
        if (sectionName(lines[i])) {
            break;
        }
        if (auto kv = keyLine(lines[i]); kv && sameName(kv->key, key)) {
            // The existing key's spelling is kept and only its value changes. The value is written
            // untrimmed, while reads trim it.
            lines[i] = kv->key + u'=' + value;
            texts.write(file, lines);
            return;
        }
        if (!lines[i].trimmed().isEmpty()) {
            lastContent = i;
        }
    }
    lines.insert(lastContent + 1, key + u'=' + value);
    texts.write(file, lines);
}

} // namespace ini
