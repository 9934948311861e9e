#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dFitter.h"

namespace {

using Fitter = GR_BezierPath2dFitter;

Fitter StandardFitter(double tolerance)
{
    return Fitter(tolerance, Fitter::StandardUnused, Fitter::RecursiveSubdivision, Fitter::ChordLength,
        Fitter::WithCorners, Fitter::WithResampling, Fitter::NoTangentOptimization, Fitter::StandardIterations,
        Fitter::StandardCornerAngle);
}

GR_BezierPath2d Polyline(const std::vector<GR_Point2d>& points)
{
    GR_BezierPath2d path;
    for (const GR_Point2d& p : points)
        path.Append(p, true);
    return path;
}

// A pen gesture: a wavy spiral sampled every half unit or so.
std::vector<GR_Point2d> Gesture(int count)
{
    std::vector<GR_Point2d> points;
    for (int i = 0; i < count; ++i) {
        const double t = i * 0.01;
        const double r = 40.0 + 6.0 * t + 3.0 * std::sin(5.0 * t);
        points.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    return points;
}

GR_Bezier2d Cubic(GR_Point2d p0, GR_Point2d p1, GR_Point2d p2, GR_Point2d p3)
{
    GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
    c.SetPoint(0, p0);
    c.SetPoint(1, p1);
    c.SetPoint(2, p2);
    c.SetPoint(3, p3);
    return c;
}

std::vector<GR_Bezier2d> Segments(const GR_BezierPath2d& path)
{
    std::vector<GR_Bezier2d> curves;
    for (unsigned k = 0; k + 1 < path.GetNumPointsOnCurve(); ++k) {
        GR_Bezier2d c(3, GR_Constants::Closed, GR_Constants::Closed);
        path.GetBezier(int(k), c);
        curves.push_back(c);
    }
    return curves;
}

// Largest distance from a point of the list to the path, measured on a fine
// sampling of the path (the kernel's own nearest-point search is coarser).
double MaxDeviation(const std::vector<GR_Point2d>& points, const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> dense;
    for (const GR_Bezier2d& c : Segments(path))
        for (int i = 0; i <= 400; ++i)
            dense.push_back(c.Evaluate(i / 400.0));
    double worst = 0.0;
    for (const GR_Point2d& p : points) {
        double best = std::numeric_limits<double>::max();
        for (size_t i = 0; i + 1 < dense.size(); ++i) {
            double ratio;
            best = std::min(best, GR_Segment2d(dense[i], dense[i + 1]).GetDistanceSq(p, ratio));
        }
        worst = std::max(worst, std::sqrt(best));
    }
    return worst;
}

// Two straight legs of the given length meeting at `angle` degrees at the
// origin, sampled every unit.
std::vector<GR_Point2d> Legs(double angle, double length)
{
    const double a = angle * std::numbers::pi / 180.0;
    std::vector<GR_Point2d> points;
    for (double s = length; s > 0.0; s -= 1.0)
        points.emplace_back(s, 0.0);
    for (double s = 0.0; s <= length; s += 1.0)
        points.emplace_back(s * std::cos(a), s * std::sin(a));
    return points;
}

// Exposes the steps of a fit on samples given directly.
class FitterProbe : public Fitter
{
public:
    explicit FitterProbe(double tolerance)
        : Fitter(tolerance, 3, RecursiveSubdivision, ChordLength, WithCorners, WithResampling, NoTangentOptimization, 3,
            100.0)
    { }

    void Load(const std::vector<GR_Point2d>& samples)
    {
        m_samples = samples;
        m_numSamples = int(samples.size());
        SplitAxes();
        PrepareWork();
        m_output.clear();
        ComputeValues();
    }

    // Values given directly, as a parametrisation would leave them.
    void LoadValues(const std::vector<double>& values)
    {
        Load(std::vector<GR_Point2d>(values.size()));
        m_values.assign(values.begin(), values.end());
    }

    using Fitter::ComputeCubicSums;
    using Fitter::ComputeError;
    using Fitter::ComputeErrorUntilDecided;
    using Fitter::ComputeParametrization;
    using Fitter::OptimizeCubic;
    using Fitter::GetLeftMove;
    using Fitter::GetRightMove;
    using Fitter::RecursiveFitCubic;
    using Fitter::Curvature;
    using Fitter::DetectCorners;
    const std::vector<int>& Corners() const { return m_corners; }
    double CornerAngle() const { return m_cornerAngle; }
    int MinSpan() const { return m_minSpan; }
    const std::vector<CubicBezierInfo>& Output() const { return m_output; }
    double ToleranceSq() const { return m_toleranceSq; }
};

TEST(GR_BezierPath2dFitter, InputOfFewSamplesGivesNothingOrOneStraightSegment)
{
    const struct
    {
        const char* name;
        std::vector<GR_Point2d> input;
        unsigned numPoints;
    } cases[] = {
        {"empty", {}, 0},
        {"one point", {{3, 4}}, 0},
        {"two samples", {{0, 0}, {1, 0}}, 2},
        {"three samples", {{0, 0}, {1, 1}, {2, 0}}, 2},
    };
    for (const auto& c : cases) {
        GR_BezierPath2d output = Polyline({{9, 9}, {8, 8}});
        StandardFitter(1.0).Fit(Polyline(c.input), output, false);
        EXPECT_EQ(output.GetNumPoints(), c.numPoints) << c.name;
        if (output.GetNumPoints() != c.numPoints)
            continue;
        if (c.numPoints == 2) {
            EXPECT_TRUE(output.IsPolyline()) << c.name;
            EXPECT_EQ(output.GetFromPoint(), c.input.front()) << c.name;
            EXPECT_EQ(output.GetToPoint(), c.input.back()) << c.name;
        }
    }
}

TEST(GR_BezierPath2dFitter, StraightSamplesGiveOneCubicOnTheLine)
{
    GR_BezierPath2d output;
    StandardFitter(1.0).Fit(Polyline({{0, 0}, {100, 0}}), output, false);
    ASSERT_EQ(output.GetNumPoints(), 4u);
    ASSERT_EQ(output.GetNumPointsOnCurve(), 2u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(output.GetPoint(i).m_y, 0.0) << i;
    EXPECT_EQ(output.GetFromPoint(), GR_Point2d(0, 0));
    EXPECT_EQ(output.GetToPoint(), GR_Point2d(100, 0));

    // A slanted line: control points on it up to rounding.
    StandardFitter(1.0).Fit(Polyline({{0, 0}, {30, 40}, {60, 80}}), output, false);
    ASSERT_EQ(output.GetNumPointsOnCurve(), 2u);
    for (unsigned i = 0; i < output.GetNumPoints(); ++i) {
        const GR_Point2d p = output.GetPoint(i);
        EXPECT_NEAR(p.m_x * 4.0 - p.m_y * 3.0, 0.0, 1e-3) << i;
    }
}

TEST(GR_BezierPath2dFitter, SharpCornerIsKeptAndOpenOneSmoothed)
{
    const struct
    {
        double angle;
        bool corner;
    } cases[] = {{90.0, true}, {60.0, true}, {110.0, false}, {150.0, false}};
    // Legs of 60 to 63 samples put the vertex at every position of a group
    // of four consecutive samples.
    for (const auto& c : cases)
        for (const double length : {60.0, 61.0, 62.0, 63.0}) {
            const std::vector<GR_Point2d> legs = Legs(c.angle, length);
            Fitter fitter = StandardFitter(1.0);
            GR_BezierPath2d samples;
            std::vector<int> corners;
            fitter.FindCorners(Polyline(legs), samples, corners);
            EXPECT_GE(corners.size(), 2u) << c.angle << " " << length;
            if (corners.size() < 2u)
                continue;
            EXPECT_EQ(corners.front(), 0) << c.angle << " " << length;
            EXPECT_EQ(corners.back(), int(samples.GetNumPoints()) - 1) << c.angle << " " << length;
            if (!c.corner) {
                EXPECT_EQ(corners.size(), 2u) << c.angle << " " << length;
                continue;
            }
            EXPECT_EQ(corners.size(), 3u) << c.angle << " " << length;
            if (corners.size() != 3u)
                continue;
            EXPECT_EQ(samples.GetPoint(unsigned(corners[1])), GR_Point2d(0, 0)) << c.angle << " " << length;

            // The fitted path has an on-curve point at the vertex, where the
            // directions of the two spans differ by the corner's angle.
            GR_BezierPath2d output;
            fitter.Fit(Polyline(legs), output, false);
            bool vertexFound = false;
            for (unsigned k = 0; k < output.GetNumPointsOnCurve(); ++k)
                if (output.GetPoint(output.GetOnCurveIndex(k)) == GR_Point2d(0, 0))
                    vertexFound = true;
            EXPECT_TRUE(vertexFound) << c.angle << " " << length;
            EXPECT_LT(MaxDeviation(legs, output), 1.0) << c.angle << " " << length;
        }
}

TEST(GR_BezierPath2dFitter, DenseGestureIsFittedWithinTolerance)
{
    const std::vector<GR_Point2d> gesture = Gesture(2000);
    const GR_BezierPath2d input = Polyline(gesture);
    for (double tolerance : {0.5, 2.0, 5.0}) {
        GR_BezierPath2d output;
        StandardFitter(tolerance).Fit(input, output, false);
        const std::vector<GR_Bezier2d> cubics = Segments(output);
        ASSERT_FALSE(cubics.empty());
        EXPECT_LT(cubics.size(), gesture.size() / 20) << tolerance;
        // Floats in the path add a little to the fit's own error.
        EXPECT_LE(MaxDeviation(gesture, output), tolerance * 1.01) << tolerance;
        EXPECT_EQ(output.GetFromPoint(), input.GetFromPoint());
        EXPECT_EQ(output.GetToPoint(), input.GetToPoint());
        for (const GR_Bezier2d& c : cubics)
            EXPECT_EQ(c.GetDegree(), 3u);
    }
}

TEST(GR_BezierPath2dFitter, CubicsInsideASpanShareJointAndTangentDirection)
{
    GR_BezierPath2d output;
    StandardFitter(0.5).Fit(Polyline(Gesture(2000)), output, false);
    const std::vector<GR_Bezier2d> cubics = Segments(output);
    ASSERT_GT(cubics.size(), 2u);
    for (size_t k = 1; k < cubics.size(); ++k) {
        const GR_Bezier2d& a = cubics[k - 1];
        const GR_Bezier2d& b = cubics[k];
        EXPECT_EQ(a.m_points[3], b.m_points[0]) << k;
        const GR_Vector2d in = (a.m_points[3] - a.m_points[2]).GetNormalizedVector();
        const GR_Vector2d out = (b.m_points[1] - b.m_points[0]).GetNormalizedVector();
        EXPECT_NEAR(in.Cross(out), 0.0, 1e-4) << k;
        EXPECT_GT(in.Dot(out), 0.0) << k;
    }
}

TEST(GR_BezierPath2dFitter, EveryMethodCoversTheSamplesEndToEnd)
{
    const struct
    {
        const char* name;
        Fitter::Method method;
        Fitter::Parametrization parametrization;
        Fitter::TangentOptimization tangents;
    } cases[] = {
        {"incremental", Fitter::IncrementalGrowth, Fitter::ChordLength, Fitter::NoTangentOptimization},
        {"centripetal", Fitter::RecursiveSubdivision, Fitter::Centripetal, Fitter::NoTangentOptimization},
        {"uniform", Fitter::RecursiveSubdivision, Fitter::Uniform, Fitter::NoTangentOptimization},
        {"tangent optimisation", Fitter::RecursiveSubdivision, Fitter::ChordLength, Fitter::WithTangentOptimization},
    };
    const std::vector<GR_Point2d> gesture = Gesture(1000);
    const GR_BezierPath2d input = Polyline(gesture);
    for (const auto& c : cases) {
        Fitter fitter(
            1.0, 3, c.method, c.parametrization, Fitter::WithCorners, Fitter::WithResampling, c.tangents, 3, 100.0);
        GR_BezierPath2d output;
        fitter.Fit(input, output, false);
        EXPECT_GE(output.GetNumPointsOnCurve(), 2u) << c.name;
        if (output.GetNumPointsOnCurve() < 2u)
            continue;
        EXPECT_EQ(output.GetFromPoint(), input.GetFromPoint()) << c.name;
        EXPECT_EQ(output.GetToPoint(), input.GetToPoint()) << c.name;
        EXPECT_LT(MaxDeviation(gesture, output), 3.0) << c.name;
    }
}

TEST(GR_BezierPath2dFitter, WorstSampleIsTheFirstOfThoseWithTheLargestError)
{
    // A cubic shrunk to the origin: each sample's error is the sample
    // itself, exactly. The samples between the ends are laid along x at
    // these distances; ties and spans of either parity included.
    struct Case
    {
        std::vector<double> distances;
        int worst;
        int overTolerance;
    };
    const Case cases[] = {
        {{1, 3, 3, 1}, 2, 2},
        {{1, 3, 1, 3}, 2, 2},
        {{3, 1, 1, 3}, 1, 2},
        {{1, 1, 1, 2, 2}, 4, 2},
        {{1, 2, 1, 1, 2}, 2, 2},
        {{0, 0, 0}, 0, 0},
        {{4}, 1, 1},
        {{1, 2, 3, 4, 5, 6, 7, 6}, 7, 7},
        // Ties four and eight samples apart, and between the first samples
        // and the last few.
        {{3, 1, 1, 1, 3, 1, 1, 1, 3}, 1, 3},
        {{1, 1, 3, 1, 1, 1, 3, 1, 1}, 3, 2},
        {{1, 1, 1, 2, 1, 1, 1, 2, 1, 1, 2}, 4, 3},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, 11, 1},
    };
    for (const Case& c : cases) {
        std::vector<GR_Point2d> samples {{0, 0}};
        for (double d : c.distances)
            samples.emplace_back(d, 0.0);
        samples.emplace_back(0.0, 0.0);
        FitterProbe probe(1.5);
        probe.Load(samples);
        Fitter::CubicBezierInfo record(0, int(samples.size()) - 1, GR_Vector2d(1, 0), GR_Vector2d(1, 0));
        probe.ComputeError(record);
        const double largest = *std::max_element(c.distances.begin(), c.distances.end());
        EXPECT_EQ(record.m_maxErrorIndex, c.worst) << "case with " << c.distances.size() << " samples";
        EXPECT_EQ(record.m_maxErrorSq, largest * largest);
        EXPECT_EQ(record.m_numOverTolerance, c.overTolerance);
    }
}

TEST(GR_BezierPath2dFitter, ErrorPassStoppedWhenDecidedStillFindsTheWorstSample)
{
    // As above, each sample's error is its distance. Past the first error
    // over the limit only the worst sample is looked for: it must be the
    // one the whole pass finds, whether the limit is crossed in the first
    // samples, in the last few, or not at all, and whether the worst lies
    // before the crossing, ties with it, or comes later in any lane.
    struct Case
    {
        std::vector<double> distances;
        double limit;
        int worst;
    };
    const Case cases[] = {
        {{1, 5, 2, 7, 7, 3, 7, 1, 1, 8, 8}, 4, 10},
        {{9, 1, 5, 1, 1, 1, 1, 1, 9}, 4, 1},
        {{1, 1, 6, 1, 1, 6, 1, 6, 1, 6, 1, 1, 6}, 5, 3},
        {{1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 3}, 2.5, 10},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 9}, 20, 9},
        {{2, 1, 3, 1, 5, 1, 5, 4, 6, 1, 6, 1, 6, 2}, 1.5, 9},
    };
    for (const Case& c : cases) {
        std::vector<GR_Point2d> samples {{0, 0}};
        for (double d : c.distances)
            samples.emplace_back(d, 0.0);
        samples.emplace_back(0.0, 0.0);
        FitterProbe probe(1.5);
        probe.Load(samples);
        const Fitter::CubicBezierInfo start(0, int(samples.size()) - 1, GR_Vector2d(1, 0), GR_Vector2d(1, 0));
        Fitter::CubicBezierInfo whole = start;
        probe.ComputeError(whole);
        Fitter::CubicBezierInfo stopped = start;
        probe.ComputeErrorUntilDecided(stopped, c.limit * c.limit);
        const double largest = *std::max_element(c.distances.begin(), c.distances.end());
        EXPECT_EQ(whole.m_maxErrorIndex, c.worst) << "case with " << c.distances.size() << " samples";
        EXPECT_EQ(stopped.m_maxErrorIndex, c.worst) << "case with " << c.distances.size() << " samples";
        EXPECT_EQ(stopped.m_maxErrorSq, largest * largest);
    }
}

