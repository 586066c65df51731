#include "data/engine/jetlike.h"

#include "data/engine/jetsql.h"

#include <QChar>
#include <QList>
#include <QMultiHash>

#include <algorithm>

#include <vector>

namespace jet {

/// One element of a compiled pattern; every element except AnyRun consumes exactly one character.
struct LikeAtom
{
    enum Kind
    {
        AnyRun,
        One,
        Digit,
        Literal,
        Set
    };
    LikeAtom(Kind k, char32_t c = 0) : kind(k), ch(c) {}
    Kind kind;
    char32_t ch;                                       // Literal, folded
    bool negated = false;                              // Set
    std::vector<std::pair<char32_t, char32_t>> ranges; // Set, folded, single characters as (c, c)
};

namespace {

using Atom = LikeAtom;

char32_t fold(char32_t c)
{
    return QChar::toCaseFolded(c);
}

[[noreturn]] void invalidPattern()
{
    throw SqlError(QStringLiteral("Invalid pattern string."));
}

std::vector<Atom> compile(const QList<uint>& p, char32_t escape)
{
    std::vector<Atom> atoms;
    const int n = int(p.size());
    for (int i = 0; i < n; ++i) {
        const char32_t c = p[i];
        if (c == escape && i + 1 < n) {
            atoms.push_back(Atom(Atom::Literal, fold(p[++i])));
        } else if (c == U'*') {
            if (atoms.empty() || atoms.back().kind != Atom::AnyRun) {
                atoms.push_back(Atom(Atom::AnyRun));
            }
        } else if (c == U'?') {
            atoms.push_back(Atom(Atom::One));
        } else if (c == U'#') {
            atoms.push_back(Atom(Atom::Digit));
        } else if (c == U'[') {
            int j = i + 1;
            while (j < n && p[j] != U']') {
                ++j;
            }
            if (j >= n) {
                invalidPattern();
            }
            // [] stands for the empty string: it consumes nothing.
            if (j == i + 1) {
                i = j;
                continue;
            }
            Atom set(Atom::Set);
            int k = i + 1;
            if (p[k] == U'!' && j > k + 1) {
                set.negated = true;
                ++k;
            }
            while (k < j) {
                const char32_t from = p[k];
                // A hyphen first or last in the list is literal.
                if (k + 2 < j && p[k + 1] == U'-') {
                    const char32_t lo = fold(from);
                    const char32_t hi = fold(p[k + 2]);
                    if (hi < lo) {
                        invalidPattern();
                    }
                    set.ranges.emplace_back(lo, hi);
                    k += 3;
                } else {
                    set.ranges.emplace_back(fold(from), fold(from));
                    ++k;
                }
            }
            atoms.push_back(std::move(set));
            i = j;
        } else {
            atoms.push_back(Atom(Atom::Literal, fold(c)));
        }
    }
    return atoms;
}

bool matchesOne(const Atom& atom, char32_t original)
{
    const char32_t c = fold(original);
    switch (atom.kind) {
    case Atom::One:
        return true;
    case Atom::Digit:
        return original >= U'0' && original <= U'9';
    case Atom::Literal:
        return atom.ch == c;
    case Atom::Set: {
        bool inSet = false;
        for (const auto& [lo, hi] : atom.ranges) {
            if (c >= lo && c <= hi) {
                inSet = true;
                break;
            }
        }
        return inSet != atom.negated;
    }
    case Atom::AnyRun:
        break;
    }
    return false;
}

bool match(const std::vector<Atom>& atoms, const char32_t* t, size_t n)
{
    size_t ti = 0;
    size_t ai = 0;
    // Classic wildcard matching with one backtrack point: the last AnyRun seen and the text
    // position it was tried at. Every other atom takes exactly one character, so this is complete.
    size_t starAtom = SIZE_MAX;
    size_t starText = 0;
    while (ti < n) {
        if (ai < atoms.size() && atoms[ai].kind == Atom::AnyRun) {
            starAtom = ai++;
            starText = ti;
        } else if (ai < atoms.size() && matchesOne(atoms[ai], t[ti])) {
            ++ai;
            ++ti;
        } else if (starAtom != SIZE_MAX) {
            ai = starAtom + 1;
            ti = ++starText;
        } else {
            return false;
        }
    }
    while (ai < atoms.size() && atoms[ai].kind == Atom::AnyRun) {
        ++ai;
    }
    return ai == atoms.size();
}

} // namespace

bool isValidLikePattern(const QString& pattern)
{
    try {
        compile(pattern.toUcs4(), NoEscape);
        return true;
    } catch (const SqlError&) {
        return false;
    }
}

bool likeMatch(const QString& pattern, const QString& text)
{
    return LikePattern(pattern).matches(text);
}

bool likeMatch(const QString& pattern, const QString& text, char32_t escape)
{
    return LikePattern(pattern, escape).matches(text);
}

LikePattern::LikePattern(const QString& pattern, char32_t escape)
    : m_atoms(compile(pattern.toUcs4(), escape)), m_escape(escape)
{
}

LikePattern::~LikePattern() = default;

bool LikePattern::matches(const QString& text) const
{
    const QList<uint> codes = text.toUcs4();
    const std::vector<char32_t> points(codes.begin(), codes.end());
    return match(m_atoms, points.data(), points.size());
}

bool LikePattern::matchesUtf8(const char* text, size_t bytes) const
{
    // Decoded into a buffer kept between calls: a scan calls this once per row.
    thread_local std::vector<char32_t> points;
    points.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const auto continuation = [&](size_t i) { return i < bytes && (s[i] & 0xC0) == 0x80; };
    for (size_t i = 0; i < bytes;) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            points.push_back(b);
            i += 1;
        } else if ((b & 0xE0) == 0xC0 && continuation(i + 1)) {
            points.push_back(char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F));
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && continuation(i + 1) && continuation(i + 2)) {
            points.push_back(char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F));
            i += 3;
        } else if ((b & 0xF8) == 0xF0 && continuation(i + 1) && continuation(i + 2) && continuation(i + 3)) {
            points.push_back(char32_t(b & 0x07) << 18 | char32_t(s[i + 1] & 0x3F) << 12 |
                             char32_t(s[i + 2] & 0x3F) << 6 | (s[i + 3] & 0x3F));
            i += 4;
        } else {
            points.push_back(0xFFFD); // as QString reads a broken sequence
            i += 1;
        }
    }
    return match(m_atoms, points.data(), points.size());
}

