/*
 * Draws centre lines through the painted faces of a shape layer. A face's rings and holes are
 * triangulated, and each triangle adds edges to a graph according to how many neighbours it has.
 * Short side branches are trimmed, then the graph is walked into chains that become strokes. When
 * a colour layer is given, a second pass cuts those strokes at its boundaries, recolours them and
 * stacks them on a new layer. The graph members are shared by all these steps and hold one face at
 * a time: InitMaps, BuildGraph, HairRemoval and FillLayerWithStrokes must run in that order, the
 * last one using up the edges.
 */
#include "GR_CenterLineExtractor.h"

#include "GR_BezierPath2dFitter.h"
#include "GR_Color.h"
#include "GR_Component.h"
#include "GR_Constants.h"
#include "GR_ConstrainedDelaunay.h"
#include "GR_Contour.h"
#include "GR_DrawingAccess.h"
#include "GR_Layer.h"
#include "GR_LayerNode.h"
#include "GR_LineStyle.h"
#include "GR_StrokeData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace {

// Graph vertices are looked up by position, so points are rounded to this grid first; points that
// round alike become one vertex and join their edges.
constexpr double kSnap = GR_Constants::GridStep;
// The side of the colour-lookup nudge when a vertex lies on a boundary.
constexpr double kNudge = 1.0 / 2048.0;

GR_Point2d Snapped(GR_Point2d p)
{
    return p.Round(kSnap);
}

GR_Point2d Midpoint(const GR_Point2d& a, const GR_Point2d& b)
{
    return {(a.m_x + b.m_x) * 0.5, (a.m_y + b.m_y) * 0.5};
}

GR_Point2d Centroid(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    return {(a.m_x + b.m_x + c.m_x) / 3.0, (a.m_y + b.m_y + c.m_y) / 3.0};
}

double Distance(const GR_Point2d& a, const GR_Point2d& b)
{
    return (b - a).GetLength();
}

// Calls f(stroke, forward) for each stroke of the contour's walk. A walk
// that does not come back within the layer's stroke count is broken and
// stops; false then.
template <class F> bool WalkContour(const GR_Layer& layer, const GR_Contour& contour, F&& f)
{
    // A stroke can be met once from each side, so a sound walk needs at most two steps a stroke.
    // With 3 strokes the limit is 8, and a ninth arrival stops the walk.
    const size_t limit = 2 * layer.GetNumStrokes() + 2;
    size_t steps = 0;
    bool closed = false;
    contour.ForEachArrival([&](const GR_StrokeAccess& e) {
        if (++steps > limit || e.IsEmpty())
            return false;
        // The access is the end at which the walk arrives: arriving at the tail means the stroke
        // is followed in its stored point order.
        f(e.GetStroke(), e.GetExtremity() == GR_StrokeAccess::Tail);
        // Peek whether the walk closes here.
        const GR_StrokeAccess next = GR_Contour::Next(e);
        closed = next == contour.GetFirstAccess();
        return true;
    });
    return closed;
}

// The points of the contour in walking order, each stroke's last point in
// that direction left out (the next stroke starts there).
bool ContourPoints(const GR_Layer& layer, const GR_Contour& contour, std::vector<GR_Point2d>& points)
{
    points.clear();
    return WalkContour(layer, contour, [&](const GR_VectorStroke* stroke, bool forward) {
        const GR_BezierPath2d& path = stroke->GetPath();
        const unsigned n = path.GetNumPoints();
        // With 4 points this gives 0, 1, 2 when walked forward and 3, 2, 1 when walked backward.
        for (unsigned i = 0; i + 1 < n; ++i)
            points.push_back(path.GetPoint(forward ? i : n - 1 - i));
    });
}

// Whether p lies inside the triangle: the three edge tests agree, and a
// point on an edge counts only when the other two tests are negative.
bool PointInsideTriangle(const GR_Point2d& p, const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    const auto side = [&p](const GR_Point2d& u, const GR_Point2d& v) {
        const double s = (v - u).Cross(p - u);
        return s > 0.0 ? 1 : (s < 0.0 ? -1 : 0);
    };
    const int s1 = side(a, b);
    const int s2 = side(b, c);
    const int s3 = side(c, a);
    if (s1 == s2 && s2 == s3 && s1 != 0)
        return true;
    // One zero with two negative tests sums to -2. A point on a triangle corner gives two zeros
    // and is not counted, so a ring that touches itself at a corner does not block that corner.
    const int zeros = (s1 == 0) + (s2 == 0) + (s3 == 0);
    return zeros == 1 && s1 + s2 + s3 == -2;
}

// A point inside the contour's face: the centroid of an empty corner
// triangle that turns the face's way.
GR_Point2d FindPointInsideContour(const GR_Layer& layer, const GR_Contour& contour)
{
    std::vector<GR_Point2d> points;
    ContourPoints(layer, contour, points);
    if (points.size() < 3)
        return points.empty() ? GR_Point2d() : points.front();
    // The two kinds of contour are walked in opposite turning senses, so the sign of the cross
    // product that marks a convex corner depends on the kind: positive for an outline, negative
    // for a face.
    const bool outline = contour.IsOutlineContour();
    const size_t n = points.size();
    // The corner at points[0] is not tried. A simple polygon with more than three corners has at
    // least two empty convex ones, so another remains to be found.
    for (size_t i = 0; i + 1 < n; ++i) {
        const GR_Point2d& p0 = points[i];
        const GR_Point2d& p1 = points[i + 1];
        const GR_Point2d& p2 = points[(i + 2) % n];
        const double cross = (p1 - p0).Cross(p2 - p1);
        if (outline ? cross <= 0.0 : cross >= 0.0)
            continue;
        bool empty = true;
        for (size_t j = 0; j < n && empty; ++j) {
            if (j == i || j == i + 1 || j == (i + 2) % n)
                continue;
            empty = !PointInsideTriangle(points[j], p0, p1, p2);
        }
        if (empty)
            return Centroid(p0, p1, p2);
    }
    // Fallback for a ring in which no corner passed both tests.
    return Centroid(points[0], points[1], points[2]);
}

