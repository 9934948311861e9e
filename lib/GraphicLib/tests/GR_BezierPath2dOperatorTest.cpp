#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dOperator.h"

namespace {

namespace Op = GR_BezierPath2dOperator;
constexpr GR_Constants::Boundary kClosed = GR_Constants::Closed;

GR_Bezier2d Curve(std::initializer_list<GR_Point2d> points)
{
    GR_Bezier2d c(static_cast<unsigned>(points.size() - 1), kClosed, kClosed);
    unsigned i = 0;
    for (const GR_Point2d& p : points)
        c.SetPoint(i++, p);
    return c;
}

std::vector<GR_Point2d> Points(const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> out;
    for (unsigned i = 0; i < path.GetNumPoints(); ++i)
        out.push_back(path.GetPoint(i));
    return out;
}

TEST(GR_BezierPath2dOperator, SmoothMovesInnerPointsOnly)
{
    GR_BezierPath2d path;
    path.Append(GR_Point2d(0, 0), true);
    path.Append(GR_Point2d(1, 1), true);
    path.Append(GR_Point2d(2, 0), true);
    Op::Smooth(path, 1);
    EXPECT_EQ(Points(path), (std::vector<GR_Point2d> {{0, 0}, {1, 0.5}, {2, 0}}));
    Op::Smooth(path, 2);
    EXPECT_EQ(Points(path), (std::vector<GR_Point2d> {{0, 0}, {1, 0.125}, {2, 0}}));
    GR_BezierPath2d empty;
    Op::Smooth(empty, 3);
    EXPECT_TRUE(empty.IsEmpty());
}

// Every pass reads the points as they were before it: each inner point is
// GR_Point2d::Interpolate of its old neighbours, stored as floats.
TEST(GR_BezierPath2dOperator, SmoothWeighsThePointsAsTheyWereBeforeThePass)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<double> coordinate(-3000.0, 3000.0);
    for (const auto& [count, passes] :
        std::vector<std::pair<unsigned, int>> {{1, 1}, {2, 2}, {3, 1}, {4, 1}, {5, 3}, {8, 2}, {1001, 1}, {1002, 4}}) {
        GR_BezierPath2d path;
        for (unsigned i = 0; i < count; ++i)
            path.Append(GR_Point2d(coordinate(random), coordinate(random)), true);
        GR_BezierPath2d expected = path;
        for (int pass = 0; pass < passes; ++pass) {
            const std::vector<GR_Point2d> before = Points(expected);
            for (unsigned i = 1; i + 1 < count; ++i)
                expected.SetPoint(i, GR_Point2d::Interpolate(before[i - 1], 0.25, before[i], 0.5, before[i + 1]));
        }
        Op::Smooth(path, passes);
        EXPECT_EQ(Points(path), Points(expected)) << count << " points, " << passes << " passes";
    }
}

TEST(GR_BezierPath2dOperator, InterpolateStepsAtMostTheSpacingPerAxis)
{
    const std::vector<GR_Point2d> in = {{0, 0}, {3.5, 1}};
    const std::vector<GR_Point2d> expected = {{0, 0}, {0.875, 0.25}, {1.75, 0.5}, {2.625, 0.75}, {3.5, 1}};
    std::vector<GR_Point2d> out;
    Op::Interpolate(1.0, in, out);
    EXPECT_EQ(out, expected);

    GR_BezierPath2d path;
    Op::Interpolate(1.0, in, path);
    EXPECT_EQ(Points(path), expected);
    EXPECT_TRUE(path.IsPolyline());

    // The path form walks every point, control points included, and ends
    // on the last on-curve point.
    GR_BezierPath2d curved;
    curved.Append(GR_Point2d(0, 0), true);
    curved.Append(GR_Point2d(1.5, 0), false);
    curved.Append(GR_Point2d(1.5, 1.5), true);
    Op::Interpolate(1.0, curved, out);
    EXPECT_EQ(out, (std::vector<GR_Point2d> {{0, 0}, {0.75, 0}, {1.5, 0}, {1.5, 0.75}, {1.5, 1.5}}));

    Op::Interpolate(0.0, in, out);
    EXPECT_EQ(out, in);
    Op::Interpolate(-1.0, curved, out);
    EXPECT_EQ(out.size(), 3u);
    Op::Interpolate(1.0, std::vector<GR_Point2d>(), out);
    EXPECT_TRUE(out.empty());
}

