/*
 * Feeds rings of points to the triangulator, runs it, and measures the triangles against the
 * region of non-zero winding. Expected areas are worked out by hand or taken from the GLU
 * tessellator, and they are compared on snapped coordinates because points are stored on a grid.
 * Other tests check the point collection on its own: its sweep order, its links, the points it
 * refuses and its growth. A helper struct runs single internal steps to reach a half-built state
 * and to compare the two crossing searches. Random tests use fixed seeds, so an iteration number
 * in a failure message points to one input.
 */
#include <gtest/gtest.h>

#include <QLoggingCategory>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "GR_TriangulationOracle.h"
#include "GR_ZVTriangulation.h"

using namespace GR_TriangulationOracle;

namespace {

// Gives the four corners without repeating the first, unlike a closed path; the ring is closed
// when it is fed. Reversing the corners turns the winding from +1 to -1, which is how the cases
// make holes.
std::vector<GR_Point2d> Square(double x0, double y0, double side, bool counterClockwise = true)
{
    std::vector<GR_Point2d> r = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    if (!counterClockwise)
        std::reverse(r.begin(), r.end());
    return r;
}

// Two triangles overlap when no edge of either separates them; triangles of
// no area overlap nothing.
bool Separates(const GR_Point2d* a, const GR_Point2d* b)
{
    // Twice the signed area of a. Its sign tells on which side of each edge the inside lies, so
    // the test works for either orientation.
    const double o = (a[1] - a[0]).Cross(a[2] - a[0]);
    if (o == 0.0)
        return true;
    for (int i = 0; i < 3; ++i) {
        const GR_Point2d& p = a[i];
        const GR_Point2d& q = a[(i + 1) % 3];
        bool allOutside = true;
        for (int j = 0; j < 3; ++j) {
            const double s = (q - p).Cross(b[j] - p);
            // A corner exactly on the edge's line counts as outside, so triangles that share just
            // an edge or a corner do not overlap. For a = (0, 0), (1, 0), (0, 1), o is 1; a
            // triangle below the x axis gives s <= 0 for the first edge and is separated.
            allOutside = allOutside && (o > 0 ? s <= 0 : s >= 0);
        }
        if (allOutside)
            return true;
    }
    return false;
}

// Compares each pair of triangles once, so the cost grows with the square of their number; that
// suits the small rings used here.
int CountOverlaps(const GR_ZVTriangulation& t)
{
    const auto& tris = t.GetTriangles();
    const GR_TriangulationPointCollection& c = t.GetPointCollection();
    int overlaps = 0;
    for (size_t i = 0; i < tris.size(); ++i) {
        for (size_t j = i + 1; j < tris.size(); ++j) {
            GR_Point2d a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = c.GetPosition(tris[i].m_points[k]);
                b[k] = c.GetPosition(tris[j].m_points[k]);
            }
            // Separates tries just the edges of its first argument. The separating edge may belong
            // to either triangle, so both orders must fail before the pair counts as an overlap.
            if (!Separates(a, b) && !Separates(b, a))
                ++overlaps;
        }
    }
    return overlaps;
}

// One input with its expected result. The degenerate cases use the same type but read just the
// name and the rings.
struct Case
{
    const char* name;
    Rings rings;
    // In the coverage test, zero means that no area was worked out by hand and GLU's is used
    // instead.
    double area;
    // Points the triangulator is expected to insert. A plain crossing adds two, one for each edge,
    // so the pentagram's five crossings add ten.
    int added;
};

} // namespace

