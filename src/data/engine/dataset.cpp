#include "data/engine/dataset.h"

#include "data/engine/jetsql.h"
#include "data/engine/statement.h"
#include "data/engine/valuecheck.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine {

namespace {

constexpr int pageSize = 256;
constexpr int cacheLimit = 4096;
// Keys read when a dataset opens: about one screen of a list at its window's size, read without a
// sort. No more: under a condition few rows meet (a search), every key beyond the screen costs a
// scan of rows that fail it before the first row can be painted. A taller view asks for the rest
// of its screen itself (fetchMore while its last row read is visible).
constexpr int firstKeys = 24;
// Keys read by each further step (a scroll beyond what is read).
constexpr int stepKeys = 4096;

FieldKind kindOf(jet::ColumnKind kind)
{
    switch (kind) {
    case jet::ColumnKind::Text:
        return FieldKind::Text;
    case jet::ColumnKind::Integer:
        return FieldKind::Integer;
    case jet::ColumnKind::Real:
        return FieldKind::Float;
    case jet::ColumnKind::Date:
        return FieldKind::Date;
    case jet::ColumnKind::DateTime:
        return FieldKind::DateTime;
    case jet::ColumnKind::Boolean:
        return FieldKind::Boolean;
    case jet::ColumnKind::Blob:
        return FieldKind::Blob;
    }
    return FieldKind::Text;
}

FieldKind kindOfValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return FieldKind::Integer;
    case QMetaType::Double:
        return FieldKind::Float;
    case QMetaType::QByteArray:
        return FieldKind::Blob;
    default:
        return FieldKind::Text;
    }
}

/// The statement that reads the rows of `keys` keys (`columns`, the first being rowid). On the
/// server the keys are one array parameter, `rowid = ANY(?1)`: one prepared statement serves
/// pages of any length and the server plans one index probe a key. In the file they are one
/// parameter each, which SQLite reads as fast and which its IN needs.
QString pageSelect(const QString& columns, const QString& table, bool server, int keys)
{
    if (server) {
        return QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ANY(?1::bigint[])").arg(columns, table);
    }
    QStringList marks;
    for (int i = 1; i <= keys; ++i) {
        marks << QStringLiteral("?%1").arg(i);
    }
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (%3)").arg(columns, table, marks.join(u','));
}

/// Binds `count` keys from `first` to a statement of pageSelect.
void bindPage(Statement& stmt, bool server, const std::vector<qint64>& keys, size_t first, size_t count)
{
    if (!server) {
        for (size_t i = 0; i < count; ++i) {
            stmt.bind(int(i) + 1, keys[first + i]);
        }
        return;
    }
    // The array's text form, {1,2,3}: whole numbers need no quoting.
    QByteArray array;
    array.reserve(qsizetype(count) * 8 + 2);
    array += '{';
    for (size_t i = 0; i < count; ++i) {
        if (i) {
            array += ',';
        }
        array += QByteArray::number(keys[first + i]);
    }
    array += '}';
    stmt.bind(1, QString::fromLatin1(array));
}

QString quoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

/// What a page reads of a picture column: whether a picture is stored, not the picture. A person
/// without a photo then costs no statement of his own; SQLite's typeof() looks at the value's type
/// without reading its bytes.
QString picturePresence(const QString& column, bool server)
{
    return server ? QStringLiteral("(%1 IS NOT NULL)").arg(quoteName(column))
                  : QStringLiteral("(typeof(%1) <> 'null')").arg(quoteName(column));
}

/// A place of a cached row that says no picture is stored.
bool saysNoPicture(const QVariant& presence)
{
    return !presence.isNull() && presence.toLongLong() == 0;
}

/// Splits a translated ORDER BY list at its top-level commas into terms and their directions.
/// False when a term is one the keyset cannot continue after: a column position, or NULLS
/// FIRST/LAST, which moves NULLs away from where the continuation expects them.
bool splitOrderTerms(const QString& orderBy, QStringList* terms, std::vector<bool>* descending)
{
    QStringList pieces;
    int depth = 0;
    QChar quote;
    int start = 0;
    for (int i = 0; i < orderBy.size(); ++i) {
        const QChar c = orderBy[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == u'\'' || c == u'"' || c == u'`') {
            quote = c;
        } else if (c == u'[') {
            quote = u']';
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            pieces << orderBy.mid(start, i - start);
            start = i + 1;
        }
    }
    if (!orderBy.trimmed().isEmpty()) {
        pieces << orderBy.mid(start);
    }
    bool continuable = true;
    for (QString piece : std::as_const(pieces)) {
        piece = piece.trimmed();
        bool desc = false;
        QString upper = piece.toUpper();
        // The server's order names where NULLs go, as SQLite puts them by itself. The steps
        // continue from the last key the way SQLite orders (NULLs first going up, last going
        // down): a term that puts them elsewhere is read whole.
        QString nullsAt;
        for (const QLatin1String nulls : {QLatin1String(" NULLS FIRST"), QLatin1String(" NULLS LAST")}) {
            if (upper.endsWith(nulls)) {
                piece.chop(nulls.size());
                upper.chop(nulls.size());
                nullsAt = nulls;
            }
        }
        if (upper.endsWith(QLatin1String(" DESC"))) {
            desc = true;
            piece.chop(5);
        } else if (upper.endsWith(QLatin1String(" ASC"))) {
            piece.chop(4);
        }
        if (!nullsAt.isEmpty() && nullsAt != (desc ? QLatin1String(" NULLS LAST") : QLatin1String(" NULLS FIRST"))) {
            continuable = false;
        }
        piece = piece.trimmed();
        bool number = false;
        piece.toInt(&number);
        if (number || upper.contains(QLatin1String("NULLS "))) {
            continuable = false;
        }
        *terms << piece;
        descending->push_back(desc);
    }
    return continuable;
}

/// A condition with the values of its `?` marks, in the order the marks appear. The order terms
/// stand in it as `\x01` and their number, so that the only `?` in its text are its own until
/// writeCondition() numbers them.
struct BoundCondition
{
    QString text;
    QVariantList values;
};

BoundCondition both(const BoundCondition& a, const BoundCondition& b)
{
    return {u'(' + a.text + QStringLiteral(" AND ") + b.text + u')', a.values + b.values};
}

BoundCondition either(const QList<BoundCondition>& parts)
{
    if (parts.size() == 1) {
        return parts.front();
    }
    BoundCondition result;
    QStringList texts;
    for (const BoundCondition& part : parts) {
        texts << part.text;
        result.values += part.values;
    }
    result.text = u'(' + texts.join(QStringLiteral(" OR ")) + u')';
    return result;
}

/// The condition's text with its marks numbered from `firstNumber` on and the terms written out.
QString writeCondition(const QString& text, int firstNumber, const std::function<QString(int)>& expression)
{
    QString out;
    int number = firstNumber;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'?') {
            out += u'?' + QString::number(number++);
        } else if (text[i] == u'\x01') {
            int end = i + 1;
            while (end < text.size() && text[end].isDigit()) {
                ++end;
            }
            out += expression(text.mid(i + 1, end - i - 1).toInt());
            i = end - 1;
        } else {
            out += text[i];
        }
    }
    return out;
}

[[noreturn]] void notEditing()
{
    throw DbError(QStringLiteral("数据集不在编辑或插入状态"));
}

