/*
 * Carries out one undo or redo step on a text node and returns the command that reverses it. The
 * constructor notes the drawing's key, the level selection and the current cell, because objects
 * may have been replaced by the time the step runs. Execute finds the drawing again by that key,
 * makes the noted cell current, changes the node at the stored position and builds the reverse
 * from the state just before the change. Nodes and tool selections are kept as memory files that
 * are rewound after use, so each can be read from its start.
 */
#include "DT_SwapTextLayerCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "FUI_FontPropObservable.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "KVOAppCommandInterface.h"

namespace {

// The drawing tool manager when the application has it current.
DT_DrawingToolManager* CurrentDrawingToolManager()
{
    KVOAppCommandInterface* application = KVOAppCommandInterface::_instance;
    return application ? dynamic_cast<DT_DrawingToolManager*>(application->GetCurrentToolManager()) : nullptr;
}

GR_TextNode* TextNodeAt(GR_VectorDrawingObj& drawing, const UT_NodePosition& position)
{
    return position.empty() ? nullptr : dynamic_cast<GR_TextNode*>(drawing.GetTextNodeAt(position));
}

} // namespace

DT_SwapTextLayerCommand::DT_SwapTextLayerCommand(GR_TextNode& node, UT_NodePosition position,
    const GR_VectorDrawingObj& drawing, Type kind, DB_MemFile* toolSelection, UT_NodePosition secondPosition)
    : UT_StreamCommand(AS_DopeSheetId(-1), nullptr)
    , m_position(std::move(position))
    , m_secondPosition(std::move(secondPosition))
    , m_kind(kind)
    , m_toolSelection(toolSelection)
{
    const AS_CellIterator& cells = AS_GlobalCellIteratorObservable();
    m_levelSelection = cells.GetAbsoluteSelection();
    m_currentCell = cells.GetCurrentPos();
    m_drawingKey = GetDrawingId(drawing);
    // A removal needs no stored node: Execute takes the node from the drawing when it runs and
    // stores it in the reverse, so later edits to the text are kept too.
    if (m_kind != kRemove)
        m_node = StoreNode(node, drawing);
}

// Leaves m_node empty; Execute fills it in where the reverse has to put a node back.
DT_SwapTextLayerCommand::DT_SwapTextLayerCommand(const DT_SwapTextLayerCommand& from, Type kind,
    UT_NodePosition position, UT_NodePosition secondPosition, DB_MemFile* toolSelection)
    : UT_StreamCommand(AS_DopeSheetId(-1), nullptr)
    , m_position(std::move(position))
    , m_secondPosition(std::move(secondPosition))
    , m_drawingKey(from.m_drawingKey)
    , m_kind(kind)
    , m_levelSelection(from.m_levelSelection)
    , m_currentCell(from.m_currentCell)
    , m_toolSelection(toolSelection)
{ }

DT_SwapTextLayerCommand::~DT_SwapTextLayerCommand() = default;

// Finds the drawing by comparing object addresses cell by cell. The current level is tried first
// as the likely place, then the other levels that are not removed. Without a scene or a match the
// key stays as default-constructed.
AS_DrawingKey DT_SwapTextLayerCommand::GetDrawingId(const GR_VectorDrawingObj& drawing) const
{
    AS_DrawingKey key;
    const AS_CellIterator& cells = AS_GlobalCellIteratorObservable();
    CDopeSheetObj* scene = cells.GetDopeSheet();
    if (!scene)
        return key;
    auto search = [&](AS_DopeSheetLevelObj* level) {
        auto* vector = dynamic_cast<AS_VectorGraphicLevelObj*>(level);
        if (!vector)
            return false;
        const int last = vector->ComputeMaxRange();
        // The last frame is included: a range of 2 looks at frames 0, 1 and 2.
        for (int frame = 0; frame <= last; ++frame) {
            AS_DopeSheetDrawingObj* cell = vector->GetDrawing(unsigned(frame));
            if (cell && cell->GetDrawingObj() == &drawing) {
                key.m_sceneId = scene->GetId();
                key.m_levelId = vector->GetLevelId();
                key.m_drawingId = cell->GetDrawingId();
                return true;
            }
        }
        return false;
    };
    AS_DopeSheetLevelObj* current = cells.GetCurrentLevelPtr();
    if (current && search(current))
        return key;
    for (const CDopeSheetObj::LevelListElem& entry : scene->GetLevelList()) {
        if (entry.m_level && !entry.m_removed && entry.m_level != current && search(entry.m_level))
            return key;
    }
    return key;
}

