// The window context's reused windows. They are made here, where every window is known, so that
// the context sits below the windows that are handed it and includes none of them.
#include "desk/windowcontext.h"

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

/// Creates the window on first use, a child of the context's owner.
template <typename Window> Window& WindowContext::reused(Reused kind)
{
    QPointer<QWidget>& slot = m_reused[std::size_t(kind)];
    if (!slot) {
        slot = new Window(*this);
    }
    return static_cast<Window&>(*slot);
}

Tworkerform& WindowContext::workerForm()
{
    return reused<Tworkerform>(Reused::Worker);
}

Tdeptdropform& WindowContext::deptPicker()
{
    const bool made = !m_reused[std::size_t(Reused::DeptPicker)].isNull();
    Tdeptdropform& picker = reused<Tdeptdropform>(Reused::DeptPicker);
    if (!made) {
        runGuarded(ui(), [this, &picker] {
            try {
                picker.loadFile(depttree::deptfile());
            } catch (const depttree::LevelError& e) {
                ui().ShowError(depttree::readErrorText(e)); // with the line to mend
            }
        });
    }
    return picker;
}

TSetDlgForm& WindowContext::codeListEditor()
{
    return reused<TSetDlgForm>(Reused::CodeList);
}

Texportform& WindowContext::exportForm()
{
    return reused<Texportform>(Reused::Export);
}

Tfindform& WindowContext::findForm()
{
    return reused<Tfindform>(Reused::Find);
}

Timportform& WindowContext::importForm()
{
    return reused<Timportform>(Reused::Import);
}

TfrmRedeploy& WindowContext::redeployDialog()
{
    return reused<TfrmRedeploy>(Reused::Redeploy);
}

TfrmStat& WindowContext::statWindow()
{
    return reused<TfrmStat>(Reused::Stat);
}

void WindowContext::createStartupWindows()
{
    workerForm();
    deptPicker();
    importForm();
    codeListEditor();
    redeployDialog();
}
