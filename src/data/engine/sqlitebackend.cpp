#include "data/engine/sqlitebackend.h"

#include "data/engine/database.h"
#include "data/engine/jetfunctions.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <cstring>
#include <map>

#include <sqlite3.h>

namespace engine {

namespace {

// With a connection, the detail and extended code come from its last error. Without one, both fall
// back to the generic text and value of rc.
DbError engineError(sqlite3* db, int rc, const QString& sql)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    const QString detail = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    return engineFailure(rc, extended, detail, sql);
}

QVariant columnValue(sqlite3_stmt* stmt, int column)
{
    // The switch follows the stored type of the value in the current row, not the declared column
    // type. SQL NULL falls to default and becomes an invalid QVariant.
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
        // The length comes from column_bytes, so the text is not cut at an embedded NUL.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                                          sqlite3_column_bytes(stmt, column)));
    case SQLITE_BLOB: {
        // A zero-length blob yields a null pointer, which here becomes an empty QByteArray.
        const void* data = sqlite3_column_blob(stmt, column);
        return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, column)));
    }
    default:
        return QVariant();
    }
}

void bindValue(sqlite3_stmt* stmt, int index, const QVariant& value)
{
    // An invalid or null QVariant binds NULL, whatever type it carries.
    if (!value.isValid() || value.isNull()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        // True binds as -1, not 1, so it reads back through columnValue as qint64 -1.
        sqlite3_bind_int64(stmt, index, value.toBool() ? -1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because `bytes` is gone when this function
        // returns.
        sqlite3_bind_blob64(stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate:
        // The -1 length reads up to the terminating NUL. The temporary QByteArray lasts until the
        // end of the call, and TRANSIENT copies it before then.
        sqlite3_bind_text(stmt, index, value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        return;
    case QMetaType::QDateTime:
        sqlite3_bind_text(stmt, index,
                          value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        return;
    default: {
        // Every other type binds as its string form, with an explicit byte length.
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(stmt, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        return;
    }
    }
}

QString textOrEmpty(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

class SqliteStatement : public BackendStatement
{
public:
    // The statement takes ownership of stmt and finalizes it in the destructor. Copying is
    // deleted, so it is never finalized twice.
    SqliteStatement(sqlite3_stmt* stmt, const QString& sql) : m_stmt(stmt), m_sql(sql) {}
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, const QVariant& value) override { bindValue(m_stmt, index, value); }
    // SQLITE_STATIC means nothing is copied. The caller's utf8 must stay alive and unchanged until
    // the parameter is bound again, the bindings are cleared or the statement is destroyed.
    void bindBorrowedText(int index, const QByteArray& utf8) override
    {
        sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_STATIC, SQLITE_UTF8);
    }
    bool step() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        // The error is built before the reset, so it carries the message of this step.
        const DbError error = engineError(sqlite3_db_handle(m_stmt), rc, m_sql);
        // The reset leaves the statement ready to be bound and stepped again after the caller
        // catches the error.
        sqlite3_reset(m_stmt);
        throw error;
    }
    void reset() override { sqlite3_reset(m_stmt); }
    void clearBindings() override { sqlite3_clear_bindings(m_stmt); }
    // This counts the rows of the connection's latest INSERT, UPDATE or DELETE, which need not be
    // this statement.
    int changes() const override { return sqlite3_changes(sqlite3_db_handle(m_stmt)); }
    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int column) const override { return textOrEmpty(sqlite3_column_name(m_stmt, column)); }
    QVariant value(int column) const override { return columnValue(m_stmt, column); }
    qint64 int64(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    ColumnOrigin origin(int column) const override
    {
        ColumnOrigin origin;
        origin.declaredType = textOrEmpty(sqlite3_column_decltype(m_stmt, column));
        const char* name = sqlite3_column_origin_name(m_stmt, column);
        const char* table = sqlite3_column_table_name(m_stmt, column);
        // An expression column has no source table or column, so origin keeps only its declared
        // type, which may itself be empty.
        if (name && table) {
            origin.column = QString::fromUtf8(name);
            origin.table = QString::fromUtf8(table);
        }
        return origin;
    }

private:
    sqlite3_stmt* m_stmt;
    QString m_sql;
};

int readOnlyAuthorizer(void* denied, int action, const char*, const char*, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        *static_cast<bool*>(denied) = true;
        return SQLITE_DENY;
    }
}

/// True when the text after the first statement holds nothing but blanks, semicolons and comments.
bool onlyTrivia(const char* tail)
{
    const char* p = tail;
    while (*p) {
        if (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == ';') {
            ++p;
        } else if (p[0] == '-' && p[1] == '-') {
            while (*p && *p != '\n') {
                ++p;
            }
        } else if (p[0] == '/' && p[1] == '*') {
            const char* end = strstr(p + 2, "*/");
            if (!end) {
                return true;
            }
            p = end + 2;
        } else {
            // Any other character starts a second statement. For example, the tail "; SELECT 2"
            // gives false at the 'S'.
            return false;
        }
    }
    return true;
}

QString quoteName(const QString& name)
{
    // Embedded quotes are doubled, so a"b becomes "a""b".
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

} // namespace

SqliteBackend::SqliteBackend(const QString& path, bool memory)
{
    const QByteArray name = memory ? QByteArray(":memory:") : QFile::encodeName(path);
    // Without SQLITE_OPEN_CREATE a missing file fails to open instead of being created empty.
    const int rc =
        sqlite3_open_v2(name.constData(), &m_db, SQLITE_OPEN_READWRITE | (memory ? SQLITE_OPEN_MEMORY : 0), nullptr);
    if (rc != SQLITE_OK) {
        const int extended = m_db ? sqlite3_extended_errcode(m_db) : rc;
        const DbError error =
            engineFailure(rc, extended, QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errstr(rc)), path));
        // The open can leave a handle even when it fails, so the handle is closed before throwing.
        sqlite3_close(m_db);
        throw error;
    }
    // A throwing constructor never runs the destructor, so the handle is closed here by hand.
    try {
        configure();
    } catch (...) {
        sqlite3_close(m_db);
        throw;
    }
}

