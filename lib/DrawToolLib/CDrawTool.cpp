/*
 * Gives drawing tools a base that does nothing for input, selection and storage calls, along with
 * the helpers they share. The helpers work from the tool context: it supplies the canvas, the
 * graphic operations and the settings, and SetToolContext copies its pen style for later drawing.
 * Drags are measured from m_anchorPoint, which has to be set before TestDelta or GetWorldDelta is
 * called.
 */
#include "CDrawTool.h"

#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CGraphicOps.h"
#include "CM_BaseColorObj.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "GR_Box2d.h"
#include "GR_Layer.h"
#include "GR_Matrix2x3.h"
#include "GR_Point2d.h"

#include <cmath>

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int kDragThreshold = 2;

} // namespace

// Keeps the length and rounds the angle to the nearest multiple of 15 degrees, halves upwards. For
// (10, 2) the angle is about 11.3 degrees and becomes 15, giving about (9.85, 2.64). A zero vector
// stays zero.
GR_Vector2d DT_SnapTo15Degrees(const GR_Vector2d& vector)
{
    const double length = std::hypot(vector.m_x, vector.m_y);
    const double angle = std::atan2(vector.m_y, vector.m_x) * kRadiansToDegrees;
    const double snapped = std::floor(angle / 15.0 + 0.5) * 15.0 * kDegreesToRadians;
    return GR_Vector2d(length * std::cos(snapped), length * std::sin(snapped));
}

// The context is kept by reference and must outlive the tool.
CDrawTool::CDrawTool(DT_ToolContext& context)
    : m_context(context)
{ }

CDrawTool::~CDrawTool() = default;

void CDrawTool::OnLButtonDown(PL_Keyboard::Flags, const UT_Point&, float) { }

void CDrawTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point&) { }

void CDrawTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point*, const float*, unsigned) { }

void CDrawTool::OnLButtonDblClk(PL_Keyboard::Flags, const UT_Point&) { }

void CDrawTool::OnRButtonUp(PL_Keyboard::Flags, const UT_Point&) { }

void CDrawTool::ActivateTool() { }

void CDrawTool::SetToolContext()
{
    m_penStyle = m_context.m_penStyle;
}

bool CDrawTool::OnKeyUp(PL_Keyboard::Key)
{
    return false;
}

bool CDrawTool::OnKeyDown(PL_Keyboard::Key, bool)
{
    return false;
}

bool CDrawTool::DrawCurrentDrawing(CGraphicOps&)
{
    return false;
}

// One cursor object is made on the first call and changed afterwards, so a pointer returned
// earlier also shows the new shape.
UT_SharedPtr<DT_Cursor> CDrawTool::GetToolCursor(const UT_Point& point)
{
    const RM_CursorManagerInterface::Cursor id = GetCursor(point);
    if (m_cursor)
        m_cursor->SetWindowsCursor(id);
    else
        m_cursor = new DT_Cursor(id);
    return m_cursor;
}

RM_CursorManagerInterface::Cursor CDrawTool::GetCursor(const UT_Point&)
{
    return RM_CursorManagerInterface::kArrow;
}

void CDrawTool::SetPenStyle(const CPenStyle&, const OB_PenStyleUpdateData&) const { }

void CDrawTool::GetPenStyle() { }

void CDrawTool::SerializeToStore(CPersistentStore&) { }

bool CDrawTool::AddFromStore(CPersistentStore&)
{
    return false;
}

void CDrawTool::SetFontProperties(const OB_FontPropUpdateData&) { }

bool CDrawTool::SelectionExist() const
{
    return false;
}

void CDrawTool::SetEmptySelection() { }

bool CDrawTool::SelectAll()
{
    return false;
}

void CDrawTool::DeleteSelection(const UT_String&) { }

void CDrawTool::SmoothSelection() { }

bool CDrawTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(0, feature);
}

UT_String CDrawTool::GetClipboardFormat() const
{
    return UT_String(u"Doodlet Vector 1.0");
}

bool CDrawTool::LockedDrawingAware() const
{
    return false;
}

bool CDrawTool::StoreSelection(CPersistentStore&)
{
    return false;
}

bool CDrawTool::RestoreSelection(CPersistentStore&)
{
    return false;
}

// May be null: GetWorldDelta then falls back to device units, while UpdateAndDrawLayerObject
// throws.
CGraphicOps* CDrawTool::GetCurrentGrOps() const
{
    return m_context.GetGrOps();
}