namespace {

/// The characters that fold to another one, by what they fold to ('k' <- 'K', U+212A KELVIN SIGN).
const QMultiHash<char32_t, char32_t>& foldedFrom()
{
    static const QMultiHash<char32_t, char32_t> table = [] {
        QMultiHash<char32_t, char32_t> t;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            const char32_t f = fold(c);
            if (f != c) {
                t.insert(f, c);
            }
        }
        return t;
    }();
    return table;
}

void appendRegexChar(QString* out, char32_t c, bool inBracket)
{
    static const QString outside = QStringLiteral("\\^$.|?*+()[]{}");
    static const QString inside = QStringLiteral("\\^-[]");
    if (c < 0x80 && (inBracket ? inside : outside).contains(QChar(char16_t(c)))) {
        out->append(u'\\');
    }
    out->append(QString::fromUcs4(&c, 1));
}

/// The bracket contents for the code points from lo to hi whose folding lies in [lo, hi] too, and
/// for every other character folding into the range.
void appendRegexRange(QString* out, char32_t lo, char32_t hi)
{
    std::vector<char32_t> excluded;
    for (auto it = foldedFrom().cbegin(); it != foldedFrom().cend(); ++it) {
        const bool originalInRange = it.value() >= lo && it.value() <= hi;
        const bool foldInRange = it.key() >= lo && it.key() <= hi;
        if (foldInRange && !originalInRange) {
            appendRegexChar(out, it.value(), true);
        } else if (originalInRange && !foldInRange) {
            excluded.push_back(it.value());
        }
    }
    std::sort(excluded.begin(), excluded.end());
    char32_t from = lo;
    for (const char32_t x : excluded) {
        if (x > from) {
            appendRegexChar(out, from, true);
            out->append(u'-');
            appendRegexChar(out, x - 1, true);
        }
        from = x + 1;
    }
    if (from <= hi) {
        appendRegexChar(out, from, true);
        out->append(u'-');
        appendRegexChar(out, hi, true);
    }
}

