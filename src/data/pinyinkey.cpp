#include "data/pinyinkey.h"

#include "data/engine/database.h"
#include "data/engine/dataset.h"

#include <QHash>
#include <QRegularExpression>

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

    QString latin(const QString& text) const
    {
        if (!m_translit) {
            return text;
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
/// are kept once read.
class Readings
{
public:
    QString latin(const QString& name)
    {
        bool surrogates = false;
        for (const QChar c : name) {
            surrogates = surrogates || c.isSurrogate();
        }
        if (surrogates) {
            return m_names.latin(name); // rare characters outside the basic plane: read as a whole
        }
        QString result = remembered(m_heads, m_names, name.left(2));
        for (qsizetype i = 2; i < name.size(); ++i) {
            const QChar c = name[i];
            if (c.script() == QChar::Script_Han) {
                result += u' ' + remembered(m_characters, m_plain, QString(c)) + u' ';
            } else {
                result += c;
            }
        }
        return result;
    }

private:
    static QString remembered(QHash<QString, QString>& cache, const Transliterator& translit, const QString& text)
    {
        auto found = cache.constFind(text);
        if (found == cache.cend()) {
            found = cache.insert(text, translit.latin(text));
        }
        return *found;
    }

    Transliterator m_names{"Han-Latin/Names; Latin-ASCII"};
    Transliterator m_plain{"Han-Latin; Latin-ASCII"};
    QHash<QString, QString> m_heads;
    QHash<QString, QString> m_characters;
};

QString transliterate(const QString& text)
{
    // Making the transliterators parses their rules (milliseconds); one set per thread is kept.
    thread_local Readings readings;
    return readings.latin(text);
}

} // namespace

Key keyOf(const QString& name)
{
    const QString trimmed = name.trimmed();
    QString latin;
    const auto fixed = trimmed.isEmpty() ? surnameReadings().cend() : surnameReadings().constFind(trimmed.front());
    if (fixed != surnameReadings().cend()) {
        latin = *fixed + u' ' + transliterate(trimmed.mid(1));
    } else {
        latin = transliterate(trimmed);
    }
    static const QRegularExpression separators(QStringLiteral("[^a-z0-9]+"));
    const QStringList syllables = latin.toLower().split(separators, Qt::SkipEmptyParts);
    Key key;
    key.full = syllables.join(u' ');
    key.spelled = syllables.join(QString());
    for (const QString& syllable : syllables) {
        key.initials += syllable.front();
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
