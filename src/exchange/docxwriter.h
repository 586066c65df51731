#pragma once

#include "exchange/exportdata.h"

#include <QDate>
#include <QTemporaryFile>

#include <vector>

namespace exporting {

/// The word-processor document of the export (reports/detail.docx): a centred title, the
/// left-aligned lines "制表日期：" + date and the caption line, a grid table whose first row holds
/// the captions and each further row one record, then two empty paragraphs. Each column is as wide
/// as its longest text asks, so that a number or code (an 18-digit ID number) stays on one line;
/// long texts share what width is left and wrap. The rows are streamed to a work file while their
/// widths are measured, and the table is put together and zipped with the package's other parts
/// when the export finishes; the zip is put in the file's place only when it is complete. With no
/// columns the document has no table (a table of no columns is not a valid document).
class DocxWriter : public TableWriter
{
public:
    DocxWriter(const QString& path, const QString& title, const QString& captionLine, const QDate& date);

    void heading(const QStringList& captions) override;
    void record(const QStringList& values) override;
    void finish() override;

    /// More columns than this, or columns too wide for an upright page, turn the page to
    /// landscape, with smaller text.
    static constexpr int PortraitColumns = 8;

    /// The width of each column of a table in twentieths of a point, for texts whose longest line
    /// and longest unbreakable run (a number, a Latin word) have the widths given in ems, on a
    /// line of `textWidth` with `em` twentieths of a point per em. Columns get what their longest
    /// line asks when all fit (the rest shared in proportion); else their runs and short lines
    /// whole and a share of the rest in proportion to what they lack; else their runs and such a
    /// share; a run never breaks, even where the table then reaches into the margin.
    static std::vector<int> columnWidths(const std::vector<double>& lineEms, const std::vector<double>& runEms,
                                         int textWidth, int em);

private:
    void row(const QStringList& texts, bool header);
    void measure(const QStringList& texts, double factor);
    bool landscape() const;
    void writeTable(bool wide);

    QString m_path;
    QTemporaryFile m_body;
    BufferedOutput m_out;
    QTemporaryFile m_rows; ///< the table's rows, put into the body once the widths are known
    BufferedOutput m_rowsOut;
    std::vector<double> m_lineEms; ///< per column, its longest line in ems
    std::vector<double> m_runEms;  ///< per column, its longest unbreakable run in ems
    int m_columns = 0;
    QByteArray m_cellRun;   ///< run properties of a value
    QByteArray m_headerRun; ///< run properties of a caption
};

} // namespace exporting