// The fields of a record a fit computes, as bits: the two loop forms must
// agree on every one.
std::vector<uint64_t> RecordBits(const Fitter::CubicBezierInfo& r)
{
    std::vector<uint64_t> bits {uint64_t(r.m_first), uint64_t(r.m_last), uint64_t(r.m_maxErrorIndex),
        uint64_t(r.m_numOverTolerance)};
    for (double v : {r.m_leftTangent.m_x, r.m_leftTangent.m_y, r.m_rightTangent.m_x, r.m_rightTangent.m_y, r.m_a1,
             r.m_a2, r.m_errorSum, r.m_maxErrorSq, r.m_c11, r.m_c12, r.m_c22, r.m_x1[0], r.m_x1[1], r.m_x2[0],
             r.m_x2[1]})
        bits.push_back(std::bit_cast<uint64_t>(v));
    return bits;
}

TEST(GR_BezierPath2dFitter, WideAndOneSampleLoopsGiveTheSameBits)
{
    if (!Fitter::UsesWideLanes())
        GTEST_SKIP() << "the processor takes one sample a step only";
    const int widest = Fitter::LaneWidth();
    struct Restore
    {
        ~Restore() { Fitter::SetUseWideLanes(true); }
    } restore;
    // A jittered curve: every total rounds, and the lanes' order shows.
    std::mt19937 rng(7);
    std::normal_distribution<double> jitter(0.0, 0.2);
    std::vector<GR_Point2d> samples;
    for (int i = 0; i < 240; ++i) {
        const double t = i * 0.02;
        samples.emplace_back(
            300.0 + 90.0 * std::cos(t) + 7.0 * std::sin(3.1 * t) + jitter(rng), 200.0 + 60.0 * std::sin(t) + jitter(rng));
    }
    // Each pass over one span of every length from 2 to 17 samples (every
    // count of samples left after the steps of four) at a few offsets, and
    // a long one; the error passes whole, stopped at the first error over
    // a limit, and stopped at once. Then whole recursive fits.
    std::vector<std::pair<int, int>> spans {{0, 239}, {3, 200}};
    for (int first : {0, 1, 2, 3, 50})
        for (int length = 1; length <= 16; ++length)
            spans.emplace_back(first, first + length);
    const double limits[] = {std::numeric_limits<double>::infinity(), 0.3, 0.1, 0.03, 0.01, 0.0};
    const auto run = [&](int width) {
        Fitter::SetLaneWidth(width);
        EXPECT_EQ(Fitter::LaneWidth(), width);
        std::vector<std::vector<uint64_t>> bits;
        FitterProbe probe(0.5);
        probe.Load(samples);
        for (const auto& [first, last] : spans)
            for (double limit : limits) {
                Fitter::CubicBezierInfo record(first, last, GR_Vector2d(0.6, 0.8), GR_Vector2d(0.8, -0.6));
                probe.ComputeParametrization(record);
                probe.ComputeCubicSums(record);
                probe.OptimizeCubic(record);
                probe.ComputeErrorUntilDecided(record, limit);
                bits.push_back(RecordBits(record));
            }
        for (double tolerance : {0.05, 0.5, 2.0}) {
            FitterProbe fit(tolerance);
            fit.Load(samples);
            fit.RecursiveFitCubic(0, int(samples.size()) - 1);
            for (const Fitter::CubicBezierInfo& record : fit.Output())
                bits.push_back(RecordBits(record));
        }
        return bits;
    };
    const auto scalar = run(1);
    for (int width = 4; width <= widest; width *= 2) {
        SCOPED_TRACE(std::to_string(width) + " samples a step");
        const auto wide = run(width);
        ASSERT_EQ(wide.size(), scalar.size());
        for (size_t k = 0; k < wide.size(); ++k)
            EXPECT_EQ(wide[k], scalar[k]) << "record " << k;
    }
}

