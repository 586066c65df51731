#pragma once

#include "data/engine/dataset.h"

#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace interaction {
class Interaction;
}
namespace engine {
class DatasetModel;
} // namespace engine

/// The data-aware grid: a table view over a dataset's item model whose selected row is the
/// dataset's current row. Clicking another row moves the dataset (posting pending changes first);
/// when that post fails the selection goes back. A double click on a title's edge fits the column
/// to its texts (the table view's own). Optional: striped rows and title clicks.
class DataGrid : public QTableView
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;
        QString title;
        int width = 64; ///< in pixels of the design font, scaled to the grid's (gridwidths)
    };

    /// Failures and the deletion's question go through `ui`.
    DataGrid(interaction::Interaction& ui, engine::Dataset* dataset, const QList<Column>& columns,
             QWidget* parent = nullptr);

    /// The dataset shown; null once it has been destroyed.
    engine::Dataset* dataset() const { return m_dataset; }
    QString fieldName(int column) const;

    /// Paints odd record numbers (1, 3, ...) in `odd` and even ones white.
    void setStripes(const QColor& odd);
    /// The texts a column's cell offers when it is edited; any other text may still be typed.
    void setChoices(int column, const QStringList& choices);
    /// Shows the sort mark on one title (or none with `shown` false).
    void setSortMark(int column, Qt::SortOrder order, bool shown);
    using QTableView::edit;

    /// Cells take input in place, the editor opening at once.
    void setEditable(bool editable);

    /// Ctrl+Delete asks "Delete record?" and on OK deletes the current row (off by default).
    void setDeleteConfirmed(bool enabled) { m_deleteConfirmed = enabled; }
    bool deleteConfirmed() const { return m_deleteConfirmed; }
    /// Several rows selectable (Ctrl+click, Shift+click): Ctrl+Delete then asks "Delete all
    /// selected records?" when more than one row is selected and deletes the selected rows, or the
    /// current row when none is selected.
    void setMultiSelect(bool enabled);
    bool multiSelect() const { return selectionMode() == ExtendedSelection; }
    /// The rows Ctrl+Delete deletes, in ascending order.
    QList<int> rowsToDelete() const;
    /// What Ctrl+Delete does: the question (OK, Cancel), then the deletion; a failure is shown.
    void confirmDelete();
    /// Runs when Ctrl+Delete is pressed, before the question; false stops it without deleting
    /// (the handler has said why).
    std::function<bool()> beforeDelete;

signals:
    /// A column title was clicked.
    void titleClicked(int column);

protected:
    /// The editor opens on the current cell only while the grid has the focus: a reselected
    /// detail list must not take the keyboard away from the box the user is typing in.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    interaction::Interaction& m_ui;
    void followDataset(int row);
    void followView(const QModelIndex& current, const QModelIndex& previous);
    /// The dataset refused to move: the grid shows its current row again.
    void restoreCurrentRow();
    /// The dataset's current row, -1 once it is gone.
    int datasetRow() const;

    QPointer<engine::Dataset> m_dataset;
    engine::DatasetModel* m_model;
    bool m_following = false;
    bool m_viewMoving = false; ///< the dataset moves to the row the view made current
    bool m_deleteConfirmed = false;
};
