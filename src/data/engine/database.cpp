/*
 * Implements the engine's access to a database. DbError carries Chinese texts mapped from SQLite
 * result codes and from PostgreSQL SQLSTATEs. Statement takes its prepared statements from a
 * per-connection StatementCache, and Database opens a file, memory or server backend and
 * translates Jet SQL before running it. Transaction nests as savepoints, raising a depth that
 * transactionEnded lowers, and work outside the database registered with addTransactionWork is
 * finished or undone when its level ends. Once the engine has dropped a running transaction, a
 * stored TransactionLost makes every later statement in it fail alike.
 */
#include "data/engine/database.h"

#include "data/engine/statement.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>

#include <QDebug>
#include <QScopeGuard>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "data/engine/jetsql.h"
#include "data/engine/pgbackend.h"
#include "data/engine/sqlitebackend.h"

#include <sqlite3.h>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Errors

DbError::DbError(const QString& message, int rc, int extendedRc, const QString& sql, const QString& detail)
    : RosterError(message), m_rc(rc), m_extendedRc(extendedRc ? extendedRc : rc), m_sql(sql), m_detail(detail)
{
}

// Only the primary code in the low byte counts, so an extended I/O code still matches
// SQLITE_IOERR. Storage, lock and resource failures give a cause text; every other code gives an
// empty one.
QString DbError::causeText() const
{
    // A missing file is left out: it is what the actions' own texts about opening the database
    // ("打开数据库出错！", the start-up question) already say.
    switch (m_rc & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
        return causeMessage(engineText(m_rc, m_extendedRc, QString()), detail());
    default:
        return {};
    }
}

bool DbError::isConstraint() const
{
    // The low byte of an extended code is its primary code, so every SQLITE_CONSTRAINT_* variant
    // counts as a constraint.
    return (m_extendedRc & 0xff) == SQLITE_CONSTRAINT;
}

bool DbError::isMissingValue() const
{
    return m_extendedRc == SQLITE_CONSTRAINT_NOTNULL || m_extendedRc == SQLITE_CONSTRAINT_CHECK;
}

bool DbError::isDuplicate() const
{
    return m_extendedRc == SQLITE_CONSTRAINT_UNIQUE || m_extendedRc == SQLITE_CONSTRAINT_PRIMARYKEY;
}

int DbError::jetCode() const
{
    // Duplicates are tested first; NOT NULL and CHECK each give their own number, and any other
    // failure gives 0.
    if (isDuplicate()) {
        return 3022;
    }
    if (m_extendedRc == SQLITE_CONSTRAINT_NOTNULL) {
        return 3314;
    }
    if (m_extendedRc == SQLITE_CONSTRAINT_CHECK) {
        return 3315;
    }
    return 0;
}

