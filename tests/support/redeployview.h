/*
 * Gives tests the redeployment dialog's widgets, each found by object name when a RedeployView is
 * built through widgets(). form is declared first because every later member initializer reads it
 * through that reference. The view keeps only that reference, so the dialog must outlive it.
 */
#pragma once

#include "records/tfrmredeploy.h"
#include "support/widgetlookup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

/// The redeployment dialog's widgets, found by the object names the dialog gives them.
struct RedeployView
{
    explicit RedeployView(const TfrmRedeploy& window) : form(window) {}

    const TfrmRedeploy& form;
    QGroupBox* GroupBox1 = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QLabel* Label1 = widgetNamed<QLabel>(form, "Label1Label");
    QLabel* Label2 = widgetNamed<QLabel>(form, "Label2Label");
    QLabel* Label3 = widgetNamed<QLabel>(form, "Label3Label");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    // Looked up as a QPushButton, with its object name ending in PushButton like the other
    // buttons.
    QPushButton* SpeedButton1 = widgetNamed<QPushButton>(form, "SpeedButton1PushButton");
    QLineEdit* Edit2 = widgetNamed<QLineEdit>(form, "Edit2LineEdit");
    QLineEdit* Edit3 = widgetNamed<QLineEdit>(form, "Edit3LineEdit");
    QComboBox* ComboBox1 = widgetNamed<QComboBox>(form, "ComboBox1ComboBox");
    QLineEdit* Edit4 = widgetNamed<QLineEdit>(form, "Edit4LineEdit");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
};

// The overload is picked by the dialog's type, so tests write widgets(dialog) for this window as
// for the others.
inline RedeployView widgets(const TfrmRedeploy& window)
{
    return RedeployView(window);
}
