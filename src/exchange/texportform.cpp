/*
 * A non-modal export wizard with a painted strip on the left and three stacked pages. The pages
 * choose the document kind, the fields from the settings' export list, and the persons (all, or
 * the search result). showPage keeps the Back, Next and Output buttons in step with the current
 * page and with the whole-archive choice. BitBtn3Click builds an `exporting::Request` from the
 * pages, or writes the whole archive instead. Both paths show progress only after a second and
 * finish in offerExportedFile, where the clerk can open the file or its folder. openWith presets
 * the person source before the reused window is shown again.
 */
#include "exchange/texportform.h"

#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "exchange/archiveexport.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/paths.h"
#include "platform/screencentre.h"
#include "platform/windowmemory.h"
#include "platform/workprogress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>

#include <memory>

namespace {

// PageLeft = 140 + 10 = 150; PageWidth is what DesignWidth leaves after that and an 8-pixel right
// margin.
constexpr int StripWidth = 140;
// Milliseconds an export must run before its progress window is created.
constexpr qint64 ShowProgressAfterMs = 1000;
constexpr int PageLeft = StripWidth + 10;
constexpr int PageWidth = Texportform::DesignWidth - PageLeft - 8;
constexpr int PageHeight = 262;

/// A document picture beside an output choice: a page with a folded corner and its letter.
QPixmap documentPicture(const QColor& colour, const QString& letter)
{
    // A transparent background keeps everything outside the drawn page showing the dialog behind
    // it.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(6, 2);
    // Going from (21,2) to (27,8) cuts the top-right corner diagonally, which draws the fold.
    page.lineTo(21, 2);
    page.lineTo(27, 8);
    page.lineTo(27, 30);
    page.lineTo(6, 30);
    page.closeSubpath();
    painter.setPen(QPen(colour.darker(130), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.setBrush(colour);
    // The coloured badge sticks out past the page's left edge (x 2 against 6); it is drawn after
    // the page so it sits on top.
    painter.drawRoundedRect(QRectF(2, 11, 19, 15), 2, 2);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(2, 11, 19, 15), Qt::AlignCenter, letter);
    return picture;
}

/// The strip on the wizard's left: a blue gradient with a stack of pages going out.
QPixmap stripPicture(const QSize& size)
{
    // The pixmap is not filled first because the gradient's fillRect covers all of it.
    QPixmap picture(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1E, 0x4E, 0x8C));
    sky.setColorAt(1, QColor(0x8F, 0xB8, 0xE8));
    painter.fillRect(picture.rect(), sky);
    for (int i = 0; i < 3; ++i) {
        // Each sheet sits 14 right and 18 down from the one before; sheet 2 is at (56, 96), and
        // its alpha of 250 against 200 for sheet 0 makes the later, overlapping sheets more
        // opaque.
        const QRectF sheet(28 + i * 14, 60 + i * 18, 60, 78);
        painter.setPen(QPen(QColor(0x1E, 0x4E, 0x8C), 1));
        painter.setBrush(QColor(255, 255, 255, 200 + i * 25));
        painter.drawRect(sheet);
        painter.setPen(QColor(0x8F, 0xB8, 0xE8));
        for (int line = 0; line < 5; ++line) {
            const qreal y = sheet.top() + 14 + line * 12;
            painter.drawLine(QPointF(sheet.left() + 8, y), QPointF(sheet.right() - 8, y));
        }
    }
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(18);
    painter.setFont(font);
    // The caption band is 30 high and starts 70 above the bottom of the strip.
    painter.drawText(QRectF(0, size.height() - 70, size.width(), 30), Qt::AlignCenter, QStringLiteral("数据输出"));
    return picture;
}

QRadioButton* choice(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(name);
    return button;
}

QPushButton* button(const QString& text, const QString& name, QWidget* parent)
{
    auto* result = new QPushButton(text, parent);
    result->setObjectName(name);
    // No button becomes the default, so Enter clicks none of them.
    result->setAutoDefault(false);
    return result;
}

} // namespace

