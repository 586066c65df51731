/*
 * Collects the search window's menu actions, condition fields, buttons, animation, result grid and
 * status panels as typed pointers, filled when the struct is built by widgetNamed from the window
 * and an object name. Unlike the other views, its members carry role names such as searchButton
 * and exactBox, while the strings keep the window's own object names. The strings are therefore
 * what must follow a rename in the window. Only a reference to the window is held, so a FindView
 * is valid only while that window lives.
 */
#pragma once

#include "dataaware/datagrid.h"
#include "exchange/tfindform.h"
#include "support/widgetlookup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

/// The search window's widgets, found by the object names the window gives them.
struct FindView
{
    explicit FindView(const Tfindform& window) : form(window) {}

    // Declared before every lookup, since default member initializers run in declaration order and
    // each of them reads this reference.
    const Tfindform& form;
    QMenuBar* menuBar = widgetNamed<QMenuBar>(form, "MainMenu1MenuBar");
    // The actions go through the same widgetNamed call as the widgets, by plain object names with
    // no class suffix.
    QAction* searchAction = widgetNamed<QAction>(form, "searchAction");
    QAction* clearAction = widgetNamed<QAction>(form, "clearAction");
    QAction* showAllAction = widgetNamed<QAction>(form, "showAllAction");
    QAction* helpAction = widgetNamed<QAction>(form, "helpAction");
    QAction* closeAction = widgetNamed<QAction>(form, "closeAction");
    QAction* printAction = widgetNamed<QAction>(form, "printAction");
    QAction* exportAction = widgetNamed<QAction>(form, "exportAction");
    QAction* statisticsAction = widgetNamed<QAction>(form, "statisticsAction");
    QAction* deleteAction = widgetNamed<QAction>(form, "deleteAction");
    // The conditions box is the window's GroupBox1, while the three group boxes after it are found
    // by role names instead.
    QGroupBox* conditionsGroup = widgetNamed<QGroupBox>(form, "GroupBox1GroupBox");
    QGroupBox* deptGroup = widgetNamed<QGroupBox>(form, "deptGroupBox");
    QGroupBox* personGroup = widgetNamed<QGroupBox>(form, "personGroupBox");
    QGroupBox* dateGroup = widgetNamed<QGroupBox>(form, "dateGroupBox");
    QComboBox* dutyBox = widgetNamed<QComboBox>(form, "dutyComboBox");
    QComboBox* technicalBox = widgetNamed<QComboBox>(form, "technicalComboBox");
    QComboBox* isworkerBox = widgetNamed<QComboBox>(form, "isworkerComboBox");
    QComboBox* aboutpayBox = widgetNamed<QComboBox>(form, "aboutpayComboBox");
    QLineEdit* nameEdit = widgetNamed<QLineEdit>(form, "nameLineEdit");
    QLineEdit* dept2Edit = widgetNamed<QLineEdit>(form, "dept2LineEdit");
    QLineEdit* dept1Edit = widgetNamed<QLineEdit>(form, "dept1LineEdit");
    QComboBox* deptBox = widgetNamed<QComboBox>(form, "deptComboBox");
    QComboBox* sexBox = widgetNamed<QComboBox>(form, "sexComboBox");
    QComboBox* educationBox = widgetNamed<QComboBox>(form, "educationComboBox");
    QComboBox* politicalBox = widgetNamed<QComboBox>(form, "politicalComboBox");
    QLineEdit* ageFromEdit = widgetNamed<QLineEdit>(form, "ageFromLineEdit");
    QLineEdit* ageToEdit = widgetNamed<QLineEdit>(form, "ageToLineEdit");
    QComboBox* ismarryBox = widgetNamed<QComboBox>(form, "ismarryComboBox");
    QLineEdit* nativeEdit = widgetNamed<QLineEdit>(form, "nativeLineEdit");
    QComboBox* folkBox = widgetNamed<QComboBox>(form, "folkComboBox");
    QLineEdit* schoolEdit = widgetNamed<QLineEdit>(form, "schoolLineEdit");
    QLineEdit* subjectEdit = widgetNamed<QLineEdit>(form, "subjectLineEdit");
    QLineEdit* cardIdEdit = widgetNamed<QLineEdit>(form, "cardIdLineEdit");
    // The date fields are TickedDateEdit widgets whose object names carry no class suffix, so they
    // are looked up as date2FromPicker, date2ToPicker and birthPicker exactly.
    TickedDateEdit* date2FromPicker = widgetNamed<TickedDateEdit>(form, "date2FromPicker");
    TickedDateEdit* date2ToPicker = widgetNamed<TickedDateEdit>(form, "date2ToPicker");
    TickedDateEdit* birthPicker = widgetNamed<TickedDateEdit>(form, "birthPicker");
    // exactBox is the window's CheckBox1.
    QCheckBox* exactBox = widgetNamed<QCheckBox>(form, "CheckBox1CheckBox");
    // Object names BitBtn1 to BitBtn5 map, in order, onto searchButton, clearButton, printButton,
    // exportButton and closeButton.
    QPushButton* searchButton = widgetNamed<QPushButton>(form, "BitBtn1PushButton");
    QPushButton* clearButton = widgetNamed<QPushButton>(form, "BitBtn2PushButton");
    QPushButton* printButton = widgetNamed<QPushButton>(form, "BitBtn3PushButton");
    QPushButton* exportButton = widgetNamed<QPushButton>(form, "BitBtn4PushButton");
    QPushButton* closeButton = widgetNamed<QPushButton>(form, "BitBtn5PushButton");
    // The animation's object name is Animate1, with no class suffix.
    SearchAnimation* animation = widgetNamed<SearchAnimation>(form, "Animate1");
    QLabel* resultLabel = widgetNamed<QLabel>(form, "Label1Label");
    DataGrid* grid = widgetNamed<DataGrid>(form, "DBGrid1DataGrid");
    QStatusBar* statusBar = widgetNamed<QStatusBar>(form, "StatusBar1StatusBar");
    // The status bar's two panels are looked up as QLabel children of the window by their own
    // names, apart from the statusBar pointer.
    QLabel* statusPanel1 = widgetNamed<QLabel>(form, "StatusPanel1Label");
    QLabel* statusPanel2 = widgetNamed<QLabel>(form, "StatusPanel2Label");
};

inline FindView widgets(const Tfindform& window)
{
    return FindView(window);
}
