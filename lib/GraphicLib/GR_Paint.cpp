/*
 * Finds the closed region around a point of the drawing and turns its boundary into a paint
 * contour. Paint(point, layer) checks and snaps the input, sets up the shared thickness and rank
 * state and runs Paint(), which shoots a ray from the point, follows the strokes it hits into an
 * outer outline and then looks for holes inside it. Visited marks on the strokes let later rays
 * pass over what is settled. CreatePaintContour copies the outlines' strokes into a new layer and
 * has that layer's contour search confirm the face; the helper gap strokes are erased at the end.
 */
#include "GR_Paint.h"

#include "GR_Color.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_GeometricHashTable.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LineStyle.h"
#include "GR_PaintBoxIndex.h"
#include "GR_StrokeData.h"
#include "GR_VectorDrawingObj.h"

#include <algorithm>
#include <cmath>

namespace {

using Intersection = GR_Segment2d::Intersection;

// The step to which outline coordinates are rounded; as a power of two it is exact in a double.
// CeilGrid and FloorGrid write the same 1024 out, so a change here must be made there as well.
constexpr double kGrid = 1.0 / 1024.0;

// Rounds a parameter up to the grid: 0.3 * 1024 = 307.2 becomes 308 / 1024 = 0.30078125. FloorGrid
// gives 307 / 1024 for the same value. Used as a pair they widen a range and do not cut into it.
double CeilGrid(double t)
{
    return std::ceil(t * 1024.0) / 1024.0;
}

double FloorGrid(double t)
{
    return std::floor(t * 1024.0) / 1024.0;
}

// The last on-curve parameter of a path.
double EndParameter(const GR_BezierPath2d& path)
{
    const unsigned n = path.GetNumPointsOnCurve();
    return n > 0 ? static_cast<double>(n - 1) : 0.0;
}

// A bare position marker with nothing but the parameter of the first path set. FindIntersections
// uses such markers as limits lying off the path.
Intersection AtParameter(double t)
{
    Intersection x;
    x.m_first.m_parameter = t;
    return x;
}

bool IsFinitePoint(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y) && std::abs(p.m_x) <= GR_Paint::kMaxCoordinate
        && std::abs(p.m_y) <= GR_Paint::kMaxCoordinate;
}

// An empty box passes, so a caller that needs content must test IsEmpty itself, as Paint() does.
bool IsFiniteBox(const GR_Box2d& box)
{
    return box.IsEmpty() || (IsFinitePoint(box.m_min) && IsFinitePoint(box.m_max));
}

// A point of the path at a parameter with its directions.
void PointAt(const GR_BezierPath2d& path, double t, GR_Segment2d::PointInfo& info)
{
    path.EvaluateAndRound(t, info);
    info.m_parameter = t;
}

// Ends the batch and gives the layer back, or null when the batch dropped
// it (the editor drops the layers it leaves empty).
GR_Layer* EndOperationsKeeping(GR_DrawingAccess& access, GR_Layer& layer)
{
    // The listener has to be registered before the batch ends, since the layer may be dropped
    // during EndOperations. It lives on this stack frame, so it must be removed again before
    // returning. Callers must go on with the returned pointer, not with the one they passed in.
    GR_DrawingAccess::GR_LayerListener listener(layer);
    access.AddListener(&listener);
    access.EndOperations(true);
    access.RemoveListener(&listener);
    return listener.GetLayer();
}

// Puts hits in the order of GR_Paint::StrokeIntersectionLess, working out
// once per hit the side its stroke arrives from instead of at every
// comparison.
void SortAlongPath(std::vector<GR_Paint::StrokeIntersection>& hits)
{
    struct Key
    {
        double parameter;
        bool arrives;
        GR_Vector2d backward;
        GR_Vector2d arrival;
        const GR_VectorStroke* stroke;
        size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(hits.size());
    for (size_t i = 0; i < hits.size(); ++i) {
        const Intersection& x = hits[i].first;
        const Intersection::Direction d = x.GetNextNonAlignedDirection(Intersection::FirstBackward);
        const bool arrives
            = d == Intersection::SecondBackward || d == Intersection::SecondForward || d == Intersection::GapDirection;
        // The arrival vector is worked out just for hits that have an arriving side. The
        // comparison reads it after both hits have passed that test, so the default vector of the
        // others is not looked at.
        keys.push_back({x.m_first.m_parameter, arrives, x.m_first.m_backward, arrives ? x.GetVector(d) : GR_Vector2d(),
            hits[i].second.GetStroke(), i});
    }
    // The order of Intersection::IsLess, term by term.
    const auto isLess = [](const Key& a, const Key& b) {
        if (a.parameter > b.parameter || !a.arrives)
            return false;
        if (b.parameter > a.parameter || !b.arrives)
            return true;
        return GR_Vector2d::VectorInBetweenAngle()(a.backward, a.arrival, b.arrival);
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (isLess(a, b))
            return true;
        if (isLess(b, a))
            return false;
        return GR_VectorStroke::SequenceLess()(a.stroke, b.stroke);
    });
    // The sort moved the small keys and left hits untouched, so the saved indices still point at
    // the right entries. Each index occurs once, which makes moving out of hits sound.
    std::vector<GR_Paint::StrokeIntersection> sorted;
    sorted.reserve(hits.size());
    for (const Key& key : keys)
        sorted.push_back(std::move(hits[key.index]));
    hits = std::move(sorted);
}

// A record of a walk: the part of its stroke from the meeting where the
// walk entered the stroke to the next, walked along or against the stroke;
// no piece when the two meet.
struct WalkedPiece
{
    uint64_t sequence;
    bool forward;
    bool piece;
    double from;
    double to;
    GR_VectorStroke* stroke;
};

// Groups the records of one stroke together and, as false sorts before true, puts those walked
// against the stroke first. Within a direction they rise by their start. FindTwoSided relies on
// this order, and so does the once-per-stroke insertion in ComputeBezierOutline.
bool operator<(const WalkedPiece& a, const WalkedPiece& b)
{
    if (a.sequence != b.sequence)
        return a.sequence < b.sequence;
    if (a.forward != b.forward)
        return a.forward < b.forward;
    return a.from < b.from;
}

