/*
 * A dialog that imports a whole-archive workbook. offerFor creates it only when the file is such a
 * workbook and the clerk agrees. It is heap-allocated, shown window-modal and deleted when closed,
 * and offerFor returns right after showing it. startClick turns the skip or update choice and the
 * check-only box into `ArchiveOptions`, runs `importing::importArchive` on the data module and
 * shows the report lines.
 */
#include "exchange/tarchiveimportform.h"

#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "exchange/archiveimport.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TArchiveImportForm::TArchiveImportForm(WindowContext& context, const QString& path, QWidget* parent)
    : QDialog(parent), m_context(context), m_path(path)
{
    setObjectName(QStringLiteral("archiveimportform"));
    setWindowTitle(QStringLiteral("整库导入"));
    resize(560, 420);

    // The path is shown with the platform's native separators.
    FileLabel = new QLabel(QStringLiteral("工作簿：") + QDir::toNativeSeparators(path), this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setWordWrap(true);

    auto* existing = new QGroupBox(QStringLiteral("工号已存在时"), this);
    existing->setObjectName(QStringLiteral("ExistingGroupBox"));
    SkipRadioButton = new QRadioButton(QStringLiteral("跳过并报告"), existing);
    SkipRadioButton->setObjectName(QStringLiteral("SkipRadioButton"));
    // Both radio buttons share the group box as parent, so they exclude each other; skipping is
    // the default.
    SkipRadioButton->setChecked(true);
    UpdateRadioButton = new QRadioButton(QStringLiteral("用文件中的值更新"), existing);
    UpdateRadioButton->setObjectName(QStringLiteral("UpdateRadioButton"));
    auto* choices = new QHBoxLayout(existing);
    choices->addWidget(SkipRadioButton);
    choices->addWidget(UpdateRadioButton);
    choices->addStretch();

    CheckOnlyCheckBox = new QCheckBox(QStringLiteral("只检查不导入"), this);
    CheckOnlyCheckBox->setObjectName(QStringLiteral("CheckOnlyCheckBox"));

    ReportPlainTextEdit = new QPlainTextEdit(this);
    ReportPlainTextEdit->setObjectName(QStringLiteral("ReportPlainTextEdit"));
    ReportPlainTextEdit->setReadOnly(true);

    StartPushButton = new QPushButton(QStringLiteral("开始导入"), this);
    StartPushButton->setObjectName(QStringLiteral("StartPushButton"));
    // Neither button becomes the dialog's default, so pressing Enter clicks neither.
    StartPushButton->setAutoDefault(false);
    ClosePushButton = new QPushButton(QStringLiteral("关闭"), this);
    ClosePushButton->setObjectName(QStringLiteral("ClosePushButton"));
    ClosePushButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(StartPushButton);
    buttons->addWidget(ClosePushButton);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FileLabel);
    layout->addWidget(existing);
    layout->addWidget(CheckOnlyCheckBox);
    // Stretch factor 1 gives the report all the extra height when the dialog grows.
    layout->addWidget(ReportPlainTextEdit, 1);
    layout->addLayout(buttons);

    connect(StartPushButton, &QPushButton::clicked, this,
            guarded(m_context.ui(), this, &TArchiveImportForm::startClick));
    connect(ClosePushButton, &QPushButton::clicked, this, &TArchiveImportForm::reject);
}

bool TArchiveImportForm::offerFor(WindowContext& context, const QString& path, QWidget* parent)
{
    // Short-circuit: the question is asked only for a whole-archive workbook, and on false the
    // caller keeps the file.
    if (!importing::isArchiveWorkbook(path) ||
        !context.ui().AskYesNo(QStringLiteral("该工作簿含有“人员”工作表，是整库导出的工作簿。\n"
                                              "是否整库导入（人员及各项明细）？"))) {
        return false;
    }
    auto* form = new TArchiveImportForm(context, path, parent);
    // `open()` returns at once, so the dialog must own its lifetime; WA_DeleteOnClose frees it
    // when it closes.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->open();
    return true;
}

void TArchiveImportForm::startClick()
{
    importing::ArchiveOptions options;
    options.existing =
        UpdateRadioButton->isChecked() ? importing::ExistingPerson::Update : importing::ExistingPerson::Skip;
    options.dryRun = CheckOnlyCheckBox->isChecked();
    // Cleared first, so a run that throws leaves no earlier report behind.
    ReportPlainTextEdit->clear();
    const importing::ArchiveResult result =
        importing::importArchive(m_context.dm(), m_path, options, m_context.dm().now());
    // The report replaces the box's text, one line per entry.
    ReportPlainTextEdit->setPlainText(result.report.join(u'\n'));
}
