/*
 * Builds a chain of Bezier segments by click and drag and writes each one into the vector drawing
 * when the button is released. A press snaps the point and opens a segment, moves shape its
 * handles in an overlay, and the release goes through BuildLastSegment, ModifyDrawingPermenantly
 * and DoModification. A plain extension writes only the newest segment; a change to an earlier one
 * takes back what the chain wrote and writes it anew. m_state says which part of m_pending is
 * being placed, while m_segments and m_accumulated must describe the same written strokes.
 */
#include "DT_PolylineTool.h"

#include "CCanvas.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "DT_DrawingToolManager.h"
#include "DT_Selection.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "DT_UndoRedo.h"
#include "DT_Util.h"
#include "DT_VectorDrawingCommand.h"
#include "GR_ComplexCanvasObj.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "UT_ComplexCommand.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"
#include "VS_Canvas.h"
#include "VU_Utils.h"

#include <cmath>
#include <cstddef>
#include <exception>

namespace {

// This is 1/1024, which a double holds exactly, so rounded coordinates can be compared with ==, as
// the joins between segments need. For example, 1.0006 becomes 1.0009765625.
constexpr double kGrid = 0.0009765625;
// Reaches in screen pixels: the chain's own anchors and segments, and the
// drawing's strokes.
constexpr double kOwnReach = 6.0;
constexpr double kDrawingReach = 5.0;
// In degrees: the slack CheckColinearityBreak allows on either side of the swept angle.
constexpr double kCouplingTolerance = 5.0;
constexpr double kRadiansToDegrees = 57.29577951308232;
const VS_RGBA kOutline(64, 128, 255, 255);
// Only fills the style slot of a Segment in RestoreSelection until the stored style is read over
// it.
const GR_LineStyle kIdleStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
// The least bytes of one stored segment: an empty path's count, a line
// style, two flags.
constexpr uint64_t kLeastSegmentBytes = 2 + 4 + 2;

UT_String Label()
{
    return UT_LoadString(UT_String(u"IDS_DT_POLYLINE_TOOL"), "DT_Strings");
}

bool Finite(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

GR_Point2d Rounded(GR_Point2d p)
{
    return p.Round(kGrid);
}

// An angle in degrees brought into [-180, 180].
double Wrapped(double degrees)
{
    // fmod leaves a value strictly between -360 and 360, so one correction is enough: 350 becomes
    // -10 and -270 becomes 90.
    degrees = std::fmod(degrees, 360.0);
    if (degrees > 180.0)
        degrees -= 360.0;
    else if (degrees < -180.0)
        degrees += 360.0;
    return degrees;
}

double Angle(const GR_Vector2d& v)
{
    return std::atan2(v.m_y, v.m_x) * kRadiansToDegrees;
}

GR_Point2d AnchorOf(const GR_BezierPath2d& path, unsigned k)
{
    return path.GetPoint(path.GetOnCurveIndex(k));
}

// Gives 1 for a line and 3 for a cubic, whose two handles lie between its anchors: anchors at
// indices 3 and 6 mean a cubic.
unsigned PieceDegree(const GR_BezierPath2d& path, unsigned k)
{
    return path.GetOnCurveIndex(k + 1) - path.GetOnCurveIndex(k);
}

// Takes out interior anchor k with the inner handles of cubic pieces either
// side: one piece that keeps the outer handles.
void RemoveInteriorAnchor(GR_BezierPath2d& path, unsigned k)
{
    // The end of the erased range is exclusive. With two cubics on points 0 to 6 and k = 1, the
    // anchor is point 3, points 2 to 4 go, and 0, 1, 5 and 6 form the remaining cubic.
    const unsigned at = path.GetOnCurveIndex(k);
    const unsigned from = PieceDegree(path, k - 1) == 3 ? at - 1 : at;
    const unsigned to = PieceDegree(path, k) == 3 ? at + 2 : at + 1;
    path.Erase(from, to);
}

GR_BezierPath2d PathOf(const GR_Bezier2d& curve)
{
    GR_BezierPath2d path;
    path.Append(curve);
    return path;
}

// Takes back what a rewrite's undo mark collected unless it was closed.
struct MarkGuard
{
    // Null means there is nothing to revert. ModifyDrawingPermenantly sets it just before opening
    // the mark and clears it after DoModification, so the destructor acts only on an early exit
    // such as an exception.
    UT_UndoRedoManager* undo = nullptr;
    ~MarkGuard()
    {
        if (undo && undo->IsUndoMarkOpen())
            undo->RevertUndoMark();
    }
};

} // namespace

// ---- feedback helpers ----

namespace DT_Util {

// All three points are on the curve, so the result is two straight pieces meeting at b;
// DT_DrawAnchorPoint uses it to tie an anchor to its handles.
GR_BezierPath2d Sg_BuilLinkedLine(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    GR_BezierPath2d path;
    path.Append(a, true);
    path.Append(b, true);
    path.Append(c, true);
    return path;
}

DT_DrawBezierPath::DT_DrawBezierPath(const GR_BezierPath2d& path)
    : m_path(path)
{ }

void DT_DrawBezierPath::Draw(CGraphicOps& ops)
{
    if (m_path.GetNumPointsOnCurve() >= 2)
        GR_LayerRenderer().DrawBezierPath(ops, m_path, kOutline, false, 0.0f, 1.0f);
}

DT_DrawPoint::DT_DrawPoint(const GR_Point2d& point, Style style, bool circle)
    : m_point(point)
    , m_style(style)
    , m_circle(circle)
{ }

void DT_DrawPoint::Draw(CGraphicOps& ops)
{
    // A square marker measures 5, or 6 in a picking pass, which makes it easier to hit; a circle
    // is one larger, so 6 or 7.
    const double size = ops.GetRenderPurpose() == CGraphicOps::kDrawingPicking ? 6.0 : 5.0;
    const VS_RGBA red(255, 0, 0, 255);
    const VS_RGBA outline = m_style == kRed ? red : kOutline;
    const VS_RGBA fill = m_style == kWhite ? VS_RGBA(255, 255, 255, 255) : m_style == kBlue ? kOutline : red;
    const VS_Vector at(float(m_point.m_x), float(m_point.m_y), 0.0f);
    if (m_circle)
        VU_Utils::DrawFixedSizeFilledCircle(ops, at, outline, fill, size + 1.0);
    else
        VU_Utils::DrawFixedSizeFilledSquare(ops, at, 0.0, outline, fill, size);
}

// The style is not passed through: kBlue gives a red anchor and any other value a white one. The
// handles are blue circles in either case.
DT_DrawAnchorPoint::DT_DrawAnchorPoint(
    const GR_Point2d& anchor, const GR_Point2d& handleA, const GR_Point2d& handleB, DT_DrawPoint::Style style)
    : m_line(Sg_BuilLinkedLine(handleA, anchor, handleB))
    , m_handleA(handleA, DT_DrawPoint::kBlue, true)
    , m_handleB(handleB, DT_DrawPoint::kBlue, true)
    , m_anchor(anchor, style == DT_DrawPoint::kBlue ? DT_DrawPoint::kRed : DT_DrawPoint::kWhite, false)
{ }

void DT_DrawAnchorPoint::Draw(CGraphicOps& ops)
{
    m_line.Draw(ops);
    m_handleA.Draw(ops);
    m_handleB.Draw(ops);
    m_anchor.Draw(ops);
}

} // namespace DT_Util

// ---- the tool ----

DT_PolylineTool::DT_PolylineTool(DT_ToolContext& context)
    : CDrawTool(context)
    , m_pending(3, GR_Constants::Closed, GR_Constants::Closed)
{ }

DT_PolylineTool::~DT_PolylineTool() = default;

// Forgets the chain and its undo record but leaves the strokes already written in the drawing.
// While ModifyDrawingPermenantly takes the chain back the call is ignored, because a reset reached
// from that command would destroy m_accumulated and the segments about to be rewritten.
void DT_PolylineTool::ResetTool()
{
    if (m_takingBack)
        return;
    m_accumulated.reset();
    m_segments.clear();
    m_state = kIdle;
    m_flags = 0;
    m_storedSelection.reset();
}

double DT_PolylineTool::Reach(double pixels) const
{
    CGraphicOps* ops = GetCurrentGrOps();
    return ops ? VU_Utils::ScreenSizeToWorld(*ops, pixels) : pixels;
}

// Fails without a graphic context or when the conversion gives NaN or infinity. On success the
// point lies on the grid, so later equality tests hold.
bool DT_PolylineTool::ToModel(const UT_Point& device, GR_Point2d& model) const
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return false;
    ops->DeviceToModel(device, model);
    if (!Finite(model))
        return false;
    model.Round(kGrid);
    return true;
}