/// Reads ISO date and date-time texts (also with one-digit month or day and with '/' or 'T').
int digits(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') {
            return -1;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

bool parseIsoDateTime(const QString& raw, QDate* date, QTime* time)
{
    // The stored forms "yyyy-MM-dd" and "yyyy-MM-dd HH:mm:ss" first, without the format parser.
    if ((raw.size() == 10 || raw.size() == 19) && raw[4] == u'-' && raw[7] == u'-') {
        const QDate d(digits(raw, 0, 4), digits(raw, 5, 2), digits(raw, 8, 2));
        if (d.isValid() && raw.size() == 10) {
            *date = d;
            *time = QTime(0, 0);
            return true;
        }
        if (d.isValid() && raw[10] == u' ' && raw[13] == u':' && raw[16] == u':') {
            const QTime t(digits(raw, 11, 2), digits(raw, 14, 2), digits(raw, 17, 2));
            if (t.isValid()) {
                *date = d;
                *time = t;
                return true;
            }
        }
    }
    QString text = raw.trimmed();
    text.replace(u'/', u'-').replace(u'T', u' ');
    const QString datePart = text.section(u' ', 0, 0);
    const QString timePart = text.section(u' ', 1).trimmed();
    const QDate d = QDate::fromString(datePart, QStringLiteral("yyyy-M-d"));
    QTime t(0, 0);
    if (!timePart.isEmpty()) {
        t = QTime::fromString(timePart, QStringLiteral("H:m:s"));
        if (!t.isValid()) {
            t = QTime::fromString(timePart, QStringLiteral("H:m"));
        }
        if (!t.isValid()) {
            t = QTime::fromString(timePart, QStringLiteral("H:m:s.zzz"));
        }
    }
    if (!d.isValid() || !t.isValid()) {
        return false;
    }
    *date = d;
    *time = t;
    return true;
}

namespace {

QDateTime parseDateTime(const QString& raw, bool* ok)
{
    QDate date;
    QTime time;
    *ok = parseIsoDateTime(raw, &date, &time);
    return *ok ? QDateTime(date, time) : QDateTime();
}

/// The stored text of a date: "yyyy-MM-dd", with the time when there is one.
QString isoText(const QDate& date, const QTime& time, FieldKind kind)
{
    if (time == QTime(0, 0) && kind != FieldKind::DateTime) {
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
}

/// "yyyy-MM-dd" with two-digit month and day, as dates are stored.
bool isPlainDate(const QString& text)
{
    if (text.size() != 10) {
        return false;
    }
    for (int i = 0; i < 10; ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != u'-' : !text[i].isDigit()) {
            return false;
        }
    }
    return true;
}

QString isoText(const QDateTime& value, FieldKind kind)
{
    return isoText(value.date(), value.time(), kind);
}

} // namespace

FieldKind fieldKindOf(jet::ColumnKind kind)
{
    return kindOf(kind);
}

namespace {

void refuseIf(const QString& reason)
{
    if (!reason.isEmpty()) {
        throw ValueRefused(reason);
    }
}

} // namespace

QVariant storedValueOfText(const QString& text, FieldKind kind)
{
    if (text.isEmpty()) {
        return {};
    }
    switch (kind) {
    case FieldKind::Integer: {
        bool ok = false;
        const qint64 number = text.trimmed().toLongLong(&ok);
        if (!ok) {
            throw DbError(QStringLiteral("“%1”不是有效的整数").arg(text));
        }
        refuseIf(wholeNumberRefusal(number));
        return number;
    }
    case FieldKind::Float: {
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (!ok) {
            throw DbError(QStringLiteral("“%1”不是有效的数值").arg(text));
        }
        return number;
    }
    case FieldKind::Date:
    case FieldKind::DateTime: {
        if (text.trimmed().isEmpty()) {
            return {};
        }
        QDate date;
        QTime time;
        if (!parseIsoDateTime(text, &date, &time)) {
            throw DbError(QStringLiteral("“%1”不是有效的日期").arg(text));
        }
        refuseIf(dateRefusal(date));
        if (kind == FieldKind::Date && isPlainDate(text)) {
            return text; // already as it is stored: no need to format it again
        }
        return isoText(date, time, kind);
    }
    case FieldKind::Boolean: {
        const QString t = text.trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("yes") || t == QLatin1String("-1") ||
            t == QLatin1String("1")) {
            return qint64(-1);
        }
        if (t == QLatin1String("false") || t == QLatin1String("no") || t == QLatin1String("0")) {
            return qint64(0);
        }
        throw DbError(QStringLiteral("“%1”不是有效的逻辑值").arg(text));
    }
    case FieldKind::Blob:
        return text.toUtf8();
    case FieldKind::Text:
        refuseIf(controlCharacterRefusal(text));
        return text;
    }
    return text;
}

QString fieldText(const QVariant& v, FieldKind kind)
{
    if (v.isNull()) {
        return {};
    }
    switch (kind) {
    case FieldKind::Date:
    case FieldKind::DateTime: {
        const QString text = v.toString();
        if (kind == FieldKind::Date && isPlainDate(text)) {
            return text; // already its own text; parsing it would give it back
        }
        QDate date;
        QTime time;
        return parseIsoDateTime(text, &date, &time) ? isoText(date, time, kind) : text;
    }
    case FieldKind::Boolean:
        return v.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    case FieldKind::Float:
        return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 15) : v.toString();
    case FieldKind::Blob:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

// ---------------------------------------------------------------------------------------------
// Field

QString Field::name() const
{
    return m_dataset->fieldName(m_index);
}

FieldKind Field::kind() const
{
    return m_dataset->fieldKind(m_index);
}

QVariant Field::value() const
{
    return m_dataset->currentValue(m_index);
}

QVariant Field::oldValue() const
{
    return m_dataset->storedValue(m_index);
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    return fieldText(value(), kind());
}

namespace {

/// The value read as a number: Null and a blank text are 0; a text must hold a number of the kind
/// `parse` reads, else the error names it as `kind`.
template <typename T, typename Parse> T numberValue(const QVariant& v, const QString& kind, Parse parse)
{
    if (v.isNull()) {
        return T(0);
    }
    const QString text = v.toString().trimmed();
    if (text.isEmpty()) {
        return T(0);
    }
    bool ok = false;
    const T result = parse(text, &ok);
    if (!ok) {
        throw DbError(QStringLiteral("“%1”不是有效的%2").arg(text, kind));
    }
    return result;
}

} // namespace

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::LongLong) {
        return v.toLongLong();
    }
    if (v.typeId() == QMetaType::Double) {
        return qint64(std::llround(v.toDouble()));
    }
    return numberValue<qint64>(v, QStringLiteral("整数"),
                               [](const QString& text, bool* ok) { return text.toLongLong(ok); });
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.isNull() || v.toString().trimmed().isEmpty()) {
        return {};
    }
    bool ok = false;
    const QDateTime result = parseDateTime(v.toString(), &ok);
    if (!ok) {
        throw DbError(QStringLiteral("“%1”不是有效的日期和时间").arg(v.toString()));
    }
    return result;
}

QDate Field::asDate() const
{
    return asDateTime().date();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.isNull()) {
        return false;
    }
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double) {
        return v.toDouble() != 0.0;
    }
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("yes") || text == QLatin1String("-1") ||
        text == QLatin1String("1")) {
        return true;
    }
    if (text.isEmpty() || text == QLatin1String("false") || text == QLatin1String("no") || text == QLatin1String("0")) {
        return false;
    }
    throw DbError(QStringLiteral("“%1”不是有效的逻辑值").arg(v.toString()));
}

