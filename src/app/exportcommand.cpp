#include "app/exportcommand.h"

#include "app/commands.h"
#include "app/tmainform.h"
#include "app/windowcontext.h"
#include "data/dmunit.h"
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
        if (context.dm().refusesGuest()) {
            return;
        }
        context.importForm().present();
    });
}
