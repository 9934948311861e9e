/*
 * Collects the strokes and notable joints of the current cell's drawing and paints them over the
 * view. Build pastes the drawing into a temporary one, merges it there and stores paths and points
 * by value, so the real drawing stays unmerged. Draw only paints what was stored, so a changed
 * drawing shows up after the next Build.
 */
#include "DT_ShowStroke.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "CGraphicOps.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerRenderer.h"
#include "GR_StrokeAccess.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_WaitCursorInterface.h"
#include "RM_CursorManagerInterface.h"
#include "VS_Vector.h"
#include "VU_Utils.h"

#include <memory>

namespace {

bool ColouredOnBothSides(const GR_VectorStroke& stroke)
{
    return stroke.GetColor(GR_VectorStroke::Side0) && stroke.GetColor(GR_VectorStroke::Side1);
}

} // namespace

void DT_ShowStroke::Build(CGraphicOps& ops)
{
    // Done before the early returns: without a vector drawing the display is empty but still
    // counts as built.
    m_paths.clear();
    m_points.clear();
    m_built = true;
    AS_DopeSheetDrawingObj* cell = AS_GlobalCellIteratorObservable().GetDrawing();
    const auto* drawing = cell ? dynamic_cast<const GR_VectorDrawingObj*>(cell->GetDrawingObj()) : nullptr;
    if (!drawing)
        return;
    // Merging a large drawing takes a while.
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    GR_VectorDrawingObj merged;
    GR_DrawingAccess access(&ops);
    access.SetCurrentDrawing(&merged);
    struct Detach
    {
        // Declared after merged and access, so it is destroyed first and detaches the drawing
        // while both still exist.
        GR_DrawingAccess& access;
        ~Detach() { access.SetCurrentDrawing(nullptr); }
    } detach {access};
    access.Paste(drawing);
    access.Merge();
    GR_Layer* top = nullptr;
    for (unsigned i = 0; GR_Layer* layer = merged.GetLayerAt(i); ++i)
        top = layer;
    if (!top)
        return;
    for (GR_VectorStroke* stroke : *top) {
        for (const auto extremity : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
            const GR_StrokeAccess end(stroke, extremity);
            size_t count = 0;
            bool allColoured = true;
            GR_StrokeAccess e = end;
            // Turns right around the joint until it is back at the starting end, counting the
            // stroke ends there. Each stroke has two ends, so the limit stops a walk that never
            // returns.
            do {
                ++count;
                allColoured = allColoured && ColouredOnBothSides(*e.GetStroke());
                e = e.GetRightTurn();
            } while (e != end && e.GetStroke() && count <= top->GetNumStrokes() * 2);
            // One end is loose, two are a plain continuation without a mark, three or more a
            // joint. Three strokes meeting insert equal values three times, and the set keeps one.
            if (count != 2)
                m_points.insert(PointOfInterest {end.GetJointPosition(), allColoured, count > 2});
        }
        m_paths.emplace_back(stroke->GetPath(), ColouredOnBothSides(*stroke));
    }
}

void DT_ShowStroke::Draw(CGraphicOps& ops, bool showColouredStrokes, bool showColouredPoints)
{
    GR_LayerRenderer renderer;
    for (const auto& [path, coloured] : m_paths)
        if (!coloured || showColouredStrokes)
            renderer.DrawBezierPath(ops, path, VS_RGBA(64, 128, 255, 255), false, 0.0f, 3.0f);
    for (const PointOfInterest& point : m_points) {
        if (point.second && !showColouredPoints)
            continue;
        const VS_Vector position(float(point.first.m_x), float(point.first.m_y), 0.0f);
        // Build leaves out joints of exactly two ends, so the other case is a loose end.
        if (point.third)
            VU_Utils::DrawFixedSizeFilledSquare(
                ops, position, 0.0, VS_RGBA(0, 128, 0, 255), VS_RGBA(0, 64, 0, 255), 3.0);
        else
            VU_Utils::DrawFixedSizeFilledSquare(
                ops, position, 0.0, VS_RGBA(255, 0, 0, 255), VS_RGBA(128, 0, 0, 255), 3.0);
    }
}
