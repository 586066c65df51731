/*
 * Reads every row of the workbook's first worksheet once, in the constructor, and keeps them all
 * in memory. next() then only copies stored rows from a cursor that position() and seek() can move
 * anywhere. A reader failure, at opening or partway through the sheet, throws FileError with the
 * reader's reason.
 */
#include "exchange/xlsxsource.h"

#include "exchange/xlsxreader.h"
#include "platform/errors.h"

namespace importing {

XlsxSource::XlsxSource(const QString& path)
{
    XlsxReader reader;
    QString error;
    if (!reader.open(path, &error)) {
        throw FileError(error);
    }
    Row row;
    QVector<bool> lostDigits;
    while (reader.readRow(row.fields, &lostDigits)) {
        row.lostDigits = QList<bool>(lostDigits.cbegin(), lostDigits.cend());
        m_rows.push_back(row);
    }
    // readRow returns false both at the sheet's end and at a damaged sheet; only a non-empty
    // error() marks the damaged case.
    if (!reader.error().isEmpty()) {
        throw FileError(reader.error());
    }
}

bool XlsxSource::next(SourceRow& row)
{
    if (m_next >= m_rows.size()) {
        return false;
    }
    const Row& stored = m_rows[m_next++];
    row.setFields(stored.fields);
    row.lostDigits = stored.lostDigits;
    row.textFault.clear();
    row.rowFault.clear();
    return true;
}

} // namespace importing
