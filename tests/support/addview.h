/*
 * Gathers the address entry window's child widgets into one struct of typed pointers. Each pointer
 * is filled by widgetNamed from the window and an object name when the struct is built. Each
 * object name is the member name followed by a Qt class suffix. The struct keeps only a reference
 * to the window, so it is valid only while that window lives.
 */
#pragma once

#include "support/widgetlookup.h"
#include "tools/taddform.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

/// The address entry window's widgets, found by the object names the window gives them.
struct AddView
{
    explicit AddView(const Taddform& window) : form(window) {}

    // Declared ahead of every pointer because default member initializers run in declaration
    // order, so each lookup below reads an already bound window.
    const Taddform& form;
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QGroupBox* GroupBox2 = widgetNamed<QGroupBox>(form, "GroupBox2GroupBox");
    QGroupBox* GroupBox3 = widgetNamed<QGroupBox>(form, "GroupBox3GroupBox");
    QLineEdit* DBEdit1 = widgetNamed<QLineEdit>(form, "DBEdit1LineEdit");
    QComboBox* DBComboBox1 = widgetNamed<QComboBox>(form, "DBComboBox1ComboBox");
    QLineEdit* DBEdit2 = widgetNamed<QLineEdit>(form, "DBEdit2LineEdit");
    QLineEdit* DBEdit3 = widgetNamed<QLineEdit>(form, "DBEdit3LineEdit");
    QLineEdit* DBEdit4 = widgetNamed<QLineEdit>(form, "DBEdit4LineEdit");
    QLineEdit* DBEdit5 = widgetNamed<QLineEdit>(form, "DBEdit5LineEdit");
    QLineEdit* DBEdit6 = widgetNamed<QLineEdit>(form, "DBEdit6LineEdit");
    QLineEdit* DBEdit7 = widgetNamed<QLineEdit>(form, "DBEdit7LineEdit");
    QPlainTextEdit* DBMemo1 = widgetNamed<QPlainTextEdit>(form, "DBMemo1PlainTextEdit");
    QLabel* Label11 = widgetNamed<QLabel>(form, "Label11Label");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
};

inline AddView widgets(const Taddform& window)
{
    return AddView(window);
}
