/*
 * Collects the recovery wizard's radio buttons, file name fields, browse buttons, server field and
 * buttons as typed pointers. Each one is found by widgetNamed from the wizard and an object name
 * when the struct is constructed. The struct holds a reference to the wizard rather than a copy,
 * so it is valid only while the wizard exists.
 */
#pragma once

#include "safety/terrorform.h"
#include "support/widgetlookup.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

/// The recovery wizard's widgets, found by the object names the wizard gives them.
struct ErrorView
{
    explicit ErrorView(const Terrorform& window) : form(window) {}

    // Kept first so it is bound before any of the lookups below run; member initializers follow
    // declaration order.
    const Terrorform& form;
    QRadioButton* RadioButton1 = widgetNamed<QRadioButton>(form, "RadioButton1RadioButton");
    QRadioButton* RadioButton2 = widgetNamed<QRadioButton>(form, "RadioButton2RadioButton");
    QRadioButton* RadioButton3 = widgetNamed<QRadioButton>(form, "RadioButton3RadioButton");
    QLineEdit* FilenameEdit1 = widgetNamed<QLineEdit>(form, "FilenameEdit1LineEdit");
    QPushButton* BrowseButton1 = widgetNamed<QPushButton>(form, "BrowseButton1PushButton");
    QRadioButton* RadioButton4 = widgetNamed<QRadioButton>(form, "RadioButton4RadioButton");
    QRadioButton* RadioButton5 = widgetNamed<QRadioButton>(form, "RadioButton5RadioButton");
    QGroupBox* GroupBox4 = widgetNamed<QGroupBox>(form, "GroupBox4GroupBox");
    QLineEdit* FilenameEdit2 = widgetNamed<QLineEdit>(form, "FilenameEdit2LineEdit");
    QPushButton* BrowseButton2 = widgetNamed<QPushButton>(form, "BrowseButton2PushButton");
    QLineEdit* ServerEdit = widgetNamed<QLineEdit>(form, "ServerEditLineEdit");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
};

// One widgets() overload per window type lets a test write widgets(window) for any of these
// windows, with the view picked by overload resolution.
inline ErrorView widgets(const Terrorform& window)
{
    return ErrorView(window);
}