SqliteBackend::~SqliteBackend()
{
    // close_v2 puts off the real close until any statements still alive are finalized.
    sqlite3_close_v2(m_db);
}

void SqliteBackend::configure()
{
    // With extended codes on, rc values carry extended bits, which is why prepareReadOnly masks
    // them with 0xff.
    sqlite3_extended_result_codes(m_db, 1);
    // Double-quoted strings are turned into literals by the translator; with DQS on, a misspelt
    // name would silently become a string.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // The connection waits up to 5000 ms for another connection's lock before it fails as busy.
    sqlite3_busy_timeout(m_db, 5000);
    jet::registerFunctions(m_db);
    // The first statement loads the schema and reads every page: a text file, a truncated file or
    // a damaged page shows here, not later in the middle of the user's work.
    const QStringList problems = pragmaLines(QStringLiteral("PRAGMA quick_check"));
    // Each reported problem becomes one line of a single corruption error.
    if (!problems.isEmpty()) {
        throw engineFailure(SQLITE_CORRUPT, SQLITE_CORRUPT,
                            QStringLiteral("database disk image is malformed: %1").arg(problems.join(u'\n')));
    }
    // A page cache of 16 MB keeps a recomputation of every person from spilling to disk.
    executeScript(QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=-16384;"));
}

/// The lines an integrity pragma reports other than "ok".
QStringList SqliteBackend::pragmaLines(const QString& pragma)
{
    // A check that reports only "ok" yields an empty list.
    const std::unique_ptr<BackendStatement> check = prepare(pragma);
    QStringList problems;
    while (check->step()) {
        const QString line = check->value(0).toString();
        if (line != QLatin1String("ok")) {
            problems << line;
        }
    }
    return problems;
}

std::unique_ptr<BackendStatement> SqliteBackend::prepare(const QString& sql)
{
    sqlite3_stmt* stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc =
        sqlite3_prepare_v3(m_db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // A failed prepare may leave stmt null, which finalize accepts.
        sqlite3_finalize(stmt);
        throw engineError(m_db, rc, sql);
    }
    return std::make_unique<SqliteStatement>(stmt, sql);
}

std::unique_ptr<BackendStatement> SqliteBackend::prepareReadOnly(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    bool denied = false;
    // The authorizer is set only around this one prepare and removed straight after, so later
    // prepares on the connection are not restricted.
    sqlite3_set_authorizer(m_db, readOnlyAuthorizer, &denied);
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &raw, &tail);
    sqlite3_set_authorizer(m_db, nullptr, nullptr);
    // raw is wrapped at once, so it is finalized on every throw below.
    auto owned = std::make_unique<SqliteStatement>(raw, sql);
    if (rc != SQLITE_OK) {
        // A denial by the authorizer becomes RefusedStatement. Other failures, such as syntax
        // errors, go through engineError.
        if ((rc & 0xff) == SQLITE_AUTH || denied) {
            throw RefusedStatement(
                QStringLiteral("只能执行一条 SELECT 查询语句（%1）").arg(QString::fromUtf8(sqlite3_errmsg(m_db))),
                rc & 0xff, sqlite3_extended_errcode(m_db), sql);
        }
        throw engineError(m_db, rc, sql);
    }
    // raw is null when the text holds only blanks or comments. A tail with more than trivia is a
    // second statement that the authorizer never saw. For example, "SELECT 1; DELETE FROM t" is
    // refused here.
    if (!raw || !onlyTrivia(tail)) {
        throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句：文本中有多条语句"), SQLITE_AUTH,
                               SQLITE_AUTH, sql);
    }
    // These tests reject a statement that writes, one that yields no result columns, and EXPLAIN.
    if (!sqlite3_stmt_readonly(raw) || sqlite3_column_count(raw) == 0 || sqlite3_stmt_isexplain(raw)) {
        throw RefusedStatement(QStringLiteral("只能执行一条 SELECT 查询语句"), SQLITE_AUTH, SQLITE_AUTH, sql);
    }
    return owned;
}

