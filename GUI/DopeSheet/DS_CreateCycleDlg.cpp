/*
 * Loads the cycle form and limits its spin box to 2 to 100, preselected so typing replaces the
 * number. GetCycle gives 0 without the box.
 */
#include "DS_CreateCycleDlg.h"

#include <QDialog>
#include <QSpinBox>

DS_CreateCycleDlg::DS_CreateCycleDlg(QWidget* parent)
    : UI_DialogController(nullptr, "Create Cycle Dialog")
{
    LoadDialog("forms/DS_CreateCycleDlg.ui", parent, true);
    m_cycleEdit = Dialog()->findChild<QSpinBox*>(QStringLiteral("m_cycleEdit"));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_cycleEdit) {
        m_cycleEdit->setRange(2, 100);
        m_cycleEdit->selectAll();
    }
}

int DS_CreateCycleDlg::GetCycle() const
{
    return m_cycleEdit ? m_cycleEdit->value() : 0;
}
