#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class Tdm;

namespace access {
struct UserRecord;
}
namespace engine {
enum class LoginAnswer;
}

/// What the main window needs of the data module: the connection, the password table and the
/// age recomputation. The program hands the data module over; tests hand over a stand-in.
class ShellStore
{
public:
    virtual ~ShellStore() = default;

    virtual void setDatabaseFile(const QString& fileName) = 0;
    /// The connection's file name as the user should see it.
    virtual QString databaseFile() const = 0;
    /// Opens the connection; throws when the file cannot be opened. On a server the login opens it.
    virtual void openDatabase() = 0;
    virtual void closeDatabase() = 0;
    /// Makes the last-use copy roster.lst of the database the connection uses; a failure is ignored.
    virtual void copyToLastUse() = 0;

    /// The rows of the password table in the order of its isadmin index.
    virtual QList<access::UserRecord> users() = 0;
    virtual void setLogin(const QString& user, const QString& right) = 0;
    /// The archive lies on a server: the login's user and password are the clerk's server login,
    /// and the connection opens with them.
    virtual bool onServer() const = 0;
    /// Connects with a clerk's server login; answers with his right or the server's refusal.
    virtual engine::LoginAnswer connectAs(const QString& user, const QString& password) = 0;

    /// Recomputes the ages of every person; progress(done, total) after each person.
    virtual void recalcages(const std::function<void(int, int)>& progress) = 0;
};

/// The data module as the main window's view of it. Made in src/app (tdmstore.cpp), whose rules of
/// users and closing it follows; the window context asks for it when it is given no other.
std::unique_ptr<ShellStore> dataModuleStore(Tdm& dm);