/// The Chinese text for a failure the engine reports, as the Chinese edition of the old engine
/// showed its own, followed by the engine's detail (which names the column, table or file).
QString engineText(int rc, int extendedRc, const QString& detail)
{
    struct Known
    {
        const char* detail;
        const char* text;
    };
    // The Jet functions report their failures with the old engine's English texts.
    static const Known functionTexts[] = {
        {"Overflow", "溢出"},
        {"Division by zero", "除数为零"},
        {"Invalid procedure call or argument", "无效的过程调用或参数"},
        {"Invalid use of Null", "无效使用 Null"},
        {"Type mismatch", "类型不匹配"},
        {"Invalid pattern string.", "无效的模式字符串"},
    };
    QString text;
    switch (rc & 0xff) {
    case SQLITE_ERROR:
        // The detail must equal a known text exactly; a match takes the Chinese text and skips the
        // prefix tests below.
        for (const Known& known : functionTexts) {
            if (detail == QLatin1String(known.detail)) {
                text = QString::fromUtf8(known.text);
            }
        }
        if (!text.isEmpty()) {
            break;
        }
        // Otherwise the detail's first words pick a text: "no such table: person" gives the
        // missing-table text, and any other SQLITE_ERROR the general statement-error text.
        if (detail.startsWith(QLatin1String("no such column"))) {
            text = QStringLiteral("SQL 语句中有未知的字段名");
        } else if (detail.startsWith(QLatin1String("no such table"))) {
            text = QStringLiteral("找不到数据库表");
        } else if (detail.startsWith(QLatin1String("no such function")) ||
                   detail.startsWith(QLatin1String("wrong number of arguments"))) {
            text = QStringLiteral("表达式中有未定义的函数或参数个数不对");
        } else {
            text = QStringLiteral("SQL 语句出错");
        }
        break;
    case SQLITE_PERM:
        text = QStringLiteral("没有访问数据库文件的权限");
        break;
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        text = QStringLiteral("操作被中止");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text = QStringLiteral("数据库正被其他程序使用（已锁定），请稍后再试");
        break;
    case SQLITE_NOMEM:
        text = QStringLiteral("内存不足");
        break;
    case SQLITE_READONLY:
        text = QStringLiteral("数据库是只读的，无法写入，请检查数据库文件及其所在文件夹是否允许写入");
        break;
    case SQLITE_IOERR:
        text = QStringLiteral("读写数据库文件时出错");
        break;
    case SQLITE_CORRUPT:
        text = QStringLiteral("数据库文件已损坏");
        break;
    case SQLITE_FULL:
        text = QStringLiteral("磁盘已满，无法写入数据库");
        break;
    case SQLITE_CANTOPEN:
        text = QStringLiteral("无法打开数据库文件");
        break;
    case SQLITE_TOOBIG:
        text = QStringLiteral("字符串或二进制数据太长");
        break;
    case SQLITE_CONSTRAINT:
        // Chosen by the whole extended code: any constraint not listed here, such as a foreign
        // key, gets the general rule-violation text.
        switch (extendedRc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
            text = QStringLiteral("字段值重复，索引、主关键字或关系中不允许有重复的值");
            break;
        case SQLITE_CONSTRAINT_NOTNULL:
            text = QStringLiteral("字段必须有值");
            break;
        case SQLITE_CONSTRAINT_CHECK:
            text = QStringLiteral("字段值不符合有效性规则");
            break;
        default:
            text = QStringLiteral("操作违反了数据库的规则");
            break;
        }
        break;
    case SQLITE_MISMATCH:
        text = QStringLiteral("数据类型不匹配");
        break;
    case SQLITE_NOTADB:
        text = QStringLiteral("文件不是数据库");
        break;
    case SQLITE_AUTH:
        text = QStringLiteral("语句未获准执行");
        break;
    default:
        text = QStringLiteral("数据库引擎出错");
        break;
    }
    return causeMessage(text, detail);
}

DbError engineFailure(int rc, int extendedRc, const QString& detail, const QString& sql)
{
    // The primary code is stored masked to its low byte, while the extended code is kept whole.
    return DbError(engineText(rc, extendedRc, detail), rc & 0xff, extendedRc, sql, detail);
}

