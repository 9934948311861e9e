#pragma once

#include "UT_String.h"

#include <memory>

class DB_MemFile;
class DT_DrawingToolManager;
class DT_UndoListener;
class GR_DrawingAccess;

// The undo bracket of the vector tools, one per drawing tool manager
// (DT_DrawingToolManager::UndoRedo): every node event of the drawing
// access between BeginUndo and EndUndo becomes one undo step under the
// label; a bracket that heard no event files nothing.
class DT_UndoRedo
{
public:
    explicit DT_UndoRedo(DT_DrawingToolManager& manager);
    DT_UndoRedo(const DT_UndoRedo&) = delete;
    DT_UndoRedo& operator=(const DT_UndoRedo&) = delete;
    // Files a bracket still open.
    ~DT_UndoRedo();

    // The access the next bracket listens to; an open bracket follows it.
    void SetDrawingAccess(GR_DrawingAccess* access);
    GR_DrawingAccess* GetDrawingAccess() const { return m_access; }

    // Opens a bracket, snapshotting the current tool's selection now. A
    // bracket still open is filed first.
    void BeginUndo(const UT_String& label);
    // The same with a snapshot the caller took earlier; the bracket takes it.
    void BeginUndo(const UT_String& label, DB_MemFile* toolSelection);
    // Closes the bracket, filing what it heard.
    void EndUndo();

    bool IsOpen() const { return m_listener != nullptr; }
    // The label of the open bracket, empty when closed.
    UT_String GetLabel() const;

private:
    void Open(std::unique_ptr<DT_UndoListener> listener);

    DT_DrawingToolManager& m_manager;
    std::unique_ptr<DT_UndoListener> m_listener;
    GR_DrawingAccess* m_access = nullptr;
};
