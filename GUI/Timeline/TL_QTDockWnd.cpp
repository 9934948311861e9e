/*
 * Passes the edit commands on to the timeline's command handler by slot name. Commands go through
 * Forward and their update slots through ForwardUpdate, both of which first ask whether the
 * handler has the slot; delete alone is reached by a cast to an interface. The handler is held by
 * a QPointer, so it reads as null once destroyed and nothing is then forwarded.
 */
#include "TL_QTDockWnd.h"

#include "GUT_NullTarget.h"
#include "TL_CommandHandlerQT.h"
#include "TL_TimelineCommHandlerQTIntr.h"

TL_QTDockWnd::TL_QTDockWnd(TL_CommandHandlerQT* handler, QWidget* parent, const char* name)
    : QMainWindow(parent)
    , m_handler(handler)
{
    setObjectName(QString::fromUtf8(name));
}

TL_QTDockWnd::~TL_QTDockWnd() = default;

void TL_QTDockWnd::Forward(const char* slot)
{
    // The leading 1 is what Qt's SLOT macro puts before a signature. The names are matched at run
    // time, so a slot renamed in the handler still compiles here but is no longer found.
    if (m_handler && GUT_NullTarget::RespondsToSlot(m_handler.data(), slot))
        GUT_NullTarget::PerformSlot(m_handler.data(), slot);
}

void TL_QTDockWnd::ForwardUpdate(const char* slot, GUT_CmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    // When the slot is found, the enabled state is left to the handler.
    if (m_handler && GUT_NullTarget::RespondsToSlot(m_handler.data(), slot))
        GUT_NullTarget::PerformSlotWithArg(m_handler.data(), slot, cmdUI);
    else
        cmdUI->SetEnabled(false);
}

void TL_QTDockWnd::cut()
{
    Forward("1OnCut()");
}

void TL_QTDockWnd::updateCut(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdateCut(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::copy()
{
    Forward("1OnCopy()");
}

void TL_QTDockWnd::updateCopy(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdateCopy(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::paste()
{
    Forward("1OnPaste()");
}

void TL_QTDockWnd::updatePaste(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdatePaste(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::OnClear()
{
    // Delete is no slot of the handler: only holders of its interface
    // reach it.
    if (auto* commands = dynamic_cast<TL_TimelineCommHandlerQTIntr*>(m_handler.data()))
        commands->OnDelete();
}

void TL_QTDockWnd::OnUpdateClear(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdateDelete(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::OnEditCutSpecial()
{
    Forward("1OnCutSpecial()");
    // Runs after the forwarded slot has returned, and also when the handler did not answer.
    setFocus(Qt::OtherFocusReason);
}

void TL_QTDockWnd::OnUpdateEditCutSpecial(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdateCutSpecial(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::OnEditPasteSpecial()
{
    Forward("1OnPasteSpecial()");
    setFocus(Qt::OtherFocusReason);
}

void TL_QTDockWnd::OnUpdateEditPasteSpecial(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdatePasteSpecial(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::OnEditPasteSpecialAgain()
{
    Forward("1OnPasteSpecialAgain()");
    setFocus(Qt::OtherFocusReason);
}

void TL_QTDockWnd::OnUpdateEditPasteSpecialAgain(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdatePasteSpecialAgain(GUT_CmdUI*)", cmdUI);
}

void TL_QTDockWnd::selectAll()
{
    Forward("1OnSelectAll()");
}

void TL_QTDockWnd::deselect()
{
    Forward("1OnDeselectAll()");
}

void TL_QTDockWnd::updateDeselect(GUT_CmdUI* cmdUI)
{
    ForwardUpdate("1OnUpdateDeselectAll(GUT_CmdUI*)", cmdUI);
}
