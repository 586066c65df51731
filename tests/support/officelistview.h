/*
 * Gives tests the widgets of the office list window and of its note form, each looked up by object
 * name as the view is built. NoteView adds the note's own fields to the inherited list fields. The
 * base part initialises first, so form is bound before any lookup runs in either struct. The
 * widgets() overloads pick the view from the argument's static type.
 */
#pragma once

#include "dataaware/datagrid.h"
#include "dataaware/dateedit.h"
#include "support/widgetlookup.h"
#include "tools/officelistwindow.h"
#include "tools/tnoteform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

/// The widgets the address book and the notepad share, found by the object names the list
/// window gives them.
struct OfficeListView
{
    // Binds form only; the member initializers below do the lookups in declaration order.
    explicit OfficeListView(const OfficeListWindow& window) : form(window) {}

    // Declared before every pointer field because each of their initializers reads it.
    const OfficeListWindow& form;
    QToolButton* ToolButton1 = widgetNamed<QToolButton>(form, "ToolButton1ToolButton"); ///< "新增"
    QToolButton* ToolButton2 = widgetNamed<QToolButton>(form, "ToolButton2ToolButton"); ///< "修改"
    QToolButton* ToolButton3 = widgetNamed<QToolButton>(form, "ToolButton3ToolButton"); ///< "删除"
    QToolButton* ToolButton4 = widgetNamed<QToolButton>(form, "ToolButton4ToolButton"); ///< "打印"
    QToolButton* ToolButton5 = widgetNamed<QToolButton>(form, "ToolButton5ToolButton"); ///< "退出"
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QLabel* Label1 = widgetNamed<QLabel>(form, "Label1Label");
    QComboBox* ComboBox1 = widgetNamed<QComboBox>(form, "ComboBox1ComboBox");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    // Looked up as the program's own DataGrid class, not a plain Qt view.
    DataGrid* DBGridEh1 = widgetNamed<DataGrid>(form, "DBGridEh1DataGrid");
    QStatusBar* StatusBar1 = widgetNamed<QStatusBar>(form, "StatusBar1StatusBar");
};

/// The notepad's widgets: the list window's and the note's own fields.
struct NoteView : OfficeListView
{
    // The base constructor binds form and finishes its own lookups before the note fields below
    // run theirs. The note window is taken as an OfficeListWindow.
    explicit NoteView(const Tnoteform& window) : OfficeListView(window) {}

    QGroupBox* GroupBox2 = widgetNamed<QGroupBox>(form, "GroupBox2GroupBox");
    DateEdit* DBDateEdit1 = widgetNamed<DateEdit>(form, "DBDateEdit1DateEdit");
    QLineEdit* DBEdit1 = widgetNamed<QLineEdit>(form, "DBEdit1LineEdit");
    QLineEdit* DBEdit2 = widgetNamed<QLineEdit>(form, "DBEdit2LineEdit");
    QGroupBox* GroupBox3 = widgetNamed<QGroupBox>(form, "GroupBox3GroupBox");
    QPlainTextEdit* DBMemo1 = widgetNamed<QPlainTextEdit>(form, "DBMemo1PlainTextEdit");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton"); ///< "确认"
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton"); ///< "取消"
};

inline OfficeListView widgets(const OfficeListWindow& window)
{
    return OfficeListView(window);
}

// For a Tnoteform argument this exact match wins over the OfficeListWindow overload, so a note
// window yields both sets of fields.
inline NoteView widgets(const Tnoteform& window)
{
    return NoteView(window);
}
