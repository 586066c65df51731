#include "data/engine/serverschema.h"

#include "data/engine/archivecopy.h"
#include "data/engine/backend.h"
#include "data/engine/database.h"
#include "data/engine/jetpgfunctions.h"
#include "data/engine/serverlogins.h"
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

QString tableSql(const ServerSchema::Table& table)
{
    QStringList lines{QStringLiteral("    \"rowid\" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY")};
    for (const ServerColumn& column : table.columns) {
        QString line = QStringLiteral("    %1 %2").arg(quoted(column.name), column.type);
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
        lines << line;
    }
    QString sql =
        QStringLiteral("CREATE TABLE %1 (\n%2\n);\n").arg(quoted(table.name), lines.join(QLatin1String(",\n")));
    for (const ServerColumn& column : table.columns) {
        if (column.unique && column.nocase) {
            sql += QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (jet.nocase(%3));\n")
                       .arg(quoted(table.name + u'_' + column.name + QStringLiteral("_nocase")), quoted(table.name),
                            quoted(column.name));
        }
    }
    return sql;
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

QString ServerSchema::sql() const
{
    QString sql = QStringLiteral("CREATE DOMAIN yesno AS bigint;\nCREATE DOMAIN isodate AS text;\n");
    for (const Table& table : tables) {
        sql += tableSql(table);
    }
    for (const ServerIndex& index : indexes) {
        QStringList keys;
        for (const QString& name : index.columns) {
            const ServerColumn* column = findColumn(*this, index.table, name);
            if (column->nocase) {
                keys << QStringLiteral("jet.nocase(%1) NULLS FIRST").arg(quoted(name));
            }
            keys << QStringLiteral("%1 NULLS FIRST").arg(quoted(name));
        }
        sql += QStringLiteral("CREATE %1INDEX %2 ON %3 (%4);\n")
                   .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), quoted(index.name), quoted(index.table),
                        keys.join(QLatin1String(", ")));
    }
    sql += QStringLiteral("CREATE TABLE roster_schema (version bigint NOT NULL);\n"
                          "INSERT INTO roster_schema (version) VALUES (%1);\n")
               .arg(version);
    return sql;
}

void createServerArchive(const QString& conninfo, const QString& sqliteSchema, Database* rowsFrom,
                         const BeforeVerify& beforeVerify)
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
    grantArchiveRoles(server, schema);
    if (rowsFrom) {
        copyArchive(*rowsFrom, server, schema, beforeVerify);
    }
    transaction.commit();
}

} // namespace engine
