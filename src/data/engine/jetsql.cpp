#include "data/engine/jetsql.h"

#include "data/engine/jetlike.h"
#include "data/engine/jetpgfunctions.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

#include <vector>

namespace jet {

// ---------------------------------------------------------------------------------------------
// Schema

void SchemaInfo::addColumn(const QString& table, const QString& column, ColumnKind kind)
{
    Table& t = m_tables[table.toCaseFolded()];
    const QString key = column.toCaseFolded();
    if (!t.kinds.contains(key)) {
        t.columns.append(column);
    }
    t.kinds.insert(key, kind);
}

std::optional<ColumnKind> SchemaInfo::columnKind(const QString& table, const QString& column) const
{
    const auto t = m_tables.constFind(table.toCaseFolded());
    if (t == m_tables.constEnd()) {
        return std::nullopt;
    }
    const auto k = t->kinds.constFind(column.toCaseFolded());
    if (k == t->kinds.constEnd()) {
        return std::nullopt;
    }
    return *k;
}

std::optional<ColumnKind> SchemaInfo::columnKind(const QString& column) const
{
    const QString key = column.toCaseFolded();
    std::optional<ColumnKind> found;
    for (const Table& t : m_tables) {
        const auto k = t.kinds.constFind(key);
        if (k == t.kinds.constEnd()) {
            continue;
        }
        if (found && *found != *k) {
            return std::nullopt;
        }
        found = *k;
    }
    return found;
}

QStringList SchemaInfo::columns(const QString& table) const
{
    return m_tables.value(table.toCaseFolded()).columns;
}

ColumnKind SchemaInfo::kindFromDeclaredType(const QString& declType)
{
    QString t = declType.trimmed().toUpper();
    const int paren = t.indexOf(u'(');
    if (paren >= 0) {
        t = t.left(paren).trimmed();
    }
    if (t == u"DATE") {
        return ColumnKind::Date;
    }
    if (t == u"DATETIME" || t == u"TIMESTAMP" || t == u"TIME") {
        return ColumnKind::DateTime;
    }
    if (t == u"BOOLEAN" || t == u"BOOL" || t == u"BIT" || t == u"YESNO" || t == u"LOGICAL") {
        return ColumnKind::Boolean;
    }
    if (t.contains(u"INT")) {
        return ColumnKind::Integer;
    }
    if (t.contains(u"CHAR") || t.contains(u"CLOB") || t.contains(u"TEXT") || t == u"MEMO") {
        return ColumnKind::Text;
    }
    if (t.isEmpty() || t.contains(u"BLOB") || t == u"IMAGE" || t == u"LONGBINARY" || t == u"BINARY") {
        return ColumnKind::Blob;
    }
    return ColumnKind::Real;
}

// ---------------------------------------------------------------------------------------------
// #date# literals

namespace {

int fullYear(int year, int digits)
{
    // Jet's two-digit window: 00-29 are this century, 30-99 the last.
    if (digits <= 2) {
        return year < 30 ? 2000 + year : 1900 + year;
    }
    return year;
}

int monthFromName(const QString& name)
{
    static const QStringList names = {QStringLiteral("jan"), QStringLiteral("feb"), QStringLiteral("mar"),
                                      QStringLiteral("apr"), QStringLiteral("may"), QStringLiteral("jun"),
                                      QStringLiteral("jul"), QStringLiteral("aug"), QStringLiteral("sep"),
                                      QStringLiteral("oct"), QStringLiteral("nov"), QStringLiteral("dec")};
    const QString n = name.toLower();
    for (int i = 0; i < names.size(); ++i) {
        if (n.startsWith(names[i]) && QStringLiteral("january february march april may june july august "
                                                     "september october november december sept")
                                          .contains(n)) {
            return i + 1;
        }
    }
    return 0;
}

/// Reads "hh:nn[:ss] [AM/PM]" or "hh AM"; an empty text is midnight.
bool parseTime(const QString& text, QTime* time)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *time = QTime(0, 0);
        return true;
    }
    static const QRegularExpression re(QStringLiteral(R"(^(\d{1,2})(?::(\d{1,2})(?::(\d{1,2}))?)?\s*([AaPp][Mm]?)?$)"));
    const auto m = re.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(4).isEmpty())) {
        return false;
    }
    int h = m.captured(1).toInt();
    const int n = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12) {
            return false;
        }
        if (ampm.startsWith(u'P') && h != 12) {
            h += 12;
        } else if (ampm.startsWith(u'A') && h == 12) {
            h = 0;
        }
    }
    *time = QTime(h, n, s);
    return time->isValid();
}

QString isoText(const QDate& date, const QTime& time)
{
    if (time == QTime(0, 0)) {
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

QString parseDateLiteral(const QString& inside, bool* dayFirst)
{
    if (dayFirst) {
        *dayFirst = false;
    }
    const QString text = inside.trimmed();
    QTime time;
    // ISO order: year first, never swapped.
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:(?:\s+|T)(.*))?$)"));
    // US order m/d/y, as Jet reads it whatever the locale.
    static const QRegularExpression us(
        QStringLiteral(R"(^(\d{1,2})[-/](\d{1,2})(?:[-/](\d{4}|\d{1,2}))?(?:\s+(.*))?$)"));
    static const QRegularExpression dayMonthName(
        QStringLiteral(R"(^(\d{1,2})[-/ ]([A-Za-z]{3,9})[-/ ,]+(\d{4}|\d{1,2})(?:\s+(.*))?$)"));
    static const QRegularExpression monthNameDay(
        QStringLiteral(R"(^([A-Za-z]{3,9})[-/ ](\d{1,2}),?[-/ ]+(\d{4}|\d{1,2})(?:\s+(.*))?$)"));

    if (const auto m = iso.match(text); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid() || !parseTime(m.captured(4), &time)) {
            return {};
        }
        return isoText(d, time);
    }
    if (const auto m = us.match(text); m.hasMatch()) {
        const int a = m.captured(1).toInt();
        const int b = m.captured(2).toInt();
        const int year = m.captured(3).isEmpty() ? QDate::currentDate().year()
                                                 : fullYear(m.captured(3).toInt(), int(m.captured(3).size()));
        if (!parseTime(m.captured(4), &time)) {
            return {};
        }
        QDate d(year, a, b);
        if (!d.isValid()) {
            // Jet swaps an impossible month/day order (#30/09/2008# is 30 September).
            d = QDate(year, b, a);
            if (!d.isValid()) {
                return {};
            }
            if (dayFirst) {
                *dayFirst = true;
            }
        }
        return isoText(d, time);
    }
    if (const auto m = dayMonthName.match(text); m.hasMatch()) {
        const QDate d(fullYear(m.captured(3).toInt(), int(m.captured(3).size())), monthFromName(m.captured(2)),
                      m.captured(1).toInt());
        if (!d.isValid() || !parseTime(m.captured(4), &time)) {
            return {};
        }
        return isoText(d, time);
    }
    if (const auto m = monthNameDay.match(text); m.hasMatch()) {
        const QDate d(fullYear(m.captured(3).toInt(), int(m.captured(3).size())), monthFromName(m.captured(1)),
                      m.captured(2).toInt());
        if (!d.isValid() || !parseTime(m.captured(4), &time)) {
            return {};
        }
        return isoText(d, time);
    }
    // A time alone belongs to Jet's day zero.
    if (!text.isEmpty() && parseTime(text, &time)) {
        return isoText(QDate(1899, 12, 30), time);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

struct Token
{
    enum Type
    {
        Word,
        Bracket,
        String,
        Number,
        Date,
        Op,
        Param,
        End
    };
    Type type = End;
    QString text;  // Word/Number/Op/Param as written; Bracket: the name inside; String: the value; Date: ISO text
    QString upper; // Word: upper case, a trailing "$" removed
    int pos = 0;
};

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_' || (c.unicode() >= 0x80 && !c.isSpace() && !c.isPunct());
}

bool isWordChar(QChar c)
{
    return isWordStart(c) || c.isDigit() || c.isMark();
}

QString excerpt(const QString& sql, int pos)
{
    return sql.mid(pos, 40).trimmed();
}

/// Cuts a Jet statement into tokens, one kind of token per step.
class Tokenizer
{
public:
    Tokenizer(const QString& sql, QStringList* warnings) : m_sql(sql), m_n(int(sql.size())), m_warnings(warnings) {}

    std::vector<Token> tokens()
    {
        while (m_i < m_n) {
            const QChar c = m_sql[m_i];
            if (c.isSpace()) {
                ++m_i;
                continue;
            }
            readToken(c);
        }
        Token end;
        end.type = Token::End;
        end.pos = m_n;
        m_tokens.push_back(end);
        return std::move(m_tokens);
    }

private:
    void readToken(QChar c)
    {
        if (c == u'"' || c == u'\'') {
            quotedString(c);
        } else if (c == u'[' || c == u'`') {
            quotedName(c);
        } else if (c == u'{') {
            guidLiteral();
        } else if (c == u'#') {
            dateLiteral();
        } else if (startsNumber(c)) {
            number();
        } else if (isWordStart(c)) {
            word();
        } else if (c == u'?') {
            numberedParameter();
        } else if ((c == u':' || c == u'@' || c == u'$') && m_i + 1 < m_n && isWordStart(m_sql[m_i + 1])) {
            namedParameter();
        } else {
            op();
        }
    }

    void push(Token::Type type, const QString& text, int pos)
    {
        Token t;
        t.type = type;
        t.text = text;
        t.pos = pos;
        if (type == Token::Word) {
            t.upper = text.toUpper();
            if (t.upper.endsWith(u'$')) {
                t.upper.chop(1);
            }
        }
        m_tokens.push_back(t);
    }

    void skipDigits()
    {
        while (m_i < m_n && m_sql[m_i].isDigit()) {
            ++m_i;
        }
    }

    void skipWordChars()
    {
        while (m_i < m_n && isWordChar(m_sql[m_i])) {
            ++m_i;
        }
    }

    void quotedString(QChar quote)
    {
        const int start = m_i;
        QString value;
        ++m_i;
        bool closed = false;
        while (m_i < m_n) {
            if (m_sql[m_i] == quote) {
                if (m_i + 1 < m_n && m_sql[m_i + 1] == quote) {
                    value += quote;
                    m_i += 2;
                    continue;
                }
                ++m_i;
                closed = true;
                break;
            }
            value += m_sql[m_i++];
        }
        if (!closed) {
            throw SqlError(QStringLiteral("查询表达式 '%1' 中的字符串语法错误。").arg(excerpt(m_sql, start)));
        }
        push(Token::String, value, start);
    }

    void quotedName(QChar open)
    {
        const int start = m_i;
        const QChar close = open == u'[' ? QChar(u']') : QChar(u'`');
        const int end = int(m_sql.indexOf(close, m_i + 1));
        if (end < 0) {
            throw SqlError(QStringLiteral("名称 '%1' 的方括号不正确。").arg(excerpt(m_sql, start)));
        }
        push(Token::Bracket, m_sql.mid(m_i + 1, end - m_i - 1), start);
        m_i = end + 1;
    }

