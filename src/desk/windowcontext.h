#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QDialog;
class ShellStore;
class Tdeptdropform;
class Tdm;
class Texportform;
class Tfindform;
class TfrmRedeploy;
class Timportform;
class TfrmStat;
class TSetDlgForm;
class Tworkerform;

namespace interaction {
class Interaction;
}
namespace report {
class Printing;
}

/// What every window of a run shares, created once in main and handed to each window's
/// constructor: the data module (with the session's `loginuser` and `loginright`), the message
/// seam, the modal runner, the owner of the reused windows and those windows themselves.
/// Tests build it from a scripted seam and a temporary installation and replace the modal runner,
/// so no test waits on a dialog.
class WindowContext
{
public:
    /// The message seam is the data module's. Without `store`, the main window's view of the data
    /// module is the data module itself.
    explicit WindowContext(Tdm& dm, ShellStore* store = nullptr);
    ~WindowContext();
    WindowContext(const WindowContext&) = delete;
    WindowContext& operator=(const WindowContext&) = delete;

    Tdm& dm() const { return m_dm; }
    /// The main window's view of the data module (connection, password table, ages).
    ShellStore& store() const { return *m_store; }
    /// The message boxes, file choosers and shell calls of this run.
    interaction::Interaction& ui() const;

    /// Where the windows send their reports: the toolkit's preview and printer unless a test set
    /// its own (nullptr puts the toolkit's back).
    report::Printing& printing() const { return *m_printing; }
    void setPrinting(report::Printing* printing);

    /// Whether the logged-in user has the guest right.
    bool isGuest() const;

    /// Runs a modal window and returns its result; `QDialog::exec` unless a test replaced it.
    int runModal(QDialog& dialog) const;
    void setModalRunner(std::function<int(QDialog&)> runner);

    /// Ends the program at once, without the main window's close rules: a refused login or a
    /// refused start. Tests install a handler that records the call instead.
    void quit() const;
    void setQuitHandler(std::function<void()> handler);

    /// Wrong passwords given so far in this run: every login window counts on, and three end it.
    int& loginFailures() { return m_loginFailures; }

    /// The parent of the reused windows (the main window); null in tests without one.
    QWidget* owner() const { return m_owner; }
    void setOwner(QWidget* owner) { m_owner = owner; }

    /// The reused windows, each created on first use as a child of the owner and kept for the run.
    /// The context knows them by name only: they are made in src/app (reusedwindows.cpp), which
    /// knows every window, so the windows' own folders stay free to include this header.
    Tworkerform& workerForm();
    /// Reads the department file when it is made; a read error is shown and the picker keeps
    /// what was read.
    Tdeptdropform& deptPicker();
    TSetDlgForm& codeListEditor();
    TfrmRedeploy& redeployDialog();
    TfrmStat& statWindow();
    /// The export wizard; open it with Texportform::openWith and the record source.
    Texportform& exportForm();
    /// The search window; show it with Tfindform::present.
    Tfindform& findForm();
    /// The import wizard; show it with Timportform::present.
    Timportform& importForm();

    /// Creates the reused windows that start-up makes, in its order.
    void createStartupWindows();

private:
    /// The reused windows in the order the destructor takes them away.
    enum class Reused : std::size_t
    {
        Find,
        Stat,
        Export,
        Import,
        Redeploy,
        Worker,
        CodeList,
        DeptPicker,
        Count
    };

    /// The window of `kind`, made on first use.
    template <typename Window> Window& reused(Reused kind);

    Tdm& m_dm;
    std::unique_ptr<ShellStore> m_ownStore;
    ShellStore* m_store;
    std::function<int(QDialog&)> m_runModal;
    std::function<void()> m_quit;
    int m_loginFailures = 0;
    report::Printing* m_printing;
    QPointer<QWidget> m_owner;
    std::array<QPointer<QWidget>, std::size_t(Reused::Count)> m_reused;
};
