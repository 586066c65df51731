#include "exchange/importrun.h"

#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/rowappender.h"
#include "data/engine/valuecheck.h"
#include "data/idnumberaudit.h"
#include "data/personrecords.h"
#include "data/pinyinkey.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/repaintthrottle.h"

#include <QFileInfo>

#include <algorithm>

namespace importing {

namespace {

const QString kPersonTable = QStringLiteral("person");

/// Gathers report lines and panel changes and hands them to the view at most every 100 ms, so a
/// long run spends its time on the rows and not on repainting.
class Batcher
{
public:
    Batcher(RunView& view, const Clock& clock) : m_view(view), m_throttle(clock) {}

    /// The panels; the view sees them once the run has touched them.
    Progress& progress()
    {
        m_progressShown = true;
        return m_progress;
    }

    void append(const QString& line) { m_lines << line; }

    /// Shows what is gathered when the last showing is 100 ms old.
    void tick()
    {
        if (m_throttle.due()) {
            flush();
        }
    }

    void flush()
    {
        if (!m_lines.isEmpty()) {
            m_view.appendReport(m_lines);
            m_lines.clear();
        }
        if (m_progressShown) {
            m_view.showProgress(m_progress);
        }
        m_throttle.restart();
    }

private:
    RunView& m_view;
    RepaintThrottle m_throttle;
    QStringList m_lines;
    Progress m_progress;
    bool m_progressShown = false;
};

/// Backs the database up into roster.bak through the database-file service; false when the run
/// must stop because no good copy could be made.
bool backUp(engine::Database& db, interaction::Interaction& ui, Batcher& batch)
{
    const QString target = backupFile();
    if (QFileInfo::exists(target)) {
        batch.flush();
        if (!ui.AskYesNo(QStringLiteral("备份文件[roster.bak]已经存在，是否覆盖掉这个文件？"))) {
            return true;
        }
    }
    try {
        dbfile::copyDatabase(db, target);
    } catch (const RosterError& e) {
        batch.append(QStringLiteral("数据库备份失败，导入已取消！"));
        batch.append(e.message());
        return false;
    }
    batch.append(QStringLiteral("原有数据库文件已经备份为[") + target + u']');
    return true;
}

void deleteEveryPerson(engine::Database& db, Batcher& batch)
{
    batch.append(QStringLiteral("开始删除原表中的记录!"));
    const QList<QVariantList> persons = db.selectRows(QStringLiteral("SELECT rowid, ID FROM person"));
    for (int i = 0; i < persons.size(); ++i) {
        batch.progress().state = QStringLiteral("正在删除原表第%1条记录").arg(i);
        try {
            // A person goes with his detail rows and photo, or not at all.
            engine::Transaction one(db);
            personrecords::removeBelongings(db, persons[i].value(1).toString());
            engine::deleteRowid(db, kPersonTable, persons[i].value(0).toLongLong());
            one.commit();
        } catch (const engine::TransactionLost&) {
            throw;
        } catch (const RosterError&) {
            batch.append(QStringLiteral("原表中的第%1记录删除失败!").arg(i));
        }
        batch.tick();
    }
    batch.append(QStringLiteral("原表中的记录删除完毕!"));
}

/// Detail rows that belonged to nobody now belong to the person stored under their 工号: said
/// in the report line of his row.
void reportOrphans(QHash<QString, int>& orphans, const QString& key, int row, Batcher& batch)
{
    const auto found = orphans.constFind(key.toCaseFolded());
    if (key.isEmpty() || found == orphans.constEnd()) {
        return;
    }
    batch.append(QStringLiteral("在列表第%1处,工号%2下原有%3条不属于任何人员的明细记录，现归该人员所有!")
                     .arg(row)
                     .arg(key)
                     .arg(found.value()));
    orphans.erase(found);
}

bool isAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

void importRows(engine::Database& db, const LineList& lines, const ColumnMap& columns, Batcher& batch,
                RunResult& result)
{
    const QList<ColumnMap::Assigned> assigned = columns.assigned();
    QStringList fieldNames;
    for (const ColumnMap::Assigned& column : assigned) {
        fieldNames << column.field;
    }
    engine::RowAppender appender(db, kPersonTable, fieldNames);
    const int keyColumn = fieldNames.indexOf(QStringLiteral("ID"), 0);
    QHash<QString, int> orphans = personrecords::orphanCounts(db);

    batch.append(QStringLiteral("开始导入记录!"));
    batch.progress().errors = 0;
    batch.progress().state = QStringLiteral("正在导入中……");
    batch.progress().total = lines.rowCount();
    for (int i = 0; i < lines.rowCount(); ++i) {
        batch.progress().current = i + 1;
        batch.tick();
        if (!lines.ticked(i)) {
            continue;
        }
        appender.begin();
        const QList<QStringView> fields = lines.fieldViews(i);
        const QString lineFault = lineFaultText(lines.fault(i), lines.encoding());
        for (int k = 0; k < assigned.size(); ++k) {
            const int at = assigned[k].column - 1;
            bool stored = at < fields.size();
            QString reason;
            if (stored && !lineFault.isEmpty() && !isAscii(fields[at])) {
                // Its characters are not those the file meant; only ASCII reads the same in both.
                stored = false;
                reason = lineFault;
            }
            if (stored) {
                try {
                    appender.setText(k, fields[at]);
                } catch (const engine::ValueRefused& e) {
                    stored = false;
                    reason = e.reason();
                } catch (const engine::DbError&) {
                    stored = false;
                }
            }
            if (!stored) {
                ++batch.progress().errors;
                batch.append(QStringLiteral("在列表第%1处,字段%2导入失败!").arg(i).arg(assigned[k].heading) +
                             (reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(reason)));
            }
        }
        try {
            appender.store();
            ++result.storedRows;
            for (const QString& finding : idnumberaudit::rowFindings(db, db.lastInsertRowId(), QDate::currentDate())) {
                batch.append(QStringLiteral("在列表第%1处,").arg(i) + finding);
            }
            reportOrphans(orphans, keyColumn < 0 ? QString() : fields.value(assigned[keyColumn].column - 1).toString(),
                          i, batch);
        } catch (const engine::TransactionLost&) {
            // The rows before it are gone with the transaction: the run cannot go on.
            throw;
        } catch (const engine::DbError& e) {
            ++result.failedRows;
            ++batch.progress().errors;
            batch.append(QStringLiteral("在列表第%1处,数据库追加记录失败!").arg(i) + e.message());
        }
    }
    result.errors = batch.progress().errors;
}

} // namespace

QString backupFile()
{
    return paths::apppath() + QStringLiteral("roster.bak");
}

RunResult runImport(Tdm& dm, const LineList& lines, const ColumnMap& columns, const RunOptions& options,
                    interaction::Interaction& ui, RunView& view, const Clock& clock)
{
    engine::Database& db = *dm.db;
    Batcher batch(view, clock);
    RunResult result;

    if (options.backup && !options.dryRun && !backUp(db, ui, batch)) {
        result.outcome = Outcome::BackupFailed;
        batch.flush();
        return result;
    }
    if (options.clearFirst) {
        batch.flush();
        if (!ui.AskYesNo(QStringLiteral("真的要删除原数据库中的所有记录吗？"))) {
            result.outcome = Outcome::ClearDeclined;
            batch.flush();
            return result;
        }
    }

    // An edit left open in a window would be stored over what the run changes.
    dm.changeDatabaseFile([&] {
        try {
            // The deletion and every row in one transaction: a run cut short leaves the table as it was.
            engine::Transaction transaction(db);
            if (options.clearFirst) {
                deleteEveryPerson(db, batch);
            }
            importRows(db, lines, columns, batch, result);
            pinyinkey::fillMissing(db); // the imported persons' pinyin keys
            if (options.dryRun) {
                transaction.rollback();
            } else {
                transaction.commit();
            }
        } catch (const RosterError& e) {
            // The report above counts rows that are no longer stored: its last lines say so.
            batch.append(QStringLiteral("导入失败：") + e.message());
            batch.append(QStringLiteral("本次导入已全部撤销，数据库中的记录与导入前相同！"));
            batch.flush();
            throw;
        }
        if (dm.persontable->active()) {
            dm.persontable->refresh();
        }
    });

    batch.progress().state = QStringLiteral("数据导入完毕!");
    batch.append(QStringLiteral("数据导入过程结束!"));
    if (options.dryRun) {
        batch.append(QStringLiteral("（只检查不导入：以上结果没有写入数据库）"));
    }
    batch.flush();
    return result;
}

} // namespace importing
