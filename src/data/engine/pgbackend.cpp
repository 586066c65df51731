#include "data/engine/pgbackend.h"

#include "data/engine/database.h"
#include "data/engine/pgnotices.h"

#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include <libpq-fe.h>
// The engine's failures carry SQLite's result codes on every backend (DbError).
#include <sqlite3.h>

namespace engine {

// The built-in types whose values are read as numbers or bytes (their fixed OIDs, from pg_type).
enum : Oid
{
    boolOid = 16,
    byteaOid = 17,
    int8Oid = 20,
    int2Oid = 21,
    int4Oid = 23,
    oidOid = 26,
    float4Oid = 700,
    float8Oid = 701,
    numericOid = 1700,
};

/// The server connection, shared with the statements prepared on it: a statement that outlives
/// its backend finds the connection gone instead of using a closed one.
struct PgConnection
{
    // A connection that failed to open, or a backend whose constructor threw after connecting,
    // still holds libpq's PGconn: it goes with the last owner.
    ~PgConnection() { PQfinish(conn); }

    PGconn* conn = nullptr; ///< null once the backend has closed it
    int preparedCount = 0;
    /// Prepared statements dropped by the program and not yet by the server: given back a batch
    /// at a time, so that a statement used once (a person's detail list) costs no round trip of
    /// its own to drop.
    QByteArrayList unused;
    QHash<QPair<Oid, int>, ColumnOrigin> origins;
};

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

Result adopt(PGresult* result)
{
    return Result(result, &PQclear);
}

DbError failureOf(PGconn* conn, const PGresult* result, const QString& sql)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString detail = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    QString sqlstate = state ? QString::fromLatin1(state) : QString();
    // A server that stops or ends the session says why first ("terminating connection due to
    // administrator command"): to the clerk it is the lost connection all the same.
    if (PQstatus(conn) == CONNECTION_BAD) {
        sqlstate = QStringLiteral("08006");
    }
    return serverFailure(sqlstate, detail, sql);
}

/// Throws unless `result` says the command went through with `expected`.
Result checked(PGconn* conn, PGresult* raw, ExecStatusType expected, const QString& sql)
{
    Result result = adopt(raw);
    if (!result || PQresultStatus(result.get()) != expected) {
        throw failureOf(conn, result.get(), sql);
    }
    return result;
}

/// The engine's vocabulary of declared types (SQLite's, which the translator reads kinds from)
/// for a type as the server names it; a domain of the schema keeps its own name.
QString declaredTypeOf(const QString& serverType)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("bigint"), QStringLiteral("INTEGER")},
        {QStringLiteral("integer"), QStringLiteral("INTEGER")},
        {QStringLiteral("smallint"), QStringLiteral("INTEGER")},
        {QStringLiteral("text"), QStringLiteral("TEXT")},
        {QStringLiteral("bytea"), QStringLiteral("BLOB")},
        {QStringLiteral("date"), QStringLiteral("DATE")},
        {QStringLiteral("timestamp without time zone"), QStringLiteral("DATETIME")},
        {QStringLiteral("double precision"), QStringLiteral("REAL")},
        {QStringLiteral("real"), QStringLiteral("REAL")},
        {QStringLiteral("numeric"), QStringLiteral("REAL")},
        {QStringLiteral("boolean"), QStringLiteral("BOOLEAN")},
        // The archive's domains (serverschema): yes/no over bigint, dates as ISO text.
        {QStringLiteral("yesno"), QStringLiteral("BOOLEAN")},
        {QStringLiteral("isodate"), QStringLiteral("DATE")},
    };
    const QString type = serverType.section(u'.', -1).remove(u'"');
    if (type.startsWith(QLatin1String("character"))) {
        return QStringLiteral("TEXT");
    }
    return names.value(type, type.toUpper());
}

QVariant valueOf(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column)) {
        return {};
    }
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case int2Oid:
    case int4Oid:
    case int8Oid:
    case oidOid:
        return QVariant(qint64(std::strtoll(text, nullptr, 10)));
    case boolOid:
        // Yes/no is -1/0, as the file keeps it.
        return QVariant(qint64(text[0] == 't' ? -1 : 0));
    case float4Oid:
    case float8Oid:
        return QVariant(std::strtod(text, nullptr));
    case numericOid: {
        // A sum of whole numbers comes back as numeric: it stays a whole number where it fits.
        const QByteArray digits(text);
        bool whole = false;
        const qint64 number = digits.toLongLong(&whole);
        return whole ? QVariant(number) : QVariant(digits.toDouble());
    }
    case byteaOid: {
        size_t length = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        const QByteArray value(reinterpret_cast<const char*>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return QVariant(value);
    }
    default:
        return QVariant(QString::fromUtf8(text, PQgetlength(result, row, column)));
    }
}

/// A parameter's text as the server reads it; bytes are sent in binary.
QByteArray parameterText(const QVariant& value, bool* binary)
{
    *binary = false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("-1") : QByteArrayLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
        *binary = true;
        return value.toByteArray();
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
    default:
        return value.toString().toUtf8();
    }
}

class PgStatement : public BackendStatement
{
public:
    PgStatement(std::shared_ptr<PgConnection> connection, const QString& sql, bool readOnly)
        : m_connection(std::move(connection)), m_sql(sql), m_readOnly(readOnly)
    {
        PGconn* conn = m_connection->conn;
        int count = 0;
        const QByteArray text = numberedParameters(sql, &count).toUtf8();
        m_name = "roster_" + QByteArray::number(++m_connection->preparedCount);
        prepareAndDescribe(conn, text, sql);
        const int parameters = PQnparams(m_description.get());
        m_values.resize(size_t(parameters));
        m_set.assign(size_t(parameters), false);
        m_binary.assign(size_t(parameters), 0);
    }