QByteArray Field::asBytes() const
{
    const QVariant v = value();
    if (v.isNull()) {
        return {};
    }
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

void Field::setValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString) {
        setAsString(value.toString());
        return;
    }
    if (value.typeId() == QMetaType::Bool) {
        setAsBoolean(value.toBool());
        return;
    }
    if (value.typeId() == QMetaType::QDate) {
        setAsDate(value.toDate());
        return;
    }
    if (value.typeId() == QMetaType::QDateTime) {
        setAsDateTime(value.toDateTime());
        return;
    }
    m_dataset->setCurrentValue(m_index, value);
}

void Field::setAsString(const QString& text)
{
    // Controls write their text back; an emptied box means "no value", as the old engine stored it.
    m_dataset->setCurrentValue(m_index, storedValueOfText(text, kind()));
}

void Field::setAsInteger(qint64 value)
{
    if (kind() == FieldKind::Text) {
        m_dataset->setCurrentValue(m_index, QString::number(value));
    } else {
        m_dataset->setCurrentValue(m_index, value);
    }
}

void Field::setAsDateTime(const QDateTime& value)
{
    if (!value.isValid()) {
        clear();
        return;
    }
    m_dataset->setCurrentValue(m_index, isoText(value, kind()));
}

void Field::setAsDate(const QDate& value)
{
    if (!value.isValid()) {
        clear();
        return;
    }
    m_dataset->setCurrentValue(m_index, value.toString(QStringLiteral("yyyy-MM-dd")));
}

void Field::setAsBoolean(bool value)
{
    if (kind() == FieldKind::Text) {
        m_dataset->setCurrentValue(m_index, value ? QStringLiteral("True") : QStringLiteral("False"));
    } else {
        m_dataset->setCurrentValue(m_index, qint64(value ? -1 : 0));
    }
}

void Field::setAsBytes(const QByteArray& value)
{
    if (value.isNull()) {
        clear();
        return;
    }
    m_dataset->setCurrentValue(m_index, value);
}

void Field::clear()
{
    m_dataset->setCurrentValue(m_index, QVariant());
}

// ---------------------------------------------------------------------------------------------
// Dataset: opening

Dataset::Dataset(Database* database, QObject* parent) : QObject(parent)
{
    setDatabase(database);
}

Dataset::~Dataset() = default;

void Dataset::setDatabase(Database* database)
{
    if (m_database == database) {
        return;
    }
    if (active()) {
        close();
    }
    if (m_database) {
        disconnect(m_database, nullptr, this, nullptr);
    }
    m_database = database;
    if (m_database) {
        connect(m_database, &Database::aboutToClose, this, &Dataset::close);
        connect(m_database, &Database::rowsChangedElsewhere, this, &Dataset::followChange);
    }
}

void Dataset::fire(const Event& event)
{
    if (event) {
        event(*this);
    }
}

void Dataset::setState(DatasetState state)
{
    if (m_state != state) {
        m_state = state;
        emit stateChanged(state);
    }
}

void Dataset::open()
{
    if (active()) {
        return;
    }
    if (!m_database) {
        throw DbError(QStringLiteral("数据集没有连接数据库"));
    }
    fire(beforeOpen);
    m_database->ensureOpen();
    try {
        openCursor();
    } catch (...) {
        clearData();
        throw;
    }
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    setState(DatasetState::Browse);
    emit datasetReset();
    emit currentRowChanged(m_current);
    fire(afterOpen);
    // Also when nothing was found: whoever follows the current row (the detail lists of a person)
    // must learn that there is none, or it keeps showing the row it had.
    fire(afterScroll);
}

void Dataset::openCursor()
{
    clearData();
    Database& db = *m_database;
    const jet::Translation tr = jet::translate(selectText(), db.schema(), db.dialect());
    if (!tr.isSelect) {
        throw DbError(QStringLiteral("数据集的语句不是 SELECT 查询（%1）").arg(selectText()));
    }
    m_parameterCount = tr.parameterCount;
    m_boundParameters = m_parameters.mid(0, tr.parameterCount);
    QString condition;
    if (m_filtered && !m_filter.trimmed().isEmpty()) {
        condition =
            jet::translateCondition(m_filter, db.schema(), tr.isSimpleSelect ? tr.table : QString(), db.dialect());
    }

    // A keyset needs every column to be a plain column of the one table.
    const bool keyset = describeColumns(tr.sql, tr.table) && tr.isSimpleSelect;

    if (keyset) {
        m_table = tr.table;
        QString where = tr.where;
        if (!condition.isEmpty()) {
            where = where.isEmpty() ? condition : QStringLiteral("(%1) AND (%2)").arg(where, condition);
        }
        QStringList terms;
        std::vector<bool> descending;
        const bool continuable = splitOrderTerms(tr.orderBy, &terms, &descending);
        // The tie-break runs the way the last term runs, so that an index read backwards serves
        // the whole order (name DESC, rowid DESC) instead of a sort of every tie.
        const bool lastDescending = !descending.empty() && descending.back();
        const QString order =
            (tr.orderBy.isEmpty() ? QStringLiteral("rowid") : tr.orderBy + QStringLiteral(", rowid")) +
            (lastDescending ? QStringLiteral(" DESC") : QString());
        const QString from = quotedTable() + (tr.tableAlias.isEmpty() ? QString() : u' ' + quoteName(tr.tableAlias));
        m_keysetSql = QStringLiteral("SELECT rowid FROM %1%2 ORDER BY %3")
                          .arg(from, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where, order);
        QStringList selected{QStringLiteral("rowid")};
        for (const QString& term : std::as_const(terms)) {
            selected << u'(' + term + u')';
        }
        m_stepSelect = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(u','), from);
        QStringList withRows = selected;
        m_stepWhere = where;
        m_stepOrder = QStringLiteral(" ORDER BY ") + order;
        m_orderTerms = terms;
        m_orderDescending = descending;
        QStringList columns{QStringLiteral("rowid")};
        for (const FieldInfo& info : m_fields) {
            // Pictures are read only for the row that asks for them, not for every row of a page.
            columns << (info.kind == FieldKind::Blob ? picturePresence(info.origin, db.isServer())
                                                     : quoteName(info.origin));
        }
        m_versioned = db.hasRowVersions(m_table);
        if (m_versioned) {
            columns << QStringLiteral("row_version");
        }
        // The columns are the table's own, under an alias where the select gives one.
        withRows << columns.mid(1);
        m_firstSelect = QStringLiteral("SELECT %1 FROM %2").arg(withRows.join(u','), from);
        m_fetchSql = pageSelect(columns.join(u','), quotedTable(), db.isServer(), pageSize);
        m_rowSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1").arg(columns.mid(1).join(u','), quotedTable());
        try {
            if (continuable && db.isServer()) {
                // The first screen comes in one round trip with its rows, and most lists (a
                // person's details) end within it. The planner is asked only about a longer one: where it would sort
                // every row for each step, the rest is read at once.
                m_keysComplete = false;
                appendKeys(firstKeys, true);
                if (!m_keysComplete && !orderServedByIndex()) {
                    appendKeys(-1);
                }
            } else if (continuable && orderServedByIndex()) {
                m_keysComplete = false;
                appendKeys(firstKeys);
            } else {
                loadKeys();
            }
            m_keyset = true;
            return;
        } catch (const DbError&) {
            // An ORDER BY that names a result alias cannot sort the keyset: show a snapshot instead.
            m_keys.clear();
        }
    }

    m_keyset = false;
    // PostgreSQL wants a name for a subquery in FROM.
    const QString subquery = db.isServer() ? QStringLiteral("SELECT * FROM (%1) AS filtered WHERE %2")
                                           : QStringLiteral("SELECT * FROM (%1) WHERE %2");
    loadSnapshot(condition.isEmpty() ? tr.sql : subquery.arg(tr.sql, condition));
}