DbError serverFailure(const QString& sqlstate, const QString& detail, const QString& sql)
{
    struct Known
    {
        const char* state; ///< a whole SQLSTATE, or its class of two characters
        int rc;
        int extendedRc;
        const char* text; ///< where SQLite's text for the code would not fit
    };
    static const Known known[] = {
        {"23505", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_UNIQUE, nullptr},
        {"23502", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_NOTNULL, nullptr},
        {"23514", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_CHECK, nullptr},
        {"23503", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT_FOREIGNKEY, nullptr},
        {"23", SQLITE_CONSTRAINT, SQLITE_CONSTRAINT, nullptr},
        {"42703", SQLITE_ERROR, SQLITE_ERROR, "SQL 语句中有未知的字段名"},
        {"42P01", SQLITE_ERROR, SQLITE_ERROR, "找不到数据库表"},
        {"42883", SQLITE_ERROR, SQLITE_ERROR, "表达式中有未定义的函数或参数个数不对"},
        {"42501", SQLITE_AUTH, SQLITE_AUTH, "没有执行此操作的权限"},
        {"25006", SQLITE_AUTH, SQLITE_AUTH, nullptr},
        {"25P02", SQLITE_ABORT, SQLITE_ABORT, "本次操作已失败，事务中的其余语句不再执行"},
        {"22012", SQLITE_ERROR, SQLITE_ERROR, "除数为零"},
        {"22003", SQLITE_ERROR, SQLITE_ERROR, "溢出"},
        {"22001", SQLITE_TOOBIG, SQLITE_TOOBIG, nullptr},
        {"22", SQLITE_MISMATCH, SQLITE_MISMATCH, nullptr},
        {"40", SQLITE_BUSY, SQLITE_BUSY, nullptr},
        {"55P03", SQLITE_BUSY, SQLITE_BUSY, nullptr},
        {"57014", SQLITE_INTERRUPT, SQLITE_INTERRUPT, nullptr},
        {"53100", SQLITE_FULL, SQLITE_FULL, "数据库服务器的磁盘已满，无法写入"},
        {"53200", SQLITE_NOMEM, SQLITE_NOMEM, nullptr},
        {"08", SQLITE_CANTOPEN, SQLITE_CANTOPEN, "无法连接数据库服务器"},
        {"28", SQLITE_CANTOPEN, SQLITE_CANTOPEN, "数据库服务器拒绝登录"},
        {"3D", SQLITE_CANTOPEN, SQLITE_CANTOPEN, "数据库服务器上没有这个数据库"},
        {"XX", SQLITE_CORRUPT, SQLITE_CORRUPT, "数据库服务器上的数据已损坏"},
        // The schema jet's functions raise the old engine's English texts, as SQLite's do.
        {"P0001", SQLITE_ERROR, SQLITE_ERROR, nullptr},
    };
    // Entries match by prefix in table order, so a whole SQLSTATE stands before its class. "23505"
    // finds the UNIQUE entry before "23" catches the other integrity failures, and "22012" finds
    // division by zero before "22" turns the rest into a type mismatch.
    for (const Known& entry : known) {
        if (sqlstate.startsWith(QLatin1String(entry.state))) {
            // An entry's own text wins; without one, engineText is asked with the mapped SQLite
            // codes, so a server's failure reads like SQLite's.
            const QString text = entry.text ? causeMessage(QString::fromUtf8(entry.text), detail)
                                            : engineText(entry.rc, entry.extendedRc, detail);
            return DbError(text, entry.rc, entry.extendedRc, sql, detail);
        }
    }
    // Any other failure of a statement (a syntax error, a wrong type) is the statement's fault.
    return DbError(causeMessage(QStringLiteral("SQL 语句出错"), detail), SQLITE_ERROR, SQLITE_ERROR, sql, detail);
}

// The text is the cause's text without its detail, then a sentence that every change was undone,
// then the cause's detail. The codes stay the cause's, so isConstraint() and the like still answer
// as before.
TransactionLost::TransactionLost(const DbError& cause)
    : DbError(causeMessage(engineText(cause.rc(), cause.extendedRc(), QString()) +
                               QStringLiteral("，本次操作的全部修改已撤销，数据库保持操作前的状态"),
                           cause.detail()),
              cause.rc(), cause.extendedRc(), cause.sql(), cause.detail())
{
}

// ---------------------------------------------------------------------------------------------
// Statements

std::unique_ptr<BackendStatement> StatementCache::acquire(Backend& backend, const QString& sql)
{
    // A cached statement leaves the map while in use, so two live Statements with the same SQL
    // never share one; the second prepares its own.
    const auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        std::unique_ptr<BackendStatement> stmt = std::move(it->second);
        m_statements.erase(it);
        return stmt;
    }
    return backend.prepare(sql);
}

void StatementCache::release(const QString& sql, std::unique_ptr<BackendStatement> stmt)
{
    stmt->reset();
    stmt->clearBindings();
    // Reset and cleared either way. A second statement for SQL already cached is dropped, and once
    // the cache holds more than 200 statements no new one is kept.
    if (m_statements.count(sql) > 0 || m_statements.size() > 200) {
        return;
    }
    m_statements.emplace(sql, std::move(stmt));
}

Statement::Statement(const Database& db, const QString& sql) : m_db(db), m_sql(sql)
{
    if (!db.isOpen()) {
        throw DbError(QStringLiteral("数据库没有打开"), SQLITE_MISUSE);
    }
    m_stmt = db.statements().acquire(db.backend(), sql);
    // The connection number lets the destructor tell whether the connection was replaced while
    // this Statement lived.
    m_connection = db.connectionNumber();
}

// A statement prepared elsewhere has m_cached false, so it is never handed to the cache.
Statement::Statement(const Database& db, std::unique_ptr<BackendStatement> prepared, const QString& sql)
    : m_db(db), m_sql(sql), m_stmt(std::move(prepared)), m_connection(db.connectionNumber()), m_cached(false)
{
}

Statement::~Statement()
{
    // A statement of a connection that has been closed and opened again is not reused.
    if (m_stmt && m_cached && m_db.isOpen() && m_db.connectionNumber() == m_connection) {
        m_db.statements().release(m_sql, std::move(m_stmt));
    }
}

void Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i) {
        // Values bind to ?1, ?2, ... in list order.
        m_stmt->bind(i + 1, values[i]);
    }
}

bool Statement::step()
{
    // Once the transaction is lost, each step throws the same stored TransactionLost before the
    // backend is touched.
    m_db.refuseLostTransaction();
    try {
        return m_stmt->step();
    } catch (const RefusedStatement&) {
        // The server refuses a write of a read-only statement when it runs; nothing was changed.
        throw;
    } catch (const DbError& error) {
        // raise() always throws; it turns the failure into TransactionLost when the engine has
        // dropped the running transaction.
        m_db.raise(error);
    }
}

ResultSet Statement::readAll()
{
    ResultSet result;
    const int count = columnCount();
    for (int i = 0; i < count; ++i) {
        result.columns << columnName(i);
        result.declaredTypes << origin(i).declaredType;
    }
    while (step()) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            row << value(i);
        }
        result.rows << row;
    }
    return result;
}

int Statement::run()
{
    // Steps until no row is left, so a statement that returns rows still runs to its end before
    // changes() is read.
    while (step()) {
    }
    return m_stmt->changes();
}

// ---------------------------------------------------------------------------------------------
// Connection

namespace {

QString firstKeyword(const QString& sql)
{
    int i = 0;
    while (i < sql.size()) {
        if (sql[i].isSpace() || sql[i] == u'(') {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // i is left on the newline, which the next pass skips as whitespace.
            i = sql.indexOf(u'\n', i);
            if (i < 0) {
                return {};
            }
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            i = sql.indexOf(QLatin1String("*/"), i + 2);
            if (i < 0) {
                return {};
            }
            i += 2;
        } else {
            break;
        }
    }
    int j = i;
    while (j < sql.size() && sql[j].isLetter()) {
        ++j;
    }
    return sql.mid(i, j - i).toUpper();
}

} // namespace

Database::Database(QObject* parent) : QObject(parent), m_schema(std::make_unique<jet::SchemaInfo>()) {}

Database::~Database()
{
    close();
}

void Database::setFileName(const QString& fileName)
{
    m_fileName = fileName;
}

void Database::open(const QString& fileName)
{
    setFileName(fileName);
    open();
}

namespace {

/// The login each archive's clerk gave in this program, by connection string.
QHash<QString, QPair<QString, QString>>& clerkLogins()
{
    // One table for the whole process, shared by every Database and keyed by connection string.
    static QHash<QString, QPair<QString, QString>> logins;
    return logins;
}

} // namespace

void Database::setClerkLogin(const QString& conninfo, const QString& user, const QString& password)
{
    // An empty user forgets the login kept for that connection string.
    if (user.isEmpty()) {
        clerkLogins().remove(conninfo);
    } else {
        clerkLogins().insert(conninfo, {user, password});
    }
}

void Database::open()
{
    if (isOpen()) {
        return;
    }
    if (beforeConnect) {
        beforeConnect(*this);
    }
    // A server name wins over a file name.
    if (!m_server.isEmpty()) {
        adopt(connectServer(), false);
        return;
    }
    const QFileInfo info(m_fileName);
    // The file must exist and be a regular file. A zero-length file is refused as not a database
    // before SQLite is given it.
    if (m_fileName.isEmpty() || !info.exists() || !info.isFile()) {
        throw engineFailure(SQLITE_CANTOPEN, SQLITE_CANTOPEN,
                            QStringLiteral("unable to open database file: %1").arg(m_fileName));
    }
    if (info.size() == 0) {
        throw engineFailure(SQLITE_NOTADB, SQLITE_NOTADB, QStringLiteral("file is not a database: %1").arg(m_fileName));
    }
    adopt(std::make_unique<SqliteBackend>(m_fileName, false), false);
}

std::unique_ptr<Backend> Database::connectServer() const
{
    // The Database's own user wins. Without one, the login kept for this connection string is
    // used, and failing that the Database's own empty user and password.
    if (m_serverUser.isEmpty()) {
        const auto clerk = clerkLogins().constFind(m_server);
        if (clerk != clerkLogins().constEnd()) {
            return std::make_unique<PgBackend>(m_server, clerk->first, clerk->second);
        }
    }
    return std::make_unique<PgBackend>(m_server, m_serverUser, m_serverPassword);
}

