/*
 * Applies one drag to all the unlocked vector drawings found along the current column, while the
 * frame, the outline and the empty test come from the current drawing alone. A press picks a
 * handle or an object and starts the manipulator; the release hands its matrix to
 * ModifySelectionPermenantly, which gathers the drawings, tests each one's box against the reach
 * limit and then changes strokes and text. Strokes are replaced by transformed copies in new
 * layers, whereas text layers are transformed in place, each with its own command. When there is
 * an undo manager, one mark encloses both kinds of change.
 */
#include "DT_RepositionAllDrawingTool.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "CCanvas.h"
#include "CGraphicOps.h"
#include "DT_DrawingSelection.h"
#include "DT_SwapTextLayerCommand.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_ManipulableObj.h"
#include "GR_StrokeData.h"
#include "GR_TextLayer.h"
#include "GR_TextNode.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_WaitCursorInterface.h"
#include "RM_CursorManagerInterface.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"
#include "VS_RGBA.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

using Manipulator = DT_SelectableObjectManipulator;

UT_String Label()
{
    return UT_LoadString(UT_String(u"IDS_DT_REPOSITION_TOOL"), "DT_Strings");
}

GR_VectorDrawingObj* VectorDrawing(const DT_ToolContext& context)
{
    return dynamic_cast<GR_VectorDrawingObj*>(context.GetDrawingObj());
}

// Every unlocked vector drawing exposed in the current level, each once.
std::vector<GR_VectorDrawingObj*> LevelDrawings()
{
    AS_CellIterator cells(AS_GlobalCellIteratorObservable());
    const CSelection current = cells.GetCurrentPos();
    // One drawing can be exposed on several frames. Without the set, a drawing shown on four
    // frames and scaled by 2 would be scaled four times and end 16 times as large.
    std::set<GR_VectorDrawingObj*> seen;
    std::vector<GR_VectorDrawingObj*> drawings;
    if (!cells.BeginVisibleFullIteration(true))
        return drawings;
    // Back to the cell that was current, so that the frames walked are those of its column and not
    // of wherever the iteration begins.
    cells.SetCurrentPos(current.GetFrame(), current.GetVisIdx());
    cells.FirstFrame();
    do {
        AS_DopeSheetDrawingObj* cell = cells.GetDrawing();
        // In a do-while, `continue` jumps to the condition, so NextFrame still advances past a
        // skipped cell.
        if (!cell || cell->IsDrawingLocked())
            continue;
        auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(cell->GetDrawingObj());
        if (drawing && seen.insert(drawing).second)
            drawings.push_back(drawing);
    } while (cells.NextFrame());
    return drawings;
}

// The layers of the drawing, each followed by a copy of its strokes moved
// by the matrix, colours moved once per layer; with `move` the originals go.
void RepositionLayers(GR_DrawingAccess& access, GR_VectorDrawingObj& drawing, const GR_Matrix2x3& matrix, bool move)
{
    // The nodes are listed before anything changes, because CreateLayerAbove adds nodes to the
    // same chain: a live walk would meet the new copies and transform them again.
    std::vector<GR_LayerNode*> nodes;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        nodes.push_back(node);
    for (GR_LayerNode* node : nodes) {
        const GR_Layer* layer = node->m_layer;
        if (!layer)
            continue;
        // Keyed by the colour's address, so strokes of the layer that point at the same colour
        // object also share the one moved copy.
        std::map<const GR_Color*, UT_SharedPtr<GR_Color>> moved;
        const auto transformed = [&](UT_SharedPtr<GR_Color>& colour) {
            if (!colour)
                return;
            auto found = moved.find(colour.Get());
            if (found == moved.end())
                found = moved.emplace(colour.Get(), GR_Color::CopyMovedVersion(colour.Get(), matrix)).first;
            colour = found->second;
        };
        std::vector<GR_StrokeData*> copies;
        for (const GR_VectorStroke* stroke : *layer) {
            auto copy = std::make_unique<GR_StrokeData>();
            stroke->GetStrokeData(*copy);
            copy->m_path *= matrix;
            transformed(copy->m_color0);
            transformed(copy->m_color1);
            copies.push_back(copy.release());
        }
        // The copies still belong to this function, which deletes them right after the call. A
        // layer without strokes gets no copy, but is erased below like the others when `move` is
        // set.
        if (!copies.empty())
            access.CreateLayerAbove(copies, layer->GetLayerType(), layer);
        for (GR_StrokeData* left : copies)
            delete left;
    }
    if (!move)
        return;
    // Erasing waits until the copies of all the layers are in, since each original layer marks the
    // place where its copy is inserted. The position is made from the node at each turn, after the
    // earlier erasures.
    for (GR_LayerNode* node : nodes)
        access.EraseNodeAt(UT_NodePosition(node));
}

} // namespace

DT_RepositionAllDrawingTool::DT_RepositionAllDrawingTool(DT_ToolContext& context)
    : DT_BaseSelectionTool(context)
{ }

DT_RepositionAllDrawingTool::~DT_RepositionAllDrawingTool() = default;

// Having no current vector drawing counts as empty, which also makes ModifySelectionPermenantly
// return before it looks at the rest of the level.
bool DT_RepositionAllDrawingTool::IsSelectionEmpty() const
{
    const GR_VectorDrawingObj* drawing = VectorDrawing(m_context);
    if (!drawing)
        return true;
    const GR_LayerNode* bottom = drawing->GetBottomLayerNode();
    const bool strokes = bottom && bottom->m_layer && !bottom->m_layer->GetStrokes().empty();
    return !strokes && !drawing->GetBottomTextNode();
}