    ~PgStatement() override
    {
        // Prepared statements end with the session; one dropped earlier is given back unless the
        // transaction has failed, where the server would refuse the command.
        m_result.reset();
        QByteArrayList& unused = m_connection->unused;
        unused << m_name;
        PGconn* conn = m_connection->conn;
        if (unused.size() >= 32 && conn && PQstatus(conn) == CONNECTION_OK &&
            PQtransactionStatus(conn) != PQTRANS_INERROR) {
            adopt(PQexec(conn, ("DEALLOCATE " + unused.join("; DEALLOCATE ")).constData()));
            unused.clear();
        }
    }
    PgStatement(const PgStatement&) = delete;
    PgStatement& operator=(const PgStatement&) = delete;

    void bind(int index, const QVariant& value) override
    {
        const size_t i = slot(index);
        if (!value.isValid() || value.isNull()) {
            m_set[i] = false;
            return;
        }
        bool binary = false;
        m_values[i] = parameterText(value, &binary);
        m_binary[i] = binary ? 1 : 0;
        m_set[i] = true;
    }
    void bindBorrowedText(int index, const QByteArray& utf8) override
    {
        const size_t i = slot(index);
        m_values[i] = utf8;
        m_binary[i] = 0;
        m_set[i] = true;
    }
    bool step() override
    {
        if (!m_result) {
            execute();
        }
        return ++m_row < PQntuples(m_result.get());
    }
    void reset() override
    {
        m_result.reset();
        m_row = -1;
    }
    void clearBindings() override { m_set.assign(m_set.size(), false); }
    int changes() const override { return m_changes; }
    int columnCount() const override { return PQnfields(m_description.get()); }
    QString columnName(int column) const override { return QString::fromUtf8(PQfname(m_description.get(), column)); }
    QVariant value(int column) const override { return valueOf(m_result.get(), m_row, column); }
    qint64 int64(int column) const override { return value(column).toLongLong(); }
    ColumnOrigin origin(int column) const override;

private:
    /// Prepares the statement and reads its description in one round trip (libpq's pipeline):
    /// the engine prepares a statement for every new text, a person's detail list included.
    void prepareAndDescribe(PGconn* conn, const QByteArray& text, const QString& sql)
    {
        if (!PQenterPipelineMode(conn)) {
            checked(conn, PQprepare(conn, m_name.constData(), text.constData(), 0, nullptr), PGRES_COMMAND_OK, sql);
            m_description = checked(conn, PQdescribePrepared(conn, m_name.constData()), PGRES_COMMAND_OK, sql);
            return;
        }
        const bool sent = PQsendPrepare(conn, m_name.constData(), text.constData(), 0, nullptr) &&
                          PQsendDescribePrepared(conn, m_name.constData()) && PQpipelineSync(conn);
        // Every result up to the sync is read, whatever failed, so that the connection is usable.
        Result prepared{nullptr, &PQclear};
        Result described{nullptr, &PQclear};
        int commands = 0;
        while (sent) {
            Result result = adopt(PQgetResult(conn));
            if (!result) {
                ++commands; // the end of one command's results
                continue;
            }
            const ExecStatusType status = PQresultStatus(result.get());
            if (status == PGRES_PIPELINE_SYNC) {
                break;
            }
            if (commands == 0 && !prepared) {
                prepared = std::move(result);
            } else if (commands == 1 && !described) {
                described = std::move(result);
            }
        }
        PQexitPipelineMode(conn);
        if (!sent || !prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK) {
            throw failureOf(conn, prepared.get(), sql);
        }
        if (!described || PQresultStatus(described.get()) != PGRES_COMMAND_OK) {
            throw failureOf(conn, described.get(), sql);
        }
        m_description = std::move(described);
    }

    size_t slot(int index) const
    {
        if (index < 1 || size_t(index) > m_values.size()) {
            throw DbError(QStringLiteral("参数序号超出范围：%1").arg(index), SQLITE_RANGE, SQLITE_RANGE, m_sql);
        }
        return size_t(index - 1);
    }
    void readOrigins() const;
    void execute();
    void executeReadOnly(const std::vector<const char*>& values, const std::vector<int>& lengths);

    std::shared_ptr<PgConnection> m_connection;
    QString m_sql;
    bool m_readOnly;
    QByteArray m_name;
    Result m_description{nullptr, &PQclear};
    Result m_result{nullptr, &PQclear};
    std::vector<QByteArray> m_values;
    std::vector<bool> m_set;
    std::vector<int> m_binary;
    int m_row = -1;
    int m_changes = 0;
};

void PgStatement::execute()
{
    std::vector<const char*> values(m_values.size());
    std::vector<int> lengths(m_values.size());
    for (size_t i = 0; i < m_values.size(); ++i) {
        values[i] = m_set[i] ? m_values[i].constData() : nullptr;
        lengths[i] = int(m_values[i].size());
    }
    if (m_readOnly) {
        executeReadOnly(values, lengths);
        return;
    }
    PGconn* conn = m_connection->conn;
    m_result = adopt(PQexecPrepared(conn, m_name.constData(), int(values.size()), values.data(), lengths.data(),
                                    m_binary.data(), 0));
    const ExecStatusType status = PQresultStatus(m_result.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
        const DbError error = failureOf(conn, m_result.get(), m_sql);
        reset();
        throw error;
    }
    m_changes = std::atoi(PQcmdTuples(m_result.get()));
    m_row = -1;
}

/// The user's statement runs in a transaction of its own that may only read: a write hidden in it
/// (a function, a data-changing WITH) fails on the server and changes nothing.
void PgStatement::executeReadOnly(const std::vector<const char*>& values, const std::vector<int>& lengths)
{
    PGconn* conn = m_connection->conn;
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) {
        throw RefusedStatement(QStringLiteral("只能在事务之外执行查询语句"), SQLITE_AUTH, SQLITE_AUTH, m_sql);
    }
    checked(conn, PQexec(conn, "BEGIN READ ONLY"), PGRES_COMMAND_OK, m_sql);
    m_result = adopt(PQexecPrepared(conn, m_name.constData(), int(values.size()), values.data(), lengths.data(),
                                    m_binary.data(), 0));
    if (PQresultStatus(m_result.get()) != PGRES_TUPLES_OK) {
        const DbError error = failureOf(conn, m_result.get(), m_sql);
        adopt(PQexec(conn, "ROLLBACK"));
        reset();
        if (error.rc() == SQLITE_AUTH) {
            throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句（%1）").arg(error.detail()),
                                   SQLITE_AUTH, SQLITE_AUTH, m_sql);
        }
        throw error;
    }
    adopt(PQexec(conn, "COMMIT"));
    m_changes = 0;
    m_row = -1;
}

