#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

/// The one seam through which the system talks to the user and the desktop: message boxes,
/// file choosers and shell calls. The program installs the widget implementation; tests
/// install a scripted stand-in, so no test ever waits on a real dialog.
namespace interaction {

enum class MessageKind
{
    Information,
    Warning,
    Error
};

class Interaction
{
public:
    virtual ~Interaction() = default;

    virtual void message(MessageKind kind, const QString& caption, const QString& text) = 0;
    /// A question with Yes and No; true for Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    /// A confirmation with OK and Cancel (the grids' own deletion question); true for OK. This
    /// default asks it as a question.
    virtual bool confirm(const QString& caption, const QString& text) { return question(caption, text); }

    /// Filters are written as the installation writes them: "描述|*.a;*.b|描述|*.c".
    /// An empty result means the user cancelled.
    virtual QString chooseOpenFile(const QString& caption, const QString& filter, const QString& startDir) = 0;
    virtual QString chooseSaveFile(const QString& caption, const QString& filter, const QString& startPath) = 0;
    /// As chooseSaveFile; `type` receives the 0-based index of the file type chosen in the filter.
    /// This default takes the type whose pattern the chosen name's extension matches, else the first.
    virtual QString chooseSaveFileType(const QString& caption, const QString& filter, const QString& startPath,
                                       int* type);
    virtual QString chooseDirectory(const QString& caption, const QString& startDir) = 0;

    /// Opens a file or an address with the desktop's default program; false when that failed.
    virtual bool openDocument(const QString& pathOrUrl) = 0;
    /// Starts a program with parameters; false when it could not be started.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;

    /// A message with one button per action; the 0-based index of the action chosen, or -1 when
    /// the box was closed without one.
    virtual int chooseAction(const QString& caption, const QString& text, const QStringList& actions) = 0;
    /// Opens a local file or folder with the desktop's program for it; false when the desktop has
    /// no such program or it refused the file.
    virtual bool openLocalFile(const QString& path) = 0;

    /// The application title, caption of ShowInfo, ShowError and AskYesNo.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    /// The three message boxes of the system, captioned by the application title.
    void ShowInfo(const QString& text);
    void ShowError(const QString& text);
    bool AskYesNo(const QString& text);
    /// Shows an exception the way the default error display does: its message in ShowError's box.
    void showException(const std::exception& e);

    /// The toolkit's standard message dialogs: one OK button, titled by their kind.
    void StdInfo(const QString& text);
    void StdError(const QString& text);
    void StdWarning(const QString& text);

private:
    QString m_title = QStringLiteral("Dossiera");
};

/// Used before a window system is up and by the command-line tool: texts go to stderr,
/// questions are answered No, choosers and action boxes are cancelled, nothing is opened.
class ConsoleInteraction : public Interaction
{
public:
    void message(MessageKind kind, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseDirectory(const QString&, const QString&) override { return {}; }
    bool openDocument(const QString&) override { return false; }
    int chooseAction(const QString&, const QString&, const QStringList&) override { return -1; }
    bool openLocalFile(const QString&) override { return false; }
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

/// The address the desktop is given for a text: an existing file or an absolute path as a local
/// file, anything else as the URL the text spells, character for character. Nothing when the text
/// is no such URL (blanks inside, no scheme): guessing a scheme or escaping the blanks would open
/// an address nobody typed.
std::optional<QUrl> desktopUrl(const QString& pathOrUrl);

/// Turns "描述(*.a)|*.a;*.b|其他|*.c" into the toolkit's "描述(*.a) (*.a *.b);;其他 (*.c)": the
/// caption as written, then the patterns the toolkit filters by.
QString toQtFilter(const QString& filter);

} // namespace interaction