// The strokes whose pieces cover their whole length in both directions, in
// creation order; the pieces sorted.
void FindTwoSided(const std::vector<WalkedPiece>& pieces, std::vector<GR_VectorStroke*>& out)
{
    // Whether the pieces from i on, of one stroke and direction, cover it
    // from start to end; i moves past them.
    const auto covers = [&](size_t& i, bool forward) {
        const WalkedPiece& first = pieces[i];
        const double end = EndParameter(first.stroke->GetPath());
        // reached is the parameter up to which the pieces so far cover the stroke without a break.
        // With an end of 3, the pieces 0 to 1 and 1 to 3 cover it; with 0 to 1 and 1.5 to 3 the
        // second starts beyond reached, so whole turns false. Overlapping pieces do no harm, since
        // reached takes the maximum.
        double reached = 0.0;
        bool whole = true;
        for (; i < pieces.size() && pieces[i].sequence == first.sequence && pieces[i].forward == forward; ++i) {
            if (!pieces[i].piece)
                continue;
            whole = whole && pieces[i].from <= reached;
            reached = std::max(reached, pieces[i].to);
        }
        return whole && reached >= end;
    };
    for (size_t i = 0; i < pieces.size();) {
        const uint64_t sequence = pieces[i].sequence;
        GR_VectorStroke* stroke = pieces[i].stroke;
        // The backward pieces come first.
        const bool backward = !pieces[i].forward && covers(i, false);
        // The forward pieces are examined just when the backward ones covered the stroke, so i may
        // still stand among this stroke's records. The loop below moves it to the next stroke in
        // each case, which also guarantees that the outer loop advances.
        const bool both = backward && i < pieces.size() && pieces[i].sequence == sequence && covers(i, true);
        while (i < pieces.size() && pieces[i].sequence == sequence)
            ++i;
        if (both)
            out.push_back(stroke);
    }
}

} // namespace

// Where IsLess puts neither hit ahead of the other, the strokes themselves decide through
// SequenceLess, so two strokes meeting the path alike still come in a fixed order.
bool GR_Paint::StrokeIntersectionLess::operator()(const StrokeIntersection& a, const StrokeIntersection& b) const
{
    if (a.first.IsLess(b.first))
        return true;
    if (b.first.IsLess(a.first))
        return false;
    return GR_VectorStroke::SequenceLess()(a.second.GetStroke(), b.second.GetStroke());
}

// A gap size that is NaN, infinite or negative becomes 0, which turns off gaps by distance;
// m_closeGaps can still allow gaps by line thickness. The minimum area is replaced just when it is
// not finite, so a negative one is kept.
GR_Paint::GR_Paint(GR_DrawingAccess& access, bool closeGaps, double gapSize, double minimumArea)
    : m_access(access)
    , m_closeGaps(closeGaps)
    , m_gapSize(std::isfinite(gapSize) && gapSize > 0.0 ? gapSize : 0.0)
    , m_minimumArea(std::isfinite(minimumArea) ? minimumArea : 0.0)
{ }

GR_Paint::~GR_Paint() = default;

// Returns null when no region is found or the input cannot be used. It refuses to run inside an
// open batch because it opens and closes batches of its own.
GR_Contour* GR_Paint::Paint(GR_Point2d point, GR_Layer* layer)
{
    m_totalSteps = 0;
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    if (!drawing || m_access.IsInOperations() || !IsFinitePoint(point))
        return nullptr;
    // A layer of another drawing would bound nothing here.
    if (layer && layer->GetDrawing() != drawing)
        return nullptr;
    // Snaps the point to the nearest multiple of 1/2048, half the grid of the outlines. For 0.3
    // this gives floor(614.4 + 0.5) = 614, so 614 / 2048 = 0.2998046875. The later steps use
    // m_point, so the ray, the hole test and the final contour lookup agree on one position.
    const double step = kGrid / 2.0;
    m_point = GR_Point2d(std::floor(point.m_x / step + 0.5) * step, std::floor(point.m_y / step + 0.5) * step);
    m_targetLayer = layer;
    if (!HasUsableGeometry())
        return nullptr;
    m_maxThickness = GetMaxLineThickness();
    m_walkedRanges.clear();
    m_gapLayers.clear();
    m_boxIndex.reset();
    // The ranks must stand before Paint() runs, because IsBelowTarget consults them for the
    // strokes met on the way.
    RankLayers();
    GR_Contour* contour = Paint();
    // Runs for success and failure alike, so the helper strokes do not outlive the call. The box
    // index was built from stroke pointers and is dropped right after some of those strokes may
    // have been erased.
    DeleteAllGapLayers();
    m_boxIndex.reset();
    m_walkedRanges.clear();
    return contour;
}

