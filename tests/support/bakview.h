/*
 * Collects the backup and restore dialog's child widgets as typed pointers, each looked up by
 * widgetNamed from the dialog and an object name as the struct is constructed. Only a reference to
 * the dialog is kept, so a BakView must not outlive it. The widgets() overload for Tbakform
 * returns one by value, copying that reference along with the pointers.
 */
#pragma once

#include "safety/tbakform.h"
#include "support/widgetlookup.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

/// The backup and restore dialog's widgets, found by the object names the dialog gives them.
struct BakView
{
    explicit BakView(const Tbakform& window) : form(window) {}

    // Must stay first among the members: the lookups below read it in their initializers, which
    // run in declaration order.
    const Tbakform& form;
    QTabWidget* PageControl1 = widgetNamed<QTabWidget>(form, "PageControl1TabWidget");
    QRadioButton* RadioButton1 = widgetNamed<QRadioButton>(form, "DefaultRadioButton1");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "DefaultEdit1");
    // The object names here do not follow the member names: RadioButton2 is found as
    // OtherRadioButton1, in the same numbered set as DefaultRadioButton1 and DefaultEdit1.
    QRadioButton* RadioButton2 = widgetNamed<QRadioButton>(form, "OtherRadioButton1");
    QLineEdit* DirectoryEdit1 = widgetNamed<QLineEdit>(form, "DirectoryEdit1");
    QPushButton* BrowseButton1 = widgetNamed<QPushButton>(form, "BrowseButton1");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QGroupBox* GroupBox2 = widgetNamed<QGroupBox>(form, "GroupBox2GroupBox");
    QListWidget* ListBox1 = widgetNamed<QListWidget>(form, "ListBox1ListWidget");
    // The second set of choice widgets has object names ending in 3, while the members are
    // numbered 3, 4 and 2. The string, not the member name, decides which widget is found, so a
    // renamed widget means editing the string.
    QRadioButton* RadioButton3 = widgetNamed<QRadioButton>(form, "DefaultRadioButton3");
    QLineEdit* Edit2 = widgetNamed<QLineEdit>(form, "DefaultEdit3");
    QRadioButton* RadioButton4 = widgetNamed<QRadioButton>(form, "OtherRadioButton3");
    QLineEdit* DirectoryEdit2 = widgetNamed<QLineEdit>(form, "DirectoryEdit3");
    QPushButton* BrowseButton2 = widgetNamed<QPushButton>(form, "BrowseButton3");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
    QPushButton* BitBtn4 = widgetNamed<QPushButton>(form, "BitBtn4PushButton");
    QPushButton* BitBtn5 = widgetNamed<QPushButton>(form, "BitBtn5PushButton");
};

inline BakView widgets(const Tbakform& window)
{
    return BakView(window);
}
