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
    Transliterator()
    {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        m_translit.reset(
            icu::Transliterator::createInstance("Han-Latin/Names; Latin-ASCII", UTRANS_FORWARD, parseError, status));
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

QString transliterate(const QString& text)
{
    // Making the transliterator parses its rules (milliseconds); one per thread is kept.
    thread_local const Transliterator translit;
    return translit.latin(text);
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

QString condition(const QString& text, const QString& prefix)
{
    // Letters only: the text needs no quoting. Keys hold only a-z, 0-9 and spaces, so "begins with
    // zw" is the range from "zw" to "zw{", which the key's index answers without a function per row.
    const QString lower = text.toLower();
    return QStringLiteral("((%1nameinitials >= '%2' AND %1nameinitials < '%2{') OR "
                          "(%1namespell >= '%2' AND %1namespell < '%2{'))")
        .arg(prefix, lower);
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
