#pragma once

#include "UT_String.h"

class DT_DrawingToolManager;
class GR_DrawingAccess;

// The undo bracket of the vector tools: every change of the drawing
// between BeginUndo and EndUndo becomes one undo step under the label.
// TODO(DrawToolLib): record the changes as one drawing-change command; for
// now the bracket keeps its label and binding only.
class DT_UndoRedo
{
public:
    explicit DT_UndoRedo(DT_DrawingToolManager& manager)
        : m_manager(manager)
    { }

    void SetDrawingAccess(GR_DrawingAccess* access) { m_access = access; }
    GR_DrawingAccess* GetDrawingAccess() const { return m_access; }
    void BeginUndo(const UT_String& label)
    {
        m_label = label;
        m_open = true;
    }
    void EndUndo() { m_open = false; }
    bool IsOpen() const { return m_open; }
    const UT_String& GetLabel() const { return m_label; }

private:
    DT_DrawingToolManager& m_manager;
    GR_DrawingAccess* m_access = nullptr;
    UT_String m_label;
    bool m_open = false;
};
