#include "desk/windowcontext.h"

#include "data/dmunit.h"
#include "desk/shellstore.h"
#include "platform/interaction.h"
#include "report/printing.h"

#include <QDialog>

#include <cstdio>
#include <cstdlib>

WindowContext::WindowContext(Tdm& dm, ShellStore* store)
    : m_dm(dm), m_ownStore(store ? nullptr : dataModuleStore(dm)), m_store(store ? store : m_ownStore.get()),
      m_runModal([](QDialog& dialog) { return dialog.exec(); }), m_quit([] {
          // Nothing may run after a refused login or a refused start: no close rules, no settings
          // written. Leaving through _Exit also keeps destructors from running while the
          // application object and its windows are still alive.
          std::fflush(nullptr);
          std::_Exit(0);
      }),
      m_printing(&report::toolkitPrinting())
{
}

interaction::Interaction& WindowContext::ui() const
{
    return m_dm.ui();
}

void WindowContext::quit() const
{
    m_quit();
}

void WindowContext::setQuitHandler(std::function<void()> handler)
{
    m_quit = std::move(handler);
}

void WindowContext::setPrinting(report::Printing* printing)
{
    m_printing = printing != nullptr ? printing : &report::toolkitPrinting();
}

WindowContext::~WindowContext()
{
    // The reused windows refer to the context: they go first, whoever owns them.
    for (QPointer<QWidget>& window : m_reused) {
        delete window.data();
    }
}

bool WindowContext::isGuest() const
{
    return m_dm.isGuest();
}

int WindowContext::runModal(QDialog& dialog) const
{
    return m_runModal(dialog);
}

void WindowContext::setModalRunner(std::function<int(QDialog&)> runner)
{
    m_runModal = std::move(runner);
}
