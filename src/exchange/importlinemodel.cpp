/*
 * Table model over an import line list and column map that it holds by reference. Column 0 shows
 * each line's number and tick box; each further column shows one field. m_rows is the row count
 * the view has been told of, and only reload() and rowsRead() change it. The owner must call
 * headingsChanged() or ticksChanged() after changing headings or ticks outside the model.
 */
#include "exchange/importlinemodel.h"

ImportLineModel::ImportLineModel(importing::LineList& lines, importing::ColumnMap& columns, QObject* parent)
    : QAbstractTableModel(parent), m_lines(lines), m_columns(columns)
{
}

void ImportLineModel::reload()
{
    beginResetModel();
    m_rows = m_lines.rowCount();
    endResetModel();
}

void ImportLineModel::rowsRead(int firstNew)
{
    // Rows are inserted only when `firstNew` continues the known count. For example, with m_rows
    // 100, 150 lines and firstNew 100, rows 100 to 149 are added. Any other firstNew leaves the
    // view on its old count until reload().
    if (m_lines.rowCount() > firstNew && firstNew == m_rows) {
        beginInsertRows({}, firstNew, m_lines.rowCount() - 1);
        m_rows = m_lines.rowCount();
        endInsertRows();
    }
}

void ImportLineModel::headingsChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ImportLineModel::ticksChanged()
{
    // The guard keeps an empty model from building invalid indexes.
    if (rowCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    }
}

int ImportLineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int ImportLineModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns.columnCount();
}

QVariant ImportLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const int row = index.row();
    if (index.column() == 0) {
        if (role == Qt::DisplayRole) {
            // Line numbers shown are 1-based.
            return row + 1;
        }
        if (role == Qt::CheckStateRole) {
            return m_lines.ticked(row) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) {
        return {};
    }
    const QList<QStringView>& fields = m_lines.row(row).fields;
    const int at = index.column() - 1;
    // A line with fewer fields shows empty text in the columns it lacks.
    return at < fields.size() ? fields[at].toString() : QString();
}

bool ImportLineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole) {
        return false;
    }
    // Any value other than Qt::Checked clears the tick.
    m_lines.setTicked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags ImportLineModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

QVariant ImportLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    // Other sections go to heading() with the model's section number unchanged.
    return section == 0 ? QStringLiteral("序号") : m_columns.heading(section);
}