// The coloured faces of a layer as polygons: the face's ring and the rings
// of the components inside it.
struct ColourRegion
{
    // The first ring is the face's own and the others are cut out of it: a point belongs to the
    // region when it is inside ring 0 and outside rings 1 and up.
    std::vector<std::vector<GR_Point2d>> m_rings;
    CM_ColorId_t m_colour;
};

bool InsideRing(const GR_Point2d& p, const std::vector<GR_Point2d>& ring)
{
    // Non-zero winding, so the ring's direction does not matter. For the square (0,0), (2,0),
    // (2,2), (0,2) and p = (1,1), the rising right edge has p on its left and adds 1, while the
    // falling left edge adds nothing: the result is 1, inside. The mixed <= and > tests on y count
    // a vertex level with p for one of its two edges, not both.
    int winding = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const GR_Point2d& a = ring[i];
        const GR_Point2d& b = ring[(i + 1) % n];
        const double side = (b - a).Cross(p - a);
        if (a.m_y <= p.m_y) {
            if (b.m_y > p.m_y && side > 0.0)
                ++winding;
        } else if (b.m_y <= p.m_y && side < 0.0) {
            --winding;
        }
    }
    return winding != 0;
}

// Copies the points and colour ids out of the layer, so the result stays valid when the layer's
// strokes are later cut or recoloured.
std::vector<ColourRegion> SnapshotColours(const GR_Layer& layer)
{
    std::vector<ColourRegion> regions;
    const unsigned count = layer.GetNumContours();
    for (unsigned i = 0; i < count; ++i) {
        const GR_Contour* contour = layer.GetContourByNdx(i);
        if (!contour || contour->IsOutlineContour() || !contour->GetInsideColor())
            continue;
        // Starts with one empty ring, so that front() exists for the walk below to fill.
        ColourRegion region {{{}}, contour->GetInsideColor()->GetColorID()};
        ContourPoints(layer, *contour, region.m_rings.front());
        for (const GR_Component* child : contour->GetChildren()) {
            if (!child || !child->GetOutlineContour())
                continue;
            region.m_rings.emplace_back();
            ContourPoints(layer, *child->GetOutlineContour(), region.m_rings.back());
        }
        regions.push_back(std::move(region));
    }
    return regions;
}

// The colour of the face around the point, -1 when none is coloured.
CM_ColorId_t ColourAt(const std::vector<ColourRegion>& regions, const GR_Point2d& p)
{
    // Searched from the last region to the first: where two regions both hold the point, the later
    // contour wins.
    for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
        if (!InsideRing(p, it->m_rings.front()))
            continue;
        bool inChild = false;
        for (size_t k = 1; k < it->m_rings.size() && !inChild; ++k)
            inChild = InsideRing(p, it->m_rings[k]);
        if (!inChild)
            return it->m_colour;
    }
    return CM_ColorId_t(-1);
}

} // namespace

// The mesh input -------------------------------------------------------------

bool GR_CenterLineExtractor::BuildMeshInput(const GR_Layer& layer, const GR_Contour& contour, MeshInput& input)
{
    // Reset first, so a false return for an unpainted or outline contour leaves no data of the
    // previous face behind.
    input = MeshInput();
    if (contour.IsOutlineContour() || !contour.GetInsideColor())
        return false;
    std::vector<const GR_Contour*> rings {&contour};
    for (const GR_Component* child : contour.GetChildren())
        if (child && child->GetOutlineContour())
            rings.push_back(child->GetOutlineContour());

    std::vector<const GR_Contour*> holes;
    std::vector<GR_Point2d> all;
    std::vector<std::pair<int32_t, int32_t>> segments;
    std::vector<GR_Point2d> ring;
    for (const GR_Contour* c : rings) {
        size_t held = 0;
        ring.clear();
        bool acceptable = true;
        WalkContour(layer, *c, [&](GR_VectorStroke* stroke, bool forward) {
            const GR_BezierPath2d& path = stroke->GetPath();
            const unsigned n = path.GetNumPoints();
            // Counts whole strokes, shared end points included. A ring made of a single two-point
            // stroke holds 2 and is skipped below, since it encloses nothing.
            held += n;
            for (unsigned i = 0; i + 1 < n; ++i) {
                const GR_Point2d p = path.GetPoint(forward ? i : n - 1 - i);
                acceptable = acceptable && GR_ConstrainedDelaunay::IsAcceptable(p);
                ring.push_back(p);
            }
            // The face across this stroke: an unpainted one is a hole.
            const GR_StrokeAccess across(stroke, forward ? GR_StrokeAccess::Head : GR_StrokeAccess::Tail);
            // A hole bordered by several strokes is met once for each of them, so the list is
            // searched before it is added. Painted neighbours and outline contours give no hole.
            const GR_Contour* other = layer.FindContour(across);
            if (other && !other->IsOutlineContour() && !other->GetInsideColor()
                && std::find(holes.begin(), holes.end(), other) == holes.end())
                holes.push_back(other);
        });
        // Coordinates the triangulation cannot take refuse the whole shape.
        if (!acceptable)
            return false;
        if (held <= 2)
            continue;
        // Repeated closing points would make empty or doubled segments. A B C A becomes A B C
        // here, and the next test turns A B C A D into A B C D by removing the return to the start
        // just before the last point.
        if (ring.size() >= 2 && ring.back() == ring.front())
            ring.pop_back();
        if (ring.size() >= 3 && ring[ring.size() - 2] == ring.front())
            ring.erase(ring.end() - 2);
        if (ring.size() <= 2)
            continue;
        const auto first = static_cast<int32_t>(all.size());
        const auto count = static_cast<int32_t>(ring.size());
        for (int32_t i = 0; i < count; ++i) {
            // Points go in against the walking order, and the last segment leads back to the
            // ring's first point: 3 points starting at index 5 give the segments 5-6, 6-7 and 7-5.
            all.push_back(ring[static_cast<size_t>(count - 1 - i)]);
            segments.emplace_back(first + i, i + 1 < count ? first + i + 1 : first);
        }
    }

    // Equal points become one: each keeps the index of its first occurrence.
    std::map<GR_Point2d, int32_t, GR_Point2d::PointLessXY> indexOf;
    std::vector<int32_t> renumber(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        auto [it, added] = indexOf.emplace(all[i], static_cast<int32_t>(input.m_points.size()));
        if (added)
            input.m_points.push_back(all[i]);
        renumber[i] = it->second;
    }
    // Segments follow the merged numbering. For points P, Q, P the new numbers are 0, 1, 0, and a
    // segment whose two ends merged is dropped because it has no length.
    for (const auto& [a, b] : segments) {
        const int32_t ra = renumber[static_cast<size_t>(a)];
        const int32_t rb = renumber[static_cast<size_t>(b)];
        if (ra != rb)
            input.m_segments.emplace_back(ra, rb);
    }
    // Fewer than three distinct points span no triangle.
    if (input.m_points.size() <= 2)
        return false;
    // A hole is handed over as one point in its interior, not as a ring; its border is already
    // among the segments.
    for (const GR_Contour* hole : holes)
        input.m_holes.push_back(FindPointInsideContour(layer, *hole));
    return true;
}