void appendRegexAtom(QString* out, const Atom& atom)
{
    switch (atom.kind) {
    case Atom::AnyRun:
        out->append(QStringLiteral(".*"));
        break;
    case Atom::One:
        out->append(u'.');
        break;
    case Atom::Digit:
        out->append(QStringLiteral("[0-9]"));
        break;
    case Atom::Literal: {
        const QList<char32_t> others = foldedFrom().values(atom.ch);
        if (others.isEmpty()) {
            appendRegexChar(out, atom.ch, false);
            break;
        }
        out->append(u'[');
        appendRegexChar(out, atom.ch, true);
        for (const char32_t c : others) {
            appendRegexChar(out, c, true);
        }
        out->append(u']');
        break;
    }
    case Atom::Set:
        out->append(atom.negated ? QStringLiteral("[^") : QStringLiteral("["));
        for (const auto& [lo, hi] : atom.ranges) {
            appendRegexRange(out, lo, hi);
        }
        out->append(u']');
        break;
    }
}

} // namespace

QString likeRegex(const QString& pattern)
{
    QString regex = QStringLiteral("^");
    for (const Atom& atom : compile(pattern.toUcs4(), NoEscape)) {
        appendRegexAtom(&regex, atom);
    }
    return regex + u'$';
}

namespace {

/// Whether NOCASE compares the character as Jet's LIKE matches it: one with no case at all, or
/// an ASCII letter no character outside ASCII folds to.
bool sameUnderNocase(char32_t c)
{
    if (c < 0x80) {
        const char32_t lower = c >= u'A' && c <= u'Z' ? c + 32 : c;
        return lower != u'k' && lower != u's' && lower != u'i';
    }
    return QChar::toCaseFolded(c) == c && QChar::toUpper(c) == c && QChar::toLower(c) == c &&
           QChar::category(c) != QChar::Mark_NonSpacing;
}

} // namespace

LikeRange likePrefixRange(const QString& pattern)
{
    std::vector<char32_t> prefix;
    const QList<uint> chars = pattern.toUcs4();
    for (qsizetype i = 0; i < chars.size(); ++i) {
        char32_t c = chars[i];
        if (c == u'[') {
            // A group of one ordinary character is that character ("[*]", "[#]").
            if (i + 2 < chars.size() && chars[i + 2] == u']' && chars[i + 1] != u'!' && chars[i + 1] != u']') {
                c = chars[i + 1];
                i += 2;
            } else {
                break;
            }
        } else if (c == u'*' || c == u'?' || c == u'#') {
            break;
        }
        if (!sameUnderNocase(c)) {
            break;
        }
        // NOCASE compares ASCII letters as lower case: the bounds are written that way.
        prefix.push_back(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
    LikeRange range;
    if (prefix.empty()) {
        return range;
    }
    range.low = QString::fromUcs4(prefix.data(), qsizetype(prefix.size()));
    // The least text above every text that begins with the prefix: its last character raised by
    // one (surrogates are no characters); a last character at the highest code point is dropped.
    while (!prefix.empty() && prefix.back() >= 0x10FFFF) {
        prefix.pop_back();
    }
    if (!prefix.empty()) {
        prefix.back() = prefix.back() == 0xD7FF ? 0xE000 : prefix.back() + 1;
        range.high = QString::fromUcs4(prefix.data(), qsizetype(prefix.size()));
    }
    return range;
}

} // namespace jet
