/*
 * Edits the contours of painted shapes by their points: picked components show their joints as
 * anchors with handles, and a drag moves anchors, handles, a stretch of curve or whole components.
 * A press decides what the gesture is, moves change just the tool's own preview state, and the
 * release commits by replacing the touched strokes in UpdateEachLayer. Anchors hold accesses into
 * strokes of the drawing, so a commit stores the selection as positions, drops the anchors, swaps
 * the strokes and finds the positions again. During a drag the map keys and accesses keep the old
 * geometry, while m_position and the handle entries carry the new one.
 */
#include "DT_ContourEditingTool.h"

#include "CCanvas.h"
#include "CCanvasObjAdapter.h"
#include "CCanvasViewInterface.h"
#include "CGraphicOps.h"
#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DT_BezierPathRecorder.h"
#include "DT_DrawingToolManager.h"
#include "DT_ToolContext.h"
#include "DT_ToolsSettings.h"
#include "DT_UndoRedo.h"
#include "GR_AnchorData.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dFitter.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LayerRenderer.h"
#include "GR_LineStyle.h"
#include "GR_PickingColorTransform.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"
#include "GR_VectorStroke.h"
#include "UT_LoadString.h"
#include "VS_Canvas.h"
#include "VU_Utils.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

// Positions kept across rebuilds are rounded to this step.
constexpr double kGrid = 1.0 / 1024.0;
// The angle under which an opposite handle counts as in line (4 degrees).
constexpr double kInLine = 0.06981317007977318;
// Screen distances. The reach for finding the pressed curve point is wider than the picking reach,
// so a component that was just picked is found again by the second search.
constexpr double kPickPixels = 7.0;
constexpr double kClosestPixels = 10.0;
constexpr double kAnchorFraction = 0.025;
// Both inner control points move by this multiple of the pointer's way. They weigh 3/4 together in
// the middle of a cubic, so a pull of 8 units shifts them by 10 and the middle by 7.5.
constexpr double kCurvePull = 1.25;
// Least distance from the pivot, in model units, that a scaling drag divides by.
constexpr double kScaleReference = 100.0;
// A walk around a contour or a joint never needs more steps than this;
// it stops there should the topology be inconsistent.
constexpr int kMaxWalk = 1 << 22;

constexpr VS_RGBA kToolColour(64, 128, 255, 255);
constexpr VS_RGBA kWhite(255, 255, 255, 255);
constexpr VS_RGBA kHandleFill(255, 64, 64, 255);
constexpr VS_RGBA kPivotColour(32, 200, 32, 255);

const GR_LineStyle kHighlight(GR_LineStyle::kColoredLine, CM_ColorId_t(-1), 1.0f);

GR_Point2d Rounded(GR_Point2d p)
{
    p.Round(kGrid);
    return p;
}

// Gives an angle above -pi and up to pi: 3/2 pi becomes -pi/2, and -pi becomes pi. It works by
// repeated steps, so the input has to be finite and of modest size.
double WrapAngle(double a)
{
    while (a > std::numbers::pi)
        a -= 2 * std::numbers::pi;
    while (a <= -std::numbers::pi)
        a += 2 * std::numbers::pi;
    return a;
}

// The angle is the new direction itself, not an amount to add; a caller that wants to turn a
// vector adds its present angle first.
GR_Vector2d Turned(GR_Vector2d v, double angle)
{
    v.SetRadian(angle);
    return v;
}

bool IsFinite(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

bool IsPicking(const CGraphicOps& ops)
{
    return ops.GetRenderPurpose() == CGraphicOps::kDrawingPicking;
}

// Draws with `draw` as one pickable object carrying `value` in a picking
// pass, plainly otherwise.
template <class T, class F> void AsPickable(CGraphicOps& ops, T value, F draw)
{
    // The value is wrapped into anchor data just in a picking pass. The context that the begin
    // call returns has to go back to the end call once the shape is drawn.
    GR_PickingColorTransform* picking = IsPicking(ops) ? ops.GetPickingTransform() : nullptr;
    if (!picking) {
        draw();
        return;
    }
    GR_PickingColorTransform::Context saved = picking->BeginPickableObj(new GR_AnchorData<T>(std::move(value)));
    draw();
    picking->EndPickableObj(saved);
}

VS_Vector At(const GR_Point2d& p)
{
    return VS_Vector(float(p.m_x), float(p.m_y), 0.0f);
}

void DrawSquare(CGraphicOps& ops, const GR_Point2d& p, VS_RGBA edge, VS_RGBA fill, double size)
{
    VU_Utils::DrawFixedSizeFilledSquare(ops, At(p), 0.0, edge, fill, size);
}

void DrawCircle(CGraphicOps& ops, const GR_Point2d& p, double size)
{
    VU_Utils::DrawFixedSizeFilledCircle(ops, At(p), kToolColour, kHandleFill, size);
}

// Whether every point of the path falls on one point of the model grid:
// such a stroke would not survive the batch.
bool IsPoint(const GR_BezierPath2d& path)
{
    for (unsigned i = 1; i < path.GetNumPoints(); ++i)
        if (!(Rounded(path.GetPoint(i)) == Rounded(path.GetPoint(0))))
            return false;
    return true;
}

GR_BezierPath2d OneBezier(const GR_Bezier2d& bezier)
{
    GR_BezierPath2d path;
    path.Append(bezier);
    return path;
}

// The joint after `access` along its contour: the right turn at its joint,
// then that segment's other end.
GR_BezierAccess NextAlongContour(const GR_BezierAccess& access)
{
    return access.GetRightTurn().GetOtherExtremity();
}

// Ends the undo bracket however the edit leaves its function, an exception included; a null
// bracket is allowed.
struct BracketCloser
{
    DT_UndoRedo* bracket;
    ~BracketCloser()
    {
        if (bracket)
            bracket->EndUndo();
    }
};

} // namespace

// ---------------------------------------------------------------------------
// Anchors

GR_Point2d DT_ContourEditingTool::AnchorPointsCanvasObj::GetPoint() const
{
    // Reads the joint from the stroke, so it gives the place before the drag even while m_position
    // has moved on. An anchor without handles answers with the origin.
    return m_handles.empty() ? GR_Point2d(0.0, 0.0) : m_handles.begin()->first.GetJointPosition();
}

GR_Point2d DT_ContourEditingTool::AnchorPointsCanvasObj::GetControlPoint(const GR_BezierAccess& access)
{
    // A straight segment has no control point of its own; its far joint stands in, which still
    // gives the direction in which the segment leaves the anchor.
    if (access.GetDegree() <= 1)
        return access.GetOtherExtremity().GetJointPosition();
    return access.GetControlPoint();
}

DT_ContourEditingTool::OrderedKey DT_ContourEditingTool::AnchorPointsCanvasObj::GetOrderedControlPoint(
    const GR_BezierAccess& access)
{
    const GR_Point2d joint = access.GetJointPosition();
    GR_Vector2d direction = access.GetControlPoint() - joint;
    // A control point lying on its joint has no direction, so the direction to the far joint is
    // used. Otherwise such handles of different segments would all fall into one group.
    if (direction.m_x == 0.0 && direction.m_y == 0.0)
        direction = access.GetOtherExtremity().GetJointPosition() - joint;
    return {GR_Point2d(direction.m_x, direction.m_y), joint};
}

void DT_ContourEditingTool::AnchorPointsCanvasObj::GetControlPoints(
    std::map<GR_Point2d, Accesses, GR_Point2d::PointLessXY>& byPoint,
    std::map<OrderedKey, Accesses, OrderedKeyLess>& byDirection) const
{
    // The keys come from the strokes' geometry and not from the dragged positions in the entries.
    // The grouping therefore stays the same through a whole drag, and handles that lay together at
    // its start keep moving together.
    byPoint.clear();
    byDirection.clear();
    for (const auto& [access, entry] : m_handles) {
        byPoint[GetControlPoint(access)].push_back(access);
        byDirection[GetOrderedControlPoint(access)].push_back(access);
    }
}

std::vector<std::pair<int, GR_Point2d>>
DT_ContourEditingTool::AnchorPointsCanvasObj::BuildListOfControlPointToDraw() const
{
    std::vector<std::pair<int, GR_Point2d>> list;
    // Counts hidden handles too, so the index is the place in m_handles and not the place in the
    // returned list.
    int index = 0;
    for (const auto& [access, entry] : m_handles) {
        if (entry.first)
            list.emplace_back(index, GetControlPoint(access));
        ++index;
    }
    return list;
}

void DT_ContourEditingTool::AnchorPointsCanvasObj::DrawControlPoints(CGraphicOps& ops) const
{
    std::map<GR_Point2d, Accesses, GR_Point2d::PointLessXY> byPoint;
    std::map<OrderedKey, Accesses, OrderedKeyLess> byDirection;
    GetControlPoints(byPoint, byDirection);
    if (IsPicking(ops)) {
        // One circle a shown group, at its handle, carrying what a
        // geometric pick of that handle gives.
        const GR_Point2d anchor = GetPoint();
        for (const auto& [key, group] : byDirection) {
            const HandleEntry& entry = m_handles.at(group.front());
            if (entry.first)
                AsPickable(ops, std::make_pair(anchor, GetControlPoint(group.front())),
                    [&] { DrawCircle(ops, entry.second, 7.0); });
        }
        return;
    }
    VS_Canvas* canvas = ops.GetVisualBuilder();
    if (!canvas)
        return;
    canvas->AddColor(kToolColour);
    canvas->BeginLineList();
    for (const auto& [key, group] : byDirection) {
        const HandleEntry& entry = m_handles.at(group.front());
        // A handle still on its joint would give a line without length, so it gets none.
        if (entry.first && !(entry.second == key.second)) {
            canvas->AddVertice(At(m_position));
            canvas->AddVertice(At(entry.second));
        }
    }
    canvas->EndObject();
    // A second pass over the groups, so that the circles lie over the ends of the lines drawn
    // before.
    for (const auto& [key, group] : byDirection) {
        const HandleEntry& entry = m_handles.at(group.front());
        if (!entry.first)
            continue;
        DrawCircle(ops, key.second, 6.0);
        if (!(entry.second == key.second))
            DrawCircle(ops, entry.second, 6.0);
    }
}

namespace {

// Whether the anchor draws handles: only shown ones draw anything, and most
// anchors of a large shape have none, so grouping their handles on every
// redraw of a drag would be wasted.
bool DrawsHandles(const DT_ContourEditingTool::AnchorPointsCanvasObj& anchor)
{
    // The two tests look at the handles separately: one has to be shown and one has to belong to a
    // curve, but they need not be the same one.
    const auto& handles = anchor.m_handles;
    const bool shown
        = std::any_of(handles.begin(), handles.end(), [](const auto& entry) { return entry.second.first; });
    return shown
        && std::any_of(handles.begin(), handles.end(), [](const auto& entry) { return entry.first.GetDegree() > 1; });
}

} // namespace