bool Dataset::describeColumns(const QString& sql, const QString& table)
{
    // A list opened again, or a person's details read for the next person, has the same text:
    // its columns are known, and on a server describing them would cost a round trip.
    const quint64 schema = m_database->schemaNumber();
    if (m_described.sql != sql || m_described.table != table || m_described.connection != schema) {
        Described described{sql, table, schema, {}, true};
        Statement probe(*m_database, sql);
        const int count = probe.columnCount();
        for (int i = 0; i < count; ++i) {
            FieldInfo info;
            info.name = probe.columnName(i);
            const ColumnOrigin origin = probe.origin(i);
            info.origin = origin.column;
            if (origin.table.isEmpty() || origin.table.compare(table, Qt::CaseInsensitive) != 0) {
                described.plain = false;
            }
            info.kind = origin.declaredType.isEmpty()
                            ? FieldKind::Text
                            : kindOf(jet::SchemaInfo::kindFromDeclaredType(origin.declaredType));
            described.fields.push_back(info);
        }
        m_described = std::move(described);
    }
    m_fields = m_described.fields;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        m_fieldIndex.insert(m_fields[i].name.toCaseFolded(), int(i));
    }
    return m_described.plain;
}

void Dataset::bindParameters(Statement& stmt) const
{
    stmt.bindAll(m_boundParameters);
}

void Dataset::loadSnapshot(const QString& sql)
{
    Statement stmt(*m_database, sql);
    bindParameters(stmt);
    const int count = stmt.columnCount();
    std::vector<bool> kindKnown(m_fields.size(), false);
    for (size_t i = 0; i < m_fields.size(); ++i) {
        kindKnown[i] = !stmt.origin(int(i)).declaredType.isEmpty();
    }
    while (stmt.step()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            QVariant v = stmt.value(i);
            if (size_t(i) < m_fields.size() && !kindKnown[size_t(i)] && !v.isNull()) {
                m_fields[size_t(i)].kind = kindOfValue(v);
                kindKnown[size_t(i)] = true;
            }
            row << v;
        }
        m_rows << row;
    }
}

void Dataset::loadKeys()
{
    m_keys.clear();
    m_cache.clear();
    Statement stmt(*m_database, m_keysetSql);
    bindParameters(stmt);
    while (stmt.step()) {
        m_keys.push_back(stmt.int64(0));
    }
    m_keysComplete = true;
}

bool Dataset::orderServedByIndex()
{
    const bool server = m_database->isServer();
    // The server's plan of a first screen: a Sort node sorts every row that meets the condition
    // before the first comes (then the keys are read whole, once); an index read in order, or an
    // incremental sort of the ties of its keys, yields the first rows at once.
    const QString sql = server ? QStringLiteral("EXPLAIN ") + m_stepSelect +
                                     (m_stepWhere.isEmpty() ? QString() : QStringLiteral(" WHERE ") + m_stepWhere) +
                                     m_stepOrder + QStringLiteral(" LIMIT %1").arg(firstKeys)
                               : QStringLiteral("EXPLAIN QUERY PLAN ") + m_keysetSql;
    // A list opened again asks the same question: the planner's answer holds while the schema,
    // and with it the indexes, stays as it was read.
    const quint64 schema = m_database->schemaNumber();
    if (m_planned.sql == sql && m_planned.values == m_boundParameters && m_planned.connection == schema) {
        return m_planned.served;
    }
    bool served = true;
    Statement plan(*m_database, sql);
    bindParameters(plan);
    static const QRegularExpression sortNode(QStringLiteral("^\\s*(->\\s+)?Sort\\s+\\("));
    while (served && plan.step()) {
        served = server ? !sortNode.match(plan.value(0).toString()).hasMatch()
                        : !plan.value(3).toString().contains(QLatin1String("TEMP B-TREE"));
    }
    m_planned = {sql, m_boundParameters, schema, served};
    return served;
}

QList<QPair<QString, QVariantList>> Dataset::continuationSteps() const
{
    if (!m_anyKeyRead) {
        return {{QString(), {}}};
    }
    // The terms are the order's, then the rowid, which runs the way the last term runs and is
    // never NULL. SQLite puts NULLs first going up and last going down; `=` and `<`/`>` compare
    // under each term's own collation, as the ORDER BY does.
    const int rowidTerm = int(m_orderTerms.size());
    auto written = [&](int i) { return i == rowidTerm ? QStringLiteral("rowid") : u'(' + m_orderTerms[i] + u')'; };
    auto expression = [](int i) { return u'\x01' + QString::number(i); };
    auto value = [&](int i) { return i == rowidTerm ? QVariant(m_lastKey) : m_lastOrderValues.value(i); };
    auto descending = [&](int i) {
        const size_t term = size_t(i == rowidTerm ? rowidTerm - 1 : i);
        return term < m_orderDescending.size() && m_orderDescending[term];
    };
    auto same = [&](int i) -> BoundCondition {
        if (value(i).isNull()) {
            return {expression(i) + QStringLiteral(" IS NULL"), {}};
        }
        return {expression(i) + QStringLiteral(" = ?"), {value(i)}};
    };
    // The rows whose term i places them after the last key's, in the order they come.
    auto beyond = [&](int i) -> QList<BoundCondition> {
        const bool isNull = value(i).isNull();
        if (!descending(i)) {
            return {isNull ? BoundCondition{expression(i) + QStringLiteral(" IS NOT NULL"), {}}
                           : BoundCondition{expression(i) + QStringLiteral(" > ?"), {value(i)}}};
        }
        if (isNull) {
            return {};
        }
        return {{expression(i) + QStringLiteral(" < ?"), {value(i)}}, {expression(i) + QStringLiteral(" IS NULL"), {}}};
    };
    std::function<BoundCondition(int)> after = [&](int i) -> BoundCondition {
        QList<BoundCondition> parts;
        if (i < rowidTerm) {
            parts << both(same(i), after(i + 1));
        }
        parts << beyond(i);
        return either(parts);
    };
    // The first term splits the rest into steps an index can seek to: the ties of the last key,
    // then each run beyond it.
    QList<BoundCondition> steps;
    if (rowidTerm > 0) {
        steps << both(same(0), after(1));
    }
    steps << beyond(0);
    QList<QPair<QString, QVariantList>> result;
    for (const BoundCondition& step : std::as_const(steps)) {
        result.append({writeCondition(step.text, m_parameterCount + 1, written), step.values});
    }
    return result;
}

