/*
 * Gives tests pointers to the import window's widgets, each found by object name through
 * widgetNamed when an ImportView is built. Members initialise in declaration order, and every
 * lookup reads form. So form stays declared first, and the window must have created and named its
 * widgets before the view is made. The view holds only a reference, so it must not outlive the
 * window. widgets() is the call tests use, one overload per window type.
 */
#pragma once

#include "exchange/timportform.h"
#include "support/widgetlookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

/// The import wizard's widgets, found by the object names the window gives them.
struct ImportView
{
    // Only binds the reference. The default member initializers below then run the lookups, in the
    // order the fields are declared.
    explicit ImportView(const Timportform& window) : form(window) {}

    // Must stay the first member: a field placed above it would run its lookup through an unbound
    // reference.
    const Timportform& form;
    // Most object names are the field name followed by the Qt class name without its Q prefix, as
    // in Notebook1 and StackedWidget. EncodingLabel, MappingCombo, ExistingCombo and PopupMenu1
    // break that pattern and are looked up exactly as written.
    QStackedWidget* Notebook1 = widgetNamed<QStackedWidget>(form, "Notebook1StackedWidget");
    QLineEdit* FilenameEdit1 = widgetNamed<QLineEdit>(form, "FilenameEdit1LineEdit");
    QToolButton* BrowseButton1 = widgetNamed<QToolButton>(form, "BrowseButton1ToolButton");
    QRadioButton* RadioButton1 = widgetNamed<QRadioButton>(form, "RadioButton1RadioButton");
    QRadioButton* RadioButton2 = widgetNamed<QRadioButton>(form, "RadioButton2RadioButton");
    QRadioButton* RadioButton3 = widgetNamed<QRadioButton>(form, "RadioButton3RadioButton");
    QRadioButton* RadioButton4 = widgetNamed<QRadioButton>(form, "RadioButton4RadioButton");
    QRadioButton* RadioButton5 = widgetNamed<QRadioButton>(form, "RadioButton5RadioButton");
    QLineEdit* Edit1 = widgetNamed<QLineEdit>(form, "Edit1LineEdit");
    QPushButton* Button1 = widgetNamed<QPushButton>(form, "Button1PushButton");
    QGroupBox* GroupBox3 = widgetNamed<QGroupBox>(form, "GroupBox3GroupBox");
    QPlainTextEdit* Memo1 = widgetNamed<QPlainTextEdit>(form, "Memo1PlainTextEdit");
    QLabel* EncodingLabel = widgetNamed<QLabel>(form, "EncodingLabel");
    QPushButton* Button2 = widgetNamed<QPushButton>(form, "Button2PushButton");
    QPushButton* Button3 = widgetNamed<QPushButton>(form, "Button3PushButton");
    QPushButton* Button4 = widgetNamed<QPushButton>(form, "Button4PushButton");
    QPushButton* SaveMappingButton = widgetNamed<QPushButton>(form, "SaveMappingButtonPushButton");
    QComboBox* MappingCombo = widgetNamed<QComboBox>(form, "MappingComboBox");
    QComboBox* ExistingCombo = widgetNamed<QComboBox>(form, "ExistingComboBox");
    QTableView* ListView1 = widgetNamed<QTableView>(form, "ListView1TableView");
    QMenu* PopupMenu1 = widgetNamed<QMenu>(form, "PopupMenu1");
    QPlainTextEdit* Memo2 = widgetNamed<QPlainTextEdit>(form, "Memo2PlainTextEdit");
    QPushButton* SaveReportButton = widgetNamed<QPushButton>(form, "SaveReportButtonPushButton");
    QCheckBox* CheckBox1 = widgetNamed<QCheckBox>(form, "CheckBox1CheckBox");
    QCheckBox* CheckBox2 = widgetNamed<QCheckBox>(form, "CheckBox2CheckBox");
    QCheckBox* CheckBox3 = widgetNamed<QCheckBox>(form, "CheckBox3CheckBox");
    QPushButton* BitBtn1 = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* BitBtn2 = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* BitBtn3 = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
    QPushButton* BitBtn4 = widgetNamed<QPushButton>(form, "BitBtn4PushButton");
    /// The eight panels of the status bar.
    QList<QLabel*> StatusPanels = statusPanels(form);

private:
    // Builds the names StatusPanel1 to StatusPanel8 and looks each one up, so index 0 is
    // StatusPanel1 and index 7 is StatusPanel8.
    static QList<QLabel*> statusPanels(const QObject& window)
    {
        QList<QLabel*> panels;
        for (int i = 1; i <= 8; ++i) {
            // The temporary QByteArray from toLatin1 lives to the end of the full expression, so
            // the char pointer stays valid for the whole lookup call.
            panels << widgetNamed<QLabel>(window, QStringLiteral("StatusPanel%1").arg(i).toLatin1().constData());
        }
        return panels;
    }
};

// The returned view refers to window, so it must not be kept after window is destroyed.
inline ImportView widgets(const Timportform& window)
{
    return ImportView(window);
}