    /// A GUID literal, {guid {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}}, becomes the GUID's text.
    void guidLiteral()
    {
        static const QRegularExpression guid(
            QStringLiteral(R"(\{\s*guid\s*\{([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\}\s*\})"),
            QRegularExpression::CaseInsensitiveOption);
        const auto m =
            guid.match(m_sql, m_i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.hasMatch()) {
            throw SqlError(QStringLiteral("查询表达式 '%1' 中的 GUID 格式不正确。").arg(excerpt(m_sql, m_i)));
        }
        push(Token::String, u'{' + m.captured(1).toUpper() + u'}', m_i);
        m_i += int(m.capturedLength(0));
    }

    void dateLiteral()
    {
        const int start = m_i;
        const int end = int(m_sql.indexOf(u'#', m_i + 1));
        const QString inside = end < 0 ? QString() : m_sql.mid(m_i + 1, end - m_i - 1);
        bool swapped = false;
        const QString iso = end < 0 ? QString() : parseDateLiteral(inside, &swapped);
        if (iso.isEmpty()) {
            throw SqlError(QStringLiteral("查询表达式 '%1' 中的日期语法错误。")
                               .arg(end < 0 ? excerpt(m_sql, start) : m_sql.mid(start, end - start + 1)));
        }
        if (swapped) {
            m_warnings->append(QStringLiteral("#%1# was read day first as %2").arg(inside, iso));
        }
        push(Token::Date, iso, start);
        m_i = end + 1;
    }

    /// A digit starts a number; so does a point before a digit, unless it follows a name (person.1).
    bool startsNumber(QChar c) const
    {
        const bool afterName =
            !m_tokens.empty() && (m_tokens.back().type == Token::Word || m_tokens.back().type == Token::Bracket ||
                                  (m_tokens.back().type == Token::Op && m_tokens.back().text == u")"));
        return c.isDigit() || (c == u'.' && m_i + 1 < m_n && m_sql[m_i + 1].isDigit() && !afterName);
    }

    void number()
    {
        const int start = m_i;
        skipDigits();
        if (m_i < m_n && m_sql[m_i] == u'.') {
            ++m_i;
            skipDigits();
        }
        if (m_i < m_n && (m_sql[m_i] == u'e' || m_sql[m_i] == u'E')) {
            int j = m_i + 1;
            if (j < m_n && (m_sql[j] == u'+' || m_sql[j] == u'-')) {
                ++j;
            }
            if (j < m_n && m_sql[j].isDigit()) {
                m_i = j;
                skipDigits();
            }
        }
        if (m_i < m_n && isWordStart(m_sql[m_i])) {
            throw SqlError(QStringLiteral("查询表达式 '%1' 中的语法错误。").arg(excerpt(m_sql, start)));
        }
        push(Token::Number, m_sql.mid(start, m_i - start), start);
    }

    void word()
    {
        const int start = m_i;
        skipWordChars();
        if (m_i < m_n && m_sql[m_i] == u'$') {
            ++m_i;
        }
        push(Token::Word, m_sql.mid(start, m_i - start), start);
    }

    /// Bare "?" are numbered, so that a parameter copied into a subquery keeps its value.
    void numberedParameter()
    {
        const int start = m_i;
        ++m_i;
        skipDigits();
        QString text = m_sql.mid(start, m_i - start);
        if (text.size() == 1) {
            text += QString::number(++m_questionMarks);
        }
        push(Token::Param, text, start);
    }

    void namedParameter()
    {
        const int start = m_i;
        ++m_i;
        skipWordChars();
        push(Token::Param, m_sql.mid(start, m_i - start), start);
    }

    void op()
    {
        const QChar c = m_sql[m_i];
        const QString two = m_sql.mid(m_i, 2);
        if (two == u"<=" || two == u">=" || two == u"<>" || two == u"!=") {
            push(Token::Op, two == u"!=" ? QStringLiteral("<>") : two, m_i);
            m_i += 2;
            return;
        }
        static const QString singles = QStringLiteral("(),.;+-*/\\&=<>^");
        if (!singles.contains(c)) {
            throw SqlError(QStringLiteral("查询表达式 '%1' 中的语法错误。").arg(excerpt(m_sql, m_i)));
        }
        push(Token::Op, QString(c), m_i);
        ++m_i;
    }

    const QString& m_sql;
    const int m_n;
    QStringList* m_warnings;
    int m_i = 0;
    int m_questionMarks = 0;
    std::vector<Token> m_tokens;
};

std::vector<Token> tokenize(const QString& sql, QStringList* warnings)
{
    return Tokenizer(sql, warnings).tokens();
}

QString quoteString(const QString& value)
{
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

QString bracketName(const QString& name)
{
    return u'[' + name + u']';
}

// ---------------------------------------------------------------------------------------------
// Parser

const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("FROM"),     QStringLiteral("WHERE"),       QStringLiteral("GROUP"),
        QStringLiteral("BY"),     QStringLiteral("HAVING"),   QStringLiteral("ORDER"),       QStringLiteral("UNION"),
        QStringLiteral("ALL"),    QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"), QStringLiteral("TOP"),
        QStringLiteral("AS"),     QStringLiteral("ON"),       QStringLiteral("INNER"),       QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),  QStringLiteral("FULL"),     QStringLiteral("OUTER"),       QStringLiteral("CROSS"),
        QStringLiteral("JOIN"),   QStringLiteral("AND"),      QStringLiteral("OR"),          QStringLiteral("NOT"),
        QStringLiteral("LIKE"),   QStringLiteral("BETWEEN"),  QStringLiteral("IN"),          QStringLiteral("IS"),
        QStringLiteral("INTO"),   QStringLiteral("VALUES"),   QStringLiteral("SET"),         QStringLiteral("LIMIT"),
        QStringLiteral("OFFSET"), QStringLiteral("ASC"),      QStringLiteral("DESC"),        QStringLiteral("MOD"),
        QStringLiteral("WHEN"),   QStringLiteral("THEN"),     QStringLiteral("ELSE"),        QStringLiteral("END"),
        QStringLiteral("XOR"),    QStringLiteral("EQV"),      QStringLiteral("IMP")};
    return words;
}

/// A translated expression and what the rewrites need to know about its value.
struct Expr
{
    enum Kind
    {
        Unknown,
        Number,
        Text,
        Date
    };
    QString text;
    Kind kind = Unknown;
    bool isCondition = false; ///< a comparison or logical result: 1/0 in SQLite, -1/0 in Jet
    bool isColumn = false;    ///< a plain column reference
    bool isWhole = false;     ///< a whole number: a sum over it stays one on a server
    QString name;             ///< the column's name, for result titles
};

Expr::Kind kindOf(ColumnKind k)
{
    switch (k) {
    case ColumnKind::Text:
        return Expr::Text;
    case ColumnKind::Integer:
    case ColumnKind::Real:
    case ColumnKind::Boolean:
        return Expr::Number;
    case ColumnKind::Date:
    case ColumnKind::DateTime:
        return Expr::Date;
    case ColumnKind::Blob:
        break;
    }
    return Expr::Unknown;
}

struct Source
{
    QString alias; // name the statement refers to it by
    QString table; // empty for a subquery
};

struct SelectInfo
{
    bool simple = false;
    QString table;
    QString alias;
    QString selectList;
    QString where;
    QString orderBy;
    QStringList textColumns; // folded names of the plain text columns of the list
};

/// What stands between SELECT and the select list.
struct SelectPredicate
{
    QString distinct;         // "DISTINCT " or empty
    bool distinctRow = false; // DISTINCTROW only matters for joins with columns from part of the tables
    QString topCount;
    bool topPercent = false;

    bool isPlain() const { return distinct.isEmpty() && !distinctRow && topCount.isEmpty(); }
};

/// The select list as translated, with each item's value for an ORDER BY by position ("" for a star).
struct SelectList
{
    QStringList items;
    QStringList values;
    QStringList titles;      // the title each item gets ("" for a star)
    QStringList names;       // the item's name as written (its alias or column), "" for an expression
    QList<bool> textColumns; // the item is a plain text column
};

/// The clauses after FROM, translated.
struct SelectClauses
{
    QString where;
    QString groupBy;
    QString having;
    QString orderBy;
    QStringList orderKeys; // ORDER BY with positions replaced by the items they name
    QString limit;         // " LIMIT ..." or empty

    QString filterText() const
    {
        QString text;
        if (!where.isEmpty()) {
            text += QStringLiteral(" WHERE ") + where;
        }
        if (!groupBy.isEmpty()) {
            text += QStringLiteral(" GROUP BY ") + groupBy;
        }
        if (!having.isEmpty()) {
            text += QStringLiteral(" HAVING ") + having;
        }
        return text;
    }
};

/// Jet's TOP n [PERCENT] as a LIMIT over the statement's own rows (list and core: what follows SELECT).
QString topLimit(const SelectPredicate& predicate, const SelectClauses& clauses, const QString& list,
                 const QString& core, Dialect dialect)
{
    const QString& n = predicate.topCount;
    // PostgreSQL wants a name for every subquery in FROM and a whole number after LIMIT.
    const bool server = dialect == Dialect::Postgres;
    const QString alias = server ? QStringLiteral(" AS jet_top_") : QString();
    const QString ceil = server ? QStringLiteral("ceil") : QStringLiteral("jet_ceil");
    const QString whole = server ? QStringLiteral("::bigint") : QString();
    if (clauses.orderBy.isEmpty() || !predicate.distinct.isEmpty()) {
        // Without an order there are no ties to keep. With DISTINCT the rank would count the
        // rows before they are made distinct, so the ties are not kept there either.
        if (predicate.topPercent) {
            return QStringLiteral(" LIMIT (SELECT %5(count(*) * %1 / 100.0)%6 FROM (SELECT %2%3%4)%7)")
                .arg(n, predicate.distinct, list, core, ceil, whole, alias);
        }
        return QStringLiteral(" LIMIT ") + n;
    }
    // Jet's TOP keeps every row that ties with the last one: count the rows whose rank
    // in the same order is within n and take that many.
    const QString over = clauses.orderKeys.join(QStringLiteral(", "));
    if (predicate.topPercent) {
        return QStringLiteral(" LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY %1) AS jet_rank_, "
                              "count(*) OVER () AS jet_count_%2)%4 WHERE jet_rank_ <= "
                              "%5(jet_count_ * %3 / 100.0))")
            .arg(over, core, n, alias, ceil);
    }
    return QStringLiteral(" LIMIT (SELECT count(*) FROM (SELECT rank() OVER (ORDER BY %1) AS jet_rank_%2)%4 "
                          "WHERE jet_rank_ <= %3)")
        .arg(over, core, n, alias);
}

/// Renamed where SQLite has no such function or one that differs (LEFT and RIGHT are even
/// keywords there). The kind feeds the date arithmetic and the & and + rewrites.
struct FunctionMapping
{
    const char* jet;
    const char* sqlite;
    Expr::Kind kind;
};