int Dataset::appendKeys(int limit, bool withRows)
{
    int added = 0;
    const int firstColumn = int(m_orderTerms.size()) + 1;
    const int rowColumns = int(m_fields.size()) + (m_versioned ? 1 : 0);
    for (const auto& [condition, values] : continuationSteps()) {
        const int ask = limit < 0 ? -1 : limit - added;
        QString where = m_stepWhere;
        if (!condition.isEmpty()) {
            where = where.isEmpty() ? condition : u'(' + where + QStringLiteral(") AND ") + condition;
        }
        const int limitNumber = m_parameterCount + int(values.size()) + 1;
        Statement stmt(*m_database, (withRows ? m_firstSelect : m_stepSelect) +
                                        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) +
                                        m_stepOrder + QStringLiteral(" LIMIT ?%1").arg(limitNumber));
        bindParameters(stmt);
        for (int i = 0; i < values.size(); ++i) {
            stmt.bind(m_parameterCount + i + 1, values[i]);
        }
        // No limit: -1 in SQLite, NULL on the server (which refuses a negative one).
        stmt.bind(limitNumber, ask < 0 && m_database->isServer() ? QVariant() : QVariant(ask));
        int rows = 0;
        while (stmt.step()) {
            ++rows;
            const qint64 rowid = stmt.int64(0);
            if (limit >= 0) {
                // Only a step that stops early is continued from; a read to the end needs no place.
                m_lastKey = rowid;
                m_lastOrderValues.clear();
                for (int t = 0; t < m_orderTerms.size(); ++t) {
                    m_lastOrderValues << stmt.value(t + 1);
                }
                m_anyKeyRead = true;
            }
            // A row this dataset inserted or changed may come again behind the last key read.
            if (m_keysRead.contains(rowid)) {
                continue;
            }
            m_keysRead.insert(rowid);
            m_keys.push_back(rowid);
            ++added;
            if (withRows) {
                QVariantList row;
                row.reserve(rowColumns);
                for (int c = 0; c < rowColumns; ++c) {
                    row << stmt.value(firstColumn + c);
                }
                m_cache.insert(rowid, row);
            }
        }
        if (ask >= 0 && rows == ask) {
            return added;
        }
    }
    m_keysComplete = true;
    m_keysRead.clear();
    return added;
}

void Dataset::ensureKeys(int count) const
{
    // Reading on demand completes what the dataset already is; the model hears of the rows.
    auto* self = const_cast<Dataset*>(this);
    while (!m_keysComplete && (count < 0 || int(m_keys.size()) < count)) {
        const int before = int(m_keys.size());
        self->appendKeys(count < 0 ? -1 : std::max(stepKeys, count - before));
        const int after = int(m_keys.size());
        if (after > before) {
            // A pending new row stands among the rows read, never after them.
            const int shift = m_state == DatasetState::Insert ? 1 : 0;
            emit self->rowsAppended(before + shift, after - 1 + shift);
        }
    }
}

void Dataset::readMoreKeys()
{
    ensureKeys(int(m_keys.size()) + stepKeys);
}

QString Dataset::quotedTable() const
{
    return quoteName(m_table);
}

void Dataset::clearData()
{
    m_fields.clear();
    m_fieldIndex.clear();
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_cache.clear();
    m_pictureRead = {};
    m_updateSql.clear();
    m_rows.clear();
    m_keyset = false;
    m_versioned = false;
    m_keysComplete = true;
    m_keysRead.clear();
    m_lastOrderValues.clear();
    m_anyKeyRead = false;
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    m_current = -1;
    m_insertPos = -1;
    m_eof = m_bof = true;
}

void Dataset::close()
{
    if (!active()) {
        return;
    }
    fire(beforeClose);
    // Pending changes are dropped, as the old datasets did.
    clearData();
    setState(DatasetState::Inactive);
    emit datasetReset();
    fire(afterClose);
}

void Dataset::refresh()
{
    if (!active()) {
        throw DbError(QStringLiteral("数据集已关闭，不能进行此操作"));
    }
    checkBrowseMode();
    m_database->ensureOpen();
    fire(beforeRefresh);
    const qint64 rowid = m_keyset ? currentRowid() : -1;
    const int oldIndex = m_current;
    // Again from the text, so that macros changed since opening take effect.
    try {
        openCursor();
    } catch (...) {
        clearData();
        setState(DatasetState::Inactive);
        emit datasetReset();
        throw;
    }
    int index = -1;
    if (rowid >= 0) {
        // Read on until the row is found or the keys end: the return to it is exact.
        size_t searched = 0;
        for (;;) {
            const auto it = std::find(m_keys.begin() + ptrdiff_t(searched), m_keys.end(), rowid);
            if (it != m_keys.end()) {
                index = int(it - m_keys.begin());
                break;
            }
            searched = m_keys.size();
            if (m_keysComplete) {
                break;
            }
            appendKeys(stepKeys);
        }
    }
    while (index < 0 && !m_keysComplete && int(m_keys.size()) <= oldIndex) {
        appendKeys(stepKeys);
    }
    const int count = m_keyset ? int(m_keys.size()) : int(m_rows.size());
    if (index < 0) {
        index = count == 0 ? -1 : std::clamp(oldIndex, 0, count - 1);
    }
    m_current = index;
    m_eof = count == 0;
    m_bof = count == 0;
    emit datasetReset();
    emit currentRowChanged(m_current);
    fire(afterRefresh);
    const bool sameRow = m_keyset ? rowid >= 0 && currentRowid() == rowid : index == oldIndex;
    if (!sameRow) {
        fire(afterScroll);
    }
}

void Dataset::setFilter(const QString& filter)
{
    if (filter == m_filter) {
        return;
    }
    if (active() && m_filtered) {
        checkBrowseMode();
    }
    m_filter = filter;
    if (active() && m_filtered) {
        loadKeysForFilter();
    }
}

void Dataset::setFiltered(bool filtered)
{
    if (filtered == m_filtered) {
        return;
    }
    if (active()) {
        checkBrowseMode();
    }
    m_filtered = filtered;
    if (active()) {
        loadKeysForFilter();
    }
}

void Dataset::setModified()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) {
        notEditing();
    }
    m_modified = true;
}

void Dataset::loadKeysForFilter()
{
    // A move to the first row of the new selection: the row being left is still current for
    // BeforeScroll (the caller has already posted or dropped its edits).
    fire(beforeScroll);
    try {
        openCursor();
    } catch (...) {
        // A filter the engine refuses leaves the dataset closed rather than without fields.
        clearData();
        setState(DatasetState::Inactive);
        emit datasetReset();
        throw;
    }
    m_current = isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = isEmpty();
    emit datasetReset();
    emit currentRowChanged(m_current);
    fire(afterScroll);
}

// ---------------------------------------------------------------------------------------------
// Dataset: rows and values

int Dataset::recordCount() const
{
    ensureAllKeys();
    return m_keyset ? int(m_keys.size()) : int(m_rows.size());
}

int Dataset::loadedRowCount() const
{
    return (m_keyset ? int(m_keys.size()) : int(m_rows.size())) + (m_state == DatasetState::Insert ? 1 : 0);
}

int Dataset::recNo() const
{
    if (m_state == DatasetState::Insert) {
        return m_insertPos + 1;
    }
    return m_current + 1;
}

int Dataset::rowCount() const
{
    return recordCount() + (m_state == DatasetState::Insert ? 1 : 0);
}

int Dataset::currentRow() const
{
    return m_state == DatasetState::Insert ? m_insertPos : m_current;
}

qint64 Dataset::currentRowid() const
{
    if (!m_keyset || m_current < 0 || m_current >= int(m_keys.size())) {
        return -1;
    }
    return m_keys[size_t(m_current)];
}

