#pragma once

#include "platform/interaction.h"

#include <QList>
#include <QStringList>
#include <functional>

/// A scripted stand-in for the message seam. It records every text shown and every file or
/// program opened, and answers questions and choosers from its script. A question or chooser
/// with no scripted answer left throws, so a test never waits on a dialog. Tests hand it to the
/// data module and the windows in place of the desktop's seam.
class ScriptedInteraction : public interaction::Interaction
{
public:
    enum class Kind
    {
        Information,
        Warning,
        Error,
        Question,
        OpenFile,
        SaveFile,
        Directory,
        Choice
    };
    struct Shown
    {
        Kind kind;
        QString caption;
        QString text;
    };

    /// Answers for the coming questions (true = Yes), in order.
    void answer(std::initializer_list<bool> answers);
    /// Names for the coming file and directory choosers, in order; an empty name cancels.
    void choose(std::initializer_list<QString> names);

    /// Indexes of the actions the coming action boxes choose, in order; -1 closes the box.
    void pickActions(std::initializer_list<int> indexes);

    /// Runs while each message or question is on screen, as the user's doings while a real box
    /// runs its own event loop.
    std::function<void(const Shown&)> whileShown;

    QList<Shown> shown;
    QStringList opened;         ///< documents and addresses opened with their default program
    QStringList refused;        ///< addresses the desktop refuses: they are recorded but not opened
    QList<QStringList> started; ///< programs started: program followed by its arguments
    /// File types (0-based) the coming save choosers report, in order; without one the type
    /// follows the chosen name's extension.
    QList<int> saveTypes;
    QStringList proposedPaths;        ///< the names the save choosers proposed
    QStringList startFolders;         ///< the folders the open choosers started in
    QStringList openedFiles;          ///< local files and folders opened with the desktop's program
    bool desktopOpensFiles = true;    ///< false: the desktop has no program for any local file
    QList<QStringList> actionChoices; ///< the actions each action box offered

    /// The texts of the messages and questions shown, in order.
    QStringList texts() const;
    QString lastText() const;
    void clear();

    void message(interaction::MessageKind kind, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    QString chooseOpenFile(const QString& caption, const QString& filter, const QString& startDir) override;
    QString chooseSaveFile(const QString& caption, const QString& filter, const QString& startPath) override;
    QString chooseSaveFileType(const QString& caption, const QString& filter, const QString& startPath,
                               int* type) override;
    QString chooseDirectory(const QString& caption, const QString& startDir) override;
    bool openDocument(const QString& pathOrUrl) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
    int chooseAction(const QString& caption, const QString& text, const QStringList& actions) override;
    bool openLocalFile(const QString& path) override;

private:
    QString nextName(Kind kind, const QString& caption, const QString& detail);

    QList<bool> m_answers;
    QStringList m_names;
    QList<int> m_actions;
};
