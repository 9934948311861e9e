/*
 * Groups pencil lines by layer and colour, draws each group into an off-screen canvas, traces the
 * bitmap and inserts the outlines as brush layers. CollectLines gives the groups and one box
 * around them all, and ConvertGroups uses that box for a single mapping between drawing and
 * canvas. ConvertGroups leaves batching to its callers, which must open a topological batch before
 * it and close it after. The interactive way adds undo and reselects the new ink, while the plain
 * way brings its own canvas and does neither.
 */
#include "DT_PencilToBrush.h"

#include "BM_PixelMap.h"
#include "CCanvasViewInterface.h"
#include "CColorList.h"
#include "CGraphicOps.h"
#include "CPenStyle.h"
#include "DT_BrushTool.h"
#include "DT_DrawingSelection.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "GR_Bitmap2Vector.h"
#include "GR_Box2d.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_RendererAdaptor.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "VS_VectorizationCanvas.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr unsigned kCanvasSize = 2048;

// The chosen lines of one layer. Each map entry becomes one drawing pass, one trace and at most
// one new layer above the node.
struct LayerGroups
{
    GR_LayerNode* node = nullptr;
    // By colour id, ascending.
    std::map<CM_ColorId_t, std::vector<GR_VectorStroke*>> colours;
};

// The chosen pencil lines by layer (layer order) and colour, and the box
// they cover with room for their thickness.
std::vector<LayerGroups> CollectLines(
    const GR_VectorDrawingObj& drawing, const DT_PencilToBrush::StrokeFilter& chosen, GR_Box2d& box)
{
    std::vector<LayerGroups> layers;
    for (GR_LayerNode* node = drawing.GetBottomLayerNode(); node; node = node->GetNextLayerNode()) {
        if (!node->m_layer)
            continue;
        LayerGroups groups;
        groups.node = node;
        for (GR_VectorStroke* stroke : *node->m_layer) {
            if (!DT_PencilToBrush::IsPencilLine(stroke) || (chosen && !chosen(stroke)))
                continue;
            groups.colours[stroke->GetLineStyle().GetColorID()].push_back(stroke);
            GR_Box2d strokeBox = stroke->GetBox();
            // Room for the ink beyond the centre line, so that it is not cut off at the canvas
            // edge: thickness 10 enlarges the box by 30, and thickness 0.5 counts as 1 and
            // enlarges it by 3.
            strokeBox.Enlarge(3.0 * std::max(1.0f, stroke->GetLineStyle().GetThickness()));
            box.Add(strokeBox);
        }
        // Layers without a chosen line are left out, so an empty result tells the callers that
        // there is nothing to convert.
        if (!groups.colours.empty())
            layers.push_back(std::move(groups));
    }
    return layers;
}