TEST(GR_BezierPath2dFitter, ShortSpanIsAcceptedWhateverItsError)
{
    FitterProbe probe(0.1);
    probe.Load({{0, 0}, {1, 5}, {2, -5}, {3, 5}, {4, -5}, {5, 0}});
    EXPECT_EQ(probe.RecursiveFitCubic(0, 5), 1);
    ASSERT_EQ(probe.Output().size(), 1u);
    EXPECT_GT(probe.Output()[0].m_maxErrorSq, probe.ToleranceSq());
}

TEST(GR_BezierPath2dFitter, WorstSampleNearASpanEndSplitsItInTheMiddle)
{
    // A straight run with one sample pulled off the line two samples after
    // the start.
    std::vector<GR_Point2d> samples;
    for (int i = 0; i <= 12; ++i)
        samples.emplace_back(i * 2.0, i == 2 ? 3.0 : 0.0);
    FitterProbe probe(0.1);
    probe.Load(samples);
    probe.RecursiveFitCubic(0, 12);
    std::vector<int> joints;
    for (const Fitter::CubicBezierInfo& record : probe.Output())
        joints.push_back(record.m_last);
    ASSERT_FALSE(joints.empty());
    EXPECT_EQ(probe.Output().front().m_first, 0);
    EXPECT_EQ(joints.back(), 12);
    EXPECT_NE(std::find(joints.begin(), joints.end(), 6), joints.end()) << "split at the middle sample";
    EXPECT_EQ(std::find(joints.begin(), joints.end(), 2), joints.end()) << "not at the worst sample";
}