void Database::reviveLostConnection()
{
    // Inside a transaction the failure belongs to it: its Transaction objects report and end it,
    // and only the statement after them connects again.
    if (!m_backend || m_transactionDepth > 0 || !m_backend->connectionLost()) {
        return;
    }
    // The datasets are not told of a closing: they keep their rows and the clerk's edit, which
    // can then be stored. What the lost session held is made again by the opening: the server
    // forgot its prepared statements (the statements of the old connection are never reused),
    // the archive's shared lock (afterConnect) and the listening to the other sessions.
    std::unique_ptr<Backend> lost = std::move(m_backend);
    // The old backend and its cache are held aside so they can be put back if the new connection
    // fails.
    std::unique_ptr<StatementCache> lostStatements = std::move(m_statements);
    try {
        adopt(connectServer(), false);
    } catch (...) {
        // Still unreachable: the lost connection stays, and the next action tries again.
        m_backend = std::move(lost);
        m_statements = std::move(lostStatements);
        throw;
    }
}

void Database::openMemory(const QString& script)
{
    close();
    adopt(std::make_unique<SqliteBackend>(QStringLiteral(":memory:"), true), true);
    if (!script.isEmpty()) {
        executeScript(script);
    }
}

void Database::adopt(std::unique_ptr<Backend> backend, bool memory)
{
    m_backend = std::move(backend);
    m_memory = memory;
    // A new connection number marks every Statement of the previous connection as stale, and a new
    // cache replaces the old one.
    ++m_connectionNumber;
    m_statements = std::make_unique<StatementCache>();
    // If the schema cannot be read or afterConnect throws, the new backend and cache are dropped
    // so the Database counts as not open, and the failure goes on to the caller.
    try {
        loadSchema();
        if (afterConnect) {
            afterConnect(*this);
        }
    } catch (...) {
        m_statements.reset();
        m_backend.reset();
        throw;
    }
    // Listening and the opened() signal come only after the schema and afterConnect have
    // succeeded.
    listenOnConnection();
    emit opened();
}

void Database::loadSchema()
{
    ++m_schemaNumber;
    m_schema = std::make_unique<jet::SchemaInfo>();
    for (const QString& table : tableNames()) {
        for (const auto& column : tableColumns(table)) {
            // Each column is entered with a kind derived from its declared type; translate() works
            // from this schema.
            m_schema->addColumn(table, column.first, jet::SchemaInfo::kindFromDeclaredType(column.second));
        }
    }
    const QStringList versioned = backend().versionedTables();
    m_versionedTables = QSet<QString>(versioned.begin(), versioned.end());
}

bool Database::hasRowVersions(const QString& table) const
{
    // Looked up in lower case, the case versionedTables reports.
    return m_versionedTables.contains(table.toLower());
}

void Database::close()
{
    if (!m_backend) {
        return;
    }
    // aboutToClose is sent while the backend is still open, and the cache goes before the backend,
    // so no prepared statement outlives its connection.
    emit aboutToClose();
    m_statements.reset();
    m_backend.reset();
    emit closed();
}

bool Database::isServer() const
{
    // Before anything is opened, a configured server name alone decides.
    return m_backend ? m_backend->isServer() : !m_server.isEmpty();
}

Backend& Database::backend() const
{
    if (!m_backend) {
        throw DbError(QStringLiteral("数据库没有打开"), SQLITE_MISUSE);
    }
    return *m_backend;
}

sqlite3* Database::handle() const
{
    const auto* sqlite = dynamic_cast<const SqliteBackend*>(m_backend.get());
    // Null for a server backend or when nothing is open.
    return sqlite ? sqlite->handle() : nullptr;
}

void Database::ensureOpen()
{
    if (isOpen()) {
        reviveLostConnection();
        return;
    }
    // A memory database's contents are gone once it is closed, so it cannot be opened again.
    if (m_memory) {
        throw DbError(QStringLiteral("内存中的数据库关闭后不能再打开"), SQLITE_MISUSE);
    }
    open();
}

QString Database::translate(const QString& jetSql) const
{
    return jet::translate(jetSql, *m_schema, dialect()).sql;
}

jet::Dialect Database::dialect() const
{
    return isServer() ? jet::Dialect::Postgres : jet::Dialect::Sqlite;
}