ColumnOrigin PgStatement::origin(int column) const
{
    const Oid table = PQftable(m_description.get(), column);
    const int attribute = PQftablecol(m_description.get(), column);
    if (table == InvalidOid || attribute <= 0) {
        return {};
    }
    const auto key = qMakePair(table, attribute);
    if (!m_connection->origins.contains(key)) {
        readOrigins();
    }
    return m_connection->origins.value(key);
}

/// The origins of every column of the description the connection does not know yet, read in one
/// statement: a list of fifty columns described for the first time costs one round trip, not fifty.
void PgStatement::readOrigins() const
{
    QHash<QPair<Oid, int>, ColumnOrigin>& origins = m_connection->origins;
    QList<QPair<Oid, int>> unknown;
    QByteArrayList tables;
    QByteArrayList attributes;
    for (int column = 0; column < PQnfields(m_description.get()); ++column) {
        const auto key = qMakePair(PQftable(m_description.get(), column), PQftablecol(m_description.get(), column));
        if (key.first != InvalidOid && key.second > 0 && !origins.contains(key) && !unknown.contains(key)) {
            unknown << key;
            tables << QByteArray::number(key.first);
            attributes << QByteArray::number(key.second);
        }
    }
    if (unknown.isEmpty()) {
        return;
    }
    PGconn* conn = m_connection->conn;
    const QByteArray tableArray = '{' + tables.join(',') + '}';
    const QByteArray attributeArray = '{' + attributes.join(',') + '}';
    const char* values[] = {tableArray.constData(), attributeArray.constData()};
    static const char* const sql = "SELECT c.oid, a.attnum, c.relname, a.attname, format_type(a.atttypid, a.atttypmod) "
                                   "FROM unnest($1::oid[], $2::int2[]) AS k(rel, num) "
                                   "JOIN pg_class c ON c.oid = k.rel "
                                   "JOIN pg_attribute a ON a.attrelid = k.rel AND a.attnum = k.num";
    const Result result = checked(conn, PQexecParams(conn, sql, 2, nullptr, values, nullptr, nullptr, 0),
                                  PGRES_TUPLES_OK, QString::fromLatin1(sql));
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        ColumnOrigin origin;
        origin.table = QString::fromUtf8(PQgetvalue(result.get(), row, 2));
        origin.column = QString::fromUtf8(PQgetvalue(result.get(), row, 3));
        origin.declaredType = declaredTypeOf(QString::fromUtf8(PQgetvalue(result.get(), row, 4)));
        const Oid table = Oid(std::strtoul(PQgetvalue(result.get(), row, 0), nullptr, 10));
        const int attribute = std::atoi(PQgetvalue(result.get(), row, 1));
        origins.insert(qMakePair(table, attribute), origin);
    }
    // A column the catalog does not name (dropped meanwhile) has no origin.
    for (const auto& key : std::as_const(unknown)) {
        if (!origins.contains(key)) {
            origins.insert(key, ColumnOrigin());
        }
    }
}

QString quoteName(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

/// A value as a field of COPY's text format.
void appendCopyField(QByteArray& line, const QVariant& value)
{
    if (!value.isValid() || value.isNull()) {
        line += "\\N";
        return;
    }
    bool binary = false;
    QByteArray text = parameterText(value, &binary);
    if (binary) {
        text = "\\x" + text.toHex();
    }
    for (const char c : std::as_const(text)) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

void noticeToDebug(void*, const char* message)
{
    qDebug().noquote() << QString::fromUtf8(message).trimmed();
}

} // namespace

QString numberedParameters(const QString& sql, int* count)
{
    QString out;
    out.reserve(sql.size() + 8);
    int highest = 0;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const int end = sql.indexOf(c, i + 1);
            const int stop = end < 0 ? sql.size() - 1 : end;
            out += QStringView(sql).mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'-' && sql.mid(i, 2) == QLatin1String("--")) {
            const int end = sql.indexOf(u'\n', i);
            const int stop = end < 0 ? sql.size() - 1 : end;
            out += QStringView(sql).mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'/' && sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? sql.size() - 1 : end + 1;
            out += QStringView(sql).mid(i, stop - i + 1);
            i = stop;
        } else if (c == u'?') {
            int j = i + 1;
            while (j < sql.size() && sql[j].isDigit()) {
                ++j;
            }
            // As SQLite numbers them: a bare ? takes the number after the highest one before it.
            const int number = j > i + 1 ? sql.mid(i + 1, j - i - 1).toInt() : highest + 1;
            highest = std::max(highest, number);
            out += u'$' + QString::number(number);
            i = j - 1;
        } else {
            out += c;
        }
    }
    *count = highest;
    return out;
}

void checkServerSettings(const QString& conninfo)
{
    const QByteArray info = conninfo.toUtf8();
    char* parseError = nullptr;
    PQconninfoOption* options = PQconninfoParse(info.constData(), &parseError);
    if (!options) {
        const QString detail = parseError ? QString::fromUtf8(parseError).trimmed() : QString();
        PQfreemem(parseError);
        throw serverFailure(QStringLiteral("08001"), detail);
    }
    bool hasPassword = false;
    for (const PQconninfoOption* option = options; option->keyword; ++option) {
        hasPassword |= qstrcmp(option->keyword, "password") == 0 && option->val && *option->val;
    }
    PQconninfoFree(options);
    if (hasPassword) {
        throw DbError(QStringLiteral("数据库服务器的连接设置中不能写口令，口令请放在 PGPASSFILE 或 ~/.pgpass 中"),
                      SQLITE_CANTOPEN, SQLITE_CANTOPEN);
    }
}