void DT_ContourEditingTool::AnchorPointsCanvasObj::Draw(CGraphicOps& ops)
{
    // Handles come first, so the anchor's square covers the inner ends of their lines. In a
    // picking pass the square carries a copy of the anchor, so the picked value does not point
    // into the map.
    if (DrawsHandles(*this))
        DrawControlPoints(ops);
    if (IsPicking(ops))
        AsPickable(
            ops, AnchorPointsCanvasObj(*this), [&] { DrawSquare(ops, GetPoint(), kToolColour, kToolColour, 6.0); });
    else
        DrawSquare(ops, GetPoint(), kToolColour, m_selected ? kWhite : kToolColour, 5.0);
}

// Keeps the flattened centre lines of one component between redraws, so a drag does not flatten
// unchanged curves again for each frame.
struct DT_ContourEditingTool::SelectedComponentCanvasObj::SampledOutline
{
    struct Stroke
    {
        GR_BezierPath2d m_path;
        std::vector<GR_Point2d> m_points;
        // The points' box with the line's reach.
        GR_Box2d m_box;
    };
    double m_scale = 0.0;
    std::vector<Stroke> m_strokes;

    // Draws the strokes' centre lines as the renderer's DrawBezierPath
    // draws a hairline, sampling again only the paths that changed; false,
    // having drawn nothing, for a line that is not a hairline.
    bool Draw(CGraphicOps& ops, VS_Canvas& canvas, const std::set<GR_VectorStroke*>& strokes);
};

bool DT_ContourEditingTool::SelectedComponentCanvasObj::SampledOutline::Draw(
    CGraphicOps& ops, VS_Canvas& canvas, const std::set<GR_VectorStroke*>& strokes)
{
    GR_LayerRenderer renderer;
    VS_RGBA colour;
    bool hairline = false;
    float width = 0.0f;
    renderer.GetStrokeRenderingParameter(ops, kHighlight, colour, hairline, width);
    if (!hairline)
        return false;
    colour.m_alpha = 255;
    const double scale = GR_LayerRenderer::GetDiscretizationScale(ops);
    // The points were spaced for one discretization scale; after a zoom that changes it none of
    // them fit, so the whole cache is dropped.
    if (scale != m_scale) {
        m_strokes.clear();
        m_scale = scale;
    }
    // Entries are matched to strokes by their order in the set, not by pointer. Should a stroke
    // come to another place, the comparison of paths notices it and samples anew.
    m_strokes.resize(strokes.size());
    auto kept = m_strokes.begin();
    for (const GR_VectorStroke* stroke : strokes) {
        Stroke& sampled = *kept++;
        if (!(sampled.m_path == stroke->GetPath())) {
            sampled.m_path = stroke->GetPath();
            sampled.m_points.clear();
            renderer.DiscretizeBezierPath(scale, sampled.m_points, sampled.m_path);
            sampled.m_box = GR_Box2d();
            for (const GR_Point2d& p : sampled.m_points)
                sampled.m_box.AddClosed(p);
            sampled.m_box.Enlarge(2.0);
        }
        // An empty path equals the one of a fresh entry, so it is never sampled and ends up here.
        if (sampled.m_points.empty())
            continue;
        const GR_Box2d& box = sampled.m_box;
        canvas.BeginFlatObject(VS_Vector(float(box.m_min.m_x), float(box.m_min.m_y), 0.0f),
            VS_Vector(float(box.m_max.m_x), float(box.m_max.m_y), 0.0f), 0, 1);
        canvas.AddColor(colour);
        canvas.BeginPolyline();
        canvas.AddVertices(sampled.m_points.data(), int(sampled.m_points.size()));
        canvas.EndObject();
        canvas.EndFlatObject();
    }
    return true;
}

void DT_ContourEditingTool::SelectedComponentCanvasObj::Draw(CGraphicOps& ops)
{
    if (!m_layer || !m_component)
        return;
    VS_Canvas* canvas = ops.GetVisualBuilder();
    // The wider line in a picking pass makes the thin outline easier to hit. The width is canvas
    // state, hence the reset to 1 at the end.
    if (canvas)
        canvas->SetLineWidth(IsPicking(ops) ? 5.0f : 1.0f);
    std::set<GR_VectorStroke*> strokes;
    m_component->GetComponentStrokes(strokes);
    AsPickable(ops, std::make_pair(m_layer, m_component), [&] {
        // The cached lines serve the plain pass with a canvas. When the cache reports that it drew
        // nothing, the renderer below draws the strokes instead, so exactly one of the two paints
        // them.
        if (m_sampled && canvas && !IsPicking(ops) && m_sampled->Draw(ops, *canvas, strokes))
            return;
        GR_LayerRenderer renderer;
        for (GR_VectorStroke* stroke : strokes)
            renderer.DrawBezierPath(ops, stroke->GetPath(), kHighlight, 1.0f);
    });
    if (canvas)
        canvas->SetLineWidth(1.0f);
}

// ---------------------------------------------------------------------------
// Tool

DT_ContourEditingTool::DT_ContourEditingTool(DT_ToolContext& context)
    : CDrawTool(context)
{ }

DT_ContourEditingTool::~DT_ContourEditingTool() = default;

bool DT_ContourEditingTool::IsSupportingFeature(Feature feature) const
{
    return MaskSupports(0xB, feature);
}

bool DT_ContourEditingTool::SelectionExist() const
{
    return !m_anchors.empty();
}

GR_Point2d DT_ContourEditingTool::ToModel(const UT_Point& point) const
{
    // Without graphics operations the result is the model's origin, and PixelsToModel likewise
    // hands back its number unconverted.
    GR_Point2d model(0.0, 0.0);
    if (CGraphicOps* ops = GetCurrentGrOps())
        ops->DeviceToModel(point, model);
    return model;
}

double DT_ContourEditingTool::PixelsToModel(double pixels) const
{
    CGraphicOps* ops = GetCurrentGrOps();
    return ops ? VU_Utils::ScreenSizeToWorld(*ops, pixels) : pixels;
}

void DT_ContourEditingTool::BuildListOfAnchorPointsForComponent(AnchorMap& anchors, const GR_Component& component) const
{
    std::vector<const GR_Contour*> contours(component.GetInnerContours().begin(), component.GetInnerContours().end());
    if (component.GetOutlineContour())
        contours.push_back(component.GetOutlineContour());
    // Inner contours and the outline feed the same map, keyed by position, so joints that coincide
    // become one anchor holding the handles of each contour that passes there.
    for (const GR_Contour* contour : contours) {
        if (!contour || contour->GetFirstAccess().IsEmpty())
            continue;
        const GR_BezierAccess start(contour->GetFirstAccess());
        GR_BezierAccess access = start;
        int steps = 0;
        // The test stands at the end because the walk begins on the access that also ends it.
        // Handles start hidden and unmoved; selecting an anchor shows them.
        do {
            const GR_Point2d p = access.GetJointPosition();
            AnchorPointsCanvasObj& anchor = anchors[p];
            anchor.m_handles[access] = HandleEntry(false, AnchorPointsCanvasObj::GetControlPoint(access));
            anchor.m_position = p;
            access = NextAlongContour(access);
        } while (access != start && ++steps < kMaxWalk);
    }
}

void DT_ContourEditingTool::SetSelectionStatusOfAnchor(AnchorPointsCanvasObj& anchor, bool selected)
{
    // Besides saving the walk, this keeps a dragged m_position as it is when the status does not
    // change. A real change sets m_position back to the joint.
    if (anchor.m_selected == selected)
        return;
    anchor.m_selected = selected;
    for (auto& [extremity, entry] : anchor.m_handles) {
        anchor.m_position = extremity.GetJointPosition();
        entry.first = selected;
        // Turning right around the joint visits the segments that meet there, those of
        // neighbouring contours included. For each one the handle at the far anchor is switched
        // too, so a selected anchor shows both handles of its adjoining curves.
        GR_BezierAccess around = extremity;
        int steps = 0;
        do {
            auto far = m_anchors.find(around.GetOtherExtremity().GetJointPosition());
            if (far != m_anchors.end())
                for (auto& [farAccess, farEntry] : far->second.m_handles)
                    if (farAccess.IsSameBezier(around))
                        farEntry.first = selected;
            around = around.GetRightTurn();
        } while (around != extremity && ++steps < kMaxWalk);
    }
}

void DT_ContourEditingTool::AddAnchorsBoundToControlHandleToSelection(
    PointSet& set, const std::pair<GR_Point2d, GR_Point2d>& handle) const
{
    auto found = m_anchors.find(handle.first);
    if (found == m_anchors.end())
        return;
    // Adds the far joints of the anchor's segments, not the anchor itself: that one is in
    // m_selectedAnchors since the press. A dragged handle can bend any of these segments.
    for (const auto& [access, entry] : found->second.m_handles)
        set.insert(access.GetOtherExtremity().GetJointPosition());
}

bool DT_ContourEditingTool::ComponentIsSelected(GR_Layer* layer, GR_Component* component) const
{
    return m_selectedComponents.count(SelectedComponentCanvasObj(layer, component)) != 0;
}

DT_ContourEditingTool::Pick DT_ContourEditingTool::PickGeometricalyAt(const UT_Point& point)
{
    Pick pick;
    const GR_Point2d p = ToModel(point);
    const double t = PixelsToModel(kPickPixels);
    // One running limit serves both loops. It starts at the square of the reach, and a candidate
    // has to be strictly nearer, so among equals the first one found wins.
    double best = t * t;
    for (const auto& [key, anchor] : m_anchors) {
        const GR_Vector2d d = anchor.GetPoint() - p;
        const double squared = d.m_x * d.m_x + d.m_y * d.m_y;
        if (squared < best) {
            best = squared;
            pick.m_kind = Pick::kAnchor;
            pick.m_anchor = key;
        }
    }
    // Anchors go before handles whatever the distances: an anchor 6 pixels away beats a handle 1
    // pixel away. Handles in turn go before components, so the small targets stay reachable on top
    // of the outline.
    if (pick.m_kind != Pick::kNone)
        return pick;
    for (const auto& [key, anchor] : m_anchors)
        for (const auto& [index, handle] : anchor.BuildListOfControlPointToDraw()) {
            const GR_Vector2d d = handle - p;
            const double squared = d.m_x * d.m_x + d.m_y * d.m_y;
            if (squared < best) {
                best = squared;
                pick.m_kind = Pick::kHandle;
                pick.m_anchor = anchor.GetPoint();
                pick.m_handle = handle;
            }
        }
    if (pick.m_kind != Pick::kNone || !m_context.GetDrawingObj())
        return pick;
    std::pair<GR_VectorStroke*, double> closest(nullptr, 0.0);
    // The closest stroke counts only if its layer knows a component for it; otherwise the pick
    // stays empty.
    if (GetDrawingAccess().GetClosestPoint(p, t * t, closest) && closest.first && closest.first->GetLayer()) {
        GR_Layer* layer = closest.first->GetLayer();
        if (GR_Component* component = layer->FindComponent(closest.first)) {
            pick.m_kind = Pick::kComponent;
            pick.m_layer = layer;
            pick.m_component = component;
        }
    }
    return pick;
}

