#pragma once

#include "exchange/importmapping.h"
#include "exchange/importsource.h"

#include <QAbstractTableModel>
#include <QStringList>

/// The import wizard's line list as a table: "序号" with the row's tick, then the data columns
/// with the fields of each line and the headings of the column map. Rows are read from the file only
/// when shown, so a file of a million lines costs little more than where each line starts.
class ImportLineModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    ImportLineModel(importing::LineList& lines, importing::ColumnMap& columns, QObject* parent = nullptr);

    /// The list and the map were replaced (a new parse).
    void reload();
    /// Rows from `firstNew` on were read into the list.
    void rowsRead(int firstNew);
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
    importing::LineList& m_lines;
    importing::ColumnMap& m_columns;
    int m_rows = 0; ///< the rows the view was told of
};
