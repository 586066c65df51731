#pragma once

#include "support/widgetlookup.h"
#include "tools/twakeform.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

/// The reminder dialog's widgets, found by the object names the dialog gives them.
struct WakeView
{
    explicit WakeView(const Twakeform& window) : form(window) {}

    const Twakeform& form;
    QPlainTextEdit* Memo1 = widgetNamed<QPlainTextEdit>(form, "Memo1PlainTextEdit");
    QSpinBox* SpinEdit1 = widgetNamed<QSpinBox>(form, "SpinEdit1SpinBox");      ///< hour
    QSpinBox* SpinEdit2 = widgetNamed<QSpinBox>(form, "SpinEdit2SpinBox");      ///< minute
    QSpinBox* SpinEdit3 = widgetNamed<QSpinBox>(form, "SpinEdit3SpinBox");      ///< second
    QCheckBox* CheckBox1 = widgetNamed<QCheckBox>(form, "CheckBox1CheckBox");   ///< "提醒我"
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton"); ///< "确定"
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton"); ///< "取消"
};

inline WakeView widgets(const Twakeform& window)
{
    return WakeView(window);
}
