/*
 * Records a drag as a rectangle or lasso, turns it into a marquee path on release and fills the
 * zones without colour that the path reaches. The recorder lives from press to release, and its
 * presence tells the other handlers that a drag is under way. The path goes to
 * ModifySelectionPermenantly, which copies the strokes into a scratch drawing and notes one inside
 * point for each zone to fill. Those points are all that passes from the copy to the real drawing,
 * where the paint tool looks up the zone at each of them.
 */
#include "DT_PaintUnpaintedTool.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "DT_BrushTool.h"
#include "DT_DrawingToolManager.h"
#include "DT_OverlayWindow.h"
#include "DT_PaintTool.h"
#include "DT_ToolContext.h"
#include "DT_UndoRedo.h"
#include "DirectionPointSort.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "GUT_WaitCursorInterface.h"
#include "UT_LoadString.h"

#include <memory>
#include <vector>

DT_PaintUnpaintedTool::DT_PaintUnpaintedTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_PaintUnpaintedTool::~DT_PaintUnpaintedTool() = default;

void DT_PaintUnpaintedTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    // The shape is settled at the press, so letting go of Alternate during the drag changes
    // neither the recorder nor the cursor.
    m_lasso = flags.IsAlternatePressed();
    if (m_lasso)
        m_recorder = std::make_unique<DT_LassoRecorder>();
    else
        m_recorder = std::make_unique<DT_RectRecorder>();
    m_recorder->OnLButtonDown(point);
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

void DT_PaintUnpaintedTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    // Moves also come while no button is down or after ResetTool has dropped the recorder, and
    // there is nothing to extend then.
    if (!m_recorder)
        return;
    m_recorder->OnMouseMove(points, count);
    CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
    CGraphicOps* ops = GetCurrentGrOps();
    DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
    if (overlay && ops)
        m_recorder->Draw(*ops, *overlay);
}

void DT_PaintUnpaintedTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    // The overlay opened by the press is closed before the recorder is tested, so a drag dropped
    // by ResetTool still closes it.
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_recorder && ops) {
        m_recorder->OnLButtonUp(point);
        GR_BezierPath2d marquee;
        m_recorder->GetPath(*ops, marquee);
        m_recorder.reset();
        if (!marquee.IsEmpty()) {
            DT_DrawingToolManager& manager = m_context.GetToolManager();
            // The flush has to come before the strokes are gathered, so that the copy is taken
            // from the drawing as the flush leaves it.
            if (!manager.IsSelectionEmpty())
                manager.FlushSelection();
            ModifySelectionPermenantly(marquee);
        }
    }
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
}

void DT_PaintUnpaintedTool::ResetTool()
{
    m_recorder.reset();
}

void DT_PaintUnpaintedTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_PaintUnpaintedTool::GetCursor(const UT_Point&)
{
    // During a drag the cursor follows the recorded mode; between drags it follows the key itself.
    const bool lasso = m_recorder ? m_lasso : PL_Keyboard::Flags(true).IsAlternatePressed();
    return RM_CursorManagerInterface::Cursor(lasso ? 48 : 26);
}

GR_Point2d DT_PaintUnpaintedTool::FindPointInside(const GR_Contour& contour)
{
    // A line through the contour is cut with its own boundary and with the outline of each child,
    // so stretches inside a hole can be told from stretches of the zone. One crossing bounds no
    // stretch, hence the need for two. The flag from GetLineThrough selects the matching sort
    // direction.
    GR_Segment2d line;
    bool vertical = false;
    if (contour.GetLineThrough(line, vertical)) {
        std::vector<GR_Segment2d::Intersection> crossings;
        contour.GetIntersections(line, crossings);
        for (const GR_Component* child : contour.GetChildren())
            if (const GR_Contour* outline = child->GetOutlineContour())
                outline->GetIntersections(line, crossings);
        if (crossings.size() > 1)
            return vertical ? DirectionPointSort<true>::GetFirstInsidePoint(crossings)
                            : DirectionPointSort<false>::GetFirstInsidePoint(crossings);
    }
    // Without usable crossings the point is estimated from the first stroke as the centroid of the
    // head and the two tangent ends. With the head at (0, 0) and tangents (30, 0) and (0, 30) it
    // is (10, 10). The estimate can miss the zone, so the caller has to test it.
    const GR_VectorStroke* first = contour.GetFirstAccess().GetStroke();
    if (!first || first->GetPath().IsEmpty())
        return GR_Point2d();
    const GR_Point2d head = first->GetPath().GetPoint(0);
    const GR_Vector2d a = first->GetTangent(GR_StrokeAccess::Head);
    const GR_Vector2d b = first->GetTangent(GR_StrokeAccess::Tail);
    return GR_Point2d(head.m_x + (a.m_x + b.m_x) / 3.0, head.m_y + (a.m_y + b.m_y) / 3.0);
}

