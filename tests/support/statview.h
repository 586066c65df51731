/*
 * Gathers the statistics window's toolbar and its three actions, list, splitter, tabs, table,
 * chart buttons and status label by object name, each looked up once when a view is built.
 */
#pragma once

#include "exchange/tfrmstat.h"
#include "support/widgetlookup.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>

/// The statistics window's widgets, found by the object names the window gives them.
struct StatView
{
    // `form` is declared first, so it is bound before any lookup below runs.
    explicit StatView(const TfrmStat& window) : form(window) {}

    const TfrmStat& form;
    QToolBar* ToolBar1 = widgetNamed<QToolBar>(form, "ToolBar1");
    // Actions are found the same way as widgets, because findChildren searches every QObject
    // descendant of the window.
    QAction* ToolButton1 = widgetNamed<QAction>(form, "ToolButton1Action"); ///< "统计"
    QAction* ToolButton2 = widgetNamed<QAction>(form, "ToolButton2Action"); ///< "保存结果"
    QAction* ToolButton3 = widgetNamed<QAction>(form, "ToolButton3Action"); ///< "关闭"
    QListWidget* ListBox1 = widgetNamed<QListWidget>(form, "ListBox1");
    QSplitter* Splitter1 = widgetNamed<QSplitter>(form, "Splitter1");
    QTabWidget* PageControl1 = widgetNamed<QTabWidget>(form, "PageControl1");
    QTableView* DBGridEh1 = widgetNamed<QTableView>(form, "DBGridEh1");
    QPushButton* PieButton = widgetNamed<QPushButton>(form, "PieButton");
    QPushButton* SaveChartButton = widgetNamed<QPushButton>(form, "SaveChartButton");
    QLabel* StatusPanel = widgetNamed<QLabel>(form, "StatusBar1Panel");
};

// Call again after the window rebuilds its widgets, since a view keeps the pointers it found.
inline StatView widgets(const TfrmStat& window)
{
    return StatView(window);
}
