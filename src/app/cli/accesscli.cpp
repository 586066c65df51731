#include "app/cli/commands.h"

#include "access/useradmin.h"
#include "app/cli/clicommon.h"
#include "data/engine/database.h"
#include "data/engine/serverlogins.h"
#include "data/installationlock.h"
#include "platform/console.h"

#include <QTextStream>

#include <functional>
#include <optional>

namespace cli {
namespace {

/// The new password from standard input, asked twice at a terminal; nothing when it is missing,
/// differs or cannot be stored (the reason already said). An empty one is taken only with
/// `allowEmpty`, and never for a server login.
std::optional<QString> readNewPassword(const engine::Database& db, bool allowEmpty)
{
    QString password;
    if (!console::readSecretLine(QStringLiteral("新密码："), password)) {
        err() << QStringLiteral("没有读到新密码") << Qt::endl;
        return std::nullopt;
    }
    if (console::inputIsTerminal()) {
        QString again;
        if (!console::readSecretLine(QStringLiteral("确认密码："), again) || again != password) {
            err() << QStringLiteral("两次输入密码不一致！") << Qt::endl;
            return std::nullopt;
        }
    }
    if (password.isEmpty() && db.isServer()) {
        err() << engine::emptyPasswordText() << Qt::endl;
        return std::nullopt;
    }
    // An empty line read from a script is more likely a mistake than a wish for no password.
    if (password.isEmpty() && !allowEmpty) {
        err() << QStringLiteral("密码为空，没有修改；要设置空密码，请加 --allow-empty") << Qt::endl;
        return std::nullopt;
    }
    if (!db.isServer()) {
        if (const QString refusal = access::passwordRefusal(password); !refusal.isEmpty()) {
            err() << refusal << Qt::endl;
            return std::nullopt;
        }
    }
    return password;
}

/// The exit code of a change of one user, with its message.
int reportChange(access::PasswordChange change, const QString& user, const QString& done)
{
    switch (change) {
    case access::PasswordChange::Stored:
        out() << done << Qt::endl;
        return 0;
    case access::PasswordChange::UnknownUser:
        err() << QStringLiteral("没有名为\"%1\"的用户").arg(user) << Qt::endl;
        return 1;
    case access::PasswordChange::AmbiguousUser:
        err() << QStringLiteral("有多个名为\"%1\"的用户，无法确定要修改哪一个").arg(user) << Qt::endl;
        return 1;
    }
    return 1;
}

/// Opens the installation's archive for a change of its users (a file under its installation lock),
/// reads the new password and hands both to `change`, whose exit code it returns; 1 when no password
/// was read. Reaching the archive is the proof of being its administrator; on a server the server's
/// login decides what may be changed.
int withNewPassword(const Options& options, bool allowEmpty,
                    const std::function<int(engine::Database&, const QString&)>& change)
{
    engine::Database db;
    openDatabase(db, options.home);
    const InstallationLock lock(db.fileName(), db.server());
    const std::optional<QString> password = readNewPassword(db, allowEmpty);
    if (!password) {
        return 1;
    }
    return change(db, *password);
}

} // namespace

int listUsers(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || !options.positional.isEmpty()) {
        err() << "用法：roster-cli users [--home 文件夹]" << Qt::endl;
        return 2;
    }
    engine::Database db;
    openDatabase(db, options.home);
    out() << QStringLiteral("用户名\t系统管理员") << '\n';
    for (const access::UserRecord& user : access::listUsers(db)) {
        out() << user.user << '\t' << (user.isadmin.toBool() ? QStringLiteral("是") : QStringLiteral("否")) << '\n';
    }
    out().flush();
    return 0;
}

int changePassword(const QStringList& args)
{
    QStringList rest = args;
    const bool allowEmpty = rest.removeAll(QStringLiteral("--allow-empty")) > 0;
    Options options;
    if (!parseOptions(rest, options) || options.positional.size() != 1) {
        err() << "用法：roster-cli passwd 用户名 [--allow-empty] [--home 文件夹]（新密码从标准输入读取；"
                 "空密码须加 --allow-empty，服务器档案不能用空密码）"
              << Qt::endl;
        return 2;
    }
    const QString user = options.positional.first();
    return withNewPassword(options, allowEmpty, [&user](engine::Database& db, const QString& password) {
        return reportChange(access::setPassword(db, user, password), user, access::savedText());
    });
}

int addUser(const QStringList& args)
{
    QStringList rest = args;
    const bool admin = rest.removeAll(QStringLiteral("--admin")) > 0;
    const bool allowEmpty = rest.removeAll(QStringLiteral("--allow-empty")) > 0;
    Options options;
    if (!parseOptions(rest, options) || options.positional.size() != 1) {
        err() << "用法：roster-cli useradd 用户名 [--admin] [--allow-empty] [--home 文件夹]（密码从标准输入读取）"
              << Qt::endl;
        return 2;
    }
    const QString user = options.positional.first();
    return withNewPassword(options, allowEmpty, [&user, admin](engine::Database& db, const QString& password) {
        access::addUser(db, user, admin, password);
        out() << access::savedText() << Qt::endl;
        return 0;
    });
}

int removeUser(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || options.positional.size() != 1) {
        err() << "用法：roster-cli userdel 用户名 [--home 文件夹]" << Qt::endl;
        return 2;
    }
    const QString user = options.positional.first();
    engine::Database db;
    openDatabase(db, options.home);
    const InstallationLock lock(db.fileName(), db.server());
    return reportChange(access::removeUser(db, user), user, QStringLiteral("用户\"%1\"已删除").arg(user));
}

} // namespace cli
