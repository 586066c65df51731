#include "exchange/findconditions.h"

#include "data/likeliteral.h"
#include "data/pinyinkey.h"

namespace findconditions {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

/// The age box's text as a whole number; a sign is allowed, blanks around it are dropped.
QString wholeNumber(const QString& typed)
{
    bool ok = false;
    const qlonglong value = typed.trimmed().toLongLong(&ok);
    if (!ok) {
        throw AgeError(QStringLiteral("查询条件有错，请检查！"));
    }
    return QString::number(value);
}

/// The typed text as it stands between the opening and the closing: a double quote doubled. In
/// the default mode the text is a LIKE pattern whose wild cards keep their meaning, so it must be
/// one Jet accepts (likeLiteral throws otherwise); "=" compares it as it is.
QString quotedText(const QString& typed, bool exact)
{
    if (exact) {
        return QString(typed).replace(u'"', QStringLiteral("\"\""));
    }
    const QString literal = likeLiteral(typed); // "…", validated and escaped
    return literal.mid(1, literal.size() - 2);
}

} // namespace

MatchStrings matchStrings(bool exact)
{
    if (exact) {
        return {QStringLiteral(" = "), QStringLiteral(" \""), QStringLiteral("\"")};
    }
    return {QStringLiteral(" LIKE "), QStringLiteral(" \"*"), QStringLiteral("*\"")};
}

bool isAgeHint(const QString& hint)
{
    return hint.contains(QLatin1String("age"));
}

QString conditionText(const QList<Input>& inputs, bool exact)
{
    const MatchStrings match = matchStrings(exact);
    QString condition;
    for (const Input& input : inputs) {
        switch (input.kind) {
        case InputKind::Text:
            if (input.text.isEmpty()) {
                break;
            }
            if (isAgeHint(input.hint)) {
                condition += QStringLiteral(" and ") + input.hint + wholeNumber(input.text);
                break;
            }
            [[fallthrough]];
        case InputKind::Choice:
            if (!input.text.isEmpty()) {
                const QString term =
                    input.hint + match.op + match.opening + quotedText(input.text, exact) + match.closing;
                // A name typed in Latin letters also finds the names whose pinyin begins with it.
                const bool pinyin =
                    !exact && input.hint == QLatin1String("name") && pinyinkey::isPinyinText(input.text);
                condition += QStringLiteral(" and ") +
                             (pinyin ? u'(' + term + QStringLiteral(" or ") +
                                           pinyinkey::condition(input.text, QStringLiteral("person")) + u')'
                                     : term);
            }
            break;
        case InputKind::Date:
            if (input.ticked) {
                condition += QStringLiteral(" and ") + input.hint + u'#' + input.date.toString(kDateFormat) + u'#';
            }
            break;
        }
    }
    return condition;
}

QString whereValue(const QString& condition)
{
    if (condition.trimmed().isEmpty()) {
        return {};
    }
    return QStringLiteral("WHERE ") + condition.mid(4);
}

} // namespace findconditions
