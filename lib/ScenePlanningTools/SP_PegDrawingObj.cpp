/*
 * Draws a peg's motion path as a curve with its repeated cycles, frame ticks, key markers, pivot
 * line, current-frame ring and a shifted copy of the curve for each visible child element.
 * DrawCatmullCurve is the way in: it rebuilds the path's samples first, because the curve-drawing
 * helpers read them rather than evaluating the path. The helpers share the builder's model matrix
 * and line width, so one that replaces the matrix saves it and puts it back. When m_picking is
 * set, the same geometry is wrapped in MakeBuilder and EndBuilder pairs carrying the object a hit
 * stands for, and every such pair must stay balanced.
 */
#include "SP_PegDrawingObj.h"

#include "AS_BaseLevelElement.h"
#include "AS_CellIteratorObservable.h"
#include "AS_CompositionOrder.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "C3DFunction.h"
#include "C3DFunctionPoint.h"
#include "CGraphicOps.h"
#include "GR_Box2d.h"
#include "SP_PickableLevelObj.h"
#include "SP_PickableSplinePointObj.h"
#include "SP_Utils.h"
#include "VL_ViewType.h"
#include "VS_Canvas.h"
#include "VS_GraphicOpsLink.h"
#include "VS_Matrix.h"
#include "VU_Circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

VS_Vector ToVector(const C3DPoint& p)
{
    return VS_Vector(p.GetX(), p.GetY(), p.GetZ());
}

// The matrix applied to a direction (its translation left out).
VS_Vector TransformDirection(const VS_Matrix& m, const VS_Vector& v)
{
    // The image of the origin is exactly the translation, so subtracting it leaves only the
    // rotation, scale and skew.
    return m.TransformVector(v) - m.TransformVector(VS_Vector(0.0f, 0.0f, 0.0f));
}

VS_Matrix Inverse(const VS_Matrix& m)
{
    // A matrix that cannot be inverted gives the identity, so callers need no failure path of
    // their own; their points then simply stay in the space they were already in.
    VS_Matrix inverse;
    if (!inverse.MatrixInverse(m))
        inverse.IdentityMatrix();
    return inverse;
}

// A pivot value turned about z by the degrees given (taken modulo 360).
VS_Vector Rotated(const C3DPoint& pivot, double degrees)
{
    // The reduction keeps precision for a peg that has turned many times, and fmod keeps the sign:
    // 450 becomes 90 and -450 becomes -90. Turning (1, 0) by 90 gives (0, 1); z passes through
    // unchanged.
    const double radians = std::fmod(degrees, 360.0) * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return VS_Vector(
        float(pivot.GetX() * c - pivot.GetY() * s), float(pivot.GetX() * s + pivot.GetY() * c), pivot.GetZ());
}

void EmitPolyline(VS_CanvasObjBuilder* builder, const std::vector<VS_Vector>& points)
{
    // A line needs two points. Returning before BeginPolyline means that no empty object is
    // opened, and callers may pass short lists freely.
    if (points.size() < 2)
        return;
    builder->BeginPolyline();
    for (const VS_Vector& p : points)
        builder->AddVertice(p);
    builder->EndObject();
}

// Red goes in the low byte, then green, then blue, so Pack(190, 150, 80) is 0x5096BE. Components
// are not masked: each must lie in 0 to 255 or it spills into its neighbour.
constexpr unsigned long Pack(int r, int g, int b)
{
    return (unsigned long)r | ((unsigned long)g << 8) | ((unsigned long)b << 16);
}

// The Off colours are for what is not selected. The path has separate colours for its first pass
// and for the repeats after it, so that the keyed part can be told from the cycled part.
constexpr unsigned long kPathFirst = Pack(190, 150, 80);
constexpr unsigned long kPathFirstOff = Pack(100, 75, 40);
constexpr unsigned long kPathFurther = Pack(0, 0, 192);
constexpr unsigned long kPathFurtherOff = Pack(0, 0, 64);
constexpr unsigned long kPivotPath = Pack(0, 0, 255);
constexpr unsigned long kPivotPathOff = Pack(0, 0, 128);
constexpr unsigned long kPivotArms = Pack(0, 0, 128);
constexpr unsigned long kLockedKey = Pack(255, 0, 0);
constexpr unsigned long kLockedKeyOff = Pack(128, 0, 0);
constexpr unsigned long kFreeKey = Pack(0, 255, 0);
constexpr unsigned long kFreeKeyOff = Pack(0, 128, 0);
constexpr unsigned long kTick = Pack(255, 0, 0);
constexpr unsigned long kTickOff = Pack(0, 0, 128);
constexpr unsigned long kRing = Pack(255, 0, 0);
constexpr unsigned long kGhost = Pack(160, 120, 65);

} // namespace

