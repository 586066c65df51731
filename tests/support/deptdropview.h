#pragma once

#include "records/deptdropform.h"
#include "support/widgetlookup.h"

#include <QPushButton>
#include <QTreeWidget>

/// The department picker's widgets, found by the object names the picker gives them.
struct DeptDropView
{
    explicit DeptDropView(const Tdeptdropform& window) : form(window) {}

    const Tdeptdropform& form;
    QTreeWidget* TreeView1 = widgetNamed<QTreeWidget>(form, "TreeView1TreeWidget");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton"); ///< OK
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton"); ///< Cancel
};

inline DeptDropView widgets(const Tdeptdropform& window)
{
    return DeptDropView(window);
}
