#pragma once

#include "exchange/importfile.h"
#include "exchange/importmapping.h"

#include <QAbstractTableModel>
#include <QStringList>

/// The import wizard's line list as a table: "序号" with the row's tick, then the data columns
/// with the fields of each line and the headings of the column map. Rows are cut into fields only
/// when shown, so a file of 100 000 lines costs no more than its text.
class ImportLineModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ImportLineModel(importing::LineList& lines, importing::ColumnMap& columns, QObject* parent = nullptr);

    /// The list and the map were replaced (a new parse).
    void reload();
    /// Headings or ticks changed.
    void headingsChanged();
    void ticksChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const QStringList& fieldsOf(int row) const;

    importing::LineList& m_lines;
    importing::ColumnMap& m_columns;
    mutable int m_cachedRow = -1;
    mutable QStringList m_cachedFields;
};
