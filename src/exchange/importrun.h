#pragma once

#include "exchange/importmapping.h"
#include "exchange/importsource.h"
#include "platform/repaintthrottle.h"

#include <QString>
#include <QStringList>

#include <functional>

class Tdm;

namespace interaction {
class Interaction;
}

/// The import's run: the backup, the optional deletion of every person and the rows of the line
/// list, in one transaction where a refused row is undone alone, reported line by line. The wizard and
/// roster-cli import run the same code.
namespace importing {

/// The status panels of the run.
struct Progress
{
    QString state = QStringLiteral("空闲中……");
    int total = 0;
    int current = 0;
    int errors = 0;
};

/// Where a run shows itself.
class RunView
{
public:
    virtual ~RunView() = default;
    /// Report lines appended since the last call: at most every 100 ms while the run goes on,
    /// before each question, and at its end.
    virtual void appendReport(const QStringList& lines) = 0;
    /// The panels as they stand, with the report lines, once the run has begun its deletion or its
    /// rows; the panels of an earlier run stay until then.
    virtual void showProgress(const Progress& progress) = 0;
};

struct RunOptions
{
    bool backup = true;      ///< "数据导入前在本目录下备份当前数据库"
    bool clearFirst = false; ///< "数据导入时删除数据库中原有所有的纪录"
    bool dryRun = false;     ///< "只检查不导入": everything runs and is rolled back; no backup
    /// "工号已存在时": false 跳过并报告 (the row is refused as the table refuses a second 工号),
    /// true 用文件中的值更新 (the existing person's assigned fields take the row's values).
    bool updateExisting = false;
    /// Where other clerks hold a server archive that clearing needs alone, an administrator at the
    /// window is asked whether they should be asked to leave; a command in a script is refused.
    bool mayAskOthersToLeave = false;
};

enum class Outcome
{
    Finished,      ///< the rows were gone through (stored, or rolled back in a dry run)
    ClearDeclined, ///< the deletion question was answered No: nothing deleted or imported
    BackupFailed,  ///< the backup could not be made: nothing deleted or imported
};

struct RunResult
{
    Outcome outcome = Outcome::Finished;
    int storedRows = 0; ///< new persons and updated ones
    int updatedRows = 0;
    int failedRows = 0;
    int errors = 0; ///< fields and rows that failed
};

/// apppath + "roster.bak", where the run backs the database up.
QString backupFile();

/// Milliseconds of a monotonic clock; tests replace it.
using Clock = RepaintThrottle::Clock;

/// Whether the run takes a row, by its position from 0.
using RowTicks = std::function<bool(int row)>;

/// Runs the import of the ticked rows of `rows`, read from where the source stands to its end, into
/// table person: each assigned column of `columns` into its field (every other field of a new
/// person keeps the table's default), then the ages and years of service from the dates the row
/// gave. `totalRows` is shown as the rows' number (0: not known, the rows read so far are shown).
/// Questions go to `ui`. A failure outside the rows (the commit) throws and leaves the table as it
/// was.
RunResult runImport(Tdm& dm, RowSource& rows, const RowTicks& ticked, int totalRows, const ColumnMap& columns,
                    const RunOptions& options, interaction::Interaction& ui, RunView& view, const Clock& clock = {});
/// The same for the rows of a line list, read once more from its first row with its ticks.
RunResult runImport(Tdm& dm, const LineList& lines, const ColumnMap& columns, const RunOptions& options,
                    interaction::Interaction& ui, RunView& view, const Clock& clock = {});

} // namespace importing
