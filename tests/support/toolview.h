/*
 * Finds the tool menu editor's group box, string grid, label and three buttons by object name when
 * a view is built, so a missing or doubled name throws.
 */
#pragma once

#include "support/widgetlookup.h"
#include "tools/ttoolform.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

/// The tool menu editor's widgets, found by the object names the editor gives them.
struct ToolView
{
    // `form` is declared first, so it is bound before the lookups below.
    explicit ToolView(const Ttoolform& window) : form(window) {}

    const Ttoolform& form;
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QTableWidget* StringGrid1 = widgetNamed<QTableWidget>(form, "StringGrid1TableWidget");
    QLabel* Label1 = widgetNamed<QLabel>(form, "Label1Label");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
};

inline ToolView widgets(const Ttoolform& window)
{
    return ToolView(window);
}
