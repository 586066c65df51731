/*
 * Carries out the export steps every document format shares. The captions and field names come
 * from section `export` of the ini file, and a dataset is picked for the request's source.
 * writeTable drives a TableWriter through heading(), one record() per row and finish().
 * StatusWordWriter can sit between that loop and the document writer to rewrite one column.
 * BufferedOutput gathers bytes and hands them to atomicfile::writeAll.
 */
#include "exchange/exportdata.h"

#include "data/dmunit.h"
#include "data/engine/database.h"
#include "exchange/archivebook.h"
#include "platform/atomicfile.h"
#include "platform/errors.h"
#include "platform/inifile.h"

#include <QtDebug>

namespace exporting {

namespace {

const QString Section = QStringLiteral("export");

} // namespace

QList<ExportField> readFieldList(const QString& iniFile)
{
    QList<ExportField> list;
    const QStringList keys = ini::sectionKeys(iniFile, Section);
    for (const QString& caption : keys) {
        list.append({caption, ini::readString(iniFile, Section, caption, QString())});
    }
    return list;
}

Selection getinfo(const QStringList& tickedCaptions, const QString& iniFile)
{
    Selection selection;
    // Captions are taken as given, duplicates included; a missing key yields an empty field name,
    // which later stops the record loop.
    for (const QString& caption : tickedCaptions) {
        selection.captions << caption;
        selection.fields << ini::readString(iniFile, Section, caption, QString());
    }
    return selection;
}

engine::Dataset* sourceDataset(Tdm& dm, Source source)
{
    if (source == Source::FoundPersons) {
        // A closed query yields nullptr, which writeTable treats as a source with no records.
        return dm.personquery->active() ? dm.personquery : nullptr;
    }
    if (!dm.persontable->active()) {
        // A failure to open is only logged; the table is returned still closed, so writeTable's
        // active() check leaves the document with its heading row alone.
        try {
            dm.persontable->open();
        } catch (const std::exception& e) {
            qWarning("导出：无法打开人员表，%s", qUtf8Printable(exceptionText(e)));
        }
    }
    return dm.persontable;
}

void StatusWordWriter::record(const QStringList& values)
{
    // A negative column, or a row shorter than the column index, passes through unchanged.
    if (m_column < 0 || m_column >= values.size()) {
        m_target.record(values);
        return;
    }
    QStringList texts = values;
    const QString& status = values[m_column];
    // An empty status text reaches statusText as a null QVariant rather than as an empty string.
    texts[m_column] = archivebook::statusText(status.isEmpty() ? QVariant() : QVariant(status));
    m_target.record(texts);
}

void BufferedOutput::flush()
{
    atomicfile::writeAll(m_device, m_buffer, m_path);
    // The buffer is cleared only once writeAll has returned.
    m_buffer.clear();
}

void writeTable(TableWriter& writer, const Selection& selection, engine::Dataset* source, const Progress& progress)
{
    writer.heading(selection.captions);

    QList<int> columns;
    // Once false, `readable` stays false. For example, fields {"name", "bogus"} give columns
    // {index, -1}, total 0, and no records.
    bool readable = source != nullptr && source->active();
    for (const QString& name : selection.fields) {
        const int column = readable && !name.isEmpty() ? source->fieldIndex(name) : -1;
        readable = readable && column >= 0;
        columns << column;
    }
    const int total = readable ? source->rowCount() : 0;
    if (total > 0) {
        QStringList values;
        int done = 0;
        try {
            // readRows hands each row's values in the order of `columns`, so row[c] belongs to
            // columns[c]; `values` is reused across rows.
            source->readRows(columns, [&](const QVariantList& row) {
                values.clear();
                for (int c = 0; c < columns.size(); ++c) {
                    values << engine::fieldText(row[c], source->fieldKind(columns[c]));
                }
                writer.record(values);
                ++done;
                if (progress) {
                    progress(done, total);
                }
            });
        } catch (const engine::DbError& e) {
            qWarning("导出：在第 %d 条记录处停止，%s", done, qUtf8Printable(exceptionText(e)));
        }
    }
    // This also runs after a read failure, so the document keeps the records written up to that
    // point.
    writer.finish();
}

} // namespace exporting