PgBackend::PgBackend(const QString& conninfo, const QString& user, const QString& password)
    : m_connection(std::make_shared<PgConnection>())
{
    checkServerSettings(conninfo);
    const QByteArray info = conninfo.toUtf8();
    // The string stands first and is expanded; the login's own user and password follow it and
    // take precedence over what it names.
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    std::vector<const char*> keywords{"dbname"};
    std::vector<const char*> values{info.constData()};
    if (!user.isEmpty()) {
        keywords.push_back("user");
        values.push_back(userBytes.constData());
        keywords.push_back("password");
        values.push_back(passwordBytes.constData());
    }
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    m_connection->conn = PQconnectdbParams(keywords.data(), values.data(), 1);
    PGconn* conn = m_connection->conn;
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        throw serverFailure(
            detail.contains(QLatin1String("password")) ? QStringLiteral("28P01") : QStringLiteral("08001"), detail);
    }
    PQsetNoticeProcessor(conn, noticeToDebug, nullptr);
    // Texts travel as UTF-8 and dates as ISO text, whatever the server's defaults.
    executeScript(QStringLiteral("SET client_encoding = 'UTF8'; SET DateStyle = 'ISO, YMD'; "
                                 "SET IntervalStyle = 'iso_8601'; SET extra_float_digits = 1"));
    // Today and now are the clerk's, as on the file, not the server machine's.
    const QByteArray zone = QTimeZone::systemTimeZoneId();
    if (!zone.isEmpty()) {
        try {
            executeScript(
                QStringLiteral("SET TimeZone = '%1'").arg(QString::fromUtf8(zone).replace(u'\'', QLatin1String("''"))));
        } catch (const DbError& e) {
            qWarning().noquote() << QStringLiteral("数据库服务器不认识本机的时区：") + e.message();
        }
    }
}

PgBackend::~PgBackend()
{
    m_listener.reset(); // its socket notifier goes before the socket
    PQfinish(m_connection->conn);
    m_connection->conn = nullptr;
}

std::unique_ptr<BackendStatement> PgBackend::prepare(const QString& sql)
{
    return std::make_unique<PgStatement>(m_connection, sql, false);
}

std::unique_ptr<BackendStatement> PgBackend::prepareReadOnly(const QString& sql)
{
    std::unique_ptr<PgStatement> statement;
    try {
        statement = std::make_unique<PgStatement>(m_connection, sql, true);
    } catch (const DbError& error) {
        // A prepared statement holds one command: a second one is refused here.
        if (error.detail().contains(QLatin1String("multiple commands"))) {
            throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句：文本中有多条语句"), SQLITE_AUTH,
                                   SQLITE_AUTH, sql);
        }
        throw;
    }
    if (statement->columnCount() == 0) {
        throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句"), SQLITE_AUTH, SQLITE_AUTH, sql);
    }
    return statement;
}

void PgBackend::executeScript(const QString& sql)
{
    PGconn* conn = m_connection->conn;
    const Result result = adopt(PQexec(conn, sql.toUtf8().constData()));
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
        throw failureOf(conn, result.get(), sql);
    }
}

bool PgBackend::connectionLost() const
{
    return PQstatus(m_connection->conn) == CONNECTION_BAD;
}

bool PgBackend::inTransaction() const
{
    return PQtransactionStatus(m_connection->conn) != PQTRANS_IDLE;
}

qint64 PgBackend::lastInsertRowId()
{
    // The last value the rowid identity of any table gave out in this session.
    PGconn* conn = m_connection->conn;
    const Result result = checked(conn, PQexec(conn, "SELECT lastval()"), PGRES_TUPLES_OK, QStringLiteral("lastval"));
    return std::strtoll(PQgetvalue(result.get(), 0, 0), nullptr, 10);
}

QStringList PgBackend::tableNames()
{
    // roster_schema holds the schema version, which a file keeps outside its tables, and
    // namedtexts the texts a file archive keeps as files beside it: neither is a table of the
    // archive, as SQLite's own tables are none.
    const auto stmt =
        prepare(QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                               "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN "
                               "('r', 'p') AND c.relname NOT IN ('roster_schema', 'namedtexts') ORDER BY c.relname"));
    QStringList names;
    while (stmt->step()) {
        names << stmt->value(0).toString();
    }
    return names;
}

QStringList PgBackend::versionedTables()
{
    const auto stmt = prepare(QStringLiteral(
        "SELECT c.relname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = "
        "c.relnamespace WHERE n.nspname = current_schema() AND a.attname = 'row_version' AND NOT a.attisdropped"));
    QStringList tables;
    while (stmt->step()) {
        tables << stmt->value(0).toString();
    }
    return tables;
}

QList<QPair<QString, QString>> PgBackend::tableColumns(const QString& table)
{
    // A column is named as the archive's script spells it where the schema kept that spelling
    // beside it (a comment that differs from the name in case only); the server's name otherwise.
    const auto stmt = prepare(QStringLiteral(
        "SELECT CASE WHEN lower(col_description(a.attrelid, a.attnum)) = a.attname "
        "THEN col_description(a.attrelid, a.attnum) ELSE a.attname END, format_type(a.atttypid, a.atttypmod) "
        "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
        "WHERE n.nspname = current_schema() AND c.relname = ?1 AND a.attnum > 0 AND NOT a.attisdropped AND "
        "a.attname NOT IN ('rowid', 'row_version') ORDER BY a.attnum"));
    stmt->bind(1, table);
    QList<QPair<QString, QString>> columns;
    while (stmt->step()) {
        columns << qMakePair(stmt->value(0).toString(), declaredTypeOf(stmt->value(1).toString()));
    }
    return columns;
}

