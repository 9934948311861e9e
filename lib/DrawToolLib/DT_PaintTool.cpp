/*
 * Fills the region or recolours the line under a click, or takes the paint off again, and lets a
 * drag place a gradient or texture. A press either applies at once or starts a drag that the
 * release applies; both end in OnLButtonUpIntern, which opens one undo step and calls
 * PaintRegionAt. That picks what lies under the start point and hands a line to PaintLineStyle and
 * everything else to PaintContour, which finds the zone, gets a matrix from ComputeGradientMatrix
 * and sets the fill. The gap settings are static, so they are shared by all paint tools and keep
 * their values between calls.
 */
#include "DT_PaintTool.h"

#include "BM_Bitmap.h"
#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CM_Color.h"
#include "CM_StylizedColor.h"
#include "CM_Texture.h"
#include "DT_DrawingToolManager.h"
#include "DT_Picking.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "DT_UndoRedo.h"
#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_DrawingObj.h"
#include "GR_Layer.h"
#include "GR_Paint.h"
#include "GR_SolidContourData.h"
#include "GR_StyledStrokeData.h"
#include "GR_VectorStroke.h"
#include "GUT_WaitCursorInterface.h"
#include "UT_Config.h"
#include "UT_ConfigKeys.h"
#include "UT_LoadString.h"
#include "VS_Canvas.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cmath>
#include <memory>

// The PaintRegionAt overload that takes a model point sets this for the length of its call and
// then puts the former value back.
bool DT_BasePaintTool::m_forceNoAutogapClosing = false;
bool DT_BasePaintTool::m_useLineThickness = false;
// Gap size in model units, worked out again by PaintContour from the gap setting and the current
// view. A setting outside the known range leaves the last value in place.
double DT_BasePaintTool::m_epsilon = 0.0;
double DT_BasePaintTool::m_minGapArea = 0.0;

namespace {

// Upper limit for m_epsilon. The same pixels span more model units the further the view is zoomed
// out: a gap that maps to 250 units is searched for with 100.
constexpr double kLargestGap = 100.0;
constexpr double kMinimumGapArea = 100.0;

// A missing configuration counts as off.
bool ConfigOn(int key)
{
    const UT_Config* config = UT_Config::Instance();
    return config && config->GetConfig(UT_Config::BoolConfig_t(key));
}

// What the pen's colour is: 0 a solid colour, 1 a linear and 2 a radial
// gradient, 3 a texture; -1 nothing usable.
struct PenColour
{
    int m_kind = -1;
    const CM_Texture* m_texture = nullptr;
    CM_StyleId m_style;
};

// Kind -1 remains when there are no graphic operations, when the id has no colour, or when the
// colour is neither a texture nor a CM_Color. Kind 3 may still come with a null m_texture if the
// cast fails, so users of the texture have to test it.
PenColour LookUpPenColour(DT_ToolContext& context)
{
    PenColour result;
    CGraphicOps* ops = context.GetGrOps();
    if (!ops)
        return result;
    const CM_StylizedColor found = ops->GetColor(context.m_penStyle.m_colorId);
    if (!found.m_color)
        return result;
    result.m_style = found.m_style;
    if (found.m_color->GetKindOfColor() == 1) {
        result.m_kind = 3;
        result.m_texture = dynamic_cast<const CM_Texture*>(found.m_color);
    } else if (const auto* colour = dynamic_cast<const CM_Color*>(found.m_color)) {
        result.m_kind = colour->GetColorType() == CM_Color::kLinearGradient ? 1
            : colour->GetColorType() == CM_Color::kRadialGradient           ? 2
                                                                            : 0;
    }
    return result;
}

bool IsUsable(const GR_Matrix2x3& m)
{
    const double values[]
        = {m.m_xAxis.m_x, m.m_xAxis.m_y, m.m_yAxis.m_x, m.m_yAxis.m_y, m.m_origin.m_x, m.m_origin.m_y};
    for (double value : values)
        if (!std::isfinite(value))
            return false;
    // Finite entries can still overflow in the determinant, so it is tested too. Zero means the
    // matrix flattens the plane, as a drag of no length would.
    const double det = m.Determinant();
    return std::isfinite(det) && det != 0.0;
}

// Scaled by len, turned to v, moved to the start: a drag placing a colour.
GR_Matrix2x3 FromDrag(const GR_Point2d& start, const GR_Vector2d& v)
{
    // Maps the unit x vector onto the drag. With start (10, 20) and v (3, 4) the length is 5: (1,
    // 0) is scaled to (5, 0), turned to (3, 4) and moved to (13, 24), the drag's end.
    const double len = std::hypot(v.m_x, v.m_y);
    return GR_Matrix2x3::CreateScale(GR_Vector2d(len, len)) * GR_Matrix2x3::CreateRotate(std::atan2(v.m_y, v.m_x))
        * GR_Matrix2x3::CreateTranslate(GR_Vector2d(start.m_x, start.m_y));
}

// Lets DT_Picking draw one given drawing. It holds a reference, so the drawing must outlive it.
class DrawingPicking final : public DT_Picking
{
public:
    explicit DrawingPicking(GR_DrawingObj& drawing)
        : m_drawing(drawing)
    { }
    void Draw(DT_ToolContext&) const override { DrawForPicking(m_drawing); }

private:
    GR_DrawingObj& m_drawing;
};

} // namespace

