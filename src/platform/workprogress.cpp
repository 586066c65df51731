#include "platform/workprogress.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QWidget>

WorkProgress::WorkProgress(const QString& label, QWidget* parent, Clock clock)
    : m_dialog(std::make_unique<QProgressDialog>(label, QString(), 0, 0, parent)), m_throttle(std::move(clock))
{
    // Titled as the window whose work it shows.
    if (parent) {
        m_dialog->setWindowTitle(parent->window()->windowTitle());
    }
    // A modal progress dialog runs the event loop in setValue; this one must not, so it is shown
    // as an ordinary window and painted by hand.
    m_dialog->setWindowModality(Qt::NonModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->show();
    // Once, to let the window appear; input stays queued.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_throttle.restart();
}

WorkProgress::~WorkProgress()
{
    m_dialog->close();
}

void WorkProgress::step(int done, int total)
{
    if (!m_throttle.due()) {
        if (done < total) {
            return;
        }
        m_throttle.restart(); // the end is always shown
    }
    m_dialog->setMaximum(total);
    m_dialog->setValue(done);
    m_dialog->repaint();
    ++m_repaints;
}
