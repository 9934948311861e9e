#pragma once

#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_DrawingAccess.h"
#include "UT_String.h"
#include "UT_UndoRedoManager.h"

// Keeps a listener on a drawing access for one scope: the tree changes of
// the operations run meanwhile reach it.
class DT_ListenerScope
{
public:
    DT_ListenerScope(GR_DrawingAccess& access, GR_DrawingAccess::GR_Listener& listener)
        : m_access(access)
        , m_listener(listener)
    {
        m_access.AddListener(&m_listener);
    }
    DT_ListenerScope(const DT_ListenerScope&) = delete;
    DT_ListenerScope& operator=(const DT_ListenerScope&) = delete;
    ~DT_ListenerScope() { m_access.RemoveListener(&m_listener); }

private:
    GR_DrawingAccess& m_access;
    GR_DrawingAccess::GR_Listener& m_listener;
};

// Gathers the records of one change into one undo step, filed under the
// label however the change ends. Nothing without an undo manager.
class DT_UndoMarkScope
{
public:
    DT_UndoMarkScope(UT_UndoRedoManager* undo, const UT_String& label)
        : m_undo(undo)
        , m_label(label)
    {
        if (m_undo)
            m_undo->OpenUndoMark();
    }
    DT_UndoMarkScope(const DT_UndoMarkScope&) = delete;
    DT_UndoMarkScope& operator=(const DT_UndoMarkScope&) = delete;
    ~DT_UndoMarkScope()
    {
        if (m_undo)
            m_undo->CloseUndoMark(m_label);
    }

private:
    UT_UndoRedoManager* m_undo;
    UT_String m_label;
};

// The tool context's undo bracket (the drawing's records of one change) for
// one scope.
class DT_UndoBracketScope
{
public:
    DT_UndoBracketScope(DT_ToolContext& context, const UT_String& label)
        : m_undo(SafeUndoRedo(context))
    {
        if (m_undo)
            m_undo->BeginUndo(label);
    }
    DT_UndoBracketScope(const DT_UndoBracketScope&) = delete;
    DT_UndoBracketScope& operator=(const DT_UndoBracketScope&) = delete;
    ~DT_UndoBracketScope()
    {
        if (m_undo)
            m_undo->EndUndo();
    }

private:
    DT_UndoRedo* m_undo;
};