// The region's own cases: every one must cover exactly its non-zero-winding
// area with triangles that do not overlap.
TEST(ZVTriangulation, CoversTheNonZeroWindingRegion)
{
    // Winding numbers add up where rings overlap. A hole of opposite orientation gives 1 - 1 = 0
    // and leaves 100 - 36 = 64, while one of the same orientation gives 2, still non-zero, and the
    // full 100 stays covered. In the case of three nested rings the innermost square has 1 + 1 - 1
    // = 1 and is covered as well.
    const Case cases[] = {
        {"square with a hole of opposite orientation", {Square(0, 0, 10), Square(2, 2, 6, false)}, 100 - 36, 0},
        {"square with a hole of the same orientation", {Square(0, 0, 10), Square(2, 2, 6)}, 100, 0},
        {"figure eight", {{{0, 0}, {4, 4}, {4, 0}, {0, 4}}}, 8, 2},
        {"contours touching at one vertex", {Square(0, 0, 2), Square(2, 2, 2)}, 8, 0},
        {"contours touching at one vertex, opposite orientations", {Square(0, 0, 2), Square(2, 2, 2, false)}, 8, 0},
        {"spike going out and straight back", {{{0, 0}, {4, 0}, {4, 2}, {7, 2}, {4, 2}, {4, 4}, {0, 4}}}, 16, 0},
        {"spike pointing down", {{{0, 4}, {0, 0}, {2, 0}, {2, 2}, {3, -3}, {2, 2}, {4, 2}, {4, 4}}}, 12, 0},
        {"collinear overlapping edges", {Square(0, 0, 4), {{4, 1}, {6, 1}, {6, 3}, {4, 3}}}, 20, 2},
        {"shared edge of opposite direction", {Square(0, 0, 2), Square(2, 0, 2)}, 8, 0},
        {"winding two inside a winding one ring", {Square(0, 0, 10), Square(1, 1, 8), Square(3, 3, 4, false)}, 100, 0},
        {"a hole that cancels a doubled ring", {Square(0, 0, 4), Square(0, 0, 4), Square(1, 1, 2, false)}, 16, 0},
        {"star pentagram", {{{0, 10}, {6, -8}, {-9.5, 3}, {9.5, 3}, {-6, -8}}}, 0, 10},
        {"ring that meets itself at a vertex", {{{0, 0}, {4, 0}, {2, 2}, {4, 4}, {0, 4}, {2, 2}}}, 8, 0},
    };
    // One triangulator runs through all the cases, so state left over from one would show up in
    // the next.
    GR_ZVTriangulation t;
    for (const Case& c : cases) {
        Feed(t, c.rings);
        t.Triangulate();
        const Rings snapped = Snapped(c.rings);
        const Coverage got = Measure(t, snapped);
        // Where crossings are snapped, the area moves by up to half a grid
        // step along each edge through them.
        const double expected = c.area > 0 ? c.area : GluNonZeroArea(snapped);
        // Without added points the area must match to rounding. Each added point allows 20 grid
        // steps more, so the figure eight with its two gets 40.
        const double tolerance = 1e-9 + c.added * 20 * GR_Constants::GridStep;
        EXPECT_TRUE(got.indicesValid) << c.name;
        EXPECT_NEAR(got.area, expected, tolerance) << c.name;
        EXPECT_EQ(got.outside, 0.0) << c.name;
        EXPECT_EQ(CountOverlaps(t), 0) << c.name;
        EXPECT_EQ(t.GetAddedPointCount(), c.added) << c.name;
    }
}

TEST(ZVTriangulation, TriangleIsAlwaysZeroOneTwo)
{
    GR_ZVTriangulation t;
    for (const bool ccw : {true, false}) {
        // With three points the indices must come out as 0, 1, 2 for either orientation: the
        // triangle follows the input order and is not turned to a fixed winding.
        Rings rings = {{{0, 0}, {5, 1}, {2, 4}}};
        if (!ccw)
            std::reverse(rings[0].begin(), rings[0].end());
        Feed(t, rings);
        t.Triangulate();
        ASSERT_EQ(t.GetTriangles().size(), 1u);
        const GR_ZVTriangulation::Triangle& tri = t.GetTriangles()[0];
        EXPECT_EQ(tri.m_points[0], 0);
        EXPECT_EQ(tri.m_points[1], 1);
        EXPECT_EQ(tri.m_points[2], 2);
    }
}