std::unique_ptr<BackendStatement> SqliteBackend::prepareStreaming(const QString& sql)
{
    // SQLite reads each row from the file as it is stepped to.
    return prepare(sql);
}

void SqliteBackend::executeScript(const QString& sql)
{
    char* error = nullptr;
    // The statements run one after another and stop at the first failure; those before it stay
    // done.
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString detail = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw engineFailure(rc, sqlite3_extended_errcode(m_db), detail, sql);
    }
}

bool SqliteBackend::inTransaction() const
{
    // Autocommit is off exactly while an explicit transaction is open.
    return !sqlite3_get_autocommit(m_db);
}

qint64 SqliteBackend::lastInsertRowId()
{
    return sqlite3_last_insert_rowid(m_db);
}

QStringList SqliteBackend::tableNames()
{
    QStringList names;
    // GLOB, not LIKE: the connection's LIKE is Jet's, which knows no escape, and let SQLite's own
    // sqlite_sequence pass as a table of the archive.
    const auto stmt =
        prepare(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' AND name NOT GLOB 'sqlite_*' "
                               "ORDER BY name"));
    while (stmt->step()) {
        names << stmt->value(0).toString();
    }
    return names;
}

QList<QPair<QString, QString>> SqliteBackend::tableColumns(const QString& table)
{
    QList<QPair<QString, QString>> columns;
    // The table name is bound as a value rather than quoted into the text. An unknown table gives
    // an empty list.
    const auto stmt = prepare(QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    stmt->bind(1, table);
    while (stmt->step()) {
        columns << qMakePair(stmt->value(0).toString(), stmt->value(1).toString());
    }
    return columns;
}

QStringList SqliteBackend::indexColumns(const QString& index)
{
    QStringList columns;
    // Columns come back in their order within the index; an unknown index gives an empty list.
    const auto stmt = prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1) ORDER BY seqno"));
    stmt->bind(1, index);
    while (stmt->step()) {
        columns << stmt->value(0).toString();
    }
    return columns;
}

