/*
 * Builds the browser's preview and print menus and makes the reports behind them. Each menu action
 * runs through guarded with the window's UI. Cards come from personprint::cards with a range, the
 * data module's date, and a flag that asks for the full archive. Tables come from
 * personprint::detailTable with the current person's id and name. printCards and printArchive go
 * through printGuarded, while printTable calls print directly.
 */
#include "records/workerprint.h"

#include "desk/windowcontext.h"

#include "data/dmunit.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"
#include "records/personprint.h"
#include "report/printing.h"

#include <QMenu>
#include <QWidget>

using report::Range;

// The object and both menus take the window as parent, so they are destroyed with it.
WorkerPrint::WorkerPrint(WindowContext& context, QWidget* window)
    : QObject(window), m_context(context), m_dm(context.dm()), m_window(window), m_previewMenu(new QMenu(window)),
      m_printMenu(new QMenu(window))
{
    // Failures other than the printer's reach the default error display.
    m_previewMenu->addAction(QStringLiteral("打印预览当前记录"), this,
                             guarded(m_context.ui(), [this] { previewCards(Range::Current); }));
    m_previewMenu->addAction(QStringLiteral("打印预览全部记录"), this,
                             guarded(m_context.ui(), [this] { previewCards(Range::All); }));
    m_previewMenu->addAction(QStringLiteral("打印完整档案"), this,
                             guarded(m_context.ui(), this, &WorkerPrint::previewArchive));
    m_printMenu->addAction(QStringLiteral("打印当前记录"), this,
                           guarded(m_context.ui(), [this] { printCards(Range::Current); }));
    m_printMenu->addAction(QStringLiteral("打印全部记录"), this,
                           guarded(m_context.ui(), [this] { printCards(Range::All); }));
    m_printMenu->addAction(QStringLiteral("打印完整档案"), this,
                           guarded(m_context.ui(), this, &WorkerPrint::printArchive));
}

void WorkerPrint::previewCards(Range range)
{
    m_context.printing().preview(*personprint::cards(m_dm, range, today(), false), m_window);
}

void WorkerPrint::printCards(Range range)
{
    printGuarded(*personprint::cards(m_dm, range, today(), false));
}

void WorkerPrint::previewArchive()
{
    // The full archive is always of the current person only, whichever range the card actions use.
    m_context.printing().preview(*personprint::cards(m_dm, Range::Current, today(), true), m_window);
}

void WorkerPrint::printArchive()
{
    printGuarded(*personprint::cards(m_dm, Range::Current, today(), true));
}

QDate WorkerPrint::today() const
{
    // The date is the data module's clock, not the system's, so printed dates agree with what the
    // browser computes.
    return m_dm.now().date();
}

void WorkerPrint::printGuarded(const report::Report& report)
{
    // Only a PrintError becomes the message. Any other exception leaves this method and reaches
    // the guarded wrapper of the menu action.
    try {
        m_context.printing().print(report);
    } catch (const report::PrintError&) {
        m_context.ui().ShowError(QStringLiteral("请按装打印机！"));
    }
}

std::unique_ptr<report::Report> WorkerPrint::table(int page) const
{
    engine::Query& persons = *m_dm.personquery;
    // With the person query closed or empty, id and name stay blank and the table is still built
    // from the detail rows.
    const bool any = persons.active() && !persons.isEmpty();
    const QString id = any ? persons.field(QStringLiteral("id")).asString() : QString();
    const QString name = any ? persons.field(QStringLiteral("name")).asString() : QString();
    return personprint::detailTable(page, id, name, personprint::shownRows(*m_dm.detailQuery(page), page), today());
}

void WorkerPrint::previewTable(int page)
{
    m_context.printing().preview(*table(page), m_window);
}

void WorkerPrint::printTable(int page)
{
    m_context.printing().print(*table(page));
}
