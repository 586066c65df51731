#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class WindowContext;

/// "整库导入": reads a workbook of the whole archive (importing::importArchive) into the
/// installation. The clerk chooses what happens to a person whose 工号 exists and whether only to
/// check; the run's report is shown below.
class TArchiveImportForm : public QDialog
{
    Q_OBJECT

public:
    TArchiveImportForm(WindowContext& context, const QString& path, QWidget* parent);

    /// When `path` is a workbook of the whole archive, asks whether to import it as such and, if
    /// so, opens the dialog on it (window-modal, deleted when closed): true then, and the import
    /// wizard leaves the file to it.
    static bool offerFor(WindowContext& context, const QString& path, QWidget* parent);

    /// "开始导入": runs the import and shows its report.
    void startClick();

private:
    WindowContext& m_context;
    QString m_path;

    // The widgets; tests find them by their object names.
    QLabel* FileLabel = nullptr;
    QRadioButton* SkipRadioButton = nullptr;   ///< "跳过并报告"
    QRadioButton* UpdateRadioButton = nullptr; ///< "用文件中的值更新"
    QCheckBox* CheckOnlyCheckBox = nullptr;    ///< "只检查不导入"
    QPlainTextEdit* ReportPlainTextEdit = nullptr;
    QPushButton* StartPushButton = nullptr;
    QPushButton* ClosePushButton = nullptr;
};
