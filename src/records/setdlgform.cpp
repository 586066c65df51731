/*
 * Runs the code-list editor dialog: a list of lines with an entry box and buttons to add, delete
 * and quit. An ActivationWatcher drives the file traffic. Entering the window reads the list file
 * at m_path into the list, and leaving it writes the entries back through the data module's side
 * texts. After a failed read, m_keepFile blocks that write until the user changes the list.
 * openlist retargets the dialog by leaving the old list before the path changes.
 */
#include "records/setdlgform.h"

#include "data/dmunit.h"
#include "dataaware/recordstyle.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/errors.h"
#include "platform/interaction.h"
#include "platform/windowmemory.h"
#include "records/activationwatcher.h"
#include "records/codelist.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

TSetDlgForm::TSetDlgForm(WindowContext& context)
    : QDialog(context.owner(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_ui(context.ui()), m_dm(context.dm())
{
    setObjectName(QStringLiteral("SetDlgForm"));
    recordstyle::fixAndCentre(this, 299, 320);
    // The window's place is remembered under the key codelists and restored here.
    windowmemory::keepPlace(*this, QStringLiteral("codelists"));
    windowmemory::restorePlace(*this);

    const QString yellow = QStringLiteral("background-color: rgb(253, 251, 223);");

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("ListGroupBox"));
    GroupBox1->setGeometry(6, 2, 185, 240);
    ListBox1 = new QListWidget(GroupBox1);
    ListBox1->setObjectName(QStringLiteral("ListBox1ListWidget"));
    ListBox1->setGeometry(4, 8, 177, 227);
    ListBox1->setStyleSheet(QStringLiteral("QListWidget { %1 }").arg(yellow));

    auto* entryBox = new QGroupBox(QStringLiteral("这里输入你要添加的条目"), this);
    entryBox->setObjectName(QStringLiteral("EntryGroupBox"));
    entryBox->setGeometry(6, 246, 185, 66);
    Edit1 = new QLineEdit(entryBox);
    Edit1->setObjectName(QStringLiteral("Edit1LineEdit"));
    Edit1->setGeometry(8, 26, 169, 26);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(yellow));

    BitBtn1 = new QPushButton(QStringLiteral("增加"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    BitBtn1->setGeometry(198, 8, 94, 26);
    // 增加 is the default button so Enter in the entry box adds the line; the other buttons are kept
    // from taking Enter.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("删除"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setGeometry(198, 36, 94, 26);
    recordstyle::makeHintBox(this, 198, 64, 94, 214);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3PushButton"));
    BitBtn3->setGeometry(198, 284, 94, 26);
    BitBtn3->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);

    // Keys on the list call the same add and delete steps as the buttons.
    recordstyle::bindListKeys(
        ListBox1, [this] { BitBtn1Click(); }, [this] { BitBtn2Click(); });
    m_watcher = new ActivationWatcher(this);

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_ui, this, &TSetDlgForm::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_ui, this, &TSetDlgForm::BitBtn2Click));
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(m_watcher, &ActivationWatcher::entered, this, guarded(m_ui, this, &TSetDlgForm::enteredWindow));
    connect(m_watcher, &ActivationWatcher::left, this, guarded(m_ui, this, &TSetDlgForm::leftWindow));
}

TSetDlgForm::~TSetDlgForm()
{
    // Going away is not leaving: the hide that destruction brings must not write anything.
    delete m_watcher;
}

void TSetDlgForm::openlist(const QString& caption, const QString& path)
{
    // Still showing another list: it goes to its own file before the path changes.
    m_watcher->leave();
    setWindowTitle(caption);
    // The group box title is cleared; the caption shows only in the window title.
    GroupBox1->setTitle(QString());
    m_path = path;
    show();
    raise();
    activateWindow();
    if (isActiveWindow()) {
        // Already the active window: no activation will come to load the new list.
        m_watcher->enter();
    }
}

QStringList TSetDlgForm::entries() const
{
    QStringList lines;
    for (int i = 0; i < ListBox1->count(); ++i) {
        lines.append(ListBox1->item(i)->text());
    }
    return lines;
}

void TSetDlgForm::loadList()
{
    // The list is cleared before the read, so read lines replace the entries rather than extend
    // them. A read that throws leaves the list empty.
    ListBox1->clear();
    ListBox1->addItems(codelist::read(m_dm.sideTexts(), m_path));
}

void TSetDlgForm::saveList()
{
    codelist::write(m_dm.sideTexts(), m_path, entries());
}

void TSetDlgForm::BitBtn1Click()
{
    if (!Edit1->text().isEmpty()) {
        ListBox1->addItem(Edit1->text());
        Edit1->clear();
        // Adding a line ends m_keepFile, so the next leave writes the list even after a failed
        // read.
        m_keepFile = false;
    }
    Edit1->setFocus();
}

void TSetDlgForm::BitBtn2Click()
{
    QListWidgetItem* item = ListBox1->currentItem();
    // Nothing is deleted unless the current item is also selected.
    if (item == nullptr || !item->isSelected()) {
        return;
    }
    delete item;
    m_keepFile = false;
    Edit1->setFocus();
}

void TSetDlgForm::enteredWindow()
{
    m_keepFile = false;
    // The error box about a file that cannot be read must not count as leaving the window.
    m_watcher->setSuspended(true);
    // The result of runGuarded tells whether loadList finished without throwing.
    const bool read = runGuarded(m_ui, [this] { loadList(); });
    m_watcher->setSuspended(false);
    if (!read) {
        // The file is there but could not be read: leaving unchanged must not replace it with nothing.
        ListBox1->clear();
        m_keepFile = true;
    }
}

void TSetDlgForm::leftWindow()
{
    // A list whose file could not be read, and that is unchanged since, is not saved. An add or a
    // delete clears m_keepFile and lets the save through.
    if (m_keepFile) {
        return;
    }
    // A failed write is reported through runGuarded, and the entries stay in the list.
    runGuarded(m_ui, [this] { saveList(); });
}
