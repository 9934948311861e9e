#pragma once

#include <cstddef>
#include <vector>

#include "GR_Point2d.h"

class GR_Bezier2d;
class GR_BezierPath2d;

// Free operations on paths and point lists: smoothing, resampling, binomial
// coefficients and degree reduction.
namespace GR_BezierPath2dOperator {

// Each pass moves every point but the first and last to 1/4 previous +
// 1/2 itself + 1/4 next (using the values before the pass).
void Smooth(GR_BezierPath2d& path, int passes);

// Resample so that consecutive points are at most `spacing` apart in each
// axis, keeping every input point; the path output has every point on the
// curve. A spacing that is not positive copies the input. So that absurd
// coordinates cannot exhaust memory, a pair with a non-finite coordinate is
// not subdivided, and a result that would exceed MaxInterpolatedPoints is
// replaced by a copy of the input.
void Interpolate(double spacing, const std::vector<GR_Point2d>& in, GR_BezierPath2d& out);
void Interpolate(double spacing, const GR_BezierPath2d& in, std::vector<GR_Point2d>& out);
void Interpolate(double spacing, const std::vector<GR_Point2d>& in, std::vector<GR_Point2d>& out);
// As many points as a path holds.
inline constexpr size_t MaxInterpolatedPoints = 65535;

// C(n, k) for 0 <= k <= n <= 33 (the largest n whose row fits in int32);
// 0 outside that range.
int GetBinomialCoefficient(int n, int k);

// Replaces beziers above a maximum degree by chains of lower-degree pieces
// within a tolerance (cubics to quadratics for formats that have no
// cubics).
class DegreeReducer
{
public:
    // A maximum degree below 1 counts as 1.
    DegreeReducer(int maxDegree, double tolerance)
        : m_maxDegree(maxDegree)
        , m_tolerance(tolerance)
    { }

    // One less than the number of pieces a bezier is cut into; never
    // negative, and bounded so that huge or non-finite curves stay cheap.
    int GetNumDivisions(const GR_Bezier2d& bezier) const;
    void SetMaxDegree(const GR_Bezier2d& bezier, GR_BezierPath2d& path) const;
    // Appends to out, which is not cleared first.
    void ComputeApproximation(const GR_BezierPath2d& in, GR_BezierPath2d& out) const;

    static constexpr int MaxDivisions = 1024;

private:
    int m_maxDegree;
    double m_tolerance;
};

} // namespace GR_BezierPath2dOperator
