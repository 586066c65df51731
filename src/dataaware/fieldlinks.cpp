/*
 * Ties editor widgets to fields of one dataset. Each bound widget becomes a Link holding its
 * field, a pending flag and the last refusal reason. Typing goes through write, which puts the
 * dataset into edit and sets the field from the text. A value that does not fit leaves the link
 * pending, and leave reports it and shows the field's value again when the widget is left. Dataset
 * signals run reload, which redraws every widget. m_writing is set around the class's own changes
 * so those signals do not overwrite what is being typed.
 */
#include "dataaware/fieldlinks.h"

#include "data/engine/dataset.h"
#include "data/engine/valuecheck.h"
#include "dataaware/dateedit.h"
#include "platform/errorboundary.h"
#include "platform/interaction.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>

#include <utility>

using engine::Dataset;
using engine::DatasetState;

// For example, with kind Integer, typed "12a" and no reason, the text uses the number wording; a
// non-empty reason is appended after the full-width colon.
QString invalidValueText(const QString& typed, engine::FieldKind kind, const QString& reason)
{
    const bool date = kind == engine::FieldKind::Date || kind == engine::FieldKind::DateTime;
    const bool number = kind == engine::FieldKind::Integer || kind == engine::FieldKind::Float;
    const QString text = QStringLiteral("'%1'不是有效的%2")
                             .arg(typed, date     ? QStringLiteral("日期")
                                         : number ? QStringLiteral("数字")
                                                  : QStringLiteral("值"));
    return reason.isEmpty() ? text : text + QStringLiteral("：") + reason;
}

FieldLinks::FieldLinks(interaction::Interaction& ui, Dataset* dataset, QObject* parent)
    : QObject(parent), m_ui(ui), m_dataset(dataset)
{
    // Row moves, resets, row changes and state changes all redraw every linked widget; guarded
    // sends any failure through the interaction object.
    connect(dataset, &Dataset::currentRowChanged, this, guarded(m_ui, this, &FieldLinks::reload));
    connect(dataset, &Dataset::datasetReset, this, guarded(m_ui, this, &FieldLinks::reload));
    connect(dataset, &Dataset::rowChanged, this, guarded(m_ui, this, &FieldLinks::reload));
    connect(dataset, &Dataset::stateChanged, this, guarded(m_ui, this, &FieldLinks::reload));
}

void FieldLinks::add(QWidget* widget, const QString& field)
{
    // A new link starts with nothing pending and is shown at once.
    m_links.push_back({widget, field, false, {}});
    show(m_links.back());
}

FieldLinks::Link* FieldLinks::linkOf(QWidget* widget)
{
    // A linear search. An unbound widget gives null, which beginTyping, write and leave then
    // ignore.
    for (Link& link : m_links) {
        if (link.widget == widget) {
            return &link;
        }
    }
    return nullptr;
}

void FieldLinks::bind(QLineEdit* edit, const QString& field)
{
    // textEdited comes only from the user, so the setText in show never starts a write.
    connect(edit, &QLineEdit::textEdited, this,
            guarded(m_ui, [this, edit](const QString& text) { write(edit, text); }));
    connect(edit, &QLineEdit::editingFinished, this, guarded(m_ui, [this, edit] { leave(edit); }));
    add(edit, field);
}

void FieldLinks::bind(QComboBox* combo, const QString& field)
{
    // A non-editable combo is written only through activated.
    if (combo->isEditable()) {
        connect(combo->lineEdit(), &QLineEdit::textEdited, this,
                guarded(m_ui, [this, combo](const QString& text) { write(combo, text); }));
        connect(combo->lineEdit(), &QLineEdit::editingFinished, this, guarded(m_ui, [this, combo] { leave(combo); }));
    }
    connect(combo, &QComboBox::activated, this,
            guarded(m_ui, [this, combo](int index) { write(combo, combo->itemText(index)); }));
    add(combo, field);
}

void FieldLinks::bind(QPlainTextEdit* memo, const QString& field)
{
    connect(memo, &QPlainTextEdit::textChanged, this, guarded(m_ui, [this, memo] {
                // setPlainText in show also fires textChanged. m_writing and the cleared modified
                // flag keep that change from being written back.
                if (!m_writing && memo->document()->isModified()) {
                    write(memo, memo->toPlainText());
                }
            }));
    add(memo, field);
}

