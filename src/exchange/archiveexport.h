#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace engine {
class Database;
}

namespace exporting {

/// The rows written to one sheet of the archive workbook.
struct SheetCount
{
    QString sheet;
    int rows = 0;
};

/// Called after each row with the sheet's name, the rows done and the sheet's rows in all.
using SheetProgress = std::function<void(const QString& sheet, int done, int total)>;

/// Writes the whole archive into one workbook (archivebook's sheets: 人员, then each detail list,
/// every value as the program's text, status as 在职/离职). The workbook is written beside `path`
/// and put in its place only when complete; a failure throws FileError and leaves an earlier file
/// whole. A table that cannot be read throws DbError.
QList<SheetCount> exportArchive(engine::Database& db, const QString& path, const SheetProgress& progress = {});

} // namespace exporting
