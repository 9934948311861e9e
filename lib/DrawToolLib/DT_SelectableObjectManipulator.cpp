/*
 * Turns a drag on the frame round a selection into one matrix that moves, scales or rotates it.
 * GeometricPicking finds the handle and its mode, OnButtonDown falls back to a move when the mode
 * is still idle, OnMouseMove rebuilds the matrix, and OnButtonUp goes back to idle. The matrix is
 * worked out afresh from the button-down point each time, so errors do not build up over a drag.
 * Frame drawing and hit testing both start from ContourCanvasObj::ComputeBox, which keeps the
 * handles where they are picked. The pivot mark is held as an offset from the box centre and
 * outlives a single drag.
 */
#include "DT_SelectableObjectManipulator.h"

#include "CGraphicOps.h"
#include "PL_Keyboard.h"
#include "UT_LoadString.h"
#include "UT_Point.h"
#include "UT_Rect.h"
#include "VS_Canvas.h"
#include "VS_Matrix.h"
#include "VS_RGBA.h"
#include "VS_Vector.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace {

using Manipulator = DT_SelectableObjectManipulator;

const VS_RGBA kOutline(64, 128, 255, 255);
const VS_RGBA kFill(255, 255, 255, 255);
constexpr double kSquareSize = 6.0;
constexpr double kCircleSize = 8.0;
// Device pixels.
constexpr int64_t kReach = 4;
// Length of the line from the right side's middle to the rotate handle; Draw and AnalyzePoint both
// use it and have to agree.
constexpr int64_t kRotateStalk = 20;
// Device coordinates closer than this count as level: they come from
// integer pointer positions through two conversions, which leave traces
// far below a pixel.
constexpr double kLevel = 1e-6;