/// The SQLite function a Jet function is renamed to, and the kind of its result; nullptr for a
/// function that keeps its name.
const FunctionMapping* renamedFunction(const QString& upper)
{
    static const FunctionMapping mappings[] = {
        {"DATE", "jet_date", Expr::Date},
        {"NOW", "jet_now", Expr::Date},
        {"TIME", "jet_time", Expr::Text},
        {"YEAR", "jet_year", Expr::Number},
        {"MONTH", "jet_month", Expr::Number},
        {"DAY", "jet_day", Expr::Number},
        {"HOUR", "jet_hour", Expr::Number},
        {"MINUTE", "jet_minute", Expr::Number},
        {"SECOND", "jet_second", Expr::Number},
        {"WEEKDAY", "jet_weekday", Expr::Number},
        {"NZ", "jet_nz", Expr::Unknown},
        {"LEFT", "jet_left", Expr::Text},
        {"RIGHT", "jet_right", Expr::Text},
        {"MID", "jet_mid", Expr::Text},
        {"LEN", "jet_len", Expr::Number},
        {"TRIM", "trim", Expr::Text},
        {"LTRIM", "ltrim", Expr::Text},
        {"RTRIM", "rtrim", Expr::Text},
        {"UCASE", "jet_ucase", Expr::Text},
        {"LCASE", "jet_lcase", Expr::Text},
        {"INSTR", "jet_instr", Expr::Number},
        {"VAL", "jet_val", Expr::Number},
        {"DATEADD", "jet_dateadd", Expr::Date},
        {"DATEDIFF", "jet_datediff", Expr::Number},
        {"DATEPART", "jet_datepart", Expr::Number},
        {"DATESERIAL", "jet_dateserial", Expr::Date},
        {"DATEVALUE", "jet_datevalue", Expr::Date},
        {"TIMEVALUE", "jet_timevalue", Expr::Text},
        {"CDATE", "jet_cdate", Expr::Date},
        {"CVDATE", "jet_cdate", Expr::Date},
        {"INT", "jet_int", Expr::Number},
        {"FIX", "jet_fix", Expr::Number},
        {"ROUND", "jet_round", Expr::Number},
        {"SGN", "jet_sgn", Expr::Number},
        {"SQR", "jet_sqr", Expr::Number},
        {"ABS", "abs", Expr::Number},
        {"CSTR", "jet_cstr", Expr::Text},
        {"STR", "jet_str", Expr::Text},
        {"CBOOL", "jet_cbool", Expr::Number},
        {"CBYTE", "jet_cbyte", Expr::Number},
        {"CINT", "jet_cint", Expr::Number},
        {"CLNG", "jet_clng", Expr::Number},
        {"CCUR", "jet_ccur", Expr::Number},
        {"CSNG", "jet_csng", Expr::Number},
        {"CDBL", "jet_cdbl", Expr::Number},
        {"CVAR", "jet_cvar", Expr::Unknown},
        {"FORMAT", "jet_format", Expr::Text},
        {"SPACE", "jet_space", Expr::Text},
        {"STRING", "jet_string", Expr::Text},
        {"COUNT", "count", Expr::Number},
        {"SUM", "sum", Expr::Number},
        {"AVG", "avg", Expr::Number},
        {"MIN", "min", Expr::Unknown},
        {"MAX", "max", Expr::Unknown},
    };
    for (const FunctionMapping& m : mappings) {
        if (upper == QLatin1String(m.jet)) {
            return &m;
        }
    }
    return nullptr;
}

/// Whether the call adds rows up: MIN and MAX with one argument do, with more they compare values.
bool isAggregate(const QString& upper, qsizetype argumentCount)
{
    return upper == u"COUNT" || upper == u"SUM" || upper == u"AVG" ||
           ((upper == u"MIN" || upper == u"MAX") && argumentCount == 1) || upper == u"STDEV" || upper == u"VAR" ||
           upper == u"FIRST" || upper == u"LAST";
}

/// A call's arguments: a star (COUNT(*)) or the values, with DISTINCT before them or not.
struct FunctionArguments
{
    bool star = false;
    QString distinct;
    QList<Expr> values;
};

class Parser
{
public:
    Parser(const QString& sql, const SchemaInfo& schema, Translation& out, Dialect dialect)
        : m_sql(sql), m_schema(schema), m_out(out), m_dialect(dialect), m_tokens(tokenize(sql, &out.warnings))
    {
        numberParameters();
    }