// A null level leaves m_peg null. The entry points test for that, while helpers such as CycleCount
// dereference m_peg directly and must be reached only after such a test.
SP_PegDrawingObj::SP_PegDrawingObj(AS_DopeSheetLevelObj* level)
    : m_peg(level ? level->AsPegLevel() : nullptr)
    , m_level(level)
{ }

SP_PegDrawingObj::~SP_PegDrawingObj() = default;

// A small shift along one world axis, picked by the view: z in the camera view, y in the top view
// and x in any other. Markers add it so that they do not lie at the same depth as the line beneath
// them.
VS_Vector SP_PegDrawingObj::DepthNudge(CGraphicOps& ops)
{
    switch (ops.CurrentViewType()) {
    case VL_ViewType::kCameraView:
        return VS_Vector(0.0f, 0.0f, 0.01f);
    case VL_ViewType::kTopView:
        return VS_Vector(0.0f, 0.01f, 0.0f);
    default:
        return VS_Vector(0.01f, 0.0f, 0.0f);
    }
}

// How many passes of the path fill the peg's range. Neighbouring passes share a frame, so each one
// after the first adds duration - 1 frames. With a duration of 10, a range of 10 gives 8 / 9 + 1 =
// 1, a range of 11 gives 9 / 9 + 1 = 2 and a range of 20 gives 3.
int SP_PegDrawingObj::CycleCount()
{
    const int duration = m_peg->GetPegDuration();
    // A duration of 1 would divide by zero below.
    if (duration <= 1)
        return 1;
    const int cycles = (m_peg->PegRange() - 2) / (duration - 1) + 1;
    return std::max(cycles, 1);
}

void SP_PegDrawingObj::DrawCatmullCurve(CGraphicOps& ops, bool showPivotPath, bool showGhosts, bool showTicks,
    int frame, bool drawMotionPoints, bool selected)
{
    VS_CanvasObjBuilder* builder = ops.GetVisualBuilder();
    C3DFunction* path = m_peg ? m_peg->GetPegMotionPath() : nullptr;
    if (!builder || !path)
        return;
    if (m_picking)
        builder->SetLineWidth(4.0f);
    SetDefaultColor(builder, ops);
    // Must come before any drawing: DrawCycles, Draw3DPath and DrawPivotPath take their points
    // from the samples made here.
    path->DiscretizeCurve(false);
    AS_CellIterator& cursor = AS_GlobalCellIteratorObservable();
    // Ghosts, the pivot path and the selected points belong to the cursor's current peg alone. For
    // any other peg the selection indices become -1, which no frame tick can match.
    const bool current = cursor.GetCurrentPegLevelBasePtr() == m_peg;
    if (current && showGhosts)
        DrawMotionPathGhosts(builder, ops, path, frame);
    DrawMotionPath(builder, ops, selected);
    if (showPivotPath && current)
        DrawPivotPath(builder, ops, drawMotionPoints, selected, frame);
    const int selectedPoint = current ? cursor.GetSelectedSplinePointIndex() : -1;
    const int selectedFramePoint = current ? cursor.GetSelectedFramePoint() : -1;
    DrawMotionPathPoints(builder, ops, path, showTicks, frame, selectedPoint, selectedFramePoint, drawMotionPoints);
    if (m_picking)
        builder->SetLineWidth(1.0f);
}