void DT_PaintUnpaintedTool::ModifySelectionPermenantly(const GR_BezierPath2d& marquee)
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    CGraphicOps* ops = GetCurrentGrOps();
    if (!drawing || !ops || marquee.IsEmpty())
        return;
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    std::vector<GR_StrokeData*> strokes;
    drawing->GetAllDataStrokes(strokes);
    GR_VectorDrawingObj merged;
    GR_DrawingAccess mergedAccess(ops);
    mergedAccess.SetCurrentDrawing(&merged);
    // Locals are destroyed in reverse order, so this runs while the access and the merged drawing
    // still exist: it deletes the strokes left in the list and unbinds the access before the
    // drawing goes.
    struct Detach
    {
        GR_DrawingAccess& access;
        std::vector<GR_StrokeData*>& strokes;
        ~Detach()
        {
            DT_DeleteStrokes(strokes);
            access.SetCurrentDrawing(nullptr);
        }
    } detach {mergedAccess, strokes};
    GR_Layer* layer = strokes.empty() ? nullptr : mergedAccess.CreateLayerAbove(strokes, GR_Layer::kDefault, nullptr);
    if (!layer)
        return;

    // Opened only once the copy has a layer, so an empty drawing leaves no undo step. Close ends
    // it on every way out, which keeps all the fills in one step.
    DT_UndoRedo* bracket = SafeUndoRedo(m_context);
    bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_PAINT_UNPAINT_TOOL"), "DT_Strings"));
    struct Close
    {
        DT_UndoRedo* bracket;
        ~Close() { bracket->EndUndo(); }
    } close {bracket};
    const GR_Point2d marqueeStart = marquee.GetPoint(0);
    // The zones are listed first: painting changes the drawing, not the copy.
    std::vector<GR_Point2d> targets;
    for (auto it = layer->GetContourBegin(); it != layer->GetContourEnd(); ++it) {
        const GR_Contour* contour = *it;
        if (contour->IsOutlineContour() || contour->GetInsideColor())
            continue;
        // A zone outside the marquee may still surround it. With a zone from 0 to 100 and a
        // marquee from 40 to 60, no edge meets the marquee, but its first point lies in the zone,
        // so the zone stays a candidate unless one of its holes holds the whole marquee.
        if (contour->IsOutside(marquee, GR_Constants::NonZero)) {
            if (!contour->IsContaining(marqueeStart, GR_Constants::NonZero, nullptr))
                continue;
            bool inHole = false;
            for (const GR_Component* child : contour->GetChildren())
                if (const GR_Contour* outline = child->GetOutlineContour())
                    inHole = inHole || outline->IsContaining(marquee, GR_Constants::NonZero);
            if (inHole)
                continue;
        }
        // FindPointInside can return an estimate or (0, 0); a point that fails this test would
        // paint some other zone.
        const GR_Point2d inside = FindPointInside(*contour);
        if (contour->IsContaining(inside, GR_Constants::NonZero, nullptr))
            targets.push_back(inside);
    }
    for (const GR_Point2d& point : targets)
        DT_BasePaintTool::PaintRegionAt(m_context, point, true);
}
