#pragma once

#include "AS_DopeSheetId.h"
#include "GR_DrawingAccess.h"

#include <memory>

class CPersistentStore;
class DB_MemFile;
class DT_VectorDrawingCommand;
class UT_Command;

// Drawing-change commands outside the tool manager: a listener that
// records them for code that keeps the command itself, and their stored
// form.
namespace DT_Util {

// Collects every node event of the drawing access it listens to into one
// drawing command, made at the first event.
class UndoListener : public GR_DrawingAccess::GR_Listener
{
public:
    // The command gets no snapshot, the current scene and no restoring.
    UndoListener();
    // The command gets these; the snapshot is the command's once it exists.
    UndoListener(DB_MemFile* toolSelection, const AS_DopeSheetId& scene, bool restoreToolSelection);
    // Deletes a command not retrieved.
    ~UndoListener() override;

    void Notify(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event) override;
    // The command, handed over and forgotten; null when nothing was heard.
    DT_VectorDrawingCommand* Retrieve();

private:
    std::unique_ptr<DT_VectorDrawingCommand> m_command;
    bool m_withArguments = false;
    std::unique_ptr<DB_MemFile> m_toolSelection;
    AS_DopeSheetId m_scene;
    bool m_restoreToolSelection = false;
};

// A 32-bit tag, then the command: 0 for none, 1 and a drawing command, or
// for a group of n >= 2 children n and each child the same way. A group of
// one child is stored as that child and an empty group as none. Returns
// false, writing nothing, for a command of any other kind (or a group
// holding one).
bool StoreCommand(CPersistentStore& store, const UT_Command* command);
// The command stored, or null for tag 0; the caller owns it. A malformed
// record is the storage error and gives nothing.
UT_Command* LoadCommand(CPersistentStore& store);

} // namespace DT_Util
