#include "GR_BezierPath2dOperator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"

namespace GR_BezierPath2dOperator {

namespace {

// The x and y of a point side by side: each lane does the scalar
// operations on its coordinate, so the values are the same bit for bit.
typedef double Pair __attribute__((vector_size(16)));

inline Pair Load(const GR_Point2d& p)
{
    return Pair {p.m_x, p.m_y};
}

#if defined(__x86_64__)
bool HasAvx()
{
    static const bool s_avx = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return s_avx;
}

// One pass of Smooth over the n >= 3 points, in place, two points a step:
// a 256-bit register holds the x and y of two points side by side, each
// lane doing the operations of the plain loop in its order (no fused
// multiply-add), so the floats stored are the same. The points from the
// one being smoothed on are read before they are written; the one before
// it, already written, is carried from the step before, as it was read.
// Two points from points[i] as doubles.
[[gnu::target("avx")]] inline __m256d ReadTwo(const GR_BezierPath2d::Point* points, unsigned i)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(&points[i].m_x));
}

// One point as doubles.
inline __m128d ReadOne(const GR_BezierPath2d::Point* points, unsigned i)
{
    return _mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&points[i].m_x))));
}

[[gnu::target("avx")]] void SmoothPassAvx(GR_BezierPath2d::Point* points, unsigned n)
{
    const __m256d quarter = _mm256_set1_pd(0.25);
    const __m256d half = _mm256_set1_pd(0.5);
    // The first point in the upper lanes, where the step reads the point
    // before its first.
    __m256d before = _mm256_castpd128_pd256(_mm_setzero_pd());
    before = _mm256_insertf128_pd(before, ReadOne(points, 0), 1);
    unsigned i = 1;
    for (; i + 2 < n; i += 2) {
        const __m256d cur = ReadTwo(points, i);
        const __m256d next = ReadTwo(points, i + 1);
        const __m256d prev = _mm256_permute2f128_pd(before, cur, 0x21);
        const __m256d smoothed = quarter * prev + half * cur + quarter * next;
        _mm_storeu_ps(&points[i].m_x, _mm256_cvtpd_ps(smoothed));
        before = cur;
    }
    if (i + 1 < n) {
        const __m128d prev = _mm256_extractf128_pd(before, 1);
        const __m128d smoothed
            = _mm_set1_pd(0.25) * prev + _mm_set1_pd(0.5) * ReadOne(points, i) + _mm_set1_pd(0.25) * ReadOne(points, i + 1);
        _mm_store_sd(reinterpret_cast<double*>(&points[i].m_x), _mm_castps_pd(_mm_cvtpd_ps(smoothed)));
    }
}
#endif

} // namespace