// Draws the path once per cycle, each pass moved on by the distance from the first sample to the
// last, so that a repeat begins where the pass before it ended. A closed path has a zero shift and
// its repeats overlie each other. The builder is left with the width of the last pass, so callers
// set it again.
void SP_PegDrawingObj::DrawCycles(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path,
    unsigned long first, unsigned long further, float firstWidth, float furtherWidth, VS_Vector offset)
{
    const std::vector<C3DCurvePoint>& samples = path->GetDiscretizedCurve().Samples();
    VS_Vector loop(0.0f, 0.0f, 0.0f);
    if (!samples.empty())
        loop = ToVector(samples.back().position) - ToVector(samples.front().position);
    const int cycles = CycleCount();
    const int64_t duration = m_peg->GetPegDuration();
    const int64_t range = m_peg->PegRange();
    unsigned long colour = first;
    float width = firstWidth;
    for (int k = 0; k < cycles; ++k) {
        // The cycles - 1 shared frames are counted twice, hence the limit of range + cycles - 1.
        // With a duration of 10 and a range of 15 there are 2 cycles: the first gets min(10, 16) =
        // 10 frames and the second min(20, 16) - 10 = 6. The 64-bit arithmetic keeps the products
        // from overflowing.
        const int64_t frames = std::min<int64_t>(duration * (k + 1), cycles + range - 1) - k * duration;
        builder->SetLineWidth(width);
        builder->AddColor(ops.ApplyColor(colour));
        Draw3DPath(builder, path, int(std::clamp<int64_t>(frames, INT32_MIN, INT32_MAX)), false, offset.m_x, offset.m_y,
            offset.m_z);
        offset = offset + loop;
        colour = further;
        width = furtherWidth;
    }
}

void SP_PegDrawingObj::DrawMotionPath(VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool selected)
{
    C3DFunction* path = m_peg ? m_peg->GetPegMotionPath() : nullptr;
    if (!builder || !path)
        return;
    // Opened only after the early return above, so that each MakeBuilder meets its EndBuilder. The
    // false here and the true in DrawPivotPath tell a hit on the motion path from one on the pivot
    // path.
    if (m_picking)
        MakeBuilder(ops, new SP_PickablePegLevelObj(m_level, false));
    // Thicker lines while picking give the pointer more to hit; selection widens only the first
    // pass.
    const float base = m_picking ? 3.0f : 1.0f;
    DrawCycles(builder, ops, path, selected ? kPathFirst : kPathFirstOff, selected ? kPathFurther : kPathFurtherOff,
        selected ? base + 1.0f : base, base, VS_Vector(0.0f, 0.0f, 0.01f));
    builder->SetLineWidth(1.0f);
    if (m_picking)
        EndBuilder(ops, builder);
}

void SP_PegDrawingObj::Draw3DPath(
    VS_CanvasObjBuilder* builder, C3DFunction* path, int frames, bool, double x, double y, double z)
{
    const VS_Vector offset {float(x), float(y), float(z)};
    const std::vector<C3DCurvePoint>& samples = path->GetDiscretizedCurve().Samples();
    std::vector<VS_Vector> points;
    points.reserve(samples.size());
    for (const C3DCurvePoint& sample : samples) {
        points.push_back(ToVector(sample.position) + offset);
        // The sample that passes the last frame is added before the loop stops, so a shortened
        // pass reaches its final frame instead of ending just before it. For 6 frames, that is the
        // first sample with a parameter above 5.
        if (sample.parameter > double(frames) - 1.0)
            break;
    }
    EmitPolyline(builder, points);
}

// Finds the element's third point as limited to its bounding box. The limiting is done in the
// transformed space, where the box is, and the result is taken back through the inverse matrix
// into the element's own space.
C3DPoint SP_PegDrawingObj::GhostPoint(AS_BaseLevelElement& element, int frame)
{
    // Worked out on copies: drawing never writes the model.
    const C3DPoint stored = element.GetThirdPoint();
    VS_Matrix e = VS_Matrix::CreateIdentity();
    element.GetMatrix(e, frame);
    const VS_Vector shown = e.TransformVector(ToVector(stored));
    // An empty box has nothing to limit against, so the stored point is returned as it is.
    const GR_Box2d box = element.GetTransformedBBox(frame, e);
    if (box.IsEmpty())
        return stored;
    const GR_Point2d clamped = box.GetClip(GR_Point2d(shown.m_x, shown.m_y));
    const VS_Vector back
        = Inverse(e).TransformVector(VS_Vector(float(clamped.m_x), float(clamped.m_y), float(element.GetOffsetFB())));
    return C3DPoint(back.m_x, back.m_y, back.m_z);
}

