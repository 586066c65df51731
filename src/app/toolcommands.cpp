/*
 * Binds command numbers to the windows they open, through bindCommand. Tool commands build their
 * window on the stack and run it modally, so each use gets a fresh one. The address book and
 * notepad are made on first use and then kept and raised again.
 */
#include "app/toolcommands.h"

#include "app/tmainform.h"
#include "desk/commands.h"
#include "desk/windowcontext.h"
#include "platform/paths.h"
#include "tools/taddform.h"
#include "tools/tnoteform.h"
#include "tools/topenieform.h"
#include "tools/tsetupform.h"
#include "tools/ttoolform.h"
#include "tools/tworkform.h"

#include <QLabel>
#include <QPointer>

#include <memory>

void bindToolCommands(Tmainform& mainform)
{
    WindowContext& context = mainform.context();
    // Each of these windows is made for one use and destroyed when its action ends.
    mainform.bindCommand(command::Setup, [&mainform, &context] {
        Tsetupform form(context, {&mainform, mainform.systemLabel(), mainform.companyLabel()}, paths::rosterini(),
                        &mainform);
        context.runModal(form);
    });
    mainform.bindCommand(command::ToolsEditor, [&mainform, &context] {
        Ttoolform form(context, toolentries::menusFile(), &mainform);
        context.runModal(form);
    });
    mainform.bindCommand(command::Mail, [&mainform, &context] {
        Topenieform1 form(context, &mainform);
        context.runModal(form);
    });
    mainform.bindCommand(command::Web, [&mainform, &context] {
        Topenieform2 form(context, &mainform);
        context.runModal(form);
    });
}

namespace {

/// Shows a window that is kept for the run, made on first use.
template <typename Window, typename Make> void showKept(QPointer<Window>& window, Make make)
{
    // QPointer turns null once the window is destroyed, so a destroyed window is made anew instead
    // of being shown through a dangling pointer.
    if (!window) {
        window = make();
    }
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

void bindOfficeCommands(Tmainform& mainform)
{
    WindowContext& context = mainform.context();
    // One Taddform, parented to the main window, is passed to every address book window made
    // later.
    auto* entry = new Taddform(context, &mainform);
    // Kept in a shared_ptr so every copy of the bound lambda sees the same pointer and finds the
    // window made on first run.
    auto addressBook = std::make_shared<QPointer<Tworkform>>();
    mainform.bindCommand(command::Addressbook, [&mainform, &context, entry, addressBook] {
        showKept(*addressBook, [&] { return new Tworkform(context, *entry, &mainform); });
    });
    auto notepad = std::make_shared<QPointer<Tnoteform>>();
    mainform.bindCommand(command::Notepad, [&mainform, &context, notepad] {
        showKept(*notepad, [&] { return new Tnoteform(context, &mainform); });
    });
}