// Toward zero; what an int cannot hold is clamped, NaN gives 0.
int32_t Truncate(double value)
{
    // Tested first because std::clamp cannot order a NaN, and converting a NaN or an out-of-range
    // double to an integer is undefined in C++.
    if (std::isnan(value))
        return 0;
    return int32_t(
        std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// Strict at both ends: for a target of 100 the values 97 to 103 match. The 64-bit sums leave room
// for coordinates that Truncate clamped to the ends of the int range.
bool Near(int64_t value, int64_t target)
{
    return target - kReach < value && value < target + kReach;
}

VS_Vector Vertex(const GR_Point2d& p)
{
    return VS_Vector(float(p.m_x), float(p.m_y), 0.0f);
}

GR_Point2d Middle(const GR_Point2d& a, const GR_Point2d& b)
{
    return {(a.m_x + b.m_x) / 2.0, (a.m_y + b.m_y) / 2.0};
}

GR_Point2d ToModel(CGraphicOps& ops, double x, double y)
{
    GR_Point2d model;
    ops.DeviceToModel(GR_Point2d(x, y), model);
    return model;
}

GR_Point2d ToDevice(CGraphicOps& ops, const GR_Point2d& model)
{
    GR_Point2d device;
    ops.ModelToDevice(model, device);
    return device;
}

// The scale factor along one device axis for pointer p, pivot v and
// button-down point s. A pointer level with the pivot gives 1 / (s - v)
// rather than 0, which would flatten the selection for good.
double Factor(double p, double v, double s)
{
    // The press was level with the pivot, so there is no distance to compare with and the axis
    // keeps its size.
    if (std::fabs(s - v) < kLevel)
        return 1.0;
    // The same result as a pointer one pixel to the positive side of the pivot: 0.02 for a press
    // 50 pixels beyond it.
    if (std::fabs(p - v) < kLevel)
        return 1.0 / (s - v);
    // With the press 50 pixels from the pivot, a pointer at 75 gives 1.5, and one at -25 on the
    // far side gives -0.5, which mirrors the selection.
    return (p - v) / (s - v);
}

// Zero counts as positive, so a factor rebuilt from a size and a sign is not lost.
double Sign(double value)
{
    return value < 0.0 ? -1.0 : 1.0;
}

int32_t ModeOfHandle(int32_t handle)
{
    switch (handle) {
    case Manipulator::kTopLeft:
    case Manipulator::kBottomLeft:
    case Manipulator::kTopRight:
    case Manipulator::kBottomRight:
        return Manipulator::kScaleBoth;
    case Manipulator::kLeft:
    case Manipulator::kRight:
        return Manipulator::kScaleHorizontal;
    case Manipulator::kTop:
    case Manipulator::kBottom:
        return Manipulator::kScaleVertical;
    case Manipulator::kRotateHandle:
        return Manipulator::kRotate;
    case Manipulator::kPivotHandle:
        return Manipulator::kMovePivot;
    default:
        return Manipulator::kIdle;
    }
}

} // namespace

// The frame -----------------------------------------------------------------------

DT_SelectableObjectManipulator::ContourCanvasObj::ContourCanvasObj(
    const GR_Box2d& box, const GR_Vector2d& pivotOffset, bool pivotOnly)
    : m_box(box)
    , m_pivotOffset(pivotOffset)
    , m_pivotOnly(pivotOnly)
{ }

DT_SelectableObjectManipulator::ContourCanvasObj::~ContourCanvasObj() = default;

// Gives the enlarged box in whole device pixels, or a default rectangle when nothing is left of it
// in device space. Works on a copy because `ops` is const here.
void DT_SelectableObjectManipulator::ContourCanvasObj::ComputeBox(UT_Rect& rect, const CGraphicOps& ops) const
{
    CGraphicOps view(ops);
    GR_Box2d device;
    view.ModelToDevice(GetApropriateBoundingBox(ops, m_box), device);
    if (device.IsEmpty()) {
        rect = UT_Rect();
        return;
    }
    rect = UT_Rect(
        Truncate(device.m_min.m_x), Truncate(device.m_min.m_y), Truncate(device.m_max.m_x), Truncate(device.m_max.m_y));
}

void DT_SelectableObjectManipulator::ContourCanvasObj::Draw(CGraphicOps& ops)
{
    if (ops.GetRenderPurpose() != CGraphicOps::kDisplay || m_box.IsEmpty())
        return;
    UT_Rect r;
    ComputeBox(r, ops);
    // The corners are taken back from the whole pixels that AnalyzePoint tests, not from the exact
    // box, so what is drawn matches what can be hit.
    const GR_Point2d tl = ToModel(ops, r.left, r.top);
    const GR_Point2d bl = ToModel(ops, r.left, r.bottom);
    const GR_Point2d br = ToModel(ops, r.right, r.bottom);
    const GR_Point2d tr = ToModel(ops, r.right, r.top);
    // The handles draw in device space and put back the canvas's model
    // matrix; the caller's stays as it was.
    const VS_Matrix model = ops.GetModelMatrix();
    if (!m_pivotOnly) {
        // The difference of two converted points drops the view's translation and leaves a pure
        // vector, so the stalk keeps its length in pixels at any zoom and points right on the
        // screen.
        const GR_Vector2d stalk = ToModel(ops, double(kRotateStalk), 0.0) - ToModel(ops, 0.0, 0.0);
        const GR_Point2d right = Middle(br, tr);
        if (VS_Canvas* canvas = ops.GetVisualBuilder()) {
            canvas->SetLineWidth(1.0f);
            canvas->AddColor(kOutline);
            canvas->BeginPolyline();
            // The first corner is repeated to close the outline.
            for (const GR_Point2d& p : {tl, bl, br, tr, tl})
                canvas->AddVertice(Vertex(p));
            canvas->EndObject();
            canvas->AddColor(kOutline);
            canvas->BeginPolyline();
            canvas->AddVertice(Vertex(right));
            canvas->AddVertice(Vertex(right + stalk));
            canvas->EndObject();
        }
        VU_Utils::DrawFixedSizeFilledCircle(ops, Vertex(right + stalk), kOutline, kFill, kCircleSize);
        for (const GR_Point2d& p : {tl, bl, br, tr, Middle(tl, bl), Middle(bl, br), right, Middle(tl, tr)})
            VU_Utils::DrawFixedSizeFilledSquare(ops, Vertex(p), 0.0, kOutline, kFill, kSquareSize);
    }
    VU_Utils::DrawFixedSizeFilledCircle(ops, Vertex(Middle(tl, br) + m_pivotOffset), kOutline, kFill, kCircleSize);
    ops.SetModelMatrix(model);
}

// The manipulator -------------------------------------------------------------------

DT_SelectableObjectManipulator::DT_SelectableObjectManipulator() = default;

DT_SelectableObjectManipulator::~DT_SelectableObjectManipulator() = default;

GR_Point2d DT_SelectableObjectManipulator::TransformPoint(const GR_Point2d& point) const
{
    return m_transformation.Transform(point);
}

// The full frame shows only between drags; DrawPivotPoint has no such test on the mode.
void DT_SelectableObjectManipulator::Draw(CGraphicOps& ops, const GR_Box2d& box) const
{
    if (m_mode != kIdle || ops.GetRenderPurpose() != CGraphicOps::kDisplay)
        return;
    ContourCanvasObj(box, m_pivotOffset, false).Draw(ops);
}

void DT_SelectableObjectManipulator::DrawPivotPoint(CGraphicOps& ops, const GR_Box2d& box) const
{
    ContourCanvasObj(box, m_pivotOffset, true).Draw(ops);
}

void DT_SelectableObjectManipulator::DrawRotatePath(CGraphicOps&, const GR_Box2d&) const { }

// The rectangle does not depend on the pivot, so a zero offset will do.
void DT_SelectableObjectManipulator::GetSelectionRect(const GR_Box2d& selectionBox, CGraphicOps& ops, UT_Rect& rect)
{
    ContourCanvasObj(selectionBox, GR_Vector2d(), false).ComputeBox(rect, ops);
}

// Tests the pivot mark first, as it can be moved on top of another handle. After that the left,
// centre and right columns are tried in turn, and the first one near the pointer decides, even if
// it has no handle in that row. The rotate handle, outside the frame, comes last.
int32_t DT_SelectableObjectManipulator::AnalyzePoint(
    const UT_Point& devicePoint, CGraphicOps& ops, const GR_Box2d& selectionBox, const GR_Point2d& pivot)
{
    if (selectionBox.IsEmpty())
        return kNoHandle;
    UT_Rect r;
    GetSelectionRect(selectionBox, ops, r);
    const UT_Point centre = r.CenterPoint();
    UT_Point p;
    ops.ModelToDevice(pivot, p);
    // The row above the pointer is the one tested.
    const int64_t x = devicePoint.x;
    const int64_t y = int64_t(devicePoint.y) - 1;
    if (Near(x, p.x) && Near(y, p.y))
        return kPivotHandle;
    if (Near(x, r.left))
        return Near(y, r.top) ? kTopLeft : Near(y, centre.y) ? kLeft : Near(y, r.bottom) ? kBottomLeft : kNoHandle;
    if (Near(x, centre.x))
        return Near(y, r.top) ? kTop : Near(y, r.bottom) ? kBottom : kNoHandle;
    if (Near(x, r.right))
        return Near(y, r.top) ? kTopRight : Near(y, centre.y) ? kRight : Near(y, r.bottom) ? kBottomRight : kNoHandle;
    // Widened before adding, since the right edge may already be the largest int.
    if (Near(x, int64_t(r.right) + kRotateStalk) && Near(y, centre.y))
        return kRotateHandle;
    return kNoHandle;
}

// Stores the box centre and the button-down point even when it returns false; OnButtonUp later
// measures the pivot's shift from that centre. On a miss the mode stays as it was, which lets
// OnButtonDown start a move.
bool DT_SelectableObjectManipulator::GeometricPicking(
    const UT_Point& devicePoint, CGraphicOps& ops, const GR_Box2d& selectionBox)
{
    m_boxCentre = selectionBox.GetCenter();
    ops.DeviceToModel(devicePoint, m_buttonDownPoint);
    m_handle = AnalyzePoint(devicePoint, ops, selectionBox, m_boxCentre + m_pivotOffset);
    if (m_handle == kNoHandle)
        return false;
    // Mode and handle have to be set before ComputePivot, which reads both.
    m_mode = ModeOfHandle(m_handle);
    m_transformation.Identity();
    ComputePivot(ops, selectionBox, PL_Keyboard::Flags(true).IsAlternatePressed());
    return true;
}

// A mode chosen by GeometricPicking is kept, along with the point stored there. Otherwise the
// press starts a move and records its own point.
void DT_SelectableObjectManipulator::OnButtonDown(
    const UT_Point& devicePoint, CCanvas&, const CGraphicOps& ops, bool selectionEmpty)
{
    if (m_mode == kIdle) {
        m_mode = kMove;
        CGraphicOps view(ops);
        view.DeviceToModel(devicePoint, m_buttonDownPoint);
    }
    m_transformation.Identity();
    // Comes last so that an empty selection cancels a handle's mode as well as a move.
    if (selectionEmpty)
        m_mode = kIdle;
}

// Alt works in opposite ways: a rotation turns about the pivot mark and with Alt about the box
// centre, while a scale holds the opposite handle and with Alt uses the pivot mark. Modes that
// neither scale nor rotate leave m_pivot alone.
void DT_SelectableObjectManipulator::ComputePivot(CGraphicOps& ops, const GR_Box2d& selectionBox, bool alternate)
{
    const GR_Point2d centre = selectionBox.GetCenter();
    const GR_Point2d moved = centre + m_pivotOffset;
    if (m_mode == kRotate) {
        m_pivot = alternate ? centre : moved;
        return;
    }
    if (m_mode != kScaleHorizontal && m_mode != kScaleVertical && m_mode != kScaleBoth)
        return;
    if (alternate) {
        m_pivot = moved;
        return;
    }
    // Uses the enlarged box, as the frame does, so the fixed point lies on the frame's edge.
    // Dragging kRight, for example, holds the middle of the left side.
    GR_Box2d d;
    ops.ModelToDevice(GetApropriateBoundingBox(ops, selectionBox), d);
    const GR_Point2d tl = ToModel(ops, d.m_min.m_x, d.m_min.m_y);
    const GR_Point2d br = ToModel(ops, d.m_max.m_x, d.m_max.m_y);
    const GR_Point2d bl = ToModel(ops, d.m_min.m_x, d.m_max.m_y);
    const GR_Point2d tr = ToModel(ops, d.m_max.m_x, d.m_min.m_y);
    switch (m_handle) {
    case kTopLeft:
        m_pivot = br;
        break;
    case kBottomLeft:
        m_pivot = tr;
        break;
    case kTopRight:
        m_pivot = bl;
        break;
    case kBottomRight:
        m_pivot = tl;
        break;
    case kLeft:
        m_pivot = Middle(tr, br);
        break;
    case kRight:
        m_pivot = Middle(tl, bl);
        break;
    case kTop:
        m_pivot = Middle(bl, br);
        break;
    case kBottom:
        m_pivot = Middle(tl, tr);
        break;
    default:
        break;
    }
}

void DT_SelectableObjectManipulator::OnMouseMove(
    const UT_Point& devicePoint, CCanvas&, const CGraphicOps& view, const GR_Box2d& selectionBox, CGraphicOps& feedback)
{
    if (m_mode == kIdle)
        return;
    CGraphicOps ops(view);
    const PL_Keyboard::Flags keys(true);
    // Repeated on every move so that pressing or releasing Alt takes effect in mid-drag. Scaling
    // and Rotation read the pivot set here.
    ComputePivot(ops, selectionBox, keys.IsAlternatePressed());
    GR_Point2d pointer;
    ops.DeviceToModel(devicePoint, pointer);
    // Starts again from the untransformed view; otherwise each move would add its matrix to the
    // previous one's.
    feedback = view;
    switch (m_mode) {
    case kMove:
    case kCopy:
        m_transformation = Translation(ops, pointer);
        break;
    case kScaleHorizontal:
    case kScaleVertical:
    case kScaleBoth:
        m_transformation = Scaling(ops, pointer, keys.IsShiftPressed());
        break;
    case kRotate:
        m_transformation = Rotation(pointer);
        break;
    case kMovePivot:
        // Only the mark moves: the matrix is the identity and `feedback` stays equal to the view.
        m_pivotOffset = pointer - selectionBox.GetCenter();
        m_transformation.Identity();
        return;
    default:
        return;
    }
    feedback.TransformModel(m_transformation);
}

// Takes the pointer by value, as it may be limited here. The vector runs from the button-down
// point, so it is the whole move and not a step.
GR_Matrix2x3 DT_SelectableObjectManipulator::Translation(CGraphicOps& ops, GR_Point2d pointer) const
{
    if (m_keepInView) {
        // The pointer limited to the visible area. The corners are taken in
        // either order, so a turned or mirrored view limits the same way.
        const UT_Rect& viewport = ops.GetWindowCoord();
        GR_Point2d a;
        GR_Point2d b;
        ops.DeviceToModel(UT_Point(0, 0), a);
        ops.DeviceToModel(UT_Point(viewport.right, viewport.bottom), b);
        pointer.m_x = std::clamp(pointer.m_x, std::min(a.m_x, b.m_x), std::max(a.m_x, b.m_x));
        pointer.m_y = std::clamp(pointer.m_y, std::min(a.m_y, b.m_y), std::max(a.m_y, b.m_y));
    }
    return GR_Matrix2x3::CreateTranslate(pointer - m_buttonDownPoint);
}

// The factors are measured along the device axes and the finished matrix is converted to model
// space, so in a turned view the selection still scales along the sides of its frame.
GR_Matrix2x3 DT_SelectableObjectManipulator::Scaling(CGraphicOps& ops, const GR_Point2d& pointer, bool shift) const
{
    const GR_Point2d p = ToDevice(ops, pointer);
    const GR_Point2d v = ToDevice(ops, m_pivot);
    const GR_Point2d s = ToDevice(ops, m_buttonDownPoint);
    const bool horizontal = m_mode == kScaleHorizontal || m_mode == kScaleBoth;
    const bool vertical = m_mode == kScaleVertical || m_mode == kScaleBoth;
    double sx = horizontal ? Factor(p.m_x, v.m_x, s.m_x) : 1.0;
    double sy = vertical ? Factor(p.m_y, v.m_y, s.m_y) : 1.0;
    // Shift gives both axes one size but keeps each sign, so neither axis is mirrored by the
    // other. On a corner, -0.5 and 2 become -2 and 2; on a side handle, -0.5 gives the free axis
    // 0.5.
    if (shift) {
        if (m_mode == kScaleHorizontal) {
            sy = std::fabs(sx) * Sign(sy);
        } else if (m_mode == kScaleVertical) {
            sx = std::fabs(sy) * Sign(sx);
        } else {
            const double larger = std::max(std::fabs(sx), std::fabs(sy));
            sx = larger * Sign(sx);
            sy = larger * Sign(sy);
        }
    }
    const GR_Vector2d toPivot(v.m_x, v.m_y);
    // Read from left to right: the pivot goes to the origin, the scale is applied there, and the
    // pivot goes back.
    const GR_Matrix2x3 device = GR_Matrix2x3::CreateTranslate(-toPivot) * GR_Matrix2x3::CreateScale({sx, sy})
        * GR_Matrix2x3::CreateTranslate(toPivot);
    GR_Matrix2x3 model;
    ops.DeviceToModel(device, model);
    return model;
}

// Only the directions from the pivot to the press and to the pointer count, not their distances.
// atan2 takes both sine and cosine and so covers the full turn.
GR_Matrix2x3 DT_SelectableObjectManipulator::Rotation(const GR_Point2d& pointer) const
{
    const GR_Vector2d u = (m_buttonDownPoint - m_pivot).GetNormalizedVector();
    const GR_Vector2d w = (pointer - m_pivot).GetNormalizedVector();
    double angle = std::atan2(w.GetSin(u), w.GetCos(u));
    if (m_snapRotation) {
        const double degrees = angle * 180.0 / std::numbers::pi;
        // Rounds to the nearest multiple of 15 degrees, halves upward: 22 becomes 15, 23 becomes
        // 30, and -22.5 becomes -15.
        angle = std::floor(degrees / 15.0 + 0.5) * 15.0 * std::numbers::pi / 180.0;
    }
    const GR_Vector2d toPivot(m_pivot.m_x, m_pivot.m_y);
    return GR_Matrix2x3::CreateTranslate(-toPivot) * GR_Matrix2x3::CreateRotate(-angle)
        * GR_Matrix2x3::CreateTranslate(toPivot);
}

void DT_SelectableObjectManipulator::OnButtonUp(const GR_Box2d& newBox)
{
    // After a scale or a rotation the pivot mark stays where it was in the
    // drawing; after a move it travels with the selection.
    const bool keepsPivot
        = m_mode == kScaleHorizontal || m_mode == kScaleVertical || m_mode == kScaleBoth || m_mode == kRotate;
    if (keepsPivot && !newBox.IsEmpty()) {
        // The mark is centre plus offset, so the offset takes up what the centre moved. With the
        // centre going from 10 to 14 and an offset of 2, the offset becomes -2 and the mark stays
        // at 12.
        const GR_Vector2d shift = m_boxCentre - newBox.GetCenter();
        // A single infinite or NaN shift would otherwise stay in the offset for later drags.
        if (std::isfinite(shift.m_x) && std::isfinite(shift.m_y))
            m_pivotOffset += shift;
    }
    m_mode = kIdle;
}

// Reads the current mode, so it has to be called before OnButtonUp sets that to idle. Idle and
// moving the pivot give an empty string.
UT_String DT_SelectableObjectManipulator::GetUndoString() const
{
    const char16_t* id = nullptr;
    switch (m_mode) {
    case kMove:
        id = u"IDS_DT_MOVE_OBJECT";
        break;
    case kCopy:
        id = u"IDS_DT_COPY_OBJECT";
        break;
    case kScaleHorizontal:
    case kScaleVertical:
    case kScaleBoth:
        id = u"IDS_DT_SCALE_OBJECT";
        break;
    case kRotate:
        id = u"IDS_DT_ROTATE_OBJECT";
        break;
    default:
        return UT_String();
    }
    return UT_LoadString(UT_String(id), "DT_Strings");
}

// Puts the pivot mark back on the box centre. Mode and handle are left alone, so this does not end
// a drag.
void DT_SelectableObjectManipulator::ResetManipulator()
{
    m_transformation.Identity();
    m_pivotOffset = GR_Vector2d();
}
