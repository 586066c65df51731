/*
 * Registers itself as the context's printing target for its whole lifetime and unregisters on
 * destruction. Each preview or print is written as a PDF file, and the paths are kept in request
 * order.
 */
#include "pdfprinting.h"

#include "desk/windowcontext.h"
#include "report/report.h"

PdfPrinting::PdfPrinting(WindowContext& context) : m_context(context)
{
    m_context.setPrinting(this);
}

PdfPrinting::~PdfPrinting()
{
    m_context.setPrinting(nullptr);
}

QString PdfPrinting::write(const report::Report& report, const QString& kind, int number)
{
    // The number is the list's size before appending, so the first preview is preview-0.pdf and
    // the second preview-1.pdf.
    const QString file = m_dir.filePath(QStringLiteral("%1-%2.pdf").arg(kind).arg(number));
    report::writePdf(report, file);
    return file;
}

void PdfPrinting::preview(const report::Report& report, QWidget*)
{
    previewed << write(report, QStringLiteral("preview"), int(previewed.size()));
}

void PdfPrinting::print(const report::Report& report)
{
    // Throws before writing anything, so printed keeps its count.
    if (noPrinter) {
        throw report::PrintError(QStringLiteral("没有安装打印机"));
    }
    printed << write(report, QStringLiteral("print"), int(printed.size()));
}