void DT_PolylineTool::Invalidate() const
{
    if (CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView())
        view->InvalidateCanvas();
}

// ---- snapping ----

bool DT_PolylineTool::SnapOnAnchor(
    const std::vector<Segment>& segments, bool waiting, const GR_Point2d& start, double reach, GR_Point2d& p)
{
    // Before the first segment exists, the one possible anchor is the pending start, and it counts
    // only while the tool waits for the next point.
    if (segments.empty()) {
        if (!waiting || !(p.GetDistance(start) < reach))
            return false;
        p = start;
        return true;
    }
    double best = reach;
    bool found = false;
    GR_Point2d at;
    for (const Segment& segment : segments) {
        const GR_BezierPath2d& path = segment.first;
        for (unsigned k = 0; k < path.GetNumPointsOnCurve(); ++k) {
            const GR_Point2d anchor = AnchorOf(path, k);
            const double d = p.GetDistance(anchor);
            if (d < best) {
                best = d;
                at = anchor;
                found = true;
                break;
            }
        }
    }
    if (found)
        p = at;
    return found;
}

bool DT_PolylineTool::FindLineToSnapOn(
    const std::vector<Segment>& segments, const GR_Point2d& p, double reach, size_t& segment, double& parameter)
{
    // Distances are compared squared, so a reach of 6 becomes 36. d goes in as the limit and comes
    // back as the distance found, hence its reset for each segment; on a tie the earlier segment
    // stays.
    double best = reach * reach;
    bool found = false;
    for (size_t i = 0; i < segments.size(); ++i) {
        double d = best;
        double t = 0.0;
        if (segments[i].first.GetClosestPoint(p, d, t) && d < best) {
            best = d;
            segment = i;
            parameter = t;
            found = true;
        }
    }
    return found;
}

bool DT_PolylineTool::SnapOnLine(const std::vector<Segment>& segments, double reach, GR_Point2d& p)
{
    size_t segment = 0;
    double t = 0.0;
    if (!FindLineToSnapOn(segments, p, reach, segment, t))
        return false;
    p = segments[segment].first.EvaluateAndRound(t);
    return true;
}