// Draws a copy of the path for each visible child element, moved so that the current frame's place
// on it falls on that child's ghost point. Children that are skipped are passed over before
// MakeBuilder, which keeps the pick pairs balanced.
void SP_PegDrawingObj::DrawMotionPathGhosts(
    VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, int frame)
{
    AS_SPCompositionOrder* order = AS_GlobalCellIteratorObservable().GetCompositionOrder();
    if (!builder || !path || !order || !m_level)
        return;
    const int pegIndex = order->GetIdxFromLevelId(m_level->GetLevelId());
    if (pegIndex < 0)
        return;
    VS_Matrix m = VS_Matrix::CreateIdentity();
    builder->GetModelMatrix(m);
    VS_Matrix pegMatrix = VS_Matrix::CreateIdentity();
    m_peg->GetMatrix(pegMatrix, frame);
    const VS_Vector value = ToVector(m_peg->GetPegMotionPathValueAt(frame));
    const VS_Vector pegOffsets(float(m_peg->GetOffsetEW()), float(m_peg->GetOffsetNS()), float(m_peg->GetOffsetFB()));
    NoPegRecursionChildScanner scanner(order, pegIndex);
    for (int i = order->GetNextChild(scanner); i != -1; i = order->GetNextChild(scanner)) {
        AS_DopeSheetLevelObj* child = order->GetLevelPtr(i);
        AS_BaseLevelElement* element = child ? child->AsLevelElement() : nullptr;
        if (!element || !order->IsSceneVisible(i))
            continue;
        if (m_picking)
            MakeBuilder(ops, new SP_PickableGhostSpline(m_level, element));
        VS_Matrix e = VS_Matrix::CreateIdentity();
        element->GetMatrix(e, frame);
        const C3DPoint ghost = GhostPoint(*element, frame);
        const VS_Vector at = pegMatrix.TransformVector(e.TransformVector(VS_Vector(ghost.GetX(), ghost.GetY(), 0.0f)));
        VS_Matrix model;
        // Taking away the path's current value and the peg's offsets leaves the shift needed. In
        // x, with a ghost point at 5, an offset of 1 and a value of 2, the shift is 2: the current
        // point goes to 4, and the offset makes up the rest. Each child starts from the saved
        // matrix m, so shifts do not add up from one child to the next.
        model.MatrixMult(VS_Matrix::CreateTranslate(at - pegOffsets - value), m);
        builder->SetModelMatrix(model);
        DrawCycles(builder, ops, path, kGhost, kGhost, m_picking ? 3.0f : 1.0f, m_picking ? 3.0f : 1.0f,
            VS_Vector(0.0f, 0.0f, 0.0f));
        builder->SetLineWidth(m_picking ? 4.0f : 1.0f);
        // Drawn while the shifted matrix is still set, because the indicator places its centre
        // through the builder's model matrix.
        DrawCurrentFrameIndicator(builder, ops, frame, 3, element);
        if (m_picking)
            EndBuilder(ops, builder);
    }
    builder->SetModelMatrix(m);
}