// Feedback for a drag: the line from start to end in model coordinates, with a square at both ends
// whose size stays fixed.
void DT_BasePaintTool::RadiusCanvasObj::Draw(CGraphicOps& ops)
{
    const VS_RGBA blue(64, 128, 255, 255);
    if (VS_Canvas* canvas = ops.GetVisualBuilder()) {
        canvas->AddColor(blue);
        canvas->BeginPolyline();
        canvas->AddVertice(VS_Vector(float(m_start.m_x), float(m_start.m_y), 0.0f));
        canvas->AddVertice(VS_Vector(float(m_end.m_x), float(m_end.m_y), 0.0f));
        canvas->EndObject();
    }
    for (const GR_Point2d& p : {m_start, m_end})
        VU_Utils::DrawFixedSizeFilledSquare(
            ops, VS_Vector(float(p.m_x), float(p.m_y), 0.0f), 0.0, blue, VS_RGBA(255, 255, 255, 255), 6.0);
}

DT_BasePaintTool::DT_BasePaintTool(PaintTool tool, DT_ToolContext& context)
    : CDrawTool(context)
    , m_tool(tool)
{ }

DT_BasePaintTool::~DT_BasePaintTool() = default;

void DT_BasePaintTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    m_dragging = false;
    SetAnchorPoint(point);
    // Unpainting has no colour to place, so it is done on the press. m_dragging stays false, which
    // makes the release that follows do nothing instead of applying a second time.
    if (m_tool == kUnpaint) {
        OnLButtonUpIntern(flags, point);
        return;
    }
    const int kind = LookUpPenColour(m_context).m_kind;
    // Only gradients and textures have a placement to drag out. A solid or unusable colour is
    // applied on the press, like unpainting.
    if (kind != 1 && kind != 2 && kind != 3) {
        OnLButtonUpIntern(flags, point);
        return;
    }
    m_dragging = true;
    CGraphicOps* ops = GetCurrentGrOps();
    if (ops && m_context.m_canvas) {
        GR_Point2d start;
        ops->DeviceToModel(point, start);
        // Start and end coincide until the first move arrives.
        RadiusCanvasObj feedback(start, start);
        m_context.m_canvas->BeginOverlay();
        m_context.m_canvas->DrawOverlay(*ops, *ops, feedback, false);
    }
}

void DT_BasePaintTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (m_tool != kPaint || !m_dragging || count == 0)
        return;
    // The feedback is one straight line, so just the newest of the batched points matters. Shift
    // constrains it in the same way as the release does, so the line shown matches the placement
    // applied.
    UT_Point end = points[count - 1];
    if (flags.IsShiftPressed())
        end = ConstraintLineAt15degrees(GetAnchorPoint(), end);
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops || !m_context.m_canvas)
        return;
    RadiusCanvasObj feedback;
    ops->DeviceToModel(GetAnchorPoint(), feedback.m_start);
    ops->DeviceToModel(end, feedback.m_end);
    m_context.m_canvas->DrawOverlay(*ops, *ops, feedback, false);
}