GR_Point2d DT_ContourEditingTool::Snap(const UT_Point& point)
{
    const GR_Point2d model = ToModel(point);
    // A snap distance of zero turns snapping off, as does the setting. With no stroke in reach the
    // plain model point is returned, so callers need not tell the cases apart.
    if (m_snapDistance != 0 && m_context.m_settings.m_snapToContour && m_context.GetDrawingObj()) {
        const double distance = PixelsToModel(m_snapDistance);
        std::pair<GR_VectorStroke*, double> closest(nullptr, 0.0);
        if (GetDrawingAccess().GetClosestPoint(model, distance * distance, closest) && closest.first)
            return closest.first->GetPath().EvaluateAndRound(closest.second);
    }
    return model;
}

RM_CursorManagerInterface::Cursor DT_ContourEditingTool::GetCursor(const UT_Point& point)
{
    const PL_Keyboard::Flags live(true);
    // The running gesture decides before anything under the pointer does: 1 is a lasso, 2 a
    // rectangle, 3 a drag in progress, 4 handles being pulled out of an anchor. With 0 the cursor
    // shows what a press here would do.
    switch (m_action) {
    case 1:
        return RM_CursorManagerInterface::Cursor(48);
    case 2:
        return RM_CursorManagerInterface::Cursor(35);
    case 3:
    case 4:
        return RM_CursorManagerInterface::Cursor(36);
    default:
        break;
    }
    const Pick pick = PickGeometricalyAt(point);
    switch (pick.m_kind) {
    case Pick::kAnchor:
        return RM_CursorManagerInterface::Cursor(live.ContourEditorBreakHandle() ? 37 : 38);
    case Pick::kHandle:
        return RM_CursorManagerInterface::Cursor(live.ContourEditorBreakHandle() ? 39 : 40);
    case Pick::kComponent:
        if (live.ContourEditorAddControlPoint())
            return RM_CursorManagerInterface::Cursor(41);
        return RM_CursorManagerInterface::Cursor(live.ContourEditorBreakHandle() ? 42 : 19);
    default:
        return RM_CursorManagerInterface::Cursor(live.IsLassoKeyPressed() ? 48 : 35);
    }
}

// ---------------------------------------------------------------------------
// Selection

void DT_ContourEditingTool::ResetTool()
{
    m_recorder.reset();
    m_curveStroke = nullptr;
    m_curveDrag = false;
    DeselectAll();
}

void DT_ContourEditingTool::SetEmptySelection()
{
    DeselectAll();
}

void DT_ContourEditingTool::DeselectAll()
{
    // Clearing the flags directly lets ClearSelection, called by the flush, skip each anchor at
    // once. The walks around the joints would be wasted, as the flush empties the map right after.
    for (auto& [key, anchor] : m_anchors)
        anchor.m_selected = false;
    FlushSelection(true, true, true, true);
}

void DT_ContourEditingTool::FlushSelection(bool components, bool anchors, bool handle, bool anchor)
{
    // The four switches are independent: components, the anchor map with its selection, the picked
    // handle, and the picked anchor. The selection is cleared while the map still exists, since
    // clearing goes through its anchors. A component move is called off in each case.
    if (anchors) {
        ClearSelection();
        m_anchors.clear();
    }
    if (components)
        m_selectedComponents.clear();
    if (handle) {
        m_pickedHandle.reset();
        m_pullHandles = false;
    }
    if (anchor)
        m_pickedAnchor.reset();
    m_moveComponents = false;
}

void DT_ContourEditingTool::ClearSelection()
{
    // Unselects the anchors but keeps them and their components on display, unlike a flush of the
    // anchors.
    m_curveStroke = nullptr;
    for (auto& [key, anchor] : m_anchors)
        SetSelectionStatusOfAnchor(anchor, false);
    m_selectedAnchors.clear();
}

bool DT_ContourEditingTool::SelectAll()
{
    auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj());
    if (!drawing)
        return false;
    for (GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (GR_Layer* layer = node->m_layer)
            for (auto c = layer->GetComponentBegin(); c != layer->GetComponentEnd(); ++c)
                AddSelectedComponent(layer, *c, false);
    if (m_anchors.empty())
        return false;
    // Selecting waits until the anchors of each layer are in the map, because selecting one also
    // shows handles at its far neighbours, which have to exist by then.
    for (auto& [key, anchor] : m_anchors) {
        m_selectedAnchors.insert(key);
        SetSelectionStatusOfAnchor(anchor, true);
    }
    return true;
}

void DT_ContourEditingTool::AddSelectedComponent(GR_Layer* layer, GR_Component* component, bool replace)
{
    if (!layer || !component)
        return;
    const bool wasSelected = ComponentIsSelected(layer, component);
    SelectedComponentCanvasObj selected(layer, component);
    selected.m_sampled = std::make_shared<SelectedComponentCanvasObj::SampledOutline>();
    // Adding keeps what is selected. For a component that is already there the insert changes
    // nothing and the anchors are not rebuilt, so their selection and drag state survive.
    if (!replace) {
        m_selectedComponents.insert(std::move(selected));
        if (!wasSelected)
            BuildListOfAnchorPointsForComponent(m_anchors, *component);
        return;
    }
    AnchorMap fresh;
    BuildListOfAnchorPointsForComponent(fresh, *component);
    // When the component stays selected, its anchors take over their former state, looked up by
    // position. After the swap, selected positions without an anchor in the new map are weeded
    // out, so m_selectedAnchors stays within m_anchors.
    if (wasSelected) {
        for (auto& [key, anchor] : fresh) {
            auto old = m_anchors.find(key);
            if (old != m_anchors.end())
                anchor = old->second;
        }
    }
    m_anchors = std::move(fresh);
    for (auto it = m_selectedAnchors.begin(); it != m_selectedAnchors.end();)
        it = m_anchors.count(*it) ? std::next(it) : m_selectedAnchors.erase(it);
    m_selectedComponents.clear();
    m_selectedComponents.insert(std::move(selected));
}

void DT_ContourEditingTool::RemoveSelectedComponent(GR_Layer* layer, GR_Component* component)
{
    m_selectedComponents.erase(SelectedComponentCanvasObj(layer, component));
    if (!component)
        return;
    // The component's anchors are built anew just to learn their positions, which are then taken
    // out of the map and the selection.
    AnchorMap own;
    BuildListOfAnchorPointsForComponent(own, *component);
    for (const auto& [key, anchor] : own) {
        m_anchors.erase(key);
        m_selectedAnchors.erase(key);
    }
}

void DT_ContourEditingTool::SelectComponentFromStrokes(
    const std::set<GR_VectorStroke*>& strokes, const GR_BezierPath2d& path)
{
    // Components are added first, so that the test below also sees their anchors. It runs over the
    // whole map, so anchors of components selected earlier are caught by the path as well.
    for (GR_VectorStroke* stroke : strokes) {
        GR_Layer* layer = stroke ? stroke->GetLayer() : nullptr;
        if (GR_Component* component = layer ? layer->FindComponent(stroke) : nullptr)
            AddSelectedComponent(layer, component, false);
    }
    if (path.GetNumPoints() < 2)
        return;
    // Only a point within the path's box can lie inside it.
    const GR_Box2d box = path.GetBox();
    for (auto& [key, anchor] : m_anchors) {
        const GR_Point2d p = anchor.GetPoint();
        if (box.IsContaining(p) && path.IsContaining(p, GR_Constants::NonZero)) {
            m_selectedAnchors.insert(key);
            SetSelectionStatusOfAnchor(anchor, true);
        }
    }
}

std::set<GR_VectorStroke*> DT_ContourEditingTool::StrokesAt(const GR_Point2d& point)
{
    GR_DrawingAccess::StrokeSet found;
    if (m_context.GetDrawingObj())
        GetDrawingAccess().GetIntersectingVectorStroke(PointSquare(point), found, false);
    return std::set<GR_VectorStroke*>(found.begin(), found.end());
}

GR_BezierPath2d DT_ContourEditingTool::PointSquare(const GR_Point2d& point)
{
    // Half a grid step, so the square is one step wide: around 3.0 it reaches from about 2.9995 to
    // 3.0005, and the neighbouring grid points stay outside. The fifth corner repeats the first to
    // close the path.
    constexpr double h = 1.0 / 2048.0;
    GR_BezierPath2d square;
    square.Append(GR_Point2d(point.m_x + h, point.m_y + h), true);
    square.Append(GR_Point2d(point.m_x - h, point.m_y + h), true);
    square.Append(GR_Point2d(point.m_x - h, point.m_y - h), true);
    square.Append(GR_Point2d(point.m_x + h, point.m_y - h), true);
    square.Append(GR_Point2d(point.m_x + h, point.m_y + h), true);
    return square;
}

void DT_ContourEditingTool::SelectAllComponentsContainingThisPoint(const GR_Point2d& point)
{
    const std::set<GR_VectorStroke*> found = StrokesAt(point);
    // Finding no stroke drops the whole selection, and finding some can add anchors to the map.
    // Callers therefore look their anchor up again afterwards and do not go on with an earlier
    // iterator.
    if (found.empty()) {
        FlushSelection(true, true, true, true);
        return;
    }
    SelectComponentFromStrokes(found, PointSquare(point));
}

void DT_ContourEditingTool::StoreSelection(std::set<SelectionItem>& items) const
{
    items.clear();
    // Takes m_position and not the key, so after a drag the stored places are the new ones. They
    // are rounded to the grid because they are later compared exactly with the joints of the new
    // strokes.
    for (const auto& [key, anchor] : m_anchors)
        items.insert(SelectionItem {Rounded(anchor.m_position), anchor.m_selected});
}

