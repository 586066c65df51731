#pragma once

#include "platform/interaction.h"

#include <QFileDialog>

/// The seam's real implementation: modal message boxes, the toolkit's file dialogs and the
/// desktop's default programs.
class WidgetInteraction : public interaction::Interaction
{
public:
    void message(interaction::MessageKind kind, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    bool confirm(const QString& caption, const QString& text) override;
    QString chooseOpenFile(const QString& caption, const QString& filter, const QString& startDir) override;
    QString chooseSaveFile(const QString& caption, const QString& filter, const QString& startPath) override;
    QString chooseSaveFileType(const QString& caption, const QString& filter, const QString& startPath,
                               int* type) override;
    QString chooseDirectory(const QString& caption, const QString& startDir) override;
    bool openDocument(const QString& pathOrUrl) override;
    bool startProgram(const QString& program, const QStringList& arguments) override;

    /// The file dialogs show each file type's caption as the installation writes it, its own
    /// patterns included ("文本文件(*.CSV ; *.TXT)"), without the toolkit's pattern list after it.
    static QFileDialog::Options fileDialogOptions() { return QFileDialog::HideNameFilterDetails; }
    int chooseAction(const QString& caption, const QString& text, const QStringList& actions) override;
    /// Runs xdg-open, which says by its exit status whether the desktop had a program for the
    /// file; one still running after a moment (a program it waits for) counts as opened.
    bool openLocalFile(const QString& path) override;
};