TEST(GR_BezierPath2dFitter, WindowMovesStopWhereASampleByStepWalkStops)
{
    // The reference walks one sample at a time, as the moves are defined.
    const auto walkRight = [](const std::vector<double>& v, int i, double distance) {
        for (int j = i + 1; j < int(v.size()); ++j)
            if (v[j] >= v[i] + distance)
                return j;
        return int(v.size()) - 1;
    };
    const auto walkLeft = [](const std::vector<double>& v, int i, double distance) {
        for (int j = i - 1; j >= 0; --j)
            if (v[j] < v[i] - distance)
                return j;
        return 0;
    };
    const double huge = 1e37;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"even steps", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"uneven steps", {0, 0.5, 3, 3.1, 3.2, 7, 7, 7, 12, 13}},
        {"duplicates", {0, 0, 0, 0, 4, 4, 4, 4, 4, 4}},
        {"steps lost against a huge length", {0, huge, huge, huge, huge, huge, huge}},
        {"overflowed length", {0, 1, inf, inf, inf}},
        {"one sample", {0}},
    };
    for (const Case& c : cases) {
        FitterProbe probe(1.0);
        probe.LoadValues(c.values);
        for (const double distance : {0.0, 1.0, 3.0, 5.0, 1e40, nan})
            for (int i = 0; i < int(c.values.size()); ++i) {
                EXPECT_EQ(probe.GetRightMove(i, distance), walkRight(c.values, i, distance))
                    << c.name << " right of " << i << " by " << distance;
                EXPECT_EQ(probe.GetLeftMove(i, distance), walkLeft(c.values, i, distance))
                    << c.name << " left of " << i << " by " << distance;
            }
    }
}

