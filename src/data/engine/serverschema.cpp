#include "data/engine/serverschema.h"

#include "data/engine/archivecopy.h"
#include "data/engine/backend.h"
#include "data/engine/changenotice.h"
#include "data/engine/database.h"
#include "data/engine/jetpgfunctions.h"
#include "data/engine/serverlogins.h"
#include "data/engine/servertexts.h"
#include "data/engine/statement.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace engine {

namespace {

[[noreturn]] void refuse(const QString& what)
{
    throw DbError(QStringLiteral("服务器上的表结构无法由这条语句生成：%1").arg(what.simplified()), SQLITE_ERROR);
}

QString quoted(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QLatin1String("\"\"")) + u'"';
}

/// A name of the script as the server spells it: without quotes, in lower case.
QString serverName(const QString& name)
{
    QString plain = name.trimmed();
    if (plain.size() >= 2 && plain.startsWith(u'"') && plain.endsWith(u'"')) {
        plain = plain.mid(1, plain.size() - 2);
    }
    return plain.toLower();
}

QRegularExpression pattern(const QString& text)
{
    return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption |
                                        QRegularExpression::DotMatchesEverythingOption);
}

QStringList statementsOf(const QString& script)
{
    QStringList lines = script.split(u'\n');
    for (QString& line : lines) {
        const int comment = line.indexOf(QLatin1String("--"));
        if (comment >= 0) {
            line.truncate(comment);
        }
    }
    QStringList statements;
    for (const QString& statement : lines.join(u'\n').split(u';')) {
        if (!statement.trimmed().isEmpty()) {
            statements << statement.trimmed();
        }
    }
    return statements;
}

/// The parts of a list separated by commas outside brackets.
QStringList topLevelParts(const QString& list)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (list[i] == u'(') {
            ++depth;
        } else if (list[i] == u')') {
            --depth;
        } else if (list[i] == u',' && depth == 0) {
            parts << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    parts << list.mid(start).trimmed();
    return parts;
}

QString serverType(const QString& sqliteType, const QString& definition)
{
    const QString type = sqliteType.toUpper();
    if (type == u"VARCHAR" || type == u"CHAR" || type == u"TEXT" || type == u"LONGTEXT" || type == u"MEMO") {
        return QStringLiteral("text");
    }
    if (type == u"INTEGER") {
        return QStringLiteral("bigint");
    }
    if (type == u"BOOLEAN") {
        return QStringLiteral("yesno");
    }
    if (type == u"DATE") {
        return QStringLiteral("isodate");
    }
    if (type == u"BLOB") {
        return QStringLiteral("bytea");
    }
    if (type == u"REAL" || type == u"DOUBLE") {
        return QStringLiteral("double precision");
    }
    refuse(definition);
}

/// Reads the constraints after a column's type, one at a time.
void readConstraints(QString rest, ServerColumn& column, const QString& definition)
{
    static const QRegularExpression rowid = pattern(QStringLiteral("^PRIMARY\\s+KEY(\\s+AUTOINCREMENT)?"));
    static const QRegularExpression nocase = pattern(QStringLiteral("^COLLATE\\s+NOCASE"));
    static const QRegularExpression notNull = pattern(QStringLiteral("^NOT\\s+NULL"));
    static const QRegularExpression unique = pattern(QStringLiteral("^UNIQUE"));
    static const QRegularExpression number = pattern(QStringLiteral("^DEFAULT\\s+(-?\\d+)"));
    static const QRegularExpression today =
        pattern(QStringLiteral("^DEFAULT\\s+\\(\\s*date\\s*\\(\\s*'now'\\s*,\\s*'localtime'\\s*\\)\\s*\\)"));
    while (!(rest = rest.trimmed()).isEmpty()) {
        QRegularExpressionMatch match;
        if ((match = rowid.match(rest)).hasMatch() && column.type == u"bigint") {
            column.isRowid = true;
        } else if ((match = nocase.match(rest)).hasMatch()) {
            column.nocase = true;
        } else if ((match = notNull.match(rest)).hasMatch()) {
            column.notNull = true;
        } else if ((match = unique.match(rest)).hasMatch()) {
            column.unique = true;
        } else if ((match = number.match(rest)).hasMatch()) {
            column.defaultValue = match.captured(1);
        } else if ((match = today.match(rest)).hasMatch()) {
            // Today in the session's time zone, which the connection sets to the program's.
            column.defaultValue = QStringLiteral("to_char(localtimestamp, 'YYYY-MM-DD')");
        } else {
            refuse(definition);
        }
        rest = rest.mid(match.capturedEnd());
    }
}