void DT_BasePaintTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    // False here means that the press has already done the work, or that ResetTool dropped the
    // drag.
    if (!m_dragging)
        return;
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    OnLButtonUpIntern(flags, point);
}

void DT_BasePaintTool::ResetTool()
{
    m_dragging = false;
}

bool DT_BasePaintTool::OnKeyDown(PL_Keyboard::Key, bool)
{
    return false;
}

void DT_BasePaintTool::Draw(CGraphicOps&) { }

RM_CursorManagerInterface::Cursor DT_BasePaintTool::GetCursor(const UT_Point&)
{
    const PL_Keyboard::Flags live(true);
    const bool allDrawings = live.IsShiftPressed() && live.IsAlternatePressed() && ConfigOn(6);
    if (m_tool == kPaint)
        return RM_CursorManagerInterface::Cursor(allDrawings ? 32 : 31);
    return RM_CursorManagerInterface::Cursor(allDrawings ? 33 : 34);
}

void DT_BasePaintTool::OnLButtonUpIntern(PL_Keyboard::Flags flags, const UT_Point& point)
{
    UT_Point end = point;
    if (flags.IsShiftPressed())
        end = ConstraintLineAt15degrees(GetAnchorPoint(), end);
    // When TestDelta returns false, the anchor is moved onto the end. Both then convert to the
    // same model point, and ComputeGradientMatrix, which compares them exactly, treats the gesture
    // as a click.
    if (!TestDelta(end))
        SetAnchorPoint(end);
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    // Comes before BeginUndo, so that flushing the selection is not part of the paint step.
    if (!manager.IsSelectionEmpty())
        manager.FlushSelection();
    DT_UndoRedo* bracket = SafeUndoRedo(m_context);
    bracket->BeginUndo(
        UT_LoadString(UT_String(m_tool == kPaint ? u"IDS_DT_PAINT_TOOL" : u"IDS_DT_UNPAINT_TOOL"), "DT_Strings"));
    // Ends the undo step on every way out of the function, exceptions included. It is declared
    // before the wait cursor and so destroyed after it: the cursor is released first, then the
    // step closes.
    struct Close
    {
        DT_UndoRedo* bracket;
        ~Close() { bracket->EndUndo(); }
    } close {bracket};
    // The search for a region with its gaps closed may take a while.
    std::unique_ptr<GUT_WaitCursorInterface> wait;
    if (m_tool == kPaint && m_context.m_settings.m_gapValue != DT_ToolsSettings::kGapDisabled
        && RM_CursorManagerInterface::m_instance)
        wait = RM_CursorManagerInterface::m_instance->SetWaitCursor();
    if (GR_DrawingObj* drawing = m_context.GetDrawingObj())
        PaintRegionAt(m_context, *drawing, GetAnchorPoint(), end, m_tool);
    if (m_context.m_canvas)
        if (CCanvasViewInterface* view = manager.GetDrawingView())
            view->InvalidateCanvas();
}

// Paints at a model point without picking. The contour passed on is null, so the zone comes from
// the GR_Paint search, and start equals end, so there is no drag. No undo step is opened here; a
// caller that wants one has to open it.
void DT_BasePaintTool::PaintRegionAt(DT_ToolContext& context, const GR_Point2d& point, bool forceNoGapClosing)
{
    GR_DrawingObj* drawing = context.GetDrawingObj();
    if (!drawing)
        return;
    const bool saved = m_forceNoAutogapClosing;
    m_forceNoAutogapClosing = forceNoGapClosing;
    // Restores the shared flag even if painting throws; otherwise later strokes of the tool would
    // go on ignoring the gap setting.
    struct Restore
    {
        bool saved;
        ~Restore() { m_forceNoAutogapClosing = saved; }
    } restore {saved};
    PaintContour(context, *drawing, nullptr, point, point, kPaint);
}