GR_Box2d DT_RepositionAllDrawingTool::GetSelectionBoundingBox() const
{
    const GR_VectorDrawingObj* drawing = VectorDrawing(m_context);
    return drawing ? drawing->GetBox() : GR_Box2d();
}

void DT_RepositionAllDrawingTool::DrawSelectionOutline(CGraphicOps& ops)
{
    if (GR_VectorDrawingObj* drawing = VectorDrawing(m_context))
        drawing->DrawOutline(ops, VS_RGBA(255, 128, 0, 255));
}

void DT_RepositionAllDrawingTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas* canvas = m_context.m_canvas;
    if (!ops || !canvas)
        return;
    const GR_Box2d box = GetSelectionBoundingBox();
    // The handles are tried first. Only a miss goes on to pick the front object, with the
    // manipulator passed along as an extra, and that object must be one that a selection accepts.
    bool start = !IsSelectionEmpty() && m_manipulator.GeometricPicking(point, *ops, box);
    if (!start && m_context.GetDrawingObj()) {
        DrawManipulator extra(m_manipulator, box);
        GR_ManipulableObj* object = m_manipulator.GetFrontMostObject(point, m_context, extra);
        start = object && DT_DrawingSelection::IsSelectable(object);
    }
    if (start) {
        m_manipulator.OnButtonDown(point, *canvas, *ops, IsSelectionEmpty());
        // OnButtonDown has just chosen a mode; on a locked context it is put back to idle, so the
        // release finds nothing to apply.
        if (m_context.IsLocked())
            m_manipulator.m_mode = Manipulator::kIdle;
    }
    // Done whether or not something was hit, because the release calls EndOverlay in both cases.
    m_manipulator.FlushPicking();
    canvas->BeginOverlay();
}

void DT_RepositionAllDrawingTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    SetAnchorPoint(point);
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    if (m_context.GetDrawingObj() && m_manipulator.m_mode != Manipulator::kIdle) {
        // Taken by value, as the change that receives it can reset the manipulator's own matrix.
        const GR_Matrix2x3 transformation = m_manipulator.m_transformation;
        // A click without a drag leaves the identity, and then no undo step is made.
        if (!transformation.IsIdentity()) {
            ModifySelectionPermenantly(transformation, true);
            // The box is read again after the change, so the manipulator gets the frame of the
            // drawing where it now lies.
            m_manipulator.OnButtonUp(GetSelectionBoundingBox());
        }
    }
    m_manipulator.m_mode = Manipulator::kIdle;
    InvalidateCanvas();
}

RM_CursorManagerInterface::Cursor DT_RepositionAllDrawingTool::GetCursor(const UT_Point& point)
{
    const RM_CursorManagerInterface::Cursor cursor = DT_BaseSelectionTool::GetCursor(point);
    return cursor == RM_CursorManagerInterface::Cursor(0) ? RM_CursorManagerInterface::Cursor(2) : cursor;
}

void DT_RepositionAllDrawingTool::ModifySelectionPermenantly(const GR_Matrix2x3& matrix, bool move)
{
    // The test looks at the current drawing only: when that is empty, the other drawings of the
    // level are left alone too.
    if (IsSelectionEmpty() || !dynamic_cast<DT_VectorToolContext*>(&m_context))
        return;
    const std::vector<GR_VectorDrawingObj*> drawings = LevelDrawings();
    // A handle drag that would blow the drawings up past the tools' reach is
    // refused whole rather than half applied.
    for (const GR_VectorDrawingObj* drawing : drawings)
        if (!DT_StaysWithinReach(drawing->GetBox(), matrix))
            return;
    const UT_String label = Label();
    UT_UndoRedoManager* undo = m_context.m_undoRedo;
    // The mark is opened after all the refusals, so a refused drag leaves no empty step in the
    // history.
    if (undo)
        undo->OpenUndoMark();
    // Held until the function returns, so the wait cursor also covers the text loop.
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (drawings.size() > 1 && RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();

    if (DT_UndoRedo* bracket = SafeUndoRedo(m_context)) {
        bracket->BeginUndo(label);
        for (GR_VectorDrawingObj* drawing : drawings)
            RepositionLayers(SafeCurrentDrawingAccessForDrawing(m_context, *drawing), *drawing, matrix, move);
        bracket->EndUndo();
    }

    // Text layers, each recorded as a move of its own within the same step.
    for (GR_VectorDrawingObj* drawing : drawings) {
        for (GR_TextNode* node = drawing->GetBottomTextNode(); node; node = node->GetNextTextNode()) {
            if (!node->m_textLayer)
                continue;
            // The command is built before the layer is transformed, while the node still has the
            // state that undo must bring back. As the change is then made directly, the command is
            // added with AddUndo and not executed.
            auto command = std::make_unique<DT_SwapTextLayerCommand>(*node, UT_NodePosition(node), *drawing,
                DT_SwapTextLayerCommand::kTransform, nullptr, UT_NodePosition());
            node->m_textLayer->applyTransform(matrix);
            if (undo)
                undo->AddUndo(std::move(command), UT_String("Move Text"));
        }
        // Text was changed on its layer without going through the drawing's access, so the flags
        // are brought up to date here.
        drawing->UpdateModificationFlags();
    }
    // Called for its effect, the result being unused: the stroke loop asked for the access of one
    // drawing after another, and this asks for the current one again.
    SafeCurrentDrawingAccess(m_context);
    if (undo)
        undo->CloseUndoMark(label);
    InvalidateCanvas();
}
