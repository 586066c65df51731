/*
 * Binds the backup, restore, compaction and repair commands of the main window. Backup and restore
 * share one lambda. It records the mode on mainform and then runs a modal Tbakform that is given
 * that mode and the main form. Compaction and repair go through a factory that returns a closure.
 * The closure stops when the data module refuses a guest, then asks a yes/no question, and runs
 * the action only on yes.
 */
#include "app/safetycommands.h"

#include "app/tmainform.h"
#include "data/archivelock.h"
#include "data/dmunit.h"
#include "data/sessionleave.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "platform/interaction.h"
#include "safety/tbakform.h"

void bindSafetyCommands(Tmainform& mainform, WindowContext& context)
{
    // The mode is stored on mainform before the form is built, because the form receives
    // mainform.backupmode and a pointer to mainform. Backup passes true and Restore passes false.
    const auto openBakform = [&mainform, &context](bool backupmode) {
        mainform.backupmode = backupmode;
        Tbakform form(context, mainform.backupmode, &mainform);
        context.runModal(form);
    };
    mainform.bindCommand(command::Backup, [openBakform] { openBakform(true); });
    mainform.bindCommand(command::Restore, [openBakform] { openBakform(false); });

    // Compaction and repair: an administrator's, after a question.
    const auto maintenance = [&context](const QString& question, const std::function<void()>& action) {
        // question and action are copied into the returned closure because the factory's arguments
        // are gone by the time a command fires. Only context is held by reference.
        return [&context, question, action] {
            // When refusesGuest returns true, the command ends here without a message from this
            // code, before any question is asked.
            if (context.dm().refusesGuest()) {
                return;
            }
            if (context.ui().AskYesNo(question)) {
                action();
            }
        };
    };
    Tdm& dm = context.dm();
    mainform.bindCommand(command::Compact,
                         maintenance(QStringLiteral("你真的要压缩数据库吗？"), [&dm] { dm.compactdb(); }));
    mainform.bindCommand(command::Repair, maintenance(QStringLiteral("你真的要修复数据库吗？"), [&dm] {
                             // The result of takeArchiveAlone lives in a named local until the
                             // lambda ends, so it outlasts the repairdb call.
                             const auto alone = dm.leave->takeArchiveAlone();
                             dm.repairdb(QString());
                         }));
}
