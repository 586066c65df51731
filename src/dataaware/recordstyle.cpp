/*
 * Builds the pieces the side-file editors share: a hint group box holding a small, tightly spaced
 * rich-text label, a helper that fixes a window's size and centres it on the primary screen's
 * available area, and an event filter that turns a list's Insert and Delete keys into two
 * callbacks. The filter object is made a child of the list, so it lives exactly as long as the
 * list does.
 */
#include "dataaware/recordstyle.h"

#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QWidget>

namespace recordstyle {

// The hint is broken into short lines by explicit newlines; makeHintBox turns each one into a line
// break of its rich text.
QString hintText()
{
    return QStringLiteral("  在新增资\n料对话框中\n输入要新的\n条目，按回\n车即可完成\n添加资料。\n\n"
                          "  选列表框\n中的条目点\n删除按钮即\n可以删除选\n中的条目！");
}

QGroupBox* makeHintBox(QWidget* parent, int x, int y, int width, int height)
{
    auto* box = new QGroupBox(QStringLiteral("提示"), parent);
    box->setObjectName(QStringLiteral("HintGroupBox"));
    box->setGeometry(x, y, width, height);
    // Twelve short lines must fit a narrow box: a small font and tight lines, as rich text
    // because plain labels know no line height.
    QString html = hintText().toHtmlEscaped();
    // Escaping runs first so the entities added here are not escaped again; spaces become &nbsp;
    // because rich text collapses runs of spaces, which would lose the two-space indent that opens
    // each paragraph.
    html.replace(u' ', QStringLiteral("&nbsp;")).replace(u'\n', QStringLiteral("<br>"));
    auto* label = new QLabel(QStringLiteral("<div style=\"line-height:78%\">%1</div>").arg(html), box);
    label->setObjectName(QStringLiteral("HintLabel"));
    label->setTextFormat(Qt::RichText);
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label sits 6 px in from the left and 20 px down, below the box's title: a 120×300 box
    // gets a 110×276 label.
    label->setGeometry(6, 20, width - 10, height - 24);
    return box;
}

void fixAndCentre(QWidget* window, int width, int height)
{
    window->setFixedSize(width, height);
    // Without a primary screen the window keeps its position. Centring example: an area 1920 wide
    // starting at x 0 and a width of 400 give x = (1920 − 400) / 2 = 760.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    }
}

} // namespace recordstyle

namespace {

/// Turns the Insert and Delete keys of one widget into two actions.
class ListKeys : public QObject
{
public:
    // The list becomes the filter's parent, so Qt deletes the filter together with the list.
    ListKeys(QWidget* list, std::function<void()> insertKey, std::function<void()> deleteKey)
        : QObject(list), m_insert(std::move(insertKey)), m_delete(std::move(deleteKey))
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            // Anything but a key press passes to the list untouched.
            return false;
        }
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Insert) {
            m_insert();
            // Returning true consumes the key, so the list's own handling of Insert and Delete
            // never sees it.
            return true;
        }
        if (key == Qt::Key_Delete) {
            m_delete();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_insert;
    std::function<void()> m_delete;
};

} // namespace

void recordstyle::bindListKeys(QWidget* list, std::function<void()> insertKey, std::function<void()> deleteKey)
{
    // The filter is owned by the list through its parent, so the pointer is not kept.
    new ListKeys(list, std::move(insertKey), std::move(deleteKey));
}