void Smooth(GR_BezierPath2d& path, int passes)
{
    const unsigned n = path.GetNumPoints();
    if (n == 0)
        return;
#if defined(__x86_64__)
    if (n >= 3 && HasAvx()) {
        for (int pass = 0; pass < passes; ++pass)
            SmoothPassAvx(path.GetPointData(), n);
        return;
    }
#endif
    const Pair quarter = {0.25, 0.25};
    const Pair half = {0.5, 0.5};
    for (int pass = 0; pass < passes; ++pass) {
        // Each point becomes GR_Point2d::Interpolate(prev, 0.25, cur, 0.5,
        // next) of the points as they were before the pass (its third
        // weight 1 - 0.25 - 0.5 is exactly 0.25), written out x and y side
        // by side: the same operations in the same order. The point before
        // and the point itself are carried, as they were read.
        if (n < 3)
            break;
        Pair prev = Load(path.GetPoint(0));
        Pair cur = Load(path.GetPoint(1));
        for (unsigned i = 1; i + 1 < n; ++i) {
            const Pair next = Load(path.GetPoint(i + 1));
            const Pair smoothed = quarter * prev + half * cur + quarter * next;
            path.SetPoint(i, GR_Point2d(smoothed[0], smoothed[1]));
            prev = cur;
            cur = next;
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

inline void Store(Pair v, GR_Point2d* to)
{
    to->m_x = v[0];
    to->m_y = v[1];
}

// Whether a difference is shorter than the limit on both axes: false for a
// difference that is not a number, as StepCount tests it.
inline bool BothShorter(Pair d, Pair limit)
{
#if defined(__SSE2__)
    const __m128d magnitude = _mm_andnot_pd(_mm_set1_pd(-0.0), __m128d(d));
    return _mm_movemask_pd(_mm_cmplt_pd(magnitude, __m128d(limit))) == 3;
#else
    return (std::fabs(d[0]) < limit[0]) & (std::fabs(d[1]) < limit[1]);
#endif
}

#if defined(__x86_64__)
// The first steps of a path's points that are shorter than the spacing on
// both axes, two at a time: each emitted as its start p + 0 * (q - p), the
// doubles of both steps in one 256-bit register, each lane doing the plain
// loop's operations (no fused multiply-add), so the values are the same.
// Stops before a pair of steps that holds a longer one (or a coordinate
// that is not a number), or that runs past the points; returns how many
// starts it emitted.
static_assert(sizeof(GR_Point2d) == 2 * sizeof(double) && sizeof(GR_BezierPath2d::Point) == 2 * sizeof(float));
[[gnu::target("avx")]] size_t ShortStepsAvx(
    const GR_BezierPath2d::Point* points, size_t count, double spacing, GR_Point2d* emit)
{
    const __m256d limit = _mm256_set1_pd(spacing);
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d zero = _mm256_setzero_pd();
    size_t k = 0;
    for (; k + 2 < count; k += 2) {
        const __m256d p = _mm256_cvtps_pd(_mm_loadu_ps(&points[k].m_x));
        const __m256d q = _mm256_cvtps_pd(_mm_loadu_ps(&points[k + 1].m_x));
        const __m256d d = q - p;
        const __m256d shorter = _mm256_cmp_pd(_mm256_andnot_pd(sign, d), limit, _CMP_LT_OQ);
        if (_mm256_movemask_pd(shorter) != 0xF)
            break;
        _mm256_storeu_pd(&emit[k].m_x, p + zero * d);
    }
    return k;
}
#endif

// Resamples the count points that point(i) reads into out (which must not be
// where they are read from): every step from one point to the next is cut
// into StepCount equal parts, each part's start p + (j / k) * d emitted, then
// the last point. Returns false when the spacing is not positive, there is
// no point or the result would hold more than MaxInterpolatedPoints; out is
// then undefined.
//
// The steps of a traced outline are all shorter than the spacing, one part
// each, emitted as p + 0 * d: the points are first emitted so, in one pass
// into out sized once for them, until a longer step is met; from there the
// rest is counted, out grown once to the full count and the rest emitted.
//
// shortSteps(emit) may emit the first starts of short steps itself and
// return how many it emitted (fewer than count).
template <typename PointAt, typename ShortSteps>
bool ResampleInto(double spacing, size_t count, PointAt point, ShortSteps shortSteps, std::vector<GR_Point2d>& out)
{
    if (!(spacing > 0.0) || count == 0 || count > MaxInterpolatedPoints)
        return false;
    out.resize(count);
    GR_Point2d* emit = out.data();
    const Pair limit = {spacing, spacing};
    const size_t emitted = shortSteps(emit);
    emit += emitted;
    Pair p = Load(point(emitted));
    size_t i = emitted + 1;
    for (; i < count; ++i) {
        const Pair q = Load(point(i));
        const Pair d = q - p;
        if (!BothShorter(d, limit))
            break;
        Store(p + 0.0 * d, emit++);
        p = q;
    }
    if (i < count) {
        double total = double(i);
        for (size_t m = i; m < count; ++m)
            total += StepCount(point(m - 1), point(m), spacing);
        if (!(total <= double(MaxInterpolatedPoints)))
            return false;
        out.resize(static_cast<size_t>(total));
        emit = out.data() + (i - 1);
        for (; i < count; ++i) {
            const GR_Point2d from = point(i - 1);
            const GR_Point2d to = point(i);
            const GR_Vector2d d = to - from;
            const auto steps = static_cast<int64_t>(StepCount(from, to, spacing));
            for (int64_t j = 0; j < steps; ++j)
                *emit++ = from + (double(j) / double(steps)) * d;
        }
    }
    *emit = point(count - 1);
    return true;
}

void AllPoints(const GR_BezierPath2d& path, std::vector<GR_Point2d>& out)
{
    out.resize(path.GetNumPoints());
    for (unsigned i = 0; i < out.size(); ++i)
        out[i] = path.GetPoint(i);
}

} // namespace

void Interpolate(double spacing, const std::vector<GR_Point2d>& in, GR_BezierPath2d& out)
{
    std::vector<GR_Point2d> points;
    Interpolate(spacing, in, points);
    out.Clear();
    for (const GR_Point2d& p : points)
        out.Append(p, true);
}

void Interpolate(double spacing, const GR_BezierPath2d& in, std::vector<GR_Point2d>& out)
{
    const size_t count = in.GetNumPoints();
    const auto shortSteps = [&](GR_Point2d* emit) -> size_t {
#if defined(__x86_64__)
        if (HasAvx())
            return ShortStepsAvx(in.GetPointData(), count, spacing, emit);
#endif
        (void)emit;
        return 0;
    };
    if (!ResampleInto(spacing, count, [&in](size_t i) { return in.GetPoint(unsigned(i)); }, shortSteps, out))
        AllPoints(in, out);
    // The last output point is the path's last on-curve point, which ends
    // every well-formed path anyway.
    if (spacing > 0.0 && !out.empty() && in.GetNumPointsOnCurve() > 0)
        out.back() = in.GetToPoint();
}

void Interpolate(double spacing, const std::vector<GR_Point2d>& in, std::vector<GR_Point2d>& out)
{
    if (&in == &out) {
        const std::vector<GR_Point2d> copy = in;
        Interpolate(spacing, copy, out);
        return;
    }
    const GR_Point2d* points = in.data();
    if (!ResampleInto(
            spacing, in.size(), [points](size_t i) { return points[i]; }, [](GR_Point2d*) { return size_t(0); }, out))
        out = in;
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
