#pragma once

#include "GR_DrawingAccess.h"
#include "UT_String.h"

#include <memory>

class DB_MemFile;
class DT_DrawingToolManager;
class DT_VectorDrawingCommand;
class UT_UndoRedoManager;

// The listener of an open undo bracket: it collects every node event of
// the drawing access into one drawing command, made at the first event,
// and files that command with the undo manager when it is destroyed.
class DT_UndoListener : public GR_DrawingAccess::GR_Listener
{
public:
    // Takes the snapshot of the current tool's selection now.
    DT_UndoListener(const UT_String& label, DT_DrawingToolManager* manager, UT_UndoRedoManager* undoManager);
    // With a snapshot taken earlier, which the listener takes.
    DT_UndoListener(const UT_String& label, DT_DrawingToolManager* manager, UT_UndoRedoManager* undoManager,
        DB_MemFile* toolSelection);
    // Files a command that recorded something; drops an empty one.
    ~DT_UndoListener() override;

    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;

    const UT_String& GetLabel() const { return m_label; }
    const DT_VectorDrawingCommand* GetCommand() const { return m_command.get(); }

private:
    UT_String m_label;
    std::unique_ptr<DT_VectorDrawingCommand> m_command;
    std::unique_ptr<DB_MemFile> m_toolSelection;
    DT_DrawingToolManager* m_manager;
    UT_UndoRedoManager* m_undoManager;
};