ServerColumn columnOf(const QString& definition)
{
    static const QRegularExpression shape =
        pattern(QStringLiteral("^(\"?[A-Za-z_][A-Za-z0-9_]*\"?)\\s+([A-Za-z]+)(\\s*\\(\\s*\\d+\\s*\\))?(.*)$"));
    const QRegularExpressionMatch match = shape.match(definition);
    if (!match.hasMatch()) {
        refuse(definition);
    }
    ServerColumn column;
    column.name = serverName(match.captured(1));
    column.title = QString(match.captured(1)).remove(u'"');
    column.type = serverType(match.captured(2), definition);
    readConstraints(match.captured(4), column, definition);
    return column;
}

const ServerColumn* findColumn(const ServerSchema& schema, const QString& table, const QString& name)
{
    for (const ServerSchema::Table& candidate : schema.tables) {
        if (candidate.name != table) {
            continue;
        }
        for (const ServerColumn& column : candidate.columns) {
            if (column.name == name) {
                return &column;
            }
        }
    }
    return nullptr;
}

/// A column's definition as CREATE TABLE and ALTER TABLE ... ADD COLUMN write it.
QString columnSql(const ServerColumn& column)
{
    QString line = QStringLiteral("%1 %2").arg(quoted(column.name), column.type);
    if (column.isRowid) {
        line += QStringLiteral(" GENERATED ALWAYS AS (\"rowid\") STORED");
    }
    if (column.notNull) {
        line += QStringLiteral(" NOT NULL");
    }
    if (column.unique && !column.nocase) {
        line += QStringLiteral(" UNIQUE");
    }
    if (!column.defaultValue.isEmpty()) {
        line += QStringLiteral(" DEFAULT ") + column.defaultValue;
    }
    return line;
}

QStringList columnLines(const ServerSchema::Table& table)
{
    QStringList lines{QStringLiteral("    \"rowid\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")};
    for (const ServerColumn& column : table.columns) {
        lines << QStringLiteral("    ") + columnSql(column);
    }
    return lines;
}

/// What the columns of a table need beside their definitions: their titles and their unique keys.
QString columnExtrasSql(const ServerSchema::Table& table)
{
    QString sql;
    // The server keeps names in lower case; the script's own spelling (ID) is kept beside the
    // column, so that results are titled as in the file.
    for (const ServerColumn& column : table.columns) {
        if (column.title != column.name) {
            sql += QStringLiteral("COMMENT ON COLUMN %1.%2 IS '%3';\n")
                       .arg(quoted(table.name), quoted(column.name), column.title);
        }
    }
    for (const ServerColumn& column : table.columns) {
        if (column.unique && column.nocase) {
            sql += QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (jet.nocase(%3));\n")
                       .arg(quoted(table.name + u'_' + column.name + QStringLiteral("_nocase")), quoted(table.name),
                            quoted(column.name));
        }
    }
    return sql;
}

QString tableSql(const ServerSchema::Table& table)
{
    return QStringLiteral("CREATE TABLE %1 (\n%2\n);\n")
               .arg(quoted(table.name), columnLines(table).join(QLatin1String(",\n"))) +
           columnExtrasSql(table);
}

