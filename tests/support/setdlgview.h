/*
 * Finds the code-list editor's list, edit box and three buttons by object name when a view is
 * built, so a missing or doubled name throws at construction.
 */
#pragma once

#include "records/setdlgform.h"
#include "support/widgetlookup.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

/// The code-list editor's widgets, found by the object names the editor gives them.
struct SetDlgView
{
    // `form` is declared first, so it is bound before the members below use it to look up their
    // names.
    explicit SetDlgView(const TSetDlgForm& window) : form(window) {}

    const TSetDlgForm& form;
    QListWidget* ListBox1 = widgetNamed<QListWidget>(form, "ListBox1ListWidget");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
};

inline SetDlgView widgets(const TSetDlgForm& window)
{
    return SetDlgView(window);
}
