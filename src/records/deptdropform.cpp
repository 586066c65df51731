/*
 * Drives the department picker popup, whose tree and two buttons the constructor builds once.
 * pickdept places the popup below a control, rereads dept.txt, shows the popup and runs a local
 * event loop until hideEvent emits hidden. OK, a double click or Cancel sets m_ok and hides the
 * popup, while a click outside hides it with m_ok still false. After the loop, names are returned
 * only for an accepted, selected node.
 */
#include "records/deptdropform.h"

#include "data/dmunit.h"
#include "desk/windowcontext.h"
#include "platform/errorboundary.h"
#include "platform/textstore.h"
#include "records/depttreewidget.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>

Tdeptdropform::Tdeptdropform(WindowContext& context)
    : QDialog(context.owner(), Qt::Popup | Qt::FramelessWindowHint), m_ui(context.ui()), m_dm(context.dm())
{
    setObjectName(QStringLiteral("DeptDropForm"));
    resize(DesignWidth, DesignHeight);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1TreeWidget"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    TreeView1->setMouseTracking(true); // hot tracking
    TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TreeView1->setAllColumnsShowFocus(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setExpandsOnDoubleClick(false); // a double click picks

    BitBtn1 = new QPushButton(this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn1->setToolTip(QStringLiteral("确定"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn2->setToolTip(QStringLiteral("取消"));
    BitBtn2->setAutoDefault(false);

    connect(BitBtn1, &QPushButton::clicked, this, guarded(m_ui, this, &Tdeptdropform::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, guarded(m_ui, this, &Tdeptdropform::BitBtn2Click));
    connect(TreeView1, &QTreeWidget::itemDoubleClicked, this, guarded(m_ui, this, &Tdeptdropform::BitBtn1Click));
    // Making a node current opens its branch, so moving through the tree shows each node's
    // children.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem* current) {
        if (current != nullptr) {
            current->setExpanded(true);
        }
    });
}

void Tdeptdropform::loadFile(const QString& path)
{
    // Reads into a copy of the shown tree, so a level error still shows the nodes read before the
    // bad line before the error goes on to the caller.
    DeptForest forest = tree();
    try {
        depttree::readFile(m_dm.sideTexts(), path, forest);
    } catch (...) {
        setTree(forest);
        throw;
    }
    setTree(forest);
}

void Tdeptdropform::refresh()
{
    ignoreErrors("department picker: reading the tree again", [this] {
        DeptForest forest;
        depttree::readFile(m_dm.sideTexts(), depttree::deptfile(), forest);
        // The same tree stays as it is shown, with its open branches and current node.
        if (forest != tree()) {
            setTree(forest);
        }
    });
}

DeptForest Tdeptdropform::tree() const
{
    return depttreewidget::read(TreeView1);
}

void Tdeptdropform::setTree(const DeptForest& tree)
{
    depttreewidget::fill(TreeView1, tree);
}

QStringList Tdeptdropform::firstLevelNames() const
{
    QStringList names;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        names.append(TreeView1->topLevelItem(i)->text(0));
    }
    return names;
}

void Tdeptdropform::BitBtn1Click()
{
    // A node below the third level has no place in the three department fields: picking it
    // would blank them. It cannot be picked; the picker stays open for another choice.
    QTreeWidgetItem* item = TreeView1->currentItem();
    // Only a selected node is checked; with no selection OK still hides the popup, and pickdept
    // then returns none.
    if (item != nullptr && item->isSelected() && depttreewidget::level(item) > MaxPickLevel) {
        return;
    }
    m_ok = true;
    hide();
}

void Tdeptdropform::BitBtn2Click()
{
    m_ok = false;
    hide();
}

void Tdeptdropform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    TreeView1->setFocus();
}

void Tdeptdropform::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    emit hidden();
}

std::optional<depttree::DeptNames> Tdeptdropform::pickdept(QWidget* control)
{
    const QRect controlRect(control->mapToGlobal(QPoint(0, 0)), control->size());
    QScreen* screen = control->screen() != nullptr ? control->screen() : QGuiApplication::primaryScreen();
    const QRect area =
        screen != nullptr ? screen->availableGeometry() : QRect(controlRect.topLeft(), QSize(10000, 10000));
    // Always from the design size: a picker shrunk for one cramped control is whole again for the next.
    const QRect place = pickerPlacement(controlRect, QSize(DesignWidth, DesignHeight), area);
    setGeometry(place);
    // Fixed layout: a 185-pixel tree on the left and two 24-pixel buttons from x 189, within the
    // 217-pixel design width; the tree takes the picker's possibly shrunk height.
    TreeView1->setGeometry(0, 0, 185, place.height());
    BitBtn1->setGeometry(189, 4, 24, 24);
    BitBtn2->setGeometry(189, 32, 24, 24);

    refresh();
    // Reset before showing, so a popup closed by a click outside returns none.
    m_ok = false;
    QEventLoop loop;
    connect(this, &Tdeptdropform::hidden, &loop, &QEventLoop::quit);
    show();
    // If show() did not make the window visible, hidden would never come and the loop would never
    // end.
    if (isVisible()) {
        loop.exec();
    }

    QTreeWidgetItem* item = TreeView1->currentItem();
    if (!m_ok || item == nullptr || !item->isSelected()) {
        return std::nullopt;
    }
    return depttree::namesForPath(depttreewidget::pathTexts(item));
}