TEST(ZVTriangulation, FigureEightGainsOneCrossingInBothRings)
{
    GR_ZVTriangulation t;
    Feed(t, {{{0, 0}, {4, 4}, {4, 0}, {0, 4}}});
    t.Triangulate();
    const GR_TriangulationPointCollection& c = t.GetPointCollection();
    ASSERT_EQ(t.GetAddedPointCount(), 2);
    // The input holds points 0 to 3, so the two inserted ones are 4 and 5.
    ASSERT_EQ(c.GetNumPoints(), 6);
    // The crossing enters both crossing edges, once for each, at one
    // position: the two points form one coincident vertex.
    for (const int32_t i : {4, 5}) {
        EXPECT_EQ(c.GetPosition(i), GR_Point2d(2, 2));
        EXPECT_TRUE(c.GetPoint(i).m_coincident);
    }
    const std::pair<int32_t, int32_t> splitEdges[] = {{0, 1}, {2, 3}};
    for (const auto& [from, to] : splitEdges) {
        // Which new point lands on which edge is left open. What matters is that each crossing
        // edge is relinked through one of them in both directions, as 0 to mid to 1 and 2 to mid
        // to 3.
        const int32_t mid = c.GetPoint(from).m_next;
        EXPECT_TRUE(mid == 4 || mid == 5) << from;
        EXPECT_EQ(c.GetPoint(mid).m_next, to) << from;
        EXPECT_EQ(c.GetPoint(to).m_previous, mid) << from;
    }
    // One pass more than input without crossings needs, as the next test shows.
    EXPECT_EQ(t.GetResolvingPasses(), 2);
    // Both lobes, each a triangle of area 4.
    EXPECT_NEAR(Measure(t, Snapped({{{0, 0}, {4, 4}, {4, 0}, {0, 4}}})).area, 8.0, 1e-12);
}

TEST(ZVTriangulation, NoCrossingNeedsOnePassAndAddsNothing)
{
    GR_ZVTriangulation t;
    Feed(t, {Square(0, 0, 10), Square(2, 2, 3, false), Square(6, 6, 2, false)});
    t.Triangulate();
    EXPECT_EQ(t.GetResolvingPasses(), 1);
    EXPECT_EQ(t.GetAddedPointCount(), 0);
    EXPECT_EQ(t.GetPointCollection().GetNumPoints(), 12);
}

TEST(ZVTriangulation, OverlappingCollinearEdgesGainTheInnerEnds)
{
    GR_ZVTriangulation t;
    // The second ring's left edge, from (4, 3) to (4, 1), lies within the square's right edge,
    // from (4, 0) to (4, 4). The longer edge alone is cut, at the two ends of the shorter one,
    // which gives two new points rather than four.
    Feed(t, {Square(0, 0, 4), {{4, 1}, {6, 1}, {6, 3}, {4, 3}}});
    t.Triangulate();
    const GR_TriangulationPointCollection& c = t.GetPointCollection();
    ASSERT_EQ(t.GetAddedPointCount(), 2);
    const GR_Point2d expected[] = {{4, 1}, {4, 3}};
    for (int k = 0; k < 2; ++k) {
        // New points are appended, so the last two indices are the inserted ones. Their order is
        // left open, which is why either position is accepted.
        const int32_t i = c.GetNumPoints() - 2 + k;
        EXPECT_TRUE(c.GetPosition(i) == expected[0] || c.GetPosition(i) == expected[1]) << i;
        EXPECT_TRUE(c.GetPoint(i).m_coincident) << i;
    }
}

TEST(ZVTriangulation, DegenerateInputGivesNoTriangles)
{
    // The small offsets in the snapping case fall below the grid, so all its points land on one
    // place. The last ring goes out along two edges and back along the same two, enclosing
    // nothing.
    const Case cases[] = {
        {"no points", {}, 0, 0},
        {"two points", {{{0, 0}, {1, 1}}}, 0, 0},
        {"collinear ring", {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}}, 0, 0},
        {"all points at one place", {{{1, 1}, {1, 1}, {1, 1}, {1, 1}}}, 0, 0},
        {"points that snap together", {{{0, 0}, {0.0001, 0}, {0, 0.0001}, {0.0002, 0.0002}}}, 0, 0},
        {"a ring retracing itself", {{{0, 0}, {4, 0}, {4, 4}, {4, 0}}}, 0, 0},
    };
    GR_ZVTriangulation t;
    for (const Case& c : cases) {
        Feed(t, c.rings);
        t.Triangulate();
        EXPECT_NEAR(Measure(t, Snapped(c.rings)).area, 0.0, 1e-12) << c.name;
    }
}