const QVariantList& Dataset::cachedRow(int keyIndex) const
{
    const qint64 rowid = m_keys[size_t(keyIndex)];
    auto it = m_cache.constFind(rowid);
    if (it != m_cache.constEnd()) {
        return it.value();
    }
    if (m_cache.size() + pageSize > cacheLimit) {
        m_cache.clear();
    }
    const int start = keyIndex - keyIndex % pageSize;
    const int end = std::min(start + pageSize, int(m_keys.size()));
    Statement stmt(*m_database, m_fetchSql);
    bindPage(stmt, m_database->isServer(), m_keys, size_t(start), size_t(end - start));
    const int columns = int(m_fields.size());
    const int read = columns + (m_versioned ? 1 : 0);
    while (stmt.step()) {
        QVariantList row;
        row.reserve(read);
        for (int c = 0; c < read; ++c) {
            row << stmt.value(c + 1);
        }
        m_cache.insert(stmt.int64(0), row);
    }
    it = m_cache.constFind(rowid);
    if (it == m_cache.constEnd()) {
        // Deleted behind our back: show it empty rather than fail while painting.
        it = m_cache.insert(rowid, QVariantList(columns));
    }
    return it.value();
}

QVariantList Dataset::editableRow(QVariantList row) const
{
    for (size_t i = 0; i < m_fields.size() && int(i) < row.size(); ++i) {
        if (m_fields[i].kind == FieldKind::Blob) {
            row[int(i)] = QVariant();
        }
    }
    return row;
}

QVariantList Dataset::loadFullRow(qint64 rowid) const
{
    Statement stmt(*m_database, m_rowSql);
    stmt.bind(1, rowid);
    if (!stmt.step()) {
        throw DbError(QStringLiteral("找不到记录，或记录已被其他用户修改"));
    }
    QVariantList row;
    for (int c = 0; c < int(m_fields.size()) + (m_versioned ? 1 : 0); ++c) {
        row << stmt.value(c);
    }
    return row;
}

QList<QVariantList> Dataset::peekRows(int first, int count, const QList<int>& columns) const
{
    QList<QVariantList> rows;
    const int end = std::min(first + count, rowCount());
    if (!m_keyset || m_state != DatasetState::Browse) {
        for (int row = first; row < end; ++row) {
            QVariantList values;
            for (const int column : columns) {
                values << peek(row, column);
            }
            rows << values;
        }
        return rows;
    }
    QStringList names{QStringLiteral("rowid")};
    for (const int column : columns) {
        const FieldInfo& info = m_fields[size_t(column)];
        names << (info.kind == FieldKind::Blob ? QStringLiteral("NULL") : quoteName(info.origin));
    }
    for (int start = first; start < end; start += pageSize) {
        const int n = std::min(pageSize, end - start);
        const bool server = m_database->isServer();
        Statement stmt(*m_database, pageSelect(names.join(u','), quotedTable(), server, n));
        bindPage(stmt, server, m_keys, size_t(start), size_t(n));
        QHash<qint64, QVariantList> fetched;
        fetched.reserve(n);
        while (stmt.step()) {
            QVariantList values;
            values.reserve(columns.size());
            for (int c = 1; c <= columns.size(); ++c) {
                values << stmt.value(c);
            }
            fetched.insert(stmt.int64(0), values);
        }
        for (int i = 0; i < n; ++i) {
            // A row deleted behind our back reads empty, as peek shows it.
            rows << fetched.value(m_keys[size_t(start + i)], QVariantList(columns.size()));
        }
    }
    return rows;
}

void Dataset::readRows(const QList<int>& columns, const std::function<void(const QVariantList&)>& visit) const
{
    const int total = rowCount();
    if (!m_keyset || m_state != DatasetState::Browse || !m_database->isServer()) {
        for (int first = 0; first < total; first += pageSize) {
            for (const QVariantList& values : peekRows(first, pageSize, columns)) {
                visit(values);
            }
        }
        return;
    }
    constexpr int streamRows = 4096;
    QStringList names;
    for (const int column : columns) {
        const FieldInfo& info = m_fields[size_t(column)];
        names << (info.kind == FieldKind::Blob ? QStringLiteral("NULL") : quoteName(info.origin));
    }
    // The keyset's rows in its order; a row deleted behind our back reads empty, as peek shows it.
    const QString sql = QStringLiteral("SELECT %1 FROM unnest(?1::bigint[]) WITH ORDINALITY AS roster_keys(roster_key, "
                                       "roster_n) LEFT JOIN %2 ON %2.rowid = roster_keys.roster_key ORDER BY roster_n")
                            .arg(names.join(u','), quotedTable());
    QList<QVariantList> rows;
    for (int first = 0; first < total; first += streamRows) {
        QByteArray keys = "{";
        for (int i = first; i < std::min(total, first + streamRows); ++i) {
            keys += (i > first ? "," : "") + QByteArray::number(m_keys[size_t(i)]);
        }
        keys += '}';
        Statement stmt(*m_database, m_database->backend().prepareStreaming(sql), sql);
        stmt.bind(1, QString::fromLatin1(keys));
        rows.clear();
        while (stmt.step()) {
            QVariantList values;
            values.reserve(columns.size());
            for (int c = 0; c < columns.size(); ++c) {
                values << stmt.value(c);
            }
            rows << values;
        }
        for (const QVariantList& values : std::as_const(rows)) {
            visit(values);
        }
    }
}

QVariant Dataset::peek(int row, int column) const
{
    if (row >= loadedRowCount()) {
        ensureKeys(row + 1 - (m_state == DatasetState::Insert ? 1 : 0));
    }
    if (column < 0 || column >= int(m_fields.size()) || row < 0 || row >= loadedRowCount()) {
        return {};
    }
    if ((m_state == DatasetState::Insert && row == m_insertPos) ||
        (m_state == DatasetState::Edit && row == m_current)) {
        return m_buffer.value(column);
    }
    int index = row;
    if (m_state == DatasetState::Insert && row > m_insertPos) {
        --index;
    }
    if (!m_keyset) {
        return m_rows[index].value(column);
    }
    if (m_fields[size_t(column)].kind == FieldKind::Blob) {
        return {};
    }
    return cachedRow(index).value(column);
}

QVariant Dataset::storedValue(int column) const
{
    if (m_state == DatasetState::Insert) {
        return {};
    }
    if (m_state != DatasetState::Edit || !m_keyset || m_current < 0) {
        return currentValue(column);
    }
    if (m_fields[size_t(column)].kind == FieldKind::Blob) {
        return {}; // the cached row says only whether a picture is stored
    }
    return cachedRow(m_current).value(column);
}

QVariant Dataset::currentValue(int column) const
{
    if (!active()) {
        throw DbError(QStringLiteral("数据集已关闭，不能进行此操作"));
    }
    const bool blob = m_fields[size_t(column)].kind == FieldKind::Blob;
    if (m_state == DatasetState::Insert || (m_state == DatasetState::Edit && (!blob || m_changed[size_t(column)]))) {
        return m_buffer.value(column);
    }
    if (m_current < 0) {
        return {};
    }
    if (!m_keyset) {
        return m_rows[m_current].value(column);
    }
    if (blob) {
        const qint64 rowid = currentRowid();
        if (saysNoPicture(cachedRow(m_current).value(column))) {
            return {};
        }
        if (m_pictureRead.rowid == rowid && m_pictureRead.column == column) {
            return m_pictureRead.value;
        }
        Statement stmt(*m_database, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?1")
                                        .arg(quoteName(m_fields[size_t(column)].origin), quotedTable()));
        stmt.bind(1, rowid);
        const QVariant value = stmt.step() ? stmt.value(0) : QVariant();
        m_pictureRead = {rowid, column, value};
        return value;
    }
    return cachedRow(m_current).value(column);
}