Texportform::Texportform(WindowContext& context) : QDialog(context.owner()), m_context(context)
{
    setObjectName(QStringLiteral("exportform"));
    setWindowTitle(QStringLiteral("数据库输出"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Non-modal, so the main window stays usable while the wizard is open.
    setModal(false);
    setFixedSize(DesignWidth, DesignHeight);
    windowmemory::keepPlace(*this, QStringLiteral("export"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1Label"));
    Image1->setGeometry(8, 8, StripWidth - 8, PageHeight);
    // The strip is painted after setGeometry, so its pixmap matches the label's size of
    // (StripWidth − 8) by PageHeight.
    Image1->setPixmap(stripPicture(Image1->size()));

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1StackedWidget"));
    Notebook1->setGeometry(PageLeft, 8, PageWidth, PageHeight);
    // Pages are added in this order, so indexes 0, 1 and 2 are kind, fields and persons; the
    // buttons must exist before showPage, which enables them.
    createKindPage();
    createFieldPage();
    createPersonPage();
    createButtons();
    showPage(0);
}

/// Page 1: the kind of document.
void Texportform::createKindPage()
{
    GroupBox1 = new QGroupBox(QStringLiteral("第一步：请选择要输出的类型"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1GroupBox"));
    QWidget* first = choicePage(GroupBox1, QStringLiteral("选择完后请点击“下一步“按钮继续本向导"));
    // The welcome label sits above the group box, which choicePage placed at y 34.
    Label1 = new QLabel(QStringLiteral("欢迎使用roster数据输出向导"), first);
    Label1->setObjectName(QStringLiteral("Label1Label"));
    QFont welcome = Label1->font();
    welcome.setBold(true);
    welcome.setPointSize(welcome.pointSize() + 2);
    Label1->setFont(welcome);
    Label1->setGeometry(0, 0, PageWidth, 28);
    RadioButton1 = choice(QStringLiteral("Word文档格式"), QStringLiteral("RadioButton1RadioButton"), GroupBox1);
    RadioButton2 = choice(QStringLiteral("Excel电子表格格式"), QStringLiteral("RadioButton2RadioButton"), GroupBox1);
    RadioButton3 = choice(QStringLiteral("Web页格式"), QStringLiteral("RadioButton3RadioButton"), GroupBox1);
    ArchiveRadioButton =
        choice(QStringLiteral("整库数据（Excel工作簿，含各项明细）"), QStringLiteral("ArchiveRadioButton"), GroupBox1);
    const QList<QPair<QRadioButton*, QPixmap>> kinds = {
        {RadioButton1, documentPicture(QColor(0x2B, 0x57, 0x9A), QStringLiteral("W"))},
        {RadioButton2, documentPicture(QColor(0x21, 0x73, 0x46), QStringLiteral("X"))},
        {RadioButton3, documentPicture(QColor(0xE0, 0x6C, 0x1A), QStringLiteral("e"))},
        {ArchiveRadioButton, documentPicture(QColor(0x21, 0x73, 0x46), QStringLiteral("X"))}};
    // Picture i goes at y 24 + 42·i and its radio button at 30 + 42·i, 6 lower to centre the
    // 20-high button on the 32-high picture; the pictures are named Image2Label to Image5Label.
    for (int i = 0; i < kinds.size(); ++i) {
        auto* picture = new QLabel(GroupBox1);
        picture->setObjectName(QStringLiteral("Image%1Label").arg(i + 2));
        picture->setPixmap(kinds[i].second);
        picture->setGeometry(24, 24 + i * 42, 32, 32);
        kinds[i].first->setGeometry(68, 30 + i * 42, PageWidth - 90, 20);
    }
    RadioButton1->setChecked(true);
    // The whole archive has no fields or persons to choose: it is written from this page.
    connect(ArchiveRadioButton, &QRadioButton::toggled, this, [this] { showPage(page()); });
}

/// Page 2: the fields, as section export lists them, none ticked.
void Texportform::createFieldPage()
{
    GroupBox2 = new QGroupBox(QStringLiteral("第二步：请选择要输出的字段"));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2GroupBox"));
    choicePage(GroupBox2, QStringLiteral("选择完后请点击“下一步“按钮继续本向导"));
    CheckListBox1 = new QListWidget(GroupBox2);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1ListWidget"));
    // This relies on choicePage having already set the group box's geometry; before that its size
    // would not be the page's.
    CheckListBox1->setGeometry(10, 22, GroupBox2->width() - 20, GroupBox2->height() - 32);
    // Three columns, read like the list: left to right, then the next line; a longer list scrolls.
    CheckListBox1->setFlow(QListView::LeftToRight);
    CheckListBox1->setWrapping(true);
    CheckListBox1->setResizeMode(QListView::Adjust);
    // Each cell is a third of the width after 24 pixels are left for the always-shown vertical
    // scroll bar.
    CheckListBox1->setGridSize(QSize((CheckListBox1->width() - 24) / 3, 20));
    CheckListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckListBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    for (const exporting::ExportField& field : exporting::readFieldList(paths::sysinifile())) {
        auto* item = new QListWidgetItem(field.caption, CheckListBox1);
        // Not user-checkable for the view: a click anywhere on the item ticks it, once. A view that
        // toggled a click on the box by itself would have the click handler toggle it back.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
    // `currentItem` may be null, for example on an empty list, so a null item is ignored.
    const auto toggle = [](QListWidgetItem* item) {
        if (item != nullptr) {
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        }
    };
    connect(CheckListBox1, &QListWidget::itemClicked, this, toggle);
    // WidgetShortcut fires only while the list itself has focus.
    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), CheckListBox1, nullptr, nullptr, Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this, toggle] { toggle(CheckListBox1->currentItem()); });
}

/// Page 3: the persons, and the notes.
void Texportform::createPersonPage()
{
    GroupBox3 = new QGroupBox(QStringLiteral("第三步：开始输出"));
    GroupBox3->setObjectName(QStringLiteral("GroupBox3GroupBox"));
    // With no note the group box takes the full PageHeight − 34 = 228 pixels.
    choicePage(GroupBox3, QString());
    RadioButton4 = choice(QStringLiteral("全库数据"), QStringLiteral("RadioButton4RadioButton"), GroupBox3);
    RadioButton4->setGeometry(20, 26, 120, 20);
    RadioButton5 = choice(QStringLiteral("查询结果"), QStringLiteral("RadioButton5RadioButton"), GroupBox3);
    RadioButton5->setGeometry(160, 26, 120, 20);
    RadioButton4->setChecked(true);
    Memo1 = new QPlainTextEdit(GroupBox3);
    Memo1->setObjectName(QStringLiteral("Memo1PlainTextEdit"));
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Sized from the group box geometry that choicePage has just set.
    Memo1->setGeometry(20, 56, GroupBox3->width() - 40, GroupBox3->height() - 66);
    Memo1->setPlainText(QStringList{QStringLiteral("注意事项:"), QString(),
                                    QStringLiteral("如果是数据输出到Word或者Excel格式请先检查"), QString(),
                                    QStringLiteral("一下你系统中是否装有Microsoft Office系列"), QString(),
                                    QStringLiteral("软件，如果有，请点击\"数据输出\"按钮，输出数据。")}
                            .join(u'\n'));
}

void Texportform::createButtons()
{
    // Buttons are 75 wide and 83 apart, leaving 8-pixel gaps, along a row 36 above the bottom.
    const int buttonTop = DesignHeight - 36;
    BitBtn1 = button(QStringLiteral("上一步"), QStringLiteral("BitBtn1PushButton"), this);
    BitBtn1->setGeometry(PageLeft, buttonTop, 75, 26);
    BitBtn2 = button(QStringLiteral("下一步"), QStringLiteral("BitBtn2PushButton"), this);
    BitBtn2->setGeometry(PageLeft + 83, buttonTop, 75, 26);
    BitBtn3 = button(QStringLiteral("数据输出"), QStringLiteral("BitBtn3PushButton"), this);
    BitBtn3->setGeometry(PageLeft + 166, buttonTop, 75, 26);
    BitBtn4 = button(QStringLiteral("取消"), QStringLiteral("BitBtn4PushButton"), this);
    BitBtn4->setGeometry(PageLeft + 249, buttonTop, 75, 26);

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Texportform::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Texportform::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(m_context.ui(), this, &Texportform::BitBtn3Click));
    // The cancel button: Esc does the same (QDialog::reject); both only hide the wizard.
    connect(BitBtn4, &QPushButton::clicked, this, &Texportform::reject);
}

QWidget* Texportform::choicePage(QGroupBox* group, const QString& note)
{
    // The page widget has no parent until `addWidget` reparents it into the stack.
    auto* page = new QWidget;
    group->setParent(page);
    // With a note the group box is 262 − 34 − 24 = 204 high and the note sits at y 238.
    const int noteHeight = note.isEmpty() ? 0 : 24;
    group->setGeometry(0, 34, PageWidth, PageHeight - 34 - noteHeight);
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, page);
        // For example "GroupBox1GroupBoxNote".
        label->setObjectName(group->objectName() + QStringLiteral("Note"));
        label->setGeometry(0, PageHeight - noteHeight, PageWidth, noteHeight);
    }
    Notebook1->addWidget(page);
    return page;
}

void Texportform::showPage(int page)
{
    Notebook1->setCurrentIndex(page);
    const int last = Notebook1->count() - 1;
    BitBtn1->setEnabled(page > 0);
    // The archive choice counts only on page 0. There, with it checked, Next is disabled and
    // Output is enabled. On page 0 without it, only Next is enabled. On page 2, Back and Output
    // are enabled.
    const bool archive = page == 0 && wholeArchive();
    BitBtn2->setEnabled(page < last && !archive);
    BitBtn3->setEnabled(page == last || archive);
}

int Texportform::page() const
{
    return Notebook1->currentIndex();
}

void Texportform::BitBtn1Click()
{
    // Clamped at the first page, and BitBtn2Click at the last one.
    showPage(std::max(0, page() - 1));
}

void Texportform::BitBtn2Click()
{
    showPage(std::min(Notebook1->count() - 1, page() + 1));
}

void Texportform::openWith(exporting::Source source)
{
    (source == exporting::Source::FoundPersons ? RadioButton5 : RadioButton4)->setChecked(true);
    presentReused(*this, m_placed);
}

exporting::Format Texportform::format() const
{
    if (RadioButton2->isChecked()) {
        return exporting::Format::Excel;
    }
    // Word also when the archive choice is checked; BitBtn3Click takes the archive branch before
    // it reads the format.
    return RadioButton3->isChecked() ? exporting::Format::Web : exporting::Format::Word;
}

bool Texportform::wholeArchive() const
{
    return ArchiveRadioButton->isChecked();
}

exporting::Source Texportform::source() const
{
    return RadioButton5->isChecked() ? exporting::Source::FoundPersons : exporting::Source::AllPersons;
}

exporting::Selection Texportform::getinfo() const
{
    QStringList ticked;
    // Ticked captions are collected in list order, which is the order of the settings' export
    // section.
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        if (CheckListBox1->item(i)->checkState() == Qt::Checked) {
            ticked << CheckListBox1->item(i)->text();
        }
    }
    return exporting::getinfo(ticked, paths::sysinifile());
}

