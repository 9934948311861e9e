/*
 * Gives the optional panel hooks empty bodies and uses a flag to keep the focus-loss hook from
 * being entered again while it runs.
 */
#include "GUT_BasePanelDlg.h"

GUT_BasePanelDlg::GUT_BasePanelDlg(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromUtf8(name));
}

void GUT_BasePanelDlg::FinishCreate() { }

void GUT_BasePanelDlg::RefreshForFrameChange() { }

void GUT_BasePanelDlg::OnEditLostFocus() { }

void GUT_BasePanelDlg::OnLineEditLostFocus()
{
    if (m_inFocusLoss)
        return;
    m_inFocusLoss = true;
    OnEditLostFocus();
    m_inFocusLoss = false;
}
