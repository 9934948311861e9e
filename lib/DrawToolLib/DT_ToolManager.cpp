/*
 * Keeps the "current" flag of paired tool managers opposite and supplies inert defaults for the
 * edit commands. A change of the flag is stored first and then passed along the twin links, each
 * manager being compared with the one before it. Links are plain pointers set from outside, one
 * direction at a time.
 */
#include "DT_ToolManager.h"

#include "GUT_CmdUI.h"
#include "KVOAppCommandInterface.h"

DT_ToolManager::DT_ToolManager(const char* name)
{
    setObjectName(QString::fromUtf8(name));
}

DT_ToolManager::~DT_ToolManager()
{
    if (m_twin && m_twin->m_twin == this) {
        // Cut the link back first: otherwise making the twin current would walk into this manager
        // during its destruction.
        m_twin->m_twin = nullptr;
        m_twin->SetCurrentToolManager(true);
    }
}

void DT_ToolManager::SetCurrentToolManager(bool current)
{
    m_current = current;
    NotifyTwin();
}

void DT_ToolManager::NotifyTwin()
{
    DT_ToolManager* previous = this;
    DT_ToolManager* next = m_twin;
    // The walk never comes back to this manager: a longer ring of twins
    // would otherwise flip the flag just set.
    while (next && next != this && next->m_current == previous->m_current) {
        // Written directly, since the setter would start another walk. In a ring A, B, C with
        // flags true, true, false, B becomes false and C true; the walk then stops at A.
        next->m_current = !next->m_current;
        previous = next;
        next = next->m_twin;
    }
}

CCanvasViewInterface* DT_ToolManager::GetCanvasViewWithFocus() const
{
    KVOAppCommandInterface* application = KVOAppCommandInterface::_instance;
    return application ? application->CanvasWndWithFocus() : nullptr;
}

void DT_ToolManager::HandlerProximity(ProximityMessage, PointerTypeMessage) { }

void DT_ToolManager::OnCursorMove(const UT_Point&, PL_Window&) { }

void DT_ToolManager::OnCursorLeave(PL_Window&) { }

void DT_ToolManager::cut() { }

// A manager that overrides cut() must override this too, or the command stays disabled. The other
// update slots work alike.
void DT_ToolManager::updateCut(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}

void DT_ToolManager::copy() { }

void DT_ToolManager::updateCopy(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}

void DT_ToolManager::paste() { }

void DT_ToolManager::updatePaste(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}

void DT_ToolManager::OnEditPasteSpecial(UT_Dialog*) { }

void DT_ToolManager::OnUpdateEditPasteSpecial(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}

void DT_ToolManager::OnClear() { }

void DT_ToolManager::OnUpdateClear(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}

void DT_ToolManager::selectAll() { }

void DT_ToolManager::updateSelectAll(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}

void DT_ToolManager::deselect() { }

void DT_ToolManager::updateDeselect(GUT_CmdUI* i_cmdUI)
{
    if (i_cmdUI)
        i_cmdUI->SetEnabled(false);
}