TEST(GR_BezierPath2dFitter, CornersFromCarriedWindowsMatchCornersFromSearchedOnes)
{
    // The reference finds each sample's straightness window by halving
    // (Curvature) and runs the same hysteresis over it; the detector carries
    // the window ends from sample to sample, a block at a time, with or
    // without bounds tests depending on how close the block is to the end.
    const auto reference = [](FitterProbe& probe, int n) {
        const double pi = std::numbers::pi;
        const double low = std::sin(probe.CornerAngle() / 2.0 * pi / 180.0);
        const double high = std::sin((probe.CornerAngle() + 20.0) / 2.0 * pi / 180.0);
        std::vector<int> corners = {0};
        double minimum = 1.0;
        int candidate = 0;
        for (int i = probe.MinSpan(); i < n - probe.MinSpan(); ++i) {
            const double ratio = probe.Curvature(i);
            if (ratio < minimum) {
                minimum = ratio;
                candidate = i;
            }
            if (ratio > high && minimum < low) {
                minimum = ratio;
                if (candidate != 0) {
                    corners.push_back(candidate);
                    i = std::max(i, candidate + probe.MinSpan());
                }
            }
        }
        if (n > 1)
            corners.push_back(n - 1);
        return corners;
    };
    // Zigzags whose legs (in samples) and steps vary, so that corners and
    // the ends of the samples fall at every place in and across blocks.
    const auto zigzag = [](int count, double step, int leg, bool stalls) {
        std::vector<GR_Point2d> points;
        GR_Point2d p(0, 0);
        GR_Vector2d d(step, 0);
        for (int i = 0; i < count; ++i) {
            points.push_back(p);
            if (stalls && i % 7 == 3)
                continue; // a duplicate sample next
            if (i % leg == leg - 1)
                d = GR_Vector2d(-d.m_y, d.m_x + (i % 3) * 0.25 * step);
            p = p + d;
        }
        return points;
    };
    struct Case
    {
        const char* name;
        std::vector<GR_Point2d> samples;
        double tolerance;
        bool cornered;
    };
    const std::vector<Case> cases = {
        {"short legs", zigzag(300, 0.5, 9, false), 1.0, true},
        {"long legs", zigzag(500, 0.3, 70, false), 1.0, true},
        {"with stalls", zigzag(260, 0.4, 13, true), 0.75, true},
        {"ends shorter than a window", zigzag(131, 0.1, 40, false), 2.0, false},
        {"window of nothing", zigzag(200, 1.0, 11, false), 0.0, true},
        {"window beyond every length", zigzag(150, 1.0, 11, false), std::numeric_limits<double>::infinity(), false},
        {"one block and a bit", zigzag(70, 1.0, 6, false), 1.0, true},
    };
    // Blocks whose straightness stays above the corner threshold are passed
    // over unless a dip is open: two right-angled corners, the first's climb
    // back out of its dip crossing the end of the first block, the second's
    // dip starting at every place about the end of the next.
    std::vector<std::pair<std::string, std::vector<GR_Point2d>>> acrossBlockEnds;
    for (int first = 58; first <= 70; ++first)
        for (int second = first + 60; second <= first + 76; ++second) {
            std::vector<GR_Point2d> samples;
            GR_Point2d p(0, 0);
            GR_Vector2d d(0.3, 0);
            for (int i = 0; i < second + 150; ++i) {
                samples.push_back(p);
                if (i == first || i == second)
                    d = GR_Vector2d(-d.m_y, d.m_x);
                p = p + d;
            }
            acrossBlockEnds.emplace_back(
                "corners at " + std::to_string(first) + " and " + std::to_string(second), samples);
        }
    // Each width of the loops guesses and checks the windows' ends its own way.
    struct Restore
    {
        ~Restore() { Fitter::SetUseWideLanes(true); }
    } restore;
    const int widest = Fitter::LaneWidth();
    for (int width = 1; width <= widest; width = width == 1 ? 4 : 2 * width) {
        Fitter::SetLaneWidth(width);
        SCOPED_TRACE(std::to_string(width) + " samples a step");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            FitterProbe probe(c.tolerance);
            probe.Load(c.samples);
            probe.DetectCorners();
            const std::vector<int> corners = probe.Corners();
            EXPECT_EQ(corners, reference(probe, int(c.samples.size())));
            EXPECT_EQ(corners.size() > 2u, c.cornered);
        }
        for (const auto& [name, samples] : acrossBlockEnds) {
            SCOPED_TRACE(name);
            FitterProbe probe(1.0);
            probe.Load(samples);
            probe.DetectCorners();
            EXPECT_EQ(probe.Corners(), reference(probe, int(samples.size())));
            EXPECT_GT(probe.Corners().size(), 2u);
        }
    }
}