void DT_ContourEditingTool::RestoreSelection(const std::set<SelectionItem>& items)
{
    FlushSelection(true, true, true, true);
    if (!dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj()))
        return;
    // First pass: brings back the components at each position. The search by a small square also
    // selects the anchors inside it, which is undone at once, since being listed does not mean
    // being selected.
    for (const SelectionItem& item : items) {
        // A position where no stroke lies any more is skipped; it does not
        // drop what the other positions selected.
        const std::set<GR_VectorStroke*> strokes = StrokesAt(item.m_position);
        if (!strokes.empty())
            SelectComponentFromStrokes(strokes, PointSquare(item.m_position));
        auto found = m_anchors.find(item.m_position);
        if (found != m_anchors.end())
            SetSelectionStatusOfAnchor(found->second, false);
    }
    m_selectedAnchors.clear();
    // The second pass selects the marked anchors after the components are all back, so that the
    // handles at far neighbours can be shown as well.
    for (const SelectionItem& item : items) {
        auto found = m_anchors.find(item.m_position);
        if (!item.m_selected || found == m_anchors.end())
            continue;
        SetSelectionStatusOfAnchor(found->second, true);
        m_selectedAnchors.insert(item.m_position);
    }
}

bool DT_ContourEditingTool::StoreSelection(CPersistentStore& store)
{
    const int32_t count = int32_t(m_anchors.size());
    // The reading side expects this order: the count, then x, y and the selected flag of each
    // anchor.
    store << count;
    for (const auto& [key, anchor] : m_anchors) {
        const GR_Point2d p = Rounded(anchor.m_position);
        store << p.m_x << p.m_y << anchor.m_selected;
    }
    return count != 0;
}

bool DT_ContourEditingTool::RestoreSelection(CPersistentStore& store)
{
    FlushSelection(true, true, true, true);
    int32_t count = 0;
    store >> count;
    // The count is checked before anything relies on it. Three anchors, for example, need 3 * 17 =
    // 51 further bytes, and a shorter store is refused before the loop starts.
    if (count < 0)
        throw DB_Exception("Invalid contour selection");
    // Two doubles and a bool per anchor.
    store.RequireRemaining(uint64_t(count) * 17u);
    std::set<SelectionItem> items;
    for (int32_t i = 0; i < count; ++i) {
        SelectionItem item;
        store >> item.m_position.m_x >> item.m_position.m_y >> item.m_selected;
        // A coordinate that is not a number would break the ordering of the set, so such an entry
        // is read but not kept.
        if (IsFinite(item.m_position))
            items.insert(item);
    }
    // Tested after the reading, so that the store stands behind this selection even when there is
    // no vector drawing to apply it to.
    if (!dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj()))
        return false;
    RestoreSelection(items);
    return !items.empty();
}

// ---------------------------------------------------------------------------
// Gestures

bool DT_ContourEditingTool::OnKeyDown(PL_Keyboard::Key key, bool)
{
    if (!key.escapeKey())
        return false;
    ResetTool();
    RedrawCanvas();
    return true;
}

void DT_ContourEditingTool::RedrawCanvas()
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (m_context.m_canvas && ops)
        m_context.m_canvas->Draw(*ops);
}

void DT_ContourEditingTool::DrawOverlay()
{
    CGraphicOps* ops = GetCurrentGrOps();
    if (!m_context.m_canvas || !ops)
        return;
    CCanvasObjAdapter<DT_ContourEditingTool> adapter(this);
    m_context.m_canvas->DrawOverlay(*ops, *ops, adapter, false);
}

void DT_ContourEditingTool::OnLButtonDown(PL_Keyboard::Flags flags, const UT_Point& point, float)
{
    const PL_Keyboard::Flags live(true);
    // The transform, its mode and the moved flag belong to one gesture and start afresh here; the
    // pivot is kept from earlier ones.
    m_baseTransform.Identity();
    m_transform.Identity();
    m_transformMode = 0;
    m_downPoint = point;
    m_currentPoint = point;
    m_moved = false;
    m_snappedPoint = Snap(point);
    m_action = 0;

    const Pick pick = PickGeometricalyAt(point);
    // Just a press on empty canvas without Shift gives up the selection. The picked handle and
    // anchor of the last gesture go in any case.
    const bool clear = pick.m_kind == Pick::kNone && !flags.IsShiftPressed();
    FlushSelection(clear, clear, true, true);
    m_curveStroke = nullptr;
    m_curveDrag = false;
    for (auto& [key, anchor] : m_anchors)
        anchor.m_position = anchor.GetPoint();

    const GR_Point2d down = ToModel(point);
    // Searches again around the press, as the pick kept the component but not the stroke and
    // parameter. The result counts only if the closest stroke belongs to that same component.
    auto closestOnComponent = [&](GR_Component* component, std::pair<GR_VectorStroke*, double>& closest) {
        const double d = PixelsToModel(kClosestPixels);
        return m_context.GetDrawingObj() && GetDrawingAccess().GetClosestPoint(down, d * d, closest) && closest.first
            && closest.first->GetLayer() && closest.first->GetLayer()->FindComponent(closest.first) == component;
    };

    switch (pick.m_kind) {
    case Pick::kComponent: {
        GR_Layer* layer = pick.m_layer;
        GR_Component* component = pick.m_component;
        // A point is added just to a component that is already selected; with the same key an
        // unselected one is selected first.
        if (flags.ContourEditorAddControlPoint() && ComponentIsSelected(layer, component)) {
            std::pair<GR_VectorStroke*, double> closest(nullptr, 0.0);
            if (closestOnComponent(component, closest)) {
                AddAnAnchorPoint(closest.first, closest.second);
                break;
            }
        }
        if (ComponentIsSelected(layer, component)) {
            if (flags.IsShiftPressed() && !live.IsLassoKeyPressed())
                RemoveSelectedComponent(layer, component);
        } else {
            std::set<GR_VectorStroke*> strokes;
            component->GetComponentStrokes(strokes);
            std::vector<std::pair<GR_Layer*, GR_Component*>> toAdd;
            // Strokes that share a path can lie in other components and layers. Those components
            // are selected along with the picked one, so that editing a common border reaches both
            // sides of it.
            for (GR_VectorStroke* stroke : strokes) {
                std::set<GR_VectorStroke*> sharing;
                stroke->GetSharingStrokes(sharing);
                for (GR_VectorStroke* other : sharing)
                    if (GR_Layer* otherLayer = other->GetLayer())
                        if (GR_Component* c = otherLayer->FindComponent(other))
                            toAdd.emplace_back(otherLayer, c);
            }
            bool first = true;
            for (const auto& [l, c] : toAdd) {
                // Without Shift the first entry replaces the old selection and the others join it.
                // A component can be listed several times; its later additions leave the anchors
                // alone.
                AddSelectedComponent(l, c, first && !flags.IsShiftPressed());
                first = false;
            }
        }
        m_moveComponents = live.IsLassoKeyPressed();
        if (!flags.IsShiftPressed() && !live.IsLassoKeyPressed() && !m_anchors.empty()
            && ComponentIsSelected(layer, component)) {
            std::pair<GR_VectorStroke*, double> closest(nullptr, 0.0);
            if (closestOnComponent(component, closest)) {
                // Whole parameters are the points on the curve, so the fraction tells how far the
                // press is into its segment. Near either end the nearest anchor is picked,
                // otherwise the curve itself is dragged.
                const double f = std::fmod(closest.second, 1.0);
                if (f < kAnchorFraction || f > 1.0 - kAnchorFraction) {
                    ClearSelection();
                    const GR_Point2d* nearest = nullptr;
                    double best = 0.0;
                    for (const auto& [key, anchor] : m_anchors) {
                        const GR_Vector2d d = key - down;
                        const double squared = d.m_x * d.m_x + d.m_y * d.m_y;
                        if (!nearest || squared < best) {
                            nearest = &key;
                            best = squared;
                        }
                    }
                    // A copy, because the call below can empty the map and with it the key that
                    // the pointer refers to. The pointer is set, since the map was tested not to
                    // be empty.
                    const GR_Point2d position = *nearest;
                    SelectAllComponentsContainingThisPoint(position);
                    m_selectedAnchors.insert(position);
                    m_pickedAnchor = std::make_unique<GR_Point2d>(position);
                } else {
                    m_curveStroke = closest.first;
                    m_curveParameter = closest.second;
                    m_curveDrag = true;
                    // Degree 0 means that no preview exists yet. Draw and CommitCurveDrag test for
                    // it, so a press without a move neither shows nor stores a curve.
                    m_curveBezier = GR_Bezier2d(0, GR_Constants::Closed, GR_Constants::Closed);
                }
            }
        }
        break;
    }
    case Pick::kAnchor: {
        const GR_Point2d p = pick.m_anchor;
        if (!m_anchors.count(p))
            break;
        // Noted before the call below, which adds the pressed anchor to the selection itself.
        const bool wasSelected = m_selectedAnchors.count(p) != 0;
        SelectAllComponentsContainingThisPoint(p);
        auto found = m_anchors.find(p);
        if (found == m_anchors.end())
            break;
        // Restores the set to what it was before the press, as the release reads it to toggle. A
        // Shift click on an unselected anchor then finds it missing and selects it; left in, it
        // would be unselected instead.
        if (!wasSelected)
            m_selectedAnchors.erase(p);
        SetSelectionStatusOfAnchor(found->second, true);
        const GR_Point2d a = found->second.GetPoint();
        if (flags.ContourEditorBreakHandle()) {
            ClearSelection();
            m_selectedAnchors.insert(p);
            SetSelectionStatusOfAnchor(found->second, true);
            // The handle starts on the anchor itself. With m_pullHandles set, the moves drag new
            // handles out of the joint, and just this anchor stays selected.
            m_pickedHandle = std::make_unique<std::pair<GR_Point2d, GR_Point2d>>(a, a);
            m_pullHandles = true;
            m_action = 4;
        } else {
            if (!flags.IsShiftPressed()) {
                // Pressing an unselected anchor drops the others, while pressing one of a selected
                // group keeps the group, so that it can be dragged as a whole.
                if (!m_selectedAnchors.count(a))
                    ClearSelection();
                m_selectedAnchors.insert(a);
                SetSelectionStatusOfAnchor(found->second, true);
            }
            m_pickedAnchor = std::make_unique<GR_Point2d>(a);
        }
        break;
    }
    case Pick::kHandle: {
        m_pickedHandle = std::make_unique<std::pair<GR_Point2d, GR_Point2d>>(pick.m_anchor, pick.m_handle);
        if (m_anchors.count(pick.m_anchor)) {
            SelectAllComponentsContainingThisPoint(pick.m_anchor);
            auto found = m_anchors.find(pick.m_anchor);
            if (found != m_anchors.end()) {
                // The anchor of the handle becomes the one selected position, so the release
                // rebuilds the segments around it.
                m_selectedAnchors = {found->second.GetPoint()};
                SetSelectionStatusOfAnchor(found->second, true);
            }
        }
        break;
    }
    case Pick::kNone:
        break;
    }

    if (pick.m_kind != Pick::kNone) {
        RedrawCanvas();
    } else {
        // A Shift press on empty canvas places the pivot that later rotations and scalings turn
        // about.
        if (flags.IsShiftPressed())
            m_pivot = down;
        m_recorder.reset();
        if (live.IsLassoKeyPressed()) {
            m_recorder = std::make_unique<DT_LassoRecorder>();
            m_action = 1;
        } else {
            m_recorder = std::make_unique<DT_RectRecorder>();
            m_action = 2;
        }
        m_recorder->OnLButtonDown(point);
    }
    if (m_context.m_canvas)
        m_context.m_canvas->BeginOverlay();
}

