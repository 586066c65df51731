/*
 * Implements the user seam with Qt widgets. Message, question, confirm and action boxes are modal
 * QMessageBox instances, parented by dialogParent and widened by keepCaptionVisible, with their
 * buttons relabelled. The file choosers convert the installation filter with toQtFilter and hide
 * Qt's pattern lists. Documents open through desktopUrl and QDesktopServices, and local files
 * through xdg-open.
 */
#include "platform/widgetinteraction.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QUrl>

using interaction::MessageKind;

namespace {

// How long xdg-open may take to say whether it found a program before it counts as opened.
constexpr int OpenerWaitMs = 3000;

QWidget* dialogParent()
{
    // A modal window first: a box parented elsewhere could open behind one kept on top.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        return modal;
    }
    // With no active window this gives null, and the box is then a top-level window.
    return QApplication::activeWindow();
}

/// A short text makes a narrow box whose title bar cuts the caption; keep room for it.
void keepCaptionVisible(QMessageBox& box)
{
    // Only a grid layout gets the spacer; with any other layout the box is left as it is.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The caption's text width plus 120 pixels. The spacer sits in a new row across all
        // columns, so it only raises the box's minimum width.
        const int width = box.fontMetrics().horizontalAdvance(box.windowTitle()) + 120;
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
}

} // namespace

void WidgetInteraction::message(MessageKind kind, const QString& caption, const QString& text)
{
    // Any kind other than Error or Warning shows as Information.
    const QMessageBox::Icon icon = kind == MessageKind::Error     ? QMessageBox::Critical
                                   : kind == MessageKind::Warning ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    QMessageBox box(icon, caption, text, QMessageBox::Ok, dialogParent());
    // The standard buttons are created with Qt's own texts, so they are relabelled after
    // construction.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    keepCaptionVisible(box);
    box.exec();
}

bool WidgetInteraction::question(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, dialogParent());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // Yes is the default, so Enter answers Yes; the &Y and &N in the labels give Alt shortcuts.
    box.setDefaultButton(QMessageBox::Yes);
    keepCaptionVisible(box);
    // Anything but Yes, closing the box included, counts as No.
    return box.exec() == QMessageBox::Yes;
}

bool WidgetInteraction::confirm(const QString& caption, const QString& text)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, dialogParent());
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::Ok);
    keepCaptionVisible(box);
    // Likewise anything but OK counts as Cancel.
    return box.exec() == QMessageBox::Ok;
}

QString WidgetInteraction::chooseOpenFile(const QString& caption, const QString& filter, const QString& startDir)
{
    return QFileDialog::getOpenFileName(dialogParent(), caption, startDir, interaction::toQtFilter(filter), nullptr,
                                        fileDialogOptions());
}

QString WidgetInteraction::chooseSaveFile(const QString& caption, const QString& filter, const QString& startPath)
{
    return QFileDialog::getSaveFileName(dialogParent(), caption, startPath, interaction::toQtFilter(filter), nullptr,
                                        fileDialogOptions());
}

QString WidgetInteraction::chooseSaveFileType(const QString& caption, const QString& filter, const QString& startPath,
                                              int* type)
{
    const QString qtFilter = interaction::toQtFilter(filter);
    QString selected;
    const QString name =
        QFileDialog::getSaveFileName(dialogParent(), caption, startPath, qtFilter, &selected, fileDialogOptions());
    // The chosen type may come back as shown, its caption only, or whole with its patterns.
    const QStringList types = qtFilter.split(QStringLiteral(";;"));
    *type = 0;
    for (int i = 0; i < types.size(); ++i) {
        // The chosen type matches either whole or as the caption before " (". With the type "Text
        // (*.a *.b)", a selected value of "Text" matches by prefix. If nothing matches, the type
        // stays 0.
        if (types.at(i) == selected || types.at(i).startsWith(selected + QStringLiteral(" ("))) {
            *type = i;
            break;
        }
    }
    return name;
}

QString WidgetInteraction::chooseDirectory(const QString& caption, const QString& startDir)
{
    // An empty result means cancelled, as the seam expects.
    return QFileDialog::getExistingDirectory(dialogParent(), caption, startDir);
}

bool WidgetInteraction::openDocument(const QString& pathOrUrl)
{
    const std::optional<QUrl> url = interaction::desktopUrl(pathOrUrl);
    // A text that desktopUrl refuses never reaches the desktop and gives false.
    return url && QDesktopServices::openUrl(*url);
}

bool WidgetInteraction::startProgram(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

int WidgetInteraction::chooseAction(const QString& caption, const QString& text, const QStringList& actions)
{
    // NoButton, so only the buttons added below appear.
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, dialogParent());
    QList<QAbstractButton*> buttons;
    for (const QString& action : actions) {
        // Buttons are collected in the order of the actions, so a button's index in the list is
        // its action's index.
        buttons << box.addButton(action, QMessageBox::AcceptRole);
    }
    // Close is not in the list, so choosing it, or closing the box with no click, makes indexOf
    // return -1.
    box.addButton(QStringLiteral("关闭"), QMessageBox::RejectRole);
    keepCaptionVisible(box);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

bool WidgetInteraction::openLocalFile(const QString& path)
{
    // On the heap, because the process may outlive this call.
    auto* opener = new QProcess;
    opener->start(QStringLiteral("xdg-open"), {path});
    // xdg-open could not be started at all, so nothing was opened.
    if (!opener->waitForStarted()) {
        delete opener;
        return false;
    }
    if (!opener->waitForFinished(OpenerWaitMs)) {
        // Left to finish on its own; killing it would close the program it waits for.
        QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
        return true;
    }
    // Only a normal exit with code 0 means the desktop found a program; any other code, or a
    // crash, gives false.
    const bool opened = opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
    delete opener;
    return opened;
}
