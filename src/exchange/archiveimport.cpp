/*
 * Imports an archive workbook into the database inside one transaction: persons first from the 人员
 * sheet, then their derived years and retirement month, then each detail sheet the workbook has,
 * then the missing pinyin keys. ArchiveRun records what became of each 工号 in m_persons and the
 * archive's own spelling of it in m_existing, both keyed by the case-folded 工号; importDetails and
 * deriveYears read both, so importPersons must run first. SheetRows maps a sheet's heading row
 * onto the sheet's columns and then hands out its non-empty rows. Every refused cell or row adds
 * to result.errors and a line to result.report, and a dry run rolls the whole transaction back.
 */
#include "exchange/archiveimport.h"

#include "data/agerule.h"
#include "data/dmunit.h"
#include "data/engine/database.h"
#include "data/engine/jetsql.h"
#include "data/engine/rowappender.h"
#include "data/engine/table.h"
#include "data/engine/valuecheck.h"
#include "data/pinyinkey.h"
#include "data/retirementrule.h"
#include "exchange/archivebook.h"
#include "exchange/xlsxreader.h"
#include "platform/errors.h"

#include <QHash>

#include <algorithm>
#include <optional>

namespace importing {

namespace {

using archivebook::Sheet;

/// What became of a person of the workbook; his detail rows follow it.
enum class PersonOutcome
{
    // Added and Updated persons get their years recomputed; detail rows of Skipped persons are
    // only counted, and those of Failed persons are refused.
    Added,
    Updated,
    Skipped,
    Failed,
};

/// The value of a derived years field for a stored date text, as storing the person computes
/// it; 0 for no date, as the data module's recomputation has it; null for a text that is no date
/// (the recomputation leaves such a field as it was).
QVariant derivedYears(const QString& stored, const QDateTime& now, bool pastOnly)
{
    // Traced cases: an empty or blank text gives 0, a text such as "abc" that is no date gives
    // null, and an ISO date gives the years between it and now.
    const QString text = stored.trimmed();
    if (text.isEmpty()) {
        return 0;
    }
    QDate date;
    QTime time;
    if (!engine::parseIsoDateTime(text, &date, &time)) {
        return {};
    }
    // Both moments are built as UTC from their own date and time fields, so no time-zone
    // conversion shifts the difference.
    return agerule::storedYears(QDateTime(date, time, Qt::UTC), QDateTime(now.date(), now.time(), Qt::UTC), pastOnly);
}

/// The reading of one sheet: its heading row mapped to the sheet's columns, then its rows.
class SheetRows
{
public:
    SheetRows(XlsxReader& reader, const Sheet& sheet, ArchiveResult& result) : m_reader(reader), m_sheet(sheet)
    {
        QStringList headings;
        // The first row with any text is taken as the heading row; an empty sheet leaves no
        // columns and a key column of -1. Reading it can already throw FileError.
        next(headings);
        for (int i = 0; i < headings.size(); ++i) {
            const QString caption = headings[i].trimmed();
            if (caption.isEmpty()) {
                continue;
            }
            const auto known = std::find_if(sheet.columns.cbegin(), sheet.columns.cend(),
                                            [&](const archivebook::Column& c) { return c.caption == caption; });
            const bool taken = std::any_of(m_columns.cbegin(), m_columns.cend(),
                                           [&](const Mapped& m) { return m.caption == caption; });
            // An unknown or repeated heading is reported with its 1-based column number and its
            // cells are never read; for a repeated heading the first column keeps the mapping.
            if (known == sheet.columns.cend() || taken) {
                ++result.errors;
                result.report << QStringLiteral("工作表“%1”第%2列“%3”%4，未导入!")
                                     .arg(sheet.name)
                                     .arg(i + 1)
                                     .arg(caption, taken ? QStringLiteral("重复") : QStringLiteral("不是本表的字段"));
                continue;
            }
            m_columns.append({i, known->caption, known->field});
            if (known->field == sheet.keyField) {
                // The key column is kept as the sheet's column index, the index used into a row's
                // fields, not an index into m_columns.
                m_keyColumn = i;
            }
        }
    }

