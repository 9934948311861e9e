#pragma once

#include "AS_DrawingKey.h"
#include "AS_LevelsSelection.h"
#include "CSelection.h"
#include "GR_DrawingAccess.h"
#include "GUT_CommandContext.h"
#include "UT_Command.h"
#include "UT_SharedPtr.h"

#include <list>
#include <memory>

class AS_DopeSheetDrawingObj;
class CPersistentStore;
class DB_MemFile;
class DT_DrawingToolManager;
class GR_VectorDrawingObj;
class UT_Node;

// One undoable change of vector drawings: the node events a drawing access
// reported, each with what is needed to reverse it. Executing reverses the
// events newest first directly on the drawings and records the reverse in
// a new command of the same kind, so undo and redo mirror each other. It
// may carry a snapshot of the current tool's selection, put back after it
// runs.
class DT_VectorDrawingCommand : public UT_Command
{
public:
    using Event = GR_DrawingAccess::GR_Listener::Event;

    // One recorded event.
    struct Info
    {
        AS_DrawingKey m_key;
        Event m_event;
        // The node's content before an erase or a change.
        UT_SharedPtr<DB_MemFile> m_storedNode;
        // The global cell iterator's selection and current cell then.
        AS_LevelsSelection m_selection;
        CSelection m_currentPos;
    };
    using Infos = std::list<Info>;

    // No snapshot, no restoring, the current scene.
    DT_VectorDrawingCommand();
    // Takes the snapshot.
    DT_VectorDrawingCommand(DB_MemFile* toolSelection, const AS_DopeSheetId& scene, bool restoreToolSelection);
    DT_VectorDrawingCommand(const DT_VectorDrawingCommand&) = delete;
    DT_VectorDrawingCommand& operator=(const DT_VectorDrawingCommand&) = delete;
    ~DT_VectorDrawingCommand() override;

    // Records one event, heard before the drawing changes (after, for an
    // insertion or a move).
    void AddEvent(const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event);

    // The reverse command; null without records. When a drawing a record
    // names is gone, nothing is changed and null is returned as a change
    // that changed nothing.
    UT_Command* Execute() override;
    // The records' memory and their stored nodes, in bytes.
    uint32_t GetSize() override;
    void RestoreContext() override;

    bool Store(CPersistentStore& store) const;
    // Replaces records and scene; a malformed record is the storage error
    // and leaves the command as it was.
    bool Load(CPersistentStore& store);

    // The manager's selection in a new rewound memory stream; null when the
    // manager has no current tool or is not the current tool manager.
    static DB_MemFile* StoreCurrentToolSelection(DT_DrawingToolManager& manager);
    // Reads it back under the same conditions and rewinds the stream.
    static void RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& toolSelection);

    // A manager whose painted-zone selection points into drawings: every
    // execution clears it (keeping its backup) before changing them.
    static void WatchSelection(DT_DrawingToolManager* manager, bool watch);

    const Infos& GetEvents() const { return m_events; }
    bool IsEmpty() const { return m_events.empty(); }
    bool GetRestoreToolSelection() const { return m_restoreToolSelection; }
    const DB_MemFile* GetToolSelection() const { return m_toolSelection.get(); }
    AS_DopeSheetId GetSceneId() const { return m_context.GetSceneId(); }

    // The key of the drawing in the current scene: the current level first,
    // then every level in composition order; a default key when no cell
    // exposes it.
    static AS_DrawingKey GetDrawingId(const GR_VectorDrawingObj& drawing);

private:
    void AddEvent(
        const AS_DrawingKey& key, const GR_VectorDrawingObj& drawing, const UT_Node& node, const Event& event);
    Infos::iterator GetPreviousEvent(const AS_DrawingKey& key, const UT_NodePosition& position);
    void EraseEvent(Infos::iterator record);
    void Append(const AS_DrawingKey& key, const Event& event, UT_SharedPtr<DB_MemFile> stored);

    bool m_restoreToolSelection = false;
    Infos m_events;
    std::unique_ptr<DB_MemFile> m_toolSelection;
    GUT_CommandContext m_context;
};

// The drawing a key names in the current scene, or null when its level is
// not a drawing level (a vector level with `vectorOnly`) of that scene or
// has no such drawing.
AS_DopeSheetDrawingObj* DT_FindDrawing(const AS_DrawingKey& key, bool vectorOnly);
