#pragma once

#include "access/loginrules.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace engine {
class Database;
class Dataset;
} // namespace engine

namespace access {

/// A pseudo-random whole number from 0 to 99999 for each call.
using KeyNumbers = std::function<int()>;
/// The program's source: a generator seeded from the clock at each call.
KeyNumbers clockSeededNumbers();

/// The login chooser's key for a number: MD5Hex of its decimal text, characters 8 to 15.
QString keyFor(int number);

/// A key for a number from `numbers` that none of `taken` holds (compared without regard to case).
/// The chooser selects a user by key, so a key held twice would hide one of the two users.
/// Throws when every number's key is taken.
QString newKey(const QStringList& taken, const KeyNumbers& numbers);

/// The users of the password table in its current order (the table object must be open).
QList<UserRecord> readUsers(engine::Dataset& users);

/// Why a password cannot be stored, or "" when it can. The digest is taken over the password's GBK
/// bytes, where every character GBK lacks becomes "?": "😀😀" would be stored as "??" and open to it.
QString passwordRefusal(const QString& password);

/// Whether another row than the current one of the password table carries `name` (without regard to
/// case, as the table compares names).
bool nameTaken(const engine::Dataset& users, const QString& name);

/// Stores a password for the current row of the password table: the digest, a new key that no
/// other row holds (nor this row before), and whatever was typed into the row, in one post. A row
/// being inserted stays in insert mode. An administrator flag never set is stored as false, as the
/// window's unticked box shows it. Throws RosterError for a password passwordRefusal refuses.
void storePassword(engine::Dataset& users, const QString& password, const KeyNumbers& numbers);

/// The text every successful save shows.
QString savedText();

/// What one press of "确认" led to.
enum class ConfirmResult
{
    NotOwnRecord, ///< a guest on another user's record; the window clears both password boxes
    Incomplete,   ///< empty name or two different passwords
    NameTaken,    ///< another user has the name
    BadPassword,  ///< characters a stored password cannot hold, or an empty one on a server
    Declined,     ///< the empty password was not wanted
    Stored,
};

/// The rules of the user administration window over the open password table. The logged-in user
/// and right are read when the window is created.
class UserAdmin
{
public:
    /// `ui` shows the rules' messages and questions.
    UserAdmin(interaction::Interaction& ui, engine::Dataset& users, const QString& loginuser, const QString& loginright,
              KeyNumbers numbers = clockSeededNumbers());

    bool isGuest() const;
    /// The current row is the logged-in user's own record.
    bool isOwnRecord() const;

    /// "新增>>": a new empty row, being inserted.
    void append();
    /// "删除": refuses the own record, asks, deletes. True when a row went.
    bool remove();
    /// "确认" with the texts of the two password boxes; shows the rule's messages, the saved
    /// notice excepted (the window shows it after it has cleared its boxes).
    ConfirmResult confirm(const QString& password, const QString& again);
    /// "取消": drops a row being inserted or the changes typed into the current one.
    void cancel();
    /// Entering the administrator box: refused (with the message) on one's own record.
    bool mayEnterAdminBox() const;

private:
    /// On a server archive: creates, renames, moves and gives the password to the current row's
    /// login, then stores the row.
    void storeLogin(const QString& password);

    interaction::Interaction& m_ui;
    engine::Dataset& m_users;
    QString m_loginuser;
    QString m_loginright;
    KeyNumbers m_numbers;
};

/// What a change of one user from the command line led to.
enum class PasswordChange
{
    Stored,
    UnknownUser,
    AmbiguousUser, ///< several rows carry the name; which one was meant cannot be told
};
/// The password change of the command line: on a file through the same store as "确认", on a server
/// the login's password (which also lets a migrated login log in; an empty one throws).
PasswordChange setPassword(engine::Database& db, const QString& user, const QString& password,
                           const KeyNumbers& numbers = clockSeededNumbers());

/// A new user with the right and the password: on a file a row of the password table, on a server
/// a login. Throws RosterError with the window's texts for a taken name ("用户名已存在！") or a
/// password that cannot be stored.
void addUser(engine::Database& db, const QString& user, bool admin, const QString& password,
             const KeyNumbers& numbers = clockSeededNumbers());
/// Removes a user: his row of the password table, or his login on a server. Throws RosterError
/// ("不能删除自己！", "不能删除最后一个系统管理员！") for the login connected to the server and for
/// the only administrator.
PasswordChange removeUser(engine::Database& db, const QString& user);

/// The users of a database: on a file in the order of the password table's index, on a server
/// the archive's logins, administrators first.
QList<UserRecord> listUsers(engine::Database& db);

/// Fills the connection's own temporary table `password`, which hides the archive's table of that
/// name, with the logins of a server archive (the name, the right, and in `key` the name the login
/// has on the server), so that the user administration shows them as it shows the file's users.
void loadServerUsers(engine::Database& db);

} // namespace access
