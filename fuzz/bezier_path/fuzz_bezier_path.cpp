// Reads two path records from arbitrary bytes and, when they parse, runs the
// geometry pipeline on them: evaluation, cutting, point insertion,
// flattening, resampling, degree reduction, intersections, containment and
// fitting. Every step must finish in bounded time and memory whatever the
// coordinates.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "CPersistentStore.h"
#include "DB_Exception.h"
#include "DB_MemFile.h"
#include "GR_BezierDiscretizer.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dFitter.h"
#include "GR_BezierPath2dOperator.h"
#include "GR_BezierPathDiscretizer.h"
#include "GR_Matrix2x3.h"

namespace {

// Larger inputs add nothing the small ones cannot reach, only time.
constexpr size_t kMaxInput = 1024;

// The upper six bits of selector choose a curve parameter and the lower two a resolution, so one
// byte steers the whole run. Path a stays const: steps that change a path work on copies, and b
// serves only as a second operand.
void Pipeline(const GR_BezierPath2d& a, const GR_BezierPath2d& b, uint8_t selector)
{
    const unsigned segments = a.GetNumSegments();
    const double resolutions[4] = {0.25, 1.0, 4.0, 16.0};
    const double resolution = resolutions[selector & 3];

    std::vector<GR_Point2d> points;
    // The same path is flattened twice, once into a vector in one call and once point by point
    // after Init, so both ways of using the discretizer are run.
    GR_BezierPathDiscretizer discretizer(resolution, nullptr);
    discretizer.Discretize(a, points);
    discretizer.Init(a);
    GR_Point2d p;
    while (discretizer.GetNextPoint(p)) { }

    // A path without segments has no parameter to evaluate, and segments - 0.5 below would be
    // negative. The steps after this block still run on such a path.
    if (segments > 0) {
        // The fraction runs from 0 to 63/64, so t never reaches the end of the path. For example,
        // selector 131 gives resolution 16.0 and 32/64, which on four segments makes t 2.0,
        // exactly a joint.
        const double t = segments * ((selector >> 2) / 64.0);
        a.Evaluate(t);
        GR_Segment2d::PointInfo info;
        a.EvaluateAndRound(t, info);
        a.GetFromTangent();
        a.GetToTangent();
        double best = 1e300;
        double parameter = 0;
        a.GetClosestPoint(b.IsEmpty() ? GR_Point2d() : b.GetPoint(0), best, parameter);

        GR_BezierPath2d first, second;
        a.SplitAndRound(t, first, second);
        GR_BezierPath2d cut = a;
        cut.TruncateAndRound(t / 2, t);
        GR_BezierPath2d inserted = a;
        // The list is deliberately not sorted, and its first two entries coincide when t is 0. The
        // last is the middle of the final segment.
        std::vector<double> parameters = {t, t / 3, segments - 0.5};
        // Only a length_error counts as a refusal here; another exception type leaves Pipeline and
        // ends the run.
        try {
            inserted.InsertPoints(parameters);
        } catch (const std::length_error&) { }
    }

    GR_BezierPath2d reduced;
    try {
        GR_BezierPath2dOperator::DegreeReducer(2, 0.5).ComputeApproximation(a, reduced);
    } catch (const std::length_error&) { }

    std::vector<GR_Point2d> resampled;
    GR_BezierPath2dOperator::Interpolate(3.0, a, resampled);
    GR_BezierPath2d smoothed = a;
    GR_BezierPath2dOperator::Smooth(smoothed, 2);
    GR_BezierPath2d moved = a;
    moved *= GR_Matrix2x3::CreateRotate(0.5);
    moved.Straighten();
    moved.OptimizeMemory();
    moved.Reverse();

    std::vector<GR_Segment2d::Intersection> crossings;
    a.GetIntersections(b, false, crossings);
    a.GetIntersections(true, crossings);
    if (!b.IsEmpty())
        a.IsContaining(b.GetPoint(0), GR_Constants::NonZero);

    try {
        GR_BezierPath2dFitter fitter(1.0, GR_BezierPath2dFitter::StandardUnused,
            GR_BezierPath2dFitter::RecursiveSubdivision, GR_BezierPath2dFitter::ChordLength,
            GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
            GR_BezierPath2dFitter::NoTangentOptimization, GR_BezierPath2dFitter::StandardIterations,
            GR_BezierPath2dFitter::StandardCornerAngle);
        GR_BezierPath2d fitted;
        fitter.Fit(a, fitted, false);
    } catch (const std::exception&) {
        // The fitter refuses what it cannot sample; that is an answer.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > kMaxInput)
        return 0;
    DB_MemFile file;
    if (size > 1)
        file.Write(data + 1, static_cast<uint32_t>(size - 1));
    CPersistentStore store(file, true);
    GR_BezierPath2d a;
    GR_BezierPath2d b;
    try {
        // Both paths come from one stream, so b starts where a ended, and a failure in either
        // drops the input.
        store >> a;
        store >> b;
    } catch (const DB_Exception&) {
        return 0;
    }
    // This call stands outside the try block, so a DB_Exception thrown by the geometry is not
    // mistaken for a record that failed to parse.
    Pipeline(a, b, data[0]);
    return 0;
}
