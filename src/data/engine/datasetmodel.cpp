/*
 * Presents a Dataset to Qt item views as a flat table whose columns are either set explicitly or
 * one per dataset field, each mapped to a field index by rebuild(). The dataset's row signals
 * become the model's begin/end pairs, and m_rows caches the row count, updated only between them,
 * so views always see a count consistent with what they were told. Cells are read through peek, so
 * painting never moves the current row, and further keys come in through fetchMore as a view
 * scrolls to the end. Writes move the dataset to the row and edit it through Field, keeping any
 * failure in m_writeError instead of throwing into the view.
 */
#include "data/engine/datasetmodel.h"

namespace engine {

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent) : QAbstractTableModel(parent), m_dataset(dataset)
{
    // A reset can change the fields themselves (opening, closing, filtering), so the column
    // mapping is rebuilt between the begin and end calls.
    connect(dataset, &Dataset::datasetReset, this, [this] {
        m_changing = true;
        beginResetModel();
        rebuild();
        endResetModel();
        m_changing = false;
    });
    connect(dataset, &Dataset::rowAboutToBeInserted, this, [this](int row) {
        m_changing = true;
        beginInsertRows({}, row, row);
    });
    // m_rows grows only here, after beginInsertRows, so rowCount reports the old count until the
    // view is ready for the new one.
    connect(dataset, &Dataset::rowInserted, this, [this](int) {
        m_rows = m_dataset->loadedRowCount();
        endInsertRows();
        m_changing = false;
    });
    connect(dataset, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
        m_changing = true;
        beginRemoveRows({}, row, row);
    });
    connect(dataset, &Dataset::rowRemoved, this, [this](int) {
        m_rows = m_dataset->loadedRowCount();
        endRemoveRows();
        m_changing = false;
    });
    connect(dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < m_rows && !m_columns.isEmpty()) {
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        }
    });
    // rowsAppended arrives after the keys are already read, so begin and end happen together here.
    connect(dataset, &Dataset::rowsAppended, this, [this](int first, int last) {
        m_changing = true;
        beginInsertRows({}, first, last);
        m_rows = m_dataset->loadedRowCount();
        endInsertRows();
        m_changing = false;
    });
    connect(dataset, &Dataset::rowsChanged, this, [this](int first, int last) {
        // Rows beyond what the model has announced are not signalled: with m_rows 50 and last 80,
        // rows 0..49 are reported.
        last = std::min(last, m_rows - 1);
        if (first <= last && !m_columns.isEmpty()) {
            emit dataChanged(index(first, 0), index(last, int(m_columns.size()) - 1));
        }
    });
    // The mark of a row another clerk changed under an edit.
    connect(dataset, &Dataset::changedElsewhere, this, [this](int row) {
        if (row >= 0 && row < m_rows && !m_columns.isEmpty()) {
            // Only the tooltip changes; the vertical header is refreshed too because it shows the
            // ※ mark.
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::ToolTipRole});
            emit headerDataChanged(Qt::Vertical, row, row);
        }
    });
    connect(dataset, &Dataset::currentRowChanged, this, &DatasetModel::currentRowChanged);
    // With the dataset gone the model reports no rows and no field mapping, so views stop asking
    // it for data.
    connect(dataset, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_rows = 0;
        m_fieldIndexes.clear();
        endResetModel();
    });
    rebuild();
}

void DatasetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    m_explicitColumns = true;
    rebuild();
    endResetModel();
}

void DatasetModel::rebuild()
{
    if (!m_dataset) {
        m_rows = 0;
        return;
    }
    // Without explicit columns each field becomes a column titled with its own name.
    if (!m_explicitColumns) {
        m_columns.clear();
        for (const QString& name : m_dataset->fieldNames()) {
            m_columns.append({name, name, false});
        }
    }
    m_fieldIndexes.clear();
    for (const Column& column : std::as_const(m_columns)) {
        // A column whose field the dataset lacks maps to -1: it shows nothing and is never
        // editable.
        m_fieldIndexes.push_back(m_dataset->fieldIndex(column.field));
    }
    // An inactive dataset shows no rows, even though its columns stay.
    m_rows = m_dataset->active() ? m_dataset->loadedRowCount() : 0;
}

QString DatasetModel::fieldName(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column].field : QString();
}

int DatasetModel::fieldOf(int column) const
{
    return column >= 0 && size_t(column) < m_fieldIndexes.size() ? m_fieldIndexes[size_t(column)] : -1;
}