// Draws the drawing for picking in a small area round the start point and takes what is hit there.
// A styled stroke goes to PaintLineStyle. Anything else, including no hit at all, goes to
// PaintContour, where a null zone still leaves the search from the start point.
void DT_BasePaintTool::PaintRegionAt(
    DT_ToolContext& context, GR_DrawingObj& drawing, const UT_Point& start, const UT_Point& end, PaintTool tool)
{
    CGraphicOps* ops = context.GetGrOps();
    if (!ops || !context.m_canvas)
        return;
    DrawingPicking picking(drawing);
    const UT_Rect area = DT_Picking::AreaAround(start, 0);
    if (!picking.Begin(context, &area))
        return;
    // Declared after Begin has succeeded, so Terminate runs for a picking that was really begun,
    // and on every way out from here on.
    struct Terminate
    {
        DrawingPicking& picking;
        DT_ToolContext& context;
        ~Terminate() { picking.Terminate(context); }
    } terminate {picking, context};
    picking.Draw(context);
    picking.End();
    GR_ManipulableObj* hit = picking.PickAt(start, 0);
    GR_Contour* zone = nullptr;
    GR_VectorStroke* line = nullptr;
    if (auto* contour = dynamic_cast<GR_SolidContourData*>(hit))
        zone = contour->m_contour;
    else if (auto* stroke = dynamic_cast<GR_StyledStrokeData*>(hit))
        line = stroke->m_stroke;
    GR_Point2d modelStart, modelEnd;
    ops->DeviceToModel(start, modelStart);
    ops->DeviceToModel(end, modelEnd);
    if (line)
        PaintLineStyle(context, drawing, line, tool);
    else
        PaintContour(context, drawing, zone, modelStart, modelEnd, tool);
}

// Works in three steps: leave early if nothing would change, settle the zone, then build the fill
// and set it. The contour passed in is a hint from picking and may be null.
void DT_BasePaintTool::PaintContour(DT_ToolContext& context, GR_DrawingObj& drawing, GR_Contour* contour,
    const GR_Point2d& start, const GR_Point2d& end, PaintTool tool)
{
    CGraphicOps* ops = context.GetGrOps();
    if (!ops)
        return;
    const CM_ColorId_t colourId = context.m_penStyle.m_colorId;
    if (contour && tool == kPaint) {
        const UT_SharedPtr<GR_Color> inside = contour->GetInsideColor();
        // Painting the same solid colour again would change nothing. A gradient or texture with
        // the same id goes on, as the new click or drag may place it differently.
        if (inside && inside->GetColorID() == colourId && LookUpPenColour(context).m_kind == 0)
            return;
    }
    if (!contour && tool == kUnpaint)
        return;
    // The layer of the picked contour's first stroke is handed to the search. It stays null when
    // nothing was picked or the contour has no stroke.
    GR_Layer* layer = nullptr;
    if (contour)
        if (GR_VectorStroke* first = contour->GetFirstAccess().GetStroke())
            layer = first->GetLayer();
    GR_DrawingAccess& access = SafeCurrentDrawingAccessForDrawing(context, drawing);
    GR_Contour* zone = contour;
    // With this option on, the picked contour is used as it is. Otherwise the search result
    // replaces it, even when that result is null and nothing gets painted.
    if (!ConfigOn(1)) {
        m_minGapArea = kMinimumGapArea;
        if (m_forceNoAutogapClosing) {
            m_useLineThickness = false;
            m_epsilon = 0.0;
        } else {
            const int gap = int(context.m_settings.m_gapValue);
            if (gap == DT_ToolsSettings::kGapDisabled) {
                m_useLineThickness = false;
                m_epsilon = 0.0;
            } else if (gap >= DT_ToolsSettings::kGapSmall && gap <= DT_ToolsSettings::kGapLarge) {
                m_useLineThickness = true;
                GR_Vector2d model;
                // Each step of the setting doubles the gap on screen: 2 << (gap - 1) is 2 for 1, 4
                // for 2 and 8 for 3. It is converted as a vector, so the view's offset plays no
                // part, and hypot takes its length whatever direction the view turns it to.
                ops->DeviceToModel(GR_Vector2d(0.0, double(2 << (gap - 1))), model);
                m_epsilon = std::hypot(model.m_x, model.m_y);
            }
        }
        m_epsilon = std::min(m_epsilon, kLargestGap);
        zone = GR_Paint(access, m_useLineThickness, m_epsilon, m_minGapArea).Paint(start, layer);
    }
    if (!zone)
        return;
    // Stays null for unpainting, and that null is what SetContourAndChildrenColor receives.
    UT_SharedPtr<GR_Color> fill;
    if (tool == kPaint) {
        const GR_Matrix2x3 matrix = ComputeGradientMatrix(context, zone, start, end);
        // Checked here as well because ComputeGradientMatrix returns some matrices without its own
        // test, and its default placement may be unusable too. Leaving now is harmless, as
        // BeginOperations has not been called yet.
        if (!IsUsable(matrix))
            return;
        fill = GR_Color::CreateWith(colourId, matrix);
    }
    access.BeginOperations(GR_DrawingAccess::kTopological);
    access.SetContourAndChildrenColor(zone, fill);
    access.EndOperations(true);
}

