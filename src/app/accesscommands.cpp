/*
 * Each use of the Users command builds a new user settings window and runs it modally.
 */
#include "app/accesscommands.h"

#include "access/tusersetform.h"
#include "app/tmainform.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"

void bindAccessCommands(Tmainform& mainform)
{
    mainform.bindCommand(command::Users, [&mainform] {
        Tusersetform form(mainform.context(), &mainform);
        mainform.context().runModal(form);
    });
}