TEST(ZVTriangulation, OpenOrBadlyLinkedInputNeverFails)
{
    GR_ZVTriangulation t;
    // This is the triangulator's own collection, so adding points to it directly takes the place
    // of Feed and allows links that Feed would not leave behind.
    GR_TriangulationPointCollection& c = t.GetPointCollection();
    // Paths never closed, and a path that closes onto a point of another.
    const GR_Point2d points[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, -1}, {2, 5}, {-1, 2}};
    c.Clear();
    for (const GR_Point2d& p : points) {
        GR_TriangulationPoint tp(p);
        c.AddPoint(tp);
    }
    c.BeginPath();
    GR_TriangulationPoint extra(1, 1);
    c.AddPoint(extra);
    t.Triangulate();
    // Such input has no defined region to measure. The test asks that the run ends and that every
    // index names a stored point.
    for (const auto& tri : t.GetTriangles())
        for (const int32_t i : tri.m_points)
            EXPECT_TRUE(i >= 0 && i < c.GetNumPoints());
}

TEST(ZVTriangulation, CallbackHearsEveryMonotonePolygon)
{
    // The triangulator writes each polygon's corners into the buffer from GetOutline and then
    // calls OutlineFilled. The size has to be noted in that call, since the one buffer serves
    // every polygon.
    struct Recorder : GR_ZVTriangulation::TriangulationCallback
    {
        std::vector<GR_Point2d> outline;
        std::vector<size_t> sizes;
        std::vector<GR_Point2d>& GetOutline() override { return outline; }
        void OutlineFilled() override { sizes.push_back(outline.size()); }
    } recorder;
    GR_ZVTriangulation t(&recorder);
    // A "U": one start vertex on each arm, the bottom merges them.
    Feed(t, {{{0, 0}, {6, 0}, {6, 6}, {4, 6}, {4, 2}, {2, 2}, {2, 6}, {0, 6}}});
    t.Triangulate();
    // A polygon with n corners is cut into n - 2 triangles, so the sum over all reported outlines
    // must equal the triangle count. Outlines of 4 and 6 corners, for example, would account for 2
    // + 4 = 6 triangles.
    size_t total = 0;
    for (const size_t s : recorder.sizes)
        total += s - 2;
    EXPECT_GE(recorder.sizes.size(), 2u);
    EXPECT_EQ(total, t.GetTriangles().size());
}

TEST(TriangulationPointCollection, KeepsSweepOrderAndFlagsSnappedTwins)
{
    GR_TriangulationPointCollection c;
    const GR_Point2d input[] = {{3, 1}, {1, -2}, {0, 5}, {2, 5}, {1.0001, -2.0001}, {7, 3}, {-4, 3}};
    c.BeginPath();
    for (const GR_Point2d& p : input) {
        GR_TriangulationPoint tp(p);
        c.AddPoint(tp);
    }
    c.EndPath();
    ASSERT_EQ(c.GetNumPoints(), 7);
    std::vector<int32_t> order;
    // A negative index ends the chain, which runs from the highest point down through m_below.
    for (int32_t v = c.GetHighest(); v >= 0; v = c.GetPoint(v).m_below)
        order.push_back(v);
    // The order is by falling y, then by rising x at equal y: (0, 5), (2, 5), (-4, 3), (7, 3), (3,
    // 1). Of the two twins at (1, -2) the later one, point 4, comes before point 1.
    EXPECT_EQ(order, (std::vector<int32_t> {2, 3, 6, 5, 0, 4, 1}));
    for (size_t k = 1; k < order.size(); ++k)
        EXPECT_EQ(c.GetPoint(order[k]).m_above, order[k - 1]);
    EXPECT_EQ(c.GetLowest(), order.back());
    // 1.0001 and -2.0001 snap onto 1 and -2.
    EXPECT_TRUE(c.GetPoint(1).m_coincident);
    EXPECT_TRUE(c.GetPoint(4).m_coincident);
    EXPECT_EQ(std::count_if(c.GetPoints().begin(), c.GetPoints().end(),
                  [](const GR_TriangulationPoint& p) { return p.m_coincident; }),
        2);
    // EndPath closes the ring by linking the last point, 6, to the first, 0, in both directions.
    EXPECT_EQ(c.GetPoint(6).m_next, 0);
    EXPECT_EQ(c.GetPoint(0).m_previous, 6);
}

