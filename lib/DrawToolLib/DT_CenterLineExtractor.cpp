/*
 * Replaces painted strokes by lines along their middle, in the pen's colour and size, as one undo
 * step. The strokes, the selected ones or else those of the whole drawing, are copied into two
 * temporary layers and erased in a first group of operations. A second group extracts the centre
 * lines from these layers into a new one and empties them. A listener follows the edits from start
 * to end, so that the earlier line selection can be restored and the new layers selected with it.
 */
#include "DT_CenterLineExtractor.h"

#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DT_DrawingSelection.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_CenterLineExtractor.h"
#include "GR_Color.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_WaitCursorInterface.h"
#include "RM_CursorManagerInterface.h"
#include "UT_LoadString.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

// Compares addresses without following the wanted pointer, so it can be asked about a layer that
// has since been deleted. Null is not found, as the walk stops at the first null.
bool HasLayer(const GR_VectorDrawingObj& drawing, const GR_Layer* wanted)
{
    for (unsigned i = 0; GR_Layer* layer = drawing.GetLayerAt(i); ++i)
        if (layer == wanted)
            return true;
    return false;
}

// The longest straight piece of a work outline, in device pixels. The
// middle of a shape is found from triangles between its outline's points:
// a side drawn as one long segment (a painted rectangle) would leave only
// corner triangles, whose middle line is all end and is trimmed away.
constexpr double kLongestPiece = 6.0;

// Keeps the given points and adds evenly spaced ones between them: a side of length 20 with a
// longest piece of 6 gives ceil(3.33) = 4 pieces, so three points are added, at 5, 10 and 15. A
// side of zero or non-finite length gets none.
void AppendEvenly(const std::vector<GR_Point2d>& points, double longest, GR_BezierPath2d& path)
{
    for (size_t i = 0; i < points.size(); ++i) {
        if (i > 0) {
            const GR_Point2d& a = points[i - 1];
            const GR_Point2d& b = points[i];
            const double length = std::hypot(b.m_x - a.m_x, b.m_y - a.m_y);
            const double pieces = std::isfinite(length) && longest > 0.0 ? std::ceil(length / longest) : 1.0;
            // Bounded: an outline far larger than the view keeps its points.
            const int count = pieces > 1.0 && pieces <= 4096.0 ? int(pieces) : 1;
            for (int k = 1; k < count; ++k)
                path.Append(GR_Point2d(a.m_x + (b.m_x - a.m_x) * k / count, a.m_y + (b.m_y - a.m_y) * k / count), true);
        }
        path.Append(points[i], true);
    }
}

void EraseAll(GR_DrawingAccess& access, GR_Layer& layer)
{
    // The pointers are copied first, since erasing takes strokes out of the layer being walked.
    const std::vector<GR_VectorStroke*> strokes(layer.begin(), layer.end());
    for (GR_VectorStroke* stroke : strokes)
        access.Erase(stroke);
}

} // namespace

