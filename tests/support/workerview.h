/*
 * Finds the personnel browser's widgets by object name when a view is built. These are the field
 * and value boxes, the current name and ID, the person grid, the tabs with a person page and notes
 * editor, the save and cancel links, the action buttons, the stamp and two photo labels, and the
 * photo buttons. A missing or doubled name throws at construction, and the pointers are fixed from
 * then on.
 */
#pragma once

#include "dataaware/datagrid.h"
#include "records/tworkerform.h"
#include "support/widgetlookup.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

/// The personnel browser's widgets, found by the object names the window gives them.
struct WorkerView
{
    // `form` is declared before every widget member, so it is bound when their initialisers call
    // widgetNamed.
    explicit WorkerView(const Tworkerform& window) : form(window) {}

    const Tworkerform& form;
    QComboBox* fieldChooser = widgetNamed<QComboBox>(form, "fieldChooserComboBox");
    QComboBox* valueBox = widgetNamed<QComboBox>(form, "valueComboBox");
    QLineEdit* currentName = widgetNamed<QLineEdit>(form, "currentNameLineEdit");
    QLineEdit* currentId = widgetNamed<QLineEdit>(form, "currentIdLineEdit");
    QPushButton* showAllButton = widgetNamed<QPushButton>(form, "showAllPushButton");
    // The object name ends in TableView, but only a DataGrid with that name is found.
    DataGrid* personGrid = widgetNamed<DataGrid>(form, "personGridTableView");
    QTabWidget* pages = widgetNamed<QTabWidget>(form, "PageControl1TabWidget");
    // QWidget matches every widget, so this lookup succeeds only while no other widget of any type
    // carries this name.
    QWidget* personPage = widgetNamed<QWidget>(form, "personPageWidget");
    QPlainTextEdit* notesEdit = widgetNamed<QPlainTextEdit>(form, "notesPlainTextEdit");
    QPushButton* saveLink = widgetNamed<QPushButton>(form, "saveLinkPushButton");
    QPushButton* cancelLink = widgetNamed<QPushButton>(form, "cancelLinkPushButton");
    QPushButton* addButton = widgetNamed<QPushButton>(form, "addPushButton");
    QPushButton* deleteButton = widgetNamed<QPushButton>(form, "deletePushButton");
    QPushButton* statusButton = widgetNamed<QPushButton>(form, "statusPushButton");
    QPushButton* redeployButton = widgetNamed<QPushButton>(form, "redeployPushButton");
    QPushButton* previewButton = widgetNamed<QPushButton>(form, "previewPushButton");
    QPushButton* printButton = widgetNamed<QPushButton>(form, "printPushButton");
    QPushButton* exitButton = widgetNamed<QPushButton>(form, "exitPushButton");
    QLabel* stampLabel = widgetNamed<QLabel>(form, "stampLabel");
    QLabel* filePhoto = widgetNamed<QLabel>(form, "filePhotoLabel");
    QLabel* databasePhoto = widgetNamed<QLabel>(form, "databasePhotoLabel");
    QPushButton* choosePhotoButton = widgetNamed<QPushButton>(form, "choosePhotoPushButton");
    QPushButton* clearPhotoButton = widgetNamed<QPushButton>(form, "clearPhotoPushButton");
};

// Call again for fresh pointers after the window replaces any of these widgets.
inline WorkerView widgets(const Tworkerform& window)
{
    return WorkerView(window);
}
