/*
 * Lets the user enter a one-based frame in a spin box and closes with OK only if it is not below a
 * stored limit. Callers pass that limit zero-based; it is kept plus one, so Accept can compare it
 * with the spin box value directly.
 */
#include "DS_ExtendExposureDlg.h"

#include "DS_DialogSupport.h"
#include "UT_FormatMessage.h"
#include "UT_LoadString.h"

#include <QDialog>
#include <QSpinBox>

#include <algorithm>

DS_ExtendExposureDlg::DS_ExtendExposureDlg(int firstFrame, QWidget* parent)
    : UI_DialogController(nullptr, "Extend Exposure Dialog")
    , m_firstFrame(firstFrame + 1)
{
    LoadDialog("forms/DS_ExtendExposureDlg.ui", parent, true);
    m_frameEdit = Dialog()->findChild<QSpinBox*>(QStringLiteral("m_frameEdit"));
    InstallOKCancelButtons(UT_String("m_OKCancelButtons"));
    // If the form has no such spin box, GetFrame answers 0, which Accept refuses for any limit of
    // 1 or more.
    if (m_frameEdit) {
        m_frameEdit->setMinimum(1);
        m_frameEdit->setMaximum(kMaxFrame);
    }
}

int DS_ExtendExposureDlg::GetFrame()
{
    return m_frameEdit ? m_frameEdit->value() : 0;
}

void DS_ExtendExposureDlg::SetFrame(int frame)
{
    DS_SetSpinValue(m_frameEdit, frame);
}

void DS_ExtendExposureDlg::setFirstFrame(int frame)
{
    m_firstFrame = frame + 1;
}

void DS_ExtendExposureDlg::setMaxValue(unsigned value)
{
    // Clamping while still unsigned keeps huge values from turning negative in the cast to int.
    if (m_frameEdit)
        m_frameEdit->setMaximum(int(std::clamp(value, 1u, unsigned(kMaxFrame))));
}

void DS_ExtendExposureDlg::Accept()
{
    // Built with firstFrame 4, the limit is 5: entering 5 closes the dialog, while 4 only shows
    // the warning.
    if (GetFrame() >= m_firstFrame) {
        UI_DialogController::Accept();
        return;
    }
    DS_DialogWarningText(UT_FormatMessage(UT_LoadString(UT_String("IDS_EXTEND_EXPOSURE"), "DS_Strings"), m_firstFrame));
}
