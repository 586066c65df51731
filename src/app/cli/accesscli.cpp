#include "app/cli/commands.h"

#include "access/useradmin.h"
#include "app/cli/clicommon.h"
#include "data/engine/database.h"
#include "data/installationlock.h"
#include "platform/console.h"

#include <QTextStream>

#include <iostream>
#include <string>

namespace cli {

int listUsers(const QStringList& args)
{
    Options options;
    if (!parseOptions(args, options) || !options.positional.isEmpty()) {
        err() << "usage: roster-cli users [--home DIR]" << Qt::endl;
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
    Options options;
    if (!parseOptions(args, options) || options.positional.size() != 1) {
        err() << "usage: roster-cli passwd USER [--home DIR]   (the new password is read from standard input)"
              << Qt::endl;
        return 2;
    }
    const QString user = options.positional.first();
    engine::Database db;
    // Reaching the installation's database file is the proof of being its administrator.
    openDatabase(db, options.home);
    InstallationLock lock(db.fileName());
    QString password;
    if (!console::readSecretLine(QStringLiteral("新密码："), password)) {
        err() << QStringLiteral("没有读到新密码") << Qt::endl;
        return 1;
    }
    if (console::inputIsTerminal()) {
        QString again;
        if (!console::readSecretLine(QStringLiteral("确认密码："), again) || again != password) {
            err() << QStringLiteral("两次输入密码不一致！") << Qt::endl;
            return 1;
        }
        if (password.isEmpty()) {
            err() << QStringLiteral("用户\"%1\"真的要不设置密码吗？(y/n) ").arg(user) << Qt::flush;
            std::string text;
            if (!std::getline(std::cin, text) || (text != "y" && text != "Y")) {
                return 1;
            }
        }
    }
    switch (access::setPassword(db, user, password)) {
    case access::PasswordChange::Stored:
        out() << access::savedText() << Qt::endl;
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

} // namespace cli