bool DT_PolylineTool::SnapOnDrawing(const GR_DrawingAccess* drawing, double reach, GR_Point2d& p)
{
    // Receives the stroke and the parameter on it. A null access, which VectorDrawingAccess gives
    // for a drawing that is not a vector one, means no snap and leaves p alone.
    std::pair<GR_VectorStroke*, double> closest(nullptr, 0.0);
    if (!drawing || !drawing->GetClosestPoint(p, reach * reach, closest) || !closest.first)
        return false;
    p = closest.first->GetPath().EvaluateAndRound(closest.second);
    return true;
}

DT_PolylineTool::SnapKind DT_PolylineTool::SnapPoint(const std::vector<Segment>& segments, bool waiting,
    const GR_Point2d& start, const GR_DrawingAccess* drawing, double ownReach, double drawingReach, GR_Point2d& p)
{
    // The order is the priority: an anchor wins over the curve it lies on, and the chain's own
    // segments win over the drawing's strokes even when a stroke is nearer. A failed try leaves p
    // unchanged for the next.
    if (SnapOnAnchor(segments, waiting, start, ownReach, p))
        return kOnAnchor;
    if (SnapOnLine(segments, ownReach, p))
        return kOnOwnSegment;
    return SnapOnDrawing(drawing, drawingReach, p) ? kOnDrawing : kNoSnap;
}

const GR_DrawingAccess* DT_PolylineTool::VectorDrawingAccess() const
{
    if (!dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj()))
        return nullptr;
    return &GetDrawingAccess();
}

bool DT_PolylineTool::SnapOnAnchor(GR_Point2d& p) const
{
    return SnapOnAnchor(m_segments, m_state == kWaiting, m_pending.m_points[0], Reach(kOwnReach), p);
}

bool DT_PolylineTool::FindLineToSnapOn(const GR_Point2d& p, size_t& segment, double& parameter) const
{
    return FindLineToSnapOn(m_segments, p, Reach(kOwnReach), segment, parameter);
}

bool DT_PolylineTool::SnapOnLine(GR_Point2d& p) const
{
    return SnapOnLine(m_segments, Reach(kOwnReach), p);
}

bool DT_PolylineTool::SnapOnDrawing(GR_Point2d& p) const
{
    return SnapOnDrawing(VectorDrawingAccess(), Reach(kDrawingReach), p);
}

void DT_PolylineTool::Snap(GR_Point2d& p)
{
    const SnapKind kind = SnapPoint(m_segments, m_state == kWaiting, m_pending.m_points[0], VectorDrawingAccess(),
        Reach(kOwnReach), Reach(kDrawingReach), p);
    // Only this kind is remembered, because BuildLastSegment must then insert an anchor into the
    // segment that was hit.
    if (kind == kOnOwnSegment)
        m_flags |= kSnappedOnOwnSegment;
}

// ---- gestures ----

void DT_PolylineTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    SetAnchorPoint(point);
    m_pointer = point;
    // Taken before anything changes, so that ChangeDrawing can hand the selection of this moment
    // to the undo step. OnLButtonUp drops it if it was not used.
    m_storedSelection.reset(DT_VectorDrawingCommand::StoreCurrentToolSelection(m_context.GetToolManager()));
    GR_Point2d m;
    if (!ToModel(point, m))
        return;
    // The snapped point s serves anchor removal whatever the setting is, while m, the point to be
    // placed, takes the snap only when m_snapToContour is on.
    GR_Point2d s = m;
    Snap(s);
    if (m_context.m_settings.m_snapToContour)
        m = s;
    if (flags.IsShiftPressed() && RemoveAnchorIfCloseEnough(s)) {
        ModifyDrawingPermenantly(false);
        Invalidate();
    } else if (m_state == kIdle) {
        // The handle starts on its anchor, so a click without a drag leaves it with zero length.
        m_pending.SetPoint(0, m);
        m_pending.SetPoint(1, m);
        m_state = kFirstHandle;
        Invalidate();
    } else if (m_state == kWaiting) {
        if (m.GetDistance(m_pending.m_points[0]) < Reach(kOwnReach)) {
            // A click on the last anchor ends the chain.
            m_state = kIdle;
        } else {
            // Both handles start on the new anchor. The incoming one has zero length, which makes
            // CheckColinearityBreak couple the two on the first move.
            m_pending.SetPoint(2, m);
            m_pending.SetPoint(3, m);
            m_nextHandle = m;
            m_state = kNextHandle;
        }
    }
    if (m_context.m_canvas) {
        m_context.m_canvas->BeginOverlay();
        if (m_state == kNextHandle)
            DrawInteractiveInOverlay();
    }
}

// Decides whether the incoming handle follows the outgoing one. b is the old outgoing direction, v
// the new one, and a the incoming handle mirrored through the anchor; OnMove mirrors the result
// back. Returning v keeps the handles in line, returning a leaves the incoming one in place. A
// zero a couples them even with the break key down.
GR_Vector2d DT_PolylineTool::CheckColinearityBreak(
    const GR_Vector2d& b, const GR_Vector2d& a, const GR_Vector2d& v, bool breakHandle)
{
    if (a.IsZero())
        return v;
    if (breakHandle)
        return a;
    // Angles are measured from b, and a follows when it lies in the sector swept from b to v,
    // widened by the tolerance. With b at 10, v at 40 and a at 12 degrees, e is 30 and g is 2,
    // within -5 to 35, so it follows; with a at 90, g is 80 and it stays.
    const double e = Wrapped(Angle(v) - Angle(b));
    const double g = Wrapped(Angle(a) - Angle(b));
    const bool follows = e >= 0.0 ? -kCouplingTolerance <= g && g <= e + kCouplingTolerance
                                  : e - kCouplingTolerance <= g && g <= kCouplingTolerance;
    return follows ? v : a;
}

