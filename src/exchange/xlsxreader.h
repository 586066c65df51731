#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

struct zip;

namespace importing {

/// Reads the rows of one worksheet of an Excel workbook (.xlsx) as texts, the way a delimited file
/// gives its fields. The sheet is read as a stream: only the shared strings and the cell styles are
/// held, never the sheet. Every cell becomes a text:
/// - a shared or inline string its text, a boolean TRUE or FALSE, an error cell its code (#N/A);
/// - a number with a date format (the built-in date and time formats, those of Chinese Excel,
///   and custom formats with y, m or d outside quotes) its day as yyyy-MM-dd, in the workbook's
///   date system (1900 or 1904);
/// - any other number its full decimal text as the file holds it, without an exponent or a
///   trailing ".0" (1E+20 → 100000000000000000000, 0.1 → 0.1);
/// - an empty or missing cell an empty field; a missing row an empty row.
/// A spreadsheet keeps 15 significant digits of a number: lostDigits tells, per cell, that its
/// number has more digits than that before its last significant place (an 18-digit ID number
/// typed as a number), so the digits read are not the ones typed.
class XlsxReader
{
public:
    XlsxReader();
    ~XlsxReader();
    XlsxReader(const XlsxReader&) = delete;
    XlsxReader& operator=(const XlsxReader&) = delete;

    /// Opens the workbook and its first worksheet. False with a Chinese reason in `error` for a
    /// file that cannot be read, is not a workbook or is damaged.
    bool open(const QString& path, QString* error);
    /// The worksheets' names in the workbook's order.
    QStringList sheetNames() const;
    /// Starts reading the named worksheet from its first row; false with the reason when the
    /// workbook has no such sheet or it cannot be read.
    bool openSheet(const QString& name, QString* error);

    /// The next row's fields (as many as up to its last cell), false at the end of the sheet or
    /// when the sheet turns out damaged (then error() says why).
    bool readRow(QStringList& fields, QVector<bool>* lostDigits = nullptr);
    /// The reason reading stopped early; empty at a regular end.
    QString error() const { return m_error; }

    /// The full decimal text of a number as a workbook stores it ("1.5E+3" → "1500"); empty when
    /// the text is not a number. `lostDigits` tells that it has more than 15 digits up to its last
    /// significant place.
    static QString decimalText(const QString& stored, bool* lostDigits = nullptr);
    /// The day of a date serial number, in the 1900 date system (with its phantom 29 February 1900)
    /// or the 1904 one; an empty text for a serial number that is no day of the calendar.
    static QString dateText(double serial, bool date1904);
    /// Whether a number format shows a date: the built-in date and time ids and the custom codes
    /// that hold y, m or d outside quoted text, escapes and brackets.
    static bool isDateFormat(int id, const QString& code);

private:
    struct Sheet;
    struct Workbook;

    bool fail(const QString& reason, QString* error);
    bool readCell(QStringList& fields, QVector<bool>* lostDigits);

    std::unique_ptr<Workbook> m_book;
    std::unique_ptr<Sheet> m_sheet;
    QString m_path;
    QString m_error;
    int m_nextRow = 1;    ///< the row number readRow gives next
    int m_pendingRow = 0; ///< a row element read ahead of a gap of missing rows
};

} // namespace importing