// The greatest thickness among the thick lines of the whole drawing, or 0 if there are none. It
// serves as the upper bound for a group's thickness wherever a search radius is needed before the
// group is known.
double GR_Paint::GetMaxLineThickness() const
{
    double thickness = 0.0;
    for (GR_LayerNode* node = m_access.GetCurrentDrawing()->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            for (const GR_VectorStroke* stroke : *node->m_layer)
                if (stroke->GetLineStyle().GetLineType() == GR_LineStyle::kThickLine)
                    thickness = std::max(thickness, static_cast<double>(stroke->GetLineStyle().GetThickness()));
    return std::isfinite(thickness) ? thickness : 0.0;
}

// One point that is not finite or lies beyond kMaxCoordinate makes the whole drawing unusable,
// wherever it is. The control points are tested too, not just those on the curve.
bool GR_Paint::HasUsableGeometry() const
{
    for (GR_LayerNode* node = m_access.GetCurrentDrawing()->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            for (const GR_VectorStroke* stroke : *node->m_layer) {
                const GR_BezierPath2d& path = stroke->GetPath();
                for (unsigned i = 0, n = path.GetNumPoints(); i < n; ++i)
                    if (!IsFinitePoint(path.GetPoint(i)))
                        return false;
            }
    return true;
}

// The marks are kept on the strokes themselves, so those of an earlier paint would hide strokes
// from this one.
void GR_Paint::UnmarkAllStrokes() const
{
    for (GR_LayerNode* node = m_access.GetCurrentDrawing()->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer)
            for (GR_VectorStroke* stroke : *node->m_layer) {
                stroke->SetPaintVisited(false);
                stroke->SetPaintGap(false);
            }
}

// Numbers the layers from the bottom; a node without a layer takes no number. The same pass
// restarts the counts that decide whether a walk has to search other layers and when the box index
// pays off.
void GR_Paint::RankLayers()
{
    m_layerRanks.clear();
    m_layersWithStrokes = 0;
    m_numStrokes = 0;
    m_indexCandidates = 0;
    int rank = 0;
    for (GR_LayerNode* node = m_access.GetCurrentDrawing()->GetBottomLayerNode(); node; node = node->GetNextLayerNode())
        if (node->m_layer) {
            m_layerRanks.emplace(node->m_layer, rank++);
            m_layersWithStrokes += node->m_layer->GetNumStrokes() > 0 ? 1 : 0;
            m_numStrokes += node->m_layer->GetNumStrokes();
        }
}

// With the target at rank 2, a stroke at rank 1 is below it, while one at rank 2 or 3 is not.
// Without a target, or for a layer that has no rank, the answer is false, so the stroke still
// counts as a boundary.
bool GR_Paint::IsBelowTarget(const GR_VectorStroke* stroke) const
{
    if (!m_targetLayer)
        return false;
    const auto target = m_layerRanks.find(m_targetLayer);
    const auto own = m_layerRanks.find(stroke->GetLayer());
    if (target == m_layerRanks.end() || own == m_layerRanks.end())
        return false;
    return own->second < target->second;
}

// The strokes that share geometry with this one, or the stroke alone if it shares with none, so
// out is not left empty.
void GR_Paint::GetGroup(const GR_VectorStroke* stroke, std::vector<GR_VectorStroke*>& out) const
{
    out.clear();
    // The sharing set is ordered by creation already.
    out.assign(stroke->GetSharingStrokesBegin(), stroke->GetSharingStrokesEnd());
    if (out.empty())
        out.push_back(const_cast<GR_VectorStroke*>(stroke));
}

// The first member that is not below the target stands for the whole group. Null means that the
// group lies entirely below the target and bounds nothing.
GR_VectorStroke* GR_Paint::GetRepresentative(const std::vector<GR_VectorStroke*>& group) const
{
    for (GR_VectorStroke* member : group)
        if (!IsBelowTarget(member))
            return member;
    return nullptr;
}

// Removes a whole group from the candidates, so strokes that share geometry are tested once. The
// set must not be empty. The erase of first itself ensures that the caller's loop shrinks the set
// at each turn. Null tells the caller to skip a group that is below the target or already visited;
// group is filled in either case.
GR_VectorStroke* GR_Paint::TakeGroup(
    GR_GeometricHashTable::StrokeSet& candidates, std::vector<GR_VectorStroke*>& group) const
{
    GR_VectorStroke* first = *candidates.begin();
    GetGroup(first, group);
    for (GR_VectorStroke* member : group)
        candidates.erase(member);
    candidates.erase(first);
    GR_VectorStroke* representative = GetRepresentative(group);
    return representative && !representative->IsPaintVisited() ? representative : nullptr;
}

double GR_Paint::GetGroupThickness(const std::vector<GR_VectorStroke*>& group) const
{
    double thickness = 0.0;
    for (const GR_VectorStroke* member : group)
        if (!IsBelowTarget(member) && member->GetLineStyle().GetLineType() == GR_LineStyle::kThickLine)
            thickness = std::max(thickness, static_cast<double>(member->GetLineStyle().GetThickness()));
    return std::isfinite(thickness) ? thickness : 0.0;
}

// Gives the same result as the overload taking a list: the greatest thickness among the thick
// members not below the target.
double GR_Paint::GetGroupThickness(const GR_VectorStroke* stroke) const
{
    // Asked at every step of a walk: no list of the group is made.
    double thickness = 0.0;
    const auto add = [&](const GR_VectorStroke* member) {
        if (!IsBelowTarget(member) && member->GetLineStyle().GetLineType() == GR_LineStyle::kThickLine)
            thickness = std::max(thickness, static_cast<double>(member->GetLineStyle().GetThickness()));
    };
    const auto begin = stroke->GetSharingStrokesBegin();
    const auto end = stroke->GetSharingStrokesEnd();
    if (begin == end)
        add(stroke);
    for (auto it = begin; it != end; ++it)
        add(*it);
    return std::isfinite(thickness) ? thickness : 0.0;
}

// Marks the sharing strokes along with the stroke, so it does not matter which of them is later
// asked as the representative.
void GR_Paint::SetVisited(GR_VectorStroke* stroke)
{
    for (auto it = stroke->GetSharingStrokesBegin(); it != stroke->GetSharingStrokesEnd(); ++it)
        (*it)->SetPaintVisited(true);
    stroke->SetPaintVisited(true);
}

// A walk against the stroke is recorded with a greater than b, so the order of the pair keeps the
// direction. The key is the path's address, so an entry is good just while that path stays in
// place.
void GR_Paint::AddWalkedRange(const GR_BezierPath2d* path, double a, double b)
{
    m_walkedRanges[path].emplace_back(a, b);
}

GR_Contour* GR_Paint::Paint()
{
    UnmarkAllStrokes();
    const GR_Box2d drawingBox = m_access.GetCurrentDrawing()->GetBox();
    if (drawingBox.IsEmpty() || !IsFiniteBox(drawingBox))
        return nullptr;
    // The ray runs to the right by the width of the drawing plus 1, so from a point inside the
    // drawing's box it ends beyond the right edge: with a box from 0 to 100 and the point at 30 it
    // ends at 131.
    GR_BezierPath2d ray;
    ray.Append(m_point, true);
    ray.Append(m_point + GR_Vector2d(drawingBox.GetWidth() + 1.0, 0.0), true);

    std::vector<PaintOutline> outlines;
    const int a = ShootRay(ray, outlines);
    // A negative result is either -1, no outline around the point, or -2, a walk that failed. Both
    // mean that there is no region.
    if (a < 0)
        return nullptr;

    GR_Box2d box = outlines[static_cast<size_t>(a)].m_outlinePath.GetBox();
    box.Enlarge(2.0);
    m_access.LoadMatrix();
    GR_GeometricHashTable* table = m_access.GetGeometricHashTable();
    if (!table)
        return nullptr;
    GR_GeometricHashTable::StrokeSet found;
    table->RangeQuery(box, found);
    // A stroke that reaches out of the outline's enlarged box cannot lie inside the outline.
    // Marking it now spares it the containment test below and keeps the hole rays from stopping at
    // it.
    for (GR_VectorStroke* stroke : found)
        if (!stroke->IsPaintVisited() && !stroke->IsPaintGap() && !box.IsContaining(stroke->GetInnerBox()))
            SetVisitedComponent(stroke);
    for (GR_VectorStroke* stroke : found) {
        if (stroke->IsPaintVisited() || stroke->IsPaintGap())
            continue;
        if (IsInsidePaintRegion(stroke, outlines)) {
            GR_BezierPath2d path;
            GetManhatanBezierPath(m_point, stroke, box, path);
            // What is left inside the region may bound a hole, so a path is laid through the
            // stroke and shot like the first ray. Here -1 is no failure: it means that no further
            // outer outline turned up. The marks set by one shot are seen by the next turns of
            // this loop, so a hole already followed is not followed again.
            if (ShootRay(path, outlines) == -2)
                return nullptr;
        } else {
            SetVisitedComponent(stroke);
        }
    }
    return CreatePaintContour(outlines);
}

// Walks the hits in order along the path and follows a contour from each one that is unvisited and
// still within the region, appending to outlines. Returns the index of the last outline that
// encloses the point, -1 if this path added none, or -2 as soon as a walk fails. The visited test
// is repeated per hit because following one contour can settle later hits.
int GR_Paint::ShootRay(const GR_BezierPath2d& path, std::vector<PaintOutline>& outlines)
{
    std::vector<StrokeIntersection> hits;
    FindIntersections(path, hits, true);
    SortAlongPath(hits);
    int result = -1;
    for (const StrokeIntersection& hit : hits) {
        GR_VectorStroke* stroke = hit.second.GetStroke();
        if (stroke->IsPaintVisited())
            continue;
        if (!IsInsidePaintRegion(stroke, outlines)) {
            SetVisitedComponent(stroke);
            continue;
        }
        PaintOutline outline;
        outline.m_start = hit;
        outline.m_approachPath = path;
        const double t = hit.first.m_first.m_parameter;
        // The hit lies across a gap, so the approach path is cut at the hit and extended by the
        // bridge to the stroke. Setting the end point after the cut undoes the shift that rounding
        // the parameter up brings. The minimum keeps the rounded parameter from passing the end of
        // the path.
        if (hit.first.m_gapSq > 0.0) {
            GR_BezierPath2d& approach = outline.m_approachPath;
            approach.TruncateFrom(std::min(CeilGrid(t), EndParameter(approach)));
            approach.SetToPoint(hit.first.m_first.m_point);
            approach.Append(hit.first.m_second.m_point, true);
            AddWalkedRange(&outline.m_approachPath, 0.0, EndParameter(approach));
        } else {
            AddWalkedRange(&outline.m_approachPath, 0.0, CeilGrid(t));
        }
        const bool closed = FollowContour(outline, true);
        // The entry is keyed by the address of a local that is about to be moved away or
        // destroyed. The next outline may get the same address and would otherwise inherit these
        // ranges.
        m_walkedRanges.erase(&outline.m_approachPath);
        if (!closed)
            return -2;
        for (GR_VectorStroke* member : outline.m_strokes)
            SetVisitedComponent(member);
        if (!outline.m_hole)
            result = static_cast<int>(outlines.size());
        outlines.push_back(std::move(outline));
    }
    return result;
}

// Collects at most one hit per group of sharing strokes, the one the path search returns as its
// best. Hits across gaps are considered just when withGaps is set and gaps are enabled.
void GR_Paint::FindIntersections(const GR_BezierPath2d& path, std::vector<StrokeIntersection>& hits, bool withGaps)
{
    GR_GeometricHashTable* table = m_access.GetGeometricHashTable();
    if (!table || path.GetNumPointsOnCurve() < 2 || !IsFiniteBox(path.GetBox()))
        return;
    const bool gaps = withGaps && (m_gapSize > 0.0 || m_closeGaps);
    // The radius must cover the largest tolerance used below, hence twice the greatest thickness.
    // With m_closeGaps, a gap size of 4 and a greatest thickness of 3 it is 10, while a group of
    // thickness 1 is then tested with 4 + 1 + 3 = 8.
    const double radius = !withGaps ? 0.0 : m_gapSize + (m_closeGaps ? 2.0 * m_maxThickness : 0.0);
    GR_GeometricHashTable::StrokeSet candidates;
    table->RangeQuery(path, radius, candidates);
    const GR_Bezier2d::GapTest anyGap;
    std::vector<GR_VectorStroke*> group;
    while (!candidates.empty()) {
        GR_VectorStroke* representative = TakeGroup(candidates, group);
        if (!representative)
            continue;
        const GR_BezierPath2d& other = representative->GetPath();
        if (other.GetNumPointsOnCurve() < 2)
            continue;
        const double tolerance = !gaps || representative->IsPaintGap()
            ? 0.0
            : m_gapSize + (m_closeGaps ? GetGroupThickness(group) + m_maxThickness : 0.0);
        // The two markers lie off the path at either end: for a path with two on-curve points its
        // parameters run from 0 to 1, and the markers stand at -1 and 2.
        Intersection best = AtParameter(EndParameter(path) + 1.0);
        const bool found = tolerance != 0.0 ? path.GetMinGap(other, AtParameter(-1.0), tolerance, anyGap, best)
                                            : path.GetMinIntersection(other, AtParameter(-1.0), best);
        if (!found)
            continue;
        StrokeIntersection hit(
            best, GR_StrokeAccess(representative, best.IsLessFrom() ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail));
        if (best.m_gapSq > 0.0) {
            // A gap counts only where the bridge actually lands on a stroke.
            GR_BezierPath2d bridge;
            bridge.Append(best.m_first.m_point, true);
            bridge.Append(best.m_second.m_point, true);
            std::vector<StrokeIntersection> landing;
            // Passing false for withGaps keeps this recursion one level deep, as a search without
            // gaps builds no bridge.
            FindIntersections(bridge, landing, false);
            if (landing.empty())
                continue;
            const StrokeIntersection& nearest
                = *std::min_element(landing.begin(), landing.end(), StrokeIntersectionLess());
            // The bridge may meet another stroke before the one it was aimed at. The hit then
            // takes over that stroke and landing point, and the gap is measured anew, while the
            // place on the path being shot stays as it was.
            hit.first.m_second = nearest.first.m_second;
            hit.first.m_gap = hit.first.m_second.m_point - hit.first.m_first.m_point;
            hit.first.m_gapSq = hit.first.m_gap.Dot(hit.first.m_gap);
            hit.second = nearest.second;
        }
        hits.push_back(hit);
    }
}

// The head of the stroke stands for the whole stroke. It has to be inside each outer outline and
// outside each hole; with no outlines yet the answer is true.
bool GR_Paint::IsInsidePaintRegion(const GR_VectorStroke* stroke, const std::vector<PaintOutline>& outlines) const
{
    const GR_Point2d head = stroke->Head();
    for (const PaintOutline& outline : outlines) {
        const bool inside = outline.m_outlinePath.IsContaining(head, GR_Constants::NonZero);
        if (inside == outline.m_hole)
            return false;
    }
    return true;
}

// Marks the stroke and the strokes that meet it at its two end joints, together with their sharing
// strokes. It does not go on to the far ends of those neighbours. A stroke already visited ends
// the call at once, so its neighbours are not looked at again.
void GR_Paint::SetVisitedComponent(GR_VectorStroke* stroke) const
{
    if (stroke->IsPaintVisited())
        return;
    std::vector<GR_VectorStroke*> collected {stroke};
    for (GR_StrokeAccess::StrokeExtremity e : {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}) {
        const GR_StrokeAccess start(stroke, e);
        GR_StrokeAccess at = start.GetRightTurn();
        // A ring holds each stroke end once: its size bounds the walk.
        for (int guard = 0; !at.IsEmpty() && at != start && guard < 1 << 20; ++guard) {
            if (!at.GetStroke()->IsPaintVisited())
                collected.push_back(at.GetStroke());
            at = at.GetRightTurn();
        }
    }
    for (GR_VectorStroke* member : collected)
        SetVisited(member);
}

// Lays a path of two axis-parallel legs from the point through a place on the stroke's tangent
// line at its head and on to the edge of the box. From (0, 0) with h at (5, 3) it goes by the
// corner (0, 3) along y = 3 to the box's right edge, provided that corner is on the point's side
// of the tangent; otherwise it goes by (5, 0) and up.
void GR_Paint::GetManhatanBezierPath(
    const GR_Point2d& point, const GR_VectorStroke* stroke, const GR_Box2d& box, GR_BezierPath2d& path) const
{
    path.Clear();
    GR_Point2d from = point;
    path.Append(from, true);
    const GR_Point2d head = stroke->Head();
    GR_Segment2d s(head, stroke->GetTangent(GR_StrokeAccess::Head));
    // On the tangent line itself the point has no side, so the path first steps off along the
    // normal.
    if (s.GetSide(from) == 0) {
        from = from + s.GetNormal();
        path.Append(from, true);
    }
    // Turning the segment round makes the side of from the negative one, so one comparison with -1
    // is enough for the corner below.
    if (s.GetSide(from) == 1)
        s = GR_Segment2d(s.m_to, s.m_from);
    const GR_Point2d h = s.m_from;
    GR_Point2d corner(from.m_x, h.m_y);
    GR_Point2d end;
    if (s.GetSide(corner) == -1) {
        end = GR_Point2d(h.m_x > from.m_x ? box.m_max.m_x : box.m_min.m_x, h.m_y);
    } else {
        corner = GR_Point2d(h.m_x, from.m_y);
        end = GR_Point2d(h.m_x, h.m_y > from.m_y ? box.m_max.m_y : box.m_min.m_y);
    }
    path.Append(corner, true);
    path.Append(end, true);
}

// Walks from the start hit, at each step entering the stroke of the nearest meeting ahead, until a
// meeting repeats. Then it trims the walk to its loop and builds the outline. False means that the
// walk ran into a limit or a stroke it cannot use; the outline is then unfinished.
bool GR_Paint::FollowContour(PaintOutline& outline, bool withGaps)
{
    outline.m_walk.clear();
    StrokeIntersection current = outline.m_start;
    // After the swap m_first lies on the stroke about to be walked. The loop keeps this rule: in
    // current, m_first is the place where the walked stroke was entered, and second names that
    // stroke with the end the walk heads for.
    current.first.Swap();
    if (current.second.IsEmpty())
        return false;
    bool gapSearch = withGaps && (m_gapSize > 0.0 || m_closeGaps);
    const GR_VectorStroke* startStroke = current.second.GetStroke();
    bool enteredForeignGap = false;
    int gapStrokesPassed = 0;
    // The meetings already passed, per walked stroke and direction.
    struct Key
    {
        uint64_t walked;
        bool forward;
        double parameter;
        uint64_t entered;
        int extremity;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const
        {
            uint64_t h = k.walked * 0x9E3779B97F4A7C15ull;
            h ^= (k.entered + (k.forward ? 1u : 0u) + (static_cast<uint64_t>(k.extremity) << 1))
                * 0xC2B2AE3D27D4EB4Full;
            h ^= std::hash<double>()(k.parameter) + (h << 6) + (h >> 2);
            return static_cast<size_t>(h);
        }
    };
    // Open addressing in one array: a long walk adds a meeting at every
    // step, and a node apiece would cost more than the search.
    struct PassedSet
    {
        std::vector<Key> keys;
        std::vector<uint8_t> used;
        size_t count = 0;

        // False when the key was there already.
        bool Insert(const Key& key)
        {
            // At least half of the slots stay free, so the probe below comes to an end. The first
            // table has 64 slots, and with 32 keys in it the next call doubles it to 128.
            if (2 * (count + 1) > keys.size())
                Grow();
            // The mask replaces a modulo and works because the size is a power of two: it starts
            // at 64 and doubles.
            const size_t mask = keys.size() - 1;
            for (size_t slot = KeyHash()(key) & mask;; slot = (slot + 1) & mask) {
                if (!used[slot]) {
                    used[slot] = 1;
                    keys[slot] = key;
                    ++count;
                    return true;
                }
                if (keys[slot] == key)
                    return false;
            }
        }

        void Grow()
        {
            std::vector<Key> old;
            std::vector<uint8_t> oldUsed;
            old.swap(keys);
            oldUsed.swap(used);
            keys.resize(std::max<size_t>(64, 2 * old.size()));
            used.assign(keys.size(), 0);
            // The count restarts because Insert raises it again for each key put back. The new
            // table is twice as large, so these insertions do not call Grow again.
            count = 0;
            for (size_t i = 0; i < old.size(); ++i)
                if (oldUsed[i])
                    Insert(old[i]);
        }
    };
    PassedSet passed;
    std::vector<GR_VectorStroke*> group;
    // In creation order, each once; the members of a group met so far
    // that the group's first did not stand for.
    std::vector<GR_VectorStroke*> candidates;
    std::vector<GR_VectorStroke*> taken;

    for (int steps = 0;; ++steps) {
        // One limit holds for this walk, the other for the walks of the whole paint together. A
        // step repeated after a gap was closed counts as well, which bounds that case too.
        if (steps >= kMaxWalkSteps || m_totalSteps >= kMaxTotalSteps)
            return false;
        ++m_totalSteps;
        GR_VectorStroke* r = current.second.GetStroke();
        const GR_BezierPath2d& path = r->GetPath();
        if (path.GetNumPointsOnCurve() < 2)
            return false;
        const bool forward = current.second.GetExtremity() == GR_StrokeAccess::Tail;
        const double rThickness = GetGroupThickness(r);

        // From a stroke that is itself a gap closer no further gap is looked for.
        const double radius
            = gapSearch && !r->IsPaintGap() ? m_gapSize + (m_closeGaps ? rThickness + m_maxThickness : 0.0) : 0.0;
        GR_GeometricHashTable* table = m_access.GetGeometricHashTable();
        if (!table)
            return false;
        // No group's tolerance exceeds the one taken with the drawing's
        // greatest thickness: a candidate whose box lies farther than that
        // (and a margin) from r's box can neither cross r nor come within a
        // gap of it, and is passed over without looking at its group.
        GR_Box2d reach = r->GetBox();
        reach.Enlarge(radius + 1.0);
        candidates.clear();
        // Strokes of r's own layer meet it only at joints.
        if (radius != 0.0 || m_layersWithStrokes > 1) {
            if (const GR_PaintBoxIndex* index = GetBoxIndex()) {
                index->Query(reach, candidates);
            } else {
                table->RangeQuery(path, radius, candidates);
                m_indexCandidates += candidates.size();
            }
        }

        // The joint ahead is the default next meeting.
        const GR_StrokeAccess turn = current.second.GetRightTurn();
        if (turn.IsEmpty())
            return false;
        GR_VectorStroke* next = turn.GetStroke();
        // The joint may offer a stroke below the target whose geometry is shared by one that
        // counts. The walk then goes on along that one with the same end; if the whole group is
        // below, it keeps the stroke of the joint.
        if (m_targetLayer) {
            GetGroup(next, group);
            if (GR_VectorStroke* representative = GetRepresentative(group))
                next = representative;
        }
        StrokeIntersection best;
        // The turn names the end that touches the joint, so the walk heads for the opposite end of
        // the next stroke.
        best.second = GR_StrokeAccess(
            next, turn.GetExtremity() == GR_StrokeAccess::Head ? GR_StrokeAccess::Tail : GR_StrokeAccess::Head);
        PointAt(path, forward ? EndParameter(path) : 0.0, best.first.m_first);
        const GR_BezierPath2d& nextPath = next->GetPath();
        PointAt(
            nextPath, turn.GetExtremity() == GR_StrokeAccess::Head ? 0.0 : EndParameter(nextPath), best.first.m_second);
        // A joint is an exact meeting: both sides get the same point and the gap is zero, so it is
        // not taken for a gap to be closed.
        best.first.m_second.m_point = best.first.m_first.m_point;
        best.first.m_gapSq = 0.0;
        best.first.m_gap = GR_Vector2d(0.0, 0.0);

        taken.clear();
        for (GR_VectorStroke* first : candidates) {
            if (!reach.IsIntersecting(first->GetBox()))
                continue;
            if (!taken.empty() && std::find(taken.begin(), taken.end(), first) != taken.end())
                continue;
            GetGroup(first, group);
            for (GR_VectorStroke* member : group)
                if (member != first)
                    taken.push_back(member);
            GR_VectorStroke* representative = GetRepresentative(group);
            if (!representative || representative->IsPaintVisited())
                continue;
            bool inLayer = false;
            for (const GR_VectorStroke* member : group)
                inLayer = inLayer || member->GetLayer() == r->GetLayer();
            const double tolerance = gapSearch && !r->IsPaintGap() && !representative->IsPaintGap()
                ? m_gapSize + (m_closeGaps ? GetGroupThickness(group) + rThickness : 0.0)
                : 0.0;
            // With no tolerance, strokes of one layer meet at their joints alone, and the joint
            // ahead is already in best.
            if (inLayer && tolerance == 0.0)
                continue;
            // best goes in holding the joint ahead or the choice so far and is handed from
            // candidate to candidate; after the loop it is the meeting the walk takes.
            GetMinIntersection(outline, current, representative, tolerance, best);
        }

        // The gap is closed by strokes of its own, and the same step is repeated from the
        // unchanged current, now without gaps, so that the walk can run onto the new strokes. The
        // meeting with the gap is not recorded.
        if (best.first.m_gapSq > 0.0) {
            CreateGapLayer(best.first);
            gapSearch = false;
            continue;
        }
        GR_VectorStroke* entered = best.second.GetStroke();
        // In a walk without gap search the first entry into a gap stroke other than the start is
        // free and later ones are counted. With a limit of 3, four such entries pass and the fifth
        // ends the walk.
        if (!withGaps && entered->IsPaintGap() && entered != startStroke) {
            if (enteredForeignGap && ++gapStrokesPassed > m_gapStrokeLimit)
                return false;
            enteredForeignGap = true;
        }
        // The meeting is recorded before the repeat test, so the closing meeting stands in the
        // walk twice. TrimStrokeIntersections finds the loop by that.
        outline.m_walk.push_back(best);
        const Key key {r->GetSequence(), forward, best.first.m_first.m_parameter, entered->GetSequence(),
            static_cast<int>(best.second.GetExtremity())};
        const double t0 = current.first.m_first.m_parameter;
        const double t1 = best.first.m_first.m_parameter;
        if (!passed.Insert(key))
            break;
        // Both ends are rounded outward. Forward from 0.3 to 1.2 this records 307/1024 to
        // 1229/1024; backward from 1.2 to 0.3 it records the same bounds in reverse.
        if (forward)
            AddWalkedRange(&path, FloorGrid(t0), CeilGrid(t1));
        else
            AddWalkedRange(&path, CeilGrid(t0), FloorGrid(t1));
        current = best;
        // The meeting's second side, on the entered stroke, becomes the first, as that stroke is
        // walked next. Gap search, switched off while a gap was being closed, is available again.
        current.first.Swap();
        gapSearch = withGaps && (m_gapSize > 0.0 || m_closeGaps);
    }
    TrimStrokeIntersections(outline);
    ComputeBezierOutline(outline);
    if (withGaps)
        FilterGaps(outline);
    return true;
}

void GR_Paint::TrimStrokeIntersections(PaintOutline& outline) const
{
    // The walk may begin with meetings outside the loop: the loop starts
    // right after the first passage of the meeting that closed it, passed
    // on the same stroke in the same direction.
    std::deque<StrokeIntersection>& walk = outline.m_walk;
    const size_t n = walk.size();
    if (n < 2)
        return;
    const auto walkedAccess = [&](size_t i) { return i == 0 ? outline.m_start.second : walk[i - 1].second; };
    const StrokeIntersection& last = walk[n - 1];
    const GR_StrokeAccess lastWalked = walkedAccess(n - 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        // For a walk A B C D B the match is at the first B. Erasing through it leaves C D B, and
        // as the outline is built cyclically, the last B leads back into C. If nothing matches,
        // the walk is kept whole.
        if (walk[i].second == last.second && walk[i].first.m_first.m_parameter == last.first.m_first.m_parameter
            && walkedAccess(i) == lastWalked) {
            walk.erase(walk.begin(), walk.begin() + static_cast<std::ptrdiff_t>(i + 1));
            return;
        }
    }
}

// Joins the parts of the strokes between successive meetings into one closed path and collects the
// strokes and piece lengths. Relies on a trimmed walk, because the last meeting is followed by the
// first.
void GR_Paint::ComputeBezierOutline(PaintOutline& outline) const
{
    outline.m_outlinePath.Clear();
    outline.m_strokes.clear();
    outline.m_pieceLengths.clear();
    outline.m_pieceStrokes.clear();
    const std::deque<StrokeIntersection>& walk = outline.m_walk;
    const size_t n = walk.size();
    // The walk's records by stroke, then put in the set in that order: a
    // long boundary passes its strokes far from it. With their creation
    // numbers, read once each: the sort then reads no stroke, and a stroke
    // met twice is put in the set once. By direction and place on the
    // stroke, they also tell the strokes passed on both sides; those are
    // not looked for where the walk bridged a gap.
    std::vector<WalkedPiece> walked;
    walked.reserve(n);
    bool bridged = false;
    // One piece's storage serves every piece in turn.
    GR_BezierPath2d piece;
    for (size_t i = 0; i < n; ++i) {
        const StrokeIntersection& at = walk[i];
        const StrokeIntersection& to = walk[(i + 1) % n];
        GR_VectorStroke* stroke = at.second.GetStroke();
        const bool forward = at.second.GetExtremity() == GR_StrokeAccess::Tail;
        double a = at.first.m_second.m_parameter;
        double b = to.first.m_first.m_parameter;
        GR_Point2d pa = at.first.m_second.m_point;
        GR_Point2d pb = to.first.m_first.m_point;
        // The stroke's parameters rise along it, so a piece walked against it is cut with its ends
        // swapped and reversed afterwards. Entered at 2.0 and left at 0.5, it is cut from 0.5 to
        // 2.0 and then turned round.
        if (!forward) {
            std::swap(a, b);
            std::swap(pa, pb);
        }
        walked.push_back({stroke->GetSequence(), forward, false, a, b, stroke});
        // A meeting right where the stroke was entered leaves no piece.
        if (!(a < b))
            continue;
        piece = stroke->GetPath();
        piece.Truncate(a, b);
        if (piece.GetNumPointsOnCurve() < 2)
            continue;
        walked.back().piece = true;
        bridged = bridged || stroke->IsPaintGap() || !stroke->GetLayer()
            || stroke->GetLayer()->GetLayerType() == GR_Layer::kGapClosing;
        // Cutting by parameter may miss the meeting by a rounding error. Setting the end points to
        // the recorded ones makes neighbouring pieces join, since both take the meeting's point.
        piece.SetFromPoint(pa);
        piece.SetToPoint(pb);
        piece.Round(kGrid);
        if (!forward)
            piece.Reverse();
        // Lengths and strokes are pushed together, so the same index in both lists means the same
        // piece.
        outline.m_pieceLengths.push_back(piece.GetPolygonLength());
        outline.m_pieceStrokes.push_back(stroke);
        if (outline.m_outlinePath.IsEmpty())
            outline.m_outlinePath = piece;
        else
            outline.m_outlinePath.Append(piece);
    }
    std::sort(walked.begin(), walked.end());
    // The records are sorted by creation number, so the first of each run is enough and the end of
    // the set is the right hint for inserting it.
    for (size_t i = 0; i < walked.size(); ++i)
        if (i == 0 || walked[i].sequence != walked[i - 1].sequence)
            outline.m_strokes.insert(outline.m_strokes.end(), walked[i].stroke);
    outline.m_twoSided.clear();
    if (!bridged)
        FindTwoSided(walked, outline.m_twoSided);
    // An outline that does not wind around the painted point encloses something else within the
    // region, which makes it a hole.
    outline.m_hole = !outline.m_outlinePath.IsContaining(m_point, GR_Constants::NonZero);
}

// Builds the region in two batches: the first copies the boundary strokes into a fresh layer, the
// second colours the face at the point and erases what does not bound it. Null is returned if a
// layer cannot be made or is dropped, or if there is no face at the point.
GR_Contour* GR_Paint::CreatePaintContour(const std::vector<PaintOutline>& outlines)
{
    if (outlines.empty())
        return nullptr;
    GR_VectorDrawingObj* drawing = m_access.GetCurrentDrawing();
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    GR_Layer* layer = m_targetLayer ? m_access.CreateLayerAbove(GR_Layer::kPaintBucket, nullptr)
                                    : m_access.CreateLayerUnder(GR_Layer::kPaintBucket, nullptr);
    if (!layer) {
        // The batch opened above has to be closed on this way out too.
        m_access.EndOperations(true);
        return nullptr;
    }
    const GR_LineStyle boundary(GR_LineStyle::kType2, CM_ColorId_t(0), 1.0f);
    UT_SharedPtr<GR_Color> none;
    // The strokes of one layer meet only at their ends, where the editor
    // cut them already: the copies of the layer that gives the most of the
    // boundary need no crossing search among themselves. The other copies
    // are still searched against them and against each other.
    std::unordered_map<const GR_Layer*, size_t> perLayer;
    const GR_Layer* settled = nullptr;
    for (const PaintOutline& outline : outlines)
        for (const GR_VectorStroke* stroke : outline.m_strokes) {
            const size_t count = ++perLayer[stroke->GetLayer()];
            // Keeps the layer with the highest count so far; on a tie the earlier one stays. For
            // strokes from A, B, B the choice is A, still A at one each, then B.
            if (!settled || (stroke->GetLayer() != settled && count > perLayer[settled]))
                settled = stroke->GetLayer();
        }
    // A stroke with the region on both sides ends up in no contour of it:
    // once the region's strokes are made invisible, the editor drops those
    // whose sides look the same. Where every copy comes from one layer, the
    // copies meet only at their ends, so such a stroke cuts none of the
    // others and splits no face: it is left out from the start, with the
    // indexing, crossing search and contour tracing it would cost.
    std::vector<const GR_VectorStroke*> twoSided;
    if (perLayer.size() == 1) {
        for (const PaintOutline& outline : outlines)
            twoSided.insert(twoSided.end(), outline.m_twoSided.begin(), outline.m_twoSided.end());
        // Sorted by address, as the binary search below compares the pointers themselves.
        std::sort(twoSided.begin(), twoSided.end());
    }
    for (const PaintOutline& outline : outlines)
        for (const GR_VectorStroke* stroke : outline.m_strokes) {
            if (!twoSided.empty() && std::binary_search(twoSided.begin(), twoSided.end(), stroke))
                continue;
            GR_VectorStroke* copy = m_access.Copy(stroke, layer);
            if (!copy)
                continue;
            copy->SetSettledPiece(stroke->GetLayer() == settled);
            m_access.SetColor(copy, none, GR_VectorStroke::Side0);
            m_access.SetColor(copy, none, GR_VectorStroke::Side1);
            m_access.SetLineStyle(copy, boundary);
        }
    layer = EndOperationsKeeping(m_access, *layer);
    if (!layer)
        return nullptr;

    GR_Contour* contour = layer->FindContainingContour(m_point);
    if (!contour) {
        // A region with no face at the point is no region: leave nothing of
        // it behind.
        m_access.Erase(layer);
        return nullptr;
    }
    // The strokes of the face and of the contours inside it are kept. The others, such as parts of
    // copied strokes running outside the region, are erased below.
    std::set<GR_VectorStroke*> keep;
    contour->GetContourAndChildrenStrokes(keep);
    UT_SharedPtr<GR_Color> marker(new GR_Color(CM_ColorId_t(-1)));
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    // The colour gives the two sides of the boundary a different look within the same batch in
    // which the lines become invisible. Without that difference the editor would drop them.
    m_access.SetContourAndChildrenColor(contour, marker);
    // The strokes are copied to a list first, since erasing while iterating over the layer would
    // change what is being iterated.
    std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
    const GR_LineStyle invisible(GR_LineStyle::kType0, CM_ColorId_t(0), 1.0f);
    for (GR_VectorStroke* stroke : strokes) {
        if (!keep.count(stroke))
            m_access.Erase(stroke);
        else if (stroke->GetLineStyle().GetLineType() == GR_LineStyle::kType2)
            m_access.SetLineStyle(stroke, invisible);
    }
    layer = EndOperationsKeeping(m_access, *layer);
    if (!layer)
        return nullptr;
    if (m_targetLayer) {
        // The move hands the strokes to the target layer, so the contour is looked up there again
        // and neither layer nor the earlier contour is used afterwards.
        m_access.Move(layer, m_targetLayer);
        return m_targetLayer->FindContainingContour(m_point);
    }
    (void)drawing;
    return layer->FindContainingContour(m_point);
}

// Returns null while the drawing's own index is to be used, which covers paints without gaps and
// those that have seen few candidates so far. Once made, the box index is returned without asking
// the threshold again. It holds the strokes present when it is made.
GR_PaintBoxIndex* GR_Paint::GetBoxIndex()
{
    if (!m_boxIndex) {
        // Worth making once the drawing index has handed out a few times
        // as many candidates as there are strokes.
        if ((!m_closeGaps && !(m_gapSize > 0.0)) || m_indexCandidates <= kBoxIndexAfter * m_numStrokes)
            return nullptr;
        std::vector<GR_VectorStroke*> strokes;
        for (GR_LayerNode* node = m_access.GetCurrentDrawing()->GetBottomLayerNode(); node;
             node = node->GetNextLayerNode())
            if (node->m_layer)
                strokes.insert(strokes.end(), node->m_layer->begin(), node->m_layer->end());
        m_boxIndex = std::make_unique<GR_PaintBoxIndex>(strokes);
    }
    return m_boxIndex.get();
}

// Erases the strokes of the gap layers in one batch and then forgets the layers, whose pointers
// may be stale once the batch has ended and dropped the empty ones. With no gap layers no batch is
// opened.
void GR_Paint::DeleteAllGapLayers()
{
    if (m_gapLayers.empty())
        return;
    m_access.BeginOperations(GR_DrawingAccess::kTopological);
    for (GR_Layer* layer : m_gapLayers) {
        std::vector<GR_VectorStroke*> strokes(layer->begin(), layer->end());
        for (GR_VectorStroke* stroke : strokes)
            m_access.Erase(stroke);
    }
    m_access.EndOperations(true);
    m_gapLayers.clear();
}