void DT_ContourEditingTool::UpdateCurrentTransformation(bool rotate, bool scale)
{
    // Scaling wins when both keys are held.
    const int32_t mode = scale ? 2 : rotate ? 1 : 0;
    // When a key changes in the middle of a drag, the transform reached so far becomes the base
    // and the new mode starts at the current point. The shape stays where it is instead of jumping
    // to what the new mode would make of the whole way.
    if (mode != m_transformMode) {
        m_transformMode = mode;
        m_baseTransform = m_transform;
        m_downPoint = m_currentPoint;
        m_snappedPoint = Snap(m_currentPoint);
    }
    const GR_Point2d r = ToModel(m_downPoint);
    const GR_Point2d c = m_snappedPoint;
    const GR_Point2d v = m_pivot;
    GR_Matrix2x3 step;
    switch (mode) {
    case 1: {
        GR_Vector2d u = r - v;
        GR_Vector2d w = c - v;
        // A point on the pivot has no direction; the x axis stands in, so the angle stays defined.
        // With the pivot at the origin, going from (10, 0) to (0, 10) gives atan2(1, 0), a quarter
        // turn.
        u = u.GetLength() == 0.0 ? GR_Vector2d(1.0, 0.0) : u.Normalize();
        w = w.GetLength() == 0.0 ? GR_Vector2d(1.0, 0.0) : w.Normalize();
        const double angle = std::atan2(u.m_x * w.m_y - u.m_y * w.m_x, u.m_x * w.m_x + u.m_y * w.m_y);
        step = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-v.m_x, -v.m_y));
        step.Rotate(angle);
        step.Translate(GR_Vector2d(v.m_x, v.m_y));
        break;
    }
    case 2: {
        // With the press 200 from the pivot and the pointer at 300, the factor is 1.5. Shorter
        // press distances count as 100, which also keeps a press on the pivot from dividing by
        // zero.
        const double s = (c - v).GetLength() / std::max((r - v).GetLength(), kScaleReference);
        step = GR_Matrix2x3::CreateTranslate(GR_Vector2d(-v.m_x, -v.m_y));
        step.Scale(GR_Vector2d(s, s));
        step.Translate(GR_Vector2d(v.m_x, v.m_y));
        break;
    }
    default:
        // Compares device points: until the pointer has left its start, a snapped point lying
        // elsewhere must not shift anything.
        if (!(m_currentPoint == m_downPoint))
            step = GR_Matrix2x3::CreateTranslate(c - r);
        break;
    }
    m_transform = m_baseTransform * step;
}

void DT_ContourEditingTool::OnMouseMove(PL_Keyboard::Flags flags, const UT_Point* points, const float*, unsigned count)
{
    if (!points || count == 0)
        return;
    const UT_Point& last = points[count - 1];
    if (!m_moved) {
        // Jitter of up to two pixels on either axis still counts as a click. Once passed, the flag
        // stays set, so coming back to the start remains a drag.
        if (std::abs(last.x - m_downPoint.x) <= 2 && std::abs(last.y - m_downPoint.y) <= 2)
            return;
        m_moved = true;
    }
    if (m_curveDrag && m_curveStroke) {
        const GR_BezierPath2d& path = m_curveStroke->GetPath();
        const int n = int(path.GetNumPointsOnCurve());
        if (n < 2)
            return;
        const GR_Point2d p = path.EvaluateAndRound(m_curveParameter);
        // With n points on the curve there are n - 1 segments. For 4 points, parameter 1.6 lies in
        // segment 1, and the end parameter 3.0 is brought back to segment 2.
        int i = int(std::floor(m_curveParameter));
        if (i < 0)
            i = 0;
        if (i >= n - 1)
            i = n - 2;
        GR_Bezier2d bezier(3, GR_Constants::Closed, GR_Constants::Closed);
        path.GetBezier(i, bezier);
        m_currentPoint = last;
        m_snappedPoint = Snap(last);
        const GR_Vector2d d = ToModel(last) - p;
        // Pulling needs two inner control points, so a line or a quadratic is raised to a cubic
        // first. The segment is read from the stroke again at each move, so the pull is measured
        // from the original curve and does not add up.
        if (bezier.GetDegree() >= 1 && bezier.GetDegree() < 3)
            bezier.IncrementDegree(3 - bezier.GetDegree());
        if (bezier.GetDegree() == 3) {
            const GR_Vector2d pull(d.m_x * kCurvePull, d.m_y * kCurvePull);
            bezier.SetPoint(1, bezier.m_points[1] + pull);
            bezier.SetPoint(2, bezier.m_points[2] + pull);
        }
        m_curveBezier = bezier;
        DrawOverlay();
        return;
    }
    m_currentPoint = last;
    m_snappedPoint = Snap(last);
    UpdateCurrentTransformation(flags.IsShiftPressed(), flags.IsAlternatePressed());
    if (m_recorder) {
        m_recorder->OnMouseMove(points, count);
        CCanvasViewInterface* view = m_context.GetToolManager().GetDrawingView();
        CGraphicOps* ops = GetCurrentGrOps();
        DT_OverlayWindow* overlay = view ? view->CreateTemporaryOverlayWindow() : nullptr;
        if (overlay && ops)
            m_recorder->Draw(*ops, *overlay);
        return;
    }
    // Back at the start point nothing is updated, and the preview of the previous move stays.
    if (m_currentPoint == m_downPoint)
        return;
    // A handle drag writes the new handle positions right here. An anchor drag just makes sure
    // that the picked anchor is in the moving set; its new position is worked out from the
    // transform while drawing.
    if (m_pickedHandle)
        MovePickedControlPointsTo(ToModel(last));
    else if (m_pickedAnchor)
        m_selectedAnchors.insert(*m_pickedAnchor);
    m_action = 3;
    if (m_pickedHandle || m_pickedAnchor || m_moveComponents)
        DrawOverlay();
}

void DT_ContourEditingTool::OnLButtonUp(PL_Keyboard::Flags flags, const UT_Point& point)
{
    if (m_context.m_canvas)
        m_context.m_canvas->EndOverlay();
    m_currentPoint = point;
    m_snappedPoint = Snap(point);
    // A press on the curve without a move changes nothing. The commit takes the last previewed
    // segment, not the release point.
    if (m_curveDrag && m_curveStroke) {
        if (m_moved)
            CommitCurveDrag();
    } else if (m_recorder) {
        // A click on empty canvas deselects unless Shift is held. For a real drag, the strokes
        // found in the path select their components, and the anchors inside it are selected with
        // them; a path that meets no stroke gives up the selection.
        if (point == m_downPoint) {
            if (!flags.IsShiftPressed())
                FlushSelection(true, true, true, true);
        } else if (CGraphicOps* ops = GetCurrentGrOps()) {
            m_recorder->OnLButtonUp(point);
            GR_BezierPath2d path;
            m_recorder->GetPath(*ops, path);
            GR_DrawingAccess::StrokeSet found;
            if (m_context.GetDrawingObj() && path.GetNumPoints() > 1)
                GetDrawingAccess().GetIntersectingVectorStroke(path, found, false);
            if (found.empty())
                FlushSelection(true, true, true, true);
            else
                SelectComponentFromStrokes(std::set<GR_VectorStroke*>(found.begin(), found.end()), path);
        }
        RedrawCanvas();
        m_recorder.reset();
    } else if (!m_moveComponents) {
        // A click without a drag has the joint itself as target. The pull vector is zero, so the
        // handles fall back onto the anchor and its smooth curves meet in a corner.
        if (m_pullHandles && !m_moved && m_pickedHandle) {
            MovePickedControlPointsTo(m_pickedHandle->first);
        }
        if (m_pickedHandle) {
            SynchronizeMovedControlPoints();
            RedrawCanvas();
        } else if (m_pickedAnchor) {
            const GR_Point2d a = *m_pickedAnchor;
            if (m_moved) {
                SynchronizeMovedControlPoints();
            } else if (flags.IsShiftPressed()) {
                // Toggles the anchor. The set still holds the state from before the press, which
                // the press took care to keep.
                if (!m_selectedAnchors.count(a)) {
                    SelectAllComponentsContainingThisPoint(a);
                    m_selectedAnchors.insert(a);
                    auto found = m_anchors.find(a);
                    if (found != m_anchors.end())
                        SetSelectionStatusOfAnchor(found->second, true);
                } else {
                    m_selectedAnchors.erase(a);
                    auto found = m_anchors.find(a);
                    if (found != m_anchors.end())
                        SetSelectionStatusOfAnchor(found->second, false);
                }
            } else {
                // A plain click narrows a group to the clicked anchor. This waits for the release,
                // because at the press it could still have become a drag of the whole group.
                m_selectedAnchors.clear();
                for (auto& [key, anchor] : m_anchors)
                    SetSelectionStatusOfAnchor(anchor, false);
                SelectAllComponentsContainingThisPoint(a);
            }
            RedrawCanvas();
        }
    } else if (!(point == m_downPoint)) {
        const GR_Point2d down = ToModel(m_downPoint);
        // The way runs from the unsnapped press to the snapped release, the same vector that Draw
        // used for the preview, so the shape lands where it was shown.
        const GR_Vector2d v = m_snappedPoint == down ? GR_Vector2d(0.0, 0.0) : m_snappedPoint - down;
        TranslateAllSelectedComponent(v);
        RedrawCanvas();
    }
    EndGesture();
}

void DT_ContourEditingTool::EndGesture()
{
    // Clears what would keep the gesture alive. The moved flag, the pull mode and the curve drag
    // are left for the next press to reset.
    m_pickedHandle.reset();
    m_pickedAnchor.reset();
    m_action = 0;
    m_moveComponents = false;
    m_downPoint = m_currentPoint;
}

