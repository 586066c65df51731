/*
 * Finds the user administration window's grid, four buttons, group box, three edit boxes, check
 * box and two more buttons by object name when a view is built. A missing or doubled name throws
 * at construction.
 */
#pragma once

#include "access/tusersetform.h"
#include "dataaware/datagrid.h"
#include "support/widgetlookup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

/// The user administration window's widgets, found by the object names the window gives them.
struct UsersetView
{
    // `form` precedes the widget members, so it is bound before their lookups run.
    explicit UsersetView(const Tusersetform& window) : form(window) {}

    const Tusersetform& form;
    // The lookup is by DataGrid type, so a plain table view with this name would not be found.
    DataGrid* dbgrid1 = widgetNamed<DataGrid>(form, "dbgrid1DataGrid");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
    QPushButton* BitBtn4 = widgetNamed<QPushButton>(form, "BitBtn4PushButton");
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QLineEdit* DBEdit1 = widgetNamed<QLineEdit>(form, "DBEdit1LineEdit");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    QLineEdit* Edit2 = widgetNamed<QLineEdit>(form, "Edit2LineEdit");
    QCheckBox* DBCheckBox1 = widgetNamed<QCheckBox>(form, "DBCheckBox1CheckBox");
    QPushButton* BitBtn5 = widgetNamed<QPushButton>(form, "BitBtn5PushButton");
    QPushButton* BitBtn6 = widgetNamed<QPushButton>(form, "BitBtn6PushButton");
};

// Each call searches anew, and a view keeps the pointers it found then.
inline UsersetView widgets(const Tusersetform& window)
{
    return UsersetView(window);
}
