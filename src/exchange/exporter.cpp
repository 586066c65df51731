/*
 * Builds the writer for a request's format and runs the shared record loop. When 全库数据 holds
 * persons off the job, it first appends a 状态 column and routes the rows through StatusWordWriter.
 * The writer is owned here and destroyed once writeTable has finished it.
 */
#include "exchange/exporter.h"

#include "data/dmunit.h"
#include "data/engine/database.h"
#include "exchange/archivebook.h"
#include "exchange/docxwriter.h"
#include "exchange/webpagewriter.h"
#include "exchange/workbookwriter.h"
#include "platform/paths.h"

#include <memory>

namespace exporting {

QString reportTitle()
{
    return QStringLiteral("人员资料明晰表");
}

QString defaultPath(Format format)
{
    // Indexed by int(format), so this order must match Format: Word, Excel, Web.
    static const char* const extensions[] = {"docx", "xlsx", "htm"};
    return paths::apppath() + QStringLiteral("reports/detail.") + QLatin1String(extensions[int(format)]);
}

namespace {

/// 全库数据 holds the departed persons too: when there are any, a last column 状态 tells them
/// apart from those on the job, unless the chosen fields show the status already.
bool needsStatusColumn(Tdm& dm, const Request& request)
{
    // An empty selection never gets the extra column; the status field is matched without regard
    // to case.
    if (request.source != Source::AllPersons || request.selection.fields.isEmpty() ||
        request.selection.fields.contains(archivebook::StatusField, Qt::CaseInsensitive)) {
        return false;
    }
    // Every row whose status is null or anything other than 1 counts. One such row is enough.
    return dm.db->selectValue(QStringLiteral("SELECT COUNT(*) FROM person WHERE status IS NULL OR status <> 1"))
               .toInt() > 0;
}

} // namespace

bool exportPersons(Tdm& dm, const Request& request, const Progress& progress)
{
    engine::Dataset* source = sourceDataset(dm, request.source);
    std::unique_ptr<TableWriter> writer;
    switch (request.format) {
    case Format::Word:
        // Only the word-processor document refuses a null source; the other formats go on and
        // write the heading row alone.
        if (source == nullptr) {
            return false;
        }
        writer = std::make_unique<DocxWriter>(request.path, reportTitle(), QStringLiteral("明晰表："), request.date);
        break;
    case Format::Excel:
        writer = std::make_unique<WorkbookWriter>(request.path);
        break;
    case Format::Web:
        writer = std::make_unique<WebPageWriter>(request.path, reportTitle(), request.date);
        break;
    }
    if (needsStatusColumn(dm, request)) {
        Selection selection = request.selection;
        selection.captions << QStringLiteral("状态");
        selection.fields << archivebook::StatusField;
        // The status column is the last one, the one just appended; `words` forwards every call to
        // the owned writer.
        StatusWordWriter words(*writer, int(selection.fields.size()) - 1);
        writeTable(words, selection, source, progress);
    } else {
        writeTable(*writer, request.selection, source, progress);
    }
    return true;
}

} // namespace exporting