    struct Mapped
    {
        int column;
        QString caption;
        QString field;
    };
    const QList<Mapped>& columns() const { return m_columns; }
    /// The column of the 工号; -1 when the sheet has none.
    int keyColumn() const { return m_keyColumn; }

    /// The next row with any text in it, and its row number in the sheet; false at the end.
    /// Throws FileError when the sheet turns out damaged.
    bool next(QStringList& fields)
    {
        // readRow also fills m_lost with a flag per column whose number lost digits; m_row counts
        // each row the reader returns, blank ones included, so where() names the row as counted
        // over all of them.
        while (m_reader.readRow(fields, &m_lost)) {
            ++m_row;
            if (std::any_of(fields.cbegin(), fields.cend(), [](const QString& f) { return !f.isEmpty(); })) {
                return true;
            }
        }
        // The reader's error is looked at only once readRow returns false, which tells a damaged
        // sheet from its end.
        if (!m_reader.error().isEmpty()) {
            throw FileError(m_reader.error());
        }
        return false;
    }
    int row() const { return m_row; }
    // A column beyond the flags of the row is taken as intact.
    bool lostDigits(int column) const { return column < m_lost.size() && m_lost[column]; }

    /// "在工作表“人员”第3行," as each report line of a row begins.
    QString where() const { return QStringLiteral("在工作表“%1”第%2行,").arg(m_sheet.name).arg(m_row); }

private:
    XlsxReader& m_reader;
    const Sheet& m_sheet;
    QList<Mapped> m_columns;
    int m_keyColumn = -1;
    int m_row = 0;
    QVector<bool> m_lost;
};

/// The run over one workbook inside the transaction.
class ArchiveRun
{
public:
    ArchiveRun(engine::Database& db, XlsxReader& reader, const ArchiveOptions& options, const QDateTime& now)
        : m_db(db), m_reader(reader), m_options(options), m_now(now)
    {
    }

    void importPersons();
    void importDetails(const Sheet& sheet);
    void deriveYears();

    ArchiveResult result;

private:
    /// The stored value of a cell for a field; none when it is refused (reported) or, for the
    /// status, not given.
    std::optional<QVariant> value(const SheetRows& rows, const SheetRows::Mapped& column, const QString& text,
                                  const QString& table);
    void fieldFailed(const SheetRows& rows, const QString& caption, const QString& reason);
    void addPerson(SheetRows& rows, const QStringList& fields, const QString& key);
    void updatePerson(SheetRows& rows, const QStringList& fields, const QString& key);

