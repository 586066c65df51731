/*
 * Binds the export and import commands to the window context's reused wizards. Export opens with
 * all persons as its source.
 */
#include "app/exportcommand.h"

#include "app/tmainform.h"
#include "data/dmunit.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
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
        // Checked each time the command runs, not when it is bound, so it applies to whoever is
        // logged in at that moment.
        if (context.dm().refusesGuest()) {
            return;
        }
        context.importForm().present();
    });
}
