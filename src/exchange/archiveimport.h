#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class Tdm;

namespace importing {

/// What the import does with a person of the workbook whose 工号 is already in the archive.
enum class ExistingPerson
{
    Skip,  ///< 跳过并报告: he and his detail rows of the workbook are left out
    Update ///< 用文件中的值更新: the workbook's columns overwrite his fields, the others are kept,
           ///< and each detail list the workbook holds replaces his rows of that list
};

struct ArchiveOptions
{
    ExistingPerson existing = ExistingPerson::Skip;
    bool dryRun = false; ///< everything runs and is rolled back
};

struct ArchiveResult
{
    int added = 0;
    int updated = 0;
    int skipped = 0;
    int failedPersons = 0;
    int detailRows = 0; ///< detail rows stored
    int failedDetails = 0;
    int errors = 0; ///< fields and rows that failed
    QStringList report;
};

/// Whether the workbook is one the archive export writes (it has a sheet 人员); false for a file
/// that is no readable workbook.
bool isArchiveWorkbook(const QString& path);

/// Reads an archive workbook into the database (sheet 人员 by 工号, then each detail sheet's rows
/// attached to their person by 工号), every value through the checks of its field, all in one
/// transaction, reported row by row. Columns are found by their headings; a column the sheet does
/// not know is reported and left out, a missing one leaves its field alone. The years derived
/// from a person's dates are computed at `now` by the age rule. A workbook that cannot be read,
/// or that turns out damaged during the run, throws FileError and changes nothing.
ArchiveResult importArchive(Tdm& dm, const QString& path, const ArchiveOptions& options, const QDateTime& now);

} // namespace importing