// Draws the line followed by the pivot, which is the motion position plus the pivot value, and
// then an arm from the path to the pivot at each key. If the pivot applies to scaling, the pivot
// value is first turned by the peg's rotation at that time.
void SP_PegDrawingObj::DrawPivotPath(
    VS_CanvasObjBuilder* builder, CGraphicOps& ops, bool drawMotionPoints, bool selected, int)
{
    C3DFunction* path = m_peg ? m_peg->GetPegMotionPath() : nullptr;
    if (!builder || !path)
        return;
    if (m_picking)
        MakeBuilder(ops, new SP_PickablePegLevelObj(m_level, true));
    builder->AddColor(ops.ApplyColor(selected ? kPivotPath : kPivotPathOff));
    const std::vector<C3DCurvePoint>& samples = path->GetDiscretizedCurve().Samples();
    if (!samples.empty() && m_peg->GetPegDuration() > 0) {
        const bool rotate = m_peg->GetPivotAppliesToScaling();
        auto pivotAt = [&](double t, const C3DPoint& pivot) {
            return rotate ? Rotated(pivot, m_peg->GetPegRotationAngleValueAt(t)) : ToVector(pivot);
        };
        auto pointAt = [&](double t) {
            return ToVector(m_peg->GetPegMotionPathValueAt(t)) + pivotAt(t, m_peg->GetPegPivotPointValueAt(t, false));
        };
        const VS_Vector loop = pointAt(samples.back().parameter) - pointAt(samples.front().parameter);
        // A turning pivot can bend the line more sharply, so it is sampled twice as finely.
        const double step = rotate ? 0.05 : 0.1;
        const double first = m_peg->FirstPegFrame();
        const double last = m_peg->LastPegFrame();
        const int64_t count = std::max<int64_t>(int64_t(std::floor((last - first) / step)), 0);
        std::vector<double> times;
        times.reserve(std::size_t(count) + 2);
        // Times are multiplied out rather than summed, so rounding does not build up. From frame 1
        // to 10 at 0.1 there are 91 of them, and the last frame is added separately when the steps
        // do not land on it exactly.
        for (int64_t j = 0; j <= count; ++j)
            times.push_back(first + double(j) * step);
        if (times.back() != last && last > first)
            times.push_back(last);
        std::vector<VS_Vector> motion;
        std::vector<C3DPoint> pivots;
        std::vector<VS_Vector> points;
        motion.reserve(times.size());
        pivots.reserve(times.size());
        for (double t : times) {
            motion.push_back(ToVector(m_peg->GetPegMotionPathValueAt(t)));
            pivots.push_back(m_peg->GetPegPivotPointValueAt(t, false));
            points.push_back(motion.back() + pivotAt(t, pivots.back()));
        }
        // Repeats reuse the motion and pivot values of the first pass, but the clock runs on past
        // the last frame, so a rotation that continues there still turns the pivot in later
        // cycles.
        double clock = times.back();
        const int cycles = CycleCount();
        for (int c = 1; c < cycles; ++c) {
            const VS_Vector shift = loop * float(c);
            for (std::size_t j = 0; j < motion.size(); ++j) {
                clock += step;
                points.push_back(motion[j] + pivotAt(clock, pivots[j]) + shift);
            }
        }
        EmitPolyline(builder, points);

        const double start = m_peg->GetStartFrame();
        C3DFunction* pivotFunction = m_peg->GetPegPivotPoint();
        if (pivotFunction) {
            for (const auto& key : pivotFunction->GetPointList()) {
                // Key frames count from the peg's start, while the peg's value functions are given
                // scene frames.
                const double t = start + key->m_frame;
                const VS_Vector base = ToVector(m_peg->GetPegMotionPathValueAt(t));
                const VS_Vector arm = pivotAt(t, key->m_position);
                builder->AddColor(ops.ApplyColor(kPivotArms));
                EmitPolyline(builder, {base, base + arm});
                if (drawMotionPoints) {
                    // The box is drawn from a copy moved to the arm's tip, so the pivot key itself
                    // is untouched. It is not pickable, which avoids opening a pick object of its
                    // own inside the pivot path's.
                    C3DFunctionPoint moved(*key);
                    const VS_Vector p = base + arm;
                    moved.m_position = C3DPoint(p.m_x, p.m_y, p.m_z);
                    DrawBoxAt3DPoint(builder, ops, &moved, kPivotArms, false, kNone, false);
                }
            }
        }
        for (const auto& key : path->GetPointList()) {
            // Frames with a pivot key already have their arm from the loop above. The remaining
            // locked motion keys get one from the interpolated pivot value.
            if (!key->GetLockedInTime() || (pivotFunction && pivotFunction->IsKeyPoint(key->m_frame)))
                continue;
            const double t = start + key->m_frame;
            const VS_Vector base = ToVector(key->m_position);
            builder->AddColor(ops.ApplyColor(kPivotArms));
            EmitPolyline(builder, {base, base + pivotAt(t, m_peg->GetPegPivotPointValueAt(t, false))});
        }
    }
    if (m_picking)
        EndBuilder(ops, builder);
}

void SP_PegDrawingObj::DrawMotionPathPoints(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path,
    bool showTicks, int frame, int selectedPoint, int selectedFramePoint, bool drawMotionPoints)
{
    if (!builder || !path)
        return;
    // Ticks come first, key markers next and the current-frame ring last.
    if (showTicks)
        DrawMotionPathFramePoints(builder, ops, path, selectedFramePoint, drawMotionPoints);
    if (drawMotionPoints) {
        const C3DFunction::PointList& keys = path->GetPointList();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            C3DFunctionPoint* key = keys[i].get();
            // Selection goes by the key's point number, not by its place in the list.
            const bool isSelected = key->GetPointNumber() == selectedPoint;
            if (key->GetLockedInTime()) {
                // A path with a single key marks it as the first, since that test comes before the
                // one for the last. Only keys locked in time get an end marker; the others are
                // drawn as plain diamonds.
                const ShapeModifier modifier = i == 0 ? kFirstKey : i + 1 == keys.size() ? kLastKey : kNone;
                DrawBoxAt3DPoint(builder, ops, key, isSelected ? kLockedKey : kLockedKeyOff, false, modifier, true);
            } else {
                DrawBoxAt3DPoint(builder, ops, key, isSelected ? kFreeKey : kFreeKeyOff, true, kNone, true);
            }
        }
    }
    builder->AddColor(ops.ApplyColor(kRing));
    DrawCurrentFrameIndicator(builder, ops, frame, 9, nullptr);
}