void DT_CenterLineExtractor::ExtractCenterLine(DT_ToolContext& context)
{
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_VectorDrawingObj* drawing = access.GetCurrentDrawing();
    CGraphicOps* ops = context.GetGrOps();
    if (!drawing || !ops || !drawing->GetLayerAt(0))
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    DT_Selection& selection = SafeSelectionForDrawing(context);
    DT_DrawingSelection& zones = selection.GetPaintedZoneSelection();
    // Collected before any edit, while the layers hold only the original strokes. A colour on
    // either side is enough; strokes with none are left alone.
    std::vector<GR_VectorStroke*> candidates;
    for (unsigned i = 0; GR_Layer* layer = drawing->GetLayerAt(i); ++i)
        for (GR_VectorStroke* stroke : *layer)
            if ((stroke->GetColor(GR_VectorStroke::Side0) || stroke->GetColor(GR_VectorStroke::Side1))
                && (zones.IsEmpty() || zones.IsInSelection(stroke)))
                candidates.push_back(stroke);
    if (candidates.empty())
        return;

    DT_DrawingSelection::ChangeListener changes;
    access.AddListener(&changes);
    // Declared after the listener and so destroyed before it: the access drops its pointer on
    // every way out while the listener still exists.
    struct Detach
    {
        GR_DrawingAccess& access;
        GR_DrawingAccess::GR_Listener* listener;
        ~Detach() { access.RemoveListener(listener); }
    } detach {access, &changes};

    // The selected lines stay selected: kept by their record, which finds
    // them again after the edit.
    std::unique_ptr<DB_MemFile> lines;
    if (zones.HasLineStyle()) {
        std::set<GR_VectorStroke*> selected;
        for (const auto& [layer, entry] : zones.GetLayers())
            selected.insert(entry.second.begin(), entry.second.end());
        DT_DrawingSelection only;
        only.AddStrokesToSelection(access, selected);
        lines = std::make_unique<DB_MemFile>();
        {
            CPersistentStore store(*lines, true);
            only.Store(context, store);
        }
        lines->Reset();
    }

    DT_UndoRedo* bracket = SafeUndoRedo(context);
    bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_EXTRACT_CENTER_LINE"), "DT_Strings"));
    {
        // Ends the undo step when this block is left, also by an exception, and before the
        // selection is rebuilt below.
        struct Close
        {
            DT_UndoRedo* bracket;
            ~Close() { bracket->EndUndo(); }
        } close {bracket};

        const CPenStyle& pen = context.m_penStyle;
        access.BeginOperations(GR_DrawingAccess::kTopological);
        GR_Layer* shapes = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        GR_Layer* colours = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        UT_SharedPtr<GR_Color> penColour = GR_Color::CreateWith(pen.m_colorId);
        // Lengths given in device pixels are divided by this scale to get drawing units: at scale
        // 2 the longest piece of 6 pixels becomes 3 units.
        const double scale = ops->GetDiscretizationScale();
        const GR_BezierPathDiscretizer discretizer(scale / 1.5, nullptr);
        for (GR_VectorStroke* candidate : candidates) {
            std::vector<GR_Point2d> points;
            discretizer.Discretize(candidate->GetPath(), points);
            // The copy takes the stroke's attributes but gets a new path made of short straight
            // pieces. It must go into shapes with its own colours before the same data is
            // recoloured for the second layer.
            GR_StrokeData data;
            candidate->CopyAttributes(data);
            data.m_path = GR_BezierPath2d();
            AppendEvenly(points, kLongestPiece / scale, data.m_path);
            if (shapes)
                access.Insert(data, shapes);
            // Only a side that had a colour gets the pen's, so unpainted sides stay unpainted in
            // the second layer.
            if (data.m_color0)
                data.m_color0 = penColour;
            if (data.m_color1)
                data.m_color1 = penColour;
            if (colours)
                access.Insert(data, colours);
        }
        // Erased only after the copying loop, which still reads the path and attributes of each
        // candidate.
        for (GR_VectorStroke* candidate : candidates)
            access.Erase(candidate);
        access.EndOperations(true);

        access.BeginOperations(GR_DrawingAccess::kTopological);
        // Checked again because ending the first group may have removed a layer; one that could
        // not be created is null and fails here too.
        const bool bothLeft = HasLayer(*drawing, shapes) && HasLayer(*drawing, colours);
        if (bothLeft) {
            GR_Layer* output = access.CreateLayerAbove(GR_Layer::kCenterLine, nullptr);
            GR_LineStyle style(GR_LineStyle::kThickLine, pen.m_colorId, float(pen.m_maxSize));
            // A smoothing below 1 counts as 1 pixel: at scale 2, settings of 0 and 4 give
            // tolerances of 0.5 and 2 drawing units.
            const double tolerance = std::max(double(pen.m_smooth), 1.0) / scale;
            GR_CenterLineExtractor().ExtractCenterLine(shapes, colours, output, style, access, tolerance, 3, nullptr);
        }
        for (GR_Layer* layer : {shapes, colours})
            if (HasLayer(*drawing, layer))
                EraseAll(access, *layer);
        access.EndOperations(true);
    }

    // The old selection may still name the erased strokes, so it is emptied before anything is put
    // back.
    selection.Clear();
    if (lines) {
        // The record names layers where they stood before the edit: the
        // painted layers emptied below them are gone now.
        CPersistentStore store(*lines, true);
        zones.Restore(context, store, &changes);
    }
    std::vector<GR_Layer*> made;
    changes.GetAllNewLayers(*drawing, made);
    // The listener may also report layers that did not last, such as the temporary ones, so only
    // those still in the drawing are selected.
    for (GR_Layer* layer : made)
        if (layer && HasLayer(*drawing, layer))
            zones.AddToSelection(*layer);
    // Comes last so that the backup holds the restored lines and the new layers together.
    selection.Backup(context);
    if (CCanvasViewInterface* view = context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
}
