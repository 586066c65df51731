#pragma once

#include "dataaware/datagrid.h"
#include "support/widgetlookup.h"
#include "tools/tfrmlist.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTableView>

#include <stdexcept>

/// The list in the group box: the grid of a query's list, or the table of a computed one.
inline QTableView* reminderListIn(const QGroupBox& box)
{
    const QList<QTableView*> lists = box.findChildren<QTableView*>(Qt::FindDirectChildrenOnly);
    if (lists.size() != 1) {
        throw std::logic_error("the reminder list's group box holds no single list");
    }
    return lists.first();
}

/// The reminder list's widgets, found by the object names the list gives them.
struct ReminderListView
{
    explicit ReminderListView(const TfrmList& window) : form(window) {}

    const TfrmList& form;
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QTableView* DBGrid1 = reminderListIn(*GroupBox1);
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton"); ///< "确定"
};

inline ReminderListView widgets(const TfrmList& window)
{
    return ReminderListView(window);
}
