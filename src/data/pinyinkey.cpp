#include "data/pinyinkey.h"

#include "data/engine/database.h"
#include "data/engine/dataset.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace pinyinkey {

namespace {

/// Where the transliterator's surname reading is wrong: the first character of a name read as a
/// surname (朴 is Korean Piao, never the tree pu).
const QHash<QChar, QString>& surnameReadings()
{
    static const QHash<QChar, QString> readings{
        {QChar(0x6734), QStringLiteral("piao")}, // 朴
    };
    return readings;
}

class Transliterator
{
public:
    explicit Transliterator(const char* id)
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        m_translit.reset(icu::Transliterator::createInstance(id, UTRANS_FORWARD, parseError, status));
        if (U_FAILURE(status)) {
            m_translit.reset();
        }
    }

    QString latin(QStringView text) const
    {
        if (!m_translit) {
            return text.toString();
        }
        icu::UnicodeString s(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
        m_translit->transliterate(s);
        return QString(reinterpret_cast<const QChar*>(s.getBuffer()), s.length());
    }

private:
    std::unique_ptr<icu::Transliterator> m_translit;
};

/// The transliteration of names, remembered: ICU takes some 70 microseconds a name, too slow for
/// the keys of a hundred thousand persons. A name's first two characters (a surname, or a compound
/// one such as 尉迟) are read together as a name's beginning, every later Han character alone; both
/// are kept once read, by their UTF-16 code units, so that a name read again costs two look-ups.
class Readings
{
public:
    /// Appends the Latin reading of `name` to `latin`.
    void appendLatin(QStringView name, QString& latin)
    {
        const bool surrogates = std::any_of(name.begin(), name.end(), [](QChar c) { return c.isSurrogate(); });
        if (surrogates) {
            latin += m_names.latin(name); // rare characters outside the basic plane: read as a whole
            return;
        }
        const QStringView head = name.left(2);
        latin += remembered(m_heads, headKey(head), m_names, head);
        for (qsizetype i = 2; i < name.size(); ++i) {
            const QChar c = name[i];
            if (c.script() == QChar::Script_Han) {
                latin += u' ';
                latin += remembered(m_characters, c.unicode(), m_plain, name.sliced(i, 1));
                latin += u' ';
            } else {
                latin += c;
            }
        }
    }

private:
    /// A name's beginning of up to two characters as a number: its length and its code units.
    static quint64 headKey(QStringView head)
    {
        quint64 key = quint64(head.size()) << 32;
        for (qsizetype i = 0; i < head.size(); ++i) {
            key |= quint64(head[i].unicode()) << (16 * (1 - i));
        }
        return key;
    }

    template <typename Key>
    static const QString& remembered(QHash<Key, QString>& cache, Key key, const Transliterator& translit,
                                     QStringView text)
    {
        auto found = cache.find(key);
        if (found == cache.end()) {
            found = cache.insert(key, translit.latin(text));
        }
        return *found;
    }

    Transliterator m_names{"Han-Latin/Names; Latin-ASCII"};
    Transliterator m_plain{"Han-Latin; Latin-ASCII"};
    QHash<quint64, QString> m_heads;
    QHash<char16_t, QString> m_characters;
};

void appendTransliterated(QStringView text, QString& latin)
{
    // Making the transliterators parses their rules (milliseconds); one set per thread is kept.
    thread_local Readings readings;
    readings.appendLatin(text, latin);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

Key keyOf(QStringView name)
{
    const QStringView trimmed = name.trimmed();
    QString latin;
    latin.reserve(4 * trimmed.size() + 8);
    const auto fixed = trimmed.isEmpty() ? surnameReadings().cend() : surnameReadings().constFind(trimmed.front());
    if (fixed != surnameReadings().cend()) {
        latin += *fixed;
        latin += u' ';
        appendTransliterated(trimmed.sliced(1), latin);
    } else {
        appendTransliterated(trimmed, latin);
    }
    // Beyond ASCII a character may lower to more than one (or to an ASCII letter): Qt's rules then.
    const bool ascii = isAscii(latin);
    if (!ascii) {
        latin = std::move(latin).toLower();
    }
    // The syllables are the runs of a-z and 0-9; everything between them only separates them.
    Key key;
    bool inSyllable = false;
    for (const QChar c : std::as_const(latin)) {
        char16_t unit = c.unicode();
        if (ascii && unit >= u'A' && unit <= u'Z') {
            unit = char16_t(unit - u'A' + u'a');
        }
        if ((unit >= u'a' && unit <= u'z') || (unit >= u'0' && unit <= u'9')) {
            if (!inSyllable) {
                if (!key.full.isEmpty()) {
                    key.full += u' ';
                }
                key.initials += QChar(unit);
                inSyllable = true;
            }
            key.full += QChar(unit);
            key.spelled += QChar(unit);
        } else {
            inSyllable = false;
        }
    }
    return key;
}

bool isPinyinText(const QString& text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar c : text) {
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
            return false;
        }
    }
    return true;
}

QString condition(const QString& text, const QString& table)
{
    // Letters only: the text needs no quoting. Keys hold only a-z, 0-9 and spaces, so "begins with
    // zw" is the range from "zw" to "zw{", which an index of the key answers. The rows are chosen
    // by rowid, so that SQLite takes the key indexes and not the index of another condition beside
    // this one (the status, which holds nearly every person).
    const QString lower = text.toLower();
    return QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE nameinitials >= '%2' AND nameinitials < '%2{' "
                          "UNION SELECT rowid FROM %1 WHERE namespell >= '%2' AND namespell < '%2{')")
        .arg(table, lower);
}

bool hasKey(const QString& table)
{
    return table.compare(QLatin1String("person"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("addrbook"), Qt::CaseInsensitive) == 0;
}

void stamp(engine::Dataset& row)
{
    const QString keyField = QStringLiteral("namekey");
    if (!row.hasField(keyField) || !row.hasField(QStringLiteral("name"))) {
        return;
    }
    const engine::Field name = row.field(QStringLiteral("name"));
    const QString text = name.asString();
    if (!row.field(keyField).asString().isEmpty() && engine::fieldText(name.oldValue(), name.kind()) == text) {
        return;
    }
    const Key key = keyOf(text);
    row.field(keyField).setAsString(key.full);
    row.field(QStringLiteral("nameinitials")).setAsString(key.initials);
    row.field(QStringLiteral("namespell")).setAsString(key.spelled);
}

void fillMissing(engine::Database& db)
{
    engine::Transaction transaction(db);
    for (const QString& table : {QStringLiteral("person"), QStringLiteral("addrbook")}) {
        const QList<QVariantList> rows =
            db.selectRows(QStringLiteral("SELECT rowid, name FROM %1 WHERE namekey IS NULL").arg(table));
        for (const QVariantList& row : rows) {
            const Key key = keyOf(row.value(1).toString());
            db.execute(QStringLiteral("UPDATE %1 SET namekey = ?1, nameinitials = ?2, namespell = ?3 WHERE rowid = ?4")
                           .arg(table),
                       {key.full, key.initials, key.spelled, row.value(0)});
        }
    }
    transaction.commit();
}

} // namespace pinyinkey