// The centre-line graph --------------------------------------------------------

void GR_CenterLineExtractor::InitMaps()
{
    // Vertex numbers are indices into m_vertices, so everything that holds one is cleared together
    // with it. m_keptTriangleOutlines is left alone here, because ExtractCenterLine empties it
    // itself.
    m_vertexOfPoint.clear();
    m_vertices.clear();
    m_edges.clear();
    m_freeEnds.clear();
    m_junctionVertices.clear();
    m_triangleOutlines.clear();
}

// Returns the vertex at this position, making it when new; the size is read before the vector
// grows, so it equals the new slot. A repeated position blends widths pairwise: 4, 6, then 10
// gives 5, then 7.5, so later widths weigh more than in a plain mean.
int32_t GR_CenterLineExtractor::VertexAt(const GR_Point2d& position, double width)
{
    auto [it, added] = m_vertexOfPoint.emplace(position, static_cast<int32_t>(m_vertices.size()));
    if (added)
        m_vertices.emplace_back(position, width);
    else
        m_vertices[static_cast<size_t>(it->second)].m_width
            = (m_vertices[static_cast<size_t>(it->second)].m_width + width) / 2.0;
    return it->second;
}

// Adds one link between two points after snapping them. The optional vertex outputs are set even
// when both points snap to one vertex and no edge is made, so callers may use them in any case.
void GR_CenterLineExtractor::AddCenterLineStroke(
    const GR_Point2d& p, const GR_Point2d& q, double width, int32_t* pVertex, int32_t* qVertex)
{
    const int32_t a = VertexAt(Snapped(p), width);
    const int32_t b = VertexAt(Snapped(q), width);
    if (pVertex)
        *pVertex = a;
    if (qVertex)
        *qVertex = b;
    // Both ends on one grid point: no edge, which would loop on itself.
    if (a == b)
        return;
    // Stored in both directions: edges are sorted by their first vertex, so one range search finds
    // all that leave a vertex. RemoveEdge has to erase both for the same reason.
    m_edges.emplace(a, b);
    m_edges.emplace(b, a);
}

// Handles the end of a branch. `a`-`b` is the side shared with the one neighbour and `tip` the
// corner opposite it, so the line runs from the middle of that side towards the tip.
void GR_CenterLineExtractor::Process1NeighbourTriangle(const GR_Point2d& tip, const GR_Point2d& a, const GR_Point2d& b)
{
    const GR_Point2d m = Midpoint(a, b);
    const GR_Vector2d side = b - a;
    // With a shared side of length 4, the other two must total more than 24. This end is not
    // entered in m_freeEnds, so HairRemoval does not start a walk from it.
    if (Distance(tip, a) + Distance(tip, b) > 6.0 * side.GetLength()) {
        // A long thin tip: the line stops at the triangle's centre.
        const GR_Point2d c = Centroid(tip, a, b);
        const double length = Distance(c, m);
        const double width = length > 0.0 ? std::fabs(side.Cross(c - m)) / length : side.GetLength();
        AddCenterLineStroke(c, m, width);
        return;
    }
    const double length = Distance(m, tip);
    // The part of the shared side that lies across the line. With a = (0,0), b = (4,0) and tip =
    // (2,6) the cross product is 24 and the length 6, which gives width 4. If the tip falls on the
    // midpoint there is no direction to measure across, and the side's length stands in.
    const double width = length > 0.0 ? std::fabs(side.Cross(m - tip)) / length : side.GetLength();
    int32_t end = -1;
    AddCenterLineStroke(m, tip, width, nullptr, &end);
    m_freeEnds.push_back(end);
}

// Handles a triangle along a branch. `a` is the corner between the two shared sides, and the line
// joins their midpoints, where the neighbouring triangles' lines also arrive.
void GR_CenterLineExtractor::Process2NeighbourTriangle(const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c)
{
    const GR_Point2d m1 = Midpoint(a, b);
    const GR_Point2d m2 = Midpoint(a, c);
    const GR_Vector2d s = m1 - m2;
    const double length = s.GetLength();
    // The line is parallel to b-c, so both terms measure the height of `a` above that side. For a
    // = (0,3), b = (0,0), c = (2,0) each cross product is 3 and the length 1, so the width is 3.
    const double width = length > 0.0 ? (std::fabs(s.Cross(a - b)) + std::fabs(s.Cross(a - c))) * 0.5 / length
                                      : (Distance(a, b) + Distance(a, c)) / 2.0;
    AddCenterLineStroke(m1, m2, width);
}