// The cell is looked up before anything is changed, so a missing drawing leaves the user's
// selection and current cell alone.
GR_VectorDrawingObj* DT_SwapTextLayerCommand::GetDrawingWithInfo()
{
    AS_CellIteratorObservable& cells = AS_GlobalCellIteratorObservable();
    CDopeSheetObj* scene = cells.GetDopeSheet();
    auto* level = scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(m_drawingKey.m_levelId)) : nullptr;
    AS_DopeSheetDrawingObj* cell = level ? level->GetDrawing(DopeSheetDrawingId(m_drawingKey.m_drawingId)) : nullptr;
    if (!cell)
        return nullptr;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
    // A cell without a drawing object gets one created; an object of another type is not replaced
    // and gives null.
    if (!drawing && !cell->GetDrawingObj())
        drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->CreateDrawing());
    if (!drawing)
        return nullptr;
    const bool selectionDiffers = !(m_levelSelection == cells.GetAbsoluteSelection());
    const bool cellDiffers = !(m_currentCell == cells.GetCurrentPos());
    // Noted before either is restored, since afterwards both would compare equal; Execute uses it
    // to decide whether observers must be told.
    m_notify = selectionDiffers || cellDiffers;
    if (selectionDiffers)
        cells.SetAbsoluteSelection(m_levelSelection);
    // Compared afresh rather than through cellDiffers, because setting the selection may have
    // moved the current cell.
    if (!(m_currentCell == cells.GetCurrentPos()))
        cells.SetCurrentPos(m_currentCell.GetFrame(), m_currentCell.GetVisIdx());
    return drawing;
}

DB_MemFile* DT_SwapTextLayerCommand::StoreNode(const UT_Node& node, const GR_VectorDrawingObj& drawing) const
{
    // The inner block ends the store's life before the file is rewound and released to the caller.
    auto file = std::make_unique<DB_MemFile>();
    {
        CPersistentStore store(file.get(), true);
        drawing.StoreNode(store, node);
    }
    file->Reset();
    file->ShrinkToFit();
    return file.release();
}

UT_Node* DT_SwapTextLayerCommand::LoadNode(DB_MemFile* file, GR_VectorDrawingObj& drawing) const
{
    if (!file)
        return nullptr;
    file->Reset();
    std::vector<GR_VectorStroke*> rejected;
    UT_Node* node = nullptr;
    {
        CPersistentStore store(file, true);
        node = drawing.LoadNode(store, rejected);
    }
    // A text node holds no strokes.
    for (GR_VectorStroke* stroke : rejected)
        delete stroke;
    file->Reset();
    return node;
}

DB_MemFile* DT_SwapTextLayerCommand::StoreCurrentToolSelection(DT_DrawingToolManager& manager)
{
    if (!manager.GetDrawingTool() || !manager.IsCurrentToolManager())
        return nullptr;
    auto file = std::make_unique<DB_MemFile>();
    {
        CPersistentStore store(file.get(), true);
        manager.StoreSelection(store);
    }
    file->Reset();
    return file.release();
}

void DT_SwapTextLayerCommand::RestoreCurrentToolSelection(DT_DrawingToolManager& manager, DB_MemFile& file)
{
    if (!manager.GetDrawingTool() || !manager.IsCurrentToolManager())
        return;
    file.Reset();
    {
        CPersistentStore store(&file, true);
        manager.RestoreSelection(store);
    }
    file.Reset();
}

