#include "dataaware/datagrid.h"

#include "data/engine/database.h"
#include "data/engine/dataset.h"
#include "data/engine/datasetmodel.h"
#include "data/engine/valuecheck.h"
#include "dataaware/fieldlinks.h"
#include "dataaware/gridwidths.h"
#include "platform/errors.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

/// The grid's cells: a text typed into a cell that does not fit its field is reported and the field
/// keeps its value. The report waits until the view has finished its commit: a message box runs an
/// event loop of its own, in which the view would close and destroy the very editor it is still
/// committing. With stripes, rows are painted by record number first.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(interaction::Interaction& ui, engine::DatasetModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_ui(ui), m_model(model)
    {
    }

    void setStripes(const QColor& odd) { m_odd = odd; }
    void setChoices(int column, const QStringList& choices) { m_choices.insert(column, choices); }

    /// A column with choices is edited in a combo box that still takes any text: a text stored
    /// before the choices were offered is kept as it is until the user picks another.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const auto choices = m_choices.constFind(index.column());
        if (choices == m_choices.constEnd()) {
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(*choices);
        return combo;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (m_odd.isValid()) {
            const bool oddRecord = (index.row() + 1) % 2 == 1;
            painter->fillRect(option.rect, oddRecord ? m_odd : QColor(Qt::white));
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setModelData(editor, model, index);
        reportWriteError(editor, index);
    }

    /// A check box cell is written here, without an editor.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
        reportWriteError(nullptr, index);
        return handled;
    }

    /// Ctrl+Delete typed into a cell's editor deletes the row, not a word: the editor is dropped
    /// and the question follows once the view has closed it.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* grid = static_cast<DataGrid*>(parent());
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && event->type() == QEvent::KeyPress && grid->deleteConfirmed()) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier) {
                emit closeEditor(editor, RevertModelCache);
                QMetaObject::invokeMethod(grid, &DataGrid::confirmDelete, Qt::QueuedConnection);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    /// The model keeps a failed write instead of throwing it through Qt's frames; it is shown here.
    void reportWriteError(QWidget* editor, const QModelIndex& index) const
    {
        const std::exception_ptr error = m_model->takeWriteError();
        if (!error) {
            return;
        }
        try {
            std::rethrow_exception(error);
        } catch (const engine::ValueRefused& e) {
            reportInvalid(editor, index, e.reason());
        } catch (const engine::DbError& e) {
            if (editor) {
                reportInvalid(editor, index, {});
            } else {
                reportLater(e.message(), &interaction::Interaction::ShowError);
            }
        } catch (const AbortOp&) {
            // The dataset gave the move up silently; the cell keeps its value.
        } catch (const std::exception& e) {
            reportLater(exceptionText(e), &interaction::Interaction::ShowError);
        }
    }

    void reportInvalid(QWidget* editor, const QModelIndex& index, const QString& reason) const
    {
        const QString typed = editor ? editor->metaObject()->userProperty().read(editor).toString() : QString();
        const engine::Dataset* dataset = m_model->dataset();
        const int field = dataset ? dataset->fieldIndex(m_model->fieldName(index.column())) : -1;
        reportLater(field >= 0 ? invalidValueText(typed, dataset->fieldKind(field), reason) : typed,
                    &interaction::Interaction::StdError);
    }

    void reportLater(const QString& text, void (interaction::Interaction::*show)(const QString&)) const
    {
        interaction::Interaction* ui = &m_ui;
        QMetaObject::invokeMethod(
            parent(), [ui, text, show] { (ui->*show)(text); }, Qt::QueuedConnection);
    }

    interaction::Interaction& m_ui;
    engine::DatasetModel* m_model;
    QColor m_odd;
    QHash<int, QStringList> m_choices;
};

} // namespace

DataGrid::DataGrid(interaction::Interaction& ui, engine::Dataset* dataset, const QList<Column>& columns,
                   QWidget* parent)
    : QTableView(parent), m_ui(ui), m_dataset(dataset), m_model(new engine::DatasetModel(dataset, this))
{
    QList<engine::DatasetModel::Column> modelColumns;
    for (const Column& c : columns) {
        modelColumns.append({c.field, c.title, false});
    }
    m_model->setColumns(modelColumns);
    setModel(m_model);
    setItemDelegate(new CellDelegate(ui, m_model, this));
    for (int i = 0; i < columns.size(); ++i) {
        setColumnWidth(i, gridwidths::designed(*this, columns.at(i).width));
    }
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditable(false);

    connect(m_model, &engine::DatasetModel::currentRowChanged, this, &DataGrid::followDataset);
    // A dataset destroyed before its grid (a window's query made before the grid) resets the model
    // once more from its destructor: the grid then shows no row and never reaches it again.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { followDataset(datasetRow()); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::followView);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    followDataset(datasetRow());
}

