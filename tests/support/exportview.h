/*
 * Collects the export wizard's picture, page stack, choice groups, radio buttons, field list, memo
 * and buttons as typed pointers. Each one is looked up by widgetNamed from the window and an
 * object name as the struct is built. Only a reference to the window is stored, so the view must
 * not outlive it. The matching widgets() overload returns an ExportView by value.
 */
#pragma once

#include "exchange/texportform.h"
#include "support/widgetlookup.h"

#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

/// The export wizard's widgets, found by the object names the window gives them.
struct ExportView
{
    explicit ExportView(const Texportform& window) : form(window) {}

    // Must precede every pointer, because each default member initializer below reads it, and
    // those run in declaration order.
    const Texportform& form;
    // Image1 is looked up as a QLabel; each object name's suffix names the Qt class the lookup
    // expects, not the widget's role.
    QLabel* Image1 = widgetNamed<QLabel>(form, "Image1Label");
    QStackedWidget* Notebook1 = widgetNamed<QStackedWidget>(form, "Notebook1StackedWidget");
    QLabel* Label1 = widgetNamed<QLabel>(form, "Label1Label");
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QRadioButton* RadioButton1 = widgetNamed<QRadioButton>(form, "RadioButton1RadioButton");
    QRadioButton* RadioButton2 = widgetNamed<QRadioButton>(form, "RadioButton2RadioButton");
    QRadioButton* RadioButton3 = widgetNamed<QRadioButton>(form, "RadioButton3RadioButton");
    QGroupBox* GroupBox2 = widgetNamed<QGroupBox>(form, "GroupBox2GroupBox");
    // CheckListBox1 is looked up as a plain QListWidget, so any ticked state is read through its
    // items.
    QListWidget* CheckListBox1 = widgetNamed<QListWidget>(form, "CheckListBox1ListWidget");
    QGroupBox* GroupBox3 = widgetNamed<QGroupBox>(form, "GroupBox3GroupBox");
    QRadioButton* RadioButton4 = widgetNamed<QRadioButton>(form, "RadioButton4RadioButton");
    QRadioButton* RadioButton5 = widgetNamed<QRadioButton>(form, "RadioButton5RadioButton");
    QPlainTextEdit* Memo1 = widgetNamed<QPlainTextEdit>(form, "Memo1PlainTextEdit");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
    QPushButton* BitBtn4 = widgetNamed<QPushButton>(form, "BitBtn4PushButton");
};

inline ExportView widgets(const Texportform& window)
{
    return ExportView(window);
}
