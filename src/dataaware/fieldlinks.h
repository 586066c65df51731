#pragma once

#include "data/engine/dataset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class DateEdit;

namespace interaction {
class Interaction;
}

/// The message for a text typed into a bound control or a grid cell that does not fit its field,
/// with the reason of a value the field refuses (engine::ValueRefused) after it.
QString invalidValueText(const QString& typed, engine::FieldKind kind, const QString& reason = {});

/// The data-aware controls of the system: plain widgets bound to fields of one dataset. A bound
/// control shows its field of the current row and follows every move, refresh and cancel; what
/// the user types puts the dataset into editing (as a data source with auto-edit does) and is
/// written into the field at once (a date box's when it is left). A text that does not fit the
/// field's kind is reported when the control is left, and the field's value comes back. Every
/// handler runs through the error boundary.
class FieldLinks : public QObject
{
    Q_OBJECT

public:
    /// A value a field cannot take is reported through `ui`.
    FieldLinks(interaction::Interaction& ui, engine::Dataset* dataset, QObject* parent = nullptr);

    void bind(QLineEdit* edit, const QString& field);
    /// An editable or a fixed-choice combo box; its text is the value.
    void bind(QComboBox* combo, const QString& field);
    void bind(QPlainTextEdit* memo, const QString& field);
    void bind(DateEdit* date, const QString& field);

    /// Shows the current row's values in every bound control.
    void reload();
    /// Read-only controls show values but take no input.
    void setReadOnly(bool readOnly);

    engine::Dataset* dataset() const { return m_dataset; }

private:
    interaction::Interaction& m_ui;
    struct Link
    {
        QPointer<QWidget> widget;
        QString field;
        bool pending = false; ///< the last text typed did not fit the field
        QString refusal;      ///< why the field refused it, when it converted
    };

    void add(QWidget* widget, const QString& field);
    Link* linkOf(QWidget* widget);
    /// Writes a text typed by the user into the link's field.
    void write(QWidget* widget, const QString& text);
    /// The user started changing the control's text: the dataset goes into editing, the field
    /// waits for the whole text.
    void beginTyping(QWidget* widget);
    /// The control was left: reports a text that did not fit and shows the field's value again.
    void leave(QWidget* widget);
    QString valueText(const QString& field) const;
    void show(const Link& link);

    engine::Dataset* m_dataset;
    std::vector<Link> m_links;
    bool m_writing = false;
    bool m_readOnly = false;
};
