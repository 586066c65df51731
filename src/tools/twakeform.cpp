/*
 * Builds the reminder dialog from fixed geometry: a note editor on top, an hour/minute/second row
 * with a "提醒我" check box, and OK/Cancel buttons. One object serves both modes. prepareSet and
 * prepareAlarm change its fixed height and title and show or hide every widget collected in
 * m_timeRow. Button positions are set only in resizeEvent, which anchors them to the bottom edge
 * after each size change. Callers read remind() and alarmTime() once the dialog is accepted.
 */
#include "tools/twakeform.h"

#include "desk/windowcontext.h"
#include "platform/screencentre.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

constexpr int Margin = 8;
constexpr int MemoHeight = 190;
// RowTop = 190 + 2 × 8 = 206: the time row starts one margin below the note editor.
constexpr int RowTop = MemoHeight + 2 * Margin;
constexpr int ButtonHeight = 28;

// A spin box from 0 to `maximum`, starting at 0, on the time row at `left`. With maxima of 23 and
// 59, alarmTime always builds a valid QTime.
QSpinBox* timeBox(int maximum, QWidget* parent, int left, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setRange(0, maximum);
    box->setValue(0);
    box->setGeometry(left, RowTop, 52, 24);
    return box;
}

} // namespace

// CustomizeWindowHint with only the title hint gives a title bar with no close button. The dialog
// stays on top of the context's owner window.
Twakeform::Twakeform(WindowContext& context)
    : QDialog(context.owner(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("wakeformDialog"));
    setModal(true);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1PlainTextEdit"));
    Memo1->setGeometry(Margin, Margin, FormWidth - 2 * Margin, MemoHeight);

    // Each caption is 20 px wide on the time row and joins m_timeRow, so it hides and shows
    // together with the boxes.
    const auto label = [this](const char* text, int left) {
        auto* caption = new QLabel(QString::fromUtf8(text), this);
        caption->setGeometry(left, RowTop, 20, 24);
        m_timeRow << caption;
    };
    label("在", Margin);
    // Boxes are 52 px wide and each is followed by a caption, so each box starts 74 px after the
    // previous one: 28, 102, 176.
    SpinEdit1 = timeBox(23, this, 28, "SpinEdit1SpinBox");
    label("时", 82);
    SpinEdit2 = timeBox(59, this, 102, "SpinEdit2SpinBox");
    label("分", 156);
    SpinEdit3 = timeBox(59, this, 176, "SpinEdit3SpinBox");
    label("秒", 230);
    CheckBox1 = new QCheckBox(QStringLiteral("提醒我"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1CheckBox"));
    CheckBox1->setGeometry(260, RowTop, 92, 24);
    m_timeRow << SpinEdit1 << SpinEdit2 << SpinEdit3 << CheckBox1;

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1PushButton"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2PushButton"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    // Starts in set mode. The fixed size set there is what leads to resizeEvent placing the
    // buttons.
    prepareSet();
}

void Twakeform::prepareSet()
{
    setFixedSize(FormWidth, SetHeight);
    setWindowTitle(QStringLiteral("重要事务"));
    setTimeRowVisible(true);
}

// Untick and hide the check box, so remind() is false for an accept in alarm mode. The spin boxes
// keep their values.
void Twakeform::prepareAlarm(const QTime& now)
{
    setFixedSize(FormWidth, AlarmHeight);
    CheckBox1->setChecked(false);
    setTimeRowVisible(false);
    // For example, an alarm at 14:05:09 gives the title "提醒：现在是14:05:09".
    setWindowTitle(QStringLiteral("提醒：现在是") + now.toString(QStringLiteral("HH:mm:ss")));
}

bool Twakeform::remind() const
{
    return CheckBox1->isChecked();
}

QTime Twakeform::alarmTime() const
{
    // Hours, minutes and seconds come straight from the three boxes; for example 7, 30 and 0 give
    // 07:30:00.
    return QTime(SpinEdit1->value(), SpinEdit2->value(), SpinEdit3->value());
}

void Twakeform::setTimeRowVisible(bool visible)
{
    for (QWidget* widget : std::as_const(m_timeRow)) {
        widget->setVisible(visible);
    }
}

// Puts the two 80 px buttons side by side at the bottom right.
void Twakeform::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The buttons keep to the bottom edge, so that the lower alarm window covers the time row.
    const int top = height() - Margin - ButtonHeight;
    BitBtn2->setGeometry(width() - Margin - 80, top, 80, ButtonHeight);
    // At width 360, Cancel sits at x = 272 and OK at x = 360 − 176 = 184, leaving an 8 px gap
    // between them.
    BitBtn1->setGeometry(width() - 2 * (Margin + 80), top, 80, ButtonHeight);
}

void Twakeform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is re-centred on every show, not only the first.
    centreOnScreen(*this);
}
