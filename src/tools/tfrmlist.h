#pragma once

#include "tools/reminders.h"

#include <QDialog>

class DataGrid;
class Tdm;
class QGroupBox;
class QTableView;
class QPushButton;
class QVBoxLayout;
class WindowContext;

namespace interaction {
class Interaction;
}
namespace engine {
class Query;
}

/// The reminder list "提醒": one of the lists in a read-only grid. Created for each use, shown
/// modally, destroyed on close. A list of a query runs it on its own query over the data module's
/// connection; a list its rules compute is computed for the data module's today when it opens.
class TfrmList : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 532;
    static constexpr int DesignHeight = 320;
    static constexpr int ColumnWidth = 100;

    explicit TfrmList(WindowContext& context, QWidget* parent = nullptr);

    /// Names the list in the group box, runs its query as of the data module's clock (or computes
    /// its rows for the clock's today) and fills the grid.
    void openList(reminders::List list);

    engine::Query* query() const { return m_query; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The widgets; tests find them by their object names.
    QGroupBox* GroupBox1 = nullptr;
    DataGrid* DBGrid1 = nullptr;        ///< a list of a query
    QTableView* computedRows = nullptr; ///< a list its rules compute
    QPushButton* BitBtn1 = nullptr;     ///< "确定"

    void showComputedRows(const engine::ResultSet& rows);

    interaction::Interaction& m_ui;
    Tdm& m_dm;
    engine::Query* m_query = nullptr;
    QVBoxLayout* m_groupLayout = nullptr;
};
