#pragma once

#include "access/tloginform.h"
#include "app/recordcommands.h"
#include "app/tmainform.h"
#include "app/toolcommands.h"
#include "data/agerule.h"
#include "data/dmunit.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "platform/inifile.h"
#include "platform/paths.h"
#include "platform/textfile.h"
#include "support/scriptedinteraction.h"
#include "support/testdb.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

/// A run of the program over the sample installation: the main window with the real data module
/// behind it, the office and record commands bound as start-up binds them, and the login window
/// answered by `user` and `password`. `clock`, when given, is the data module's "now".
struct ProgramRun
{
    explicit ProgramRun(agerule::Clock clock = {}) : file(QString(), true)
    {
        paths::setAppPath(file.folder());
        QDir(file.folder()).mkpath(QStringLiteral("data"));
        ini::writeString(paths::rosterini(), QStringLiteral("database"), QStringLiteral("filepath"), file.path());
        textfile::writeLines(paths::sysinifile(), {"[FilterItemList]", "姓名=name"});
        dm.clock = std::move(clock);
        context.setModalRunner([this](QDialog& dialog) {
            auto* window = qobject_cast<Tloginform*>(&dialog);
            if (window == nullptr) {
                return int(QDialog::Rejected);
            }
            window->userChooser()->setCurrentIndex(window->userChooser()->findText(user));
            window->passwordEdit()->setText(password);
            window->loginButton()->click();
            return window->result();
        });
        mainform = std::make_unique<Tmainform>(context);
        bindOfficeCommands(*mainform);
        context.createStartupWindows();
        bindRecordCommands(*mainform);
    }

    /// "重新登陆" from the main menu.
    void login(const QString& name, const QString& secret)
    {
        user = name;
        password = secret;
        mainform->runlink(command::Relogin);
        QCOMPARE(dm.loginuser, name);
    }

    /// The one window of a kind that the main window keeps.
    template <typename Window> Window& kept() { return *mainform->findChild<Window*>(); }

    testdb::TempFile file;
    ScriptedInteraction ui;
    Tdm dm{ui};
    WindowContext context{dm};
    std::unique_ptr<Tmainform> mainform;
    QString user = QStringLiteral("admin");
    QString password = QStringLiteral("admin");
};