    engine::Database& m_db;
    XlsxReader& m_reader;
    ArchiveOptions m_options;
    QDateTime m_now;
    // An entry exists only for a 工号 the person sheet handled; a duplicate in the sheet leaves the
    // first row's outcome in place.
    QHash<QString, PersonOutcome> m_persons; ///< by case-folded 工号, the workbook's persons
    QHash<QString, QString> m_existing;      ///< case-folded 工号 → 工号 of the archive's persons
};

void ArchiveRun::fieldFailed(const SheetRows& rows, const QString& caption, const QString& reason)
{
    ++result.errors;
    result.report << rows.where() + QStringLiteral("字段%1导入失败!").arg(caption) +
                         (reason.isEmpty() ? QString() : QStringLiteral("（%1）").arg(reason));
}

std::optional<QVariant> ArchiveRun::value(const SheetRows& rows, const SheetRows::Mapped& column, const QString& text,
                                          const QString& table)
{
    // The lost-digit check comes before any conversion, so a truncated number is never stored.
    if (rows.lostDigits(column.column)) {
        fieldFailed(rows, column.caption,
                    QStringLiteral("%1 来自超过15位有效数字的数字单元格，末尾数字已丢失，请将该列设为文本后重新输入")
                        .arg(text));
        return std::nullopt;
    }
    try {
        if (table == archivebook::personSheet().table && column.field == archivebook::StatusField) {
            // No status: a new person is on the job (the table's default), an existing one keeps his.
            const QVariant status = archivebook::statusValue(text);
            // statusValue throws ValueRefused for a text that is neither word nor number; the
            // catch below reports it.
            return status.isValid() ? std::optional<QVariant>(status) : std::nullopt;
        }
        // A retirement kind the rule does not accept is reported with the rule's own refusal text.
        if (table == archivebook::personSheet().table && column.field == QLatin1String("retirekind") &&
            !retirementrule::isAcceptedText(text)) {
            fieldFailed(rows, column.caption, retirementrule::refusalText());
            return std::nullopt;
        }
        const auto kind = m_db.schema().columnKind(table, column.field);
        // A field the schema does not know converts as a default ColumnKind; a text that does not
        // fit the field's kind throws ValueRefused.
        return engine::storedValueOfText(text, engine::fieldKindOf(kind.value_or(jet::ColumnKind{})));
    } catch (const engine::ValueRefused& e) {
        fieldFailed(rows, column.caption, e.reason());
    } catch (const engine::DbError& e) {
        fieldFailed(rows, column.caption, e.message());
    }
    // Reached only after one of the catches, each of which has already reported the cell.
    return std::nullopt;
}

void ArchiveRun::importPersons()
{
    // Every stored ID is loaded before the sheet is read, so each row can tell a new person from
    // an existing one.
    for (const QVariantList& row : m_db.selectRows(QStringLiteral("SELECT ID FROM person"))) {
        const QString key = row.value(0).toString();
        m_existing.insert(key.toCaseFolded(), key);
    }
    const Sheet& sheet = archivebook::personSheet();
    SheetRows rows(m_reader, sheet, result);
    // Without a 工号 column no person is imported and m_persons stays empty.
    if (rows.keyColumn() < 0) {
        ++result.errors;
        result.report << QStringLiteral("工作表“人员”没有“工号”列，未导入任何人员!");
        return;
    }
    QStringList fields;
    while (rows.next(fields)) {
        const QString key = fields.value(rows.keyColumn());
        const QString folded = key.toCaseFolded();
        // Checks in order: empty 工号, 工号 repeated in this sheet, key cell with lost digits, new
        // person, skip, update. "a01" and "A01" fold to the same key, so the second counts as a
        // repeat.
        if (key.trimmed().isEmpty()) {
            ++result.failedPersons;
            ++result.errors;
            result.report << rows.where() + QStringLiteral("工号为空，未导入!");
        } else if (m_persons.contains(folded)) {
            ++result.failedPersons;
            ++result.errors;
            result.report << rows.where() + QStringLiteral("工号%1在本表中重复，未导入!").arg(key);
        } else if (rows.lostDigits(rows.keyColumn())) {
            ++result.failedPersons;
            ++result.errors;
            m_persons.insert(folded, PersonOutcome::Failed);
            result.report
                << rows.where() +
                       QStringLiteral("工号%1来自超过15位有效数字的数字单元格，末尾数字已丢失，未导入!").arg(key);
        } else if (!m_existing.contains(folded)) {
            addPerson(rows, fields, key);
        } else if (m_options.existing == ExistingPerson::Skip) {
            ++result.skipped;
            m_persons.insert(folded, PersonOutcome::Skipped);
            result.report << rows.where() + QStringLiteral("工号%1已存在，已跳过!").arg(key);
        } else {
            updatePerson(rows, fields, key);
        }
    }
}

void ArchiveRun::addPerson(SheetRows& rows, const QStringList& fields, const QString& key)
{
    QStringList names;
    QVariantList values;
    for (const SheetRows::Mapped& column : rows.columns()) {
        // A refused cell is left out of the INSERT, so that column takes the table's default; the
        // key column goes in like any other.
        if (const auto stored = value(rows, column, fields.value(column.column), QStringLiteral("person"))) {
            names << column.field;
            values << *stored;
        }
    }
    // One positional placeholder per value, in the order of names, bound to values.
    QStringList marks(names.size(), QStringLiteral("?"));
    try {
        m_db.execute(QStringLiteral("INSERT INTO person ([%1]) VALUES (%2)")
                         .arg(names.join(QStringLiteral("],[")), marks.join(u',')),
                     values);
        ++result.added;
        m_persons.insert(key.toCaseFolded(), PersonOutcome::Added);
        // Putting the new person into m_existing lets deriveYears and the detail rows find him
        // under the sheet's spelling.
        m_existing.insert(key.toCaseFolded(), key);
    } catch (const engine::DbError& e) {
        ++result.failedPersons;
        ++result.errors;
        m_persons.insert(key.toCaseFolded(), PersonOutcome::Failed);
        result.report << rows.where() + QStringLiteral("数据库追加记录失败!") + e.message();
    }
}

void ArchiveRun::updatePerson(SheetRows& rows, const QStringList& fields, const QString& key)
{
    QStringList assignments;
    QVariantList values;
    for (const SheetRows::Mapped& column : rows.columns()) {
        // The key is never assigned; the person is found through the WHERE clause instead.
        if (column.field == archivebook::personSheet().keyField) {
            continue;
        }
        if (const auto stored = value(rows, column, fields.value(column.column), QStringLiteral("person"))) {
            assignments << QStringLiteral("[%1]=?").arg(column.field);
            values << *stored;
            if (column.field.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0) {
                // A new name needs a new pinyin key; the import fills the missing ones at its end.
                assignments << QStringLiteral("namekey=NULL");
            }
        }
    }
    try {
        // When every cell was refused no statement runs, yet the person still counts as updated,
        // so in Update mode his detail lists are still replaced.
        if (!assignments.isEmpty()) {
            // The WHERE value is the archive's own spelling of the 工号, which may differ in case
            // from the sheet's.
            values << m_existing.value(key.toCaseFolded());
            m_db.execute(QStringLiteral("UPDATE person SET %1 WHERE ID=?").arg(assignments.join(u',')), values);
        }
        ++result.updated;
        m_persons.insert(key.toCaseFolded(), PersonOutcome::Updated);
        result.report << rows.where() + QStringLiteral("工号%1已更新").arg(key);
    } catch (const engine::DbError& e) {
        ++result.failedPersons;
        ++result.errors;
        m_persons.insert(key.toCaseFolded(), PersonOutcome::Failed);
        result.report << rows.where() + QStringLiteral("数据库更新记录失败!") + e.message();
    }
}

void ArchiveRun::deriveYears()
{
    // One bracketed date column per derived field, in the order of fields, so value i of a
    // selected row belongs to fields[i].
    const auto& fields = agerule::derivedFields();
    QStringList dates;
    for (const agerule::DerivedField& field : fields) {
        dates << u'[' + QLatin1String(field.date) + u']';
    }
    // The retirement month follows the stored birth date, sex and category as the years do.
    const int retirementInputs = int(dates.size());
    dates << QStringLiteral("[birth],[sex],[retirekind]");
    const QString select = QStringLiteral("SELECT %1 FROM person WHERE ID=?").arg(dates.join(u','));
    for (auto it = m_persons.cbegin(); it != m_persons.cend(); ++it) {
        // Only persons stored in this run are recomputed.
        if (it.value() != PersonOutcome::Added && it.value() != PersonOutcome::Updated) {
            continue;
        }
        // The archive's spelling of the 工号 identifies the row in both the SELECT and the UPDATE.
        const QString key = m_existing.value(it.key());
        const QList<QVariantList> stored = m_db.selectRows(select, {key});
        if (stored.isEmpty()) {
            continue;
        }
        // One statement per person for the years of all his dates and his retirement month.
        QStringList assignments;
        QVariantList values;
        for (size_t i = 0; i < fields.size(); ++i) {
            const QVariant years = derivedYears(stored[0].value(int(i)).toString(), m_now, fields[i].pastOnly);
            // A null result (a text that is no date) leaves that field as stored, while the 0 for
            // no date is written.
            if (!years.isNull()) {
                assignments << u'[' + QLatin1String(fields[i].target) + QStringLiteral("]=?");
                values << years;
            }
        }
        const QVariantList& row = stored[0];
        const QString month = retirementrule::storedMonth(row.value(retirementInputs).toString(),
                                                          row.value(retirementInputs + 1).toString(),
                                                          row.value(retirementInputs + 2).toString());
        assignments << QStringLiteral("[retiremonth]=?");
        // An empty month is stored as NULL; the key is appended last to match the WHERE
        // placeholder.
        values << (month.isEmpty() ? QVariant() : QVariant(month)) << key;
        m_db.execute(QStringLiteral("UPDATE person SET %1 WHERE ID=?").arg(assignments.join(u',')), values);
    }
}

void ArchiveRun::importDetails(const Sheet& sheet)
{
    SheetRows rows(m_reader, sheet, result);
    if (rows.keyColumn() < 0) {
        ++result.errors;
        result.report << QStringLiteral("工作表“%1”没有“工号”列，未导入!").arg(sheet.name);
        return;
    }
    // The deletes run before any row of this sheet is appended and cover every Updated person, so
    // an updated person with no rows in this sheet ends with an empty list.
    if (m_options.existing == ExistingPerson::Update) {
        // The workbook's list of an updated person replaces his list.
        for (auto it = m_persons.cbegin(); it != m_persons.cend(); ++it) {
            if (it.value() == PersonOutcome::Updated) {
                m_db.execute(QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(sheet.table, sheet.keyField),
                             {m_existing.value(it.key())});
            }
        }
    }
    QStringList names;
    for (const SheetRows::Mapped& column : rows.columns()) {
        names << column.field;
    }
    // The appender's columns are the mapped fields in the order of rows.columns(), so position k
    // below addresses the same column.
    engine::RowAppender appender(m_db, sheet.table, names);
    int stored = 0;
    int failed = 0;
    int skipped = 0;
    QStringList fields;
    while (rows.next(fields)) {
        const QString key = fields.value(rows.keyColumn());
        const QString folded = key.toCaseFolded();
        // A 工号 missing from the person sheet defaults to Added, so its rows are stored whenever
        // the archive already holds that 工号.
        const PersonOutcome outcome = m_persons.value(folded, PersonOutcome::Added);
        if (outcome == PersonOutcome::Skipped) {
            ++skipped;
            continue;
        }
        // Refused: an empty 工号, one the archive does not hold, or a person whose import failed.
        if (key.trimmed().isEmpty() || !m_existing.contains(folded) || outcome == PersonOutcome::Failed) {
            ++failed;
            ++result.errors;
            result.report << rows.where() + (key.trimmed().isEmpty()
                                                 ? QStringLiteral("工号为空，未导入!")
                                                 : QStringLiteral("工号%1不属于任何人员，未导入!").arg(key));
            continue;
        }
        // Each row starts afresh; a cell left unset here keeps the appender's value for an unset
        // column.
        appender.begin();
        for (int k = 0; k < rows.columns().size(); ++k) {
            const SheetRows::Mapped& column = rows.columns()[k];
            // The row belongs to the person as the archive spells his 工号.
            const QString text =
                column.field == sheet.keyField ? m_existing.value(folded) : fields.value(column.column);
            if (rows.lostDigits(column.column)) {
                // value is called only for its report; its result is dropped and the cell left
                // unset.
                value(rows, column, text, sheet.table); // reports it
                continue;
            }
            try {
                // A refused cell is reported and skipped, and the row is still stored without it.
                appender.setText(k, text);
            } catch (const engine::ValueRefused& e) {
                fieldFailed(rows, column.caption, e.reason());
            } catch (const engine::DbError& e) {
                fieldFailed(rows, column.caption, e.message());
            }
        }
        try {
            // Only a failed store counts the row as failed; refused cells alone do not.
            appender.store();
            ++stored;
        } catch (const engine::DbError& e) {
            ++failed;
            ++result.errors;
            result.report << rows.where() + QStringLiteral("数据库追加记录失败!") + e.message();
        }
    }
    result.detailRows += stored;
    result.failedDetails += failed;
    // Each sheet ends with a summary line of stored and failed rows, plus the skipped rows when
    // there are any.
    result.report << QStringLiteral("%1：导入%2条，失败%3条").arg(sheet.name).arg(stored).arg(failed) +
                         (skipped > 0 ? QStringLiteral("，%1条属于已跳过的人员，未导入").arg(skipped) : QString());
}

} // namespace

bool isArchiveWorkbook(const QString& path)
{
    XlsxReader reader;
    // Passing no error pointer drops the reason: this is true only for a file that opens and has a
    // 人员 sheet.
    return reader.open(path, nullptr) && reader.sheetNames().contains(archivebook::personSheet().name);
}

ArchiveResult importArchive(Tdm& dm, const QString& path, const ArchiveOptions& options, const QDateTime& now)
{
    XlsxReader reader;
    QString error;
    // Both checks come before the database is touched, so a bad file changes nothing.
    if (!reader.open(path, &error)) {
        throw FileError(error);
    }
    const Sheet& personSheet = archivebook::personSheet();
    if (!reader.sheetNames().contains(personSheet.name)) {
        throw FileError(QStringLiteral("工作簿中没有工作表“%1”，不是整库导出的工作簿").arg(personSheet.name));
    }
    engine::Database& db = *dm.db;
    ArchiveRun run(db, reader, options, now);
    // An edit left open in a window would be stored over what the run changes.
    dm.changeDatabaseFile([&] {
        {
            // The inner block ends the transaction before the person table is refreshed.
            engine::Transaction transaction(db);
            run.result.report << QStringLiteral("开始整库导入!");
            if (!reader.openSheet(personSheet.name, &error)) {
                throw FileError(error);
            }
            run.importPersons();
            // Years and retirement months are derived right after the persons, before any detail
            // sheet is read.
            run.deriveYears();
            run.result.report << QStringLiteral("人员：新增%1人，更新%2人，跳过%3人，失败%4人")
                                     .arg(run.result.added)
                                     .arg(run.result.updated)
                                     .arg(run.result.skipped)
                                     .arg(run.result.failedPersons);
            for (const Sheet& sheet : archivebook::detailSheets()) {
                // A detail sheet missing from the workbook leaves its table unchanged, even for
                // updated persons, because the deletes happen in importDetails.
                if (!reader.sheetNames().contains(sheet.name)) {
                    run.result.report << QStringLiteral("工作簿中没有工作表“%1”，该表未改动").arg(sheet.name);
                    continue;
                }
                if (!reader.openSheet(sheet.name, &error)) {
                    throw FileError(error);
                }
                run.importDetails(sheet);
            }
            // Runs inside the transaction, so a dry run rolls the pinyin keys back too.
            pinyinkey::fillMissing(db); // the new and renamed persons' pinyin keys
            if (options.dryRun) {
                transaction.rollback();
            } else {
                transaction.commit();
            }
        }
        // Only an active person table is refreshed to show the imported rows.
        if (dm.persontable->active()) {
            dm.persontable->refresh();
        }
    });
    run.result.report << QStringLiteral("整库导入过程结束!");
    if (options.dryRun) {
        // A dry run still returns the full report and counts, marked as not written.
        run.result.report << QStringLiteral("（只检查不导入：以上结果没有写入数据库）");
    }
    return run.result;
}

} // namespace importing