void readTable(ServerSchema& schema, const QRegularExpressionMatch& match)
{
    ServerSchema::Table table;
    table.name = serverName(match.captured(1));
    for (const QString& definition : topLevelParts(match.captured(2))) {
        table.columns << columnOf(definition);
    }
    schema.tables << table;
}

void readIndex(ServerSchema& schema, const QRegularExpressionMatch& match, const QString& statement)
{
    ServerIndex index;
    index.unique = !match.captured(1).isEmpty();
    index.name = serverName(match.captured(2));
    index.table = serverName(match.captured(3));
    for (const QString& column : topLevelParts(match.captured(4))) {
        index.columns << serverName(column);
        if (!findColumn(schema, index.table, index.columns.last())) {
            refuse(statement);
        }
    }
    schema.indexes << index;
}

void refuseForeignLocale(Database& server)
{
    Statement locale(server, QStringLiteral("SELECT pg_encoding_to_char(encoding), datcollate, datctype "
                                            "FROM pg_database WHERE datname = current_database()"));
    if (!locale.step()) {
        throw DbError(QStringLiteral("读不到数据库服务器上这个数据库的编码"), SQLITE_ERROR);
    }
    const QString encoding = locale.value(0).toString();
    const QString collate = locale.value(1).toString();
    const QString ctype = locale.value(2).toString();
    if (encoding != u"UTF8" || collate != u"C.UTF-8" || ctype != u"C.UTF-8") {
        throw DbError(QStringLiteral("服务器上的档案数据库必须以 UTF8 编码和 C.UTF-8 区域建立（ENCODING 'UTF8' "
                                     "LC_COLLATE 'C.UTF-8' LC_CTYPE 'C.UTF-8' TEMPLATE template0），"
                                     "这个数据库是 %1、%2、%3")
                          .arg(encoding, collate, ctype),
                      SQLITE_MISMATCH);
    }
}

} // namespace

ServerSchema ServerSchema::fromSqlite(const QString& script)
{
    static const QRegularExpression createTable =
        pattern(QStringLiteral("^CREATE\\s+TABLE\\s+(\"?\\w+\"?)\\s*\\((.*)\\)$"));
    static const QRegularExpression createIndex = pattern(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\"?\\w+\"?)\\s+ON\\s+(\"?\\w+\"?)\\s*\\(([^()]*)\\)$"));
    // The file keeps its schema version in a pragma; the server keeps it in a table of its own.
    static const QRegularExpression version = pattern(QStringLiteral("^PRAGMA\\s+user_version\\s*=\\s*(\\d+)$"));
    ServerSchema schema;
    for (const QString& statement : statementsOf(script)) {
        QRegularExpressionMatch match;
        if ((match = createTable.match(statement)).hasMatch()) {
            readTable(schema, match);
        } else if ((match = createIndex.match(statement)).hasMatch()) {
            readIndex(schema, match, statement);
        } else if ((match = version.match(statement)).hasMatch()) {
            schema.version = match.captured(1).toInt();
        } else {
            refuse(statement);
        }
    }
    return schema;
}

namespace {

QString indexSql(const ServerSchema& schema, const ServerIndex& index)
{
    QStringList keys;
    for (const QString& name : index.columns) {
        const ServerColumn* column = findColumn(schema, index.table, name);
        if (column->nocase) {
            keys << QStringLiteral("jet.nocase(%1) NULLS FIRST").arg(quoted(name));
        }
        keys << QStringLiteral("%1 NULLS FIRST").arg(quoted(name));
    }
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);\n")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(index.name), quoted(index.table),
             keys.join(QLatin1String(", ")));
}

/// The tables of `schema` and their indexes, without the domains they use.
QString tablesSql(const ServerSchema& schema)
{
    QString sql;
    for (const ServerSchema::Table& table : schema.tables) {
        sql += tableSql(table);
    }
    for (const ServerIndex& index : schema.indexes) {
        sql += indexSql(schema, index);
    }
    return sql;
}

