/*
 * Binds the search command to the context's find form. Each run gives the form a showBrowser
 * callback that fires the Persons command through runlink, so the browser opens only while that
 * command is bound and enabled.
 */
#include "app/searchcommand.h"

#include "app/tmainform.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "exchange/tfindform.h"

void bindSearchCommand(Tmainform& mainform)
{
    WindowContext& context = mainform.context();
    mainform.bindCommand(command::Search, [&mainform, &context] {
        Tfindform& form = context.findForm();
        form.showBrowser = [&mainform] { mainform.runlink(command::Persons); };
        form.present();
    });
}
