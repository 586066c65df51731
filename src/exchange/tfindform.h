#pragma once

#include "exchange/findconditions.h"
#include "platform/repaintthrottle.h"

#include <QDialog>

#include <functional>

class DataGrid;
class DropDownCombo;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class WindowContext;

/// A date picker with its tick box: only a ticked picker makes a condition.
class TickedDateEdit : public QWidget
{
    Q_OBJECT

public:
    TickedDateEdit(const QDate& initial, QWidget* parent = nullptr);

    bool isTicked() const;
    void setTicked(bool ticked);
    QDate date() const;
    void setDate(const QDate& date);

    QCheckBox* tick = nullptr;
    QDateEdit* edit = nullptr;
};

/// The small animation of a folder being searched, shown only while a search runs.
class SearchAnimation : public QWidget
{
    Q_OBJECT

public:
    explicit SearchAnimation(QWidget* parent = nullptr);
    /// Shows the animation and paints its first picture at once (the search does not let the
    /// event loop run).
    void start();
    void stop();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer;
    int m_frame = 0;
};

/// The search window "人事档案资料综合查询": 22 condition inputs in three groups, each
/// carrying the left-hand side of its condition in its hint; the search rewrites the `where` of
/// the data module's person query, which the grid, the personnel browser, the printed list and
/// the export's "查询结果" all read. Modeless, created on first use and then only shown and hidden.
/// The rules are searchrules and findconditions; this window binds widgets to them.
class Tfindform : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 720;
    static constexpr int DesignHeight = 640;

    /// A child of the context's owner.
    explicit Tfindform(WindowContext& context);
    ~Tfindform() override;

    /// Shows the window (centred the first time) and brings it to the front.
    void present();

    /// The condition inputs in creation order, which is the order of their terms.
    QList<QWidget*> conditionWidgets() const;
    /// What the inputs hold now, in creation order, for findconditions::conditionText.
    QList<findconditions::Input> conditionInputs() const;

    // The user's actions, as the buttons, menu entries and the grid fire them.
    void search();
    void clearConditions();
    void showAll();
    void help();
    void printResult();
    void exportResult();
    void showStatistics();
    void deleteFound();
    /// A double click on the grid: the personnel browser on the person under the cursor.
    void openPerson();
    /// Drops down "隶属部门": the department picker fills 隶属部门, 二级部门 and 三级部门.
    void pickDepartment();

    /// Shows the personnel browser; the main window sets it (photo mode included). Without it the
    /// context's browser is shown as it is.
    std::function<void()> showBrowser;
    /// The clock of the status bar's repaints during the deletion; tests replace it.
    RepaintThrottle::Clock statusClock;
    /// How often the status bar was repainted by the deletion so far.
    int statusRepaints() const { return m_statusRepaints; }

public slots:
    /// "退出", Esc, "&5.退出" and the close box: hides the window, then closes the person query and
    /// clears its `where`.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets; tests find them by their object names.
    QMenuBar* menuBar = nullptr;
    QAction* searchAction = nullptr;      ///< "&1.按条件查询" Ctrl+F
    QAction* clearAction = nullptr;       ///< "&2.清空查询条件" Ctrl+B
    QAction* showAllAction = nullptr;     ///< "&3.显示所有人员" Ctrl+A
    QAction* helpAction = nullptr;        ///< "&4.帮助" F1
    QAction* closeAction = nullptr;       ///< "&5.退出" Ctrl+Q
    QAction* printAction = nullptr;       ///< "&1.打印查询结果" Ctrl+P
    QAction* exportAction = nullptr;      ///< "&2.查询结果输出" Ctrl+E
    QAction* statisticsAction = nullptr;  ///< "&3.人事资料统计" Ctrl+Y
    QAction* deleteAction = nullptr;      ///< "4.删除查询到的数据" Ctrl+D
    QGroupBox* conditionsGroup = nullptr; ///< "请输入查询条件"
    QGroupBox* deptGroup = nullptr;       ///< "部门信息"
    QGroupBox* personGroup = nullptr;     ///< "个人信息"
    QGroupBox* dateGroup = nullptr;       ///< "日期信息"
    QComboBox* dutyBox = nullptr;
    QComboBox* technicalBox = nullptr;
    QComboBox* isworkerBox = nullptr;
    QComboBox* aboutpayBox = nullptr;
    QLineEdit* nameEdit = nullptr;
    QLineEdit* dept2Edit = nullptr; ///< 三级部门
    QLineEdit* dept1Edit = nullptr; ///< 二级部门
    DropDownCombo* deptBox = nullptr;
    QComboBox* sexBox = nullptr;
    QComboBox* educationBox = nullptr;
    QComboBox* politicalBox = nullptr;
    QLineEdit* ageFromEdit = nullptr;
    QLineEdit* ageToEdit = nullptr;
    QComboBox* ismarryBox = nullptr;
    QLineEdit* nativeEdit = nullptr;
    QComboBox* folkBox = nullptr;
    QLineEdit* schoolEdit = nullptr;
    QLineEdit* subjectEdit = nullptr;
    QLineEdit* cardIdEdit = nullptr;
    TickedDateEdit* date2FromPicker = nullptr;
    TickedDateEdit* date2ToPicker = nullptr;
    TickedDateEdit* birthPicker = nullptr;
    QCheckBox* exactBox = nullptr; ///< "精确匹配"
    QPushButton* searchButton = nullptr;
    QPushButton* clearButton = nullptr;
    QPushButton* printButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* closeButton = nullptr;
    SearchAnimation* animation = nullptr;
    QLabel* resultLabel = nullptr;
    DataGrid* grid = nullptr;
    QStatusBar* statusBar = nullptr;
    QLabel* statusPanel1 = nullptr;
    QLabel* statusPanel2 = nullptr;

    struct Condition
    {
        findconditions::InputKind kind;
        QWidget* widget;
        /// The condition's left-hand side; kept out of the tooltip, which a clerk reads.
        QString hint;
    };

    void createConditions();
    void createConditionInputs();
    void layOutConditions();
    void createMenus();
    void createButtons();
    void createResults();
    void layoutWindow();
    void connectActions();
    QLineEdit* addText(const QString& hint, const QString& name);
    QComboBox* addChoice(const QString& hint, const QString& name, bool codeList);
    TickedDateEdit* addDate(const QString& hint, const QString& name, const QDate& initial);
    /// One step of the found rows after the first screen; the result line shows the count once
    /// every row is read.
    void readResultOn();
    /// Whether the key is one of the menu's shortcuts, which win over a box's own use of it.
    bool isMenuShortcut(const QKeyEvent& key) const;

    WindowContext& m_context;
    QList<Condition> m_conditions;
    QList<QComboBox*> m_codeListBoxes;
    QList<QAction*> m_menuActions;
    bool m_placed = false;
    int m_statusRepaints = 0;
    QTimer* m_resultReader = nullptr;
};
