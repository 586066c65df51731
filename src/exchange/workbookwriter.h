#pragma once

#include "exchange/exportdata.h"

#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace exporting {

/// The spreadsheet of the export (reports/detail.xlsx): row 1 the captions, then one row per
/// record; every cell is formatted as text ("@"), so codes with leading zeros and dates arrive
/// exactly as the program's text. Rows are streamed to the library's work files; the workbook is
/// written beside the target and put in its place only when complete. A workbook of several sheets
/// names its first one and starts each further one with startSheet().
class WorkbookWriter : public TableWriter
{
public:
    /// `sheetName` empty: the library's name (Sheet1).
    explicit WorkbookWriter(const QString& path, const QString& sheetName = {});
    ~WorkbookWriter() override;
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void heading(const QStringList& captions) override;
    void record(const QStringList& values) override;
    void finish() override;
    /// Ends the sheet written so far and writes the rows that follow into a new sheet of that name.
    void startSheet(const QString& name);

private:
    void row(const QStringList& texts);
    void addSheet(const QString& name);
    void setColumnWidths();

    QString m_path;
    QString m_workPath;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_text = nullptr;
    unsigned m_row = 0;
    std::vector<double> m_widths;
};

} // namespace exporting