// ---------------------------------------------------------------------------
// Display

void DT_ContourEditingTool::Draw(CGraphicOps& ops)
{
    if (m_moveComponents && m_moved) {
        const GR_Point2d down = ToModel(m_downPoint);
        const GR_Vector2d v = m_snappedPoint == down ? GR_Vector2d(0.0, 0.0) : m_snappedPoint - down;
        const VS_Matrix saved = ops.GetModelMatrix();
        // A component move is previewed by shifting the model matrix for the outlines and anchors
        // together, without touching an anchor. The saved matrix is put back because what is drawn
        // afterwards shares it.
        ops.SetModelMatrix(VS_Matrix::CreateTranslate(VS_Vector(float(v.m_x), float(v.m_y), 0.0f)) * saved);
        DrawToolControls(ops);
        ops.SetModelMatrix(saved);
    } else {
        DrawToolControls(ops);
    }
    if (m_curveDrag && m_curveBezier.GetDegree() > 0)
        GR_LayerRenderer().DrawBezierPath(ops, OneBezier(m_curveBezier), kHighlight, 1.0f);
}

void DT_ContourEditingTool::DrawToolControls(CGraphicOps& ops)
{
    const bool picking = IsPicking(ops);
    // A picking pass offers the components of each layer, selected or not, so that a press can
    // reach one that is not selected yet. Anchors are drawn last, over the outlines.
    if (picking)
        if (auto* drawing = dynamic_cast<GR_VectorDrawingObj*>(m_context.GetDrawingObj()))
            for (GR_LayerNode* node = drawing->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
                if (GR_Layer* layer = node->m_layer)
                    for (auto c = layer->GetComponentBegin(); c != layer->GetComponentEnd(); ++c)
                        SelectedComponentCanvasObj(layer, *c).Draw(ops);
    // Works on copies, as elements of a set are constant and Draw is not. The copies share the
    // sampled outline, so what one redraw has flattened is there for the next.
    for (SelectedComponentCanvasObj component : m_selectedComponents)
        component.Draw(ops);
    if (!picking && (m_pickedHandle || m_pickedAnchor) && m_moved) {
        PointSet positions = m_selectedAnchors;
        if (m_pickedHandle)
            AddAnchorsBoundToControlHandleToSelection(positions, *m_pickedHandle);
        if (m_pickedAnchor)
            for (const GR_Point2d& p : m_selectedAnchors) {
                auto found = m_anchors.find(p);
                if (found == m_anchors.end())
                    continue;
                AnchorPointsCanvasObj& anchor = found->second;
                // More than display: the release builds its strokes from these positions and
                // handles, and for an anchor drag they are set here. Skipping this draw before a
                // release would commit older positions. Each value starts from the unmoved
                // geometry, so repeated draws do not add up.
                anchor.m_position = Rounded(m_transform.Transform(anchor.GetPoint()));
                for (auto& [access, entry] : anchor.m_handles)
                    entry.second = Rounded(m_transform.Transform(AnchorPointsCanvasObj::GetControlPoint(access)));
            }
        ChangedBeziers changed;
        BuildChangedBezier(m_anchors, positions, changed, m_pullHandles);
        GR_LayerRenderer renderer;
        for (const auto& [access, change] : changed)
            renderer.DrawBezierPath(ops, OneBezier(change.second), kHighlight, 1.0f);
    }
    if (picking) {
        for (auto& [key, anchor] : m_anchors)
            anchor.Draw(ops);
    } else {
        DrawAnchors(ops);
    }
    if (!picking && PL_Keyboard::Flags(true).IsShiftPressed())
        DrawSquare(ops, m_pivot, kPivotColour, kPivotColour, 5.0);
}

void DT_ContourEditingTool::DrawAnchors(CGraphicOps& ops)
{
    // What each anchor's Draw paints, in the same order, with the squares
    // between two anchors that draw handles handed over together.
    std::vector<VU_Utils::FixedSizeSquare> squares;
    squares.reserve(m_anchors.size());
    for (const auto& [key, anchor] : m_anchors) {
        if (DrawsHandles(anchor)) {
            VU_Utils::DrawFixedSizeFilledSquares(ops, squares, kToolColour, 5.0);
            squares.clear();
            anchor.DrawControlPoints(ops);
        }
        squares.push_back({At(anchor.GetPoint()), anchor.m_selected ? kWhite : kToolColour});
    }
    VU_Utils::DrawFixedSizeFilledSquares(ops, squares, kToolColour, 5.0);
}

// ---------------------------------------------------------------------------
// Edits

void DT_ContourEditingTool::MovePickedControlPointsTo(const GR_Point2d& target)
{
    if (!m_pickedHandle)
        return;
    auto found = m_anchors.find(m_pickedHandle->first);
    if (found == m_anchors.end())
        return;
    AnchorPointsCanvasObj& anchor = found->second;
    const GR_Point2d a = anchor.GetPoint();
    std::map<GR_Point2d, Accesses, GR_Point2d::PointLessXY> byPoint;
    std::map<OrderedKey, Accesses, OrderedKeyLess> byDirection;
    anchor.GetControlPoints(byPoint, byDirection);
    const GR_Vector2d v = target - a;
    // Spreads the handles evenly around the anchor, the first one under the pointer: two groups
    // lie 180 degrees apart, which makes a smooth point, and three lie 120 degrees apart. All get
    // the pointer's distance as their length.
    if (m_pullHandles) {
        const double n = double(byDirection.size());
        int k = 0;
        for (const auto& [key, group] : byDirection) {
            const GR_Point2d handle = a + Turned(v, v.GetRadian() + k * 2 * std::numbers::pi / n);
            for (const GR_BezierAccess& access : group)
                anchor.m_handles[access].second = handle;
            ++k;
        }
        return;
    }
    // The groups are keyed by the unmoved geometry, and the picked handle was stored from it too.
    // The lookup therefore succeeds at each move of the drag, wherever the handle has gone since.
    auto dragged = byPoint.find(m_pickedHandle->second);
    if (dragged == byPoint.end())
        return;
    // Where the last move left the handle, read before it is overwritten. The search for an
    // opposite handle needs the old direction, since the opposite one is in line with that and not
    // yet with the target.
    const GR_Point2d o = anchor.m_handles[dragged->second.front()].second;
    for (const GR_BezierAccess& access : dragged->second)
        anchor.m_handles[access].second = target;
    if (!PL_Keyboard::Flags(true).ContourEditorBreakHandle()) {
        const double theta = WrapAngle((o - a).GetRadian() + std::numbers::pi);
        double best = std::numbers::pi;
        const Accesses* opposite = nullptr;
        for (const auto& [key, group] : byPoint) {
            const GR_Point2d h = anchor.m_handles[group.front()].second;
            // Both angles lie within one turn, so their difference can reach nearly a full one;
            // folding it at pi gives the smaller angle. 179 and -179 degrees come out 2 degrees
            // apart and not 358.
            double d = std::abs(theta - (h - a).GetRadian());
            if (d > std::numbers::pi)
                d = std::abs(d - 2 * std::numbers::pi);
            if (d < best) {
                best = d;
                opposite = &group;
            }
        }
        // With the dragged handle at 0 degrees, one at 178 is 2 degrees out of line and is turned
        // along, keeping its own length. One at 170 degrees stays, so a corner remains a corner.
        if (opposite && best < kInLine) {
            const GR_Point2d h = anchor.m_handles[opposite->front()].second;
            const GR_Point2d moved = a + Turned(h - a, WrapAngle((target - a).GetRadian() + std::numbers::pi));
            for (const GR_BezierAccess& access : *opposite)
                anchor.m_handles[access].second = moved;
        }
    }
    m_pullHandles = false;
}

void DT_ContourEditingTool::BuildChangedBezier(
    const AnchorMap& anchors, const PointSet& positions, ChangedBeziers& out, bool pullHandles)
{
    out.clear();
    for (const GR_Point2d& p : positions) {
        auto found = anchors.find(p);
        if (found == anchors.end())
            continue;
        const AnchorPointsCanvasObj& anchor = found->second;
        for (const auto& [access, entry] : anchor.m_handles) {
            GR_Bezier2d b(3, GR_Constants::Closed, GR_Constants::Closed);
            access.GetBezier(b);
            if (b.GetDegree() == 0)
                continue;
            // The end at which the access sits decides the point indices: from the head the anchor
            // is point 0 with handle 1, otherwise point 3 with handle 2. The far end takes the
            // remaining pair.
            const bool start = access.GetStrokeExtremity() == GR_StrokeAccess::Head;
            const GR_BezierAccess far = access.GetOtherExtremity();
            auto other = anchors.find(far.GetJointPosition());
            // A far joint without an anchor leaves that end of the segment as the stroke has it.
            const AnchorPointsCanvasObj* farAnchor = other == anchors.end() ? nullptr : &other->second;
            // A line stays a line with two moved ends, unless handles are being pulled out of the
            // anchor; it then becomes a cubic so that it has control points to move.
            if (pullHandles || b.GetDegree() != 1) {
                if (b.GetDegree() < 3)
                    b.IncrementDegree(3 - b.GetDegree());
                b.SetPoint(start ? 0 : 3, anchor.m_position);
                b.SetPoint(start ? 1 : 2, entry.second);
                if (farAnchor) {
                    auto farEntry = farAnchor->m_handles.find(far);
                    if (farEntry != farAnchor->m_handles.end())
                        b.SetPoint(start ? 2 : 1, farEntry->second.second);
                    b.SetPoint(start ? 3 : 0, farAnchor->m_position);
                }
            } else {
                b.SetPoint(start ? 0 : 1, anchor.m_position);
                if (farAnchor)
                    b.SetPoint(start ? 1 : 0, farAnchor->m_position);
            }
            // Keyed by access, so a segment with both ends among the positions appears once from
            // each end. Both entries read the same two anchors and describe the same curve, so the
            // order in which they are applied does not matter.
            out.insert_or_assign(access, std::make_pair(p, b));
        }
    }
}

void DT_ContourEditingTool::SynchronizeMovedControlPoints()
{
    PointSet positions = m_selectedAnchors;
    if (m_pickedHandle)
        AddAnchorsBoundToControlHandleToSelection(positions, *m_pickedHandle);
    ChangedBeziers changed;
    BuildChangedBezier(m_anchors, positions, changed, m_pullHandles);
    // Collects the changed segments of a stroke in one copy of its path. Replacing the stroke once
    // per segment would lose the earlier changes and leave the other accesses pointing at an
    // erased stroke.
    std::map<GR_VectorStroke*, GR_BezierPath2d> paths;
    for (const auto& [access, change] : changed) {
        GR_VectorStroke* stroke = access.GetStrokePointer();
        auto [it, inserted] = paths.try_emplace(stroke, stroke->GetPath());
        it->second.SetBezier(access.GetBezierIndex(), change.second);
    }
    Removals removals;
    Additions additions;
    for (const auto& [stroke, path] : paths) {
        removals.emplace(stroke->GetLayer(), stroke);
        auto data = std::make_unique<GR_StrokeData>();
        stroke->GetStrokeData(*data);
        data->m_path = path;
        additions.emplace_back(stroke->GetLayer(), std::move(data));
    }
    std::set<SelectionItem> items;
    // Has to come before UpdateEachLayer, which sets the anchors back and then drops them. At this
    // moment m_position holds the dragged places, where the new strokes will have their joints.
    StoreSelection(items);
    UpdateEachLayer(removals, additions);
    RestoreSelection(items);
}

void DT_ContourEditingTool::CommitCurveDrag()
{
    const GR_BezierPath2d& path = m_curveStroke->GetPath();
    const int n = int(path.GetNumPointsOnCurve());
    if (n < 2 || m_curveBezier.GetDegree() == 0)
        return;
    int i = std::max(0, int(std::floor(m_curveParameter)));
    if (i >= n - 1)
        i = n - 2;
    // The strokes that share the path get the same new segment, so a border between two shapes
    // does not come apart.
    std::set<GR_VectorStroke*> sharing;
    m_curveStroke->GetSharingStrokes(sharing);
    Removals removals;
    Additions additions;
    // The rest of each stroke, its other segments and its attributes, is carried over unchanged.
    for (GR_VectorStroke* stroke : sharing) {
        removals.emplace(stroke->GetLayer(), stroke);
        auto data = std::make_unique<GR_StrokeData>();
        stroke->GetStrokeData(*data);
        data->m_path.SetBezier(unsigned(i), m_curveBezier);
        additions.emplace_back(stroke->GetLayer(), std::move(data));
    }
    std::set<SelectionItem> items;
    StoreSelection(items);
    UpdateEachLayer(removals, additions);
    RestoreSelection(items);
    RedrawCanvas();
}

void DT_ContourEditingTool::TranslateAllSelectedComponent(const GR_Vector2d& vector)
{
    Removals removals;
    for (auto& [key, anchor] : m_anchors) {
        // The shifted position is what StoreSelection records, so the anchors are found again at
        // the new place.
        anchor.m_position = key + vector;
        for (const auto& [access, entry] : anchor.m_handles) {
            GR_BezierAccess around = access;
            int steps = 0;
            do {
                // Circling the joint also picks up strokes of neighbouring contours that touch it.
                // They move along whole, and the set keeps each one from being taken twice.
                if (GR_VectorStroke* stroke = around.GetStrokePointer())
                    removals.emplace(stroke->GetLayer(), stroke);
                around = around.GetRightTurn();
            } while (around != access && ++steps < kMaxWalk);
        }
    }
    Additions additions;
    for (const auto& [layer, stroke] : removals) {
        auto data = std::make_unique<GR_StrokeData>();
        stroke->GetStrokeData(*data);
        // Control points shift along with the points on the curve, so the shape is kept apart from
        // the rounding to the grid.
        for (unsigned i = 0; i < data->m_path.GetNumPoints(); ++i)
            data->m_path.SetPoint(i, Rounded(data->m_path.GetPoint(i) + vector));
        additions.emplace_back(layer, std::move(data));
    }
    std::set<SelectionItem> items;
    StoreSelection(items);
    UpdateEachLayer(removals, additions);
    RestoreSelection(items);
}

void DT_ContourEditingTool::AddAnAnchorPoint(GR_VectorStroke* stroke, double parameter)
{
    if (!stroke)
        return;
    std::set<GR_VectorStroke*> sharing;
    stroke->GetSharingStrokes(sharing);
    Removals removals;
    Additions additions;
    for (GR_VectorStroke* other : sharing) {
        // Splits the path at the parameter and joins both halves again, which leaves one more
        // point on the curve. The sharing strokes are split at the same parameter, so they go on
        // matching.
        GR_BezierPath2d first, second;
        other->GetPath().SplitAndRound(parameter, first, second);
        if (first.GetNumPointsOnCurve() < 2 || second.GetNumPointsOnCurve() < 2)
            continue; // at an existing anchor: nothing to add
        first.Append(second);
        removals.emplace(other->GetLayer(), other);
        auto data = std::make_unique<GR_StrokeData>();
        other->GetStrokeData(*data);
        data->m_path = first;
        additions.emplace_back(other->GetLayer(), std::move(data));
    }
    if (removals.empty())
        return;
    std::set<SelectionItem> items;
    StoreSelection(items);
    UpdateEachLayer(removals, additions);
    RestoreSelection(items);
}

std::unique_ptr<GR_StrokeData> DT_ContourEditingTool::MakeNewStroke(const GR_BezierAccess& a, const GR_BezierAccess& b)
{
    const GR_StrokeAccess::StrokeAccessLess strokeLess;
    // Fixes the direction independently of the order of the arguments: by stroke order, or by
    // extremity when both ends are on one stroke. The same pair of accesses met from either side
    // therefore gives the same path.
    const bool swapped = b.GetStrokePointer() != a.GetStrokePointer()
        ? strokeLess(GR_StrokeAccess(b.GetStrokePointer(), GR_StrokeAccess::Head),
            GR_StrokeAccess(a.GetStrokePointer(), GR_StrokeAccess::Head))
        : b.GetStrokeExtremity() < a.GetStrokeExtremity();
    const GR_BezierAccess& first = swapped ? b : a;
    const GR_BezierAccess& second = swapped ? a : b;
    // Two straight neighbours are bridged by a straight line; a curve on either side makes the new
    // segment a cubic.
    const bool straight = first.GetDegree() <= 1 && second.GetDegree() <= 1;
    GR_Bezier2d bezier(straight ? 1 : 3, GR_Constants::Closed, GR_Constants::Closed);
    bezier.SetPoint(0, first.GetJointPosition());
    if (straight) {
        bezier.SetPoint(1, second.GetJointPosition());
    } else {
        // At a straight neighbour this is the far joint of the erased segment, so the new curve
        // still leaves in the direction of the old line.
        bezier.SetPoint(1, AnchorPointsCanvasObj::GetControlPoint(first));
        bezier.SetPoint(2, AnchorPointsCanvasObj::GetControlPoint(second));
        bezier.SetPoint(3, second.GetJointPosition());
    }
    auto data = std::make_unique<GR_StrokeData>();
    a.GetStrokePointer()->CopyAttributes(*data);
    data->m_path.Append(bezier);
    // The attributes come from a, whichever end comes first. One side's colour is kept and the
    // other emptied: unswapped, m_color1 survives, filled from m_color0 when a sits at its
    // stroke's tail. Swapped, the roles of the two colours and of head and tail are exchanged.
    if (!swapped) {
        if (a.GetStrokeExtremity() == GR_StrokeAccess::Tail)
            data->m_color1 = data->m_color0;
        data->m_color0 = UT_SharedPtr<GR_Color>();
    } else {
        if (a.GetStrokeExtremity() == GR_StrokeAccess::Head)
            data->m_color0 = data->m_color1;
        data->m_color1 = UT_SharedPtr<GR_Color>();
    }
    return data;
}

std::unique_ptr<GR_StrokeData> DT_ContourEditingTool::MakeNewStrokeForErasedOne(
    const GR_BezierAccess& a, const GR_BezierAccess& b, bool outline, bool junction)
{
    std::unique_ptr<GR_StrokeData> data = MakeNewStroke(a, b);
    if (data->m_lineStyle.IsLine()) {
        const GR_BezierPath2d& path = data->m_path;
        // A stroke that returns to its own joint with opposed tangents encloses nothing. It gets
        // the invisible line type, as does an outline piece bridging a joint where more than two
        // segments met.
        const bool foldedBack
            = path.GetToTangent().IsAntiAligned(path.GetFromTangent()) && a.GetJointPosition() == b.GetJointPosition();
        if (foldedBack || (outline && junction))
            data->m_lineStyle.SetLineType(GR_LineStyle::kType0);
    }
    return data;
}

void DT_ContourEditingTool::EraseSelectedPointInContour(
    const GR_Contour& contour, const PointSet& selected, Additions& additions, std::set<GR_BezierAccess>& erased)
{
    if (contour.GetFirstAccess().IsEmpty())
        return;
    auto isSelected = [&](const GR_BezierAccess& x) { return selected.count(x.GetJointPosition()) != 0; };
    const GR_BezierAccess first(contour.GetFirstAccess());
    GR_BezierAccess start = first;
    int steps = 0;
    // Looks for an unselected joint to begin at, so that a run of erased joints is not cut in two
    // by the start. With each joint selected it comes round to the first one.
    while (isSelected(start)) {
        start = NextAlongContour(start);
        if (start == first || ++steps >= kMaxWalk)
            break;
    }
    const bool outline = contour.IsOutlineContour();
    std::unique_ptr<GR_BezierAccess> from;
    std::unique_ptr<GR_BezierAccess> lastAccess;
    bool previousSelected = false;
    bool finalSelected = false;
    int ring = 0;
    GR_BezierAccess x = start;
    steps = 0;
    // For joints A, B, C, D with B and D selected and the start at A: leaving A sets from, B is
    // erased, and reaching C adds the stroke from A to C. D is then erased, the walk is back at A,
    // and the code after the loop adds the stroke from C to A.
    while (true) {
        const bool sel = isSelected(x);
        if (from && !sel && previousSelected) {
            additions.emplace_back(x.GetLayer(), MakeNewStrokeForErasedOne(*from, x, outline, ring > 2));
            ring = 0;
        } else if (!from && !sel && !lastAccess && previousSelected) {
            lastAccess = std::make_unique<GR_BezierAccess>(x);
        }
        const GR_BezierAccess turn = x.GetRightTurn();
        if (sel) {
            // Marks the segments that meet at the joint, those of other contours included, since
            // none can keep an end that vanishes. Their number is kept as the run's maximum; above
            // 2 it tells that other contours branched off here.
            int count = 0;
            GR_BezierAccess around = turn;
            int guard = 0;
            do {
                erased.insert(around);
                ++count;
                around = around.GetRightTurn();
            } while (!around.IsSameBezier(turn) && ++guard < kMaxWalk);
            ring = std::max(ring, count);
        } else {
            from = std::make_unique<GR_BezierAccess>(turn);
        }
        finalSelected = sel;
        x = turn.GetOtherExtremity();
        if (x == start || ++steps >= kMaxWalk)
            break;
        previousSelected = sel;
    }
    // Closes a run of erased joints that reaches the start. If the walk ended on a joint that
    // stays, nothing is open; if each joint was erased, from is empty and the contour goes without
    // a replacement.
    if (!lastAccess) {
        if (!finalSelected)
            return;
        lastAccess = std::make_unique<GR_BezierAccess>(start);
    }
    if (from && !isSelected(*lastAccess) && !(*from == *lastAccess))
        additions.emplace_back(from->GetLayer(), MakeNewStrokeForErasedOne(*from, *lastAccess, outline, ring > 2));
}

void DT_ContourEditingTool::UpdateListOfStrokes(
    Removals& removals, Additions& additions, const std::set<GR_BezierAccess>& erased)
{
    std::map<GR_VectorStroke*, std::set<uint32_t>> byStroke;
    // Several contours can erase segments of the same stroke. They are gathered per stroke, sorted
    // and without duplicates, so each stroke is cut up once.
    for (const GR_BezierAccess& access : erased)
        if (GR_VectorStroke* stroke = access.GetStrokePointer())
            byStroke[stroke].insert(access.GetBezierIndex());
    for (const auto& entry : byStroke) {
        GR_VectorStroke* stroke = entry.first;
        const std::set<uint32_t>& indices = entry.second;
        removals.emplace(stroke->GetLayer(), stroke);
        const GR_BezierPath2d& path = stroke->GetPath();
        // Keeps the part between two points on the curve as a stroke with the old attributes. A
        // part with fewer than two such points has no segment left and is dropped.
        auto keep = [&](uint32_t s, uint32_t e) {
            GR_BezierPath2d piece = path;
            piece.Truncate(double(s), double(e));
            if (piece.GetNumPointsOnCurve() < 2)
                return;
            auto data = std::make_unique<GR_StrokeData>();
            stroke->CopyAttributes(*data);
            data->m_path = piece;
            additions.emplace_back(stroke->GetLayer(), std::move(data));
        };
        uint32_t prev = 0;
        // Keeps what lies between erased segments. With 5 segments and 1 and 2 erased, index 1
        // keeps 0 to 1, index 2 follows directly and keeps nothing, and the code after the loop
        // keeps 3 to 5.
        for (uint32_t i : indices) {
            if (i != prev)
                keep(prev, i);
            prev = i + 1;
        }
        const unsigned onCurve = path.GetNumPointsOnCurve();
        // Guards the subtraction, which would wrap around for a path without points.
        const uint32_t last = onCurve ? onCurve - 1 : 0;
        if (last != prev && prev < last)
            keep(prev, last);
    }
}

void DT_ContourEditingTool::DeleteSelection(const UT_String&)
{
    PointSet selected;
    // Goes by the anchors' own flags and takes the map keys, because the contours are then asked
    // about their joints by exact position.
    for (const auto& [key, anchor] : m_anchors)
        if (anchor.m_selected)
            selected.insert(key);
    if (selected.empty())
        return;
    Additions additions;
    std::set<GR_BezierAccess> erased;
    for (const SelectedComponentCanvasObj& item : m_selectedComponents) {
        if (!item.m_component)
            continue;
        for (const GR_Contour* contour : item.m_component->GetInnerContours())
            if (contour)
                EraseSelectedPointInContour(*contour, selected, additions, erased);
        if (const GR_Contour* outline = item.m_component->GetOutlineContour())
            EraseSelectedPointInContour(*outline, selected, additions, erased);
    }
    // The strokes are cut up after the contours have all been walked: the walks read the strokes
    // as they stand, and the set of erased segments is complete only now.
    Removals removals;
    UpdateListOfStrokes(removals, additions, erased);
    std::set<SelectionItem> items;
    StoreSelection(items);
    UpdateEachLayer(removals, additions);
    RestoreSelection(items);
    RedrawCanvas();
}

void DT_ContourEditingTool::SmoothSelection()
{
    Removals candidates;
    // Takes the strokes of the anchors on display, whether or not those are selected, and each
    // stroke once although several anchors lead to it.
    for (const auto& [key, anchor] : m_anchors)
        for (const auto& [access, entry] : anchor.m_handles)
            if (GR_VectorStroke* stroke = access.GetStrokePointer())
                candidates.emplace(stroke->GetLayer(), stroke);
    Removals removals;
    Additions additions;
    std::set<SelectionItem> items;
    for (const auto& [layer, stroke] : candidates) {
        GR_BezierPath2dFitter fitter(5.0, GR_BezierPath2dFitter::StandardUnused,
            GR_BezierPath2dFitter::RecursiveSubdivision, GR_BezierPath2dFitter::ChordLength,
            GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
            GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
        GR_BezierPath2d sampled;
        std::vector<int> corners;
        fitter.FindCorners(stroke->GetPath(), sampled, corners);
        // A stroke whose corner search gives no piece stays as it is.
        if (corners.size() < 2)
            continue;
        Additions pieces;
        // Successive corners bound one piece: corners at 0, 7 and 20 give the pieces 0 to 7 and 7
        // to 20. Each is fitted on its own, so the corners stay sharp while the parts between them
        // are smoothed.
        for (size_t k = 0; k + 1 < corners.size(); ++k) {
            GR_BezierPath2d piece = sampled;
            piece.TruncateAndRound(double(corners[k]), double(corners[k + 1]));
            GR_BezierPath2d result;
            GR_BezierPath2dOperator::SmoothAndFit(result, piece, 50, 5.0);
            if (result.GetNumPointsOnCurve() < 2 || IsPoint(result))
                continue;
            // Smoothing moves the points, so the old anchor positions are of no use afterwards.
            // The new points on the curve are noted as unselected items, by which the components
            // are found again after the swap.
            for (unsigned i = 0; i < result.GetNumPoints(); ++i)
                if (result.IsOnCurve(int(i)))
                    items.insert(SelectionItem {Rounded(result.GetPoint(i)), false});
            auto data = std::make_unique<GR_StrokeData>();
            stroke->CopyAttributes(*data);
            data->m_path = std::move(result);
            pieces.push_back({layer, std::move(data)});
        }
        // A stroke is removed only when at least one piece replaces it; otherwise it would vanish
        // from the drawing.
        if (pieces.empty())
            continue;
        removals.emplace(layer, stroke);
        for (auto& piece : pieces)
            additions.push_back(std::move(piece));
    }
    if (removals.empty())
        return;
    UpdateEachLayer(removals, additions);
    RestoreSelection(items);
    ClearSelection();
    RedrawCanvas();
}

void DT_ContourEditingTool::UpdateEachLayer(const Removals& removals, Additions& additions)
{
    // The commits of this tool come together here. Callers store the selection before and restore
    // it after, because the anchors and components they hold do not outlive this call.
    std::map<GR_Layer*, std::vector<GR_VectorStroke*>> removed;
    for (const auto& [layer, stroke] : removals)
        removed[layer].push_back(stroke);
    // These pointers look into the data that additions still owns, so additions must stay
    // untouched until the last insert.
    std::map<GR_Layer*, std::vector<GR_StrokeData*>> accepted;
    for (auto& [layer, data] : additions) {
        if (!data)
            continue;
        // An addition is left out when the same path in the opposite direction is already accepted
        // for the layer or present in it, so that one border is not stored twice.
        GR_BezierPath2d reverse;
        data->m_path.GetReverse(reverse);
        bool duplicate = false;
        for (const GR_StrokeData* other : accepted[layer])
            duplicate = duplicate || other->m_path == reverse;
        if (layer && !duplicate)
            for (const GR_VectorStroke* stroke : *layer)
                if (stroke->GetPath() == reverse) {
                    duplicate = true;
                    break;
                }
        if (!duplicate)
            accepted[layer].push_back(data.get());
    }
    DT_DrawingToolManager& manager = m_context.GetToolManager();
    if (!manager.GetSelection().IsEmpty())
        manager.FlushSelection();
    // The step's undo puts back the selection taken here: the anchors where
    // they lie before the edit, not where a drag has taken them.
    for (auto& [key, anchor] : m_anchors)
        anchor.m_position = anchor.GetPoint();
    DT_UndoRedo* bracket = SafeUndoRedo(m_context);
    bracket->BeginUndo(UT_LoadString(UT_String(u"IDS_DT_CONTOUR_EDITING"), "DT_Strings"));
    BracketCloser close {bracket};
    // Comes after the bracket has opened, which takes the selection for undo, and before the first
    // erase, since anchors and the dragged curve refer to strokes that are about to go.
    FlushSelection(true, true, true, true);
    m_curveStroke = nullptr;
    m_curveDrag = false;
    std::set<GR_Layer*> touched;
    for (const auto& [layer, strokes] : removed)
        touched.insert(layer);
    for (const auto& [layer, list] : accepted)
        if (!list.empty())
            touched.insert(layer);
    // Strokes without a layer cannot be edited through one, so their group is passed over.
    touched.erase(nullptr);
    GR_DrawingAccess& access = GetDrawingAccess();
    access.BeginOperations(GR_DrawingAccess::kTopologicalVotes);
    std::vector<GR_VectorStroke*> inserted;
    // Within a layer the old strokes go before the new ones come, so a replacement does not meet
    // the stroke it replaces. Strokes that the drawing really took are remembered for the next
    // step.
    for (GR_Layer* layer : touched) {
        for (GR_VectorStroke* stroke : removed[layer])
            access.Erase(stroke);
        for (GR_StrokeData* data : accepted[layer])
            if (GR_VectorStroke* stroke = access.Insert(*data, layer))
                inserted.push_back(stroke);
    }
    // A path shared with another touched layer keeps bounding that layer's
    // zones: the layer gets an invisible copy unless it already has one.
    for (GR_VectorStroke* stroke : inserted) {
        // Asked after the inserts of each layer are done; earlier, a layer whose own copy was
        // still to come would wrongly seem to lack the path.
        std::set<GR_VectorStroke*> sharing;
        stroke->GetSharingStrokes(sharing);
        std::set<GR_Layer*> holders;
        for (GR_VectorStroke* other : sharing)
            holders.insert(other->GetLayer());
        for (GR_Layer* layer : touched)
            if (!holders.count(layer)) {
                GR_StrokeData boundary;
                boundary.m_path = stroke->GetPath();
                boundary.m_lineStyle = GR_LineStyle(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
                access.Insert(boundary, layer);
            }
    }
    // Ends the batch begun above, still inside the undo bracket, which closes when the function
    // returns.
    access.EndOperations(true);
    // The strokes were inserted from this data; emptying the list releases it, and callers get
    // back an empty list.
    additions.clear();
}
