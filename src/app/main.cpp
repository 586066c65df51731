#include "app/accesscommands.h"
#include "app/exportcommand.h"
#include "app/recordcommands.h"
#include "app/remindercommands.h"
#include "app/rosterapplication.h"
#include "app/safetycommands.h"
#include "app/searchcommand.h"
#include "app/taboutbox.h"
#include "app/tmainform.h"
#include "app/toolcommands.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/installationlock.h"
#include "data/sessionleave.h"
#include "desk/commands.h"
#include "desk/shellstore.h"
#include "desk/windowcontext.h"
#include "exchange/tfrmstat.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/widgetinteraction.h"
#include "report/report.h"

#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

/// A clerk whom an administrator asks to leave is told so; when the delay is over his edits are
/// stored or cancelled and the program closes.
void bindLeaveRequest(WindowContext& context, QObject& owner)
{
    SessionLeave* leave = context.dm().leave;
    QObject::connect(
        leave, &SessionLeave::leaveRequested, &owner,
        guarded(context.ui(), [&context](const QString& user, int seconds) {
            context.ui().ShowInfo(
                QStringLiteral("系统管理员%1需要单独使用档案，请您保存手头的工作。\n\n"
                               "本程序将在%2秒后自动退出，届时正在编辑的记录将被保存（无法保存的将被取消）。")
                    .arg(user)
                    .arg(seconds));
        }));
    QObject::connect(leave, &SessionLeave::sessionEnded, &owner, guarded(context.ui(), [&context] { context.quit(); }));
}

} // namespace

int main(int argc, char** argv)
{
    RosterApplication app(argc, argv);
    Q_INIT_RESOURCE(app);
    Q_INIT_RESOURCE(records);

    // The toolkit's own dialogs (file choosers, calendars, the print preview) speak Chinese like the rest.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator toolkitTexts;
    if (toolkitTexts.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(&toolkitTexts);
    }
    paths::initFromArguments(app.arguments(), QCoreApplication::applicationDirPath());
    report::installFontSubstitutes();

    WidgetInteraction desktop;
    app.setErrorDisplay(&desktop);
    Tdm dm(desktop);
    WindowContext context(dm);

    // The start-up picture; creating it also sets the application title.
    QPointer<TAboutBox> splash = new TAboutBox(desktop);
    splash->show();
    splash->repaint();
    QCoreApplication::processEvents();

    // Held for the whole run, so that no other process replaces the database file under it.
    std::optional<InstallationLock> lock;
    try {
        lock.emplace(dbfile::configuredPath(), dbfile::configuredServer());
    } catch (const LockHeld& e) {
        delete splash;
        desktop.ShowError(e.message());
        return 1;
    }

    context.setQuitHandler([&context, &lock] {
        // The login's quit and a refused start: the connection is closed, then nothing else runs.
        context.store().closeDatabase();
        lock.reset();
        std::fflush(nullptr);
        std::_Exit(0);
    });

    Tmainform mainform(context);
    // The address entry window is made first, as start-up has always made it.
    bindOfficeCommands(mainform);
    context.createStartupWindows();
    bindRecordCommands(mainform);
    mainform.bindCommand(command::Statistics, [&context] { context.statWindow().present(); });
    bindSafetyCommands(mainform, context);
    bindAccessCommands(mainform);
    bindReminderCommands(mainform);
    bindExportCommand(mainform);
    bindSearchCommand(mainform);
    bindImportCommand(mainform);
    bindToolCommands(mainform);
    bindLeaveRequest(context, mainform);

    if (splash) {
        splash->close();
    }
    // Without a window manager a maximise request is not honoured; the work area is the same size.
    mainform.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    mainform.showMaximized();
    return app.exec();
}
