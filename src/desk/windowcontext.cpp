#include "desk/windowcontext.h"

#include "app/tdmstore.h"
#include "data/dmunit.h"
#include "exchange/texportform.h"
#include "exchange/tfindform.h"
#include "exchange/tfrmstat.h"
#include "exchange/timportform.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "records/deptdropform.h"
#include "records/depttree.h"
#include "records/setdlgform.h"
#include "records/tfrmredeploy.h"
#include "records/tworkerform.h"
#include "report/printing.h"

#include <QDialog>

#include <cstdio>
#include <cstdlib>

namespace {

/// Creates the window on first use, a child of the context's owner.
template <typename Window> Window& reused(QPointer<Window>& slot, WindowContext& context)
{
    if (!slot) {
        slot = new Window(context);
    }
    return *slot;
}

} // namespace

WindowContext::WindowContext(Tdm& dm, ShellStore* store)
    : m_dm(dm), m_ownStore(store ? nullptr : std::make_unique<TdmStore>(dm)), m_store(store ? store : m_ownStore.get()),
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
    delete m_findForm.data();
    delete m_statWindow.data();
    delete m_exportForm.data();
    delete m_importForm.data();
    delete m_redeployDialog.data();
    delete m_workerForm.data();
    delete m_codeListEditor.data();
    delete m_deptPicker.data();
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

Tworkerform& WindowContext::workerForm()
{
    return reused(m_workerForm, *this);
}

Tdeptdropform& WindowContext::deptPicker()
{
    if (!m_deptPicker) {
        reused(m_deptPicker, *this);
        runGuarded(ui(), [this] {
            try {
                m_deptPicker->loadFile(depttree::deptfile());
            } catch (const depttree::LevelError& e) {
                ui().ShowError(depttree::readErrorText(e)); // with the line to mend
            }
        });
    }
    return *m_deptPicker;
}

TSetDlgForm& WindowContext::codeListEditor()
{
    return reused(m_codeListEditor, *this);
}

Texportform& WindowContext::exportForm()
{
    return reused(m_exportForm, *this);
}

Tfindform& WindowContext::findForm()
{
    return reused(m_findForm, *this);
}

Timportform& WindowContext::importForm()
{
    return reused(m_importForm, *this);
}

TfrmRedeploy& WindowContext::redeployDialog()
{
    return reused(m_redeployDialog, *this);
}

TfrmStat& WindowContext::statWindow()
{
    return reused(m_statWindow, *this);
}

void WindowContext::createStartupWindows()
{
    workerForm();
    deptPicker();
    importForm();
    codeListEditor();
    redeployDialog();
}