void Texportform::BitBtn3Click()
{
    // The whole archive needs neither fields nor persons, so no request is built for it.
    if (wholeArchive()) {
        exportWholeArchive();
        return;
    }
    exporting::Request request;
    request.format = format();
    request.source = source();
    request.selection = getinfo();
    request.path = exporting::defaultPath(request.format);
    request.date = QDate::currentDate();
    // The target folder is created first; the result of `mkpath` is not checked.
    QDir().mkpath(QFileInfo(request.path).absolutePath());

    bool written = false;
    try {
        // Progress appears once the export has run for a second, and then only repaints.
        std::unique_ptr<WorkProgress> progress;
        QElapsedTimer clock;
        clock.start();
        written = exporting::exportPersons(m_context.dm(), request, [&](int done, int total) {
            if (!progress && clock.elapsed() >= ShowProgressAfterMs) {
                progress = std::make_unique<WorkProgress>(QStringLiteral("正在创建报表...请稍候"), this);
            }
            if (progress) {
                progress->step(done, total);
            }
        });
    } catch (const FileError& e) {
        // Only a FileError during a Word export is answered here; any other format rethrows it to
        // the handler around the click.
        if (request.format != exporting::Format::Word) {
            throw;
        }
        qWarning("export: %s", qPrintable(e.message()));
        m_context.ui().ShowError(QStringLiteral("数据导出过程出现错误，中断数据导出"));
        return;
    }
    // False from exportPersons means nothing was written; this is reported without offering a
    // file.
    if (!written) {
        m_context.ui().ShowInfo(QStringLiteral("没找到任何查询数据！"));
        return;
    }
    // Only Word exports open with the "创建报表完毕！" line.
    offerExportedFile(request.path, request.format == exporting::Format::Word);
}

