/*
 * Decides what one press of the login button leads to, either by comparing the password's digest
 * with the chosen record's stored one or by handing name and password to a server callback. Both
 * paths end in the same helpers: wrongPassword raises the failure count held by reference, and
 * loggedIn records the user, sets the right to "admin" or "guest" and marks the session succeeded.
 */
#include "access/loginrules.h"

#include "access/md5hex.h"
#include "data/engine/serverlogins.h"
#include "platform/interaction.h"

namespace access {
LoginResult LoginSession::attempt(const UserRecord* chosen, const QString& password)
{
    if (chosen == nullptr) {
        m_ui.ShowInfo(QStringLiteral("请选择用户名！"));
        return LoginResult::NoUserChosen;
    }
    // Case-sensitive on purpose: digests are stored in upper case, anything else is not ours.
    if (passwordDigest(password) != chosen->passwd) {
        return wrongPassword();
    }
    // An empty isadmin field arrives as a null QVariant, so that user logs in as guest.
    return loggedIn(chosen->user, !chosen->isadmin.isNull() && chosen->isadmin.toBool());
}

LoginResult
LoginSession::attemptOnServer(const QString& user, const QString& password,
                              const std::function<engine::LoginAnswer(const QString&, const QString&)>& connect)
{
    if (user.isEmpty()) {
        m_ui.ShowInfo(QStringLiteral("请选择用户名！"));
        return LoginResult::NoUserChosen;
    }
    switch (connect(user, password)) {
    case engine::LoginAnswer::Admin:
        return loggedIn(user, true);
    case engine::LoginAnswer::Guest:
        return loggedIn(user, false);
    case engine::LoginAnswer::WrongPassword:
    case engine::LoginAnswer::NotArchiveUser:
        break;
    }
    return wrongPassword();
}

LoginResult LoginSession::wrongPassword()
{
    ++m_failures;
    // Because all windows share this count, the first and second failures give WrongPassword and
    // the third, reaching 3, gives Refused.
    if (m_failures >= 3) {
        m_ui.ShowError(QStringLiteral("你不是本系统用户，你无权使用本数据库！"));
        return LoginResult::Refused;
    }
    m_ui.ShowError(QStringLiteral("密码错误！不能进入系统，请重新输入！"));
    return LoginResult::WrongPassword;
}

LoginResult LoginSession::loggedIn(const QString& user, bool admin)
{
    m_user = user;
    if (admin) {
        m_right = QStringLiteral("admin");
    } else {
        m_right = QStringLiteral("guest");
        m_ui.ShowInfo(QStringLiteral("你只是普通用户，只能浏览数据，不能对数据进行修改增添！"));
    }
    m_succeeded = true;
    return LoginResult::LoggedIn;
}

} // namespace access
