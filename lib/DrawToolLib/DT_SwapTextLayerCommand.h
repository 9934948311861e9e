#pragma once

#include "AS_DrawingKey.h"
#include "AS_LevelsSelection.h"
#include "CSelection.h"
#include "UT_Node.h"
#include "UT_SharedPtr.h"
#include "UT_StreamCommand.h"

#include <memory>

class DB_MemFile;
class DT_DrawingToolManager;
class GR_TextNode;
class GR_VectorDrawingObj;

// The undo command of text-layer changes: it removes, inserts, replaces or
// moves one text node of a drawing, hands back its own reverse, and puts
// back the drawing tool's selection as it was when the change was recorded.
class DT_SwapTextLayerCommand : public UT_StreamCommand
{
public:
    enum Type : int32_t
    {
        // Removes the node at the position.
        kRemove = 0,
        // Inserts the stored node (a new empty one without) at the position.
        kInsert = 1,
        // Replaces the node at the position by the stored one.
        kReplace = 2,
        // The same, after a move or a transformation.
        kTransform = 3,
        // Moves the node at the second position to the position.
        kMove = 4,
    };

    // Takes over `toolSelection`.
    DT_SwapTextLayerCommand(GR_TextNode& node, UT_NodePosition position, const GR_VectorDrawingObj& drawing, Type kind,
        DB_MemFile* toolSelection, UT_NodePosition secondPosition);
    ~DT_SwapTextLayerCommand() override;

    // Nothing changed (and no reverse) when the drawing is gone or no text
    // node stands where the command acts.
    UT_Command* Execute() override;

    AS_DrawingKey GetDrawingId(const GR_VectorDrawingObj& drawing) const;
    // The drawing the command acts on, its cell made current again; throws
    // when the level or the drawing is gone.
    GR_VectorDrawingObj* GetDrawingWithInfo();
    DB_MemFile* StoreNode(const UT_Node& node, const GR_VectorDrawingObj& drawing) const;
    // The node read back, owned by the caller; the file is rewound.
    UT_Node* LoadNode(DB_MemFile* file, GR_VectorDrawingObj& drawing) const;

    // Null unless the manager is current with a drawing tool.
    static DB_MemFile* StoreCurrentToolSelection(DT_DrawingToolManager& manager);
    static void RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& file);

    Type GetType() const { return m_kind; }
    const UT_NodePosition& GetPosition() const { return m_position; }
    const UT_NodePosition& GetSecondPosition() const { return m_secondPosition; }
    const AS_DrawingKey& GetDrawingKey() const { return m_drawingKey; }
    bool HasNodeSnapshot() const { return m_node.Get() != nullptr; }
    bool HasToolSelection() const { return m_toolSelection != nullptr; }

private:
    // For reverses: the same cell, selection and drawing, a new kind.
    DT_SwapTextLayerCommand(const DT_SwapTextLayerCommand& from, Type kind, UT_NodePosition position,
        UT_NodePosition secondPosition, DB_MemFile* toolSelection);

    UT_NodePosition m_position;
    UT_NodePosition m_secondPosition;
    AS_DrawingKey m_drawingKey;
    UT_SharedPtr<DB_MemFile> m_node;
    Type m_kind;
    AS_LevelsSelection m_levelSelection;
    CSelection m_currentCell;
    bool m_notify = false;
    std::unique_ptr<DB_MemFile> m_toolSelection;
};