TEST(GR_BezierPath2dFitter, SamplesWhoseStepsVanishInAHugeLengthAreFitted)
{
    // One leg out of the range of ordinary drawings, then tens of thousands
    // of samples whose one-unit steps are lost in the running length: every
    // sample of the tail lies within every tangent window. (Fuzzing found
    // drawing records that flatten to this; each took seconds.)
    std::vector<GR_Point2d> points {{-0x1p123, 0.0}};
    for (int i = 0; i < 60000; ++i)
        points.emplace_back(std::fmod(i, 400.0), std::floor(i / 400.0));
    const GR_BezierPath2d input = Polyline(points);
    for (const Fitter::Method method : {Fitter::RecursiveSubdivision, Fitter::IncrementalGrowth}) {
        Fitter fitter(1.0, Fitter::StandardUnused, method, Fitter::ChordLength, Fitter::WithCorners,
            Fitter::WithResampling, Fitter::NoTangentOptimization, Fitter::StandardIterations,
            Fitter::StandardCornerAngle);
        GR_BezierPath2d output;
        fitter.Fit(input, output, false);
        ASSERT_GE(output.GetNumPointsOnCurve(), 2u) << method;
        EXPECT_EQ(output.GetFromPoint(), points.front()) << method;
        EXPECT_EQ(output.GetToPoint(), points.back()) << method;
    }
}

