#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace engine {
enum class LoginAnswer;
}
namespace interaction {
class Interaction;
}

namespace access {

/// One row of the password table, as far as the login reads it.
struct UserRecord
{
    QString user;
    QString passwd;   ///< the stored password digest
    QString key;      ///< the chooser's key
    QVariant isadmin; ///< yes/no; null when the field is empty
};

/// What one press of "登陆" led to.
enum class LoginResult
{
    NoUserChosen,  ///< nothing happened but the hint
    WrongPassword, ///< counted; the window stays open
    Refused,       ///< the failure that ends the program; the caller quits
    LoggedIn,
};

/// The rules of one login window. The failure count belongs to the whole run: every login window
/// counts on the same one and it is never reset, so three wrong passwords in any windows end the
/// program.
class LoginSession
{
public:
    /// `ui` shows the login's messages; `failures` is the run's count of wrong passwords.
    LoginSession(interaction::Interaction& ui, int& failures) : m_ui(ui), m_failures(failures) {}

    /// Checks the password against the chosen record (nullptr when the chooser shows no name)
    /// and shows the login's messages.
    LoginResult attempt(const UserRecord* chosen, const QString& password);
    /// On a server archive: `user` and `password` are the clerk's server login, which `connect`
    /// hands to the server (it connects and answers with his right or the refusal).
    LoginResult attemptOnServer(const QString& user, const QString& password,
                                const std::function<engine::LoginAnswer(const QString&, const QString&)>& connect);

    bool succeeded() const { return m_succeeded; }
    QString user() const { return m_user; }
    QString right() const { return m_right; } ///< "admin" or "guest" after a success

private:
    LoginResult wrongPassword();
    LoginResult loggedIn(const QString& user, bool admin);

    interaction::Interaction& m_ui;
    int& m_failures;
    bool m_succeeded = false;
    QString m_user;
    QString m_right;
};

} // namespace access