void SqliteBackend::copyRows(const QString& table, const QStringList& columns, const QList<QVariantList>& rows)
{
    QStringList quoted;
    QStringList parameters;
    for (const QString& column : columns) {
        quoted << quoteName(column);
        // Column i gets parameter ?(i+1). For example, columns {a,b} give INSERT INTO "t"("a","b")
        // VALUES(?1,?2).
        parameters << QStringLiteral("?%1").arg(parameters.size() + 1);
    }
    const auto insert = prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                    .arg(quoteName(table), quoted.join(u','), parameters.join(u',')));
    // One prepared insert is reused for every row, with values bound by position.
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            insert->bind(i + 1, row[i]);
        }
        // An INSERT returns no rows, so the loop ends on the first step. A failure throws and
        // stops the copy.
        while (insert->step()) {
        }
        insert->reset();
    }
}

std::vector<RequiredColumn> SqliteBackend::requiredColumns(const QString& table)
{
    // Only NOT NULL columns are listed, in table order, each with whether it has a default.
    const auto info = prepare(QStringLiteral("SELECT name, dflt_value IS NOT NULL FROM pragma_table_info(?1) "
                                             "WHERE \"notnull\" ORDER BY cid"));
    info->bind(1, table);
    std::vector<RequiredColumn> required;
    while (info->step()) {
        required.push_back({info->value(0).toString(), info->int64(1) != 0});
    }
    return required;
}

std::vector<RefusedRow> SqliteBackend::appendRows(const QString& table, const QStringList& columns,
                                                  const std::vector<StagedRow>& rows)
{
    // SQLite undoes a refused one-row INSERT alone and keeps the transaction: the rows go in one by
    // one, each with the columns it sets, the others keeping the table's default.
    std::map<QByteArray, std::unique_ptr<BackendStatement>> inserts;
    std::vector<RefusedRow> refused;
    for (const StagedRow& row : rows) {
        // One statement is cached for each distinct set mask. For example, columns {a,b,c} with
        // set "101" give INSERT INTO "t"("a","c") VALUES(?1,?2), and all '0' gives DEFAULT VALUES.
        std::unique_ptr<BackendStatement>& insert = inserts[row.set];
        if (!insert) {
            QStringList names;
            QStringList marks;
            for (int i = 0; i < row.set.size(); ++i) {
                if (row.set[i] == '1') {
                    names << quoteName(columns[i]);
                    marks << QStringLiteral("?%1").arg(marks.size() + 1);
                }
            }
            insert = prepare(names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteName(table))
                                             : QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                                   .arg(quoteName(table), names.join(u','), marks.join(u',')));
        }
        int parameter = 0;
        // Parameters are numbered in the same mask order used to build the statement, so each
        // value reaches its own column.
        for (int i = 0; i < row.set.size(); ++i) {
            if (row.set[i] == '1') {
                insert->bind(++parameter, row.values[i]);
            }
        }
        try {
            insert->step();
        } catch (const DbError& error) {
            // Only constraint failures are recorded, under the row's position. Any other failure
            // is rethrown, and the rows inserted before it stay in the transaction.
            if (!error.isConstraint()) {
                throw;
            }
            refused.push_back({row.position, error.extendedRc(), error.detail()});
        }
        insert->reset();
    }
    return refused;
}

QStringList SqliteBackend::check()
{
    // integrity_check is the full check, beside the quick_check run at opening; lines that read
    // "ok" are dropped.
    return pragmaLines(QStringLiteral("PRAGMA integrity_check"));
}

void SqliteBackend::vacuum()
{
    // VACUUM rebuilds the whole file and fails inside an open transaction.
    executeScript(QStringLiteral("VACUUM"));
}

} // namespace engine
