#include "exchange/importrun.h"

#include "data/agerule.h"
#include "data/archivelock.h"
#include "data/databasefile.h"
#include "data/dmunit.h"
#include "data/engine/dataset.h"
#include "data/engine/rowappender.h"
#include "data/engine/valuecheck.h"
#include "data/idnumber.h"
#include "data/idnumberaudit.h"
#include "data/personrecords.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "data/sessionleave.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/repaintthrottle.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <optional>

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
            // A person goes with his detail rows and photo, or not at all. On a server a failure
            // ends the whole transaction anyway, and a savepoint per person would overflow the
            // server's cache of them past 64: there the run's own transaction holds him.
            std::optional<engine::Transaction> one;
            if (!db.isServer()) {
                one.emplace(db);
            }
            personrecords::removeBelongings(db, persons[i].value(1).toString());
            engine::deleteRowid(db, kPersonTable, persons[i].value(0).toLongLong());
            if (one) {
                one->commit();
            }
        } catch (const engine::TransactionLost&) {
            throw;
        } catch (const RosterError&) {
            if (db.isServer()) {
                throw;
            }
            batch.append(QStringLiteral("原表中的第%1记录删除失败!").arg(i));
        }
        batch.tick();
    }
    batch.append(QStringLiteral("原表中的记录删除完毕!"));
}

