/*
 * Binds the persons command and the departed-persons entry to the one reused worker form, passing
 * it the photo setting first.
 */
#include "app/recordcommands.h"

#include "app/tmainform.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "records/tworkerform.h"

void bindRecordCommands(Tmainform& mainform)
{
    WindowContext& context = mainform.context();
    mainform.bindCommand(command::Persons, [&mainform, &context] {
        Tworkerform& worker = context.workerForm();
        worker.setPhotoOnDisk(mainform.photoondisk);
        worker.show();
        worker.raise();
        worker.activateWindow();
    });
    mainform.bindEntry(mainform.departedEntry(), [&mainform, &context] {
        Tworkerform& worker = context.workerForm();
        worker.setPhotoOnDisk(mainform.photoondisk);
        // Hidden before it runs modally in the departed view. The view is switched off afterwards
        // because the same form serves the persons command.
        worker.hide();
        worker.setview(true);
        context.runModal(worker);
        worker.setview(false);
    });
}
