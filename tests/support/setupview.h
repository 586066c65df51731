/*
 * Finds the setup dialog's tab widget, three group boxes, five edit boxes, three radio buttons and
 * two buttons by object name when a view is built; a missing or doubled name throws at
 * construction.
 */
#pragma once

#include "support/widgetlookup.h"
#include "tools/tsetupform.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

/// The setup dialog's widgets, found by the object names the window gives them.
struct SetupView
{
    // Members are set up in declaration order, and `form` comes first, so it is ready for every
    // lookup below.
    explicit SetupView(const Tsetupform& window) : form(window) {}

    // This is a reference, so the view must not outlive the window it was built from.
    const Tsetupform& form;
    QTabWidget* PageControl1 = widgetNamed<QTabWidget>(form, "PageControl1TabWidget");
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    QLineEdit* Edit2 = widgetNamed<QLineEdit>(form, "Edit2LineEdit");
    QGroupBox* GroupBox2 = widgetNamed<QGroupBox>(form, "GroupBox2GroupBox");
    QLineEdit* Edit3 = widgetNamed<QLineEdit>(form, "Edit3LineEdit");
    QLineEdit* Edit4 = widgetNamed<QLineEdit>(form, "Edit4LineEdit");
    QLineEdit* Edit5 = widgetNamed<QLineEdit>(form, "Edit5LineEdit");
    QGroupBox* GroupBox3 = widgetNamed<QGroupBox>(form, "GroupBox3GroupBox");
    QRadioButton* RadioButton1 = widgetNamed<QRadioButton>(form, "RadioButton1RadioButton");
    QRadioButton* RadioButton2 = widgetNamed<QRadioButton>(form, "RadioButton2RadioButton");
    QRadioButton* RadioButton3 = widgetNamed<QRadioButton>(form, "RadioButton3RadioButton");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
};

// Each call builds a fresh view and searches again; an older view keeps the pointers it found when
// it was built.
inline SetupView widgets(const Tsetupform& window)
{
    return SetupView(window);
}