// Handles a triangle where branches meet. With `ownCentre` three links run from the side midpoints
// to a centre inside the triangle. Without it, b-c must be the side shared with another such
// triangle: its midpoint serves as the centre, so two adjoining triangles that pick the same side
// share one junction instead of making two close together.
void GR_CenterLineExtractor::Process3NeighbourTriangle(
    const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c, bool ownCentre)
{
    const double ab = Distance(a, b);
    const double bc = Distance(b, c);
    const double ca = Distance(c, a);
    const double width = (ab + bc + ca) / 3.0;
    const GR_Point2d mab = Midpoint(a, b);
    const GR_Point2d mbc = Midpoint(b, c);
    const GR_Point2d mca = Midpoint(c, a);
    if (ownCentre) {
        GR_Point2d z = Centroid(a, b, c);
        const double shortest = std::min({ab, bc, ca});
        const double longest = std::max({ab, bc, ca});
        // Sides 2, 5 and 5 have the ratio 2.5 and count as skinny; 3, 4 and 5 do not. A zero
        // shortest side is tested first, so it never divides.
        if (shortest > 0.0 && longest / shortest > 2.0) {
            // A skinny triangle: between the midpoints of its two longer sides.
            if (shortest == ab)
                z = Midpoint(mbc, mca);
            else if (shortest == bc)
                z = Midpoint(mab, mca);
            else
                z = Midpoint(mab, mbc);
        }
        int32_t centre = -1;
        AddCenterLineStroke(mab, z, width, nullptr, &centre);
        AddCenterLineStroke(mbc, z, width);
        AddCenterLineStroke(mca, z, width);
        m_junctionVertices.insert(centre);
        // The key must be the snapped position, the one stored in the vertex, because
        // Tag3NeighbourTriangleIfNecessary looks the outline up by it.
        if (m_recordTriangles)
            RecordTriangle(Snapped(z), a, b, c, false);
        return;
    }
    int32_t centre = -1;
    AddCenterLineStroke(mab, mbc, width, nullptr, &centre);
    AddCenterLineStroke(mbc, mca, width);
    m_junctionVertices.insert(centre);
    if (m_recordTriangles)
        RecordTriangle(Snapped(mbc), a, b, c, true);
}

// Stores a closed outline under its junction's position. For the second of two joined triangles,
// the first one's starting corner is put between b and c, the shared side. A triangle a, b, c
// joined to one starting at d is stored as the quadrilateral a, b, d, c, a and replaces the
// earlier outline.
void GR_CenterLineExtractor::RecordTriangle(
    const GR_Point2d& centre, const GR_Point2d& a, const GR_Point2d& b, const GR_Point2d& c, bool joined)
{
    GR_BezierPath2d outline;
    outline.Append(a, true);
    outline.Append(b, true);
    auto found = m_triangleOutlines.find(centre);
    if (joined && found != m_triangleOutlines.end() && found->second.GetNumPoints() > 0)
        outline.Append(found->second.GetPoint(0), true);
    outline.Append(c, true);
    outline.Append(a, true);
    m_triangleOutlines[centre] = outline;
}

// Sorts triangles by their number of neighbours. Neighbour i lies across the side opposite corner
// i, and an index outside the list means that the side is on the border. The corners are rotated
// before each call so that the side with a special role lands where the called method expects it.
void GR_CenterLineExtractor::BuildGraph(const std::vector<GR_Point2d>& points,
    const std::vector<std::array<int32_t, 3>>& triangles, const std::vector<std::array<int32_t, 3>>& neighbours)
{
    const auto pointCount = static_cast<int64_t>(points.size());
    // Both lists are indexed by triangle number, so the shorter one sets the range.
    const auto triangleCount = static_cast<int64_t>(std::min(triangles.size(), neighbours.size()));
    const auto valid = [](int64_t i, int64_t count) { return i >= 0 && i < count; };
    const auto neighbourCount = [&](int64_t t) {
        int count = 0;
        for (int32_t n : neighbours[static_cast<size_t>(t)])
            count += valid(n, triangleCount) ? 1 : 0;
        return count;
    };
    for (int64_t t = 0; t < triangleCount; ++t) {
        const auto& c = triangles[static_cast<size_t>(t)];
        // Corners past the points would read beyond them.
        if (!valid(c[0], pointCount) || !valid(c[1], pointCount) || !valid(c[2], pointCount))
            continue;
        const GR_Point2d& c0 = points[static_cast<size_t>(c[0])];
        const GR_Point2d& c1 = points[static_cast<size_t>(c[1])];
        const GR_Point2d& c2 = points[static_cast<size_t>(c[2])];
        const auto& n = neighbours[static_cast<size_t>(t)];
        const bool has[3] = {valid(n[0], triangleCount), valid(n[1], triangleCount), valid(n[2], triangleCount)};
        switch (has[0] + has[1] + has[2]) {
        // The tip is the corner opposite the only neighbour, so it is passed first.
        case 1:
            if (has[0])
                Process1NeighbourTriangle(c0, c1, c2);
            else if (has[1])
                Process1NeighbourTriangle(c1, c2, c0);
            else
                Process1NeighbourTriangle(c2, c0, c1);
            break;
        case 2:
            // The missing neighbour marks the border side; the corner opposite it touches both
            // shared sides and goes first.
            if (!has[0])
                Process2NeighbourTriangle(c0, c1, c2);
            else if (!has[1])
                Process2NeighbourTriangle(c1, c2, c0);
            else
                Process2NeighbourTriangle(c2, c0, c1);
            break;
        case 3:
            // The first neighbour that is itself a meeting triangle decides which side becomes
            // b-c. When there is none, the triangle keeps a centre of its own.
            if (neighbourCount(n[0]) == 3)
                Process3NeighbourTriangle(c0, c1, c2, false);
            else if (neighbourCount(n[1]) == 3)
                Process3NeighbourTriangle(c1, c2, c0, false);
            else if (neighbourCount(n[2]) == 3)
                Process3NeighbourTriangle(c2, c0, c1, false);
            else
                Process3NeighbourTriangle(c2, c0, c1, true);
            break;
        // A triangle with no neighbour yields no line.
        default:
            break;
        }
    }
}

