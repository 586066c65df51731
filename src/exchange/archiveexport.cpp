/*
 * Writes every archive sheet into one workbook: for each sheet it builds the selection of captions
 * and fields, opens the table, checks each field exists, and streams the rows through writeTable
 * into a SheetWriter that shares the single WorkbookWriter. The workbook is created with the first
 * sheet's name, each later sheet is started explicitly, and the workbook is finished once after
 * the last sheet. A sheet whose written row count differs from the table's row count stops the
 * export with DbError.
 */
#include "exchange/archiveexport.h"

#include "data/engine/table.h"
#include "exchange/archivebook.h"
#include "exchange/exportdata.h"
#include "exchange/workbookwriter.h"

namespace exporting {

namespace {

/// One sheet of the workbook as the export's record loop sees a document: the rows go to the
/// sheet, the status column's number is written as its word, and the workbook stays open for
/// the next sheet.
class SheetWriter : public TableWriter
{
public:
    // A status column of -1 (every detail sheet) writes the values unchanged.
    SheetWriter(WorkbookWriter& book, int statusColumn) : m_book(book), m_statusColumn(statusColumn) {}

    void heading(const QStringList& captions) override { m_book.heading(captions); }
    void record(const QStringList& values) override
    {
        if (m_statusColumn >= 0 && m_statusColumn < values.size()) {
            QStringList texts = values;
            texts[m_statusColumn] = archivebook::statusText(
                values[m_statusColumn].isEmpty() ? QVariant() : QVariant(values[m_statusColumn]));
            m_book.record(texts);
        } else {
            m_book.record(values);
        }
        ++m_rows;
    }
    // Doing nothing here keeps writeTable's end of one sheet from closing the shared workbook;
    // exportArchive finishes it once at the end.
    void finish() override {}

    int rows() const { return m_rows; }

private:
    WorkbookWriter& m_book;
    int m_statusColumn;
    int m_rows = 0;
};

} // namespace

QList<SheetCount> exportArchive(engine::Database& db, const QString& path, const SheetProgress& progress)
{
    // The person sheet comes first, so its name is the one the workbook is created with.
    QList<archivebook::Sheet> sheets{archivebook::personSheet()};
    sheets += archivebook::detailSheets();

    WorkbookWriter book(path, sheets.first().name);
    QList<SheetCount> counts;
    for (const archivebook::Sheet& sheet : sheets) {
        // counts is empty only on the first pass, so every sheet after the first starts a new
        // sheet.
        if (!counts.isEmpty()) {
            book.startSheet(sheet.name);
        }
        Selection selection;
        int statusColumn = -1;
        for (const archivebook::Column& column : sheet.columns) {
            // Only the person table's status column is converted; its position in selection.fields
            // is its column index in the rows written.
            if (column.field == archivebook::StatusField && sheet.table == archivebook::personSheet().table) {
                statusColumn = int(selection.fields.size());
            }
            selection.captions << column.caption;
            selection.fields << column.field;
        }
        engine::Table table(&db);
        table.setTableName(sheet.table);
        table.open();
        for (const QString& field : std::as_const(selection.fields)) {
            // Checked before any row of the sheet is written, so a missing field throws DbError
            // naming both the field and the table.
            if (table.fieldIndex(field) < 0) {
                throw engine::DbError(QStringLiteral("Field '%1' not found in table %2").arg(field, sheet.table));
            }
        }
        SheetWriter writer(book, statusColumn);
        writeTable(writer, selection, &table, [&](int done, int total) {
            if (progress) {
                progress(sheet.name, done, total);
            }
        });
        if (writer.rows() != table.rowCount()) {
            // The record loop stops quietly at a row it cannot read; an archive must not.
            throw engine::DbError(QStringLiteral("读取表 %1 时出错，只读出 %2 行，共 %3 行")
                                      .arg(sheet.table)
                                      .arg(writer.rows())
                                      .arg(table.rowCount()));
        }
        // The count reported for each sheet is the number of rows actually written to it.
        counts.append({sheet.name, writer.rows()});
    }
    // Reached only when every sheet was written in full; any throw above skips it.
    book.finish();
    return counts;
}

} // namespace exporting