GR_DrawingAccess& CDrawTool::GetDrawingAccess() const
{
    return SafeCurrentDrawingAccess(m_context);
}

CCanvas& CDrawTool::GetCanvas() const
{
    if (!m_context.m_canvas)
        throw "Invalid canvas abort";
    return *m_context.m_canvas;
}

// The distance is tested on each axis by itself: from (10, 10), a move to (12, 12) is not yet a
// drag, but (13, 10) is.
bool CDrawTool::TestDelta(const UT_Point& point) const
{
    return std::abs(point.x - m_anchorPoint.x) > kDragThreshold || std::abs(point.y - m_anchorPoint.y) > kDragThreshold;
}

UT_Point CDrawTool::ConstraintLineAt15degrees(const UT_Point& start, const UT_Point& end) const
{
    // Converting to double before subtracting keeps far-apart points from overflowing. The result
    // is cut towards zero, so (10, 2) from the origin ends at (9, 2).
    const GR_Vector2d snapped = DT_SnapTo15Degrees(GR_Vector2d(double(end.x) - start.x, double(end.y) - start.y));
    return UT_Point(start.x + int32_t(std::trunc(snapped.m_x)), start.y + int32_t(std::trunc(snapped.m_y)));
}

GR_Vector2d CDrawTool::GetWorldDelta(const UT_Point& point) const
{
    const GR_Point2d start(m_anchorPoint.x, m_anchorPoint.y);
    GR_Point2d end(point.x, point.y);
    // Snapping is done before the conversion to model space, so the 15 degree steps hold on the
    // screen even when the view is rotated.
    if (PL_Keyboard::Flags(true).IsShiftPressed())
        end = start + DT_SnapTo15Degrees(end - start);
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return end - start;
    GR_Point2d modelStart;
    GR_Point2d modelEnd;
    ops->DeviceToModel(start, modelStart);
    ops->DeviceToModel(end, modelEnd);
    return modelEnd - modelStart;
}

// Draws a new layer and then lets a vector context merge the last two layers, except in the
// translucent case below, where the merge comes first. A null layer returns before a missing
// canvas can throw.
void CDrawTool::UpdateAndDrawLayerObject(GR_Layer* layer) const
{
    if (!layer)
        return;
    CGraphicOps* ops = GetCurrentGrOps();
    CCanvas& canvas = GetCanvas();
    if (!ops)
        throw "Invalid canvas abort";
    const CM_StylizedColor colour = ops->GetColor(m_penStyle.m_colorId);
    // A colour id without a colour object counts as opaque.
    const bool opaque = !colour.m_color || colour.m_color->IsOpaque(colour.m_style);
    auto* vectorContext = dynamic_cast<DT_VectorToolContext*>(&m_context);
    const DT_ToolsSettings& settings = m_context.m_settings;
    if (settings.m_mergeWithTopLayer && !opaque) {
        if (vectorContext)
            vectorContext->MergeLastTwoLayersPolicy();
        canvas.Draw(*ops);
        return;
    }
    if (m_context.GetToolManager().CurrentDrawingDrawnInWashMode() || settings.GetDrawOnTop()) {
        canvas.Draw(*ops);
    } else {
        // The adapter lives on the stack for this one call, so the canvas must not keep it.
        CCanvasObjAdapter<GR_Layer> adapter(layer);
        canvas.DrawObject(*ops, adapter, true);
    }
    if (vectorContext)
        vectorContext->MergeLastTwoLayersPolicy();
    // The overlays are drawn last so that they stay above the new layer.
    canvas.DrawFrom(*ops, canvas.GetFirstOverlayIndex());
}

// Checking the corners is enough, because an affine matrix maps the box into the area they span
// and the reach is a square. All four are needed, since a rotation can push any of them out.
bool DT_StaysWithinReach(const GR_Box2d& box, const GR_Matrix2x3& matrix)
{
    if (box.IsEmpty())
        return true;
    const GR_Point2d corners[]
        = {box.m_min, GR_Point2d(box.m_min.m_x, box.m_max.m_y), box.m_max, GR_Point2d(box.m_max.m_x, box.m_min.m_y)};
    for (const GR_Point2d& corner : corners) {
        const GR_Point2d p = matrix.Transform(corner);
        // Written as a negated "within" test so that a NaN coordinate also answers false; a plain
        // "greater than" would let it pass.
        if (!(std::abs(p.m_x) <= DT_kDrawingReach && std::abs(p.m_y) <= DT_kDrawingReach))
            return false;
    }
    return true;
}