QStringList PgBackend::indexColumns(const QString& index)
{
    const auto stmt = prepare(QStringLiteral(
        "SELECT pg_get_indexdef(i.indexrelid, k, true) FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
        "JOIN pg_namespace n ON n.oid = c.relnamespace, generate_series(1, i.indnkeyatts) k "
        "WHERE n.nspname = current_schema() AND c.relname = ?1 ORDER BY k"));
    stmt->bind(1, index);
    QStringList columns;
    while (stmt->step()) {
        columns << stmt->value(0).toString();
    }
    return columns;
}

void PgBackend::copyRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    PGconn* conn = m_connection->conn;
    QStringList quoted;
    for (const QString& column : columns) {
        quoted << quoteName(column);
    }
    const QString sql = QStringLiteral("COPY %1(%2) FROM STDIN").arg(quoteName(table), quoted.join(u','));
    checked(conn, PQexec(conn, sql.toUtf8().constData()), PGRES_COPY_IN, sql);
    QByteArray buffer;
    bool sent = true;
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i > 0) {
                buffer += '\t';
            }
            appendCopyField(buffer, row[i]);
        }
        buffer += '\n';
        if (buffer.size() > 1 << 16) {
            sent = sent && PQputCopyData(conn, buffer.constData(), int(buffer.size())) == 1;
            buffer.clear();
        }
    }
    if (!buffer.isEmpty()) {
        sent = sent && PQputCopyData(conn, buffer.constData(), int(buffer.size())) == 1;
    }
    PQputCopyEnd(conn, sent ? nullptr : "the copy could not be sent");
    // The copy's own result, then the end of the command.
    const Result result = adopt(PQgetResult(conn));
    std::optional<DbError> error;
    if (!result || PQresultStatus(result.get()) != PGRES_COMMAND_OK) {
        error = failureOf(conn, result.get(), sql);
    }
    while (PGresult* more = PQgetResult(conn)) {
        PQclear(more);
    }
    if (error) {
        throw *error;
    }
}

QStringList PgBackend::check()
{
    // Every row of every table read once on the server: a damaged page or a value that can no
    // longer be read fails there and is reported with its table.
    QStringList problems;
    for (const QString& table : tableNames()) {
        const QString sql = QStringLiteral("SELECT count(*), sum(length(t::text)) FROM %1 t").arg(quoteName(table));
        try {
            executeScript(sql);
        } catch (const DbError& error) {
            problems << QStringLiteral("表 %1：%2").arg(table, error.detail());
        }
    }
    return problems;
}

void PgBackend::vacuum()
{
    // The server passes over, with a mere warning, every table the login does not own: a
    // compaction by an administrator who is not the archive's owner would be reported done.
    const auto notOwned = prepare(QStringLiteral(
        "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
        "current_schema() AND c.relkind IN ('r', 'p') AND NOT pg_has_role(c.relowner, 'USAGE') ORDER BY 1"));
    if (notOwned->step()) {
        throw serverFailure(QStringLiteral("42501"),
                            QStringLiteral("must be owner of table %1").arg(notOwned->value(0).toString()));
    }
    executeScript(QStringLiteral("VACUUM (ANALYZE)"));
}

void PgBackend::listen(const QStringList& channels, std::function<void(const QList<ServerNotice>&)> deliver)
{
    m_listener.reset();
    m_listener = std::make_unique<PgNoticeListener>(m_connection->conn, channels, std::move(deliver));
}

void PgBackend::notify(const QString& channel, const QString& payload)
{
    sendNotice(m_connection->conn, channel, payload);
}

} // namespace engine