TEST(TriangulationPointCollection, RepeatsAndNonFiniteValuesAreNotStored)
{
    GR_TriangulationPointCollection c;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The steps depend on one another, since each is judged against the points stored before it. A
    // repeat is kept as the second point of a path or across a path start, but not as the third
    // point; 1.0001 counts as a repeat because it snaps to 1.
    struct Step
    {
        const char* name;
        GR_Point2d p;
        bool newPath;
        bool stored;
    } steps[] = {
        {"first point", {1, 1}, true, true},
        {"second point repeating the first", {1, 1}, false, true},
        {"third point repeating the second", {1.0001, 1}, false, false},
        {"a different point", {2, 1}, false, true},
        {"not a number", {nan, 0}, false, false},
        {"infinity", {0, -inf}, false, false},
        {"repeat across a path start", {2, 1}, true, true},
    };
    for (const Step& s : steps) {
        if (s.newPath)
            c.BeginPath();
        const int32_t before = c.GetNumPoints();
        GR_TriangulationPoint tp(s.p);
        const int32_t index = c.AddPoint(tp);
        // For a stored point the returned index is that of the last point. For a refused one it
        // must be something else, so that a caller can tell the two apart.
        EXPECT_EQ(c.GetNumPoints() == index + 1, s.stored) << s.name;
        EXPECT_EQ(c.GetNumPoints(), before + (s.stored ? 1 : 0)) << s.name;
    }
}

TEST(TriangulationPointCollection, CapacityStartsAt4096DoublesAndSurvivesClear)
{
    GR_TriangulationPointCollection c;
    EXPECT_EQ(c.GetCapacity(), 4096u);
    c.BeginPath();
    // One point more than the first capacity forces exactly one doubling, from 4096 to 8192.
    for (int i = 0; i < 4097; ++i) {
        // The x values all differ, so no point is dropped as a repeat. The y values jump about
        // between 0 and 100, so points do not arrive in sweep order.
        GR_TriangulationPoint tp(i, (i * 7919) % 101);
        c.AddPoint(tp);
    }
    EXPECT_EQ(c.GetCapacity(), 8192u);
    c.Clear();
    EXPECT_EQ(c.GetNumPoints(), 0);
    EXPECT_EQ(c.GetCapacity(), 8192u);
    // An empty collection reports -1, the same value that ends a walk over the points.
    EXPECT_EQ(c.GetHighest(), -1);
}

