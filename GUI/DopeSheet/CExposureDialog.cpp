/*
 * Loads the exposure form, finds its frame spin box by name and passes the count in and out.
 * Without that box GetFrames gives 0, a value outside the range of 1 to 999.
 */
#include "CExposureDialog.h"

#include "DS_DialogSupport.h"

#include <QDialog>
#include <QSpinBox>

CExposureDialog::CExposureDialog(QWidget* parent)
    : UI_DialogController(nullptr, "Set Exposure Dialog")
{
    LoadDialog("forms/DS_ExposureDlg.ui", parent, true);
    m_framesEdit = Dialog()->findChild<QSpinBox*>(QStringLiteral("m_framesEdit"));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    if (m_framesEdit)
        m_framesEdit->setRange(1, 999);
}

void CExposureDialog::SetFrames(int frames)
{
    DS_SetSpinValue(m_framesEdit, frames);
}

int CExposureDialog::GetFrames() const
{
    return m_framesEdit ? m_framesEdit->value() : 0;
}