// Looks for the edge that continues past edge.second, ignoring the way back. For edge 1-2 with 2-5
// as the sole continuation, next is 2-5 and the result true. At a dead end next is the edge itself
// and the result true. With 2-5 and 2-7 both present, next is again the edge itself but the result
// is false. Callers therefore have to look at both to tell an end from a branch.
bool GR_CenterLineExtractor::GetNextEdge(const Edge& edge, Edge& next) const
{
    const int32_t b = edge.second;
    int found = 0;
    // INT32_MIN sorts before any real vertex number, so the search starts at the first edge that
    // leaves b.
    for (auto it = m_edges.lower_bound({b, INT32_MIN}); it != m_edges.end() && it->first == b; ++it) {
        if (it->second == edge.first)
            continue;
        if (++found > 1)
            break;
        next = *it;
    }
    if (found == 0) {
        next = edge;
        return true;
    }
    if (found > 1) {
        next = edge;
        return false;
    }
    return true;
}

void GR_CenterLineExtractor::RemoveEdge(const Edge& edge)
{
    m_edges.erase(edge);
    m_edges.erase({edge.second, edge.first});
}

// An edge counts in both directions, so a vertex weighs as much as it has edges. A chain with
// widths 2, 8, 2 gives (2 + 8 + 8 + 2) / 4 = 5, not 4. The result is never below 1, which also
// covers a graph without edges.
void GR_CenterLineExtractor::ComputeAverageWidth()
{
    if (m_edges.empty()) {
        m_averageWidth = 1.0;
        return;
    }
    double sum = 0.0;
    for (const Edge& e : m_edges)
        sum += m_vertices[static_cast<size_t>(e.first)].m_width;
    m_averageWidth = std::max(1.0, sum / static_cast<double>(m_edges.size()));
}

// Walks inward from each free end and trims short branches. Edges within one average width of the
// tip are cut in any case, and those between one and two widths only when the walk ends at a
// branching. With an average of 4 and edges of length 3, 3 that end at a branching, both go; if
// the line runs on instead, the third edge passes 8, the walk stops and just the first is cut.
void GR_CenterLineExtractor::HairRemoval()
{
    ComputeAverageWidth();
    const std::set<int32_t> freeEnds(m_freeEnds.begin(), m_freeEnds.end());
    const auto length = [this](const Edge& e) {
        return Distance(m_vertices[static_cast<size_t>(e.first)].m_position,
            m_vertices[static_cast<size_t>(e.second)].m_position);
    };
    // The graph shrinks as this loop runs: once one arm of a three-way branching is gone, the
    // vertex has a single continuation and no longer stops a later walk. The outcome can thus
    // depend on the order of the free ends.
    for (int32_t end : m_freeEnds) {
        auto first = m_edges.lower_bound({end, INT32_MIN});
        // A free end may have lost its edges to an earlier turn, or never had any when both ends
        // of its link snapped together.
        if (first == m_edges.end() || first->first != end)
            continue;
        Edge edge = *first;
        std::vector<Edge> cut;
        std::vector<Edge> cutAtJunction;
        bool atJunction = false;
        double walked = 0.0;
        for (int step = 0; step < 10; ++step) {
            Edge next;
            const bool single = GetNextEdge(edge, next);
            // A chain from one tip to another is the whole line: keep it.
            if (single && next == edge && freeEnds.count(edge.second))
                break;
            walked += length(edge);
            if (walked <= m_averageWidth)
                cut.push_back(edge);
            else if (walked <= 2.0 * m_averageWidth)
                cutAtJunction.push_back(edge);
            if (!single) {
                atJunction = true;
                break;
            }
            if (next == edge || walked > 2.0 * m_averageWidth)
                break;
            edge = next;
        }
        for (const Edge& e : cut)
            RemoveEdge(e);
        if (atJunction)
            for (const Edge& e : cutAtJunction)
                RemoveEdge(e);
    }
    // Trimmed edges must no longer count, since the command may take the stroke thickness from
    // this value.
    ComputeAverageWidth();
}

// Strokes -----------------------------------------------------------------------

GR_BezierPath2d GR_CenterLineExtractor::Fitted(const GR_BezierPath2d& polyline) const
{
    GR_BezierPath2dFitter fitter(m_fittingTolerance, 3, GR_BezierPath2dFitter::RecursiveSubdivision,
        GR_BezierPath2dFitter::ChordLength, GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
        GR_BezierPath2dFitter::NoTangentOptimization, 3, 100.0);
    GR_BezierPath2d fitted;
    fitter.Fit(polyline, fitted, false);
    // A fit that yields fewer than two points is no line, so the unfitted polyline is returned
    // instead.
    return fitted.GetNumPoints() >= 2 ? fitted : polyline;
}

