/*
 * A rich-text label that shows the four reminder counts as links. Activating a link emits
 * listRequested with the matching list. showCounts sets the text and also hides the bar whenever
 * every count is zero.
 */
#include "tools/reminderbar.h"

#include <QTextDocument>

ReminderBar::ReminderBar(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("reminderLabel"));
    setTextFormat(Qt::RichText);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The href values written in showCounts are the keys here; "contracts", like any other link,
    // falls to the last branch.
    connect(this, &QLabel::linkActivated, this, [this](const QString& link) {
        if (link == QLatin1String("birthdays")) {
            emit listRequested(reminders::List::Birthdays);
        } else if (link == QLatin1String("contract-law")) {
            emit listRequested(reminders::List::ContractLaw);
        } else if (link == QLatin1String("retirements")) {
            emit listRequested(reminders::List::Retirements);
        } else {
            emit listRequested(reminders::List::Contracts);
        }
    });
    hide();
}

void ReminderBar::showCounts(const reminders::Counts& counts)
{
    // white-space:pre keeps the double spaces between groups, which HTML would otherwise collapse
    // to one.
    setText(QStringLiteral("<span style=\"white-space:pre\">本月过生日：<a href=\"birthdays\">%1人</a>  "
                           "合同即将到期：<a href=\"contracts\">%2人</a>  "
                           "劳动合同提醒：<a href=\"contract-law\">%3人</a>  "
                           "即将退休：<a href=\"retirements\">%4人</a></span>")
                .arg(counts.birthdays)
                .arg(counts.contracts)
                .arg(counts.contractLaw)
                .arg(counts.retirements));
    setVisible(counts.any());
}

QString ReminderBar::plainText() const
{
    QTextDocument document;
    // Parsing the HTML drops the tags, leaving the text the label displays.
    document.setHtml(text());
    return document.toPlainText();
}