void Texportform::exportWholeArchive()
{
    const QString path = exporting::archivePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        std::unique_ptr<WorkProgress> progress;
        QElapsedTimer clock;
        clock.start();
        exporting::exportArchive(*m_context.dm().db, path, [&](const QString&, int done, int total) {
            if (!progress && clock.elapsed() >= ShowProgressAfterMs) {
                progress = std::make_unique<WorkProgress>(QStringLiteral("正在输出整库数据...请稍候"), this);
            }
            if (progress) {
                progress->step(done, total);
            }
        });
    }
    offerExportedFile(path, true);
}

void Texportform::offerExportedFile(const QString& path, bool announceDone)
{
    // The clerk is told where the file went and chooses whether to open it or its folder; a
    // desktop without a program for it is said aloud instead of only reaching the log.
    const QString where = QStringLiteral("已导出到 ") + QDir::toNativeSeparators(path);
    const QString text = announceDone ? QStringLiteral("创建报表完毕！\n") + where : where;
    const int chosen = m_context.ui().chooseAction(m_context.ui().title(), text,
                                                   {QStringLiteral("打开文件"), QStringLiteral("打开所在文件夹")});
    // A negative choice means neither action was taken, and nothing is opened.
    if (chosen < 0) {
        return;
    }
    // Choice 0 opens the file itself and choice 1 its folder.
    const QString target = chosen == 0 ? path : QFileInfo(path).absolutePath();
    // When nothing can open the target, the error names both the target and the folder holding the
    // file.
    if (!m_context.ui().openLocalFile(target)) {
        m_context.ui().ShowError(
            QStringLiteral("系统中找不到能打开“%1”的程序，文件保存在 %2。")
                .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
    }
}