void Dataset::setCurrentValue(int column, const QVariant& value)
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) {
        notEditing();
    }
    m_buffer[column] = value;
    m_changed[size_t(column)] = true;
    m_modified = true;
    emit rowChanged(currentRow());
}

QStringList Dataset::fieldNames() const
{
    QStringList names;
    for (const FieldInfo& info : m_fields) {
        names << info.name;
    }
    return names;
}

int Dataset::fieldIndex(const QString& name) const
{
    return m_fieldIndex.value(name.toCaseFolded(), -1);
}

Field Dataset::field(const QString& name)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        throw DbError(QStringLiteral("找不到字段 %1").arg(name));
    }
    return Field(this, index);
}

// ---------------------------------------------------------------------------------------------
// Dataset: moving

void Dataset::checkBrowseMode()
{
    if (!active()) {
        throw DbError(QStringLiteral("数据集已关闭，不能进行此操作"));
    }
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        if (m_modified) {
            post();
        } else {
            cancel();
        }
    }
}

void Dataset::scrollTo(int index, bool toEof, bool toBof)
{
    // A move is the clerk's next action after a lost server connection too: the rows it reads
    // come through a new one. A closed connection is not opened by a move.
    if (m_database && m_database->isOpen()) {
        m_database->ensureOpen();
    }
    const int old = m_current;
    m_current = index;
    m_eof = toEof;
    m_bof = toBof;
    if (old != m_current) {
        emit currentRowChanged(m_current);
    }
    fire(afterScroll);
}

void Dataset::first()
{
    checkBrowseMode();
    fire(beforeScroll);
    scrollTo(isEmpty() ? -1 : 0, isEmpty(), true);
}

void Dataset::last()
{
    checkBrowseMode();
    fire(beforeScroll);
    scrollTo(recordCount() - 1, true, isEmpty());
}

void Dataset::next()
{
    checkBrowseMode();
    fire(beforeScroll);
    if (m_eof) {
        return;
    }
    ensureKeys(m_current + 2);
    if (m_current + 1 < int(m_keyset ? m_keys.size() : size_t(m_rows.size()))) {
        scrollTo(m_current + 1, false, false);
    } else {
        scrollTo(m_current, true, m_bof);
    }
}

void Dataset::prior()
{
    checkBrowseMode();
    fire(beforeScroll);
    if (m_bof) {
        return;
    }
    if (m_current > 0) {
        scrollTo(m_current - 1, false, false);
    } else {
        scrollTo(m_current, m_eof, true);
    }
}

void Dataset::moveTo(int row)
{
    if (!active()) {
        throw DbError(QStringLiteral("数据集已关闭，不能进行此操作"));
    }
    if (row == currentRow() || row < 0) {
        return;
    }
    // A row number counts the pending new row, which goes away (or is stored) first.
    const bool pendingBefore = m_state == DatasetState::Insert && row > m_insertPos;
    const bool posting = m_state == DatasetState::Insert && m_modified;
    checkBrowseMode();
    if (pendingBefore && !posting) {
        --row;
    }
    if (row >= (m_keyset ? int(m_keys.size()) : int(m_rows.size()))) {
        row = std::min(row, recordCount() - 1); // a row not read yet: every key is read first
    }
    if (row == m_current || row < 0) {
        return;
    }
    fire(beforeScroll);
    scrollTo(row, false, false);
}

// ---------------------------------------------------------------------------------------------
// Dataset: editing

void Dataset::doInsertAppend(bool append)
{
    checkBrowseMode();
    if (!m_keyset) {
        throw DbError(QStringLiteral("数据是只读的，不能修改"));
    }
    fire(beforeInsert);
    fire(beforeScroll);
    m_insertPos = append || m_current < 0 ? recordCount() : m_current;
    emit rowAboutToBeInserted(m_insertPos);
    m_buffer = QVariantList(int(m_fields.size()));
    m_changed.assign(m_fields.size(), false);
    if (append) {
        m_eof = true;
    }
    setState(DatasetState::Insert);
    emit rowInserted(m_insertPos);
    emit currentRowChanged(m_insertPos);
    try {
        fire(onNewRecord);
    } catch (...) {
        cancel();
        throw;
    }
    // Defaults set by OnNewRecord are stored with the row but do not count as a change.
    m_modified = false;
    fire(afterInsert);
    fire(afterScroll);
}

void Dataset::append()
{
    doInsertAppend(true);
}

void Dataset::insert()
{
    doInsertAppend(false);
}

void Dataset::edit()
{
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) {
        return;
    }
    checkBrowseMode();
    if (!m_keyset) {
        throw DbError(QStringLiteral("数据是只读的，不能修改"));
    }
    if (isEmpty()) {
        append();
        return;
    }
    fire(beforeEdit);
    // The row as read for display (pictures are read when asked for); a page read serves many
    // rows, which matters when every row of a table is edited in turn.
    m_buffer = editableRow(cachedRow(m_current));
    m_changed.assign(m_fields.size(), false);
    m_modified = false;
    setState(DatasetState::Edit);
    fire(afterEdit);
}

void Dataset::runWithRetry(const std::function<void()>& operation, const ErrorHandler& onError)
{
    // The handler decides: Fail passes the error on, Abort gives up silently, Retry runs again
    // (the handler has mended the cause).
    for (;;) {
        try {
            operation();
            return;
        } catch (const RowConflict&) {
            throw; // nothing a handler could mend: the user decides on the row read again
        } catch (const DbError& error) {
            DataAction action = DataAction::Fail;
            if (onError) {
                onError(*this, error, action);
            }
            if (action == DataAction::Abort) {
                throw AbortOp();
            }
            if (action == DataAction::Fail) {
                throw;
            }
        }
    }
}

void Dataset::post()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) {
        notEditing();
    }
    try {
        std::optional<Transaction> transaction;
        if (beforePost) {
            transaction.emplace(*m_database);
        }
        fire(beforePost);
        runWithRetry([this] { internalPost(); }, onPostError);
        if (transaction) {
            transaction->commit();
        }
    } catch (const RowConflict& conflict) {
        // What the hooks wrote is rolled back by now; the other's row is read after it.
        takeOthersRow(conflict);
        throw;
    }
    setState(DatasetState::Browse);
    m_modified = false;
    m_buffer.clear();
    emit rowChanged(m_current);
    fire(afterPost);
}

void Dataset::internalPost()
{
    m_database->ensureOpen();
    if (m_state == DatasetState::Insert) {
        internalInsert();
    } else {
        internalUpdate();
    }
}

void Dataset::internalInsert()
{
    Database& db = *m_database;
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_changed[i]) {
            names << quoteName(m_fields[i].origin);
            values << m_buffer[int(i)];
            marks << QStringLiteral("?%1").arg(values.size());
        }
    }
    const QString sql =
        names.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedTable())
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quotedTable(), names.join(u','), marks.join(u','));
    qint64 rowid = 0;
    if (db.isServer()) {
        // The server's lastval() names the last key any table gave out in the session, and the
        // triggers of an insert give out keys of their own (the change log's).
        Statement stmt(db, sql + QStringLiteral(" RETURNING rowid"));
        stmt.bindAll(values);
        stmt.step();
        rowid = stmt.int64(0);
    } else {
        Statement stmt(db, sql);
        stmt.bindAll(values);
        stmt.run();
        rowid = db.lastInsertRowId();
    }
    m_keys.insert(m_keys.begin() + m_insertPos, rowid);
    if (!m_keysComplete) {
        m_keysRead.insert(rowid); // it stays where it was put, not again where the order puts it
    }
    m_current = m_insertPos;
    m_insertPos = -1;
    // Re-read so that defaults filled in by the database show.
    if (m_cache.size() >= cacheLimit) {
        m_cache.clear();
    }
    m_cache.insert(rowid, loadFullRow(rowid));
    m_eof = false;
}

