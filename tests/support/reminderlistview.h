#pragma once

#include "dataaware/datagrid.h"
#include "support/widgetlookup.h"
#include "tools/tfrmlist.h"

#include <QGroupBox>
#include <QPushButton>

/// The reminder list's widgets, found by the object names the list gives them.
struct ReminderListView
{
    explicit ReminderListView(const TfrmList& window) : form(window) {}

    const TfrmList& form;
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    DataGrid* DBGrid1 = widgetNamed<DataGrid>(form, "DBGrid1DataGrid");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton"); ///< "确定"
};

inline ReminderListView widgets(const TfrmList& window)
{
    return ReminderListView(window);
}
