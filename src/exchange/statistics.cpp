/*
 * Turns one named statistic into an SQL statement and runs it. A definition value read from
 * section `statistic` is split into an SQL file path and up to nine parameters. The file's lines
 * get the parameters substituted for `%param1` to `%param9` and are joined into one text. That
 * text then goes to the database's `selectReadOnly`. The usual order is statisticNames,
 * definitionValue, parseDefinition, then run or statementText.
 */
#include "exchange/statistics.h"

#include "platform/inifile.h"
#include "platform/textstore.h"

namespace stats {

namespace {

// Only these three characters separate words; blanks do not, so they stay inside a word.
bool isSeparator(QChar c)
{
    return c == u'(' || c == u')' || c == u',';
}

/// Start positions of the words of a text.
QList<int> wordStarts(const QString& text)
{
    QList<int> starts;
    for (int i = 0; i < text.size(); ++i) {
        // A word starts at a non-separator at index 0 or right after a separator; for "a(b,c)" the
        // starts are 0, 2 and 4.
        if (!isSeparator(text[i]) && (i == 0 || isSeparator(text[i - 1]))) {
            starts << i;
        }
    }
    return starts;
}

} // namespace

MissingStatFile::MissingStatFile(const QString& path)
    : FileError(QStringLiteral("统计文件") + path + QStringLiteral("不存在！")), m_path(path)
{
}

QStringList words(const QString& text)
{
    QStringList result;
    QString word;
    // Runs of separators yield no empty words: "f(x,,y)" gives f, x and y.
    for (const QChar c : text) {
        if (isSeparator(c)) {
            if (!word.isEmpty()) {
                result << word;
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.isEmpty()) {
        result << word;
    }
    return result;
}

Definition parseDefinition(const QString& value, const QString& sqlPath)
{
    Definition d;
    const QStringList all = words(value);
    // With no words at all, `value(0)` is empty and the file is just the trimmed `sqlPath`.
    d.sqlFile = (sqlPath + all.value(0)).trimmed();
    const QList<int> starts = wordStarts(value);
    if (starts.size() >= 2) {
        // The tail is cut from the raw text, so the closing parenthesis stays: "s.sql(1,2)" has
        // starts 0, 6 and 8, giving "1,2)", whose words are "1" and "2".
        d.paramText = value.mid(starts[1]).trimmed();
    }
    const QStringList params = words(d.paramText);
    for (int n = 0; n < 9; ++n) {
        // `value(n)` pads with empty strings, so `params` always has nine entries; words past the
        // ninth are dropped.
        d.params << params.value(n);
    }
    return d;
}

QString replaceParams(const QString& line, const QStringList& params)
{
    QString text = line;
    // Pass order matters: "%param1" also matches the front of "%param10", so with parameter 1 =
    // "a" that text becomes "a0". A value holding "%param2" put in by pass 1 is replaced in pass
    // 2.
    for (int n = 1; n <= 9; ++n) {
        const QString placeholder = QStringLiteral("%param") + QString::number(n);
        const QString value = params.value(n - 1);
        QString out;
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = text.indexOf(placeholder, from, Qt::CaseInsensitive);
            if (at < 0) {
                break;
            }
            out += QStringView(text).mid(from, at - from);
            out += value;
            // Searching resumes after the replaced placeholder, so the inserted value is not
            // scanned again in this pass.
            from = at + placeholder.size();
        }
        out += QStringView(text).mid(from);
        text = out;
    }
    return text;
}

QStringList replaceParams(const QStringList& lines, const QStringList& params)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QString& line : lines) {
        result << replaceParams(line, params);
    }
    return result;
}

QStringList statisticNames(const TextStore& texts, const QString& sysIniFile)
{
    return ini::sectionKeys(texts, sysIniFile, QStringLiteral("statistic"));
}

QString definitionValue(const TextStore& texts, const QString& sysIniFile, const QString& name)
{
    // A missing key reads "NULL", which parseDefinition then takes as the file name.
    return ini::readString(texts, sysIniFile, QStringLiteral("statistic"), name, QStringLiteral("NULL"));
}

QString statementText(const TextStore& texts, const Definition& definition)
{
    if (!texts.exists(definition.sqlFile)) {
        throw MissingStatFile(definition.sqlFile);
    }
    QStringList lines = texts.read(definition.sqlFile);
    // Without parameter text the lines are kept as they are, and any placeholders in them reach
    // the database unchanged.
    if (!definition.paramText.isEmpty()) {
        lines = replaceParams(lines, definition.params);
    }
    // The line breaks become single blanks, so the whole file runs as one statement.
    return lines.join(u' ');
}

engine::ResultSet run(engine::Database& db, const TextStore& texts, const Definition& definition)
{
    return db.selectReadOnly(statementText(texts, definition));
}

} // namespace stats
