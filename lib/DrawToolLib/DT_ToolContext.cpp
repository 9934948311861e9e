/*
 * Gives drawing tools their surroundings: plain queries go straight to the tool manager, while the
 * vector context adds a drawing access and a text access that it points at the current cell's
 * drawing on request. Both accesses are long-lived members, so each request rebinds the same
 * object that earlier callers may still hold. The undo bracket uses the drawing access as last
 * bound, so it has to be bound before the bracket opens. The free functions reach these services
 * from a base context reference.
 */
#include "DT_ToolContext.h"

#include "DT_DrawingToolManager.h"
#include "DT_ToolsSettings.h"
#include "GR_LayerNode.h"
#include "GR_VectorDrawingObj.h"
#include "VS_VectorizationCanvas.h"

namespace {

constexpr long kVectorizationSize = 2048;

} // namespace

DT_ToolContext::DT_ToolContext(DT_DrawingToolManager& manager, DT_ToolsSettings& settings)
    : m_manager(manager)
    , m_settings(settings)
{ }

DT_ToolContext::~DT_ToolContext()
{
    m_grOps = nullptr;
    m_canvas = nullptr;
    m_undoRedo = nullptr;
}

GR_DrawingObj* DT_ToolContext::GetDrawingObj() const
{
    return m_manager.GetDrawingObj();
}

void DT_ToolContext::LoadDrawingObj(bool* existed)
{
    m_manager.LoadDrawingObj(existed);
}

AS_DrawingKey DT_ToolContext::GetCurrentDrawingId() const
{
    return m_manager.GetCurrentDrawingId();
}

bool DT_ToolContext::IsInOverrideMode() const
{
    return m_manager.IsInOverrideMode();
}

bool DT_ToolContext::IsLocked() const
{
    return m_manager.IsLocked();
}

// The text access receives this context before the canvas and the selection reference are
// initialised, so its constructor must not use them.
DT_VectorToolContext::DT_VectorToolContext(
    DT_DrawingToolManager& manager, DT_ToolsSettings& settings, DT_Selection& selection)
    : DT_ToolContext(manager, settings)
    , m_drawingAccess(nullptr)
    , m_textAccess(*this)
    , m_vectCanvas(std::make_unique<VS_VectorizationCanvas>(kVectorizationSize, kVectorizationSize))
    , m_selection(selection)
{ }

// Defined here because the unique_ptr needs the complete canvas type to delete it; the header only
// declares that type.
DT_VectorToolContext::~DT_VectorToolContext() = default;

void DT_VectorToolContext::SetGrOps(CGraphicOps* ops)
{
    DT_ToolContext::SetGrOps(ops);
    m_drawingAccess.SetGrOps(ops);
}

GR_DrawingAccess& DT_VectorToolContext::GetCurrentDrawingAccess()
{
    m_drawingAccess.SetCurrentDrawing(GetDrawingObj());
    // Taken back from the drawing access, so that both accesses work on the same drawing.
    m_textAccess.SetCurrentDrawing(m_drawingAccess.GetCurrentDrawing());
    return m_drawingAccess;
}

DT_TextAccess& DT_VectorToolContext::GetCurrentTextAccess()
{
    GetCurrentDrawingAccess();
    return m_textAccess;
}

void DT_VectorToolContext::BeginUndo(const UT_String& label)
{
    m_manager.GetUndoRedo(m_drawingAccess)->BeginUndo(label);
}

void DT_VectorToolContext::EndUndo()
{
    m_manager.GetUndoRedo(m_drawingAccess)->EndUndo();
}

bool DT_VectorToolContext::GetPasteInfo(const AS_DrawingKey& key, PasteOffsets& out) const
{
    const auto found = m_pasteOffsets.find(key);
    if (found == m_pasteOffsets.end())
        return false;
    out = found->second;
    return true;
}

// Merging wins when both settings are on. A previous layer at a position of length 2, such as {0,
// 3}, is merged; one at {0, 3, 1} ends the call, without trying the move to the bottom.
void DT_VectorToolContext::MergeLastTwoLayersPolicy()
{
    if (m_settings.m_mergeWithTopLayer) {
        GR_DrawingAccess& access = GetCurrentDrawingAccess();
        GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
        GR_LayerNode* top = drawing ? drawing->GetTopLayerNode() : nullptr;
        GR_LayerNode* previous = top ? top->GetPreviousLayerNode() : nullptr;
        // A layer nested in a group stays apart from the new one.
        if (!previous || UT_NodePosition(previous).size() > 2)
            return;
        GR_DrawingAccess::LayerSet layers {top->m_layer, previous->m_layer};
        access.Merge(layers);
    } else if (m_settings.m_drawBehindLayer) {
        GR_DrawingAccess& access = GetCurrentDrawingAccess();
        GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
        GR_LayerNode* top = drawing ? drawing->GetTopLayerNode() : nullptr;
        if (!top)
            return;
        const UT_NodePosition from(top);
        access.BeginOperations(GR_DrawingAccess::kTopological);
        access.MoveNode(UT_NodePosition {0, 0}, from);
        access.EndOperations(true);
    }
}

// The cast is to a reference, so a context of another level kind throws std::bad_cast.
GR_DrawingAccess& SafeCurrentDrawingAccess(DT_ToolContext& context)
{
    return dynamic_cast<DT_VectorToolContext&>(context).GetCurrentDrawingAccess();
}

DT_Selection& SafeSelectionForDrawing(DT_ToolContext& context)
{
    return dynamic_cast<DT_VectorToolContext&>(context).GetSelection();
}

DT_UndoRedo* SafeUndoRedo(DT_ToolContext& context)
{
    return context.GetToolManager().GetUndoRedo(SafeCurrentDrawingAccess(context));
}

GR_DrawingAccess& SafeCurrentDrawingAccessForDrawing(DT_ToolContext& context, GR_DrawingObj& drawing)
{
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    // Must follow the call above, which binds to the current cell. The text access stays on that
    // cell's drawing, and the next request for the current access replaces this binding.
    access.SetCurrentDrawing(&drawing);
    return access;
}
