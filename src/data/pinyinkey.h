#pragma once

#include <QString>
#include <QStringView>

namespace engine {
class Database;
class Dataset;
} // namespace engine

/// The pinyin key of a name, by which name lists sort and names are found by their letters: the
/// reading of each character without tones, lower case, one space between syllables ("zhang wei"),
/// surnames read as surnames (曾 zeng, 单 shan, 朴 piao). Latin letters stay as they are, in lower
/// case, so that Latin names sort among the keys without regard to case.
namespace pinyinkey {

struct Key
{
    QString full;     ///< "zhang wei", the sort key
    QString initials; ///< "zw"
    QString spelled;  ///< "zhangwei"
};

Key keyOf(QStringView name);

/// A search text that is matched by pinyin: Latin letters only (and not empty).
bool isPinyinText(const QString& text);

/// The Jet condition on the rows of `table` (person or addrbook) whose name's pinyin initials or
/// full pinyin begin with a pinyin text, without regard to case. Only for a text isPinyinText
/// accepts.
QString condition(const QString& text, const QString& table);

/// The tables whose `name` has a key: person and addrbook. Their key columns are `namekey`,
/// `nameinitials` and `namespell`.
bool hasKey(const QString& table);

/// Before a row of person or addrbook is stored: its key follows its name (only when the name is
/// new or changed, and only where the dataset has the key columns).
void stamp(engine::Dataset& row);

/// Fills the key of every row of person and addrbook whose key is missing (written by a program
/// that does not know it, or before the key column existed), in one transaction.
void fillMissing(engine::Database& db);

} // namespace pinyinkey