/// The log of changes, written for SQLite as the archive's schema script is and turned into the
/// server's table by the same reading, so that a file archive can keep the same log: when (local
/// time, as the file keeps times), the server login, the table and the row's rowid, the person the
/// row belongs to (his 工号, which outlives the rowid of a deleted row), what was done (insert,
/// update, delete) and a JSON object of the fields: for an update each changed field with its old
/// and new value ([old, new]), for an insertion the new row's values, for a deletion the old row's
/// (fields without a value left out). An insertion or deletion is logged as the row, not as pairs:
/// an import of 100 000 persons would otherwise spend seconds pairing every field with nothing.
const char* const changelogTableSql = R"(
CREATE TABLE changelog (
    stamp       VARCHAR(19)  NOT NULL,
    login       VARCHAR(63)  NOT NULL,
    tablename   VARCHAR(30)  NOT NULL,
    rowkey      INTEGER      NOT NULL,
    person_id   VARCHAR(20)  COLLATE NOCASE,
    action      VARCHAR(6)   NOT NULL,
    changes     LONGTEXT     NOT NULL
);
CREATE INDEX changelog_person_id ON changelog(person_id);
CREATE INDEX changelog_stamp ON changelog(stamp);
)";

/// The functions behind the row versions and the log. The log is written by a SECURITY DEFINER
/// function, so that it records session_user (the clerk's own login) while no clerk's role needs any
/// right on the table but reading it.
QString changeTrackingFunctionsSql(const QString& schemaName)
{
    return QStringLiteral(R"(
CREATE FUNCTION roster_raise_row_version() RETURNS trigger LANGUAGE plpgsql AS $fn$
BEGIN
    NEW.row_version := OLD.row_version + 1;
    RETURN NEW;
END
$fn$;
)") + changeLogFunctionSql(schemaName) +
           QStringLiteral(R"(
REVOKE ALL ON FUNCTION roster_log_changes() FROM PUBLIC;
REVOKE ALL ON changelog FROM PUBLIC;
)");
}

/// The column that ties a table's rows to a person: person_id, else a text column id (the
/// person's own 工号 and the detail tables' tie); empty for the tables that belong to nobody.
QString personKeyOf(const ServerSchema::Table& table)
{
    for (const QString& name : {QStringLiteral("person_id"), QStringLiteral("id")}) {
        for (const ServerColumn& column : table.columns) {
            if (column.name == name && column.type == u"text") {
                return name;
            }
        }
    }
    return {};
}

/// The columns whose values the log keeps only as a digest: pictures (a change shows, not the
/// bytes) and the login table's password digest and salt, which every reader of the log could read.
QStringList hiddenColumnsOf(const ServerSchema::Table& table)
{
    QStringList hidden;
    for (const ServerColumn& column : table.columns) {
        if (column.type == u"bytea" ||
            (table.name == u"password" && (column.name == u"passwd" || column.name == u"key"))) {
            hidden << column.name;
        }
    }
    return hidden;
}

QString literal(const QString& text)
{
    return u'\'' + QString(text).replace(u'\'', QLatin1String("''")) + u'\'';
}

/// Each table's row version and the triggers that raise it and log its changes.
QString tableTrackingSql(const ServerSchema::Table& table)
{
    const QString name = quoted(table.name);
    QStringList arguments{literal(personKeyOf(table))};
    for (const QString& column : hiddenColumnsOf(table)) {
        arguments << literal(column);
    }
    QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS row_version bigint NOT NULL DEFAULT 1;\n"
                                 "CREATE TRIGGER %2 BEFORE UPDATE ON %1 FOR EACH ROW "
                                 "EXECUTE FUNCTION roster_raise_row_version();\n")
                      .arg(name, quoted(table.name + QStringLiteral("_row_version")));
    const QList<std::pair<QString, QString>> events{
        {QStringLiteral("INSERT"), QStringLiteral("NEW TABLE AS new_rows")},
        {QStringLiteral("UPDATE"), QStringLiteral("OLD TABLE AS old_rows NEW TABLE AS new_rows")},
        {QStringLiteral("DELETE"), QStringLiteral("OLD TABLE AS old_rows")}};
    for (const auto& [event, transition] : events) {
        sql += QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT "
                              "EXECUTE FUNCTION roster_log_changes(%5);\n")
                   .arg(quoted(table.name + QStringLiteral("_log_") + event.toLower()), event, name, transition,
                        arguments.join(QLatin1String(", ")));
    }
    return sql;
}

} // namespace

