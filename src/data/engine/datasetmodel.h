#pragma once

#include "data/engine/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <exception>
#include <utility>

namespace engine {

/// The item model of the data-aware grids: one row per dataset row (a pending new row included),
/// columns chosen by field name. Painting reads through the dataset's row cache and never moves
/// the current row, so a grid over 100 000 persons fires no scroll events. Editing a cell moves
/// to its row, puts the dataset into edit and writes the field; the row is stored when the
/// dataset moves on, as in the old grids.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;
        bool readOnly = false;
    };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    /// The columns shown; none set = every field under its own name.
    void setColumns(const QList<Column>& columns);
    QList<Column> columns() const { return m_columns; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    /// True while rows are being inserted, removed or replaced: a view's current index moves then
    /// by itself, and must not be taken for the user moving to another row.
    bool isChanging() const { return m_changing; }

    /// The field name of a column ("" when out of range).
    QString fieldName(int column) const;

    /// The column that shows `field` (names compared without case), or -1.
    int columnOf(const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    /// Rows grow as the dataset reads its keys: the view asks for more when it scrolls to the last
    /// row read, and the rows' count is never needed to paint.
    bool canFetchMore(const QModelIndex& parent) const override;
    /// Never throws (a failure goes to the log; the view asks again).
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    /// Never throws: Qt calls it from frames built without exception support, which an exception
    /// would cross without freeing what they hold. A failure returns false and is kept for
    /// takeWriteError.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    /// The failure of the last setData (null when it succeeded), handed over once.
    std::exception_ptr takeWriteError() { return std::exchange(m_writeError, nullptr); }
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    /// The dataset's current row changed (the view follows it).
    void currentRowChanged(int row);

private:
    void rebuild();
    int fieldOf(int column) const;
    QString display(const QVariant& value, FieldKind kind) const;
    /// The tooltip of a row being edited that another clerk changed meanwhile; none otherwise.
    QVariant changedElsewhereMark(int row) const;

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    bool m_explicitColumns = false;
    std::vector<int> m_fieldIndexes;
    int m_rows = 0;
    bool m_readOnly = false;
    bool m_changing = false;
    std::exception_ptr m_writeError;
};

} // namespace engine