int DataGrid::datasetRow() const
{
    return m_dataset ? m_dataset->currentRow() : -1;
}

QString DataGrid::fieldName(int column) const
{
    return m_model->fieldName(column);
}

void DataGrid::setStripes(const QColor& odd)
{
    static_cast<CellDelegate*>(itemDelegate())->setStripes(odd);
}

void DataGrid::setChoices(int column, const QStringList& choices)
{
    static_cast<CellDelegate*>(itemDelegate())->setChoices(column, choices);
}

void DataGrid::setSortMark(int column, Qt::SortOrder order, bool shown)
{
    horizontalHeader()->setSortIndicatorShown(shown);
    if (shown) {
        horizontalHeader()->setSortIndicator(column, order);
    }
}

void DataGrid::setEditable(bool editable)
{
    setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    m_model->setReadOnly(!editable);
}

void DataGrid::restoreCurrentRow()
{
    // Now and once more after the view has finished the click that asked for the move: the click
    // still selects the row it hit after this handler returns.
    followDataset(datasetRow());
    QTimer::singleShot(0, this, [this] { followDataset(datasetRow()); });
}

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger == CurrentChanged && !hasFocus()) {
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    if (m_deleteConfirmed && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        confirmDelete();
        return;
    }
    QTableView::keyPressEvent(event);
}

void DataGrid::setMultiSelect(bool enabled)
{
    setSelectionMode(enabled ? ExtendedSelection : SingleSelection);
}

QList<int> DataGrid::rowsToDelete() const
{
    QList<int> rows;
    if (multiSelect()) {
        for (const QModelIndex& index : selectionModel()->selectedRows()) {
            rows << index.row();
        }
        std::sort(rows.begin(), rows.end());
    }
    if (rows.isEmpty() && datasetRow() >= 0) {
        rows << datasetRow();
    }
    return rows;
}

void DataGrid::confirmDelete()
{
    if (!m_dataset || !m_dataset->active() || m_dataset->isEmpty() || (beforeDelete && !beforeDelete())) {
        return;
    }
    const QList<int> rows = rowsToDelete();
    const QString text = rows.size() > 1 ? QStringLiteral("删除所有选中的记录吗？") : QStringLiteral("删除记录吗？");
    if (!m_ui.confirm(QStringLiteral("确认"), text)) {
        return;
    }
    try {
        if (!multiSelect()) {
            m_dataset->remove();
            return;
        }
        // One transaction for the selection. The rows deleted before a failure stay deleted, as
        // the grid already shows them gone.
        engine::Transaction transaction(*m_dataset->database());
        try {
            // From the last row up, so that the rows still to go keep their numbers.
            for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
                m_dataset->moveTo(*row);
                m_dataset->remove();
            }
        } catch (...) {
            transaction.commit();
            throw;
        }
        transaction.commit();
    } catch (const AbortOp&) {
    } catch (const std::exception& e) {
        m_ui.ShowError(exceptionText(e));
    }
}

void DataGrid::followDataset(int row)
{
    if (m_following) {
        return;
    }
    // The view made that row current itself (a click, Ctrl+click): reselecting it would drop the
    // other selected rows.
    if (m_viewMoving && row == currentIndex().row()) {
        return;
    }
    m_following = true;
    const int column = qMax(0, currentIndex().column());
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex target = m_model->index(row, column);
        QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
        if (selectionBehavior() == SelectRows) {
            flags |= QItemSelectionModel::Rows;
        }
        selectionModel()->setCurrentIndex(target, flags);
        scrollTo(target);
    } else {
        selectionModel()->clearSelection();
    }
    m_following = false;
}

void DataGrid::followView(const QModelIndex& current, const QModelIndex&)
{
    if (m_following || m_model->isChanging() || !current.isValid() || !m_dataset || !m_dataset->active() ||
        current.row() == m_dataset->currentRow()) {
        return;
    }
    try {
        const QScopedValueRollback<bool> moving(m_viewMoving, true);
        m_dataset->moveTo(current.row());
    } catch (const AbortOp&) {
        restoreCurrentRow();
    } catch (const std::exception& e) {
        // A message box runs the event loop while the click that asked for the move is still
        // under way: the row is put back once more after it, or the click would select its row
        // beside the form that still shows the edited one.
        followDataset(datasetRow());
        m_ui.ShowError(exceptionText(e));
        restoreCurrentRow();
    }
}