namespace engine {

namespace {

/// Runs one statement with text parameters and no preparation, for the statements of a bulk
/// append that each run once per batch.
Result runOnce(PGconn* conn, const QString& sql, const QList<QByteArray>& parameters, ExecStatusType expected)
{
    std::vector<const char*> values;
    for (const QByteArray& parameter : parameters) {
        values.push_back(parameter.constData());
    }
    const QByteArray text = sql.toUtf8();
    return checked(
        conn, PQexecParams(conn, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
        expected, sql);
}

/// What the catalog says a table refuses, for finding those rows before they are stored.
struct TableRules
{
    using Required = RequiredColumn;
    struct UniqueKey
    {
        QStringList expressions; ///< the index's keys, as the server writes them
        QStringList columns;     ///< the columns they are computed from, in table order
    };
    QStringList columns;           ///< every column a row can be given (rowid and generated ones left out)
    QHash<QString, QString> types; ///< each column's type as the server writes it
    std::vector<Required> required;
    std::vector<UniqueKey> unique;
};

TableRules rulesOf(PGconn* conn, const QString& table)
{
    TableRules rules;
    const QList<QByteArray> name{table.toUtf8()};
    const Result columns = runOnce(conn,
                                   QStringLiteral("SELECT attname, attnotnull, atthasdef, format_type(atttypid, "
                                                  "atttypmod) FROM pg_attribute WHERE "
                                                  "attrelid = to_regclass(quote_ident($1)) AND attnum > 0 AND NOT "
                                                  "attisdropped AND attgenerated = '' AND attname <> 'rowid' "
                                                  "ORDER BY attnum"),
                                   name, PGRES_TUPLES_OK);
    for (int row = 0; row < PQntuples(columns.get()); ++row) {
        const QString column = QString::fromUtf8(PQgetvalue(columns.get(), row, 0));
        rules.columns << column;
        rules.types.insert(column, QString::fromUtf8(PQgetvalue(columns.get(), row, 3)));
        if (PQgetvalue(columns.get(), row, 1)[0] == 't') {
            rules.required.push_back({column, PQgetvalue(columns.get(), row, 2)[0] == 't'});
        }
    }
    // The unique indexes but the rowid's, each key as its definition writes it (jet.nocase(id)
    // for a text compared without case) and the columns it is made of or computed from, which the
    // refusal names.
    const Result keys = runOnce(
        conn,
        QStringLiteral("SELECT i.indexrelid, pg_get_indexdef(i.indexrelid, k, true), (SELECT string_agg(a.attname, "
                       "',' ORDER BY a.attnum) FROM pg_attribute a WHERE a.attrelid = i.indrelid AND (a.attnum = "
                       "ANY(i.indkey) OR a.attnum IN (SELECT d.refobjsubid FROM pg_depend d WHERE d.classid = "
                       "'pg_class'::regclass AND d.objid = i.indexrelid AND d.refclassid = 'pg_class'::regclass))) "
                       "FROM pg_index i, "
                       "generate_series(1, i.indnkeyatts) k WHERE i.indrelid = to_regclass(quote_ident($1)) AND "
                       "i.indisunique AND NOT i.indisprimary AND i.indpred IS NULL ORDER BY i.indexrelid, k"),
        name, PGRES_TUPLES_OK);
    QByteArray index;
    for (int row = 0; row < PQntuples(keys.get()); ++row) {
        if (index != PQgetvalue(keys.get(), row, 0)) {
            index = PQgetvalue(keys.get(), row, 0);
            rules.unique.push_back({{}, QString::fromUtf8(PQgetvalue(keys.get(), row, 2)).split(u',')});
        }
        rules.unique.back().expressions << QString::fromUtf8(PQgetvalue(keys.get(), row, 1));
    }
    return rules;
}

/// The names of `columns` as the schema spells them, by their server names.
QHash<QString, QString> spellings(const QStringList& columns)
{
    QHash<QString, QString> spelled;
    for (const QString& column : columns) {
        spelled.insert(column.toLower(), column);
    }
    return spelled;
}

/// The refusals of the staged rows, in their order: the first required column without a value
/// (SQLite checks them in the table's order, before any unique key), then a unique key already
/// stored or given by an earlier row that is itself stored.
QString refusalsSql(const TableRules& rules, const QStringList& staged, const QString& table, const QString& source)
{
    QStringList missing;
    for (size_t r = 0; r < rules.required.size(); ++r) {
        const TableRules::Required& required = rules.required[r];
        const qsizetype at = staged.indexOf(required.column);
        const QString given = QStringLiteral("substr(roster_set, %1, 1) = '1'").arg(at + 1);
        const QString column = quoteName(required.column);
        QString condition;
        if (at >= 0) {
            condition = required.hasDefault ? QStringLiteral("(%1 AND %2 IS NULL)").arg(given, column)
                                            : QStringLiteral("(NOT %1 OR %2 IS NULL)").arg(given, column);
        } else if (!required.hasDefault) {
            condition = QStringLiteral("true");
        }
        if (!condition.isEmpty()) {
            missing << QStringLiteral("WHEN %1 THEN %2").arg(condition).arg(r);
        }
    }
    QStringList keyed{QStringLiteral("roster_line"),
                      missing.isEmpty() ? QStringLiteral("NULL::int AS missing")
                                        : QStringLiteral("CASE %1 END AS missing").arg(missing.join(u' '))};
    QStringList ranked{QStringLiteral("*")};
    QStringList duplicate;
    QString stored;
    for (size_t u = 0; u < rules.unique.size(); ++u) {
        QStringList names;
        QStringList present{QStringLiteral("missing IS NULL")};
        QStringList equal;
        const QStringList& expressions = rules.unique[u].expressions;
        for (int k = 0; k < expressions.size(); ++k) {
            const QString name = QStringLiteral("k%1_%2").arg(u).arg(k);
            keyed << QStringLiteral("(%1) AS %2").arg(expressions[k], name);
            names << name;
            present << name + QStringLiteral(" IS NOT NULL");
            equal << QStringLiteral("(%1) = ranked.%2").arg(expressions[k], name);
        }
        const QString given = present.join(QLatin1String(" AND "));
        ranked << QStringLiteral("CASE WHEN %1 THEN row_number() OVER (PARTITION BY %1, %2 ORDER BY roster_line) END "
                                 "AS r%3")
                      .arg(given, names.join(u','))
                      .arg(u);
        // A lateral look-up through the key's index for each row: as EXISTS the planner, which
        // knows nothing yet of the rows this transaction added, hashed the whole table instead,
        // once per batch, so that each batch of an import took longer than the one before.
        stored += QStringLiteral(" LEFT JOIN LATERAL (SELECT true AS hit FROM %1 WHERE ranked.r%2 = 1 AND %3 LIMIT 1) "
                                 "s%2 ON true")
                      .arg(quoteName(table))
                      .arg(u)
                      .arg(equal.join(QLatin1String(" AND ")));
        duplicate << QStringLiteral("WHEN r%1 > 1 OR s%1.hit THEN %1").arg(u);
    }
    const QString duplicates =
        duplicate.isEmpty() ? QStringLiteral("NULL::int") : QStringLiteral("CASE %1 END").arg(duplicate.join(u' '));
    return QStringLiteral("SELECT roster_line, missing, duplicate FROM (SELECT roster_line, missing, %1 AS duplicate "
                          "FROM (SELECT %2 FROM (SELECT %3 FROM %4) keyed) ranked%5) found WHERE missing IS NOT NULL "
                          "OR duplicate IS NOT NULL ORDER BY roster_line")
        .arg(duplicates, ranked.join(u','), keyed.join(u','), source, stored);
}

} // namespace

std::vector<RequiredColumn> PgBackend::requiredColumns(const QString& table)
{
    return rulesOf(m_connection->conn, table.toLower()).required;
}

namespace {

/// Values as the text of a server array: every element quoted, Null as NULL.
QByteArray arrayLiteral(const std::vector<StagedRow>& rows, int column)
{
    QByteArray text = "{";
    for (const StagedRow& row : rows) {
        if (text.size() > 1) {
            text += ',';
        }
        const QVariant& value = row.values[column];
        if (row.set[column] != '1' || !value.isValid() || value.isNull()) {
            text += "NULL";
            continue;
        }
        bool binary = false;
        QByteArray element = parameterText(value, &binary);
        if (binary) {
            element = "\\x" + element.toHex();
        }
        text += '"' + element.replace('\\', "\\\\").replace('"', "\\\"") + '"';
    }
    return text + '}';
}

/// The rows' columns the table's rules read (its required and unique columns), as a relation
/// `staging` of the batch's arrays with each row's position and the columns it sets; a column no
/// row gives is Null there.
QString keysSource(const TableRules& rules, const QStringList& staged, const std::vector<StagedRow>& rows,
                   QList<QByteArray>& parameters)
{
    QStringList needed;
    for (const TableRules::Required& required : rules.required) {
        needed << required.column;
    }
    for (const TableRules::UniqueKey& key : rules.unique) {
        needed << key.columns;
    }
    needed.removeDuplicates();
    QByteArray lines = "{";
    QByteArray sets = "{";
    for (const StagedRow& row : rows) {
        lines += (lines.size() > 1 ? "," : "") + QByteArray::number(row.position);
        sets += (sets.size() > 1 ? "," : "") + row.set;
    }
    parameters = {lines + '}', sets + '}'};
    QStringList arrays{QStringLiteral("$1::bigint[]"), QStringLiteral("$2::text[]")};
    QStringList names{QStringLiteral("roster_line"), QStringLiteral("roster_set")};
    QStringList selected = names;
    for (const QString& column : std::as_const(needed)) {
        const qsizetype at = staged.indexOf(column);
        const QString type = rules.types.value(column, QStringLiteral("text"));
        if (at < 0) {
            selected << QStringLiteral("NULL::%1 AS %2").arg(type, quoteName(column));
            continue;
        }
        parameters << arrayLiteral(rows, int(at));
        arrays << QStringLiteral("$%1::%2[]").arg(parameters.size()).arg(type);
        names << quoteName(column);
        selected << quoteName(column);
    }
    return QStringLiteral("(SELECT %1 FROM unnest(%2) AS batch(%3)) staging")
        .arg(selected.join(u','), arrays.join(u','), names.join(u','));
}

/// The rows the table would refuse (a missing value, a key given twice), each with SQLite's
/// words for it under the caller's spelling of `table`.
std::vector<RefusedRow> findRefusals(PGconn* conn, const TableRules& rules, const QString& table,
                                     const QStringList& columns, const QStringList& staged, const QString& serverTable,
                                     const std::vector<StagedRow>& rows)
{
    std::vector<RefusedRow> refused;
    const QHash<QString, QString> spelled = spellings(columns);
    const auto spell = [&](const QString& column) { return table + u'.' + spelled.value(column, column); };
    QList<QByteArray> parameters;
    const QString source = keysSource(rules, staged, rows, parameters);
    const Result found = runOnce(conn, refusalsSql(rules, staged, serverTable, source), parameters, PGRES_TUPLES_OK);
    for (int row = 0; row < PQntuples(found.get()); ++row) {
        RefusedRow refusal;
        refusal.position = std::strtoll(PQgetvalue(found.get(), row, 0), nullptr, 10);
        if (!PQgetisnull(found.get(), row, 1)) {
            refusal.extendedRc = SQLITE_CONSTRAINT_NOTNULL;
            refusal.detail = QStringLiteral("NOT NULL constraint failed: ") +
                             spell(rules.required[size_t(std::atoi(PQgetvalue(found.get(), row, 1)))].column);
        } else {
            QStringList named;
            for (const QString& column : rules.unique[size_t(std::atoi(PQgetvalue(found.get(), row, 2)))].columns) {
                named << spell(column);
            }
            refusal.extendedRc = SQLITE_CONSTRAINT_UNIQUE;
            refusal.detail = QStringLiteral("UNIQUE constraint failed: ") + named.join(QLatin1String(", "));
        }
        refused.push_back(refusal);
    }
    return refused;
}

/// Copies the rows that were not refused into the table in their order, one COPY per run of rows
/// that set the same columns.
void copyRuns(PgBackend& backend, const std::vector<StagedRow>& rows, const std::vector<RefusedRow>& refused,
              const QStringList& staged, const QString& serverTable)
{
    size_t next = 0;
    size_t at = 0;
    while (at < rows.size()) {
        if (next < refused.size() && refused[next].position == rows[at].position) {
            ++next;
            ++at;
            continue;
        }
        const QByteArray& set = rows[at].set;
        QStringList names;
        for (int i = 0; i < set.size(); ++i) {
            if (set[i] == '1') {
                names << staged[i];
            }
        }
        QList<QVariantList> run;
        while (at < rows.size() && rows[at].set == set &&
               !(next < refused.size() && refused[next].position == rows[at].position)) {
            QVariantList values;
            for (int i = 0; i < set.size(); ++i) {
                if (set[i] == '1') {
                    values << rows[at].values[i];
                }
            }
            run << values;
            ++at;
        }
        if (names.isEmpty()) {
            // COPY names at least one column: a row that sets none takes every default.
            for (qsizetype i = 0; i < run.size(); ++i) {
                backend.executeScript(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(serverTable)));
            }
        } else {
            backend.copyRows(serverTable, names, run);
        }
    }
}

} // namespace

std::vector<RefusedRow> PgBackend::appendRows(const QString& table, const QStringList& columns,
                                              const std::vector<StagedRow>& rows)
{
    // One INSERT per row would cost a round trip each, and one refused row would end the whole
    // transaction (a savepoint per row only moves the cost: past 64 of them the server's cache of
    // them overflows). The rows the table would refuse are found first with one query over the
    // batch's keys, and the others copied into the table in their order, one COPY per run of rows
    // that set the same columns. A staging table that held the whole batch first cost a fifth of
    // the batch: the rows were written and read twice.
    std::vector<RefusedRow> refused;
    if (rows.empty()) {
        return refused;
    }
    PGconn* conn = m_connection->conn;
    const QString serverTable = table.toLower();
    QStringList staged;
    for (const QString& column : columns) {
        staged << column.toLower();
    }
    const TableRules rules = rulesOf(conn, serverTable);
    const bool own = !inTransaction();
    if (own) {
        executeScript(QStringLiteral("BEGIN"));
    }
    try {
        refused = findRefusals(conn, rules, table, columns, staged, serverTable, rows);
        copyRuns(*this, rows, refused, staged, serverTable);
        if (own) {
            executeScript(QStringLiteral("COMMIT"));
        }
    } catch (...) {
        if (own) {
            adopt(PQexec(conn, "ROLLBACK"));
        }
        throw;
    }
    return refused;
}

} // namespace engine