const jet::SchemaInfo& Database::schema() const
{
    return *m_schema;
}

StatementCache& Database::statements() const
{
    return *m_statements;
}

int Database::execute(const QString& jetSql, const QVariantList& params)
{
    ensureOpen();
    Statement stmt(*this, translate(jetSql));
    stmt.bindAll(params);
    return stmt.run();
}

ResultSet Database::select(const QString& jetSql, const QVariantList& params)
{
    ensureOpen();
    Statement stmt(*this, translate(jetSql));
    stmt.bindAll(params);
    return stmt.readAll();
}

QList<QVariantList> Database::selectRows(const QString& jetSql, const QVariantList& params)
{
    return select(jetSql, params).rows;
}

QVariant Database::selectValue(const QString& jetSql, const QVariantList& params)
{
    const QList<QVariantList> rows = selectRows(jetSql, params);
    // An invalid QVariant when there is no row or the first row has no columns.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

ResultSet Database::selectReadOnly(const QString& jetSql)
{
    ensureOpen();
    // The first keyword is checked before translation and again on the translated SQL, so both
    // texts must start with the same SELECT or WITH. The backend's read-only preparation then
    // refuses any write it finds.
    const QString keyword = firstKeyword(jetSql);
    if (keyword != QLatin1String("SELECT") && keyword != QLatin1String("WITH")) {
        throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句"), SQLITE_AUTH, SQLITE_AUTH, jetSql);
    }
    QString sql;
    try {
        sql = translate(jetSql);
    } catch (const jet::SqlError& e) {
        // Among others: a second statement after the first.
        throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句：%1").arg(e.message()), SQLITE_AUTH,
                               SQLITE_AUTH, jetSql);
    }
    if (firstKeyword(sql) != keyword) {
        throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句"), SQLITE_AUTH, SQLITE_AUTH, sql);
    }
    // Prepared outside the cache, so this backend statement is destroyed afterwards, never reused.
    Statement stmt(*this, m_backend->prepareReadOnly(sql), sql);
    return stmt.readAll();
}

void Database::executeScript(const QString& sql)
{
    if (!m_backend) {
        throw DbError(QStringLiteral("数据库没有打开"), SQLITE_MISUSE);
    }
    refuseLostTransaction();
    try {
        m_backend->executeScript(sql);
    } catch (const DbError& error) {
        raise(error);
    }
    // Any text containing CREATE, ALTER or DROP in any case, even inside a literal, empties the
    // statement cache and reloads the schema, since prepared statements and the Jet schema may be
    // stale.
    if (sql.contains(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
        sql.contains(QLatin1String("ALTER"), Qt::CaseInsensitive) ||
        sql.contains(QLatin1String("DROP"), Qt::CaseInsensitive)) {
        m_statements->clear();
        loadSchema();
    }
}

qint64 Database::lastInsertRowId()
{
    return m_backend ? m_backend->lastInsertRowId() : 0;
}

int Database::schemaVersion()
{
    ensureOpen();
    Statement stmt(*this, isServer() ? QStringLiteral("SELECT version FROM roster_schema")
                                     : QStringLiteral("PRAGMA user_version"));
    // A missing row reads as version 0.
    return stmt.step() ? int(stmt.int64(0)) : 0;
}

void Database::setSchemaVersion(int version)
{
    ensureOpen();
    executeScript((isServer() ? QStringLiteral("UPDATE roster_schema SET version = %1;")
                              : QStringLiteral("PRAGMA user_version = %1;"))
                      .arg(version));
}

bool Database::inTransaction() const
{
    return m_backend && m_backend->inTransaction();
}

void Database::raise(const DbError& failure) const
{
    // SQLite ends the whole transaction after some failures (a full disk, an I/O error, too
    // little memory); the statements after it would each run, and be committed, on their own.
    if (m_transactionDepth > 0 && m_backend && !m_backend->inTransaction()) {
        if (!m_lostTransaction) {
            m_lostTransaction = std::make_shared<const TransactionLost>(failure);
        }
        throw *m_lostTransaction;
    }
    throw failure;
}

void Database::refuseLostTransaction() const
{
    if (m_lostTransaction) {
        throw *m_lostTransaction;
    }
}

namespace {

void runTransactionWork(const std::function<void()>& work)
{
    // The work runs after the transaction has ended, so its failure is only logged; an empty
    // function does nothing.
    if (!work) {
        return;
    }
    try {
        work();
    } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("事务结束后，数据库之外的相应工作失败：") + exceptionText(e);
    }
}

} // namespace