void FieldLinks::bind(DateEdit* date, const QString& field)
{
    // A date is written only when the box is left: written at each keystroke, the half-typed
    // "2023-02-3" on the way to "2023-02-30" would already be a date, and would stay.
    connect(date, &DateEdit::textEdited, this, guarded(m_ui, [this, date] { beginTyping(date); }));
    connect(date, &DateEdit::editingFinished, this, guarded(m_ui, [this, date] {
                // This acts only if something was typed since the last write. After a successful
                // write pending is false and leave does nothing; after a refusal leave reports it.
                if (Link* link = linkOf(date); link && link->pending) {
                    write(date, date->text());
                    leave(date);
                }
            }));
    add(date, field);
}

void FieldLinks::beginTyping(QWidget* widget)
{
    Link* link = linkOf(widget);
    if (!link || m_readOnly || !m_dataset->active()) {
        return;
    }
    link->pending = true;
    if (m_dataset->state() == DatasetState::Browse) {
        // A dataset that cannot be edited says why through the boundary.
        const QScopedValueRollback<bool> writing(m_writing, true);
        m_dataset->edit();
    }
}

void FieldLinks::write(QWidget* widget, const QString& text)
{
    Link* link = linkOf(widget);
    if (!link || m_readOnly || !m_dataset->active()) {
        return;
    }
    const QScopedValueRollback<bool> writing(m_writing, true);
    if (m_dataset->state() == DatasetState::Browse) {
        m_dataset->edit();
    }
    // Cleared first, so a reason from an earlier attempt is not reported for this one.
    link->refusal.clear();
    try {
        m_dataset->field(link->field).setAsString(text);
        link->pending = false;
    } catch (const engine::ValueRefused& e) {
        link->pending = true;
        link->refusal = e.reason();
    } catch (const engine::DbError&) {
        // Half-typed dates and numbers do not fit yet; leaving the control reports it.
        link->pending = true;
    }
}

void FieldLinks::leave(QWidget* widget)
{
    Link* link = linkOf(widget);
    if (!link || !link->pending) {
        return;
    }
    link->pending = false;
    // The reason is taken and cleared in one step, so each refusal is reported once.
    const QString refusal = std::exchange(link->refusal, QString());
    QString typed;
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        typed = edit->text();
    } else if (auto* date = qobject_cast<DateEdit*>(widget)) {
        typed = date->text();
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        typed = combo->currentText();
    }
    // The typed text is replaced by the field's value before the message is shown.
    show(*link);
    m_ui.StdError(invalidValueText(typed, m_dataset->field(link->field).kind(), refusal));
}

QString FieldLinks::valueText(const QString& field) const
{
    // An inactive dataset, or an empty one in browse, has no row to show, so every widget shows
    // empty text. An insert on an empty dataset still shows the new row.
    if (!m_dataset->active() || (m_dataset->isEmpty() && m_dataset->state() == DatasetState::Browse)) {
        return QString();
    }
    if (!m_dataset->hasField(field)) {
        return QString();
    }
    return m_dataset->field(field).asString();
}

void FieldLinks::show(const Link& link)
{
    QWidget* widget = link.widget;
    if (!widget) {
        return;
    }
    const QScopedValueRollback<bool> writing(m_writing, true);
    const QString text = valueText(link.field);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Comparing first keeps the cursor where it is when the text has not changed.
        if (edit->text() != text) {
            edit->setText(text);
            edit->setCursorPosition(0);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
            combo->lineEdit()->setCursorPosition(0);
        } else {
            // A value missing from the list gives -1, which leaves no item selected.
            combo->setCurrentIndex(combo->findText(text));
        }
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        if (memo->toPlainText() != text) {
            memo->setPlainText(text);
        }
        // Cleared even when the text was equal, so only later typing by the user counts as
        // modified.
        memo->document()->setModified(false);
    } else if (auto* date = qobject_cast<DateEdit*>(widget)) {
        date->setText(text);
    }
}

void FieldLinks::reload()
{
    // The dataset is being changed by this object's own write or edit; redrawing now would wipe
    // the typing.
    if (m_writing) {
        return;
    }
    for (Link& link : m_links) {
        // Whatever was pending is dropped: the widget now shows the dataset's value.
        link.pending = false;
        show(link);
    }
}

void FieldLinks::setReadOnly(bool readOnly)
{
    // Besides locking the widgets, m_readOnly makes write and beginTyping ignore input. Widgets
    // other than line edits, memos and date boxes are disabled instead.
    m_readOnly = readOnly;
    for (const Link& link : m_links) {
        if (auto* edit = qobject_cast<QLineEdit*>(link.widget)) {
            edit->setReadOnly(readOnly);
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(link.widget)) {
            memo->setReadOnly(readOnly);
        } else if (auto* date = qobject_cast<DateEdit*>(link.widget)) {
            date->setReadOnly(readOnly);
        } else if (link.widget) {
            link.widget->setEnabled(!readOnly);
        }
    }
}
