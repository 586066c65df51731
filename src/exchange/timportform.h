#pragma once

#include "exchange/importfile.h"
#include "exchange/importmapping.h"
#include "exchange/importrun.h"

#include <QDialog>

class ImportLineModel;
class QCheckBox;
class QComboBox;
class QTimer;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableView;
class QToolButton;
class WindowContext;

/// The import wizard "Roster 数据导入向导": the file and its separator with a preview (page 1), the
/// line list whose column headings take the person fields and whose ticks choose the rows (page 2),
/// and the run with its report and status panels (page 3). Created at start-up and then only shown
/// and hidden: closing keeps the page, the file, the list, the headings, the options and the report.
/// The run itself is importing::runImport, which roster-cli import runs too.
class Timportform : public QDialog
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 660;
    static constexpr int DesignHeight = 483;
    static constexpr int ColumnWidth = 80;

    /// A child of the context's owner.
    explicit Timportform(WindowContext& context);
    ~Timportform() override;

    /// Shows the wizard: the person table opened when it is closed, two empty lines appended to the
    /// report and the menu's fields offered as the column headings leave them. A table that cannot
    /// be opened throws after the window is shown, with the report and the mask unchanged.
    void present();
    /// A login: a guest, whom the menu refuses the wizard, does not keep it open either.
    void sessionChanged();

    /// The page shown, 0 to 2.
    int page() const;
    const importing::LineList& lines() const { return m_lines; }
    const importing::ColumnMap& columns() const { return m_columns; }
    /// The separator the choices give now.
    QChar separator() const;

    /// The browse button: the chosen file's preview (an unreadable one throws).
    void BrowseButton1Click();
    /// Leaving the file box with a name: its preview, or "该文件不存在或者不能打开，请重新选择！".
    void FilenameEdit1Exit();
    void BitBtn1Click();
    void BitBtn2Click();
    /// The run; "数据导入" stays disabled while it goes on.
    void BitBtn3Click();
    /// A click on a column heading: the field menu for that column (not for "序号").
    void ListView1ColumnClick(int column);
    /// Remembers the column the menu's next choice is for and shows only the entries it offers;
    /// false for "序号".
    bool prepareFieldMenu(int column);
    /// The field menu's choice for the column clicked last.
    void chooseField(int tag);
    /// Opens the help page, or "帮助文件不存在!".
    void showHelp();
    /// Saves the report as a text file the user names.
    void SaveReportButtonClick();
    /// Saves the headings under the name in the mapping box.
    void SaveMappingButtonClick();
    /// Assigns the columns as the mapping of that name was saved.
    void applySavedMapping(const QString& name);
    /// Whether the line list and the preview's count have read the whole file.
    bool readingDone() const;

protected:
    void done(int result) override;

private:
    /// Where the browse button's chooser opens.
    QString sourceFolder() const;

    // The widgets; tests find them by their object names.
    QStackedWidget* Notebook1 = nullptr;
    QLineEdit* FilenameEdit1 = nullptr;       ///< 文件名
    QToolButton* BrowseButton1 = nullptr;     ///< the file box's browse button
    QRadioButton* RadioButton1 = nullptr;     ///< 逗号
    QRadioButton* RadioButton2 = nullptr;     ///< 分号
    QRadioButton* RadioButton3 = nullptr;     ///< 空格
    QRadioButton* RadioButton4 = nullptr;     ///< Tab 键
    QRadioButton* RadioButton5 = nullptr;     ///< 其他
    QLineEdit* Edit1 = nullptr;               ///< the one-character box of 其他
    QPushButton* Button1 = nullptr;           ///< 数据导入帮助
    QGroupBox* GroupBox3 = nullptr;           ///< 文件预览
    QPlainTextEdit* Memo1 = nullptr;          ///< the preview
    QLabel* EncodingLabel = nullptr;          ///< the file's encoding, beside the preview
    QPushButton* Button2 = nullptr;           ///< 全选
    QPushButton* Button3 = nullptr;           ///< 全不选
    QPushButton* Button4 = nullptr;           ///< 字段指定帮助
    QPushButton* SaveMappingButton = nullptr; ///< 保存映射
    QComboBox* MappingCombo = nullptr;        ///< the saved mappings, and the name to save under
    QComboBox* ExistingCombo = nullptr;       ///< 工号已存在时: 跳过并报告 or 用文件中的值更新
    QTableView* ListView1 = nullptr;          ///< the line list
    QMenu* PopupMenu1 = nullptr;              ///< the field menu
    QPlainTextEdit* Memo2 = nullptr;          ///< 数据导入报告
    QPushButton* SaveReportButton = nullptr;  ///< 保存报告
    QList<QLabel*> StatusPanels;              ///< the eight panels of the status bar
    QCheckBox* CheckBox1 = nullptr;           ///< 数据导入前在本目录下备份当前数据库
    QCheckBox* CheckBox2 = nullptr;           ///< 数据导入时删除数据库中原有所有的纪录
    QCheckBox* CheckBox3 = nullptr;           ///< 只检查不导入
    QPushButton* BitBtn1 = nullptr;           ///< 上一步
    QPushButton* BitBtn2 = nullptr;           ///< 下一步
    QPushButton* BitBtn3 = nullptr;           ///< 数据导入
    QPushButton* BitBtn4 = nullptr;           ///< 退出

    void createFilePage();
    void createFieldPage();
    void createReportPage();
    void createOptionsAndButtons();
    void connectWidgets();
    QWidget* addPage(const QString& step, const QString& task);
    void showPage(int page);
    void loadPreview(const QString& fileName);
    /// Offers a whole-archive workbook to the archive import, once for each name however it was
    /// given (chosen or typed); whether the clerk took the offer.
    bool offerArchiveImport(const QString& fileName);
    void parseFile();
    /// The reader's turn: the preview's rows counted on and the line list read on, a portion each.
    void readOn();
    void countOn();
    void reloadMappingNames();
    void appendReport(const QStringList& lines);
    void showProgress(const importing::Progress& progress);

    friend class ImportRunView;

    WindowContext& m_context;
    importing::LineList m_lines;
    importing::ColumnMap m_columns;
    ImportLineModel* m_model = nullptr;
    QTimer* m_reader = nullptr;                      ///< reads the rest of the file while the wizard waits for the user
    std::unique_ptr<importing::RowSource> m_counted; ///< the preview's file, its rows counted
    int m_countedRows = 0;
    QString m_kindText;
    QString m_archiveOffered; ///< the last name offered to the archive import
    int m_menuColumn = 0;
    bool m_placed = false;
};