// Returns true when a pending handle was updated and the overlay needs drawing again. The position
// is stored before any early return, so OnModifier can repeat the step from the latest one.
bool DT_PolylineTool::OnMove(const UT_Point& point)
{
    m_pointer = point;
    if (!TestDelta(point))
        return false;
    // The keys are asked for here instead of being passed in, so mouse moves, the release and
    // OnModifier all share this path.
    const PL_Keyboard::Flags now(true);
    const UT_Point at = now.IsShiftPressed() ? ConstraintLineAt15degrees(GetAnchorPoint(), point) : point;
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops)
        return false;
    GR_Point2d m;
    ops->DeviceToModel(at, m);
    if (!Finite(m))
        return false;
    if (m_state == kFirstHandle) {
        m_pending.SetPoint(1, Rounded(m));
        return true;
    }
    if (m_state != kNextHandle)
        return false;
    const GR_Point2d anchor = m_pending.m_points[3];
    // b and a must be read before the handles are overwritten below. While coupled, an anchor at
    // (10, 10) and a pointer at (14, 10) put the outgoing handle at (14, 10) and the incoming one
    // at (6, 10).
    const GR_Vector2d b = m_nextHandle - anchor;
    const GR_Vector2d a = anchor - m_pending.m_points[2];
    const GR_Vector2d v = m - anchor;
    m_nextHandle = Rounded(anchor + v);
    m_pending.SetPoint(2, Rounded(anchor - CheckColinearityBreak(b, a, v, now.ContourEditorBreakHandle())));
    return true;
}

void DT_PolylineTool::OnMouseMove(PL_Keyboard::Flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    if (OnMove(points[count - 1]))
        DrawInteractiveInOverlay();
}

void DT_PolylineTool::OnLButtonUp(PL_Keyboard::Flags, const UT_Point& point)
{
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    // The release position must be applied before the state changes, because OnMove moves handles
    // only in the two handle states.
    OnMove(point);
    if (m_state == kFirstHandle) {
        m_state = kWaiting;
    } else if (m_state == kNextHandle) {
        m_state = kBuilding;
        // BuildLastSegment turns this false when it changes a segment that is already written, and
        // the whole chain is then rewritten.
        bool incremental = true;
        BuildLastSegment(incremental);
        ModifyDrawingPermenantly(incremental);
    }
    m_storedSelection.reset();
    Invalidate();
    m_flags = 0;
}

// Shift and the break key change the outcome of a drag without any mouse movement, so the last
// position is run through OnMove again.
void DT_PolylineTool::OnModifier()
{
    if (m_state != kFirstHandle && m_state != kNextHandle)
        return;
    if (OnMove(m_pointer))
        DrawInteractiveInOverlay();
}

bool DT_PolylineTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (key.escapeKey()) {
        ResetTool();
        Invalidate();
    } else if (key.modifierKey()) {
        OnModifier();
    }
    return false;
}

bool DT_PolylineTool::OnKeyUp(PL_Keyboard::Key key)
{
    if (key.modifierKey())
        OnModifier();
    return false;
}

// ---- building and writing ----

void DT_PolylineTool::BuildLastSegment(bool& incremental)
{
    incremental = true;
    const bool snap = m_context.m_settings.m_snapToContour;
    // Snap sets the flag whatever the setting is, so the setting has to be checked here as well.
    bool onOwn = snap && !m_segments.empty() && (m_flags & kSnappedOnOwnSegment) != 0;
    const GR_Point2d start = m_pending.m_points[0];
    // False after the chain was ended and begun elsewhere, since m_segments keeps the earlier
    // segments. Exact comparison works because the pending start was copied from the last end.
    const bool continues = !m_segments.empty() && m_segments.back().first.GetToPoint() == start;
    if (onOwn) {
        size_t index = 0;
        double t = 0.0;
        // Searched again because Snap kept only the flag, not the segment or parameter. If nothing
        // is found, the piece is built like any other.
        onOwn = FindLineToSnapOn(m_pending.m_points[3], index, t);
        if (onOwn) {
            GR_BezierPath2d& path = m_segments[index].first;
            path.InsertPoint(t);
            // Anchors sit at whole parameters, so the inserted one has the next whole number as
            // its index: t = 1.4 gives anchor 2. If t is already whole, ceil names the anchor that
            // is there.
            m_pending.SetPoint(3, AnchorOf(path, unsigned(std::ceil(t))));
            incremental = false;
        }
    }
    GR_Bezier2d piece(m_pending);
    piece.Straighten();
    const GR_LineStyle style = m_penStyle.GetLineStyle();
    // A piece that ends on the chain itself and carries on the last segment in the same style
    // joins that path, so both are written as one stroke.
    if (onOwn && continues && m_segments.back().second == style) {
        m_segments.back().first.Append(piece);
        m_segments.back().fourth = true;
    } else {
        // third and fourth tell SeekSnappedLine whether the start and the end may be moved onto a
        // stroke of the drawing. A continuing segment takes its start flag from the end it shares,
        // and an end lying on the chain's own segment is not moved.
        const bool snapStart = continues ? m_segments.back().fourth : snap;
        m_segments.emplace_back(PathOf(piece), style, snapStart, !onOwn && snap);
    }
    // The next segment starts at this end and leaves it along the outgoing handle.
    m_pending.SetPoint(0, m_pending.m_points[3]);
    m_pending.SetPoint(1, m_nextHandle);
    m_pending.SetPoint(2, GR_Point2d());
    m_pending.SetPoint(3, GR_Point2d());
    m_nextHandle = GR_Point2d();
    m_flags &= ~kSnappedOnOwnSegment;
    m_state = kWaiting;
}