/// Detail rows that belonged to nobody now belong to the person stored under their 工号: said
/// in the report line of his row.
void reportOrphans(QHash<QString, int>& orphans, QStringView key, int row, Batcher& batch)
{
    if (orphans.isEmpty()) {
        return;
    }
    const auto found = orphans.constFind(key.toString().toCaseFolded());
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

/// The derived fields a run writes: for each date the file assigns, its target's index among the
/// appender's columns.
struct Derived
{
    int dateColumn; ///< index among the assigned columns
    int target;     ///< index among the appender's columns
    bool pastOnly;
};

/// Writes the rows of a source into table person, one at a time.
class RowImporter
{
public:
    RowImporter(engine::Database& db, const ColumnMap& columns, const RunOptions& options, const QDateTime& now,
                Batcher& batch, RunResult& result)
        : m_db(db), m_assigned(columns.assigned()), m_options(options), m_now(now), m_batch(batch), m_result(result),
          m_orphans(personrecords::orphanCounts(db))
    {
        QStringList fieldNames;
        for (const ColumnMap::Assigned& column : m_assigned) {
            fieldNames << column.field;
        }
        m_keyColumn = int(fieldNames.indexOf(QStringLiteral("ID")));
        m_cardColumn = int(fieldNames.indexOf(QStringLiteral("cardID")));
        m_birthColumn = int(fieldNames.indexOf(QStringLiteral("birth")));
        m_sexColumn = int(fieldNames.indexOf(QStringLiteral("sex")));
        m_nameColumn = int(fieldNames.indexOf(QStringLiteral("name")));
        m_kindColumn = int(fieldNames.indexOf(QStringLiteral("retirekind")));
        for (const agerule::DerivedField& derived : agerule::derivedFields()) {
            const int date = int(fieldNames.indexOf(QLatin1String(derived.date)));
            if (date < 0) {
                continue;
            }
            const QString target = QLatin1String(derived.target);
            int at = int(fieldNames.indexOf(target));
            if (at < 0) {
                at = int(fieldNames.size());
                fieldNames << target;
            }
            m_derived.push_back({date, at, derived.pastOnly});
        }
        if (m_nameColumn >= 0) {
            // The pinyin key is written with the row: one statement per person, not two.
            m_pinyinAt = int(fieldNames.size());
            fieldNames << QStringLiteral("namekey") << QStringLiteral("nameinitials") << QStringLiteral("namespell");
        }
        if (m_birthColumn >= 0 || m_sexColumn >= 0 || m_kindColumn >= 0) {
            // The retirement month follows the three fields it is computed from.
            m_retireAt = int(fieldNames.size());
            fieldNames << QStringLiteral("retiremonth");
        }
        m_wantsDate.assign(m_assigned.size(), false);
        m_dates.resize(m_assigned.size());
        for (const Derived& derived : m_derived) {
            m_wantsDate[size_t(derived.dateColumn)] = true;
        }
        m_appender = std::make_unique<engine::RowAppender>(db, kPersonTable, fieldNames);
    }

    /// Imports row `i` (its position in the list, counted from 0).
    void importRow(int i, const SourceRow& row)
    {
        if (!m_options.updateExisting) {
            // New rows are stored in batches: their report lines wait for their batch's outcome.
            m_pending.push_back({i, {}, {}, {}, false});
        }
        if (!row.rowFault.isEmpty()) {
            ++m_result.failedRows;
            ++m_batch.progress().errors;
            say(QStringLiteral("在列表第%1处,该行导入失败!（%2）").arg(i).arg(row.rowFault));
            return;
        }
        m_appender->begin();
        for (const Derived& derived : m_derived) {
            m_dates[size_t(derived.dateColumn)] = QDateTime();
        }
        m_retireInputs = {};
        for (int k = 0; k < m_assigned.size(); ++k) {
            setField(i, row, k);
        }
        setDerived();
        if (m_retireAt >= 0) {
            m_appender->setText(
                m_retireAt, retirementrule::storedMonth(m_retireInputs.birth, m_retireInputs.sex, m_retireInputs.kind));
        }
        if (m_pinyinAt >= 0) {
            const pinyinkey::Key name = pinyinkey::keyOf(field(row, m_nameColumn));
            m_appender->setText(m_pinyinAt, name.full);
            m_appender->setText(m_pinyinAt + 1, name.initials);
            m_appender->setText(m_pinyinAt + 2, name.spelled);
        }
        const QStringView key = field(row, m_keyColumn);
        if (!m_options.updateExisting) {
            Pending& pending = m_pending.back();
            pending.staged = true;
            pending.key = key.toString();
            if (m_cardColumn >= 0) {
                pending.findings = newRowFindings(row);
            }
            m_appender->stage(i);
            if (m_pending.size() >= BatchRows) {
                storeBatch();
            }
            return;
        }
        try {
            if (m_options.updateExisting && m_keyColumn >= 0 && !key.isEmpty() && m_appender->storeOver(m_keyColumn)) {
                ++m_result.storedRows;
                ++m_result.updatedRows;
                m_batch.append(QStringLiteral("在列表第%1处,工号%2已更新").arg(i).arg(key));
                if (m_retireAt >= 0) {
                    // The fields the file did not give are the stored ones.
                    updateRetirement(key.toString());
                }
                if (m_cardColumn >= 0) {
                    // The person as he now stands: the file's fields over his stored ones.
                    const qint64 person =
                        m_db.selectValue(QStringLiteral("SELECT rowid FROM person WHERE ID = ?1"), {key.toString()})
                            .toLongLong();
                    reportIdNumber(i, idnumberaudit::rowFindings(m_db, person, m_now.date()));
                }
                return;
            }
            m_appender->store();
            ++m_result.storedRows;
            if (m_cardColumn >= 0) {
                reportIdNumber(i, newRowFindings(row));
            }
            reportOrphans(m_orphans, key, i, m_batch);
        } catch (const engine::TransactionLost&) {
            // The rows before it are gone with the transaction: the run cannot go on.
            throw;
        } catch (const engine::DbError& e) {
            ++m_result.failedRows;
            ++m_batch.progress().errors;
            m_batch.append(QStringLiteral("在列表第%1处,数据库追加记录失败!").arg(i) + e.message());
        }
    }

    /// Stores the rows still waiting; after the last row.
    void finish()
    {
        if (!m_pending.empty()) {
            storeBatch();
        }
    }

private:
    /// Rows stored at a time: on a server each batch is one bulk append, and a row's report lines
    /// wait at most this many rows.
    static constexpr size_t BatchRows = 10000;

    /// A row of the batch: its report lines so far, and what is said once it is stored.
    struct Pending
    {
        int position;
        QStringList lines;
        QString key;
        QStringList findings; ///< about its identity number
        bool staged;          ///< false for a row that failed before it could be stored
    };

    /// A report line about the row being imported, in its place among the rows' lines.
    void say(const QString& line)
    {
        if (m_pending.empty()) {
            m_batch.append(line);
        } else {
            m_pending.back().lines << line;
        }
    }

    /// Stores the batch and reports its rows in their order, as storing each at once would have.
    void storeBatch()
    {
        const std::vector<engine::RowAppender::Refusal> refused = m_appender->storeStaged();
        size_t next = 0;
        for (const Pending& pending : m_pending) {
            for (const QString& line : pending.lines) {
                m_batch.append(line);
            }
            if (!pending.staged) {
                continue;
            }
            if (next < refused.size() && refused[next].position == pending.position) {
                ++m_result.failedRows;
                ++m_batch.progress().errors;
                m_batch.append(QStringLiteral("在列表第%1处,数据库追加记录失败!").arg(pending.position) +
                               refused[next].message);
                ++next;
                continue;
            }
            ++m_result.storedRows;
            reportIdNumber(pending.position, pending.findings);
            reportOrphans(m_orphans, pending.key, pending.position, m_batch);
        }
        m_pending.clear();
    }

    /// The field of assigned column k in the row; empty when the row has no such field or k is -1.
    QStringView field(const SourceRow& row, int k) const
    {
        return k < 0 ? QStringView() : row.fields.value(m_assigned[k].column - 1);
    }

    /// Sets assigned column k from the row; a field that cannot be stored is a counted error.
    void setField(int i, const SourceRow& row, int k)
    {
        const int at = m_assigned[k].column - 1;
        bool stored = at < row.fields.size();
        QString reason;
        if (stored && !row.textFault.isEmpty() && !isAscii(row.fields[at])) {
            // Its characters are not those the file meant; only ASCII reads the same in both.
            stored = false;
            reason = row.textFault;
        }
        if (stored && k == m_cardColumn && row.lostDigits.value(at)) {
            stored = false;
            reason = QStringLiteral("表格中存为数字，15位以后的数字已丢失");
        }
        if (stored && k == m_kindColumn && !retirementrule::isAcceptedText(row.fields[at].toString())) {
            stored = false;
            reason = retirementrule::refusalText();
        }
        if (stored) {
            try {
                if (k == m_cardColumn) {
                    setIdNumber(i, k, row.fields[at].toString());
                } else {
                    m_appender->setText(k, row.fields[at]);
                }
                if (m_wantsDate[size_t(k)]) {
                    m_dates[size_t(k)] = dateOf(row.fields[at]);
                }
                keepRetirementInput(k, row.fields[at]);
            } catch (const engine::ValueRefused& e) {
                stored = false;
                reason = e.reason();
            } catch (const engine::DbError&) {
                stored = false;
            }
        }
        if (!stored) {
            ++m_batch.progress().errors;
            say(QStringLiteral("在列表第%1处,字段%2导入失败!").arg(i).arg(m_assigned[k].heading) +
                (reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(reason)));
        }
    }

    /// An identity number is stored as the browser stores it: an old 15-digit one as its 18 digits
    /// (said in the report), a lower-case x as X; a number with findings is stored as given.
    void setIdNumber(int i, int k, const QString& text)
    {
        const QString number = text.trimmed();
        const QString stored = idnumber::normalized(number);
        m_appender->setText(k, stored);
        if (idnumber::isOldForm(number)) {
            say(QStringLiteral("在列表第%1处,身份证号%2是15位的旧号码，已存为18位%3").arg(i).arg(number, stored));
        }
    }

    /// The stored birth date, sex and retirement category of the row, which its retirement month
    /// is computed from.
    void keepRetirementInput(int k, QStringView text)
    {
        // Only these three become strings: the other fields are bound from their views.
        if (k == m_birthColumn) {
            m_retireInputs.birth = text.trimmed().toString();
        } else if (k == m_sexColumn) {
            m_retireInputs.sex = text.trimmed().toString();
        } else if (k == m_kindColumn) {
            m_retireInputs.kind = text.trimmed().toString();
        }
    }

    /// The retirement month of an updated person, from his row as it now stands.
    void updateRetirement(const QString& key)
    {
        const QList<QVariantList> stored =
            m_db.selectRows(QStringLiteral("SELECT birth, sex, retirekind FROM person WHERE ID = ?1"), {key});
        if (stored.isEmpty()) {
            return;
        }
        const QString month = retirementrule::storedMonth(stored[0].value(0).toString(), stored[0].value(1).toString(),
                                                          stored[0].value(2).toString());
        m_db.execute(QStringLiteral("UPDATE person SET retiremonth = ?1 WHERE ID = ?2"),
                     {month.isEmpty() ? QVariant() : QVariant(month), key});
    }

    /// The findings about a new row's identity number, from the row's own birth date and sex.
    QStringList newRowFindings(const SourceRow& row) const
    {
        return idnumber::findings(field(row, m_cardColumn).trimmed().toString(),
                                  dateOf(field(row, m_birthColumn).trimmed()).date(),
                                  field(row, m_sexColumn).trimmed().toString(), m_now.date());
    }

    /// What is wrong with the stored row's identity number, said after its row; the row stays.
    void reportIdNumber(int i, const QStringList& findings)
    {
        for (const QString& finding : findings) {
            m_batch.append(QStringLiteral("在列表第%1处,").arg(i) + finding);
        }
    }

    /// The date a stored text holds, as a wall-clock value; invalid for any other text.
    static QDateTime dateOf(QStringView text)
    {
        QDate date = engine::storedFormDate(text);
        QTime time(0, 0);
        if (!date.isValid() && (text.trimmed().isEmpty() || !engine::parseIsoDateTime(text.toString(), &date, &time))) {
            return {};
        }
        return QDateTime(date, time, Qt::UTC);
    }

    /// The ages and years of service, as storing the person in the browser computes them: a date
    /// the row did not give leaves its field as the row or the table's default has it.
    void setDerived()
    {
        for (const Derived& derived : m_derived) {
            const QDateTime& from = m_dates[size_t(derived.dateColumn)];
            if (from.isValid()) {
                m_appender->setNumber(derived.target, agerule::storedYears(from, m_now, derived.pastOnly));
            }
        }
    }

    engine::Database& m_db;
    const QList<ColumnMap::Assigned> m_assigned;
    const RunOptions& m_options;
    const QDateTime m_now;
    Batcher& m_batch;
    RunResult& m_result;
    QHash<QString, int> m_orphans;
    std::unique_ptr<engine::RowAppender> m_appender;
    std::vector<Pending> m_pending; ///< the rows of the batch, in their order
    std::vector<Derived> m_derived;
    std::vector<bool> m_wantsDate;  ///< by assigned column: a date a derived field follows
    std::vector<QDateTime> m_dates; ///< the dates of the row's assigned columns
    int m_keyColumn = -1;
    int m_cardColumn = -1;
    int m_birthColumn = -1;
    int m_sexColumn = -1;
    int m_nameColumn = -1;
    int m_kindColumn = -1;
    int m_pinyinAt = -1; ///< the first of the three pinyin key columns among the appender's
    int m_retireAt = -1; ///< retiremonth among the appender's columns
    struct
    {
        QString birth;
        QString sex;
        QString kind;
    } m_retireInputs;
};

void importRows(engine::Database& db, RowSource& rows, const RowTicks& ticked, int totalRows, const ColumnMap& columns,
                const RunOptions& options, const QDateTime& now, Batcher& batch, RunResult& result)
{
    RowImporter importer(db, columns, options, now, batch, result);
    batch.append(QStringLiteral("开始导入记录!"));
    batch.progress().errors = 0;
    batch.progress().state = QStringLiteral("正在导入中……");
    batch.progress().total = totalRows;
    SourceRow row;
    for (int i = 0; rows.next(row); ++i) {
        batch.progress().current = i + 1;
        batch.progress().total = std::max(totalRows, i + 1);
        batch.tick();
        if (ticked(i)) {
            importer.importRow(i, row);
        }
    }
    importer.finish();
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
    return runImport(
        dm, lines.rewound(), [&lines](int row) { return lines.ticked(row); }, lines.complete() ? lines.rowCount() : 0,
        columns, options, ui, view, clock);
}

RunResult runImport(Tdm& dm, RowSource& rows, const RowTicks& ticked, int totalRows, const ColumnMap& columns,
                    const RunOptions& options, interaction::Interaction& ui, RunView& view, const Clock& clock)
{
    engine::Database& db = *dm.db;
    Batcher batch(view, clock);
    RunResult result;

    // Deleting every person under other clerks' open edits needs the archive alone; refused
    // before the backup and the question, so nothing has happened when it is.
    std::unique_ptr<ArchiveLock> alone;
    if (options.clearFirst && !options.dryRun) {
        alone = options.mayAskOthersToLeave ? dm.leave->takeArchiveAlone() : std::make_unique<ArchiveLock>(db);
    }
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
            // Wall-clock values on both sides, as the batch recomputation takes them.
            const QDateTime local = dm.now();
            importRows(db, rows, ticked, totalRows, columns, options, QDateTime(local.date(), local.time(), Qt::UTC),
                       batch, result);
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