void Dataset::internalUpdate()
{
    Database& db = *m_database;
    QVariantList values;
    QByteArray mask(int(m_fields.size()), '0');
    for (size_t i = 0; i < m_fields.size(); ++i) {
        if (m_changed[i]) {
            values << m_buffer[int(i)];
            mask[int(i)] = '1';
        }
    }
    if (values.isEmpty()) {
        return;
    }
    const qint64 rowid = currentRowid();
    values << rowid;
    if (m_versioned) {
        values << readVersion();
    }
    QString& sql = m_updateSql[mask];
    if (sql.isEmpty()) {
        QStringList sets;
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_changed[i]) {
                sets << quoteName(m_fields[i].origin) + QStringLiteral("=?") + QString::number(sets.size() + 1);
            }
        }
        sql =
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?%3").arg(quotedTable(), sets.join(u',')).arg(sets.size() + 1);
        if (m_versioned) {
            // The row is stored only as it was read: a version raised since means another clerk's
            // change, which this store must not overwrite unseen.
            sql += QStringLiteral(" AND row_version=?%1 RETURNING row_version").arg(sets.size() + 2);
        }
    }
    Statement stmt(db, sql);
    stmt.bindAll(values);
    QVariant version;
    if (m_versioned) {
        if (!stmt.step()) {
            refuseStaleRow();
        }
        version = stmt.value(0);
    } else if (stmt.run() != 1) {
        throw DbError(QStringLiteral("找不到记录，或记录已被其他用户修改"));
    }
    if (m_pictureRead.rowid == rowid) {
        m_pictureRead = {};
    }
    // Only a row already in the cache is kept up to date; the others are read when shown.
    auto cached = m_cache.find(rowid);
    if (cached != m_cache.end()) {
        QVariantList row = m_buffer.mid(0, int(m_fields.size()));
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_fields[i].kind == FieldKind::Blob) {
                row[int(i)] = QVariant();
            }
        }
        if (m_versioned) {
            row << version;
        }
        cached.value() = row;
    }
}

QVariant Dataset::readVersion() const
{
    if (m_state == DatasetState::Edit) {
        return m_buffer.value(int(m_fields.size()));
    }
    return cachedRow(m_current).value(int(m_fields.size()));
}

void Dataset::refuseStaleRow() const
{
    Statement stmt(*m_database, QStringLiteral("SELECT 1 FROM %1 WHERE rowid=?1").arg(quotedTable()));
    stmt.bind(1, currentRowid());
    throw RowConflict(!stmt.step());
}

void Dataset::takeOthersRow(const RowConflict& conflict)
{
    const qint64 rowid = currentRowid();
    QVariantList others;
    if (!conflict.deleted()) {
        try {
            others = loadFullRow(rowid);
        } catch (const DbError&) {
            // Deleted in the meantime as well: the row leaves the list below.
        }
    }
    if (others.isEmpty()) {
        ensureKeys(m_current + 2);
        dropCurrentRow();
        fire(afterScroll);
        return;
    }
    m_cache.insert(rowid, others);
    m_pictureRead = {};
    if (m_state == DatasetState::Edit) {
        // The user's edit is offered again over the other's row: his changed fields keep his
        // values, the rest and the version are the other's, so that storing it again is his choice.
        QVariantList offered = editableRow(others);
        for (size_t i = 0; i < m_fields.size(); ++i) {
            if (m_changed[i]) {
                offered[int(i)] = m_buffer.value(int(i));
            }
        }
        m_buffer = offered;
    }
    emit rowChanged(m_current);
}

void Dataset::dropCurrentRow()
{
    const qint64 rowid = currentRowid();
    emit rowAboutToBeRemoved(m_current);
    m_keys.erase(m_keys.begin() + m_current);
    m_cache.remove(rowid);
    m_pictureRead = {};
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    setState(DatasetState::Browse);
    const int removed = m_current;
    const int count = int(m_keys.size());
    m_current = count == 0 ? -1 : std::min(removed, count - 1);
    m_eof = count == 0;
    m_bof = count == 0;
    emit rowRemoved(removed);
    emit currentRowChanged(m_current);
}

void Dataset::cancel()
{
    if (m_state != DatasetState::Edit && m_state != DatasetState::Insert) {
        return;
    }
    fire(beforeCancel);
    const bool inserting = m_state == DatasetState::Insert;
    const int pendingRow = m_insertPos;
    if (inserting) {
        emit rowAboutToBeRemoved(pendingRow);
    }
    m_buffer.clear();
    m_changed.clear();
    m_modified = false;
    m_insertPos = -1;
    setState(DatasetState::Browse);
    if (inserting) {
        emit rowRemoved(pendingRow);
        const int count = loadedRowCount();
        m_current = count == 0 ? -1 : std::min(pendingRow, count - 1);
        m_eof = count == 0 ? true : m_eof && pendingRow >= count;
        m_bof = count == 0 ? true : m_bof;
        emit currentRowChanged(m_current);
    } else {
        emit rowChanged(m_current);
    }
    fire(afterCancel);
}

void Dataset::remove()
{
    if (m_state == DatasetState::Insert) {
        cancel();
        return;
    }
    if (!active()) {
        throw DbError(QStringLiteral("数据集已关闭，不能进行此操作"));
    }
    if (isEmpty()) {
        throw DbError(QStringLiteral("数据集中没有记录，不能进行此操作"));
    }
    if (!m_keyset) {
        throw DbError(QStringLiteral("数据是只读的，不能修改"));
    }
    try {
        std::optional<Transaction> transaction;
        if (beforeDelete) {
            transaction.emplace(*m_database);
        }
        fire(beforeDelete);
        fire(beforeScroll);
        runWithRetry([this] { internalDelete(); }, onDeleteError);
        if (transaction) {
            transaction->commit();
        }
    } catch (const RowConflict& conflict) {
        takeOthersRow(conflict);
        throw;
    }
    // The row leaves the keyset only once its deletion is committed; the row that takes its place
    // is read first when it is not yet.
    ensureKeys(m_current + 2);
    dropCurrentRow();
    fire(afterDelete);
    fire(afterScroll);
}

void Dataset::internalDelete()
{
    const qint64 rowid = currentRowid();
    if (!m_versioned) {
        Statement stmt(*m_database, QStringLiteral("DELETE FROM %1 WHERE rowid=?1").arg(quotedTable()));
        stmt.bind(1, rowid);
        stmt.run();
        return;
    }
    // A row changed by another clerk since it was read is not deleted unseen.
    Statement stmt(*m_database, QStringLiteral("DELETE FROM %1 WHERE rowid=?1 AND row_version=?2").arg(quotedTable()));
    stmt.bind(1, rowid);
    stmt.bind(2, readVersion());
    if (stmt.run() != 1) {
        refuseStaleRow();
    }
}

RowConflict::RowConflict(bool deleted)
    : DbError(deleted ? QStringLiteral("该记录已被其他用户删除。")
                      : QStringLiteral("该记录已被其他用户修改，已重新读取。")),
      m_deleted(deleted)
{
}

} // namespace engine