// The comparison is exact, so the caller must pass a point already snapped to an anchor. The
// search runs on through all segments because neighbours each hold their own copy of a shared
// anchor. On true the caller has to rewrite the drawing.
bool DT_PolylineTool::RemoveAnchorIfCloseEnough(const GR_Point2d& p)
{
    bool removed = false;
    size_t i = 0;
    while (i < m_segments.size()) {
        GR_BezierPath2d& path = m_segments[i].first;
        bool dropped = false;
        unsigned k = 0;
        while (k < path.GetNumPointsOnCurve()) {
            if (AnchorOf(path, k) != p) {
                ++k;
                continue;
            }
            const unsigned count = path.GetNumPointsOnCurve();
            if (k > 0 && k + 1 < count) {
                // k is not advanced, because the following anchor has moved down to this index and
                // must be compared too.
                RemoveInteriorAnchor(path, k);
                removed = true;
                continue;
            }
            if (k == 0) {
                removed = true;
                // Two anchors make a single piece, so without one of them the whole segment goes.
                // i then stays put, as the next segment moves into its place.
                if (count <= 2) {
                    m_segments.erase(m_segments.begin() + std::ptrdiff_t(i));
                    dropped = true;
                    break;
                }
                // Drops the first piece and makes the second anchor the start: for a cubic, points
                // 0 to 2 go and point 3 becomes point 0.
                path.Erase(0, path.GetOnCurveIndex(1));
                continue;
            }
            // The last anchor.
            removed = true;
            // A following segment of the same style that starts here is merged in, and the shared
            // anchor is then removed as an interior one, which keeps the chain connected. Erasing
            // the later vector element leaves the reference path valid.
            if (i + 1 < m_segments.size() && m_segments[i + 1].first.GetFromPoint() == p
                && m_segments[i + 1].second == m_segments[i].second) {
                path.Append(m_segments[i + 1].first);
                m_segments.erase(m_segments.begin() + std::ptrdiff_t(i + 1));
                RemoveInteriorAnchor(path, k);
                break;
            }
            // The chain was to go on from the removed end, so the pending start steps back to the
            // previous anchor and takes over the handle that left it. This must be read before the
            // path is cut below.
            if (m_state == kWaiting && m_pending.m_points[0] == p) {
                const GR_Point2d previous = AnchorOf(path, k - 1);
                const bool straight = PieceDegree(path, k - 1) == 1;
                m_pending.SetPoint(0, previous);
                m_pending.SetPoint(1, straight ? previous : path.GetPoint(path.GetOnCurveIndex(k - 1) + 1));
            }
            if (count <= 2) {
                m_segments.erase(m_segments.begin() + std::ptrdiff_t(i));
                dropped = true;
            } else {
                // Removes the last piece but keeps the anchor it started from: with anchors at 0,
                // 3 and 6, points 4 to 6 go.
                path.Erase(path.GetOnCurveIndex(k - 1) + 1, path.GetNumPoints());
            }
            break;
        }
        if (!dropped)
            ++i;
    }
    return removed;
}

// Moves p onto the nearest stroke within reach and notes where that stroke must be split. The
// result says whether p moved, not whether a stroke was found: a cut is recorded even when p
// already lay on the stroke.
bool DT_PolylineTool::FindClosestStrokesAndCut(GR_Point2d& p, Cuts& cuts) const
{
    const GR_DrawingAccess* access = VectorDrawingAccess();
    const double reach = Reach(kDrawingReach);
    std::pair<GR_VectorStroke*, double> closest(nullptr, 0.0);
    if (!access || !access->GetClosestPoint(p, reach * reach, closest) || !closest.first)
        return false;
    GR_VectorStroke* stroke = closest.first;
    const double t = closest.second;
    const GR_Point2d on = stroke->GetPath().EvaluateAndRound(t);
    const bool moved = on != p;
    p = on;
    // A hit on either end needs no cut. A stroke with 4 anchors has parameters from 0 to 3, and
    // only values strictly between them count. Strokes sharing with this one are cut at the same
    // parameter.
    if (t > 0.0 && t < double(stroke->GetPath().GetNumPointsOnCurve()) - 1.0) {
        std::set<GR_VectorStroke*> sharing;
        stroke->GetSharingStrokes(sharing);
        sharing.insert(stroke);
        for (GR_VectorStroke* each : sharing)
            cuts[each].insert(t);
    }
    return moved;
}