TEST(GR_BezierPath2dOperator, InterpolateMixesShortAndLongSteps)
{
    // Steps shorter than the spacing keep their start point; longer ones
    // (or one exactly the spacing) are cut. Each case runs through the list
    // form, the list form writing over its own input, and the path form.
    struct Case
    {
        const char* name;
        std::vector<GR_Point2d> in;
        std::vector<GR_Point2d> expected;
    };
    const std::vector<Case> cases = {
        {"all short", {{0, 0}, {0.5, 0}, {0.75, 0.25}}, {{0, 0}, {0.5, 0}, {0.75, 0.25}}},
        {"long after short", {{0, 0}, {0.5, 0}, {2, 0}, {2.25, 0}},
            {{0, 0}, {0.5, 0}, {1.25, 0}, {2, 0}, {2.25, 0}}},
        {"long first", {{0, 0}, {0, -1.5}, {0.25, -1.5}}, {{0, 0}, {0, -0.75}, {0, -1.5}, {0.25, -1.5}}},
        {"exactly the spacing", {{0, 0}, {1, 0}}, {{0, 0}, {0.5, 0}, {1, 0}}},
        {"short after long", {{0, 0}, {1.5, 0}, {1.75, 0.5}, {2, 0.5}},
            {{0, 0}, {0.75, 0}, {1.5, 0}, {1.75, 0.5}, {2, 0.5}}},
        {"one point", {{3, 4}}, {{3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GR_Point2d> out = {{9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}, {9, 9}};
        Op::Interpolate(1.0, c.in, out);
        EXPECT_EQ(out, c.expected);
        std::vector<GR_Point2d> same = c.in;
        Op::Interpolate(1.0, same, same);
        EXPECT_EQ(same, c.expected);
        GR_BezierPath2d path;
        for (const GR_Point2d& p : c.in)
            path.Append(p, true);
        Op::Interpolate(1.0, path, out);
        EXPECT_EQ(out, c.expected);
    }

    // A short step's start is p + 0 * (q - p): a negative zero towards a
    // larger coordinate comes out as a positive zero, the same in every form.
    std::vector<GR_Point2d> out;
    Op::Interpolate(1.0, {{-0.0, -0.0}, {0.5, -0.5}}, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FALSE(std::signbit(out[0].m_x));
    EXPECT_TRUE(std::signbit(out[0].m_y));
}

TEST(GR_BezierPath2dOperator, InterpolateOfAPathGivesTheBitsOfItsPointsAsAList)
{
    // A path's short steps are taken two at a time where the processor
    // allows: the result must be the list form's on the same points, bit
    // for bit (negative zeros and not-a-numbers included), whatever step is
    // the first long one, not a number or exactly the spacing, and wherever
    // it falls; short and empty paths too.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto bits = [](const std::vector<GR_Point2d>& points) {
        std::vector<uint64_t> out;
        for (const GR_Point2d& p : points)
            for (const double c : {p.m_x, p.m_y}) {
                uint64_t b;
                std::memcpy(&b, &c, sizeof b);
                out.push_back(b);
            }
        return out;
    };
    const double spacing = 1.25;
    const GR_Point2d breaks[] = {{3.0, 0.0}, {0.0, -2.5}, {nan, 0.0}, {0.0, inf}, {spacing, 0.0}, {0.0, 0.0}};
    std::mt19937 random(5);
    for (unsigned count = 0; count < 24; ++count)
        for (unsigned at = 0; at < std::max(count, 1u); ++at)
            for (const GR_Point2d& step : breaks) {
                // A traced outline's steps of half and whole pixels, off
                // the pixel grid so that the floats have low bits.
                std::vector<GR_Point2d> points;
                GR_Point2d p(-0.0, 10.1);
                for (unsigned i = 0; i < count; ++i) {
                    points.emplace_back(float(p.m_x), float(p.m_y));
                    const double dx = 0.5 * (int(random() % 5) - 2);
                    const double dy = 0.5 * (int(random() % 5) - 2);
                    p = i + 1 == at ? GR_Point2d(p.m_x + step.m_x, p.m_y + step.m_y) : GR_Point2d(p.m_x + dx, p.m_y + dy);
                }
                GR_BezierPath2d path;
                for (const GR_Point2d& q : points)
                    path.Append(q, true);
                std::vector<GR_Point2d> fromPath, fromList;
                Op::Interpolate(spacing, path, fromPath);
                Op::Interpolate(spacing, points, fromList);
                ASSERT_EQ(bits(fromPath), bits(fromList)) << count << " points, the step to " << at << " ("
                                                          << step.m_x << ", " << step.m_y << ")";
            }
}

TEST(GR_BezierPath2dOperator, InterpolateOfAbsurdCoordinatesStaysBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<GR_Point2d> out;
    Op::Interpolate(0.001, {{0, 0}, {1e30, 0}}, out);
    EXPECT_EQ(out.size(), 2u); // too many steps: the input as it came
    Op::Interpolate(1.0, {{0, 0}, {nan, 0}, {3, 0}}, out);
    EXPECT_EQ(out.size(), 3u); // a pair with a non-finite end is one step
    // Pairs with an infinite end are one step each, not a count that
    // overflows: the finite pair after them is still sampled.
    const double inf = std::numeric_limits<double>::infinity();
    Op::Interpolate(0.25, {{0, 0}, {inf, 0}, {30, 0}, {31, 0}}, out);
    EXPECT_EQ(out.size(), 8u);
    EXPECT_EQ(out[2], GR_Point2d(30, 0));
    EXPECT_DOUBLE_EQ(out[3].m_x, 30.2);
}

TEST(GR_BezierPath2dOperator, BinomialCoefficients)
{
    EXPECT_EQ(Op::GetBinomialCoefficient(3, 1), 3);
    EXPECT_EQ(Op::GetBinomialCoefficient(0, 0), 1);
    EXPECT_EQ(Op::GetBinomialCoefficient(10, 5), 252);
    EXPECT_EQ(Op::GetBinomialCoefficient(33, 16), 1166803110);
    EXPECT_EQ(Op::GetBinomialCoefficient(34, 17), 0); // beyond 32 bits
    EXPECT_EQ(Op::GetBinomialCoefficient(5, 6), 0);
    EXPECT_EQ(Op::GetBinomialCoefficient(-1, 0), 0);
}

TEST(GR_BezierPath2dOperator, DegreeReductionChainsJoinedPieces)
{
    const Op::DegreeReducer reducer(2, 0.1);
    GR_Bezier2d raised = Curve({{0, 0}, {30, 90}, {60, 0}});
    raised.IncrementDegree(1);
    EXPECT_EQ(reducer.GetNumDivisions(raised), 0);
    GR_BezierPath2d one;
    reducer.SetMaxDegree(raised, one);
    ASSERT_EQ(one.GetNumSegments(), 1u);
    EXPECT_EQ(one.GetDegree(0), 2u);
    EXPECT_EQ(one.GetPoint(1), GR_Point2d(30, 90));

    const GR_Bezier2d arc = Curve({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    EXPECT_EQ(reducer.GetNumDivisions(arc), 12); // cbrt(200 x 1 / 0.1)
    GR_BezierPath2d chain;
    reducer.SetMaxDegree(arc, chain);
    ASSERT_EQ(chain.GetNumSegments(), 13u);
    for (unsigned k = 0; k < 13; ++k)
        EXPECT_EQ(chain.GetDegree(k), 2u);
    EXPECT_EQ(chain.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(chain.GetToPoint(), GR_Point2d(100, 0));
    for (int i = 0; i <= 26; ++i)
        EXPECT_NEAR(chain.Evaluate(i / 2.0).m_y, arc.Evaluate(i / 26.0).m_y, 0.1) << i;

    // Already low enough: appended unchanged; the output is not cleared.
    GR_BezierPath2d path;
    path.Append(GR_Point2d(0, 0), true);
    path.Append(GR_Point2d(0, 100), false);
    path.Append(GR_Point2d(100, 100), false);
    path.Append(GR_Point2d(100, 0), true);
    path.Append(GR_Point2d(200, 0), true);
    GR_BezierPath2d out;
    out.Append(GR_Point2d(0, 0), true);
    reducer.ComputeApproximation(path, out);
    EXPECT_EQ(out.GetNumSegments(), 14u);
    EXPECT_EQ(out.GetDegree(13), 1u);
}

TEST(GR_BezierPath2dOperator, DegreeReductionOfAbsurdInputIsBounded)
{
    const GR_Bezier2d huge = Curve({{0, 0}, {1e30, 1e30}, {-1e30, 1e30}, {1e30, 0}});
    EXPECT_EQ(Op::DegreeReducer(2, 0.1).GetNumDivisions(huge), Op::DegreeReducer::MaxDivisions);
    EXPECT_EQ(Op::DegreeReducer(2, 0.0).GetNumDivisions(Curve({{0, 0}, {0, 1}, {1, 1}, {1, 0}})),
        Op::DegreeReducer::MaxDivisions);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Op::DegreeReducer(2, 0.1).GetNumDivisions(Curve({{0, 0}, {nan, 1}, {1, 1}, {1, 0}})), 0);
}

} // namespace