// Lists where a chain changes colour, as start index and colour; the caller ends each piece at the
// start of the next. Breaks are looked for from index 2 up to the third vertex from the end, so
// the first and last pieces span at least two edges. Colours 1 1 1 2 2 2 give (0, 1) and (3, 2),
// drawn as points 0 to 3 and 3 to 5.
void GR_CenterLineExtractor::SplitPathAtColorBreaks(const std::vector<int32_t>& chain,
    std::vector<std::pair<size_t, CM_ColorId_t>>& pieces, const GR_LineStyle& style) const
{
    pieces.clear();
    const auto colourOf = [this](size_t i, const std::vector<int32_t>& c) {
        return m_vertices[static_cast<size_t>(c[i])].m_color;
    };
    const auto junction = [this](int32_t v) { return m_junctionVertices.count(v) != 0; };
    const CM_ColorId_t none(-1);
    CM_ColorId_t current;
    if (chain.size() == 2) {
        // A junction is shared by several branches, so its colour says little about this one: the
        // other end decides here, and the third vertex does in longer chains.
        current = junction(chain[0]) ? colourOf(1, chain) : colourOf(0, chain);
        pieces.emplace_back(0, current == none ? style.GetColorID() : current);
        return;
    }
    current = junction(chain[0]) && chain.size() > 2 ? colourOf(2, chain) : colourOf(0, chain);
    pieces.emplace_back(0, current);
    for (size_t i = 2; i + 2 < chain.size(); ++i) {
        if (colourOf(i, chain) == current)
            continue;
        current = colourOf(i, chain);
        pieces.emplace_back(i, current);
    }
    // Replaced after the breaks are found, so that uncoloured stretches are still told apart from
    // coloured ones during the search.
    for (auto& piece : pieces)
        if (piece.second == none)
            piece.second = style.GetColorID();
}

// Decides whether a junction's outline is worth keeping, by counting the edges still left there.
// It must run after the chain's own edges are removed: a three-way junction then has 2 left and is
// kept, while one trimmed to two arms has 1 and is dropped. Either way the entry is erased, so the
// first chain to end there settles it.
void GR_CenterLineExtractor::Tag3NeighbourTriangleIfNecessary(int32_t vertex)
{
    const GR_Point2d& position = m_vertices[static_cast<size_t>(vertex)].m_position;
    auto found = m_triangleOutlines.find(position);
    if (found == m_triangleOutlines.end())
        return;
    size_t left = 0;
    for (auto it = m_edges.lower_bound({vertex, INT32_MIN}); it != m_edges.end() && it->first == vertex; ++it)
        ++left;
    if (left > 1)
        m_keptTriangleOutlines[position] = found->second;
    m_triangleOutlines.erase(found);
}

// Uses up the graph: each turn takes the first remaining edge, extends it at both ends, removes
// the edges it used and inserts the chain as one or more strokes. The starting edge is always
// among those removed, so the loop ends with m_edges empty.
void GR_CenterLineExtractor::FillLayerWithStrokes(
    const GR_Layer* colourLayer, GR_Layer* outputLayer, const GR_LineStyle& style, GR_DrawingAccess& access)
{
    const CM_ColorId_t none(-1);
    if (colourLayer) {
        for (VertexInfo& v : m_vertices) {
            if (v.m_color != none)
                continue;
            const GR_Contour* contour = colourLayer->FindContainingContour(v.m_position);
            if (!contour || !contour->GetInsideColor())
                contour = colourLayer->FindContainingContour(v.m_position + GR_Vector2d(kNudge, kNudge));
            if (contour && contour->GetInsideColor())
                v.m_color = contour->GetInsideColor()->GetColorID();
        }
    }
    // In mode 3 a walk passes a recorded junction if trimming left a single way on. GetNextEdge
    // still stops it where two or more continuations remain.
    const bool stopAtJunctions = m_chainMode != 3;
    const auto isJunction = [this](int32_t v) { return m_junctionVertices.count(v) != 0; };
    std::vector<std::pair<size_t, CM_ColorId_t>> pieces;
    while (!m_edges.empty()) {
        const Edge start = *m_edges.begin();
        std::vector<int32_t> chain {start.first, start.second};
        std::vector<Edge> used {start};
        bool closed = false;
        // Each step takes an edge, so a walk ends within the edge count.
        const size_t limit = m_edges.size();
        Edge edge = start;
        while (used.size() < limit && !(stopAtJunctions && isJunction(edge.second))) {
            Edge next;
            if (!GetNextEdge(edge, next) || next == edge)
                break;
            // Back at the start, the chain already ends with its first vertex. Edges 0-1, 1-2 and
            // 2-0 give the chain 0 1 2 0, which closes the line without another point.
            if (next == start) {
                closed = true;
                break;
            }
            used.push_back(next);
            chain.push_back(next.second);
            edge = next;
        }
        if (!closed) {
            std::vector<int32_t> before;
            // The second walk starts from the same edge turned round, to pick up what lies before
            // its first vertex.
            edge = {start.second, start.first};
            while (used.size() < limit && !(stopAtJunctions && isJunction(edge.second))) {
                Edge next;
                if (!GetNextEdge(edge, next) || next == edge || next == Edge {start.first, start.second})
                    break;
                used.push_back(next);
                before.push_back(next.second);
                edge = next;
            }
            // The vertices were gathered walking away from the start, so they go in reversed: a
            // chain 4 5 6 with 3, 2 gathered becomes 2 3 4 5 6.
            chain.insert(chain.begin(), before.rbegin(), before.rend());
        }
        for (const Edge& e : used)
            RemoveEdge(e);

        if (colourLayer) {
            // Fills gaps along the chain: a vertex without colour takes the one before it, and
            // leading ones take the first colour found, or the style's. With -1 as no colour, -1,
            // 3, -1, 5 becomes 3, 3, 3, 5. The colours are stored in the vertices, so later chains
            // through a shared junction see them.
            CM_ColorId_t first = style.GetColorID();
            for (int32_t v : chain)
                if (m_vertices[static_cast<size_t>(v)].m_color != none) {
                    first = m_vertices[static_cast<size_t>(v)].m_color;
                    break;
                }
            CM_ColorId_t previous = first;
            for (int32_t v : chain) {
                CM_ColorId_t& colour = m_vertices[static_cast<size_t>(v)].m_color;
                if (colour == none)
                    colour = previous;
                previous = colour;
            }
        }
        if (chain.size() >= 2) {
            SplitPathAtColorBreaks(chain, pieces, style);
            for (size_t k = 0; k < pieces.size(); ++k) {
                // Pieces share the point where the colour changes, so the
                // line has no gap there.
                const size_t from = pieces[k].first;
                const size_t to = k + 1 < pieces.size() ? pieces[k + 1].first : chain.size() - 1;
                GR_BezierPath2d polyline;
                for (size_t i = from; i <= to; ++i)
                    polyline.Append(m_vertices[static_cast<size_t>(chain[i])].m_position, true);
                if (polyline.GetNumPoints() < 2)
                    continue;
                GR_StrokeData data;
                data.m_path = m_chainMode == 3 ? Fitted(polyline) : polyline;
                data.m_lineStyle = style;
                data.m_lineStyle.SetColorID(pieces[k].second);
                access.Insert(data, outputLayer);
            }
        }
        if (m_recordTriangles) {
            Tag3NeighbourTriangleIfNecessary(chain.front());
            Tag3NeighbourTriangleIfNecessary(chain.back());
        }
    }
}

