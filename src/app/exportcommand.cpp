#include "app/exportcommand.h"

#include "app/commands.h"
#include "app/tmainform.h"
#include "app/windowcontext.h"
#include "exchange/texportform.h"
#include "exchange/timportform.h"
#include "platform/interaction.h"

void bindExportCommand(Tmainform& mainform)
{
    WindowContext& context = mainform.context();
    mainform.bindCommand(command::Export, [&context] { context.exportForm().openWith(exporting::Source::AllPersons); });
}

void bindImportCommand(Tmainform& mainform)
{
    WindowContext& context = mainform.context();
    mainform.bindEntry(mainform.importEntry(), [&context] {
        if (context.isGuest()) {
            context.ui().ShowError(QStringLiteral("你是普通用户，无法完成这项操作，请找管理员协商！"));
            return;
        }
        context.importForm().present();
    });
}
