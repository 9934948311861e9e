/*
 * Runs GR_ConstrainedDelaunay::Triangulate on hand-made rings, on input it must refuse and on
 * random segment graphs. Each test fills an Input with points, index pairs for segments and
 * optional hole points, then reads the Output. Accepted input is judged by its point count and by
 * grtest::CheckTriangulation, whose empty string means no fault; the hand-made cases also compare
 * area and added vertices with worked values. Refused input must leave no points or triangles
 * behind.
 */
#include "GR_ConstrainedDelaunay.h"

#include "GR_ConstrainedDelaunayCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using Input = GR_ConstrainedDelaunay::Input;
using Output = GR_ConstrainedDelaunay::Output;

// A closed ring through the points, appended to the input.
void AddRing(Input& input, const std::vector<GR_Point2d>& ring)
{
    // Taken before the points go in, so that a later ring's segments refer to its own points:
    // after one square the next ring starts at index 4.
    const auto first = static_cast<int32_t>(input.m_points.size());
    const auto n = static_cast<int32_t>(ring.size());
    for (int32_t i = 0; i < n; ++i) {
        input.m_points.push_back(ring[static_cast<size_t>(i)]);
        // The modulo closes the ring: with four points the last segment runs from first + 3 back
        // to first.
        input.m_segments.emplace_back(first + i, first + (i + 1) % n);
    }
}

std::vector<GR_Point2d> Square(double x, double y, double size)
{
    return {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
}

double Area(const Output& out)
{
    double area = 0.0;
    for (const auto& t : out.m_triangles) {
        const GR_Point2d& a = out.m_points[static_cast<size_t>(t[0])];
        const GR_Point2d& b = out.m_points[static_cast<size_t>(t[1])];
        const GR_Point2d& c = out.m_points[static_cast<size_t>(t[2])];
        // The cross product is positive for a counter-clockwise triangle, so one turning the other
        // way would lower the sum.
        area += 0.5 * (b - a).Cross(c - a);
    }
    return area;
}

TEST(GRConstrainedDelaunay, KeepsTheRegionInsideTheRingsAndOutsideTheHoles)
{
    struct Case
    {
        const char* name;
        Input input;
        double area;
        int32_t added;
    };
    std::vector<Case> cases;
    {
        Case c {"square", {}, 100.0, 0};
        AddRing(c.input, Square(0, 0, 10));
        cases.push_back(c);
    }
    {
        // The hole point (5, 5) lies in the inner square from 3 to 7, so its 4 by 4 area drops out
        // and 84 remains.
        Case c {"square with a hole point", {}, 100.0 - 16.0, 0};
        AddRing(c.input, Square(0, 0, 10));
        AddRing(c.input, Square(3, 3, 4));
        c.input.m_holes.push_back({5, 5});
        cases.push_back(c);
    }
    {
        Case c {"an island without hole point stays", {}, 100.0, 0};
        AddRing(c.input, Square(0, 0, 10));
        AddRing(c.input, Square(3, 3, 4));
        cases.push_back(c);
    }
    {
        // The rings cross at (10, 5) and (5, 10): the triangulation adds two
        // vertices, which must get indices of their own.
        Case c {"crossing rings", {}, 100.0 + 100.0 - 25.0, 2};
        // The overlap, from 5 to 10 both ways, counts once: 175 in all.
        AddRing(c.input, Square(0, 0, 10));
        AddRing(c.input, Square(5, 5, 10));
        cases.push_back(c);
    }
    {
        Case c {"a repeated point and a zero-length segment", {}, 100.0, 0};
        AddRing(c.input, Square(0, 0, 10));
        c.input.m_points.push_back({10, 10});
        // Point 4 repeats point 2, so this segment has no length. The output must still hold five
        // points: the repeated one is not merged away.
        c.input.m_segments.emplace_back(4, 2);
        cases.push_back(c);
    }
    {
        // The ring's closing segment lies over the other two. This must succeed with no area, not
        // be refused.
        Case c {"collinear points only", {}, 0.0, 0};
        AddRing(c.input, {{0, 0}, {1, 0}, {2, 0}});
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Output out;
        ASSERT_TRUE(GR_ConstrainedDelaunay::Triangulate(c.input, out)) << c.name;
        EXPECT_EQ(out.m_addedPoints, c.added) << c.name;
        EXPECT_EQ(out.m_points.size(), c.input.m_points.size() + static_cast<size_t>(c.added)) << c.name;
        EXPECT_NEAR(Area(out), c.area, 1e-9) << c.name;
        EXPECT_EQ(grtest::CheckTriangulation(out), "") << c.name;
    }
}

TEST(GRConstrainedDelaunay, RefusesInputItCannotTake)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        Input input;
    };
    std::vector<Case> cases;
    Input base;
    AddRing(base, Square(0, 0, 10));
    cases.push_back({"not a number", base});
    cases.back().input.m_points[1].m_x = nan;
    cases.push_back({"infinite", base});
    cases.back().input.m_points[2].m_y = -inf;
    cases.push_back({"huge", base});
    cases.back().input.m_points[0].m_x = 1e300;
    cases.push_back({"hole point not a number", base});
    cases.back().input.m_holes.push_back({nan, 0});
    cases.push_back({"segment past the points", base});
    // The base square has points 0 to 3, so 4 is the first index past them.
    cases.back().input.m_segments.emplace_back(0, 4);
    cases.push_back({"negative index", base});
    cases.back().input.m_segments.emplace_back(-1, 2);
    for (const Case& c : cases) {
        Output out;
        // A leftover triangle, so that a refusal has to clear the output and not just leave it
        // alone.
        out.m_triangles.push_back({0, 0, 0});
        EXPECT_FALSE(GR_ConstrainedDelaunay::Triangulate(c.input, out)) << c.name;
        EXPECT_TRUE(out.m_triangles.empty() && out.m_points.empty()) << c.name;
    }
}

TEST(GRConstrainedDelaunay, RandomSegmentGraphsGiveValidMeshes)
{
    // Points on a small lattice: segments cross, overlap and pass through
    // points all the time.
    std::mt19937 random(42);
    std::uniform_int_distribution<int> coordinate(-8, 8);
    for (int round = 0; round < 300; ++round) {
        Input input;
        // Gives 3 to 32 points. Coordinates run from -4 to 4 in halves, only 17 by 17 places, so
        // points can repeat too.
        const int points = 3 + round % 30;
        for (int i = 0; i < points; ++i)
            input.m_points.push_back({coordinate(random) * 0.5, coordinate(random) * 0.5});
        std::uniform_int_distribution<int32_t> index(0, points - 1);
        for (int s = 0; s < points; ++s)
            input.m_segments.emplace_back(index(random), index(random));
        if (round % 3 == 0)
            input.m_holes.push_back({coordinate(random) * 0.5, coordinate(random) * 0.5});
        Output out;
        ASSERT_TRUE(GR_ConstrainedDelaunay::Triangulate(input, out)) << "round " << round;
        EXPECT_EQ(out.m_points.size(), input.m_points.size() + static_cast<size_t>(out.m_addedPoints))
            << "round " << round;
        EXPECT_EQ(grtest::CheckTriangulation(out), "") << "round " << round;
    }
}

} // namespace