// Moves the flagged ends of one segment onto the drawing's strokes. The old position is kept to
// recognise a neighbour's or the pending start's copy of the same point and move it along, or the
// chain would come apart.
void DT_PolylineTool::SeekSnappedLine(size_t index, bool checkStart, Cuts& cuts)
{
    Segment& segment = m_segments[index];
    if (checkStart && segment.third) {
        const GR_Point2d old = segment.first.GetFromPoint();
        GR_Point2d p = old;
        if (FindClosestStrokesAndCut(p, cuts)) {
            if (index > 0 && m_segments[index - 1].first.GetToPoint() == old)
                m_segments[index - 1].first.SetToPoint(p);
            segment.first.SetFromPoint(p);
        }
    }
    if (segment.fourth) {
        const GR_Point2d old = segment.first.GetToPoint();
        GR_Point2d p = old;
        if (FindClosestStrokesAndCut(p, cuts)) {
            if (index + 1 < m_segments.size() && m_segments[index + 1].first.GetFromPoint() == old)
                m_segments[index + 1].first.SetFromPoint(p);
            // The chain goes on from the moved end.
            if (index + 1 == m_segments.size() && m_state == kWaiting && m_pending.m_points[0] == old)
                m_pending.SetPoint(0, p);
            segment.first.SetToPoint(p);
        }
    }
}

void DT_PolylineTool::SeekAllSnappedLine(Cuts& cuts)
{
    // A start is skipped when the previous segment's end is flagged, because the search for that
    // end has already moved both copies of the shared point.
    for (size_t i = 0; i < m_segments.size(); ++i)
        SeekSnappedLine(i, i == 0 || !m_segments[i - 1].fourth, cuts);
}

// Only collects the work; ChangeDrawing carries it out. Each cut stroke is replaced by one piece
// more than it has cuts, at the position of its own layer. A stroke without a layer is left whole.
void DT_PolylineTool::CutVectorStrokes(
    const Cuts& cuts, StrokesByLayer& toInsert, std::vector<GR_VectorStroke*>& toErase)
{
    for (const auto& [stroke, parameters] : cuts) {
        if (parameters.empty() || !stroke->GetLayer())
            continue;
        const UT_NodePosition position(stroke->GetLayer()->GetLayerNode());
        GR_StrokeData data;
        stroke->GetStrokeData(data);
        std::vector<GR_StrokeData>& pieces = toInsert[position];
        double from = 0.0;
        bool first = true;
        // The parameters must come in rising order. Cuts at 0.5 and 1.25 give start to 0.5, then
        // 0.5 to 1.25, and after the loop 1.25 to the end. Each piece starts as a copy of the full
        // data and so keeps the style.
        for (const double t : parameters) {
            GR_StrokeData piece(data);
            if (first)
                piece.m_path.TruncateFromAndRound(t);
            else
                piece.m_path.TruncateAndRound(from, t);
            pieces.push_back(std::move(piece));
            from = t;
            first = false;
        }
        GR_StrokeData last(data);
        last.m_path.TruncateToAndRound(from);
        pieces.push_back(std::move(last));
        toErase.push_back(stroke);
    }
}

// Inserts and erases within one topological operation and returns what the listener collected,
// which the caller then owns. Null means that there was nothing to insert or no vector drawing to
// write to.
UT_Command* DT_PolylineTool::ChangeDrawing(const StrokesByLayer& toInsert, const std::vector<GR_VectorStroke*>& toErase)
{
    if (toInsert.empty())
        return nullptr;
    bool existed = false;
    m_context.LoadDrawingObj(&existed);
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (!drawing)
        return nullptr;
    GR_DrawingAccess& access = GetDrawingAccess();
    DT_Util::UndoListener listener;
    access.AddListener(&listener);
    // Ends an open undo bracket and detaches the listener on early exits and exceptions as well.
    // It is declared after the listener, so it is destroyed first and its reference stays valid.
    struct Scope
    {
        GR_DrawingAccess& access;
        DT_Util::UndoListener& listener;
        DT_UndoRedo* bracket = nullptr;
        ~Scope()
        {
            if (bracket)
                bracket->EndUndo();
            access.RemoveListener(&listener);
        }
    } scope {access, listener};
    // The bracket is opened only when LoadDrawingObj reports that the drawing already existed. The
    // stored selection is released into it and is gone from the tool afterwards.
    if (existed) {
        scope.bracket = SafeUndoRedo(m_context);
        scope.bracket->BeginUndo(Label(), m_storedSelection.release());
    }
    access.BeginOperations(GR_DrawingAccess::kTopological);
    for (const auto& [position, strokes] : toInsert) {
        // A position with no layer yet gets a new polyline layer; when that cannot be made, its
        // strokes are passed over.
        GR_Layer* layer = drawing->GetLayerAt(position);
        if (!layer) {
            GR_LayerNode* node = access.CreateLayerNodeAt(GR_Layer::kPolyline, position);
            layer = node ? node->m_layer : nullptr;
        }
        if (!layer)
            continue;
        for (const GR_StrokeData& stroke : strokes)
            access.Insert(stroke, layer);
    }
    for (GR_VectorStroke* stroke : toErase)
        access.Erase(stroke);
    access.EndOperations(true);
    if (scope.bracket) {
        scope.bracket->EndUndo();
        scope.bracket = nullptr;
    }
    access.RemoveListener(&listener);
    return listener.Retrieve();
}