// Runs single steps of the triangulator and reads its internal lists, for states that a whole
// Triangulate call passes through without showing.
struct GR_ZVTriangulationTestAccess
{
    // The left peak of an "M" starts a polygon; the right peak's polygon is
    // left out, so the valley leaves the left one waiting without a partner.
    // A split below must then go on with the left part alone.
    static void SplitOfAPartnerlessWaitingPolygon()
    {
        GR_ZVTriangulation t;
        // Points 0 to 4 form the "M", with the left peak at 4, the right peak at 2 and the valley
        // at 3. Points 5 to 7 are a small triangular hole below the valley, with its top at 5.
        Feed(t, {{{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}, {{2, 1}, {2.5, 0.5}, {1.5, 0.5}}});
        // The lists need a slot for each of the eight points before any vertex is handled, because
        // the steps are called here without Triangulate around them.
        for (std::vector<GR_ZVTriangulation::MonotonePolygon*>& heads : t.m_filed)
            heads.assign(8, nullptr);
        // Just the left peak and the valley are handled, in sweep order from top to bottom. Point
        // 2 is skipped, which leaves the polygon without a partner.
        t.HandleSplitOrStartVertex(4, 0, 3, +1);
        t.HandleMergeOrEndVertex(3);
        ASSERT_EQ(t.m_activePolygons.size(), 1u);
        ASSERT_EQ(t.FindWaiting(3), nullptr);
        int32_t rank = -1;
        EXPECT_EQ(t.FindEdgeDirectlyLeftOf(5, rank), nullptr);
        GR_ZVTriangulation::MonotonePolygon* waiting = t.m_activePolygons[0];
        // A null result means that no second polygon was made. The waiting one stays the only
        // active polygon and takes the hole's left edge, down to point 7, as its right side.
        EXPECT_EQ(t.SplitPolygon(waiting, 5, 0, 7, 6), nullptr);
        EXPECT_EQ(t.m_activePolygons.size(), 1u);
        EXPECT_EQ(t.FindPolygonWithRightSide(7), waiting);
        // The triangulator recovers fully on its next run.
        t.Triangulate();
        // The "M" is a square of 16 less a notch of 4, which leaves 12; the hole has base 1 and
        // height 0.5, so it takes away 0.25.
        EXPECT_NEAR(
            Measure(t, Snapped({{{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}}, {{2, 1}, {2.5, 0.5}, {1.5, 0.5}}})).area,
            12 - 0.25, 1e-12);
    }

    // The crossings of the rings as the short list finds them, then as the
    // buckets do.
    static std::pair<std::vector<GR_ZVTriangulation::Intersection>, std::vector<GR_ZVTriangulation::Intersection>>
    CrossingsBothWays(const Rings& rings)
    {
        GR_ZVTriangulation t;
        Feed(t, rings);
        t.FindCrossingsAmongFew();
        // Copied before the second search, because both searches leave their result in the same
        // member.
        std::vector<GR_ZVTriangulation::Intersection> few = t.m_intersections;
        t.FindCrossingsInBuckets();
        return {few, t.m_intersections};
    }
};

TEST(ZVTriangulation, SplitOfAWaitingPolygonWithoutPartnerIsSkipped)
{
    GR_ZVTriangulationTestAccess::SplitOfAPartnerlessWaitingPolygon();
}

namespace {

// Kind 0 gives one star-shaped ring; kinds 1 and 2 give one to four rings with corners anywhere or
// on a coarse lattice. The rings depend on the generator's state, so an extra draw changes all
// later ones.
Rings RandomRings(std::mt19937& rng, int kind)
{
    std::uniform_real_distribution<double> world(0, 100);
    // Thirteen steps of 0.5 each way make 169 places, few enough for points to coincide and edges
    // to overlap often.
    std::uniform_int_distribution<int> lattice(0, 12);
    std::uniform_int_distribution<int> rings(1, 4);
    std::uniform_int_distribution<int> corners(3, 25);
    Rings r;
    if (kind == 0) {
        // Star-shaped and simple, either orientation.
        const int n = corners(rng);
        std::vector<GR_Point2d> ring;
        for (int i = 0; i < n; ++i) {
            // The angles rise evenly round the centre, so the ring cannot cross itself whatever
            // the radii. These lie between 10 and 50, which keeps the ring within 0 to 100.
            const double a = 2 * M_PI * i / n;
            const double radius = 10 + world(rng) * 0.4;
            ring.push_back({50 + radius * std::cos(a), 50 + radius * std::sin(a)});
        }
        if (rng() % 2)
            std::reverse(ring.begin(), ring.end());
        r.push_back(ring);
        return r;
    }
    const int count = rings(rng);
    for (int j = 0; j < count; ++j) {
        const int n = corners(rng);
        std::vector<GR_Point2d> ring;
        for (int i = 0; i < n; ++i) {
            if (kind == 1)
                ring.push_back({world(rng), world(rng)});
            else
                ring.push_back({lattice(rng) * 0.5, lattice(rng) * 0.5});
        }
        r.push_back(ring);
    }
    return r;
}

} // namespace

// Star-shaped, randomly self-crossing and lattice rings (many coincident
// points and collinear overlaps) against the GLU tessellator's area.
TEST(ZVTriangulation, MatchesTheGluAreaOnRandomRings)
{
    // Filter rules hold for the whole process, so the category also stays silent in tests that run
    // after this one.
    QLoggingCategory::setFilterRules(QStringLiteral("pellar.triangulation=false"));
    std::mt19937 rng(20261214);
    GR_ZVTriangulation t;
    const char* kinds[] = {"star", "random", "lattice"};
    for (int iteration = 0; iteration < 1500; ++iteration) {
        const int kind = iteration % 3;
        const Rings rings = RandomRings(rng, kind);
        const Rings snapped = Snapped(rings);
        Feed(t, rings);
        // Inputs with at most three stored points are passed over. Their rings are already drawn
        // by now, so skipping does not shift the random sequence.
        if (t.GetPointCollection().GetNumPoints() <= 3)
            continue;
        t.Triangulate();
        const Coverage got = Measure(t, snapped);
        // The largest coordinate serves as a bound on edge length: moving a crossing by a fraction
        // of a grid step changes the area in proportion to the edges through it.
        double extent = 0;
        for (const auto& ring : snapped)
            for (const GR_Point2d& p : ring)
                extent = std::max({extent, std::abs(p.m_x), std::abs(p.m_y)});
        // Each crossing moves by at most half a grid step when snapped.
        const double tolerance = 1e-9 + t.GetAddedPointCount() * 2 * extent * GR_Constants::GridStep;
        const std::string label = std::string(kinds[kind]) + " #" + std::to_string(iteration);
        EXPECT_TRUE(got.indicesValid) << label;
        EXPECT_NEAR(got.area, GluNonZeroArea(snapped), tolerance) << label;
        EXPECT_LE(got.outside, tolerance) << label;
        EXPECT_LE(t.GetResolvingPasses(), GR_ZVTriangulation::MaxResolvingPasses) << label;
    }
}

// Small rings look for crossings in one short list, larger ones in buckets:
// on rings of either size, self-crossing or on a lattice (coincident points
// and collinear overlaps), both find the same crossings.
TEST(ZVTriangulation, ShortListAndBucketsFindTheSameCrossings)
{
    std::mt19937 rng(20261215);
    for (int iteration = 0; iteration < 300; ++iteration) {
        // Alternates between kinds 1 and 2. Stars are left out, since they have no crossings to
        // find.
        const int kind = 1 + iteration % 2;
        Rings rings = RandomRings(rng, kind);
        // Every third iteration is enlarged. Three is odd, so the enlarged inputs alternate
        // between both kinds too.
        if (iteration % 3 == 0) {
            // Beyond the short list's size.
            for (int more = 0; more < 3; ++more) {
                const Rings extra = RandomRings(rng, kind);
                rings.insert(rings.end(), extra.begin(), extra.end());
            }
        }
        const auto [few, buckets] = GR_ZVTriangulationTestAccess::CrossingsBothWays(rings);
        // Comparing vectors demands the same crossings in the same order, not merely the same set.
        EXPECT_TRUE(few == buckets) << "#" << iteration << ": " << few.size() << " against " << buckets.size();
    }
}

// Found by the fuzz target: the diagonal carries three edges in one
// direction, and GLU's tessellator fills about 495 units more than the
// region has. The area here is worked out by hand: the big triangle, plus
// the small loop wound the other way, less twice their overlap.
TEST(ZVTriangulation, CoversARingThatRunsAlongItselfWhereGluOverfills)
{
    const Rings rings = {{{250.9765625, 250.9765625}, {-251.046875, -0.1875}, {-250.984375, -250.984375}, {8, 8},
        {8, -94}, {-1.96875, -0.0078125}, {-0.0078125, -0.0078125}, {0, 0}}};
    GR_ZVTriangulation t;
    Feed(t, rings);
    t.Triangulate();
    const Coverage got = Measure(t, Snapped(rings));
    // The overlap is part of both areas, but its windings cancel to zero there, so it has to come
    // off twice: about 62960.80 + 500.55 - 3.48 = 63457.88.
    EXPECT_NEAR(got.area, 62960.80352783203 + 500.5548400878906 - 2 * 1.7378425603046876, 0.05);
    EXPECT_EQ(got.outside, 0.0);
    EXPECT_EQ(CountOverlaps(t), 0);
}

TEST(ZVTriangulation, SteadyStateReusesItsStorage)
{
    GR_ZVTriangulation t;
    const Rings rings = {Square(0, 0, 10), Square(2, 2, 2, false), Square(6, 6, 2, false), {{{1, 9}, {9, 1}, {9, 9}}}};
    Feed(t, rings);
    t.Triangulate();
    // Taken after the first run, when the storage has grown to what these rings need. A changed
    // capacity later would mean that the vector was allocated again.
    const size_t capacity = t.GetTriangles().capacity();
    const double area = Measure(t, Snapped(rings)).area;
    for (int i = 0; i < 3; ++i) {
        Feed(t, rings);
        t.Triangulate();
        EXPECT_EQ(t.GetTriangles().capacity(), capacity);
        // Exact equality is intended: the same input must take the same steps and give the same
        // triangles on every run.
        EXPECT_EQ(Measure(t, Snapped(rings)).area, area);
    }
}