UT_Command* DT_SwapTextLayerCommand::Execute()
{
    // A drawing that is gone (its level or its drawing deleted since) is
    // left alone: nothing to undo there.
    GR_VectorDrawingObj* drawing = GetDrawingWithInfo();
    if (!drawing)
        return NothingChanged();

    DT_DrawingToolManager* manager = CurrentDrawingToolManager();
    // Taken before the drawing changes, so the reverse can put back the selection that belongs to
    // the present state. If no reverse is made, the unique_ptr frees it.
    DB_MemFile* snapshot = manager ? StoreCurrentToolSelection(*manager) : nullptr;
    std::unique_ptr<DB_MemFile> selection(snapshot);
    auto takeSelection = [&]() { return selection.release(); };

    std::unique_ptr<DT_SwapTextLayerCommand> reverse;
    switch (m_kind) {
    case kRemove:
        if (GR_TextNode* present = TextNodeAt(*drawing, m_position)) {
            reverse.reset(new DT_SwapTextLayerCommand(*this, kInsert, m_position, UT_NodePosition(), takeSelection()));
            // The node must be stored before Erase, after which it can no longer be read.
            reverse->m_node = StoreNode(*present, *drawing);
            drawing->Erase(present);
        }
        break;
    case kInsert: {
        std::unique_ptr<UT_Node> node(m_node.Get() ? LoadNode(m_node.Get(), *drawing) : nullptr);
        if (!node)
            node = std::make_unique<GR_TextNode>(new GR_TextLayer);
        if (drawing->InsertTextNodeAt(m_position, *node)) {
            // Ownership passes to the drawing only when the insertion succeeded; otherwise the
            // unique_ptr deletes the node.
            node.release();
            reverse.reset(new DT_SwapTextLayerCommand(*this, kRemove, m_position, UT_NodePosition(), takeSelection()));
        }
        break;
    }
    case kReplace:
    case kTransform:
        if (GR_TextNode* present = TextNodeAt(*drawing, m_position)) {
            std::unique_ptr<UT_Node> node(LoadNode(m_node.Get(), *drawing));
            if (!node)
                break;
            reverse.reset(new DT_SwapTextLayerCommand(*this, m_kind, m_position, UT_NodePosition(), takeSelection()));
            reverse->m_node = StoreNode(*present, *drawing);
            // The new node goes in beside the old one before that is erased, as the old node marks
            // the place. The reverse can therefore use the same position.
            present->AddBefore(*node.release());
            drawing->Erase(present);
            // Property 15 is what DT_TextAccess names kRefreshOnly: it refreshes the font panel's
            // values and changes no text.
            FUI_GlobalFontPropObservable().UpdateAllObserver(nullptr, OB_FontPropUpdateData {15, false});
        }
        break;
    case kMove:
        if (GR_TextNode* moved = TextNodeAt(*drawing, m_secondPosition)) {
            // m_position is resolved with the node already taken out. The reverse swaps the two
            // positions: a move from A to B is undone by a move from B to A, again with the node
            // out first.
            moved->DetachFromGraph();
            if (!drawing->InsertTextNodeAt(m_position, *moved)) {
                // Back where it was, so that nothing is lost.
                if (!drawing->InsertTextNodeAt(m_secondPosition, *moved))
                    delete moved;
                break;
            }
            reverse.reset(new DT_SwapTextLayerCommand(*this, kMove, m_secondPosition, m_position, takeSelection()));
        }
        break;
    }
    if (!reverse)
        return NothingChanged();

    // The tool is reset before the stored selection is read back, and the current selection is
    // cleared first so that the two do not mix.
    if (manager) {
        manager->ResetCurrentTool();
        if (m_notify)
            AS_GlobalCellIteratorObservable().UpdateAllObserver(
                nullptr, AS_CellIteratorObserverData {AS_CellIteratorObserverData::kSelectionChanged, -1});
        if (m_toolSelection) {
            manager->ClearSelection(false);
            RestoreCurrentToolSelection(*manager, *m_toolSelection);
        }
    }
    drawing->UpdateModificationFlags();
    return reverse.release();
}
