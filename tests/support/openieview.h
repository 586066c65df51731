#pragma once

#include "support/widgetlookup.h"
#include "tools/topenieform.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

/// The address dialog's widgets, found by the object names the dialog gives them.
struct OpenieView
{
    explicit OpenieView(const Topenieform& window) : form(window) {}

    const Topenieform& form;
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    QLabel* Label1 = widgetNamed<QLabel>(form, "Label1Label");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton"); ///< "确定"
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton"); ///< "取消"
};

inline OpenieView widgets(const Topenieform& window)
{
    return OpenieView(window);
}
