#pragma once

#include <QString>

#include <vector>

namespace jet {

/// The escape of a pattern without one.
constexpr char32_t NoEscape = 0xFFFFFFFF;

struct LikeAtom;

/// A Jet LIKE pattern read once and matched against many texts: a scan with like() matches the
/// same pattern against every row. Throws SqlError as likeMatch does.
class LikePattern
{
public:
    explicit LikePattern(const QString& pattern, char32_t escape = NoEscape);
    ~LikePattern();
    LikePattern(const LikePattern&) = delete;
    LikePattern& operator=(const LikePattern&) = delete;

    bool matches(const QString& text) const;
    /// The text as SQLite hands it over.
    bool matchesUtf8(const char* text, size_t bytes) const;
    char32_t escape() const { return m_escape; }

private:
    std::vector<LikeAtom> m_atoms;
    char32_t m_escape;
};

/// Jet's LIKE: `*` any run of characters, `?` one character, `#` one digit, `[list]` one character
/// of a list with ranges (`[a-z]`, `[!a-z]` for the complement), `[]` an empty string; `%` and `_` are
/// ordinary characters. The whole text must match; letter case is ignored. Characters are code
/// points, so a surname outside the Basic Multilingual Plane is one character.
/// Throws SqlError ("Invalid pattern string.") for an unclosed `[` or a descending range.
bool likeMatch(const QString& pattern, const QString& text);

/// Whether a pattern is one Jet's LIKE accepts: every `[` closed, every range ascending.
bool isValidLikePattern(const QString& pattern);

/// As likeMatch; a character preceded by `escape` stands for itself (SQLite's LIKE ... ESCAPE form).
bool likeMatch(const QString& pattern, const QString& text, char32_t escape);

/// A pattern as an anchored regular expression of PostgreSQL (ARE, matched with `~`) that matches
/// exactly the texts likeMatch does: every character stands for itself and for each character
/// that folds to the same one, written out, so the server's locale has no say. Throws SqlError
/// as likeMatch does.
QString likeRegex(const QString& pattern);

/// The bounds of a range that holds every text a pattern can match, for an index to seek to:
/// texts from `low` (inclusive) up to `high` (exclusive), compared with SQLite's NOCASE
/// collation. `low` is the pattern's literal beginning, cut before the first wild card and
/// before the first character whose case folding NOCASE does not share (a letter outside ASCII,
/// or k, s and i, which Unicode letters outside ASCII fold to); `high` follows it in code point
/// order. Both are empty when the pattern has no such beginning; `high` alone is empty when
/// nothing follows `low` (it ends in the highest code point).
struct LikeRange
{
    QString low;
    QString high;
};
LikeRange likePrefixRange(const QString& pattern);

} // namespace jet