    void statement();
    QString condition(const QString& table);

private:
    // token access
    const Token& cur() const { return m_tokens[m_pos]; }
    const Token& peek(int ahead = 1) const { return m_tokens[std::min<size_t>(m_pos + ahead, m_tokens.size() - 1)]; }
    bool isWord(const char* upper, int ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.type == Token::Word && t.upper == QLatin1String(upper);
    }
    bool isOp(const char* op, int ahead = 0) const
    {
        const Token& t = peek(ahead);
        return t.type == Token::Op && t.text == QLatin1String(op);
    }
    bool acceptWord(const char* upper)
    {
        if (isWord(upper)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool acceptOp(const char* op)
    {
        if (isOp(op)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    void expectWord(const char* upper)
    {
        if (!acceptWord(upper)) {
            fail();
        }
    }
    void expectOp(const char* op)
    {
        if (!acceptOp(op)) {
            fail();
        }
    }
    [[noreturn]] void fail() const
    {
        const Token& t = cur();
        if (t.type == Token::End) {
            throw SqlError(QStringLiteral("SQL 语句的语法错误：'%1' 意外结束。").arg(m_sql.trimmed().left(80)));
        }
        throw SqlError(QStringLiteral("SQL 语句的语法错误（在 '%1' 附近）。").arg(excerpt(m_sql, t.pos)));
    }
    bool isReserved(const Token& t) const { return t.type == Token::Word && reservedWords().contains(t.upper); }
    void noteTable(const QString& table)
    {
        for (const QString& t : std::as_const(m_out.tables)) {
            if (t.compare(table, Qt::CaseInsensitive) == 0) {
                return;
            }
        }
        m_out.tables.append(table);
    }

    // statements
    QString query(SelectInfo* info);
    QString select(SelectInfo* info, bool* hasTop);
    SelectPredicate selectPredicate();
    size_t findFrom() const;
    SelectList selectList();
    QString itemAlias();
    void selectClauses(const SelectList& items, SelectClauses* clauses);
    void orderBy(const SelectList& items, SelectClauses* clauses);
    QString pinyinKeyOf(const Expr& e) const;
    QString fromList();
    QString joinedSource();
    QString source();
    QString insertStatement();
    QString updateStatement();
    QString deleteStatement();
    QString genericStatement();
    QString nameChain(QString* last);

    // what the dialects write differently
    bool server() const { return m_dialect == Dialect::Postgres; }
    void numberParameters();
    QString nameText(const Token& t) const;
    QString quotedName(const QString& name) const;
    QString starItems(const QString& qualifier, const QString& star) const;
    QString aliasText(const Token& t) const;
    QString nocaseOf(const Expr& e) const;
    QString castTo(const Expr& e, QChar parameter) const;
    QString serverComparison(const Expr& left, const QString& op, const Expr& right) const;
    Expr serverLike(const Expr& text, const Expr& pattern, bool negated) const;
    Expr inList(const Expr& left, bool negated);
    Expr serverFunctionCall(const Token& name, const QString& upper, const FunctionArguments& arguments) const;
    QString serverOrderTerm(const Expr& e, const QString& dir, QString* tie) const;
    QString serverGroupTerm(const Expr& e);
    void distinctAsGroups(const SelectList& list, SelectPredicate* predicate, SelectClauses* clauses);
    void groupedTextAsOneValue(SelectList* list) const;
    QString subqueryAlias();

    /// The parser descends once per nested parenthesis, NOT, sign or subquery; a text nested deeper
    /// than any real statement is refused before it can exhaust the stack.
    class Nesting
    {
    public:
        explicit Nesting(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > maxNesting) {
                --m_parser.m_depth;
                throw SqlError(QStringLiteral("查询过于复杂：嵌套超过 %1 层。").arg(maxNesting));
            }
        }
        ~Nesting() { --m_parser.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_parser;
    };
    static constexpr int maxNesting = 64;

    // expressions
    Expr expr()
    {
        const Nesting level(*this);
        return orExpr();
    }
    Expr orExpr();
    Expr andExpr();
    Expr notExpr();
    Expr comparison();
    Expr concat();
    Expr additive();
    Expr modulo();
    Expr intDivision();
    Expr multiplicative();
    Expr unary();
    Expr power();
    Expr primary();
    Expr parenthesised();
    Expr wordPrimary(const Token& t);
    Expr castExpr();
    Expr caseExpr();
    Expr functionCall();
    FunctionArguments functionArguments();
    Expr columnRef();
    /// The value form of an expression: a comparison's truth is -1 or 0, as Jet's True and False.
    QString valueOf(const Expr& e) const
    {
        if (!e.isCondition) {
            return e.text;
        }
        return server() ? QStringLiteral("(-(%1)::integer)").arg(e.text) : QStringLiteral("(-%1)").arg(e.text);
    }
    /// The condition form: SQLite takes any value as one, PostgreSQL wants a boolean.
    QString conditionText(const Expr& e) const
    {
        return server() && !e.isCondition ? QStringLiteral("(%1 <> 0)").arg(e.text) : e.text;
    }
    std::optional<ColumnKind> resolve(const QString& qualifier, const QString& column) const;

    const QString& m_sql;
    const SchemaInfo& m_schema;
    Translation& m_out;
    const Dialect m_dialect;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    QList<QList<Source>> m_scopes;
    QList<bool> m_aggregates;               // per SELECT level: an aggregate function was seen
    QHash<QString, int> m_parameterNumbers; // server: ?N of each parameter as written
    QStringList m_titles;                   // server: the titles of the outermost select list
    QStringList m_nocaseGroups;             // server: text columns the current SELECT groups by
    bool m_unionArm = false;                // the SELECT being read follows a UNION
    QStringList m_unionTextColumns;         // server: the text columns of that UNION's first list
    bool m_unionOrder = false;              // server: reading the ORDER BY of a UNION
    int m_subqueries = 0;                   // server: names given to unnamed subqueries
};

// ---- statements ------------------------------------------------------------------------------

void Parser::statement()
{
    QString sql;
    if (isWord("SELECT")) {
        m_out.isSelect = true;
        SelectInfo info;
        sql = query(&info);
        m_out.isSimpleSelect = info.simple;
        m_out.table = info.table;
        m_out.tableAlias = info.alias;
        m_out.selectList = info.selectList;
        m_out.where = info.where;
        m_out.orderBy = info.orderBy;
    } else if (isWord("INSERT")) {
        sql = insertStatement();
    } else if (isWord("UPDATE")) {
        sql = updateStatement();
    } else if (isWord("DELETE")) {
        sql = deleteStatement();
    } else {
        m_out.isSelect = isWord("WITH");
        sql = genericStatement();
    }
    acceptOp(";");
    if (cur().type != Token::End) {
        throw SqlError(QStringLiteral("在 SQL 语句结尾之后找到字符：'%1'。").arg(excerpt(m_sql, cur().pos)));
    }
    m_out.sql = sql;
}

QString Parser::condition(const QString& table)
{
    m_scopes.append(QList<Source>{Source{table, table}});
    m_aggregates.append(false);
    const Expr e = expr();
    m_scopes.removeLast();
    m_aggregates.removeLast();
    if (cur().type != Token::End) {
        fail();
    }
    return conditionText(e);
}

QString Parser::query(SelectInfo* info)
{
    const Nesting level(*this);
    QStringList arms;
    bool anyTop = false;
    QList<bool> tops;
    SelectInfo first;
    QString lastOrder;
    do {
        if (!arms.isEmpty()) {
            QString op = QStringLiteral("UNION");
            if (acceptWord("ALL")) {
                op += QStringLiteral(" ALL");
            }
            arms.append(op);
        }
        bool hasTop = false;
        SelectInfo armInfo;
        const bool outerUnion = m_unionArm;
        const QStringList outerTexts = m_unionTextColumns;
        m_unionArm = !arms.isEmpty();
        m_unionTextColumns = first.textColumns;
        QString arm = select(&armInfo, &hasTop);
        m_unionArm = outerUnion;
        m_unionTextColumns = outerTexts;
        if (arms.isEmpty()) {
            first = armInfo;
        }
        lastOrder = armInfo.orderBy;
        arms.append(arm);
        tops.append(hasTop);
        anyTop = anyTop || hasTop;
    } while (acceptWord("UNION"));

    if (arms.size() == 1) {
        if (info) {
            *info = first;
        }
        return arms.first();
    }
    // SQLite allows LIMIT only at the end of a compound SELECT: an arm with TOP becomes a subquery.
    if (anyTop) {
        for (int i = 0, arm = 0; i < arms.size(); i += 2, ++arm) {
            if (tops[arm]) {
                arms[i] = QStringLiteral("SELECT * FROM (%1)%2").arg(arms[i], subqueryAlias());
            }
        }
    }
    if (info) {
        *info = SelectInfo();
    }
    // PostgreSQL orders a UNION by its output columns only, never by an expression of them
    // (jet.nocase(name)): the union is read as a subquery and that is ordered.
    const QString orderSuffix = QStringLiteral(" ORDER BY ") + lastOrder;
    if (server() && !lastOrder.isEmpty() && arms.last().endsWith(orderSuffix)) {
        arms.last().chop(orderSuffix.size());
        return QStringLiteral("SELECT * FROM (%1) AS jet_union%2").arg(arms.join(u' '), orderSuffix);
    }
    return arms.join(u' ');
}

QString Parser::select(SelectInfo* info, bool* hasTop)
{
    expectWord("SELECT");
    const SelectPredicate selectedRows = selectPredicate();
    *hasTop = !selectedRows.topCount.isEmpty();

    // The FROM clause is read first, so that the select list knows the column kinds.
    const size_t listStart = m_pos;
    const size_t fromPos = findFrom();
    m_scopes.append(QList<Source>());
    m_aggregates.append(false);
    QString from;
    size_t afterFrom = 0;
    bool join = false;
    if (fromPos) {
        m_pos = fromPos + 1;
        from = fromList();
        afterFrom = m_pos;
        join = m_scopes.last().size() != 1 || from.contains(QLatin1String(" JOIN "));
        m_pos = listStart;
    }
    SelectList list = selectList();
    if (fromPos) {
        if (m_pos != fromPos) {
            fail();
        }
        m_pos = afterFrom;
    } else if (isWord("FROM")) {
        fail();
    }
    const QStringList outerGroups = m_nocaseGroups;
    m_nocaseGroups.clear();
    SelectPredicate predicate = selectedRows;
    SelectClauses clauses;
    if (server() && !predicate.distinct.isEmpty() && predicate.topCount.isEmpty() && !m_aggregates.last() &&
        !isWord("GROUP")) {
        distinctAsGroups(list, &predicate, &clauses);
    }
    selectClauses(list, &clauses);
    groupedTextAsOneValue(&list);
    m_nocaseGroups = outerGroups;
    const bool aggregate = m_aggregates.last();
    const QList<Source> sources = m_scopes.last();
    m_scopes.removeLast();
    m_aggregates.removeLast();

    const QString core = (fromPos ? QStringLiteral(" FROM ") + from : QString()) + clauses.filterText();
    const QString items = list.items.join(QStringLiteral(", "));
    QString sql = QStringLiteral("SELECT ") + predicate.distinct + items + core;
    if (!clauses.orderBy.isEmpty()) {
        sql += QStringLiteral(" ORDER BY ") + clauses.orderBy;
    }
    if (!predicate.topCount.isEmpty()) {
        if (!clauses.limit.isEmpty()) {
            fail();
        }
        sql += topLimit(predicate, clauses, items, core, m_dialect);
    }
    sql += clauses.limit;

    if (info) {
        for (int i = 0; i < list.textColumns.size(); ++i) {
            if (list.textColumns[i]) {
                info->textColumns.append(list.names[i].toCaseFolded());
            }
        }
        info->selectList = items;
        info->where = clauses.where;
        info->orderBy = clauses.orderBy;
        info->simple = fromPos && !join && !aggregate && clauses.groupBy.isEmpty() && clauses.having.isEmpty() &&
                       predicate.isPlain() && clauses.limit.isEmpty() && sources.size() == 1 &&
                       !sources.first().table.isEmpty();
        if (info->simple) {
            info->table = sources.first().table;
            info->alias = sources.first().alias.compare(sources.first().table, Qt::CaseInsensitive) == 0
                              ? QString()
                              : sources.first().alias;
        }
    }
    return sql;
}

SelectPredicate Parser::selectPredicate()
{
    SelectPredicate predicate;
    for (;;) {
        if (acceptWord("ALL")) {
            continue;
        }
        if (acceptWord("DISTINCT")) {
            predicate.distinct = QStringLiteral("DISTINCT ");
            continue;
        }
        if (acceptWord("DISTINCTROW")) {
            predicate.distinctRow = true;
            continue;
        }
        if (isWord("TOP") && peek().type == Token::Number) {
            ++m_pos;
            predicate.topCount = cur().text;
            ++m_pos;
            predicate.topPercent = acceptWord("PERCENT");
            continue;
        }
        return predicate;
    }
}

size_t Parser::findFrom() const
{
    int depth = 0;
    for (size_t i = m_pos; i < m_tokens.size(); ++i) {
        const Token& t = m_tokens[i];
        if (t.type == Token::End) {
            break;
        }
        if (t.type == Token::Op && t.text == u"(") {
            ++depth;
        } else if (t.type == Token::Op && t.text == u")") {
            if (--depth < 0) {
                break;
            }
        } else if (depth == 0 && t.type == Token::Word && (t.upper == u"UNION")) {
            break;
        } else if (depth == 0 && t.type == Token::Op && t.text == u";") {
            break;
        } else if (depth == 0 && t.type == Token::Word && t.upper == u"FROM") {
            return i;
        }
    }
    return 0;
}

SelectList Parser::selectList()
{
    SelectList list;
    int exprNumber = 1000;
    do {
        if (isOp("*")) {
            ++m_pos;
            list.items.append(starItems(QString(), QStringLiteral("*")));
            list.values.append(QString());
            list.titles.append(QString());
            list.names.append(QString());
            list.textColumns.append(false);
            continue;
        }
        if ((peek().type == Token::Op && peek().text == u"." && peek(2).type == Token::Op && peek(2).text == u"*") &&
            (cur().type == Token::Word || cur().type == Token::Bracket)) {
            const QString q = nameText(cur());
            const QString written = cur().text;
            m_pos += 3;
            list.items.append(starItems(written, q + QStringLiteral(".*")));
            list.values.append(QString());
            list.titles.append(QString());
            list.names.append(QString());
            list.textColumns.append(false);
            continue;
        }
        const Expr e = expr();
        const QString alias = itemAlias();
        QString item = valueOf(e);
        QString title = alias;
        if (!alias.isEmpty()) {
            item += QStringLiteral(" AS ") + alias;
        } else if (!e.isColumn) {
            // Jet titles an unnamed expression Expr1000, Expr1001, ...
            title = server() ? quoteServerName(QStringLiteral("Expr%1").arg(exprNumber))
                             : QStringLiteral("Expr%1").arg(exprNumber);
            ++exprNumber;
            item += QStringLiteral(" AS ") + title;
        } else if (server()) {
            // The server names a column by its lower-case name; the title keeps the name as written.
            title = m_scopes.size() == 1 ? quoteServerName(e.name) : quotedName(e.name);
            if (title != e.text.mid(e.text.lastIndexOf(u'.') + 1)) {
                item += QStringLiteral(" AS ") + title;
            }
        }
        list.items.append(item);
        list.values.append(valueOf(e));
        list.titles.append(title);
        list.names.append(alias.isEmpty() && e.isColumn ? e.name : alias);
        list.textColumns.append(e.isColumn && e.kind == Expr::Text);
    } while (acceptOp(","));
    if (server() && m_scopes.size() == 1) {
        m_titles = list.titles;
    }
    return list;
}

QString Parser::itemAlias()
{
    QString alias;
    if (acceptWord("AS")) {
        if (cur().type == Token::Word || cur().type == Token::Bracket || cur().type == Token::String) {
            alias = aliasText(cur());
            ++m_pos;
        } else {
            fail();
        }
    } else if ((cur().type == Token::Word && !isReserved(cur())) || cur().type == Token::Bracket) {
        alias = aliasText(cur());
        ++m_pos;
    }
    return alias;
}

void Parser::selectClauses(const SelectList& items, SelectClauses* clauses)
{
    if (acceptWord("WHERE")) {
        clauses->where = conditionText(expr());
    }
    if (acceptWord("GROUP")) {
        expectWord("BY");
        QStringList list;
        do {
            const Expr e = expr();
            list.append(server() ? serverGroupTerm(e) : valueOf(e));
        } while (acceptOp(","));
        clauses->groupBy = list.join(QStringLiteral(", "));
    }
    if (acceptWord("HAVING")) {
        clauses->having = conditionText(expr());
    }
    if (acceptWord("ORDER")) {
        expectWord("BY");
        orderBy(items, clauses);
    }
    if (acceptWord("LIMIT")) {
        clauses->limit = QStringLiteral(" LIMIT ") + valueOf(expr());
        if (acceptWord("OFFSET")) {
            clauses->limit += QStringLiteral(" OFFSET ") + valueOf(expr());
        }
    }
}

void Parser::orderBy(const SelectList& items, SelectClauses* clauses)
{
    const QStringList& itemValues = items.values;
    const bool outerUnionOrder = m_unionOrder;
    m_unionOrder = server() && m_unionArm;
    QStringList list;
    QStringList ties;
    do {
        const bool position =
            cur().type == Token::Number && (peek().type == Token::End || isOp(",", 1) || isWord("ASC", 1) ||
                                            isWord("DESC", 1) || isOp(")", 1) || isOp(";", 1));
        const int index = position ? cur().text.toInt() : 0;
        const Expr e = expr();
        const QString key = valueOf(e);
        QString dir;
        if (acceptWord("DESC")) {
            dir = QStringLiteral(" DESC");
        } else if (acceptWord("ASC")) {
            dir = QStringLiteral(" ASC");
        }
        const QString pinyin = pinyinKeyOf(e);
        const bool known = position && index >= 1 && index <= itemValues.size() && !itemValues[index - 1].isEmpty();
        if (server()) {
            if (!pinyin.isEmpty()) {
                Expr keyColumn = e;
                keyColumn.text = pinyin;
                keyColumn.kind = Expr::Unknown;
                list.append(serverOrderTerm(keyColumn, dir, nullptr));
                clauses->orderKeys.append(list.last());
            }
            Expr term = e;
            if (known) {
                // A text column named by its place sorts as NOCASE, as the column itself does;
                // the places of a UNION stay places, for its order takes no expressions.
                term.text = itemValues[index - 1];
                term.isColumn = items.textColumns[index - 1];
                term.kind = term.isColumn ? Expr::Text : Expr::Unknown;
            }
            QString tie;
            list.append(serverOrderTerm(known && !m_unionArm ? term : e, dir, &tie));
            if (!tie.isEmpty()) {
                ties.append(tie);
            }
            clauses->orderKeys.append(serverOrderTerm(term, dir, nullptr));
            continue;
        }
        if (!pinyin.isEmpty()) {
            list.append(pinyin + dir);
            clauses->orderKeys.append(pinyin + dir);
        }
        list.append(key + dir);
        clauses->orderKeys.append((known ? itemValues[index - 1] : key) + dir);
    } while (acceptOp(","));
    // On the server, case twins ("abc", "ABC") that tie under NOCASE follow in code point order,
    // after every key of the statement, so that none of its own keys is overruled.
    list += ties;
    clauses->orderBy = list.join(QStringLiteral(", "));
    m_unionOrder = outerUnionOrder;
}

/// Names sort in pinyin order: a sort on the column `name` of a table that keeps the name's pinyin
/// key (person, addrbook) sorts on that key first, the name itself breaking ties. Returns the key
/// column as the statement refers to it, or empty where the term is anything else.
QString Parser::pinyinKeyOf(const Expr& e) const
{
    if (!e.isColumn || e.name.compare(QLatin1String("name"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    const bool bracketed = e.text.endsWith(u']') || e.text.endsWith(u'"');
    const QString prefix = e.text.chopped(e.name.size() + (bracketed ? 2 : 0));
    QString qualifier = prefix.chopped(prefix.isEmpty() ? 0 : 1);
    if ((qualifier.startsWith(u'[') && qualifier.endsWith(u']')) ||
        (qualifier.startsWith(u'"') && qualifier.endsWith(u'"'))) {
        qualifier = qualifier.mid(1, qualifier.size() - 2);
    }
    int candidates = 0;
    bool keyed = false;
    for (const Source& source : m_scopes.last()) {
        const bool named = qualifier.isEmpty() ? source.table.isEmpty() || m_schema.columnKind(source.table, e.name)
                                               : source.alias.compare(qualifier, Qt::CaseInsensitive) == 0;
        if (named) {
            ++candidates;
            keyed = !source.table.isEmpty() && m_schema.columnKind(source.table, QStringLiteral("namekey"));
        }
    }
    if (candidates != 1 || !keyed) {
        return {};
    }
    return prefix + (server() ? quotedName(QStringLiteral("namekey")) : QStringLiteral("namekey"));
}

QString Parser::nameChain(QString* last)
{
    QStringList parts;
    for (;;) {
        const Token& t = cur();
        if ((t.type == Token::Word && !isReserved(t)) || t.type == Token::Bracket) {
            parts.append(nameText(t));
            *last = t.text;
        } else {
            fail();
        }
        ++m_pos;
        if (isOp(".") && (peek().type == Token::Word || peek().type == Token::Bracket)) {
            ++m_pos;
            continue;
        }
        break;
    }
    return parts.join(u'.');
}

QString Parser::fromList()
{
    QStringList list;
    do {
        list.append(joinedSource());
    } while (acceptOp(","));
    return list.join(QStringLiteral(", "));
}

QString Parser::joinedSource()
{
    QString text = source();
    for (;;) {
        QString kind;
        if (isWord("INNER") && isWord("JOIN", 1)) {
            kind = QStringLiteral("INNER JOIN");
            m_pos += 2;
        } else if ((isWord("LEFT") || isWord("RIGHT") || isWord("FULL")) &&
                   (isWord("JOIN", 1) || (isWord("OUTER", 1) && isWord("JOIN", 2)))) {
            kind = cur().upper + QStringLiteral(" JOIN");
            m_pos += isWord("OUTER", 1) ? 3 : 2;
        } else if (isWord("CROSS") && isWord("JOIN", 1)) {
            kind = QStringLiteral("CROSS JOIN");
            m_pos += 2;
        } else if (isWord("JOIN")) {
            kind = QStringLiteral("JOIN");
            ++m_pos;
        } else {
            break;
        }
        const QString right = source();
        text += u' ' + kind + u' ' + right;
        if (acceptWord("ON")) {
            text += QStringLiteral(" ON ") + conditionText(expr());
        }
    }
    return text;
}

QString Parser::source()
{
    QString text;
    if (isOp("(")) {
        const Nesting level(*this);
        ++m_pos;
        if (isWord("SELECT")) {
            text = u'(' + query(nullptr) + u')';
            expectOp(")");
            QString alias;
            if (acceptWord("AS") || (cur().type == Token::Word && !isReserved(cur())) || cur().type == Token::Bracket) {
                nameChain(&alias);
                text += QStringLiteral(" AS ") + quotedName(alias);
            } else {
                text += subqueryAlias();
            }
            m_scopes.last().append(Source{alias, QString()});
            return text;
        }
        text = u'(' + joinedSource() + u')';
        expectOp(")");
        return text;
    }
    QString table;
    text = nameChain(&table);
    noteTable(table);
    QString alias;
    if (acceptWord("AS")) {
        nameChain(&alias);
    } else if ((cur().type == Token::Word && !isReserved(cur())) || cur().type == Token::Bracket) {
        nameChain(&alias);
    }
    if (!alias.isEmpty()) {
        text += QStringLiteral(" AS ") + quotedName(alias);
    }
    m_scopes.last().append(Source{alias.isEmpty() ? table : alias, table});
    return text;
}

QString Parser::insertStatement()
{
    expectWord("INSERT");
    expectWord("INTO");
    QString table;
    QString sql = QStringLiteral("INSERT INTO ") + nameChain(&table);
    noteTable(table);
    if (isOp("(") && !isWord("SELECT", 1)) {
        ++m_pos;
        QStringList columns;
        do {
            QString last;
            nameChain(&last);
            columns.append(quotedName(last));
        } while (acceptOp(","));
        expectOp(")");
        sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + u')';
    }
    if (acceptWord("VALUES")) {
        expectOp("(");
        m_scopes.append(QList<Source>());
        m_aggregates.append(false);
        QStringList values;
        do {
            values.append(valueOf(expr()));
        } while (acceptOp(","));
        m_scopes.removeLast();
        m_aggregates.removeLast();
        expectOp(")");
        sql += QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
    } else if (isWord("SELECT")) {
        sql += u' ' + query(nullptr);
    } else {
        fail();
    }
    return sql;
}

QString Parser::updateStatement()
{
    expectWord("UPDATE");
    m_scopes.append(QList<Source>());
    m_aggregates.append(false);
    QString sql = QStringLiteral("UPDATE ") + source() + QStringLiteral(" SET ");
    expectWord("SET");
    QStringList assignments;
    do {
        // SQLite takes no table name before an assigned column.
        QString column;
        nameChain(&column);
        expectOp("=");
        assignments.append(quotedName(column) + QStringLiteral(" = ") + valueOf(expr()));
    } while (acceptOp(","));
    sql += assignments.join(QStringLiteral(", "));
    if (acceptWord("WHERE")) {
        sql += QStringLiteral(" WHERE ") + conditionText(expr());
    }
    m_scopes.removeLast();
    m_aggregates.removeLast();
    return sql;
}

QString Parser::deleteStatement()
{
    expectWord("DELETE");
    // Jet's "DELETE * FROM t" and "DELETE t.* FROM t": what stands before FROM changes nothing.
    while (cur().type != Token::End && !isWord("FROM")) {
        ++m_pos;
    }
    expectWord("FROM");
    m_scopes.append(QList<Source>());
    m_aggregates.append(false);
    QString sql = QStringLiteral("DELETE FROM ") + source();
    if (acceptWord("WHERE")) {
        sql += QStringLiteral(" WHERE ") + conditionText(expr());
    }
    m_scopes.removeLast();
    m_aggregates.removeLast();
    return sql;
}

QString Parser::genericStatement()
{
    QString sql;
    while (cur().type != Token::End && !(isOp(";") && peek().type == Token::End)) {
        const Token& t = cur();
        QString piece;
        switch (t.type) {
        case Token::Word:
            piece = t.upper == u"TRUE" ? QStringLiteral("-1") : t.upper == u"FALSE" ? QStringLiteral("0") : t.text;
            // A statement passed through (WITH ...) still names the tables and columns: on the
            // server `user` unquoted would be the login.
            if (server() && (!m_schema.columns(t.text).isEmpty() || m_schema.columnKind(t.text))) {
                piece = quotedName(t.text);
            }
            break;
        case Token::Bracket:
            piece = quotedName(t.text);
            break;
        case Token::Param:
            piece = QStringLiteral("?%1").arg(m_parameterNumbers.value(t.text));
            break;
        case Token::String:
        case Token::Date:
            piece = quoteString(t.text);
            break;
        default:
            piece = t.text;
            break;
        }
        const bool tight = sql.isEmpty() || sql.endsWith(u'(') || sql.endsWith(u'.') || piece == u"," ||
                           piece == u")" || piece == u"." || piece == u"(";
        if (!tight) {
            sql += u' ';
        }
        sql += piece;
        ++m_pos;
    }
    return sql;
}

// ---- expressions -----------------------------------------------------------------------------

Expr makeCondition(const QString& text)
{
    Expr e;
    e.text = text;
    e.isCondition = true;
    e.kind = Expr::Number;
    e.isWhole = true;
    return e;
}

Expr makeValue(const QString& text, Expr::Kind kind)
{
    Expr e;
    e.text = text;
    e.kind = kind;
    return e;
}

Expr Parser::orExpr()
{
    Expr left = andExpr();
    while (isWord("OR") || isWord("XOR")) {
        const bool exclusive = isWord("XOR");
        ++m_pos;
        const Expr right = andExpr();
        if (exclusive && server()) {
            left = makeCondition(QStringLiteral("(%1 <> %2)").arg(conditionText(left), conditionText(right)));
        } else if (exclusive) {
            left = makeCondition(QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(left.text, right.text));
        } else {
            left = makeCondition(QStringLiteral("(%1 OR %2)").arg(conditionText(left), conditionText(right)));
        }
    }
    return left;
}

Expr Parser::andExpr()
{
    Expr left = notExpr();
    while (acceptWord("AND")) {
        const Expr right = notExpr();
        left = makeCondition(QStringLiteral("(%1 AND %2)").arg(conditionText(left), conditionText(right)));
    }
    return left;
}

Expr Parser::notExpr()
{
    if (acceptWord("NOT")) {
        const Nesting level(*this);
        const Expr e = notExpr();
        return makeCondition(QStringLiteral("(NOT %1)").arg(conditionText(e)));
    }
    return comparison();
}

/// Jet compares texts without regard to case. Text columns carry NOCASE themselves; this covers
/// literals and function results (Left(name, 1) = "a").
QString textCollation(const Expr& a, const Expr& b)
{
    return a.kind == Expr::Text || b.kind == Expr::Text ? QStringLiteral(" COLLATE NOCASE") : QString();
}

/// The text of a plain SQLite string literal ('...' with '' inside); false for anything else.
bool literalText(const QString& sql, QString* text)
{
    if (sql.size() < 2 || !sql.startsWith(u'\'') || !sql.endsWith(u'\'')) {
        return false;
    }
    QString result;
    for (qsizetype i = 1; i + 1 < sql.size(); ++i) {
        if (sql[i] == u'\'') {
            if (i + 2 >= sql.size() || sql[i + 1] != u'\'') {
                return false; // the literal ends before the text does: an expression of several
            }
            ++i;
        }
        result += sql[i];
    }
    *text = result;
    return true;
}

/// " AND col >= low AND col < high" for a text column matched against a pattern with a literal
/// beginning: like() is a function to SQLite and hides every index, the range lets one seek.
/// like() beside it keeps the meaning exact.
///
/// The range is marked as rarely true (likelihood() changes no result). The files keep no
/// statistics, and without them SQLite takes an equality on an indexed column for ten rows: under
/// a list's `status = 1` and its order by 工号 it would walk the (status, ID) index, fetching every
/// person to find the few the prefix picks. Seeking the range and sorting what it finds is the
/// cheaper plan even for the most common surname (a tenth of the persons).
QString prefixRangeCondition(const Expr& column, const Expr& pattern)
{
    QString text;
    if (!column.isColumn || column.kind != Expr::Text || !literalText(pattern.text, &text)) {
        return {};
    }
    const LikeRange range = likePrefixRange(text);
    if (range.low.isEmpty()) {
        return {};
    }
    const auto quoted = [](const QString& value) { return u'\'' + QString(value).replace(u'\'', "''") + u'\''; };
    // One in a million for the range, whether it has one bound or two.
    const QString rare = range.high.isEmpty() ? QStringLiteral("0.000001") : QStringLiteral("0.001");
    QString condition =
        QStringLiteral(" AND likelihood(%1 >= %2 COLLATE NOCASE, %3)").arg(column.text, quoted(range.low), rare);
    if (!range.high.isEmpty()) {
        condition +=
            QStringLiteral(" AND likelihood(%1 < %2 COLLATE NOCASE, %3)").arg(column.text, quoted(range.high), rare);
    }
    return condition;
}

Expr Parser::comparison()
{
    Expr left = concat();
    for (;;) {
        const Token& t = cur();
        if (t.type == Token::Op && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">" ||
                                    t.text == u"<=" || t.text == u">=")) {
            const QString op = t.text;
            ++m_pos;
            const Expr right = concat();
            left = makeCondition(server() ? serverComparison(left, op, right)
                                          : QStringLiteral("(%1 %2 %3%4)")
                                                .arg(valueOf(left), op, valueOf(right), textCollation(left, right)));
            continue;
        }
        const bool negated = isWord("NOT") && (isWord("LIKE", 1) || isWord("BETWEEN", 1) || isWord("IN", 1));
        const QString no = negated ? QStringLiteral("NOT ") : QString();
        if (negated) {
            ++m_pos;
        }
        if (acceptWord("LIKE")) {
            // The connection's like() reads Jet's wild cards, so the pattern passes unchanged.
            const Expr pattern = concat();
            if (server()) {
                left = serverLike(left, pattern, negated);
                continue;
            }
            left = makeCondition(QStringLiteral("(%1 %2LIKE %3%4)")
                                     .arg(valueOf(left), no, valueOf(pattern),
                                          negated ? QString() : prefixRangeCondition(left, pattern)));
        } else if (acceptWord("BETWEEN")) {
            const Expr low = concat();
            expectWord("AND");
            const Expr high = concat();
            if (server() && !textCollation(left, low).isEmpty()) {
                left = makeCondition(
                    QStringLiteral("(%1 %2BETWEEN %3 AND %4)").arg(nocaseOf(left), no, nocaseOf(low), nocaseOf(high)));
            } else {
                left = makeCondition(QStringLiteral("(%1%2 %3BETWEEN %4 AND %5)")
                                         .arg(valueOf(left), server() ? QString() : textCollation(left, low), no,
                                              valueOf(low), valueOf(high)));
            }
        } else if (acceptWord("IN")) {
            left = inList(left, negated);
        } else if (negated) {
            fail();
        } else if (acceptWord("IS")) {
            const bool isNot = acceptWord("NOT");
            expectWord("NULL");
            left = makeCondition(
                QStringLiteral("(%1 IS %2NULL)").arg(valueOf(left), isNot ? QStringLiteral("NOT ") : QString()));
        } else {
            break;
        }
    }
    return left;
}

Expr Parser::concat()
{
    const Expr first = additive();
    if (!isOp("&")) {
        return first;
    }
    // One call for the whole chain: Jet's & gives Null only when every operand is Null.
    QStringList parts{castTo(first, u't')};
    while (acceptOp("&")) {
        parts.append(castTo(additive(), u't'));
    }
    return makeValue((server() ? QStringLiteral("jet.cat(%1)") : QStringLiteral("jet_cat(%1)"))
                         .arg(parts.join(QStringLiteral(", "))),
                     Expr::Text);
}

Expr Parser::additive()
{
    Expr left = modulo();
    while (isOp("+") || isOp("-")) {
        const bool plus = isOp("+");
        ++m_pos;
        const Expr right = modulo();
        const QString l = valueOf(left);
        const QString r = valueOf(right);
        const QString daysAdd = server() ? QStringLiteral("jet.daysadd") : QStringLiteral("jet_daysadd");
        // Dates are ISO text: arithmetic on them is done in days, as Jet's date serials are.
        if (plus && left.kind == Expr::Date && right.kind != Expr::Date) {
            left = makeValue(QStringLiteral("%3(%1, %2)").arg(l, r, daysAdd), Expr::Date);
        } else if (plus && right.kind == Expr::Date && left.kind != Expr::Date) {
            left = makeValue(QStringLiteral("%3(%1, %2)").arg(r, l, daysAdd), Expr::Date);
        } else if (!plus && left.kind == Expr::Date && right.kind == Expr::Date) {
            left = makeValue(QStringLiteral("%3(%1, %2)")
                                 .arg(l, r, server() ? QStringLiteral("jet.daysdiff") : QStringLiteral("jet_daysdiff")),
                             Expr::Number);
        } else if (!plus && left.kind == Expr::Date) {
            left = makeValue(QStringLiteral("%3(%1, -(%2))").arg(l, r, daysAdd), Expr::Date);
        } else if (plus && left.kind == Expr::Text && right.kind == Expr::Text) {
            // Jet's + joins two texts (and gives Null when one is Null), as || does.
            left = makeValue(QStringLiteral("(%1 || %2)").arg(l, r), Expr::Text);
        } else {
            const bool whole = left.isWhole && right.isWhole;
            left = makeValue(QStringLiteral("(%1 %2 %3)").arg(l, plus ? QStringLiteral("+") : QStringLiteral("-"), r),
                             Expr::Number);
            left.isWhole = whole;
        }
    }
    return left;
}

Expr Parser::modulo()
{
    Expr left = intDivision();
    while (acceptWord("MOD")) {
        const Expr right = intDivision();
        left = makeValue(
            QStringLiteral("%3(%1, %2)")
                .arg(valueOf(left), valueOf(right), server() ? QStringLiteral("jet.mod") : QStringLiteral("jet_mod")),
            Expr::Number);
        left.isWhole = true;
    }
    return left;
}

Expr Parser::intDivision()
{
    Expr left = multiplicative();
    while (acceptOp("\\")) {
        const Expr right = multiplicative();
        left = makeValue(QStringLiteral("%3(%1, %2)")
                             .arg(valueOf(left), valueOf(right),
                                  server() ? QStringLiteral("jet.intdiv") : QStringLiteral("jet_intdiv")),
                         Expr::Number);
        left.isWhole = true;
    }
    return left;
}

Expr Parser::multiplicative()
{
    Expr left = unary();
    while (isOp("*") || isOp("/")) {
        const bool divide = isOp("/");
        ++m_pos;
        const Expr right = unary();
        const bool whole = !divide && left.isWhole && right.isWhole;
        // Jet's / always divides as real numbers; SQLite's divides integers as integers. The
        // server divides as float8 (numeric would print 3.5000000000000000) and, as SQLite,
        // answers Null to a division by zero.
        if (divide && server()) {
            left = makeValue(QStringLiteral("((%1)::float8 / NULLIF(%2, 0))").arg(valueOf(left), valueOf(right)),
                             Expr::Number);
        } else {
            left = makeValue(divide ? QStringLiteral("(%1 * 1.0 / %2)").arg(valueOf(left), valueOf(right))
                                    : QStringLiteral("(%1 * %2)").arg(valueOf(left), valueOf(right)),
                             Expr::Number);
        }
        left.isWhole = whole;
    }
    return left;
}

Expr Parser::unary()
{
    if (acceptOp("-")) {
        const Nesting level(*this);
        const Expr e = unary();
        Expr negative = makeValue(QStringLiteral("(- %1)").arg(valueOf(e)), Expr::Number);
        if (e.kind == Expr::Number && !e.isCondition && !e.text.startsWith(u'-') && !e.text.isEmpty() &&
            e.text.at(0).isDigit()) {
            negative.text = u'-' + e.text;
        }
        negative.isWhole = e.isWhole;
        return negative;
    }
    if (acceptOp("+")) {
        const Nesting level(*this);
        return unary();
    }
    return power();
}

Expr Parser::power()
{
    Expr base = primary();
    while (acceptOp("^")) {
        QString exponent;
        if (acceptOp("-")) {
            exponent = QStringLiteral("(- %1)").arg(valueOf(primary()));
        } else {
            exponent = valueOf(primary());
        }
        base = makeValue(
            QStringLiteral("%3(%1, %2)")
                .arg(valueOf(base), exponent, server() ? QStringLiteral("jet.pow") : QStringLiteral("jet_pow")),
            Expr::Number);
    }
    return base;
}

Expr Parser::primary()
{
    const Token t = cur();
    switch (t.type) {
    case Token::Number: {
        ++m_pos;
        // A number with a point is a double in SQLite; in PostgreSQL it would be numeric.
        const bool whole = !t.text.contains(u'.') && !t.text.contains(u'e', Qt::CaseInsensitive);
        Expr number = makeValue(server() && !whole ? t.text + QStringLiteral("::float8") : t.text, Expr::Number);
        number.isWhole = whole;
        return number;
    }
    case Token::String:
        ++m_pos;
        return makeValue(quoteString(t.text), Expr::Text);
    case Token::Date:
        ++m_pos;
        return makeValue(quoteString(t.text), Expr::Date);
    case Token::Param:
        ++m_pos;
        return makeValue(QStringLiteral("?%1").arg(m_parameterNumbers.value(t.text)), Expr::Unknown);
    case Token::Op:
        if (t.text == u"(") {
            ++m_pos;
            return parenthesised();
        }
        fail();
    case Token::Bracket:
        if (isOp("(", 1)) {
            return functionCall();
        }
        return columnRef();
    case Token::Word:
        return wordPrimary(t);
    default:
        break;
    }
    fail();
}

Expr Parser::parenthesised()
{
    if (isWord("SELECT")) {
        const QString sub = query(nullptr);
        expectOp(")");
        return makeValue(u'(' + sub + u')', Expr::Unknown);
    }
    Expr inner = expr();
    expectOp(")");
    inner.text = u'(' + inner.text + u')';
    inner.isColumn = false;
    return inner;
}

Expr Parser::wordPrimary(const Token& t)
{
    if (t.upper == u"TRUE" || t.upper == u"FALSE") {
        ++m_pos;
        Expr truth = makeValue(t.upper == u"TRUE" ? QStringLiteral("-1") : QStringLiteral("0"), Expr::Number);
        truth.isWhole = true;
        return truth;
    }
    if (t.upper == u"NULL") {
        ++m_pos;
        return makeValue(QStringLiteral("NULL"), Expr::Unknown);
    }
    if (t.upper == u"EXISTS" && isOp("(", 1)) {
        m_pos += 2;
        const QString sub = query(nullptr);
        expectOp(")");
        return makeCondition(QStringLiteral("(EXISTS (%1))").arg(sub));
    }
    if (t.upper == u"CAST" && isOp("(", 1)) {
        m_pos += 2;
        return castExpr();
    }
    if (t.upper == u"CASE") {
        ++m_pos;
        return caseExpr();
    }
    if (isOp("(", 1)) {
        return functionCall();
    }
    if (isReserved(t)) {
        fail();
    }
    return columnRef();
}

Expr Parser::castExpr()
{
    const QString value = valueOf(expr());
    expectWord("AS");
    QString type;
    while (cur().type != Token::End && !isOp(")")) {
        type += (type.isEmpty() || isOp("(") || isOp(",") || type.endsWith(u'(') ? QString() : QStringLiteral(" ")) +
                cur().text;
        ++m_pos;
        if (isOp(")") && type.contains(u'(') && !type.endsWith(u')')) {
            type += u')';
            ++m_pos;
        }
    }
    expectOp(")");
    if (server()) {
        // SQLite's REAL is a double; PostgreSQL's is a single.
        static const QRegularExpression real(QStringLiteral("^(REAL|DOUBLE|FLOAT|DOUBLE PRECISION)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        if (real.match(type).hasMatch()) {
            type = QStringLiteral("float8");
        } else if (type.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0 ||
                   type.compare(QLatin1String("INT"), Qt::CaseInsensitive) == 0) {
            type = QStringLiteral("bigint");
        }
    }
    return makeValue(QStringLiteral("CAST(%1 AS %2)").arg(value, type), Expr::Unknown);
}

Expr Parser::caseExpr()
{
    QString text = QStringLiteral("CASE");
    const bool simple = !isWord("WHEN");
    if (simple) {
        text += u' ' + valueOf(expr());
    }
    while (acceptWord("WHEN")) {
        const Expr when = expr();
        text += QStringLiteral(" WHEN ") + (simple && server() ? valueOf(when) : conditionText(when));
        expectWord("THEN");
        text += QStringLiteral(" THEN ") + valueOf(expr());
    }
    if (acceptWord("ELSE")) {
        text += QStringLiteral(" ELSE ") + valueOf(expr());
    }
    expectWord("END");
    return makeValue(text + QStringLiteral(" END"), Expr::Unknown);
}

std::optional<ColumnKind> Parser::resolve(const QString& qualifier, const QString& column) const
{
    for (int level = int(m_scopes.size()) - 1; level >= 0; --level) {
        const QList<Source>& sources = m_scopes[level];
        if (!qualifier.isEmpty()) {
            for (const Source& s : sources) {
                if (s.alias.compare(qualifier, Qt::CaseInsensitive) == 0) {
                    return s.table.isEmpty() ? m_schema.columnKind(column) : m_schema.columnKind(s.table, column);
                }
            }
            continue;
        }
        std::optional<ColumnKind> found;
        bool seen = false;
        for (const Source& s : sources) {
            if (s.table.isEmpty()) {
                continue;
            }
            const auto k = m_schema.columnKind(s.table, column);
            if (!k) {
                continue;
            }
            if (seen && found != k) {
                return std::nullopt;
            }
            found = k;
            seen = true;
        }
        if (seen) {
            return found;
        }
    }
    if (!qualifier.isEmpty()) {
        if (const auto k = m_schema.columnKind(qualifier, column)) {
            return k;
        }
    }
    return m_schema.columnKind(column);
}

Expr Parser::columnRef()
{
    QStringList parts;
    QStringList names;
    for (;;) {
        const Token& t = cur();
        if ((t.type == Token::Word && !isReserved(t)) || t.type == Token::Bracket) {
            parts.append(nameText(t));
            names.append(t.text);
        } else {
            fail();
        }
        ++m_pos;
        if (isOp(".") && (peek().type == Token::Word || peek().type == Token::Bracket)) {
            ++m_pos;
            continue;
        }
        break;
    }
    // Jet reads [person.birth] as the column birth of person.
    if (names.size() == 1 && m_tokens[m_pos - 1].type == Token::Bracket && names.first().count(u'.') == 1) {
        const QString whole = names.first();
        const int dot = int(whole.indexOf(u'.'));
        const QString table = whole.left(dot);
        const QString column = whole.mid(dot + 1);
        if (!m_schema.columnKind(whole) && !table.isEmpty() && !column.isEmpty()) {
            names = QStringList{table, column};
            parts = QStringList{quotedName(table), quotedName(column)};
        }
    }
    Expr e;
    e.text = parts.join(u'.');
    e.isColumn = true;
    e.name = names.last();
    const QString qualifier = names.size() >= 2 ? names[names.size() - 2] : QString();
    const auto k = resolve(qualifier, names.last());
    if (k) {
        e.kind = kindOf(*k);
        e.isWhole = *k == ColumnKind::Integer || *k == ColumnKind::Boolean;
    }
    if (m_unionOrder && names.size() == 1) {
        // A UNION is ordered by its output columns, named by its first list.
        e.kind = m_unionTextColumns.contains(e.name.toCaseFolded()) ? Expr::Text : Expr::Unknown;
    } else if (!k && server() && names.size() == 1 && m_scopes.size() == 1) {
        // A title of the select list (ORDER BY Expr1000) keeps the case it was given.
        for (const QString& title : std::as_const(m_titles)) {
            if (title.compare(quoteServerName(e.name), Qt::CaseInsensitive) == 0) {
                e.text = title;
            }
        }
    }
    return e;
}

Expr Parser::functionCall()
{
    const Token name = cur();
    const QString upper = name.type == Token::Word ? name.upper : name.text.toUpper();
    m_pos += 2; // name and "("
    const FunctionArguments arguments = functionArguments();
    const QList<Expr>& args = arguments.values;
    if (isAggregate(upper, args.size()) && !m_aggregates.isEmpty()) {
        m_aggregates.last() = true;
    }
    if (server()) {
        return serverFunctionCall(name, upper, arguments);
    }

    QString sqliteName = name.type == Token::Word ? name.text : bracketName(name.text);
    Expr::Kind kind = Expr::Unknown;
    if (const FunctionMapping* renamed = renamedFunction(upper)) {
        sqliteName = QLatin1String(renamed->sqlite);
        kind = renamed->kind;
    }
    QStringList texts;
    for (int i = 0; i < args.size(); ++i) {
        // IIf's first argument is a condition, the others are values.
        texts.append(upper == u"IIF" && i == 0 ? conditionText(args[i]) : valueOf(args[i]));
    }
    if (upper == u"IIF") {
        sqliteName = QStringLiteral("iif");
        if (args.size() == 3 && args[1].kind == args[2].kind) {
            kind = args[1].kind;
        }
    } else if ((upper == u"NZ" || upper == u"MIN" || upper == u"MAX") && !args.isEmpty()) {
        kind = args.first().kind;
    }
    const QString inside = arguments.star ? QStringLiteral("*") : arguments.distinct + texts.join(QStringLiteral(", "));
    return makeValue(sqliteName + u'(' + inside + u')', kind);
}

FunctionArguments Parser::functionArguments()
{
    FunctionArguments arguments;
    if (acceptOp("*")) {
        arguments.star = true;
    } else if (!isOp(")")) {
        if (acceptWord("DISTINCT")) {
            arguments.distinct = QStringLiteral("DISTINCT ");
        }
        do {
            arguments.values.append(expr());
        } while (acceptOp(","));
    }
    expectOp(")");
    return arguments;
}

// ---- the dialects ----------------------------------------------------------------------------

void Parser::numberParameters()
{
    // SQLite's numbering: ?N is N, a name takes the number after the largest one before it.
    int largest = 0;
    for (const Token& t : m_tokens) {
        if (t.type != Token::Param || m_parameterNumbers.contains(t.text)) {
            continue;
        }
        const int number = t.text.startsWith(u'?') ? t.text.mid(1).toInt() : largest + 1;
        m_parameterNumbers.insert(t.text, number);
        largest = std::max(largest, number);
    }
    m_out.parameterCount = largest;
}

/// A table, column or alias name. On the server every name is quoted in lower case: the tables
/// are created so, and an unquoted `user` or `date` would be a keyword, not the column.
QString Parser::nameText(const Token& t) const
{
    if (server()) {
        return quoteServerName(t.text.toLower());
    }
    return t.type == Token::Bracket ? bracketName(t.text) : t.text;
}

/// A `*` (or `alias.*`, `qualifier` being the alias) of the select list. Every table on the server
/// has its key column rowid, which SQLite's `*` leaves out: there the star becomes the columns the
/// schema knows, in their order. A source the schema does not know (a subquery) keeps its star.
/// In the outermost list each column is titled as the schema spells it (ID, not id), as the file
/// titles it.
QString Parser::starItems(const QString& qualifier, const QString& star) const
{
    if (!server()) {
        return star;
    }
    QStringList items;
    for (const Source& source : m_scopes.last()) {
        if (!qualifier.isEmpty() && source.alias.compare(qualifier, Qt::CaseInsensitive) != 0) {
            continue;
        }
        const QStringList columns = source.table.isEmpty() ? QStringList() : m_schema.columns(source.table);
        if (columns.isEmpty()) {
            return star;
        }
        for (const QString& column : columns) {
            QString item = quotedName(source.alias) + u'.' + quotedName(column);
            if (m_scopes.size() == 1 && quoteServerName(column) != quotedName(column)) {
                item += QStringLiteral(" AS ") + quoteServerName(column);
            }
            items << item;
        }
    }
    return items.isEmpty() ? star : items.join(QStringLiteral(", "));
}

QString Parser::quotedName(const QString& name) const
{
    return server() ? quoteServerName(name.toLower()) : bracketName(name);
}

/// The alias of a select item: on the server, the outermost list's aliases keep their case, for
/// they are the titles of the result.
QString Parser::aliasText(const Token& t) const
{
    if (!server()) {
        return t.type == Token::Word ? t.text : bracketName(t.text);
    }
    return m_scopes.size() == 1 ? quoteServerName(t.text) : quotedName(t.text);
}

/// A value compared as SQLite's NOCASE compares it (A-Z folded, nothing else).
QString Parser::nocaseOf(const Expr& e) const
{
    return QStringLiteral("jet.nocase(%1)").arg(castTo(e, u't'));
}

/// The value as a function parameter of the kind given wants it (see ServerFunction): SQLite
/// converts between texts and numbers by itself, PostgreSQL needs a cast.
QString Parser::castTo(const Expr& e, QChar parameter) const
{
    const QString value = valueOf(e);
    if (!server()) {
        return value;
    }
    if (parameter == u't' && e.kind != Expr::Text && e.kind != Expr::Date) {
        return QStringLiteral("(%1)::text").arg(value);
    }
    if (parameter == u'n' && e.kind == Expr::Text) {
        // As VBA reads a number from a text: "True" is -1, blanks around the digits do not count.
        return QStringLiteral("jet.tonumber(%1)").arg(value);
    }
    if (parameter == u'n' && e.kind != Expr::Number) {
        return QStringLiteral("(%1)::float8").arg(value);
    }
    return value;
}

QString Parser::serverComparison(const Expr& left, const QString& op, const Expr& right) const
{
    if (left.kind == Expr::Text || right.kind == Expr::Text) {
        return QStringLiteral("(%1 %2 %3)").arg(nocaseOf(left), op, nocaseOf(right));
    }
    return QStringLiteral("(%1 %2 %3)").arg(valueOf(left), op, valueOf(right));
}

/// Whether Jet accepts `pattern`. One it refuses (an unclosed bracket) is left to jet.like, which
/// refuses it as the file's like() does: as the statement runs, in the engine's words.
bool isValidPattern(const QString& pattern)
{
    try {
        likeRegex(pattern);
        return true;
    } catch (const SqlError&) {
        return false;
    }
}

/// A literal pattern becomes a regular expression here, once, instead of once per row on the
/// server; any other pattern (a column, a parameter) is converted by jet.like on the server.
Expr Parser::serverLike(const Expr& text, const Expr& pattern, bool negated) const
{
    QString literal;
    if (literalText(pattern.text, &literal) && isValidPattern(literal)) {
        // An E'' literal reads its backslashes the same whatever standard_conforming_strings says.
        const QString regex =
            likeRegex(literal).replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
        return makeCondition(QStringLiteral("(%1 %2 E'%3')")
                                 .arg(castTo(text, u't'), negated ? QStringLiteral("!~") : QStringLiteral("~"), regex));
    }
    return makeCondition(
        QStringLiteral("(%1jet.like(%2, %3))")
            .arg(negated ? QStringLiteral("NOT ") : QString(), castTo(text, u't'), castTo(pattern, u't')));
}

Expr Parser::inList(const Expr& left, bool negated)
{
    const QString no = negated ? QStringLiteral("NOT ") : QString();
    const bool nocase = server() && left.kind == Expr::Text;
    expectOp("(");
    QString list;
    if (isWord("SELECT")) {
        list = query(nullptr);
        if (nocase) {
            list = QStringLiteral("SELECT jet.nocase((jet_in_.v)::text) FROM (%1) AS jet_in_(v)").arg(list);
        }
    } else {
        QStringList values;
        do {
            const Expr value = expr();
            values.append(nocase ? nocaseOf(value) : valueOf(value));
        } while (acceptOp(","));
        list = values.join(QStringLiteral(", "));
    }
    expectOp(")");
    if (nocase) {
        return makeCondition(QStringLiteral("(%1 %2IN (%3))").arg(nocaseOf(left), no, list));
    }
    const QString collation = !server() && left.kind == Expr::Text ? QStringLiteral(" COLLATE NOCASE") : QString();
    return makeCondition(QStringLiteral("(%1%2 %3IN (%4))").arg(valueOf(left), collation, no, list));
}

/// Jet functions on the server: the schema jet's functions, PostgreSQL's own where they agree,
/// IIf as CASE, and the aggregates cast back to what SQLite answers (avg as float8, not numeric;
/// a sum of whole numbers as bigint, not numeric).
Expr Parser::serverFunctionCall(const Token& name, const QString& upper, const FunctionArguments& arguments) const
{
    const QList<Expr>& args = arguments.values;
    const auto value = [&](const QString& text, Expr::Kind kind, bool whole) {
        Expr e = makeValue(text, kind);
        e.isWhole = whole;
        return e;
    };
    if (upper == u"IIF" && args.size() == 3) {
        const bool text = args[1].kind != args[2].kind && (args[1].kind == Expr::Text || args[2].kind == Expr::Text);
        const QChar as = text ? u't' : u'a';
        return value(QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END")
                         .arg(conditionText(args[0]), castTo(args[1], as), castTo(args[2], as)),
                     args[1].kind == args[2].kind ? args[1].kind
                     : text                       ? Expr::Text
                                                  : Expr::Unknown,
                     args[1].isWhole && args[2].isWhole);
    }
    // SQLite's own ifnull and group_concat, which statements written for the file may use.
    if ((upper == u"NZ" || upper == u"IFNULL") && args.size() == 2) {
        const bool text = args[0].kind == Expr::Text || args[1].kind == Expr::Text;
        const QChar as = text ? u't' : u'a';
        return value(QStringLiteral("jet.nz(%1, %2)").arg(castTo(args[0], as), castTo(args[1], as)),
                     text ? Expr::Text : args[0].kind, args[0].isWhole && args[1].isWhole);
    }
    if (upper == u"CVAR" && args.size() == 1) {
        Expr same = args[0];
        same.text = u'(' + valueOf(same) + u')';
        same.isCondition = false;
        same.isColumn = false;
        return same;
    }
    if (upper == u"NZ" && args.size() == 1) {
        // Nz(x) is an empty text for Null, which counts as 0 among numbers.
        return args[0].kind == Expr::Number
                   ? value(QStringLiteral("jet.nz(%1, 0)").arg(valueOf(args[0])), Expr::Number, args[0].isWhole)
                   : value(QStringLiteral("jet.nz(%1, '')").arg(castTo(args[0], u't')), Expr::Text, false);
    }
    const QString inside = arguments.star ? QStringLiteral("*") : arguments.distinct;
    if (upper == u"GROUP_CONCAT" && (args.size() == 1 || args.size() == 2)) {
        return value(
            QStringLiteral("string_agg(%1%2, %3)")
                .arg(inside, castTo(args[0], u't'), args.size() == 2 ? castTo(args[1], u't') : QStringLiteral("','")),
            Expr::Text, false);
    }
    if ((upper == u"SUM" || upper == u"AVG") && args.size() == 1) {
        const bool whole = upper == u"SUM" && args[0].isWhole;
        return value(QStringLiteral("%1(%2%3)%4")
                         .arg(upper.toLower(), inside, valueOf(args[0]),
                              whole ? QStringLiteral("::bigint") : QStringLiteral("::float8")),
                     Expr::Number, whole);
    }
    const ServerFunction* function = serverFunction(upper);
    const FunctionMapping* mapping = renamedFunction(upper);
    const QString parameters = function ? serverParameters(*function, args.size()) : QString();
    QStringList texts;
    for (int i = 0; i < args.size(); ++i) {
        texts.append(castTo(args[i], i < parameters.size() ? parameters[i] : QChar(u'a')));
    }
    const QString called = function                   ? QLatin1String(function->server)
                           : name.type == Token::Word ? name.text
                                                      : quotedName(name.text);
    const bool firstDecides = (upper == u"MIN" || upper == u"MAX") && !args.isEmpty();
    return value(called + u'(' + (arguments.star ? inside : inside + texts.join(QStringLiteral(", "))) + u')',
                 firstDecides ? args.first().kind
                 : mapping    ? mapping->kind
                              : Expr::Unknown,
                 firstDecides ? args.first().isWhole : function && function->wholeNumber);
}

/// An ORDER BY term on the server: a text column in SQLite's NOCASE order, and Nulls where SQLite
/// puts them, first in ascending and last in descending order. `tie` (when asked for) receives the
/// column itself, which orders the texts NOCASE takes for one.
QString Parser::serverOrderTerm(const Expr& e, const QString& dir, QString* tie) const
{
    const QString after = dir + (dir == u" DESC" ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
    const QString term = valueOf(e);
    if (!e.isColumn || e.kind != Expr::Text) {
        return term + after;
    }
    if (tie) {
        *tie = (m_nocaseGroups.contains(term) ? QStringLiteral("min(%1)").arg(term) : term) + after;
    }
    return QStringLiteral("jet.nocase(%1)").arg(term) + after;
}

/// A GROUP BY term on the server: a text column groups as NOCASE does.
QString Parser::serverGroupTerm(const Expr& e)
{
    if (!e.isColumn || e.kind != Expr::Text) {
        return valueOf(e);
    }
    m_nocaseGroups.append(e.text);
    return QStringLiteral("jet.nocase(%1)").arg(e.text);
}

/// SELECT DISTINCT over text columns on the server: "abc" and "ABC" are one row, as under NOCASE,
/// which DISTINCT cannot do; GROUP BY can.
void Parser::distinctAsGroups(const SelectList& list, SelectPredicate* predicate, SelectClauses* clauses)
{
    if (!list.textColumns.contains(true) || list.values.contains(QString())) {
        return;
    }
    QStringList groups;
    for (int i = 0; i < list.values.size(); ++i) {
        if (list.textColumns[i]) {
            m_nocaseGroups.append(list.values[i]);
            groups.append(QStringLiteral("jet.nocase(%1)").arg(list.values[i]));
        } else {
            groups.append(list.values[i]);
        }
    }
    clauses->groupBy = groups.join(QStringLiteral(", "));
    predicate->distinct.clear();
}

/// A text column grouped as NOCASE groups may hold "abc" and "ABC" in one group: the group shows
/// one of them, as SQLite does.
void Parser::groupedTextAsOneValue(SelectList* list) const
{
    for (int i = 0; i < list->values.size(); ++i) {
        if (list->textColumns[i] && m_nocaseGroups.contains(list->values[i])) {
            list->items[i] = QStringLiteral("min(%1) AS %2").arg(list->values[i], list->titles[i]);
        }
    }
}

/// PostgreSQL 15 wants a name for every subquery in FROM.
QString Parser::subqueryAlias()
{
    return server() ? QStringLiteral(" AS jet_sub_%1").arg(++m_subqueries) : QString();
}
} // namespace

Translation translate(const QString& jetSql, const SchemaInfo& schema, Dialect dialect)
{
    Translation result;
    Parser parser(jetSql, schema, result, dialect);
    parser.statement();
    return result;
}

QString translateCondition(const QString& jetCondition, const SchemaInfo& schema, const QString& table, Dialect dialect)
{
    Translation scratch;
    Parser parser(jetCondition, schema, scratch, dialect);
    return parser.condition(table);
}

} // namespace jet
