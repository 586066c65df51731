#include "access/useradmin.h"

#include "access/md5hex.h"
#include "data/dmunit.h"
#include "data/engine/serverlogins.h"
#include "data/engine/serverschema.h"
#include "data/engine/statement.h"
#include "data/engine/table.h"
#include "data/schema.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/textfile.h"

#include <QRandomGenerator>
#include <QStringDecoder>

namespace access {
namespace {

const QString kUser = QStringLiteral("user");

QString text(const engine::Dataset& users, int row, const QString& field)
{
    return users.peek(row, users.fieldIndex(field)).toString();
}

/// The keys of every row as shown, the row being confirmed included: its new key must differ
/// from its old one, so that every confirmation changes it.
QStringList keysOf(const engine::Dataset& users)
{
    QStringList keys;
    for (int row = 0; row < users.rowCount(); ++row) {
        const QString key = text(users, row, QStringLiteral("key"));
        if (!key.isEmpty()) {
            keys << key;
        }
    }
    return keys;
}

QString currentUser(engine::Dataset& users)
{
    return users.isEmpty() && users.state() != engine::DatasetState::Insert ? QString() : users.field(kUser).asString();
}

bool onServer(const engine::Dataset& users)
{
    return users.database() && users.database()->isServer();
}

/// The name the current row's login has on the server (kept in `key` by loadServerUsers); empty
/// for a row not stored yet.
QString serverName(engine::Dataset& users)
{
    return users.isEmpty() && users.state() != engine::DatasetState::Insert
               ? QString()
               : users.field(QStringLiteral("key")).asString();
}

} // namespace

KeyNumbers clockSeededNumbers()
{
    // The global generator is seeded once from the system's entropy, which serves better than a
    // generator seeded from the clock at each press: the key is only a lookup value.
    return [] { return int(QRandomGenerator::global()->bounded(100000)); };
}

QString keyFor(int number)
{
    return MD5Hex(QString::number(number)).mid(7, 8);
}

QString newKey(const QStringList& taken, const KeyNumbers& numbers)
{
    // A few draws find a free key unless the table is nearly full; then the numbers are tried in
    // turn, so that the search ends whatever the source returns.
    for (int draw = 0; draw < 64; ++draw) {
        const QString key = keyFor(numbers());
        if (!taken.contains(key, Qt::CaseInsensitive)) {
            return key;
        }
    }
    for (int number = 0; number < 100000; ++number) {
        const QString key = keyFor(number);
        if (!taken.contains(key, Qt::CaseInsensitive)) {
            return key;
        }
    }
    throw RosterError(QStringLiteral("用户太多，无法生成新的用户键值"));
}

QList<UserRecord> readUsers(engine::Dataset& users)
{
    QList<UserRecord> records;
    for (int row = 0; row < users.rowCount(); ++row) {
        if (users.isPendingRow(row)) {
            continue;
        }
        records << UserRecord{text(users, row, kUser), text(users, row, QStringLiteral("passwd")),
                              text(users, row, QStringLiteral("key")),
                              users.peek(row, users.fieldIndex(QStringLiteral("isadmin")))};
    }
    return records;
}

QString passwordRefusal(const QString& password)
{
    QStringDecoder gbk("GBK");
    if (QString(gbk(textfile::encodeGbk(password))) != password) {
        return QStringLiteral("密码中有GBK编码以外的字符（例如表情符号），请换用其他字符！");
    }
    return {};
}

bool nameTaken(const engine::Dataset& users, const QString& name)
{
    for (int row = 0; row < users.rowCount(); ++row) {
        if (row != users.currentRow() && !users.isPendingRow(row) &&
            text(users, row, kUser).compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

void storePassword(engine::Dataset& users, const QString& password, const KeyNumbers& numbers)
{
    if (const QString refusal = passwordRefusal(password); !refusal.isEmpty()) {
        throw RosterError(refusal);
    }
    const QString key = newKey(keysOf(users), numbers);
    users.edit();
    engine::Field admin = users.field(QStringLiteral("isadmin"));
    if (admin.isNull()) {
        admin.setAsBoolean(false);
    }
    users.field(QStringLiteral("passwd")).setAsString(passwordDigest(password));
    users.field(QStringLiteral("key")).setAsString(key);
    users.post();
}

QString savedText()
{
    return QStringLiteral("个人资料修改成功");
}

UserAdmin::UserAdmin(interaction::Interaction& ui, engine::Dataset& users, const QString& loginuser,
                     const QString& loginright, KeyNumbers numbers)
    : m_ui(ui), m_users(users), m_loginuser(loginuser), m_loginright(loginright), m_numbers(std::move(numbers))
{
}

bool UserAdmin::isGuest() const
{
    return Tdm::isGuestRight(m_loginright);
}

bool UserAdmin::isOwnRecord() const
{
    return currentUser(m_users) == m_loginuser;
}

void UserAdmin::append()
{
    m_users.append();
}

bool UserAdmin::remove()
{
    if (m_users.isEmpty() && m_users.state() != engine::DatasetState::Insert) {
        return false;
    }
    if (isOwnRecord()) {
        m_ui.ShowInfo(QStringLiteral("不能删除自己！"));
        return false;
    }
    if (!m_ui.AskYesNo(QStringLiteral("你真的要删除本条记录吗？"))) {
        return false;
    }
    if (onServer(m_users) && !serverName(m_users).isEmpty()) {
        engine::dropLogin(*m_users.database(), serverName(m_users));
    }
    m_users.remove();
    return true;
}

ConfirmResult UserAdmin::confirm(const QString& password, const QString& again)
{
    if (!isOwnRecord() && isGuest()) {
        m_ui.ShowError(QStringLiteral("你不是系统管理员，只能修改自己的密码！"));
        return ConfirmResult::NotOwnRecord;
    }
    const QString name = currentUser(m_users);
    if (name.isEmpty() || password != again) {
        m_ui.ShowError(QStringLiteral("请检查资料是否齐全，两次输入密码是否一致！"));
        return ConfirmResult::Incomplete;
    }
    if (nameTaken(m_users, name)) {
        m_ui.ShowError(QStringLiteral("用户名已存在！"));
        return ConfirmResult::NameTaken;
    }
    if (onServer(m_users)) {
        // The server clears an empty password, and the login could never log in again.
        const QString refusal = password.isEmpty() ? engine::emptyPasswordText() : engine::loginNameRefusal(name);
        if (!refusal.isEmpty()) {
            m_ui.ShowError(refusal);
            return ConfirmResult::BadPassword;
        }
        storeLogin(password);
        return ConfirmResult::Stored;
    }
    if (const QString refusal = passwordRefusal(password); !refusal.isEmpty()) {
        m_ui.ShowError(refusal);
        return ConfirmResult::BadPassword;
    }
    if (password.isEmpty() &&
        !m_ui.AskYesNo(QStringLiteral("用户") + u'"' + name + u'"' + QStringLiteral("真的要不设置密码吗？"))) {
        return ConfirmResult::Declined;
    }
    storePassword(m_users, password, m_numbers);
    return ConfirmResult::Stored;
}

void UserAdmin::storeLogin(const QString& password)
{
    engine::Database& db = *m_users.database();
    const QString name = currentUser(m_users);
    const QString stored = serverName(m_users);
    engine::Field admin = m_users.field(QStringLiteral("isadmin"));
    if (stored.isEmpty()) {
        engine::createLogin(db, name, !admin.isNull() && admin.asBoolean(), password);
    } else {
        if (name != stored) {
            engine::renameLogin(db, stored, name);
        }
        // A guest changes only his password, and nobody his own right.
        if (!isGuest() && stored != m_loginuser) {
            engine::setLoginRight(db, name, !admin.isNull() && admin.asBoolean());
        }
        engine::setLoginPassword(db, name, password);
    }
    m_users.edit();
    if (admin.isNull()) {
        admin.setAsBoolean(false);
    }
    m_users.field(QStringLiteral("key")).setAsString(name);
    m_users.post();
}

void UserAdmin::cancel()
{
    m_users.cancel();
}

bool UserAdmin::mayEnterAdminBox() const
{
    if (isOwnRecord()) {
        m_ui.ShowError(QStringLiteral("不能操作自己的权限设置！"));
        return false;
    }
    return true;
}

namespace {

/// The password table in the order of its isadmin index, as the data module opens it.
void openUsers(engine::Table& table)
{
    table.setTableName(QStringLiteral("password"));
    table.setIndexName(QStringLiteral("subkey"));
    table.open();
}

constexpr int kNoUser = -1;
constexpr int kSeveralUsers = -2;

/// The one row of the file's password table that names `user`; kNoUser when none does,
/// kSeveralUsers when more than one does (then none may be changed by name).
int rowOfUser(engine::Table& table, const QString& user)
{
    int found = kNoUser;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (text(table, row, kUser) == user) {
            if (found != kNoUser) {
                return kSeveralUsers;
            }
            found = row;
        }
    }
    return found;
}

/// Finds the one user named `user` and changes him: his server login through `onServer`, or his
/// row of the file's table (the table standing on it) through `onFile`.
PasswordChange changeUser(engine::Database& db, const QString& user, const std::function<void()>& onServer,
                          const std::function<void(engine::Table&)>& onFile)
{
    if (db.isServer()) {
        if (!engine::findLogin(engine::serverLogins(db), user)) {
            return PasswordChange::UnknownUser;
        }
        onServer();
        return PasswordChange::Stored;
    }
    engine::Table table(&db);
    openUsers(table);
    const int found = rowOfUser(table, user);
    if (found < 0) {
        return found == kSeveralUsers ? PasswordChange::AmbiguousUser : PasswordChange::UnknownUser;
    }
    table.moveTo(found);
    onFile(table);
    return PasswordChange::Stored;
}

} // namespace

PasswordChange setPassword(engine::Database& db, const QString& user, const QString& password,
                           const KeyNumbers& numbers)
{
    return changeUser(
        db, user, [&] { engine::setLoginPassword(db, user, password); },
        [&](engine::Table& table) { storePassword(table, password, numbers); });
}

void addUser(engine::Database& db, const QString& user, bool admin, const QString& password, const KeyNumbers& numbers)
{
    if (db.isServer()) {
        engine::createLogin(db, user, admin, password);
        return;
    }
    if (user.isEmpty()) {
        throw RosterError(QStringLiteral("用户名不能为空！"));
    }
    engine::Table table(&db);
    openUsers(table);
    table.append();
    table.field(kUser).setAsString(user);
    table.field(QStringLiteral("isadmin")).setAsBoolean(admin);
    if (nameTaken(table, user)) {
        table.cancel();
        throw RosterError(QStringLiteral("用户名已存在！"));
    }
    storePassword(table, password, numbers);
}

namespace {

/// Nobody removes the login he is connected as (the server would refuse it in English), nor the
/// last administrator: without one nobody could manage the users in the windows again.
void refuseRemoval(engine::Database& db, const QString& user)
{
    if (db.isServer()) {
        engine::Statement self(db, QStringLiteral("SELECT session_user"));
        self.step();
        if (self.value(0).toString() == user) {
            throw RosterError(QStringLiteral("不能删除自己！"));
        }
    }
    int admins = 0;
    bool removesAdmin = false;
    for (const UserRecord& record : listUsers(db)) {
        if (record.isadmin.toBool()) {
            ++admins;
            removesAdmin |= record.user == user;
        }
    }
    if (removesAdmin && admins == 1) {
        throw RosterError(QStringLiteral("不能删除最后一个系统管理员！"));
    }
}

} // namespace

PasswordChange removeUser(engine::Database& db, const QString& user)
{
    return changeUser(
        db, user,
        [&] {
            refuseRemoval(db, user);
            engine::dropLogin(db, user);
        },
        [&](engine::Table& table) {
            refuseRemoval(db, user);
            table.remove();
        });
}

QList<UserRecord> listUsers(engine::Database& db)
{
    if (db.isServer()) {
        QList<UserRecord> users;
        for (const engine::ServerLogin& login : engine::serverLogins(db)) {
            users << UserRecord{login.name, QString(), login.name, login.admin};
        }
        return users;
    }
    engine::Table table(&db);
    openUsers(table);
    return readUsers(table);
}

void loadServerUsers(engine::Database& db)
{
    const QList<engine::ServerLogin> logins = engine::serverLogins(db);
    // The temporary schema comes first in the server's search for a table, for this connection only.
    // Made from the schema's description, not LIKE the archive's table: that would read it, and a
    // guest may not.
    static const engine::ServerSchema schema = engine::ServerSchema::fromSqlite(schemaSql());
    db.executeScript(schema.temporaryTableSql(QStringLiteral("password")) +
                     QStringLiteral("DELETE FROM pg_temp.password"));
    engine::Statement insert(db, QStringLiteral("INSERT INTO pg_temp.password (\"user\", passwd, isadmin, \"key\") "
                                                "VALUES (?1, '', ?2, ?1)"));
    for (const engine::ServerLogin& login : logins) {
        insert.bind(1, login.name);
        insert.bind(2, login.admin ? qint64(-1) : qint64(0));
        insert.step();
        insert.reset();
    }
}

} // namespace access