// Records that `a` must be inserted before `b`. Both nodes are updated together because
// FindSinkingNode follows the links from either side when it takes a node out.
void GR_CenterLineExtractor::ConnectNodes(
    ConstraintGraphNode& a, GR_VectorStroke* aStroke, ConstraintGraphNode& b, GR_VectorStroke* bStroke)
{
    a.m_successors.insert(bStroke);
    b.m_predecessors.insert(aStroke);
}

// Takes the next stroke to insert out of the graph: one with no predecessor left, or else the one
// with the fewest, the first met winning a tie. Unlinking it can free its successors for later
// calls. Null means that the graph is empty, which ends the caller's loop.
GR_VectorStroke* GR_CenterLineExtractor::FindSinkingNode()
{
    auto best = m_constraintGraph.end();
    for (auto it = m_constraintGraph.begin(); it != m_constraintGraph.end(); ++it) {
        if (it->second.m_predecessors.empty()) {
            best = it;
            break;
        }
        if (best == m_constraintGraph.end() || it->second.m_predecessors.size() < best->second.m_predecessors.size())
            best = it;
    }
    if (best == m_constraintGraph.end())
        return nullptr;
    GR_VectorStroke* stroke = best->first;
    // A cycle is broken at the node with the fewest links into it.
    for (GR_VectorStroke* p : best->second.m_predecessors) {
        auto found = m_constraintGraph.find(p);
        if (found != m_constraintGraph.end())
            found->second.m_successors.erase(stroke);
    }
    for (GR_VectorStroke* s : best->second.m_successors) {
        auto found = m_constraintGraph.find(s);
        if (found != m_constraintGraph.end())
            found->second.m_predecessors.erase(stroke);
    }
    m_constraintGraph.erase(best);
    return stroke;
}

// Recolours the plain centre lines by the face they lie in and moves them to a new layer in
// stacking order. It closes and reopens the caller's batch twice, so a batch is open both on entry
// and on return.
GR_Layer* GR_CenterLineExtractor::ColourPass(
    const GR_Layer* colourLayer, GR_Layer* outputLayer, const GR_LineStyle& style, GR_DrawingAccess& access)
{
    // Read before the batch is closed, so that the reopened ones use the same fill type.
    const GR_DrawingAccess::FillType fill = access.GetFillType();
    // The colours are taken before the batch that cuts the centre lines: the
    // cutters share their paths with the colour layer's strokes, so that
    // batch cuts and recolours the colour layer too.
    const std::vector<ColourRegion> regions = SnapshotColours(*colourLayer);
    // Invisible cutters without side colours: the end of the batch cuts the
    // centre lines at the colour boundaries and then drops the cutters.
    for (const GR_VectorStroke* boundary : *colourLayer) {
        GR_StrokeData data;
        data.m_path = boundary->GetPath();
        data.m_lineStyle = GR_LineStyle(GR_LineStyle::kType1, CM_ColorId_t(0), 1.0f);
        access.Insert(data, outputLayer);
    }
    GR_DrawingAccess::GR_LayerListener listener(*outputLayer);
    access.AddListener(&listener);
    access.EndOperations(true);
    access.BeginOperations(fill);
    m_constraintGraph.clear();

    // Asked of the listener instead of reusing outputLayer, because ending the batch can change
    // which layer holds the strokes. Null skips the recolouring.
    GR_Layer* output = listener.GetLayer();
    if (output) {
        // A copy of the list, so that changing strokes through `access` cannot disturb the loops
        // over it.
        const std::vector<GR_VectorStroke*> strokes(output->begin(), output->end());
        for (GR_VectorStroke* stroke : strokes) {
            const GR_BezierPath2d& path = stroke->GetPath();
            // The path parameter runs from 0 to the number of on-curve points less one: 5 points
            // give 2.0, the third point, and 2 points give 0.5. The middle is sampled because a
            // cut piece's ends lie on colour boundaries, where the face would be ambiguous.
            const double middle = (static_cast<double>(path.GetNumPointsOnCurve()) - 1.0) / 2.0;
            const CM_ColorId_t colour = ColourAt(regions, path.Evaluate(middle));
            GR_LineStyle restyled = style;
            // A piece outside the coloured regions keeps its own colour, but takes line type
            // kType2 and width 1 in place of the given style.
            if (colour != CM_ColorId_t(-1))
                restyled.SetColorID(colour);
            else
                restyled = GR_LineStyle(GR_LineStyle::kType2, stroke->GetLineStyle().GetColorID(), 1.0f);
            access.SetLineStyle(stroke, restyled);
            // Makes a node without links, so strokes that get no ordering are still moved. Later
            // steps test for membership with count() before they link anything.
            m_constraintGraph[stroke];
        }
        // A short piece between a junction and a single continuation takes
        // the continuation's colour and goes under the junction's branches.
        for (GR_VectorStroke* stroke : strokes) {
            const double thickness = stroke->GetLineStyle().GetThickness();
            // With a thickness of 3, pieces shorter than 6 qualify.
            if (!(2.0 * thickness > stroke->GetPath().GetPolygonLength()))
                continue;
            // Either end may be the junction, so both ways round are tried. The junction needs
            // more than two strokes and the other end exactly two, which leaves one possible
            // continuation.
            for (const auto& ends : {std::pair {GR_StrokeAccess::Tail, GR_StrokeAccess::Head},
                     std::pair {GR_StrokeAccess::Head, GR_StrokeAccess::Tail}}) {
                const GR_StrokeAccess junction(stroke, ends.first);
                const GR_StrokeAccess single(stroke, ends.second);
                if (junction.GetJointDegree() <= 2 || single.GetJointDegree() != 2)
                    continue;
                GR_VectorStroke* continuing = single.GetRightTurn().GetStroke();
                if (!continuing || continuing == stroke || !m_constraintGraph.count(continuing))
                    break;
                GR_LineStyle recoloured = stroke->GetLineStyle();
                recoloured.SetColorID(continuing->GetLineStyle().GetColorID());
                access.SetLineStyle(stroke, recoloured);
                for (GR_VectorStroke* branch :
                    {junction.GetRightTurn().GetStroke(), junction.GetLeftTurn().GetStroke()}) {
                    if (!branch || branch == stroke || branch == continuing || !m_constraintGraph.count(branch))
                        continue;
                    // Both the short piece and its continuation are put before the branches;
                    // linking just one could leave the other on top of them.
                    ConnectNodes(m_constraintGraph[stroke], stroke, m_constraintGraph[branch], branch);
                    ConnectNodes(m_constraintGraph[continuing], continuing, m_constraintGraph[branch], branch);
                }
                break;
            }
        }
        GR_Layer* ordered = access.CreateLayerAbove(GR_Layer::kDefault, nullptr);
        while (GR_VectorStroke* stroke = FindSinkingNode()) {
            GR_StrokeData data;
            stroke->GetStrokeData(data);
            // Fitting waits until here because the strokes had to be cut at the colour boundaries
            // first.
            if (m_chainMode >= 2) {
                GR_StrokeData fitted;
                stroke->CopyAttributes(fitted);
                fitted.m_path = Fitted(data.m_path);
                data = fitted;
            }
            access.Insert(data, ordered);
            // Erased after its data has been copied and inserted, since the stroke is the source
            // of both.
            access.Erase(stroke);
        }
    }
    access.EndOperations(true);
    access.BeginOperations(fill);
    // The listener is a local object, so it must be taken off before the function returns. It
    // stays on through the second batch end to report the layer to return.
    access.RemoveListener(&listener);
    return listener.GetLayer();
}

