/*
 * Finds the department editor's tree, its group box, two edit boxes and five buttons by object
 * name when a view is built; a missing or doubled name throws at construction.
 */
#pragma once

#include "records/setform5.h"
#include "support/widgetlookup.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

/// The department editor's widgets, found by the object names the editor gives them.
struct Setform5View
{
    // `form` is declared before the widget members, so it is bound before their lookups run.
    explicit Setform5View(const Tsetform5& window) : form(window) {}

    const Tsetform5& form;
    // This member's object name, TreeGroupBox, does not follow the member name the way the others
    // do.
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "TreeGroupBox");
    QTreeWidget* TreeView1 = widgetNamed<QTreeWidget>(form, "TreeView1TreeWidget");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    QLineEdit* Edit2 = widgetNamed<QLineEdit>(form, "Edit2LineEdit");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
    QPushButton* Button1 = widgetNamed<QPushButton>(form, "Button1PushButton");
    QPushButton* Button2 = widgetNamed<QPushButton>(form, "Button2PushButton");
};

inline Setform5View widgets(const Tsetform5& window)
{
    return Setform5View(window);
}