// Writes first and then closes the mark opened by ModifyDrawingPermenantly, so the take-back and
// the new strokes fall into the same mark. The old m_accumulated has been carried out by then and
// is dropped, even when the rewrite produced no change.
void DT_PolylineTool::DoModification(
    const StrokesByLayer& toInsert, const std::vector<GR_VectorStroke*>& toErase, bool incremental)
{
    std::unique_ptr<UT_Command> change(ChangeDrawing(toInsert, toErase));
    if (!incremental && m_accumulated) {
        if (UT_UndoRedoManager* undo = m_context.m_undoRedo)
            undo->CloseUndoMark(Label());
        m_accumulated.reset();
    }
    if (!change)
        return;
    if (!m_accumulated) {
        m_accumulated = std::move(change);
        return;
    }
    // Each further change joins the chain's single command, oldest first, so that one
    // ExecuteCommand can take back the whole chain.
    auto group = std::make_unique<UT_ComplexCommand>();
    group->AddCommand(m_accumulated.release());
    group->AddCommand(change.release());
    m_accumulated = std::move(group);
}

void DT_PolylineTool::ModifyDrawingPermenantly(bool incremental)
{
    // An empty chain still has work to do in one case: its last segment was just removed and the
    // strokes written for it must be taken back.
    if (m_segments.empty() && (incremental || !m_accumulated))
        return;
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    if (!manager.GetSelection().IsEmpty())
        manager.FlushSelection();
    MarkGuard guard;
    if (!incremental && m_accumulated && m_context.m_undoRedo) {
        guard.undo = m_context.m_undoRedo;
        guard.undo->OpenUndoMark();
        struct TakingBack
        {
            bool& flag;
            ~TakingBack() { flag = false; }
        } takingBack {m_takingBack};
        m_takingBack = true;
        // This has to come before the drawing is looked up and its layers are counted, since both
        // must reflect the drawing without the chain's earlier strokes.
        guard.undo->ExecuteCommand(m_accumulated.get(), Label());
    }
    Cuts cuts;
    StrokesByLayer toInsert;
    std::vector<GR_VectorStroke*> toErase;
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (drawing && !m_segments.empty()) {
        // An extension can bring new snaps only at the newest segment. A rewrite seeks them all,
        // because the take-back also covers the cuts made for the earlier ones.
        if (incremental)
            SeekSnappedLine(m_segments.size() - 1, true, cuts);
        else
            SeekAllSnappedLine(cuts);
        CutVectorStrokes(cuts, toInsert, toErase);
    }
    const UT_Node* root = drawing ? drawing->GetRootnode() : nullptr;
    // This index is one past the root's last child, so a stroke added there gets a new layer. It
    // is 0 when there is no vector drawing yet.
    uint32_t n = root ? root->CountImmediateChildren() : 0;
    auto add = [&](const Segment& segment, uint32_t index) {
        GR_StrokeData stroke;
        stroke.m_path = segment.first;
        stroke.m_lineStyle = segment.second;
        toInsert[UT_NodePosition {0, index}].push_back(std::move(stroke));
    };
    if (incremental) {
        const size_t last = m_segments.size() - 1;
        uint32_t index = n;
        // A segment that continues the previous one in the same style shares its layer, taken to
        // be the last child: with 3 children the index is 2, otherwise 3.
        if (last >= 1 && n > 0 && m_segments[last].first.GetFromPoint() == m_segments[last - 1].first.GetToPoint()
            && m_segments[last].second == m_segments[last - 1].second)
            index = n - 1;
        add(m_segments[last], index);
    } else {
        for (size_t i = 0; i < m_segments.size(); ++i) {
            // A change of style starts a new layer: segments styled A, A, B with n at 2 go to 2, 2
            // and 3.
            if (i > 0 && m_segments[i].second != m_segments[i - 1].second)
                ++n;
            add(m_segments[i], n);
        }
    }
    DoModification(toInsert, toErase, incremental);
    guard.undo = nullptr;
}

// ---- display ----

std::unique_ptr<GR_ComplexCanvasObj> DT_PolylineTool::DrawInteractivePart() const
{
    if (m_state == kIdle)
        return nullptr;
    auto part = std::make_unique<GR_ComplexCanvasObj>();
    const bool placing = m_state == kNextHandle || m_state == kBuilding;
    const GR_Point2d* p = m_pending.m_points;
    if (placing)
        part->Append(new DT_Util::DT_DrawBezierPath(PathOf(m_pending)));
    // kBlue comes out as a red anchor in DT_DrawAnchorPoint, so the active anchor is red: the
    // start while waiting, the new end while placing. The start has no incoming handle to show, so
    // p[0] stands in for it.
    part->Append(new DT_Util::DT_DrawAnchorPoint(
        p[0], p[0], p[1], placing ? DT_Util::DT_DrawPoint::kWhite : DT_Util::DT_DrawPoint::kBlue));
    if (placing)
        part->Append(new DT_Util::DT_DrawAnchorPoint(p[3], p[2], m_nextHandle, DT_Util::DT_DrawPoint::kBlue));
    return part;
}

void DT_PolylineTool::DrawInteractiveInOverlay()
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!ops || !m_context.m_canvas)
        return;
    std::unique_ptr<GR_ComplexCanvasObj> part = DrawInteractivePart();
    if (!part)
        return;
    // The state is saved and restored around the overlay so that its drawing leaves no trace in
    // the shared context.
    VS_Canvas* builder = ops->GetVisualBuilder();
    if (builder)
        builder->SaveGraphicState();
    m_context.m_canvas->DrawOverlay(*ops, *ops, *part, false);
    if (builder)
        builder->RestoreGraphicState();
}