QString changeLogFunctionSql(const QString& schemaName)
{
    return QStringLiteral(R"(
CREATE OR REPLACE FUNCTION roster_log_changes() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, %1, pg_temp AS $fn$
DECLARE
    person_key text := TG_ARGV[0];
    hidden text[] := coalesce(TG_ARGV[1:], '{}');
    stamp text := to_char(now(), 'YYYY-MM-DD HH24:MI:SS');
    fields text;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        SELECT string_agg(format('CASE WHEN o.%I IS DISTINCT FROM n.%I THEN %L || json_build_array(%s, %s)::text END',
                                 a.attname, a.attname, to_json(a.attname::text)::text || ':',
                                 CASE WHEN a.attname = ANY(hidden) THEN format('''md5:'' || md5(o.%I::text)', a.attname)
                                      ELSE format('o.%I', a.attname) END,
                                 CASE WHEN a.attname = ANY(hidden) THEN format('''md5:'' || md5(n.%I::text)', a.attname)
                                      ELSE format('n.%I', a.attname) END), ', ' ORDER BY a.attnum)
        INTO fields FROM pg_attribute a
        WHERE a.attrelid = TG_RELID AND a.attnum > 0 AND NOT a.attisdropped AND a.attname NOT IN ('rowid', 'row_version');
        EXECUTE format('INSERT INTO changelog (stamp, login, tablename, rowkey, person_id, action, changes) '
                       'SELECT $1, session_user, $2, n.rowid, %s, ''update'', d.c '
                       'FROM old_rows o JOIN new_rows n ON n.rowid = o.rowid, '
                       'LATERAL (SELECT ''{'' || array_to_string(ARRAY[%s], '','') || ''}'' AS c) d '
                       'WHERE d.c <> ''{}'' ORDER BY n.rowid',
                       CASE WHEN person_key = '' THEN 'NULL' ELSE format('n.%I', person_key) END, fields)
        USING stamp, TG_TABLE_NAME;
        RETURN NULL;
    END IF;
    SELECT string_agg(CASE WHEN a.attname = ANY(hidden) THEN format('''md5:'' || md5(r.%I::text) AS %I', a.attname, a.attname)
                           ELSE format('r.%I', a.attname) END, ', ' ORDER BY a.attnum)
    INTO fields FROM pg_attribute a
    WHERE a.attrelid = TG_RELID AND a.attnum > 0 AND NOT a.attisdropped AND a.attname NOT IN ('rowid', 'row_version');
    EXECUTE format('INSERT INTO changelog (stamp, login, tablename, rowkey, person_id, action, changes) '
                   'SELECT $1, session_user, $2, r.rowid, %s, $3, json_strip_nulls(row_to_json(f))::text '
                   'FROM %I r, LATERAL (SELECT %s) f ORDER BY r.rowid',
                   CASE WHEN person_key = '' THEN 'NULL' ELSE format('r.%I', person_key) END,
                   CASE TG_OP WHEN 'INSERT' THEN 'new_rows' ELSE 'old_rows' END, fields)
    USING stamp, TG_TABLE_NAME, lower(TG_OP);
    RETURN NULL;
END
$fn$;
)")
        .arg(quoted(schemaName));
}

void addChangeTracking(Database& server, const ServerSchema& schema)
{
    Statement current(server, QStringLiteral("SELECT current_schema()"));
    if (!current.step() || current.value(0).isNull()) {
        throw DbError(QStringLiteral("数据库服务器上没有可用的模式（search_path）"), SQLITE_ERROR);
    }
    const QString schemaName = current.value(0).toString();
    current.reset();
    // An archive upgraded from a version with the log keeps it, and the rows in it.
    Statement logged(server, QStringLiteral("SELECT to_regclass('changelog') IS NOT NULL"));
    const bool hasLog = logged.step() && logged.value(0).toBool();
    logged.reset();
    if (!hasLog) {
        server.executeScript(tablesSql(ServerSchema::fromSqlite(QString::fromUtf8(changelogTableSql))));
    }
    server.executeScript(changeTrackingFunctionsSql(schemaName));
    QString sql;
    for (const ServerSchema::Table& table : schema.tables) {
        sql += tableTrackingSql(table);
    }
    server.executeScript(sql);
}

QString ServerSchema::sql() const
{
    QString sql = QStringLiteral("CREATE DOMAIN yesno AS bigint;\nCREATE DOMAIN isodate AS text;\n");
    sql += tablesSql(*this);
    sql += QStringLiteral("CREATE TABLE roster_schema (version bigint NOT NULL);\n"
                          "INSERT INTO roster_schema (version) VALUES (%1);\n")
               .arg(version);
    return sql;
}

QString ServerSchema::createTableSql(const QString& name) const
{
    for (const Table& table : tables) {
        if (table.name == name) {
            return tableSql(table);
        }
    }
    return {};
}

QString ServerSchema::addColumnSql(const QString& table, const QString& name) const
{
    const ServerColumn* column = findColumn(*this, table, name);
    if (!column) {
        return {};
    }
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS %2;\n").arg(quoted(table), columnSql(*column)) +
           columnExtrasSql(Table{table, {*column}});
}

QString ServerSchema::createIndexSql(const ServerIndex& index) const
{
    return indexSql(*this, index);
}

QString ServerSchema::temporaryTableSql(const QString& name) const
{
    for (const Table& table : tables) {
        if (table.name == name) {
            return QStringLiteral(
                       "CREATE TEMP TABLE IF NOT EXISTS %1 (\n%2,\n    row_version bigint NOT NULL DEFAULT 1\n);\n")
                .arg(quoted(table.name), columnLines(table).join(QLatin1String(",\n")));
        }
    }
    return {};
}

void createServerArchive(const QString& conninfo, const QString& sqliteSchema, Database* rowsFrom,
                         const BeforeVerify& beforeVerify, const std::function<void(Database& server)>& afterCopy)
{
    const ServerSchema schema = ServerSchema::fromSqlite(sqliteSchema);
    Database server;
    server.setServer(conninfo);
    server.open();
    refuseForeignLocale(server);
    const QStringList existing = server.tableNames();
    if (!existing.isEmpty()) {
        throw DbError(QStringLiteral("数据库服务器上的这个数据库已有表（%1），档案只能建在空数据库中")
                          .arg(existing.join(QStringLiteral("、"))),
                      SQLITE_CONSTRAINT);
    }
    Transaction transaction(server);
    server.executeScript(jet::serverFunctionsSql());
    server.executeScript(schema.sql());
    server.executeScript(namedtexts::tableSql());
    server.executeScript(changeNoticeSql(schema));
    // Before the copy: a migration makes the file's users logins of these roles as it copies.
    grantArchiveRoles(server, schema);
    if (rowsFrom) {
        copyArchive(*rowsFrom, server, schema, beforeVerify);
    }
    if (afterCopy) {
        afterCopy(server);
    }
    // After the copy: the rows an archive is moved with are no clerk's changes.
    addChangeTracking(server, schema);
    grantChangeLogReading(server);
    transaction.commit();
}

} // namespace engine