// Draws, traces and inserts every group within the caller's batch.
void ConvertGroups(const std::vector<LayerGroups>& layers, const GR_Box2d& box, CGraphicOps& ops,
    GR_DrawingAccess& access, VS_VectorizationCanvas& canvas, double tolerance)
{
    // One canvas pixel per drawing unit.
    CGraphicOps unit(ops);
    unit.SetWindowCoord(-1, 1, 1, -1);
    unit.SetModelMatrix(VS_Matrix::CreateIdentity());
    unit.SetViewMatrix(VS_Matrix::CreateIdentity());
    unit.SetProjectionMatrix(VS_Matrix::CreateIdentity());
    // Limits the box before it becomes integers. At the extremes it spans 2 to the power 30, or
    // 1073741824, so its width and height still fit a 32-bit int.
    constexpr double kLimit = 1 << 29;
    GR_Box2d clamped;
    clamped.SetPoints(
        GR_Point2d(std::clamp(box.m_min.m_x, -kLimit, kLimit), std::clamp(box.m_min.m_y, -kLimit, kLimit)),
        GR_Point2d(std::clamp(box.m_max.m_x, -kLimit, kLimit), std::clamp(box.m_max.m_y, -kLimit, kLimit)));
    UT_Rect rect = clamped.GetIntegerRect();
    VS_Matrix toCanvas;
    VS_Matrix fromCanvas;
    // One pair of matrices serves every group, since the box covers them all; the second takes
    // traced points back to drawing coordinates.
    DT_BrushTool::CalculateTransformationMatrix(rect, toCanvas, fromCanvas);
    CGraphicOps scaled = DT_BrushTool::GetAppropriatelyScaledGraphicOps(canvas, unit, toCanvas);
    // Drawing into the canvas goes through graphics state derived from ops, so its renderer
    // adaptor is attached to its own visual builder again on every way out. Later drawing through
    // ops relies on that.
    struct Reattach
    {
        CGraphicOps& ops;
        ~Reattach() { ops.GetRendererAdaptor()->Attach(ops.GetVisualBuilder()); }
    } reattach {ops};
    BM_PixelMap<BM_Pixel2> traceMap(kCanvasSize, kCanvasSize);
    GR_LayerRenderer renderer;
    // IsPencilLine does not accept this type, so a line already converted is not picked up by a
    // later run.
    const GR_LineStyle hidden(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
    for (const LayerGroups& groups : layers) {
        for (const auto& [colourId, strokes] : groups.colours) {
            // A fresh list for each colour serves as the colour transform while drawing and then
            // goes to the tracer.
            CColorList colours;
            scaled.SetColorTransform(&colours);
            canvas.SetBackground(VS_RGBA(0, 0, 0, 0));
            const VS_RGBA colour = scaled.ApplyColor(colourId);
            canvas.AddColor(colour);
            if (canvas.BeginDraw(false, true, false)) {
                for (const GR_VectorStroke* stroke : strokes)
                    renderer.DrawBezierPath(scaled, stroke->GetPath(), colour, false,
                        std::max(1.0f, stroke->GetLineStyle().GetThickness()), 1.0f);
                canvas.EndDraw(false);
            }
            // The list dies at the end of this pass, so the transform must not keep pointing to
            // it.
            scaled.SetColorTransform(CGraphicOps::DefaultColorTransform());
            BM_PixelMap<BM_Pixel1>* bitmap = canvas.GetBitmap();
            // Without a bitmap the group is skipped and its lines keep their style; the same holds
            // below when no outline or no layer results.
            if (!bitmap)
                continue;
            std::vector<GR_StrokeData*> traced;
            std::vector<GR_StrokeData*> outlines;
            // Frees what is left in both lists before the next colour starts, also on the early
            // continue.
            struct Owned
            {
                std::vector<GR_StrokeData*>& a;
                std::vector<GR_StrokeData*>& b;
                ~Owned()
                {
                    DT_DeleteStrokes(a);
                    DT_DeleteStrokes(b);
                }
            } owned {traced, outlines};
            GR_Bitmap2Vector<BM_Pixel1>(*bitmap, traceMap, rect).Vectorize(traced, colours);
            // Takes the traced strokes from canvas to drawing coordinates and fits them with the
            // tolerance; only these outlines are inserted.
            DT_BrushTool::ProcessVectorizedStrokes(outlines, traced, fromCanvas, scaled, tolerance);
            GR_Layer* target = outlines.empty() ? nullptr : access.CreateLayerAbove(GR_Layer::kBrush, groups.node);
            if (!target)
                continue;
            access.Insert(outlines, target);
            // Hidden only now that its ink is in.
            for (GR_VectorStroke* stroke : strokes)
                access.SetLineStyle(stroke, hidden);
        }
    }
}

} // namespace

bool DT_PencilToBrush::IsPencilLine(const GR_VectorStroke* stroke)
{
    // The stroke must not be null.
    const GR_LineStyle::LineType type = stroke->GetLineStyle().GetLineType();
    return type == GR_LineStyle::kColoredLine || type == GR_LineStyle::kThickLine;
}

bool DT_PencilToBrush::WouldPerformWork(DT_ToolContext& context)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector)
        return false;
    const DT_DrawingSelection& selection = vector->GetSelection().GetPaintedZoneSelection();
    GR_VectorDrawingObj* drawing = vector->GetCurrentDrawingAccess().GetCurrentDrawing();
    if (!drawing || !selection.HasLineStyle())
        return false;
    // HasLineStyle was only a quick refusal; the answer needs a selected stroke of this drawing
    // whose type is a pencil one.
    for (GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            for (GR_VectorStroke* stroke : *node->m_layer)
                if (IsPencilLine(stroke) && selection.IsInSelection(stroke))
                    return true;
    return false;
}