void SP_PegDrawingObj::DrawMotionPathFramePoints(
    VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunction* path, int selectedFramePoint, bool drawMotionPoints)
{
    if (!builder || !path)
        return;
    VS_Matrix m = VS_Matrix::CreateIdentity();
    builder->GetModelMatrix(m);
    // DrawFramePoint applies the saved matrix itself because it works in world and device space.
    // Leaving the matrix on the builder too would transform the ticks twice.
    builder->SetModelMatrix(VS_Matrix::CreateIdentity());
    const int range = m_peg->PegRange();
    const int duration = m_peg->GetPegDuration();
    const int start = m_peg->GetStartFrame();
    for (int i = 0; i < range; ++i) {
        // A frame with a key box needs no tick. The key test covers only the first pass, so with
        // keys at 0 and 9, a duration of 10 and a range of 15, ticks appear at 1 to 8 and at 10 to
        // 14.
        if (drawMotionPoints && i < duration && path->IsKeyPoint(double(i)))
            continue;
        C3DPoint point;
        C3DPoint before;
        C3DPoint after;
        m_peg->GetPegMotionPathBracketedFramePoint(start + i, point, before, after);
        DrawFramePoint(builder, ops, m, point, before, after, i, i == selectedFramePoint);
    }
    builder->SetModelMatrix(m);
}

// Draws a short tick across the path at one frame. The direction comes from the neighbouring
// points in device space, so the tick stands at right angles to the path as seen on screen and
// keeps its size at any zoom.
void SP_PegDrawingObj::DrawFramePoint(VS_CanvasObjBuilder* builder, CGraphicOps& ops, VS_Matrix& model, C3DPoint& point,
    C3DPoint& before, C3DPoint& after, int frame, bool selected)
{
    if (m_picking)
        MakeBuilder(ops, new SP_PickableFramePointObj(m_level, frame, nullptr));
    builder->AddColor(ops.ApplyColor(selected ? kTick : kTickOff));
    const VS_Vector at = model.TransformVector(ToVector(point));
    VS_Vector b;
    VS_Vector a;
    ops.WorldToDevice(model.TransformVector(ToVector(before)), b);
    ops.WorldToDevice(model.TransformVector(ToVector(after)), a);
    double dx = double(a.m_x) - double(b.m_x);
    double dy = double(a.m_y) - double(b.m_y);
    const double length = std::hypot(dx, dy);
    // Points that coincide, or that do not project to finite values, give no direction. The
    // fallback yields a horizontal tick and keeps the integer conversions below within range.
    if (length > 1e-15 && std::isfinite(length)) {
        dx /= length;
        dy /= length;
    } else {
        dx = 0.0;
        dy = 1.0;
    }
    // The direction turned a quarter, 7 device units long and cut toward zero. A direction of
    // (0.6, 0.8) gives (5, -4), and the tick runs from there to (-5, 4) about the point.
    const int ux = int(dy * 7.0);
    const int uy = int(-dx * 7.0);
    const VS_Vector nudge = DepthNudge(ops);
    // Both ends are the point's device position shifted either way: the
    // point goes to the device once.
    VS_Vector device;
    VS_GraphicOpsLink::WorldToDevice(ops, at, device);
    auto end = [&](int dx, int dy) {
        VS_Vector shifted = device;
        shifted.m_x += float(dx);
        shifted.m_y += float(dy);
        VS_Vector back;
        VS_GraphicOpsLink::DeviceToWorld(ops, shifted, back);
        return at + (back - at) + nudge;
    };
    EmitPolyline(builder, {end(ux, uy), end(-ux, -uy)});
    if (m_picking)
        EndBuilder(ops, builder);
}

