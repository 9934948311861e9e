#include "GR_BezierPath2dOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"

namespace GR_BezierPath2dOperator {

void Smooth(GR_BezierPath2d& path, int passes)
{
    const unsigned n = path.GetNumPoints();
    if (n == 0)
        return;
    for (int pass = 0; pass < passes; ++pass) {
        GR_Point2d prev = path.GetPoint(0);
        for (unsigned i = 1; i + 1 < n; ++i) {
            const GR_Point2d cur = path.GetPoint(i);
            const GR_Point2d next = path.GetPoint(i + 1);
            // GR_Point2d::Interpolate(prev, 0.25, cur, 0.5, next), whose
            // third weight 1 - 0.25 - 0.5 is exactly 0.25, written out so
            // that it is inlined: the same operations in the same order.
            path.SetPoint(i,
                GR_Point2d(0.25 * prev.m_x + 0.5 * cur.m_x + 0.25 * next.m_x,
                    0.25 * prev.m_y + 0.5 * cur.m_y + 0.25 * next.m_y));
            prev = cur;
        }
    }
}

namespace {

bool IsFinite(const GR_Point2d& p)
{
    return std::isfinite(p.m_x) && std::isfinite(p.m_y);
}

// Number of steps from p to q; a pair with a non-finite coordinate is one
// step, so that the count stays bounded.
inline double StepCount(const GR_Point2d& p, const GR_Point2d& q, double spacing)
{
    const double ax = std::fabs(q.m_x - p.m_x);
    const double ay = std::fabs(q.m_y - p.m_y);
    // Steps shorter than the spacing on both axes (a traced outline's, all
    // of them) are one step: a quotient of a smaller by a larger positive
    // double is below 1 after rounding too, so the floors below are 0. A
    // non-finite coordinate makes its difference infinite or NaN, which
    // fails the test, so the pair is looked at below.
    if (ax < spacing && ay < spacing)
        return 1.0;
    if (!IsFinite(p) || !IsFinite(q))
        return 1.0;
    const double kx = std::floor(ax / spacing) + 1.0;
    const double ky = std::floor(ay / spacing) + 1.0;
    return std::max(kx, ky);
}

// The resampled points of a list, or the list itself when the spacing is
// not positive or the result would hold more than MaxInterpolatedPoints.
std::vector<GR_Point2d> Resample(double spacing, std::vector<GR_Point2d> in)
{
    if (!(spacing > 0.0) || in.empty())
        return in;
    double total = 1.0;
    for (size_t i = 0; i + 1 < in.size(); ++i)
        total += StepCount(in[i], in[i + 1], spacing);
    if (!(total <= double(MaxInterpolatedPoints)))
        return in;
    if (total == double(in.size())) {
        // Every step is one step (a traced outline's are): each point is
        // its own first sample, found as the loop below finds it, in place
        // (point i + 1 is still the input's when point i is found).
        for (size_t i = 0; i + 1 < in.size(); ++i)
            in[i] = in[i] + 0.0 * (in[i + 1] - in[i]);
        return in;
    }
    std::vector<GR_Point2d> out;
    out.reserve(static_cast<size_t>(total));
    for (size_t i = 0; i + 1 < in.size(); ++i) {
        const GR_Point2d& p = in[i];
        const GR_Vector2d d = in[i + 1] - p;
        const auto k = static_cast<int64_t>(StepCount(p, in[i + 1], spacing));
        for (int64_t j = 0; j < k; ++j)
            out.push_back(p + (double(j) / double(k)) * d);
    }
    out.push_back(in.back());
    return out;
}

std::vector<GR_Point2d> AllPoints(const GR_BezierPath2d& path)
{
    std::vector<GR_Point2d> points(path.GetNumPoints());
    for (unsigned i = 0; i < points.size(); ++i)
        points[i] = path.GetPoint(i);
    return points;
}

} // namespace

void Interpolate(double spacing, const std::vector<GR_Point2d>& in, GR_BezierPath2d& out)
{
    const std::vector<GR_Point2d> points = Resample(spacing, in);
    out.Clear();
    for (const GR_Point2d& p : points)
        out.Append(p, true);
}

void Interpolate(double spacing, const GR_BezierPath2d& in, std::vector<GR_Point2d>& out)
{
    std::vector<GR_Point2d> points = Resample(spacing, AllPoints(in));
    // The last output point is the path's last on-curve point, which ends
    // every well-formed path anyway.
    if (spacing > 0.0 && !points.empty() && in.GetNumPointsOnCurve() > 0)
        points.back() = in.GetToPoint();
    out = std::move(points);
}

void Interpolate(double spacing, const std::vector<GR_Point2d>& in, std::vector<GR_Point2d>& out)
{
    out = Resample(spacing, in);
}

int GetBinomialCoefficient(int n, int k)
{
    if (n < 0 || n > 33 || k < 0 || k > n)
        return 0;
    int64_t c = 1;
    for (int i = 0; i < k; ++i)
        c = c * (n - i) / (i + 1);
    return static_cast<int>(c);
}

int DegreeReducer::GetNumDivisions(const GR_Bezier2d& bezier) const
{
    const int n = static_cast<int>(bezier.m_degree);
    if (n == 0 || n <= m_maxDegree)
        return 0;
    GR_Vector2d v;
    for (int i = 0; i <= n; ++i) {
        const double w = (i % 2 ? -1.0 : 1.0) * GetBinomialCoefficient(n, i);
        v += w * bezier.m_points[i].GetVector();
    }
    const double divisions = std::floor(std::pow(v.GetLength() * double(n - m_maxDegree) / m_tolerance, 1.0 / n));
    // Huge, non-finite or tolerance-free requests are held to a bounded
    // number of pieces.
    if (std::isnan(divisions) || divisions < 0.0)
        return 0;
    return static_cast<int>(std::min(divisions, double(MaxDivisions)));
}

void DegreeReducer::SetMaxDegree(const GR_Bezier2d& bezier, GR_BezierPath2d& path) const
{
    const int maxDegree = std::max(m_maxDegree, 1);
    const int degree = static_cast<int>(bezier.m_degree);
    if (maxDegree >= degree) {
        path.Append(bezier);
        return;
    }
    const int n = GetNumDivisions(bezier);
    for (int i = 0; i <= n; ++i) {
        GR_Bezier2d piece(bezier);
        piece.Truncate(double(i) / double(n + 1), double(i + 1) / double(n + 1));
        piece.DecrementDegree(degree - maxDegree);
        if (i > 0)
            piece.SetFromPoint(path.GetToPoint());
        path.Append(piece);
    }
}

void DegreeReducer::ComputeApproximation(const GR_BezierPath2d& in, GR_BezierPath2d& out) const
{
    GR_Bezier2d curve(3, GR_Constants::Closed, GR_Constants::Closed);
    const unsigned segments = in.GetNumSegments();
    for (unsigned k = 0; k < segments; ++k) {
        in.GetBezier(static_cast<int>(k), curve);
        SetMaxDegree(curve, out);
    }
}

} // namespace GR_BezierPath2dOperator