TEST(GR_BezierPath2dFitter, FindCornersGivesBothEndsWhenThereIsNoCorner)
{
    Fitter fitter = StandardFitter(1.0);
    GR_BezierPath2d samples;
    std::vector<int> corners {42};
    fitter.FindCorners(Polyline({{0, 0}, {50, 0}}), samples, corners);
    EXPECT_EQ(corners, (std::vector<int> {0, int(samples.GetNumPoints()) - 1}));
    EXPECT_TRUE(samples.IsPolyline());

    fitter.FindCorners(GR_BezierPath2d(), samples, corners);
    EXPECT_TRUE(corners.empty());
    EXPECT_EQ(samples.GetNumPoints(), 0u);
}

TEST(GR_BezierPath2dFitter, CurveFlattenedToMoreSamplesThanAPathHoldsStillFits)
{
    // 20,000 tight curls, flattened to far more than 65,535 samples.
    GR_BezierPath2d curls;
    curls.Append(GR_Point2d(0, 0), true);
    for (int k = 0; k < 20000; ++k) {
        const double x = k * 0.2;
        curls.Append(Cubic({x, 0}, {x, 40}, {x + 0.2, -40}, {x + 0.2, 0}));
    }
    for (double tolerance : {0.5, 5.0}) {
        GR_BezierPath2d polyline;
        std::vector<int> corners;
        StandardFitter(tolerance).FindCorners(curls, polyline, corners);
        EXPECT_GT(polyline.GetNumPoints(), 20000u) << tolerance;
        EXPECT_EQ(polyline.GetFromPoint(), curls.GetFromPoint()) << tolerance;
        EXPECT_EQ(polyline.GetToPoint(), curls.GetToPoint()) << tolerance;
        ASSERT_GE(corners.size(), 2u) << tolerance;
        EXPECT_EQ(corners.front(), 0) << tolerance;
        EXPECT_EQ(corners.back(), int(polyline.GetNumPoints()) - 1) << tolerance;

        GR_BezierPath2d output;
        StandardFitter(tolerance).Fit(curls, output, false);
        EXPECT_EQ(output.GetFromPoint(), curls.GetFromPoint()) << tolerance;
        EXPECT_EQ(output.GetToPoint(), curls.GetToPoint()) << tolerance;
    }
}