// Applies to the whole set of strokes that FindConnectedLineStyles reports for the hit one. The
// access works on its current drawing, so that is switched to the given one first and put back at
// the end.
void DT_BasePaintTool::PaintLineStyle(
    DT_ToolContext& context, GR_DrawingObj& drawing, GR_VectorStroke* stroke, PaintTool tool)
{
    if (!stroke)
        return;
    GR_DrawingAccess& access = SafeCurrentDrawingAccess(context);
    GR_DrawingObj* previous = access.GetCurrentDrawing();
    access.SetCurrentDrawing(&drawing);
    GR_DrawingAccess::StrokeSet connected;
    // The set is complete before the first style changes, so the changes cannot affect which
    // strokes belong to it.
    access.FindConnectedLineStyles(stroke, connected);
    access.BeginOperations(GR_DrawingAccess::kTopological);
    for (GR_VectorStroke* each : connected) {
        // Edits a copy and hands it back through the access, inside the open operation. Painting
        // changes just the colour id; unpainting changes the line type and leaves the colour id
        // alone.
        GR_LineStyle style = each->GetLineStyle();
        if (tool == kPaint)
            style.SetColorID(context.m_penStyle.m_colorId);
        else
            style.SetLineType(GR_LineStyle::kType0);
        access.SetLineStyle(each, style);
    }
    access.EndOperations(true);
    access.SetCurrentDrawing(previous);
}