namespace engine {

namespace {

/// A statement whose rows come from the server one at a time (libpq's single-row mode), so that
/// a result of any size never lies whole in memory.
class PgRowStream : public BackendStatement
{
public:
    PgRowStream(std::shared_ptr<PgConnection> connection, const QString& sql)
        : m_connection(std::move(connection)), m_sql(sql)
    {
        PGconn* conn = m_connection->conn;
        int count = 0;
        const QByteArray text = numberedParameters(sql, &count).toUtf8();
        m_name = "roster_stream_" + QByteArray::number(++m_connection->preparedCount);
        checked(conn, PQprepare(conn, m_name.constData(), text.constData(), 0, nullptr), PGRES_COMMAND_OK, sql);
        m_description = checked(conn, PQdescribePrepared(conn, m_name.constData()), PGRES_COMMAND_OK, sql);
        m_values.resize(size_t(PQnparams(m_description.get())));
        m_binary.assign(m_values.size(), 0);
    }
    ~PgRowStream() override
    {
        reset();
        PGconn* conn = m_connection->conn;
        if (conn && PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) != PQTRANS_INERROR) {
            adopt(PQexec(conn, ("DEALLOCATE " + m_name).constData()));
        }
    }
    PgRowStream(const PgRowStream&) = delete;
    PgRowStream& operator=(const PgRowStream&) = delete;

