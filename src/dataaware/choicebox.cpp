/*
 * Provides a combo box whose hook can take the place of its drop-down list, and a widget that
 * pairs an editable combo with a narrow ellipsis button.
 */
#include "dataaware/choicebox.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

void DropDownCombo::showPopup()
{
    // With no hook set, or a hook that returns false, the normal list opens.
    if (beforeDropDown && beforeDropDown()) {
        return;
    }
    QComboBox::showPopup();
}

ChoiceBox::ChoiceBox(QWidget* parent)
    : QWidget(parent), m_combo(new DropDownCombo(this)), m_ellipsis(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_combo, 1);
    layout->addWidget(m_ellipsis);
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_ellipsis->setText(QStringLiteral("…"));
    m_ellipsis->setFixedWidth(16);
    m_ellipsis->setFocusPolicy(Qt::NoFocus);
    // Focus given to the box goes to the combo; the button never takes it.
    setFocusProxy(m_combo);
}