// Draws the ring at the peg's position for the frame. A null element means the peg's own path;
// otherwise the ring belongs to that child's ghost, and the element goes into the pick object so
// that a hit can tell them apart.
void SP_PegDrawingObj::DrawCurrentFrameIndicator(
    VS_CanvasObjBuilder* builder, CGraphicOps& ops, int frame, int radius, AS_BaseLevelElement* element)
{
    if (!builder || !m_peg)
        return;
    if (m_picking)
        MakeBuilder(ops, new SP_PickableFramePointObj(m_level, AS_CellIterator::CURRENT_FRAME, element));
    VS_Matrix m = VS_Matrix::CreateIdentity();
    builder->GetModelMatrix(m);
    const VS_Vector centre = m.TransformVector(ToVector(m_peg->GetPegMotionPathValueAt(frame)));
    // The centre is already in world space, so the builder must not transform it again.
    builder->SetModelMatrix(VS_Matrix::CreateIdentity());
    VS_Vector span;
    SP_Utils::ScreenSizeToWorld(ops, centre, 0, radius, span);
    span = span + DepthNudge(ops);
    const double length = span.Magnitude();
    const VS_Matrix& view = ops.GetViewMatrix();
    const VS_Vector facing(view.m[2][0], view.m[2][1], view.m[2][2]);
    // A degenerate view can give a zero or non-finite radius, and then no circle is built. The
    // matrix and the pick pair are still restored below.
    if (std::isfinite(length) && length > 0.0)
        VU_Circle::BuildThick(builder, centre, facing, length, 4, float(length / 3.0));
    builder->SetModelMatrix(m);
    if (m_picking)
        EndBuilder(ops, builder);
}

// Draws a key marker of constant screen size: a square, or a diamond for a key not locked in time,
// with an extra triangle on the outer side of a first or last key.
void SP_PegDrawingObj::DrawBoxAt3DPoint(VS_CanvasObjBuilder* builder, CGraphicOps& ops, C3DFunctionPoint* point,
    unsigned long colour, bool diamond, ShapeModifier modifier, bool pickable)
{
    if (!builder || !point)
        return;
    const bool begun = m_picking && pickable;
    if (begun)
        MakeBuilder(ops, new SP_PickableSplinePointObj(m_level, point->GetPointNumber()));
    builder->AddColor(ops.ApplyColor(colour));
    VS_Matrix m = VS_Matrix::CreateIdentity();
    builder->GetModelMatrix(m);
    const VS_Matrix inverse = Inverse(m);
    const VS_Vector position = ToVector(point->m_position);
    const VS_Vector shown = m.TransformVector(position);
    const VS_Vector nudge = DepthNudge(ops);
    // The vertices pass through the builder's model matrix, so the screen offset, found in world
    // units at the marker's shown position, is taken back through the inverse as a direction
    // before it is added.
    auto corner = [&](int dx, int dy) {
        VS_Vector world;
        SP_Utils::ScreenSizeToWorld(ops, shown, dx, dy, world);
        return position + TransformDirection(inverse, world) + nudge;
    };
    builder->BeginTriangleStrip();
    if (diamond) {
        // Strip order: the second and third corners form the edge shared by both triangles.
        // Listing the corners around the outline would not fill the shape.
        for (auto [dx, dy] : {std::pair {0, 5}, {5, 0}, {-5, 0}, {0, -5}})
            builder->AddVertice(corner(dx, dy));
    } else {
        for (auto [dx, dy] : {std::pair {4, 4}, {4, -4}, {-4, 4}, {-4, -4}})
            builder->AddVertice(corner(dx, dy));
    }
    builder->EndObject();
    if (!diamond && modifier != kNone) {
        builder->BeginTriangleFan();
        if (modifier == kFirstKey) {
            for (auto [dx, dy] : {std::pair {-4, 0}, {-9, 5}, {-9, -5}})
                builder->AddVertice(corner(dx, dy));
        } else {
            // This is the first key's triangle turned by half a circle, so both have the same
            // winding. Its tip touches the square's edge at 4 and it widens out to 9.
            for (auto [dx, dy] : {std::pair {4, 0}, {9, -5}, {9, 5}})
                builder->AddVertice(corner(dx, dy));
        }
        builder->EndObject();
    }
    if (begun)
        EndBuilder(ops, builder);
}