    void bind(int index, const QVariant& value) override
    {
        bool binary = false;
        m_values.at(size_t(index - 1)) =
            !value.isValid() || value.isNull() ? std::nullopt : std::optional(parameterText(value, &binary));
        m_binary[size_t(index - 1)] = binary ? 1 : 0;
    }
    void bindBorrowedText(int index, const QByteArray& utf8) override
    {
        m_values.at(size_t(index - 1)) = utf8;
        m_binary[size_t(index - 1)] = 0;
    }
    bool step() override;
    void reset() override
    {
        // The rows not read are read and dropped: the connection takes no other command before.
        m_row.reset();
        if (m_running) {
            while (PGresult* rest = PQgetResult(m_connection->conn)) {
                PQclear(rest);
            }
            m_running = false;
        }
        m_done = false;
    }
    void clearBindings() override { m_values.assign(m_values.size(), std::nullopt); }
    int changes() const override { return 0; }
    int columnCount() const override { return PQnfields(m_description.get()); }
    QString columnName(int column) const override { return QString::fromUtf8(PQfname(m_description.get(), column)); }
    QVariant value(int column) const override { return valueOf(m_row.get(), 0, column); }
    qint64 int64(int column) const override { return value(column).toLongLong(); }
    ColumnOrigin origin(int) const override
    {
        // What the rows are read for (an export) knows its columns already.
        return {};
    }

private:
    std::shared_ptr<PgConnection> m_connection;
    QString m_sql;
    QByteArray m_name;
    Result m_description{nullptr, &PQclear};
    Result m_row{nullptr, &PQclear};
    std::vector<std::optional<QByteArray>> m_values;
    std::vector<int> m_binary;
    bool m_running = false; ///< sent, and results are left to read
    bool m_done = false;    ///< the last row has been read
};

bool PgRowStream::step()
{
    PGconn* conn = m_connection->conn;
    if (m_done) {
        return false;
    }
    if (!m_running) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const std::optional<QByteArray>& value : m_values) {
            values.push_back(value ? value->constData() : nullptr);
            lengths.push_back(value ? int(value->size()) : 0);
        }
        if (!PQsendQueryPrepared(conn, m_name.constData(), int(values.size()), values.data(), lengths.data(),
                                 m_binary.data(), 0)) {
            throw failureOf(conn, nullptr, m_sql);
        }
        m_running = true;
        PQsetSingleRowMode(conn);
    }
    m_row = adopt(PQgetResult(conn));
    const ExecStatusType status = m_row ? PQresultStatus(m_row.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_SINGLE_TUPLE) {
        return true;
    }
    const std::optional<DbError> error =
        status == PGRES_TUPLES_OK ? std::nullopt : std::optional(failureOf(conn, m_row.get(), m_sql));
    reset();
    m_done = true;
    if (error) {
        m_done = false;
        throw *error;
    }
    return false;
}

} // namespace

std::unique_ptr<BackendStatement> PgBackend::prepareStreaming(const QString& sql)
{
    return std::make_unique<PgRowStream>(m_connection, sql);
}

QString PgBackend::quoteIdentifier(const QString& name) const
{
    const QByteArray bytes = name.toUtf8();
    char* quoted = PQescapeIdentifier(m_connection->conn, bytes.constData(), size_t(bytes.size()));
    if (!quoted) {
        throw serverFailure(QStringLiteral("22021"), QString::fromUtf8(PQerrorMessage(m_connection->conn)).trimmed());
    }
    const QString result = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return result;
}

QString PgBackend::quoteLiteral(const QString& text) const
{
    const QByteArray bytes = text.toUtf8();
    char* quoted = PQescapeLiteral(m_connection->conn, bytes.constData(), size_t(bytes.size()));
    if (!quoted) {
        throw serverFailure(QStringLiteral("22021"), QString::fromUtf8(PQerrorMessage(m_connection->conn)).trimmed());
    }
    const QString result = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return result;
}

QString PgBackend::passwordDigest(const QString& user, const QString& password) const
{
    char* digest =
        PQencryptPasswordConn(m_connection->conn, password.toUtf8().constData(), user.toUtf8().constData(), nullptr);
    if (!digest) {
        throw serverFailure(QStringLiteral("08000"), QString::fromUtf8(PQerrorMessage(m_connection->conn)).trimmed());
    }
    const QString result = QString::fromUtf8(digest);
    PQfreemem(digest);
    return result;
}

} // namespace engine