void Database::addTransactionWork(std::function<void()> finish, std::function<void()> undo)
{
    // Outside any transaction the finish work runs at once and the undo is never kept.
    if (m_transactionDepth == 0) {
        runTransactionWork(finish);
        return;
    }
    m_transactionWork.push_back({m_transactionDepth, std::move(finish), std::move(undo)});
}

void Database::transactionEnded(int depth, bool committed)
{
    // depth is the ending Transaction's own level, so the Database falls back to the level around
    // it.
    m_transactionDepth = depth - 1;
    if (m_transactionDepth == 0) {
        m_lostTransaction.reset();
    }
    // For example, work added at depth 3 inside a savepoint released at depth 2 moves to depth 1,
    // and runs only when the outermost transaction commits.
    if (committed && depth > 1) {
        // A released savepoint hands its work to the transaction around it.
        for (TransactionWork& work : m_transactionWork) {
            if (work.depth >= depth) {
                work.depth = depth - 1;
            }
        }
        return;
    }
    std::vector<TransactionWork> ended;
    // stable_partition keeps the work of outer levels in front in its order, and moves the work of
    // this level and deeper to the end, still in the order it was added.
    const auto firstEnded = std::stable_partition(m_transactionWork.begin(), m_transactionWork.end(),
                                                  [depth](const TransactionWork& work) { return work.depth < depth; });
    std::move(firstEnded, m_transactionWork.end(), std::back_inserter(ended));
    m_transactionWork.erase(firstEnded, m_transactionWork.end());
    if (committed) {
        for (const TransactionWork& work : ended) {
            runTransactionWork(work.finish);
        }
    } else {
        // Undone in reverse order, as a rollback takes the rows back.
        for (auto work = ended.rbegin(); work != ended.rend(); ++work) {
            runTransactionWork(work->undo);
        }
    }
}

QStringList Database::tableNames() const
{
    return backend().tableNames();
}

QList<QPair<QString, QString>> Database::tableColumns(const QString& table) const
{
    return backend().tableColumns(table);
}

QStringList Database::indexColumns(const QString& indexName) const
{
    return backend().indexColumns(indexName);
}

// ---------------------------------------------------------------------------------------------
// Transactions

Transaction::Transaction(Database& db) : m_db(db)
{
    db.ensureOpen();
    if (db.inTransaction()) {
        // Each savepoint takes a new name from a process-wide counter, so nested savepoints never
        // share one.
        static int counter = 0;
        m_savepoint = QStringLiteral("roster_sp%1").arg(++counter);
        db.executeScript(QStringLiteral("SAVEPOINT %1").arg(m_savepoint));
    } else {
        db.executeScript(QStringLiteral("BEGIN"));
    }
    // The depth is raised only after BEGIN or SAVEPOINT has succeeded, so a start that throws is
    // never counted.
    m_depth = ++db.m_transactionDepth;
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // A failed rollback during unwinding leaves SQLite to roll back on close.
        }
    }
}

void Transaction::commit()
{
    // A COMMIT that fails (the database busy) leaves the transaction open: it stays ours to roll back.
    m_db.executeScript(m_savepoint.isEmpty() ? QStringLiteral("COMMIT")
                                             : QStringLiteral("RELEASE %1").arg(m_savepoint));
    // m_done is set only after the COMMIT or RELEASE succeeded, so a failed commit is still rolled
    // back by the destructor.
    m_done = true;
    m_db.transactionEnded(m_depth, true);
}

void Transaction::rollback()
{
    // Set first, so the destructor does not try again if this rollback throws.
    m_done = true;
    // The work outside the database is undone even when the engine has already rolled back.
    const auto undo = qScopeGuard([this] { m_db.transactionEnded(m_depth, false); });
    // A closed database, or a transaction the engine has already ended, leaves no SQL to roll
    // back.
    if (!m_db.isOpen() || !m_db.inTransaction()) {
        return;
    }
    if (m_savepoint.isEmpty()) {
        m_db.executeScript(QStringLiteral("ROLLBACK"));
    } else {
        // ROLLBACK TO undoes the savepoint's changes but keeps the savepoint, so RELEASE then
        // removes it.
        m_db.executeScript(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(m_savepoint));
    }
}

} // namespace engine
