#pragma once

#include <QString>

namespace jet {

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
