/*
 * Sets up the controls that describe a cell insertion and keeps the named box in step with the
 * every-element box. The constructor finds the controls, puts them in their starting state and
 * connects the toggle; callers then preset values, run the dialog and read the getters. The two
 * place buttons share one button group, whose ids carry the before or after choice.
 */
#include "CCreateCellDialog.h"

#include "DS_DialogSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QSpinBox>

CCreateCellDialog::CCreateCellDialog(bool namedAllowed, QWidget* parent)
    : UI_DialogController(nullptr, "Create Cell Dialog")
    , m_namedAllowed(namedAllowed)
{
    LoadDialog("forms/DS_CreateCellDlg.ui", parent, true);
    QDialog* dialog = Dialog();
    m_numberEdit = dialog->findChild<QSpinBox*>(QStringLiteral("m_numberEdit"));
    m_namedCheckBox = dialog->findChild<QCheckBox*>(QStringLiteral("m_namedCheckBox"));
    m_inAllElementsCheckBox = dialog->findChild<QCheckBox*>(QStringLiteral("m_inAllElementsCheckBox"));
    m_beforeButton = dialog->findChild<QRadioButton*>(QStringLiteral("m_beforeButton"));
    m_afterButton = dialog->findChild<QRadioButton*>(QStringLiteral("m_afterButton"));
    m_buttonGroup1 = dialog->findChild<QGroupBox*>(QStringLiteral("m_buttonGroup1"));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));

    if (m_numberEdit) {
        // Set below the range, so that the box shows its minimum.
        m_numberEdit->setValue(0);
        m_numberEdit->setRange(1, 999);
        m_numberEdit->selectAll();
    }
    // The group belongs to the group box, or to the dialog if there is none, so Qt deletes it with
    // its parent. GetBefore relies on the ids given here: 0 for before, 1 for after.
    m_placeGroup = new QButtonGroup(m_buttonGroup1 ? static_cast<QObject*>(m_buttonGroup1) : dialog);
    m_placeGroup->setExclusive(true);
    if (m_beforeButton)
        m_placeGroup->addButton(m_beforeButton, 0);
    if (m_afterButton)
        m_placeGroup->addButton(m_afterButton, 1);
    SetBefore(true);
    if (m_inAllElementsCheckBox) {
        // Cleared before the signal is connected, so this first change cannot run the toggle
        // handler while the named box is still being set up.
        m_inAllElementsCheckBox->setChecked(false);
        QObject::connect(
            m_inAllElementsCheckBox, &QCheckBox::toggled, this, [this](bool on) { OnInAllElementsToggled(on); });
    }
    if (m_namedCheckBox) {
        m_namedCheckBox->setChecked(namedAllowed);
        m_namedCheckBox->setEnabled(namedAllowed);
    }
}

// Remembers the named box on the way in and restores it on the way out. If it was checked,
// switching on stores true, clears and disables the box; switching off checks and enables it
// again. Where names are not allowed, it stays cleared and nothing is remembered.
void CCreateCellDialog::OnInAllElementsToggled(bool on)
{
    if (!m_namedCheckBox)
        return;
    if (!m_namedAllowed) {
        m_namedCheckBox->setChecked(false);
        return;
    }
    if (on) {
        m_namedBefore = m_namedCheckBox->isChecked();
        m_namedCheckBox->setChecked(false);
        m_namedCheckBox->setEnabled(false);
    } else {
        m_namedCheckBox->setChecked(m_namedBefore);
        m_namedCheckBox->setEnabled(true);
    }
}

void CCreateCellDialog::SetNumber(int number)
{
    DS_SetSpinValue(m_numberEdit, number);
}

int CCreateCellDialog::GetNumber() const
{
    return m_numberEdit ? m_numberEdit->value() : 0;
}

void CCreateCellDialog::SetBefore(bool before)
{
    // Checking one button is enough, as the exclusive group clears the other.
    if (QRadioButton* button = before ? m_beforeButton : m_afterButton)
        button->setChecked(true);
}

bool CCreateCellDialog::GetBefore() const
{
    // With neither button checked the id is -1, which reads as after.
    return m_placeGroup->checkedId() == 0;
}

bool CCreateCellDialog::GetInAllElements() const
{
    return m_inAllElementsCheckBox && m_inAllElementsCheckBox->isChecked();
}

bool CCreateCellDialog::GetNamed() const
{
    return m_namedCheckBox && m_namedCheckBox->isChecked();
}
