#include "chineserule.h"

#include "data/engine/dbfile.h"
#include "data/schema.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace chineserule {

QStringList englishWords(const QString& text)
{
    QString outside;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'（') {
            ++depth;
        } else if (c == u'）') {
            depth = std::max(0, depth - 1);
        } else if (depth == 0) {
            outside += c;
        }
    }
    static const QRegularExpression path(QStringLiteral("[^\\s：，。；“”]*[/\\\\][^\\s：，。；“”]*"));
    static const QRegularExpression fileName(QStringLiteral("[A-Za-z0-9_-]+\\.[A-Za-z0-9]{1,4}\\b"));
    // Also left: what the user typed and the program quotes back, web addresses, the names the
    // program's texts use as they are (the html folder, the Web page, the GBK encoding, Microsoft
    // Access, the environment variable PGPASSFILE that holds a server password) and the tables an
    // administrator is told about by name.
    static const QRegularExpression quoted(QStringLiteral("“[^”]*”|'[^']*'|\"[^\"]*\""));
    static const QRegularExpression address(QStringLiteral("\\S*(://|www\\.)\\S*"));
    static const QRegularExpression ownNames(QStringLiteral(
        "roster-cli( "
        "[a-z-]+)?|--[A-Za-z-]+|\\[[A-Za-z]+\\]|\\b(Roster|SQL|SELECT|html|Web|GBK|Microsoft|Access|PGPASSFILE)\\b|"
        "\\b(txt|csv|htm|rtf|doc|docx|xls|xlsx|pdf)\\b"));
    // A usage line names the commands and options as they are typed.
    static const QRegularExpression usage(QStringLiteral("^用法：.*(\\n[ \\t]+.*)*"),
                                          QRegularExpression::MultilineOption);
    outside.replace(usage, QStringLiteral(" "));
    outside.replace(quoted, QStringLiteral(" ")).replace(address, QStringLiteral(" "));
    outside.replace(path, QStringLiteral(" "))
        .replace(fileName, QStringLiteral(" "))
        .replace(ownNames, QStringLiteral(" "));
    static const QStringList tables = [] {
        QStringList names;
        for (const engine::TableColumns& table : engine::tablesOfSchema(schemaSql())) {
            names << table.table;
        }
        return names;
    }();
    QStringList words;
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    for (auto match = word.globalMatch(outside); match.hasNext();) {
        const QString found = match.next().captured();
        if (!tables.contains(found, Qt::CaseInsensitive)) {
            words << found;
        }
    }
    return words;
}

void expectChinese(const QString& text, const char* file, int line)
{
    const QStringList words = englishWords(text);
    if (!words.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("a user would read English (%1) in: %2").arg(words.join(u','), text)),
                     file, line);
    }
}

} // namespace chineserule