void DT_PencilToBrush::ConvertPencilToBrush(DT_ToolContext& context, const CPenStyle& pen)
{
    auto* vector = dynamic_cast<DT_VectorToolContext*>(&context);
    if (!vector || !vector->GetSelection().GetPaintedZoneSelection().HasLineStyle())
        return;
    const DT_DrawingSelection& selection = vector->GetSelection().GetPaintedZoneSelection();
    // The cast only satisfies the parameter type of IsInSelection; the filter just asks. It holds
    // a reference to the live selection, so it is good only for the duration of this call.
    ConvertPencilLines(*vector, pen,
        [&](const GR_VectorStroke* stroke) { return selection.IsInSelection(const_cast<GR_VectorStroke*>(stroke)); });
}

void DT_PencilToBrush::ConvertPencilLines(
    DT_VectorToolContext& context, const CPenStyle& pen, const StrokeFilter& chosen)
{
    GR_DrawingAccess& access = context.GetCurrentDrawingAccess();
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    CGraphicOps* ops = context.GetGrOps();
    VS_VectorizationCanvas* canvas = context.GetVectCanvas();
    if (!drawing || !ops || !canvas)
        return;
    GR_Box2d box;
    // Collected before Backup, while the selection that the filter may consult is still untouched.
    // The groups keep plain stroke pointers, which have to stay valid until the conversion is
    // done.
    const std::vector<LayerGroups> layers = CollectLines(*drawing, chosen, box);
    if (layers.empty())
        return;
    DT_DrawingToolManager& manager = context.GetToolManager();
    DT_Selection& selection = context.GetSelection();
    selection.Backup(context);
    std::vector<GR_Layer*> created;
    {
        context.BeginUndo(UT_String(u"Convert Pencil Lines to Brush"));
        GR_DrawingAccess::GR_ChangeListener listener;
        access.AddListener(&listener);
        struct Close
        {
            DT_VectorToolContext& context;
            GR_DrawingAccess& access;
            GR_DrawingAccess::GR_ChangeListener& listener;
            ~Close()
            {
                access.RemoveListener(&listener);
                context.EndUndo();
            }
        } close {context, access, listener};
        access.BeginOperations(GR_DrawingAccess::kTopological);
        ConvertGroups(layers, box, *ops, access, *canvas, double(pen.m_smooth));
        access.EndOperations(true);
        // Asked after the batch has ended and while the listener is still registered, to learn
        // which layers the conversion added.
        listener.GetAllNewLayers(*drawing, created);
    }
    // The old selection comes back first, and then the strokes of the new layers are added to it,
    // so the fresh ink ends up selected.
    selection.Restore(context);
    std::set<GR_VectorStroke*> strokes;
    for (GR_Layer* layer : created)
        if (layer)
            for (GR_VectorStroke* stroke : *layer)
                strokes.insert(stroke);
    if (!strokes.empty())
        selection.GetPaintedZoneSelection().AddStrokesToSelection(access, strokes);
    if (CCanvasViewInterface* view = manager.GetDrawingView())
        view->InvalidateCanvas();
}

void DT_PencilToBrush::ConvertAllPencilsToBrushNoUndo(
    GR_VectorDrawingObj* drawing, CGraphicOps* ops, GR_DrawingAccess* access)
{
    if (!drawing || !ops || !access)
        return;
    GR_Box2d box;
    // A null filter accepts every pencil line.
    const std::vector<LayerGroups> layers = CollectLines(*drawing, nullptr, box);
    if (layers.empty())
        return;
    // There is no tool context to lend a canvas here, so a local one is used, and with no pen to
    // give smoothing the tolerance is 0.
    VS_VectorizationCanvas canvas(static_cast<long>(kCanvasSize), static_cast<long>(kCanvasSize));
    access->BeginOperations(GR_DrawingAccess::kTopological);
    ConvertGroups(layers, box, *ops, *access, canvas, 0.0);
    access->EndOperations(true);
}