// The command ---------------------------------------------------------------------

void GR_CenterLineExtractor::ExtractCenterLine(const GR_Layer* colourLayer, const GR_Layer* shapeLayer,
    GR_Layer* outputLayer, GR_LineStyle& style, GR_DrawingAccess& access, double tolerance, int mode,
    GR_Layer* recordLayer)
{
    m_fittingTolerance = tolerance;
    m_chainMode = mode;
    if (recordLayer && colourLayer)
        for (const GR_VectorStroke* stroke : *colourLayer)
            access.Copy(stroke, recordLayer);
    m_recordTriangles = recordLayer != nullptr;
    m_keptTriangleOutlines.clear();
    if (!shapeLayer)
        return;

    const unsigned contourCount = shapeLayer->GetNumContours();
    MeshInput mesh;
    GR_ConstrainedDelaunay::Input input;
    GR_ConstrainedDelaunay::Output output;
    // Bounded by the count at the start and by the current one: contours added during the run are
    // not visited, and an index past a shrunken list is not asked for.
    for (unsigned i = 0; i < contourCount && i < shapeLayer->GetNumContours(); ++i) {
        const GR_Contour* contour = shapeLayer->GetContourByNdx(i);
        if (!contour || contour->IsOutlineContour() || !contour->GetInsideColor())
            continue;
        // Made on the first painted face, so a shape without any leaves no empty layer. It also
        // makes a new layer when ColourPass returned null for the previous face.
        if (!outputLayer)
            outputLayer = access.CreateLayerAbove(GR_Layer::kCenterLine, nullptr);
        if (!outputLayer)
            return;
        InitMaps();
        // A face that gives no usable mesh is skipped and the others still get their lines; the
        // same holds when the triangulation fails.
        if (!BuildMeshInput(*shapeLayer, *contour, mesh))
            continue;
        input.m_points = std::move(mesh.m_points);
        input.m_segments = std::move(mesh.m_segments);
        input.m_holes = std::move(mesh.m_holes);
        if (!GR_ConstrainedDelaunay::Triangulate(input, output))
            continue;
        BuildGraph(output.m_points, output.m_triangles, output.m_neighbours);
        HairRemoval();
        // Half the average width: 8 gives a thickness of 4, and the lower limit of 1 gives 0.5.
        // `style` is the caller's object, so it keeps the value of the last face measured.
        if (m_useMeasuredWidth)
            style.SetThickness(static_cast<float>(0.5 * m_averageWidth));
        // Mode 1 makes FillLayerWithStrokes stop at junctions and insert unfitted polylines. The
        // caller's mode is put back before ColourPass, which reads it to decide on fitting.
        m_chainMode = 1;
        FillLayerWithStrokes(nullptr, outputLayer, style, access);
        m_chainMode = mode;
        if (colourLayer)
            outputLayer = ColourPass(colourLayer, outputLayer, style, access);
        if (m_recordTriangles && recordLayer) {
            GR_StrokeData data;
            data.m_lineStyle = style;
            data.m_lineStyle.SetLineType(GR_LineStyle::kType2);
            for (const auto& [centre, outline] : m_keptTriangleOutlines) {
                data.m_path = outline;
                access.Insert(data, recordLayer);
            }
            // Emptied once written, so that the next face does not insert these outlines again.
            m_keptTriangleOutlines.clear();
        }
    }
    m_chainMode = mode;
}
