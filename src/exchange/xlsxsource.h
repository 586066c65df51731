#pragma once

#include "exchange/importsource.h"

#include <vector>

namespace importing {

/// The first worksheet of an Excel workbook as rows of an import. A workbook is a staff list of
/// some thousand rows, so its rows are read once and kept: the line list goes back to any of them.
class XlsxSource : public RowSource
{
public:
    /// Reads the workbook; throws FileError with the reader's reason when it cannot.
    explicit XlsxSource(const QString& path);

    bool next(SourceRow& row) override;
    qint64 position() const override { return m_next; }
    void seek(qint64 position) override { m_next = size_t(position); }
    QString kindName() const override { return QStringLiteral("Excel 工作簿"); }

private:
    struct Row
    {
        QStringList fields;
        QList<bool> lostDigits;
    };
    std::vector<Row> m_rows;
    size_t m_next = 0;
};

} // namespace importing