TEST(GR_BezierPath2dFitter, OutputMayBeTheInput)
{
    const GR_BezierPath2d input = Polyline(Gesture(600));
    GR_BezierPath2d separate;
    StandardFitter(1.0).Fit(input, separate, false);
    GR_BezierPath2d same = input;
    StandardFitter(1.0).Fit(same, same, false);
    EXPECT_EQ(same, separate);
}

TEST(GR_BezierPath2dFitter, CurvedInputIsFlattenedBeforeFitting)
{
    GR_Bezier2d arc(3, GR_Constants::Closed, GR_Constants::Closed);
    arc.SetPoint(0, GR_Point2d(0, 0));
    arc.SetPoint(1, GR_Point2d(0, 100));
    arc.SetPoint(2, GR_Point2d(100, 100));
    arc.SetPoint(3, GR_Point2d(100, 0));
    GR_BezierPath2d input;
    input.Append(GR_Point2d(0, 0), true);
    input.Append(arc);
    GR_BezierPath2d output;
    StandardFitter(2.0).Fit(input, output, false);
    ASSERT_GE(output.GetNumPointsOnCurve(), 2u);
    std::vector<GR_Point2d> onArc;
    for (int i = 0; i <= 100; ++i)
        onArc.push_back(arc.Evaluate(i / 100.0));
    // The flattening, at a resolution equal to the tolerance, adds its own
    // deviation to the fit's.
    EXPECT_LT(MaxDeviation(onArc, output), 3.0);
}

TEST(GR_BezierPath2dFitter, NonFiniteSamplesAreRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const GR_Point2d& bad : {GR_Point2d(nan, 0), GR_Point2d(0, inf)}) {
        const GR_BezierPath2d input = Polyline({{0, 0}, bad, {10, 10}, {20, 0}, {30, 10}});
        Fitter noResampling(1.0, 3, Fitter::RecursiveSubdivision, Fitter::ChordLength, Fitter::WithCorners,
            Fitter::NoResampling, Fitter::NoTangentOptimization, 3, 100.0);
        GR_BezierPath2d output;
        EXPECT_THROW(noResampling.Fit(input, output, false), std::invalid_argument);
        EXPECT_THROW(StandardFitter(1.0).Fit(input, output, false), std::invalid_argument);
    }
}

TEST(GR_BezierPath2dFitter, NonFiniteCoordinateIsRefusedWhereverItLies)
{
    // The samples are checked four at a time, then the last few one at a
    // time: a bad coordinate of either axis in any place is refused, with
    // the wide loops and without.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Restore
    {
        ~Restore() { Fitter::SetUseWideLanes(true); }
    } restore;
    const auto fitter = [] {
        return Fitter(1.0, 3, Fitter::RecursiveSubdivision, Fitter::ChordLength, Fitter::WithCorners,
            Fitter::NoResampling, Fitter::NoTangentOptimization, 3, 100.0);
    };
    for (const bool wide : {true, false}) {
        Fitter::SetUseWideLanes(wide);
        SCOPED_TRACE(Fitter::UsesWideLanes() ? "four samples a step" : "one sample a step");
        for (const int count : {2, 3, 9})
            for (int at = 0; at < count; ++at)
                for (const double bad : {nan, inf, -inf})
                    for (const int axis : {0, 1}) {
                        std::vector<GR_Point2d> points;
                        for (int i = 0; i < count; ++i)
                            points.emplace_back(10.0 * i, 10.0 * (i % 2));
                        (axis == 0 ? points[at].m_x : points[at].m_y) = bad;
                        GR_BezierPath2d output;
                        EXPECT_THROW(fitter().Fit(Polyline(points), output, false), std::invalid_argument)
                            << count << " samples, " << bad << " at " << at << " on axis " << axis;
                    }
    }
}

TEST(GR_BezierPath2dFitter, SmoothAndFitEvensOutANoisyLine)
{
    std::vector<GR_Point2d> noisy;
    for (int i = 0; i <= 200; ++i)
        noisy.emplace_back(i, (i % 2 == 0) ? 1.5 : -1.5);
    GR_BezierPath2d path = Polyline(noisy);
    GR_BezierPath2d direct;
    StandardFitter(1.0).Fit(path, direct, false);
    GR_BezierPath2dOperator::SmoothAndFit(path, path, 50, 1.0);
    ASSERT_GE(path.GetNumPointsOnCurve(), 2u);
    EXPECT_LT(path.GetNumPointsOnCurve(), direct.GetNumPointsOnCurve());
    // Smoothing keeps the two end samples where they were.
    for (unsigned k = 1; k + 1 < path.GetNumPointsOnCurve(); ++k)
        EXPECT_LT(std::abs(path.GetPoint(path.GetOnCurveIndex(k)).m_y), 0.5) << k;
}

} // namespace
