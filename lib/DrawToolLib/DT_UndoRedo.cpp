/*
 * Keeps at most one listener open and lets its destruction file the undo step. Both BeginUndo
 * forms end an open bracket before Open attaches the next listener, and the drawing access may be
 * null or change while a bracket is open.
 */
#include "DT_UndoRedo.h"

#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "DT_UndoListener.h"
#include "GR_DrawingAccess.h"

namespace {

// Asked once, as the bracket opens. Without a tool context it gives null, and the bracket then
// files nothing.
UT_UndoRedoManager* UndoManagerOf(DT_DrawingToolManager& manager)
{
    DT_ToolContext* context = manager.GetCurrentToolContext();
    return context ? context->m_undoRedo : nullptr;
}

} // namespace

DT_UndoRedo::DT_UndoRedo(DT_DrawingToolManager& manager)
    : m_manager(manager)
{ }

DT_UndoRedo::~DT_UndoRedo()
{
    EndUndo();
}

void DT_UndoRedo::SetDrawingAccess(GR_DrawingAccess* access)
{
    if (access == m_access)
        return;
    // The listener must leave the old access while m_access still points to it. As the same
    // listener moves over, events from both accesses form one undo step.
    if (m_listener && m_access)
        m_access->RemoveListener(m_listener.get());
    m_access = access;
    if (m_listener && m_access)
        m_access->AddListener(m_listener.get());
}

void DT_UndoRedo::BeginUndo(const UT_String& label)
{
    // A bracket whose end never came is filed before the next opens, so
    // that neither its listener nor its undo step is lost.
    EndUndo();
    Open(std::make_unique<DT_UndoListener>(label, &m_manager, UndoManagerOf(m_manager)));
}

void DT_UndoRedo::BeginUndo(const UT_String& label, DB_MemFile* toolSelection)
{
    // Owned before EndUndo runs, so an exception there cannot leak the snapshot.
    std::unique_ptr<DB_MemFile> owned(toolSelection);
    EndUndo();
    Open(std::make_unique<DT_UndoListener>(label, &m_manager, UndoManagerOf(m_manager), owned.release()));
}

// Callers end any open bracket first: replacing an attached listener here would leave the access
// with a dangling pointer.
void DT_UndoRedo::Open(std::unique_ptr<DT_UndoListener> listener)
{
    m_listener = std::move(listener);
    if (m_access)
        m_access->AddListener(m_listener.get());
}

void DT_UndoRedo::EndUndo()
{
    if (!m_listener)
        return;
    if (m_access)
        m_access->RemoveListener(m_listener.get());
    m_listener.reset();
}

UT_String DT_UndoRedo::GetLabel() const
{
    return m_listener ? m_listener->GetLabel() : UT_String();
}