// Gives the matrix that places the pen's colour in the zone. A drag sets it directly for gradients
// and tiles, and gives just the direction for other textures; a click derives it from the zone's
// box, the click point or the bitmap size.
GR_Matrix2x3 DT_BasePaintTool::ComputeGradientMatrix(
    DT_ToolContext& context, const GR_Contour* contour, const GR_Point2d& start, const GR_Point2d& end)
{
    const PenColour colour = LookUpPenColour(context);
    const GR_Box2d box = contour ? contour->GetBox() : GR_Box2d();
    const GR_Point2d& lo = box.m_min;
    const GR_Point2d& hi = box.m_max;
    const bool drag = start.m_x != end.m_x || start.m_y != end.m_y;
    GR_Vector2d v(end.m_x - start.m_x, end.m_y - start.m_y);
    const auto fallback = [&]() { return GR_Color::GetDefaultMatrix(box, CM_Color::kSolid); };
    GR_Matrix2x3 result;
    switch (colour.m_kind) {
    case 1:
        result = drag ? FromDrag(start, v) : GR_Color::GetDefaultMatrix(box, CM_Color::kLinearGradient);
        break;
    case 2:
        // Without a drag, v runs from the click to the farther side in x and in y, so it ends at
        // the farthest corner. In a box from (0, 0) to (100, 40), a click at (30, 10) gives v =
        // (70, 30). Distances are compared in whole units, and a tie takes the upper side.
        if (!drag) {
            v.m_x = std::floor(std::fabs(start.m_x - lo.m_x)) > std::floor(std::fabs(hi.m_x - start.m_x))
                ? lo.m_x - start.m_x
                : hi.m_x - start.m_x;
            v.m_y = std::floor(std::fabs(start.m_y - lo.m_y)) > std::floor(std::fabs(hi.m_y - start.m_y))
                ? lo.m_y - start.m_y
                : hi.m_y - start.m_y;
        }
        result = FromDrag(start, v);
        break;
    case 3:
        if (!colour.m_texture)
            return GR_Matrix2x3();
        if (colour.m_texture->IsTile(colour.m_style)) {
            if (drag) {
                result = FromDrag(start, v);
                break;
            }
            // A tile is ten units a bitmap pixel, centred on the click; a
            // texture without a bitmap to size it by gets the zone's
            // default placement.
            const BM_Bitmap* bitmap = colour.m_texture->GetBitmap(colour.m_style);
            const double w = bitmap ? double(bitmap->GetWidth()) : 0.0;
            const double h = bitmap ? double(bitmap->GetHeight()) : 0.0;
            if (w <= 0.0 || h <= 0.0) {
                result = fallback();
                break;
            }
            // A 64 by 32 bitmap clicked at (1000, 500) becomes 640 by 320 units with its origin at
            // (680, 340), which puts the tile's centre back on the click.
            result = GR_Matrix2x3::CreateScale(GR_Vector2d(10.0 * w, 10.0 * h))
                * GR_Matrix2x3::CreateTranslate(GR_Vector2d(start.m_x - 5.0 * w, start.m_y - 5.0 * h));
        } else {
            const double len = std::hypot(v.m_x, v.m_y);
            // Just the direction of the drag counts: (30, 40) and (3, 4) both give (0.6, 0.8). A
            // click uses the x axis.
            const GR_Vector2d u = drag && len > 0.0 ? GR_Vector2d(v.m_x / len, v.m_y / len) : GR_Vector2d(1.0, 0.0);
            const GR_Matrix2x3 m0
                = GR_Color::CalculateMatrixFrom2Point(start, GR_Point2d(start.m_x + u.m_x, start.m_y + u.m_y));
            // The inverse takes the zone's corners into the frame that starts at the click and
            // points along u.
            GR_Matrix2x3 inverse;
            if (!inverse.MatrixInverse(m0)) {
                result = fallback();
                break;
            }
            GR_Box2d turned;
            // All four corners are needed, because in a turned frame any of them can be the
            // outermost on a side.
            for (const GR_Point2d& corner : {lo, GR_Point2d(hi.m_x, lo.m_y), GR_Point2d(lo.m_x, hi.m_y), hi})
                turned.AddClosed(inverse.Transform(corner));
            // Three corners of the turned box, taken back to model coordinates, become the origin
            // and the two axes. The unit square then maps onto a box that lies along the drag and
            // covers the zone's whole box.
            const GR_Point2d p0 = m0.Transform(turned.m_min);
            const GR_Point2d p1 = m0.Transform(GR_Point2d(turned.m_max.m_x, turned.m_min.m_y));
            const GR_Point2d p2 = m0.Transform(GR_Point2d(turned.m_min.m_x, turned.m_max.m_y));
            result = GR_Matrix2x3(
                GR_Vector2d(p1.m_x - p0.m_x, p1.m_y - p0.m_y), GR_Vector2d(p2.m_x - p0.m_x, p2.m_y - p0.m_y), p0);
        }
        break;
    case 0:
        // A solid colour has no direction, so a drag makes no difference.
        result = fallback();
        break;
    default:
        return GR_Matrix2x3();
    }
    // A colour matrix that cannot be inverted or holds a non-number would
    // make the zone unpaintable and spoil the stored drawing: the zone's
    // default placement stands in for it.
    if (!IsUsable(result))
        result = fallback();
    return result;
}