int DatasetModel::columnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return -1;
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->active() && m_dataset->hasUnreadKeys();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) {
        return;
    }
    try {
        // readMoreKeys emits rowsAppended, which raises m_rows through the handler above.
        m_dataset->readMoreKeys();
    } catch (const std::exception& e) {
        // The view asks again on the next scroll; the rows read so far stay shown.
        qWarning("reading further rows failed: %s", e.what());
    }
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::changedElsewhereMark(int row) const
{
    // Only the current row can carry the mark, because isChangedElsewhere concerns the row being
    // edited.
    if (row != m_dataset->currentRow() || !m_dataset->isChangedElsewhere()) {
        return {};
    }
    return QStringLiteral("该记录已被其他用户修改");
}

QString DatasetModel::display(const QVariant& value, FieldKind kind) const
{
    if (value.isNull()) {
        return {};
    }
    if (kind == FieldKind::Date || kind == FieldKind::DateTime) {
        // Painted for every visible cell: the dataset's reader takes the stored forms without a format parser.
        const QString text = value.toString();
        QDate date;
        QTime time;
        // A text that is not a stored date form is shown unchanged instead of as empty.
        if (!parseIsoDateTime(text, &date, &time)) {
            return text;
        }
        // A DateTime at midnight shows as the date alone, since a zero time is indistinguishable
        // from no time.
        if (kind == FieldKind::DateTime && time != QTime(0, 0)) {
            return date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + time.toString(QStringLiteral("HH:mm:ss"));
        }
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    if (kind == FieldKind::Float && value.typeId() == QMetaType::Double) {
        // Fifteen significant digits show 0.1 as "0.1" instead of exposing the double's binary
        // tail.
        return QString::number(value.toDouble(), 'g', 15);
    }
    if (kind == FieldKind::Blob) {
        return QStringLiteral("(BLOB)");
    }
    return value.toString();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataset || !index.isValid() || index.row() >= m_rows) {
        return {};
    }
    const int field = fieldOf(index.column());
    if (field < 0 || !m_dataset->active()) {
        return {};
    }
    if (role == Qt::ToolTipRole) {
        return changedElsewhereMark(index.row());
    }
    const FieldKind kind = m_dataset->fieldKind(field);
    // Booleans are painted as check boxes only, so they have no display or edit text.
    if (kind == FieldKind::Boolean) {
        if (role == Qt::CheckStateRole) {
            const QVariant v = m_dataset->peek(index.row(), field);
            // NULL gives no check state at all, which differs from unchecked; any nonzero value
            // counts as checked.
            return v.isNull() ? QVariant() : QVariant(v.toLongLong() != 0 ? Qt::Checked : Qt::Unchecked);
        }
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return display(m_dataset->peek(index.row(), field), kind);
    }
    return {};
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The same conditions as flags() apply, so a write never reaches a column the view could not
    // edit.
    if (!m_dataset || !index.isValid() || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const int field = fieldOf(index.column());
    if (field < 0) {
        return false;
    }
    if (role != Qt::EditRole && !(role == Qt::CheckStateRole && m_dataset->fieldKind(field) == FieldKind::Boolean)) {
        return false;
    }
    m_writeError = nullptr;
    try {
        // The order matters: moveTo posts or drops pending changes of another row first, and edit
        // must precede the write because Field writes need edit or insert state.
        m_dataset->moveTo(index.row());
        m_dataset->edit();
        Field target = m_dataset->field(field);
        if (role == Qt::CheckStateRole) {
            target.setAsBoolean(value.toInt() == Qt::Checked);
        } else {
            target.setAsString(value.toString());
        }
    } catch (...) {
        // Any failure, such as a text that does not convert or a refused post while moving, is
        // kept rather than thrown through Qt's view code, and the view keeps the old value.
        m_writeError = std::current_exception();
        return false;
    }
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && m_dataset && m_dataset->active() && role == Qt::ToolTipRole) {
        return changedElsewhereMark(section);
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Horizontal) {
        return section >= 0 && section < m_columns.size() ? QVariant(m_columns[section].title) : QVariant();
    }
    // The row under an edit that another clerk changed meanwhile is marked in its heading.
    if (m_dataset && m_dataset->active() && changedElsewhereMark(section).isValid()) {
        // Row index 4 that carries the mark is headed "※5"; unmarked rows show just the 1-based
        // number.
        return QStringLiteral("※%1").arg(section + 1);
    }
    return section + 1;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(index);
    if (!m_dataset || !index.isValid()) {
        return result;
    }
    const int field = fieldOf(index.column());
    // Editing needs a writable model, a keyset dataset, a mapped and writable column and a
    // non-blob field; booleans are additionally user-checkable.
    if (!m_readOnly && m_dataset->canModify() && field >= 0 && !m_columns[index.column()].readOnly &&
        m_dataset->fieldKind(field) != FieldKind::Blob) {
        result |= Qt::ItemIsEditable;
        if (m_dataset->fieldKind(field) == FieldKind::Boolean) {
            result |= Qt::ItemIsUserCheckable;
        }
    }
    return result;
}

} // namespace engine