void DT_PolylineTool::Draw(CGraphicOps& ops)
{
    for (const Segment& segment : m_segments)
        DT_Util::DT_DrawBezierPath(segment.first).Draw(ops);
    for (const Segment& segment : m_segments)
        for (unsigned k = 0; k < segment.first.GetNumPointsOnCurve(); ++k)
            DT_Util::DT_DrawPoint(AnchorOf(segment.first, k), DT_Util::DT_DrawPoint::kWhite, false).Draw(ops);
    // While a segment is being placed the overlay shows the interactive part, so it is not drawn
    // here as well.
    if (m_state == kNextHandle || m_state == kBuilding)
        return;
    if (std::unique_ptr<GR_ComplexCanvasObj> part = DrawInteractivePart())
        part->Draw(ops);
}

RM_CursorManagerInterface::Cursor DT_PolylineTool::GetCursor(const UT_Point& point)
{
    using Cursor = RM_CursorManagerInterface::Cursor;
    if (m_state == kFirstHandle || m_state == kNextHandle)
        return Cursor(19);
    GR_Point2d m;
    if (!ToModel(point, m))
        return Cursor(24);
    const GR_Point2d start = m_pending.m_points[0];
    GR_Point2d anchor = m;
    if (SnapOnAnchor(anchor)) {
        if (PL_Keyboard::Flags(true).IsShiftPressed())
            return Cursor(22);
        return Cursor(m_state == kWaiting && anchor == start ? 20 : 21);
    }
    // SnapOnAnchor ignores the pending start once any segment exists, so a start that belongs to
    // no segment yet is tested here. A click there ends the chain, as in OnLButtonDown.
    if (m_state == kWaiting && m.GetDistance(start) < Reach(kOwnReach))
        return Cursor(20);
    GR_Point2d onLine = m;
    if (SnapOnLine(onLine) || SnapOnDrawing(onLine))
        return Cursor(23);
    return Cursor(24);
}

// ---- stored record ----

bool DT_PolylineTool::StoreSelection(CPersistentStore& store)
{
    // The order of the fields is the format, and RestoreSelection must read them in the same
    // order.
    const AS_DrawingKey key = m_context.GetCurrentDrawingId();
    store << int32_t(key.m_sceneId) << int32_t(key.m_levelId) << key.m_drawingId;
    // A zero takes the place of a command that was not stored, so that the fields after it stay
    // aligned.
    if (!DT_Util::StoreCommand(store, m_accumulated.get()))
        store << int32_t(0);
    store << uint32_t(m_segments.size());
    for (const Segment& segment : m_segments)
        store << segment.first << segment.second << segment.third << segment.fourth;
    for (const GR_Point2d& p : m_pending.m_points)
        store << p.m_x << p.m_y;
    store << m_nextHandle.m_x << m_nextHandle.m_y;
    store << uint32_t(m_state) << m_flags;
    return true;
}

bool DT_PolylineTool::RestoreSelection(CPersistentStore& store)
{
    // The record is read into locals and moved into the tool only after every check has passed, so
    // a bad one leaves an empty tool and not half a chain.
    ResetTool();
    AS_DrawingKey key;
    std::unique_ptr<UT_Command> accumulated;
    std::vector<Segment> segments;
    GR_Bezier2d pending(3, GR_Constants::Closed, GR_Constants::Closed);
    GR_Point2d next;
    uint32_t state = 0;
    uint32_t flags = 0;
    try {
        int32_t level = -1;
        store >> key.m_sceneId >> level >> key.m_drawingId;
        key.m_levelId = level;
        accumulated.reset(DT_Util::LoadCommand(store));
        uint32_t count = 0;
        store >> count;
        // Checked before reserve, so a false count cannot ask for huge memory: a count of 1000
        // needs at least 8000 bytes left. The product is taken in 64 bits and cannot overflow.
        store.RequireRemaining(uint64_t(count) * kLeastSegmentBytes);
        segments.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            Segment segment(GR_BezierPath2d(), kIdleStyle, false, false);
            store >> segment.first >> segment.second >> segment.third >> segment.fourth;
            segments.push_back(std::move(segment));
        }
        bool finite = true;
        for (GR_Point2d& p : pending.m_points) {
            store >> p.m_x >> p.m_y;
            finite = finite && Finite(p);
        }
        // The points were written directly and not through SetPoint, so the curve's box has to be
        // marked as out of date.
        pending.MarkBoxStale();
        store >> next.m_x >> next.m_y >> state >> flags;
        if (!finite || !Finite(next) || state > kBuilding)
            store.ThrowUnexpectedData();
    } catch (const std::exception&) {
        // A malformed record restores nothing.
        ResetTool();
        return false;
    }
    // The chain and its undo command belong to one drawing, so a record made on another one is
    // dropped.
    if (!(key == m_context.GetCurrentDrawingId())) {
        ResetTool();
        return false;
    }
    m_accumulated = std::move(accumulated);
    m_segments = std::move(segments);
    m_pending = pending;
    m_nextHandle = next;
    // A record taken while a segment was being built goes on waiting.
    m_state = state == kBuilding ? kWaiting : State(state);
    // Only the one known flag is taken over; other bits in the record are ignored.
    m_flags = flags & kSnappedOnOwnSegment;
    return true;
}
