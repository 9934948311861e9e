#include "GR_BezierPath2dFitter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "GR_Bezier2d.h"
#include "GR_BezierPath2d.h"
#include "GR_BezierPath2dOperator.h"
#include "GR_BezierPathDiscretizer.h"

namespace {

constexpr GR_Constants::Boundary Closed = GR_Constants::Closed;

// Most samples a tangent estimate reads on one side of its sample. The
// tangent window is a length along the samples, and a pen or a flattened
// path puts at most a few hundred samples in it; only stalled lengths
// (duplicate samples, or steps lost against a huge running length) put
// tens of thousands in, and then every split of the span would reread them.
constexpr int kMaxTangentReach = 1024;

// A path holds at most GR_BezierPath2d::MaxPoints points, and FindCorners
// hands the samples over as one; every cubic of a recursive fit spans at
// least three sample steps, so a fit of that many samples also fits in a
// path. More samples (a long curved stroke flattened finely) are thinned to
// that many: samples closer than a small step to the last kept one are
// dropped, the step starting at a quarter of the tolerance (pen stalls and
// near duplicates go first, invisibly at the tolerance) and doubling until
// the samples are few enough. The first and last samples always stay.
void ThinSamples(std::vector<GR_Point2d>& samples, double tolerance)
{
    const size_t limit = GR_BezierPath2d::MaxPoints;
    if (samples.size() <= limit)
        return;
    double step = tolerance > 0.0 && std::isfinite(tolerance) ? tolerance / 4.0 : GR_Constants::GridStep;
    std::vector<GR_Point2d> kept;
    for (;; step *= 2.0) {
        kept.clear();
        kept.push_back(samples.front());
        const double stepSq = step * step;
        for (size_t i = 1; i + 1 < samples.size(); ++i)
            if (samples[i].GetDistanceSq(kept.back()) >= stepSq)
                kept.push_back(samples[i]);
        // The last sample is added below.
        if (kept.size() < limit)
            break;
    }
    kept.push_back(samples.back());
    samples = std::move(kept);
}

// The x and y of a point or vector side by side, for the hot loops: each
// lane does the very operations the scalar code does on that coordinate,
// so the values are the same bit for bit.
typedef double Pair __attribute__((vector_size(16)));

inline Pair Load(const GR_Point2d& p)
{
    return Pair {p.m_x, p.m_y};
}

inline Pair Load(const GR_Vector2d& v)
{
    return Pair {v.m_x, v.m_y};
}

inline Pair Splat(double u)
{
    return Pair {u, u};
}

// One de Casteljau step, as GR_Bezier2d::Evaluate takes it.
inline Pair LerpPair(Pair a, Pair b, Pair u)
{
    return a + u * (b - a);
}

// GR_Vector2d::Dot on pairs.
inline double DotPair(Pair a, Pair b)
{
    const Pair p = a * b;
    return p[0] + p[1];
}

// Four doubles a register: the sums' totals, and four local parameters.
typedef double Quad __attribute__((vector_size(32)));
// Quads are passed and returned only inside this file's always-inlined
// helpers, so the calling convention GCC warns of never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

// Two consecutive points or vectors (two doubles each, nothing else), or
// four consecutive doubles.
inline Quad LoadTwo(const void* first)
{
    Quad q;
    std::memcpy(&q, first, sizeof q);
    return q;
}

// The most samples a step the processor's registers take: 8 with AVX-512,
// 4 with AVX2, else 1.
int ProcessorLaneWidth()
{
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") != 0)
        return 8;
    if (__builtin_cpu_supports("avx2") != 0)
        return 4;
#elif defined(__i386__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2") != 0)
        return 4;
#endif
    return 1;
}

std::atomic<int>& LaneWidthFlag()
{
    static std::atomic<int> s_width {ProcessorLaneWidth()};
    return s_width;
}

bool HasAvx2()
{
    return LaneWidthFlag().load(std::memory_order_relaxed) >= 4;
}

bool HasAvx512()
{
    return LaneWidthFlag().load(std::memory_order_relaxed) >= 8;
}

// The samples' x and y, each in an array of its own, so that the wide loops
// load four samples' x (or y) in sample order. Passed by value, as the
// error arrays are: held by reference, their pointers were read again
// after every store through the error arrays.
struct SampleAxes
{
    const double* x;
    const double* y;
};

// The error vectors of a cubic's samples, x and y in arrays of their own
// for the same reason.
struct ErrorAxes
{
    double* x;
    double* y;

    void Store(int i, Pair e) const
    {
        x[i] = e[0];
        y[i] = e[1];
    }
    Pair Load(int i) const { return Pair {x[i], y[i]}; }
};

// What ComputeError gathers over a cubic's samples. The sum is gathered
// in four lanes, the squared error of sample first + 1 + j in lane j mod 4,
// and the lanes are added (0 + 1) + (2 + 3) at the end, whether the
// processor takes four samples a step or one.
struct ErrorTally
{
    double sum = 0.0;
    double maxSq = 0.0;
    int maxIndex = 0;
    int over = 0;
};

inline double JoinLanes(const double (&lanes)[4])
{
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

// The largest squared error and the first sample that has it, kept apart
// for the lanes of a loop that takes several samples a step (chains of
// comparisons that do not wait on each other) and then joined.
struct Worst
{
    double maxSq = 0.0;
    int maxIndex = 0;

    [[gnu::always_inline]] void Add(double errorSq, int i)
    {
        const bool worse = errorSq > maxSq;
        maxSq = worse ? errorSq : maxSq;
        maxIndex = worse ? i : maxIndex;
    }
    // The first sample with the largest error of both, as one chain in
    // sample order finds it.
    void Join(const Worst& other)
    {
        if (other.maxSq > maxSq || (other.maxSq == maxSq && other.maxIndex < maxIndex)) {
            maxSq = other.maxSq;
            maxIndex = other.maxIndex;
        }
    }
};

[[gnu::always_inline]] inline void Tally(
    ErrorTally& tally, double& lane, Worst& worst, double errorSq, int i, double toleranceSq)
{
    lane += errorSq;
    worst.Add(errorSq, i);
    tally.over += errorSq >= toleranceSq ? 1 : 0;
}

// The error of sample i against the cubic p at the sample's local
// parameter (GR_Bezier2d::Evaluate's de Casteljau steps).
[[gnu::always_inline]] inline Pair SampleError(const Pair (&p)[4], const GR_Point2d* samples, const double* local, int i)
{
    const Pair u = Splat(local[i]);
    const Pair a = LerpPair(p[0], p[1], u), b = LerpPair(p[1], p[2], u), c = LerpPair(p[2], p[3], u);
    return LerpPair(LerpPair(a, b, u), LerpPair(b, c, u), u) - Load(samples[i]);
}

// The error vector of each sample first + 1 .. last - 1 against the cubic
// p, stored in errors and tallied. The samples are taken four at a time,
// then the last few one at a time, as the wide loop takes them: once a
// squared error exceeds decidedSq only the worst sample is looked for, and
// the sum, the count and the stored errors stop at the end of that sample's
// four (at that sample among the last few).
// The samples' axes are for the wide loop's signature; this one reads the
// points.
ErrorTally CubicErrorsBase(const Pair (&p)[4], const GR_Point2d* samples, SampleAxes /*axes*/,
    const double* local, ErrorAxes errors, int first, int last, double toleranceSq, double decidedSq)
{
    ErrorTally tally;
    Worst worst;
    double lanes[4] = {0.0, 0.0, 0.0, 0.0};
    bool decided = false;
    int i = first + 1;
    for (; i + 3 < last && !decided; i += 4) {
        for (int k = 0; k < 4; ++k) {
            const Pair e = SampleError(p, samples, local, i + k);
            errors.Store(i + k, e);
            const double errorSq = DotPair(e, e);
            Tally(tally, lanes[k], worst, errorSq, i + k, toleranceSq);
            decided = decided || errorSq > decidedSq;
        }
    }
    for (int k = 0; i < last && !decided; ++i, ++k) {
        const Pair e = SampleError(p, samples, local, i);
        errors.Store(i, e);
        const double errorSq = DotPair(e, e);
        Tally(tally, lanes[k], worst, errorSq, i, toleranceSq);
        decided = errorSq > decidedSq;
    }
    for (; i < last; ++i) {
        const Pair e = SampleError(p, samples, local, i);
        worst.Add(DotPair(e, e), i);
    }
    tally.sum = JoinLanes(lanes);
    tally.maxSq = worst.maxSq;
    tally.maxIndex = worst.maxIndex;
    return tally;
}

// The local parameters of the samples first + 1 .. last - 1: each value's
// distance from the first over the span, four samples a step where the
// processor has the registers for it.
template <bool FourAtOnce>
[[gnu::always_inline]] inline void LocalParameters(
    const double* values, double* local, int first, int last, double span)
{
    const double start = values[first];
    int i = first + 1;
    if constexpr (FourAtOnce) {
        const Quad starts = Quad {start, start, start, start};
        const Quad spans = Quad {span, span, span, span};
        for (; i + 3 < last; i += 4) {
            const Quad q = (LoadTwo(values + i) - starts) / spans;
            std::memcpy(local + i, &q, sizeof q);
        }
    }
    for (; i < last; ++i)
        local[i] = (values[i] - start) / span;
}

void LocalParametersBase(const double* values, double* local, int first, int last, double span)
{
    LocalParameters<false>(values, local, first, last, span);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void LocalParametersAvx2(const double* values, double* local, int first, int last, double span)
{
    LocalParameters<true>(values, local, first, last, span);
}
#endif

// The least-squares sums of the samples first + 1 .. last - 1 at their
// local parameters, for the cubic from p0 to p3 (see ComputeCubicSums).
// Each sum is gathered in four lanes, the terms of sample first + 1 + j in
// lane j mod 4, and its lanes are added (0 + 1) + (2 + 3) at the end: the
// same totals, bit for bit, whether the processor takes four samples a
// step or one.
struct CubicSums
{
    enum Sum
    {
        X1x,
        X1y,
        X2x,
        X2y,
        C11,
        C12,
        C22,
        Count
    };
    double lanes[Count][4] = {};

    double Total(Sum sum) const { return JoinLanes(lanes[sum]); }
};

// Adds samples [from, to) to the sums, sample from to the given lane and
// each next sample to the next lane.
[[gnu::always_inline]] inline void AddSamples(
    CubicSums& sums, Pair p0, Pair p3, const GR_Point2d* samples, const double* local, int from, int to, int lane)
{
    for (int i = from; i < to; ++i, lane = (lane + 1) & 3) {
        const double u = local[i];
        const double v = 1.0 - u;
        const double b0 = v * v * v;
        const double b1 = 3.0 * u * v * v;
        const double b2 = 3.0 * u * u * v;
        const double b3 = u * u * u;
        const Pair d = Load(samples[i]) - p0 * Splat(b0 + b1) - p3 * Splat(b2 + b3);
        sums.lanes[CubicSums::X1x][lane] += d[0] * b1;
        sums.lanes[CubicSums::X1y][lane] += d[1] * b1;
        sums.lanes[CubicSums::X2x][lane] += d[0] * b2;
        sums.lanes[CubicSums::X2y][lane] += d[1] * b2;
        sums.lanes[CubicSums::C11][lane] += b1 * b1;
        sums.lanes[CubicSums::C12][lane] += b1 * b2;
        sums.lanes[CubicSums::C22][lane] += b2 * b2;
    }
}

CubicSums SumsBase(
    Pair p0, Pair p3, const GR_Point2d* samples, SampleAxes /*axes*/, const double* local, int first, int last)
{
    CubicSums sums;
    AddSamples(sums, p0, p3, samples, local, first + 1, last, 0);
    return sums;
}

// One Newton step for each sample first + 1 .. last - 1 towards the
// nearest point of the cubic: f are the first derivative's points, s the
// second's, e the stored errors. A zero denominator leaves the sample.
void NewtonStepsBase(
    const Pair (&f)[3], const Pair (&s)[2], ErrorAxes errors, double* local, int first, int last)
{
    for (int i = first + 1; i < last; ++i) {
        const double u = local[i];
        const Pair uu = Splat(u);
        const Pair e = errors.Load(i);
        const Pair d1 = LerpPair(LerpPair(f[0], f[1], uu), LerpPair(f[1], f[2], uu), uu);
        const Pair d2 = LerpPair(s[0], s[1], uu);
        const double denominator = DotPair(d1, d1) + DotPair(e, d2);
        if (denominator != 0.0)
            local[i] = u - DotPair(e, d1) / denominator;
    }
}

// GR_Point2d::GetDistance, inline: the same operations, so the same value.
inline double Distance(const GR_Point2d& a, const GR_Point2d& b)
{
    const GR_Vector2d d = a - b;
    return std::sqrt(d.Dot(d));
}

// The straightness window's ends of samples from .. from + count - 1 where
// every target is a number and the last sample reaches every right target
// (see DetectCorners): right and left carried from the sample before, both
// scans stopping inside the samples on their own. ends gets each sample's
// left and right end.
[[gnu::always_inline]] inline void OrderedWindowEnds(
    const double* values, double window, int from, int count, int& right, int& left, int* ends)
{
    for (int k = 0; k < count; ++k) {
        const int j = from + k;
        const double rightTarget = values[j] + window;
        const double leftTarget = values[j] - window;
        int r = std::max(right, j + 1);
        while (values[r] < rightTarget)
            ++r;
        right = r;
        while (values[left] < leftTarget)
            ++left;
        ends[2 * k] = std::max(left - 1, 0);
        ends[2 * k + 1] = right;
    }
}

// The straightness of the samples' windows: for each pair of window ends
// l and r, the distance between their samples over the length between
// them, 0 for no length, as DetectCorners forms it. Tells whether any of
// them is below low.
bool StraightnessBase(
    const GR_Point2d* samples, const double* values, const int* ends, double* ratios, int count, double low)
{
    bool below = false;
    for (int k = 0; k < count; ++k) {
        const int l = ends[2 * k];
        const int r = ends[2 * k + 1];
        const double length = values[r] - values[l];
        ratios[k] = length == 0.0 ? 0.0 : Distance(samples[l], samples[r]) / length;
        below = below || ratios[k] < low;
    }
    return below;
}

// The samples' x and y into arrays of their own; whether every sample is a
// finite point (a coordinate times zero is zero for a finite one, and not
// a number for an infinite one or one that is not a number).
bool SplitAxesBase(const GR_Point2d* samples, double* x, double* y, int n)
{
    double check = 0.0;
    for (int i = 0; i < n; ++i) {
        x[i] = samples[i].m_x;
        y[i] = samples[i].m_y;
        check += samples[i].m_x * 0.0 + samples[i].m_y * 0.0;
    }
    return check == 0.0;
}

// The ends of ordered windows (OrderedWindowEnds) and their straightness
// (StraightnessBase); whether any is below low.
bool OrderedWindowsBase(const GR_Point2d* samples, const double* values, int n, double window, int from, int count,
    int& right, int& left, int* ends, double* ratios, double low)
{
    OrderedWindowEnds(values, window, from, count, right, left, ends);
    return StraightnessBase(samples, values, ends, ratios, count, low);
}

#if defined(__x86_64__) || defined(__i386__)
// The points or vectors i .. i + 3 (two doubles each), split into x and y
// in the lane order {i, i + 2, i + 1, i + 3}.
[[gnu::target("avx2"), gnu::always_inline]] inline void SplitFour(const void* pairs, __m256d& x, __m256d& y)
{
    const __m256d a = _mm256_loadu_pd(static_cast<const double*>(pairs));
    const __m256d b = _mm256_loadu_pd(static_cast<const double*>(pairs) + 4);
    x = _mm256_unpacklo_pd(a, b);
    y = _mm256_unpackhi_pd(a, b);
}

// Four windows at a time, each lane with the scalar operations: the squares
// of a difference added x first (addition does not depend on the order of
// its two terms), then the root and the quotient, both correctly rounded.
[[gnu::target("avx2")]] bool StraightnessAvx2(
    const GR_Point2d* samples, const double* values, const int* ends, double* ratios, int count, double low)
{
    int k = 0;
    const __m256d zero = _mm256_setzero_pd();
    const __m256d lows = _mm256_set1_pd(low);
    __m256d below = zero;
    for (; k + 4 <= count; k += 4) {
        const int* e = ends + 2 * k;
        const auto difference = [&](int j) {
            return _mm_sub_pd(_mm_loadu_pd(&samples[e[2 * j]].m_x), _mm_loadu_pd(&samples[e[2 * j + 1]].m_x));
        };
        const __m256d d01 = _mm256_set_m128d(difference(1), difference(0));
        const __m256d d23 = _mm256_set_m128d(difference(3), difference(2));
        // {k, k + 2, k + 1, k + 3}.
        const __m256d squares = _mm256_hadd_pd(_mm256_mul_pd(d01, d01), _mm256_mul_pd(d23, d23));
        const __m256d length = _mm256_set_pd(values[e[7]] - values[e[6]], values[e[3]] - values[e[2]],
            values[e[5]] - values[e[4]], values[e[1]] - values[e[0]]);
        const __m256d ratio = _mm256_div_pd(_mm256_sqrt_pd(squares), length);
        const __m256d kept = _mm256_blendv_pd(ratio, zero, _mm256_cmp_pd(length, zero, _CMP_EQ_OQ));
        below = _mm256_or_pd(below, _mm256_cmp_pd(kept, lows, _CMP_LT_OQ));
        _mm256_storeu_pd(ratios + k, _mm256_permute4x64_pd(kept, 0xD8));
    }
    const bool rest = StraightnessBase(samples, values, ends + 2 * k, ratios + k, count - k, low);
    return _mm256_movemask_pd(below) != 0 || rest;
}

// OrderedWindowsBase a few samples at a time where it can: the samples are
// mostly evenly spaced, so that both ends of the next few windows lie one
// sample on from each other's. That guess is taken when it is the first
// sample at or beyond each target (the right end of sample j never before
// j + 1) and checked against the scans' own comparisons; otherwise, and near
// the last sample, the few are scanned one by one. The straightness of
// guessed windows reads their ends' samples in order, each lane with the
// operations of StraightnessAvx2 (differences x first, root, quotient, 0 for
// no length).
//
// The guess for sample j + m is right + 1 + m, right being the right end of
// sample j - 1 (at least j; before the first sample it is not yet one), and
// left + 1 + m for the left end: at or beyond its target, and the sample
// before it short of it unless that sample is j + m itself (right equal to
// j). The ends are stored as pairs, each one 64-bit value with the left end
// (left + 1 + m less one, never below 0) in its lower half.
constexpr int64_t kEndPairStep = (int64_t(1) << 32) + 1;

[[gnu::target("avx2")]] bool OrderedWindowsAvx2(const GR_Point2d* samples, const double* values, int n, double window,
    int from, int count, int& right, int& left, int* ends, double* ratios, double low)
{
    const __m256d windows = _mm256_set1_pd(window);
    const __m256d lows = _mm256_set1_pd(low);
    const __m256d zero = _mm256_setzero_pd();
    const __m256i pairSteps = _mm256_setr_epi64x(0, kEndPairStep, 2 * kEndPairStep, 3 * kEndPairStep);
    __m256d below = zero;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const int j = from + k;
        if (right >= j && right + 4 < n) {
            const __m256d at = _mm256_loadu_pd(values + j);
            const __m256d rightTargets = at + windows;
            const __m256d leftTargets = at - windows;
            const __m256d rightValues = _mm256_loadu_pd(values + right + 1);
            const __m256d leftValues = _mm256_loadu_pd(values + left);
            __m256d good = _mm256_and_pd(_mm256_cmp_pd(rightValues, rightTargets, _CMP_NLT_UQ),
                _mm256_cmp_pd(_mm256_loadu_pd(values + left + 1), leftTargets, _CMP_NLT_UQ));
            good = _mm256_and_pd(good, _mm256_cmp_pd(leftValues, leftTargets, _CMP_LT_OQ));
            if (right > j)
                good = _mm256_and_pd(good, _mm256_cmp_pd(_mm256_loadu_pd(values + right), rightTargets, _CMP_LT_OQ));
            if (_mm256_movemask_pd(good) == 0xF) {
                const int64_t pair = int64_t(left) | int64_t(right + 1) << 32;
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(ends + 2 * k), _mm256_add_epi64(_mm256_set1_epi64x(pair), pairSteps));
                __m256d lx, ly, rx, ry;
                SplitFour(samples + left, lx, ly);
                SplitFour(samples + right + 1, rx, ry);
                // In the lane order {m, m + 2, m + 1, m + 3} of SplitFour.
                const __m256d dx = lx - rx, dy = ly - ry;
                const __m256d length = _mm256_permute4x64_pd(rightValues - leftValues, 0xD8);
                const __m256d ratio = _mm256_sqrt_pd(dx * dx + dy * dy) / length;
                const __m256d kept = _mm256_blendv_pd(ratio, zero, _mm256_cmp_pd(length, zero, _CMP_EQ_OQ));
                below = _mm256_or_pd(below, _mm256_cmp_pd(kept, lows, _CMP_LT_OQ));
                _mm256_storeu_pd(ratios + k, _mm256_permute4x64_pd(kept, 0xD8));
                right += 4;
                left += 4;
                continue;
            }
        }
        OrderedWindowEnds(values, window, j, 4, right, left, ends + 2 * k);
        if (StraightnessAvx2(samples, values, ends + 2 * k, ratios + k, 4, low))
            below = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    }
    OrderedWindowEnds(values, window, from + k, count - k, right, left, ends + 2 * k);
    const bool rest = StraightnessAvx2(samples, values, ends + 2 * k, ratios + k, count - k, low);
    return _mm256_movemask_pd(below) != 0 || rest;
}

// The loops over a cubic's samples, four samples a step: the x of four
// samples in one register and their y in another, read in sample order
// from the samples' axes (no shuffling between lanes), each lane doing the
// scalar operations on its sample; lane k takes sample i + k, so that each
// total's lane j mod 4 holds the terms of sample first + 1 + j, as in the
// scalar loops.


[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Lerp4(__m256d a, __m256d b, __m256d u)
{
    return a + u * (b - a);
}

// A cubic's points on one axis in four lanes, with the differences of
// consecutive points the first de Casteljau step takes (b - a, worked out
// once: the same value every sample).
struct CubicAxis4
{
    __m256d p0, p1, p2, d01, d12, d23;
};

[[gnu::target("avx2"), gnu::always_inline]] inline CubicAxis4 MakeAxis4(const Pair (&p)[4], int axis)
{
    CubicAxis4 c;
    c.p0 = _mm256_set1_pd(p[0][axis]);
    c.p1 = _mm256_set1_pd(p[1][axis]);
    c.p2 = _mm256_set1_pd(p[2][axis]);
    c.d01 = c.p1 - c.p0;
    c.d12 = c.p2 - c.p1;
    c.d23 = _mm256_set1_pd(p[3][axis]) - c.p2;
    return c;
}

// The cubic at u on one axis, as Lerp4's de Casteljau steps form it.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d Evaluate4(const CubicAxis4& c, __m256d u)
{
    const __m256d a = c.p0 + u * c.d01, b = c.p1 + u * c.d12, cc = c.p2 + u * c.d23;
    return Lerp4(Lerp4(a, b, u), Lerp4(b, cc, u), u);
}

// The errors of samples i .. i + 3, x and y, in sample order.
[[gnu::target("avx2"), gnu::always_inline]] inline void FourErrors(const CubicAxis4& cx, const CubicAxis4& cy,
    SampleAxes axes, const double* local, int i, __m256d& ex, __m256d& ey)
{
    const __m256d u = _mm256_loadu_pd(local + i);
    ex = Evaluate4(cx, u) - _mm256_loadu_pd(axes.x + i);
    ey = Evaluate4(cy, u) - _mm256_loadu_pd(axes.y + i);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void AddWorst(
    __m256d errorSq, __m256i indices, __m256d& worstSq, __m256i& worstIndex)
{
    const __m256d worse = _mm256_cmp_pd(errorSq, worstSq, _CMP_GT_OQ);
    // errorSq where it is greater, else worstSq (also when either is not
    // a number): the blend by worse, without waiting on the comparison.
    worstSq = _mm256_max_pd(errorSq, worstSq);
    worstIndex
        = _mm256_castpd_si256(_mm256_blendv_pd(_mm256_castsi256_pd(worstIndex), _mm256_castsi256_pd(indices), worse));
}

// The error pass from sample i on, four samples a step, the sum's lanes,
// the worst sample and the count carried from the samples before i (i lies
// a multiple of four past first + 1).
[[gnu::target("avx2"), gnu::always_inline]] inline ErrorTally CubicErrorsFrom(const Pair (&p)[4],
    const GR_Point2d* samples, SampleAxes axes, const double* local, ErrorAxes errors, int i, int last,
    double toleranceSq, double decidedSq, __m256d sumSq, bool decided, Worst carried, int carriedOver)
{
    ErrorTally tally;
    tally.over = carriedOver;
    const CubicAxis4 px = MakeAxis4(p, 0), py = MakeAxis4(p, 1);
    const __m256d tolerances = _mm256_set1_pd(toleranceSq);
    const __m256d decidedLimit = _mm256_set1_pd(decidedSq);
    __m256d worstSq = _mm256_setzero_pd();
    __m256i worstIndex = _mm256_setzero_si256();
    __m256i over = _mm256_setzero_si256();
    __m256i indices = _mm256_setr_epi64x(i, i + 1, i + 2, i + 3);
    const __m256i four = _mm256_set1_epi64x(4);
    while (!decided && i + 3 < last) {
        __m256d ex, ey;
        FourErrors(px, py, axes, local, i, ex, ey);
        _mm256_storeu_pd(errors.x + i, ex);
        _mm256_storeu_pd(errors.y + i, ey);
        const __m256d errorSq = ex * ex + ey * ey;
        sumSq += errorSq;
        AddWorst(errorSq, indices, worstSq, worstIndex);
        over = _mm256_sub_epi64(over, _mm256_castpd_si256(_mm256_cmp_pd(errorSq, tolerances, _CMP_GE_OQ)));
        i += 4;
        indices = _mm256_add_epi64(indices, four);
        if (_mm256_movemask_pd(_mm256_cmp_pd(errorSq, decidedLimit, _CMP_GT_OQ)) != 0)
            decided = true;
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, sumSq);
    // Past a decided sample, the worst one alone, in the same lanes.
    if (decided) {
        for (; i + 3 < last; i += 4, indices = _mm256_add_epi64(indices, four)) {
            __m256d ex, ey;
            FourErrors(px, py, axes, local, i, ex, ey);
            AddWorst(ex * ex + ey * ey, indices, worstSq, worstIndex);
        }
    }
    alignas(32) double laneSq[4];
    alignas(32) int64_t laneIndex[4];
    alignas(32) int64_t laneOver[4];
    _mm256_store_pd(laneSq, worstSq);
    _mm256_store_si256(reinterpret_cast<__m256i*>(laneIndex), worstIndex);
    _mm256_store_si256(reinterpret_cast<__m256i*>(laneOver), over);
    Worst worst = carried;
    for (int k = 0; k < 4; ++k) {
        worst.Join(Worst {laneSq[k], int(laneIndex[k])});
        tally.over += int(laneOver[k]);
    }
    // The last few samples one at a time, as the scalar loop takes them.
    Worst rest;
    for (int k = 0; i < last; ++i, ++k) {
        const Pair e = SampleError(p, samples, local, i);
        const double errorSq = DotPair(e, e);
        if (decided) {
            rest.Add(errorSq, i);
            continue;
        }
        errors.Store(i, e);
        Tally(tally, lanes[k], rest, errorSq, i, toleranceSq);
        decided = errorSq > decidedSq;
    }
    tally.sum = JoinLanes(lanes);
    worst.Join(rest);
    tally.maxSq = worst.maxSq;
    tally.maxIndex = worst.maxIndex;
    return tally;
}

[[gnu::target("avx2")]] ErrorTally CubicErrorsAvx2(const Pair (&p)[4], const GR_Point2d* samples,
    SampleAxes axes, const double* local, ErrorAxes errors, int first, int last, double toleranceSq,
    double decidedSq)
{
    return CubicErrorsFrom(p, samples, axes, local, errors, first + 1, last, toleranceSq, decidedSq,
        _mm256_setzero_pd(), false, Worst {}, 0);
}

// The sums' lanes in registers.
struct SumLanes4
{
    __m256d x1x, x1y, x2x, x2y, c11, c12, c22;
};

// The sums from sample i on, four samples a step, onto the lanes of the
// samples before i (i lies a multiple of four past first + 1): lane j mod
// 4 of each sum takes the terms of sample first + 1 + j.
[[gnu::target("avx2"), gnu::always_inline]] inline CubicSums SumsFrom(
    Pair p0, Pair p3, const GR_Point2d* samples, SampleAxes axes, const double* local, int i, int last, SumLanes4 s)
{
    const __m256d one = _mm256_set1_pd(1.0), three = _mm256_set1_pd(3.0);
    const __m256d p0x = _mm256_set1_pd(p0[0]), p0y = _mm256_set1_pd(p0[1]);
    const __m256d p3x = _mm256_set1_pd(p3[0]), p3y = _mm256_set1_pd(p3[1]);
    __m256d x1x = s.x1x, x1y = s.x1y, x2x = s.x2x, x2y = s.x2y, c11 = s.c11, c12 = s.c12, c22 = s.c22;
    for (; i + 3 < last; i += 4) {
        const __m256d u = _mm256_loadu_pd(local + i);
        const __m256d v = one - u;
        const __m256d b0 = v * v * v;
        const __m256d b1 = three * u * v * v;
        const __m256d b2 = three * u * u * v;
        const __m256d b3 = u * u * u;
        const __m256d w0 = b0 + b1, w3 = b2 + b3;
        const __m256d dx = _mm256_loadu_pd(axes.x + i) - p0x * w0 - p3x * w3;
        const __m256d dy = _mm256_loadu_pd(axes.y + i) - p0y * w0 - p3y * w3;
        x1x += dx * b1;
        x1y += dy * b1;
        x2x += dx * b2;
        x2y += dy * b2;
        c11 += b1 * b1;
        c12 += b1 * b2;
        c22 += b2 * b2;
    }
    CubicSums sums;
    // Stored one by one: a loop over an array of them makes GCC keep the
    // running lanes in that array's memory.
    _mm256_storeu_pd(sums.lanes[CubicSums::X1x], x1x);
    _mm256_storeu_pd(sums.lanes[CubicSums::X1y], x1y);
    _mm256_storeu_pd(sums.lanes[CubicSums::X2x], x2x);
    _mm256_storeu_pd(sums.lanes[CubicSums::X2y], x2y);
    _mm256_storeu_pd(sums.lanes[CubicSums::C11], c11);
    _mm256_storeu_pd(sums.lanes[CubicSums::C12], c12);
    _mm256_storeu_pd(sums.lanes[CubicSums::C22], c22);
    // The loop took a multiple of four samples: the next goes to lane 0.
    AddSamples(sums, p0, p3, samples, local, i, last, 0);
    return sums;
}

[[gnu::target("avx2")]] CubicSums SumsAvx2(
    Pair p0, Pair p3, const GR_Point2d* samples, SampleAxes axes, const double* local, int first, int last)
{
    const __m256d zero = _mm256_setzero_pd();
    return SumsFrom(p0, p3, samples, axes, local, first + 1, last, SumLanes4 {zero, zero, zero, zero, zero, zero, zero});
}

// A step is kept unless its denominator is zero (a denominator that is not
// a number gives a step that is not one, as in the scalar loop).
[[gnu::target("avx2")]] void NewtonStepsAvx2(
    const Pair (&f)[3], const Pair (&s)[2], ErrorAxes errors, double* local, int first, int last)
{
    __m256d fx[3], fy[3], sx[2], sy[2];
    for (int k = 0; k < 3; ++k) {
        fx[k] = _mm256_set1_pd(f[k][0]);
        fy[k] = _mm256_set1_pd(f[k][1]);
    }
    for (int k = 0; k < 2; ++k) {
        sx[k] = _mm256_set1_pd(s[k][0]);
        sy[k] = _mm256_set1_pd(s[k][1]);
    }
    const __m256d zero = _mm256_setzero_pd();
    int i = first + 1;
    for (; i + 3 < last; i += 4) {
        const __m256d u = _mm256_loadu_pd(local + i);
        const __m256d ex = _mm256_loadu_pd(errors.x + i), ey = _mm256_loadu_pd(errors.y + i);
        const __m256d d1x = Lerp4(Lerp4(fx[0], fx[1], u), Lerp4(fx[1], fx[2], u), u);
        const __m256d d1y = Lerp4(Lerp4(fy[0], fy[1], u), Lerp4(fy[1], fy[2], u), u);
        const __m256d d2x = Lerp4(sx[0], sx[1], u), d2y = Lerp4(sy[0], sy[1], u);
        const __m256d denominator = (d1x * d1x + d1y * d1y) + (ex * d2x + ey * d2y);
        const __m256d next = u - (ex * d1x + ey * d1y) / denominator;
        const __m256d kept = _mm256_blendv_pd(u, next, _mm256_cmp_pd(denominator, zero, _CMP_NEQ_UQ));
        _mm256_storeu_pd(local + i, kept);
    }
    NewtonStepsBase(f, s, errors, local, i - 1, last);
}

// SplitAxesBase four samples a step.
[[gnu::target("avx2")]] bool SplitAxesAvx2(const GR_Point2d* samples, double* x, double* y, int n)
{
    const __m256d zero = _mm256_setzero_pd();
    __m256d check = zero;
    int i = 0;
    for (; i + 3 < n; i += 4) {
        const __m256d a = _mm256_loadu_pd(&samples[i].m_x);
        const __m256d b = _mm256_loadu_pd(&samples[i + 2].m_x);
        check += a * zero + b * zero;
        // {i, i + 2, i + 1, i + 3} into sample order.
        _mm256_storeu_pd(x + i, _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8));
        _mm256_storeu_pd(y + i, _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8));
    }
    alignas(32) double lanes[4];
    _mm256_store_pd(lanes, check);
    const bool finite = JoinLanes(lanes) == 0.0;
    return SplitAxesBase(samples + i, x + i, y + i, n - i) && finite;
}

// The chord lengths of four steps a step, each lane's distance as Distance
// forms it, added to the running length one step at a time in order.
[[gnu::target("avx2")]] void ChordLengthsAvx2(const GR_Point2d* samples, double* values, int n)
{
    double total = 0.0;
    values[0] = total;
    int i = 1;
    for (; i + 3 < n; i += 4) {
        __m256d fromX, fromY, toX, toY;
        SplitFour(samples + i - 1, fromX, fromY);
        SplitFour(samples + i, toX, toY);
        const __m256d dx = fromX - toX, dy = fromY - toY;
        const __m256d steps = _mm256_sqrt_pd(dx * dx + dy * dy);
        const __m128d low = _mm256_castpd256_pd128(steps);
        const __m128d high = _mm256_extractf128_pd(steps, 1);
        total += _mm_cvtsd_f64(low);
        values[i] = total;
        total += _mm_cvtsd_f64(high);
        values[i + 1] = total;
        total += _mm_cvtsd_f64(_mm_unpackhi_pd(low, low));
        values[i + 2] = total;
        total += _mm_cvtsd_f64(_mm_unpackhi_pd(high, high));
        values[i + 3] = total;
    }
    for (; i < n; ++i) {
        total += Distance(samples[i - 1], samples[i]);
        values[i] = total;
    }
}
// The same loops eight samples a step (AVX-512): lane k takes sample i + k,
// every lane the scalar operations on its sample. A sum's terms for eight
// samples are added to its four lanes as two fours in sample order, so each
// lane j mod 4 still takes the terms of sample first + 1 + j one at a time;
// the samples left over are taken as the four-a-step loops take them.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d Lerp8(__m512d a, __m512d b, __m512d u)
{
    return a + u * (b - a);
}

struct CubicAxis8
{
    __m512d p0, p1, p2, d01, d12, d23;
};

[[gnu::target("avx512f"), gnu::always_inline]] inline CubicAxis8 MakeAxis8(const Pair (&p)[4], int axis)
{
    CubicAxis8 c;
    c.p0 = _mm512_set1_pd(p[0][axis]);
    c.p1 = _mm512_set1_pd(p[1][axis]);
    c.p2 = _mm512_set1_pd(p[2][axis]);
    c.d01 = c.p1 - c.p0;
    c.d12 = c.p2 - c.p1;
    c.d23 = _mm512_set1_pd(p[3][axis]) - c.p2;
    return c;
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d Evaluate8(const CubicAxis8& c, __m512d u)
{
    const __m512d a = c.p0 + u * c.d01, b = c.p1 + u * c.d12, cc = c.p2 + u * c.d23;
    return Lerp8(Lerp8(a, b, u), Lerp8(b, cc, u), u);
}

// The lower and the upper four of eight doubles. (The intrinsics pass
// lanes they do not write as undefined, which GCC 12 warns of.)
[[gnu::target("avx512f"), gnu::always_inline]] inline __m256d LowerHalf(__m512d v)
{
    return __builtin_shufflevector(v, v, 0, 1, 2, 3);
}

[[gnu::target("avx512f"), gnu::always_inline]] inline __m256d UpperHalf(__m512d v)
{
    return __builtin_shufflevector(v, v, 4, 5, 6, 7);
}

// errorSq where it is greater, else worst (also when either is not a
// number), as _mm512_max_pd gives it.
[[gnu::target("avx512f"), gnu::always_inline]] inline __m512d Max8(__m512d errorSq, __m512d worst)
{
    return _mm512_mask_max_pd(worst, __mmask8(0xFF), errorSq, worst);
}

// Samples i .. i + 3 of terms, then i + 4 .. i + 7, onto four lanes.
[[gnu::target("avx512f"), gnu::always_inline]] inline void AddHalves(__m256d& lanes, __m512d terms)
{
    lanes += LowerHalf(terms);
    lanes += UpperHalf(terms);
}

[[gnu::target("avx512f")]] void LocalParametersAvx512(
    const double* values, double* local, int first, int last, double span)
{
    const double start = values[first];
    const __m512d starts = _mm512_set1_pd(start), spans = _mm512_set1_pd(span);
    int i = first + 1;
    for (; i + 7 < last; i += 8)
        _mm512_storeu_pd(local + i, (_mm512_loadu_pd(values + i) - starts) / spans);
    for (; i < last; ++i)
        local[i] = (values[i] - start) / span;
}

[[gnu::target("avx512f")]] CubicSums SumsAvx512(
    Pair p0, Pair p3, const GR_Point2d* samples, SampleAxes axes, const double* local, int first, int last)
{
    const __m512d one = _mm512_set1_pd(1.0), three = _mm512_set1_pd(3.0);
    const __m512d p0x = _mm512_set1_pd(p0[0]), p0y = _mm512_set1_pd(p0[1]);
    const __m512d p3x = _mm512_set1_pd(p3[0]), p3y = _mm512_set1_pd(p3[1]);
    const __m256d zero = _mm256_setzero_pd();
    SumLanes4 s {zero, zero, zero, zero, zero, zero, zero};
    int i = first + 1;
    for (; i + 7 < last; i += 8) {
        const __m512d u = _mm512_loadu_pd(local + i);
        const __m512d v = one - u;
        const __m512d b0 = v * v * v;
        const __m512d b1 = three * u * v * v;
        const __m512d b2 = three * u * u * v;
        const __m512d b3 = u * u * u;
        const __m512d w0 = b0 + b1, w3 = b2 + b3;
        const __m512d dx = _mm512_loadu_pd(axes.x + i) - p0x * w0 - p3x * w3;
        const __m512d dy = _mm512_loadu_pd(axes.y + i) - p0y * w0 - p3y * w3;
        AddHalves(s.x1x, dx * b1);
        AddHalves(s.x1y, dy * b1);
        AddHalves(s.x2x, dx * b2);
        AddHalves(s.x2y, dy * b2);
        AddHalves(s.c11, b1 * b1);
        AddHalves(s.c12, b1 * b2);
        AddHalves(s.c22, b2 * b2);
    }
    return SumsFrom(p0, p3, samples, axes, local, i, last, s);
}

// The worst sample keeps to the lanes of its samples (the first of the
// largest error in each, then the lanes joined), and the count is a count:
// neither depends on how the samples are spread over lanes. The sum stops,
// as in the four-a-step pass, at the end of the four holding the first
// decided sample.
[[gnu::target("avx512f")]] ErrorTally CubicErrorsAvx512(const Pair (&p)[4], const GR_Point2d* samples,
    SampleAxes axes, const double* local, ErrorAxes errors, int first, int last, double toleranceSq,
    double decidedSq)
{
    const CubicAxis8 px = MakeAxis8(p, 0), py = MakeAxis8(p, 1);
    const __m512d tolerances = _mm512_set1_pd(toleranceSq);
    const __m512d decidedLimit = _mm512_set1_pd(decidedSq);
    __m512d worstSq = _mm512_setzero_pd();
    __m512i worstIndex = _mm512_setzero_si512();
    __m512i over = _mm512_setzero_si512();
    __m256d sumSq = _mm256_setzero_pd();
    int i = first + 1;
    __m512i indices = _mm512_set_epi64(i + 7, i + 6, i + 5, i + 4, i + 3, i + 2, i + 1, i);
    const __m512i eight = _mm512_set1_epi64(8);
    const __m512i one = _mm512_set1_epi64(1);
    bool decided = false;
    while (i + 7 < last) {
        const __m512d u = _mm512_loadu_pd(local + i);
        const __m512d ex = Evaluate8(px, u) - _mm512_loadu_pd(axes.x + i);
        const __m512d ey = Evaluate8(py, u) - _mm512_loadu_pd(axes.y + i);
        _mm512_storeu_pd(errors.x + i, ex);
        _mm512_storeu_pd(errors.y + i, ey);
        const __m512d errorSq = ex * ex + ey * ey;
        const __mmask8 worse = _mm512_cmp_pd_mask(errorSq, worstSq, _CMP_GT_OQ);
        worstSq = Max8(errorSq, worstSq);
        worstIndex = _mm512_mask_mov_epi64(worstIndex, worse, indices);
        __mmask8 overMask = _mm512_cmp_pd_mask(errorSq, tolerances, _CMP_GE_OQ);
        const __mmask8 past = _mm512_cmp_pd_mask(errorSq, decidedLimit, _CMP_GT_OQ);
        i += 8;
        indices = _mm512_add_epi64(indices, eight);
        sumSq += LowerHalf(errorSq);
        if (past == 0) {
            sumSq += UpperHalf(errorSq);
            over = _mm512_mask_add_epi64(over, overMask, over, one);
            continue;
        }
        if ((past & 0x0F) != 0)
            overMask &= 0x0F;
        else
            sumSq += UpperHalf(errorSq);
        over = _mm512_mask_add_epi64(over, overMask, over, one);
        decided = true;
        break;
    }
    if (decided) {
        for (; i + 7 < last; i += 8, indices = _mm512_add_epi64(indices, eight)) {
            const __m512d u = _mm512_loadu_pd(local + i);
            const __m512d ex = Evaluate8(px, u) - _mm512_loadu_pd(axes.x + i);
            const __m512d ey = Evaluate8(py, u) - _mm512_loadu_pd(axes.y + i);
            const __m512d errorSq = ex * ex + ey * ey;
            const __mmask8 worse = _mm512_cmp_pd_mask(errorSq, worstSq, _CMP_GT_OQ);
            worstSq = Max8(errorSq, worstSq);
            worstIndex = _mm512_mask_mov_epi64(worstIndex, worse, indices);
        }
    }
    alignas(64) double laneSq[8];
    alignas(64) int64_t laneIndex[8];
    alignas(64) int64_t laneOver[8];
    _mm512_store_pd(laneSq, worstSq);
    _mm512_store_si512(laneIndex, worstIndex);
    _mm512_store_si512(laneOver, over);
    Worst worst;
    int count = 0;
    for (int k = 0; k < 8; ++k) {
        worst.Join(Worst {laneSq[k], int(laneIndex[k])});
        count += int(laneOver[k]);
    }
    return CubicErrorsFrom(
        p, samples, axes, local, errors, i, last, toleranceSq, decidedSq, sumSq, decided, worst, count);
}

// Newton steps as NewtonStepsAvx2 takes them; the last few samples in
// lanes of their own (each lane's step is its sample's alone).
[[gnu::target("avx512f"), gnu::always_inline]] inline void NewtonStepsEight(const __m512d (&fx)[3],
    const __m512d (&fy)[3], const __m512d (&sx)[2], const __m512d (&sy)[2], ErrorAxes errors, double* local, int i,
    __mmask8 lanes)
{
    const __m512d zero = _mm512_setzero_pd();
    const __m512d u = _mm512_maskz_loadu_pd(lanes, local + i);
    const __m512d ex = _mm512_maskz_loadu_pd(lanes, errors.x + i);
    const __m512d ey = _mm512_maskz_loadu_pd(lanes, errors.y + i);
    const __m512d d1x = Lerp8(Lerp8(fx[0], fx[1], u), Lerp8(fx[1], fx[2], u), u);
    const __m512d d1y = Lerp8(Lerp8(fy[0], fy[1], u), Lerp8(fy[1], fy[2], u), u);
    const __m512d d2x = Lerp8(sx[0], sx[1], u), d2y = Lerp8(sy[0], sy[1], u);
    const __m512d denominator = (d1x * d1x + d1y * d1y) + (ex * d2x + ey * d2y);
    const __m512d next = u - (ex * d1x + ey * d1y) / denominator;
    const __m512d kept = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(denominator, zero, _CMP_NEQ_UQ), u, next);
    _mm512_mask_storeu_pd(local + i, lanes, kept);
}

[[gnu::target("avx512f")]] void NewtonStepsAvx512(
    const Pair (&f)[3], const Pair (&s)[2], ErrorAxes errors, double* local, int first, int last)
{
    __m512d fx[3], fy[3], sx[2], sy[2];
    for (int k = 0; k < 3; ++k) {
        fx[k] = _mm512_set1_pd(f[k][0]);
        fy[k] = _mm512_set1_pd(f[k][1]);
    }
    for (int k = 0; k < 2; ++k) {
        sx[k] = _mm512_set1_pd(s[k][0]);
        sy[k] = _mm512_set1_pd(s[k][1]);
    }
    int i = first + 1;
    for (; i + 7 < last; i += 8)
        NewtonStepsEight(fx, fy, sx, sy, errors, local, i, 0xFF);
    if (i < last)
        NewtonStepsEight(fx, fy, sx, sy, errors, local, i, __mmask8((1u << (last - i)) - 1));
}

// OrderedWindowsAvx2 eight samples at a time.
[[gnu::target("avx512f")]] bool OrderedWindowsAvx512(const GR_Point2d* samples, const double* values, int n,
    double window, int from, int count, int& right, int& left, int* ends, double* ratios, double low)
{
    const __m512d windows = _mm512_set1_pd(window);
    const __m512d lows = _mm512_set1_pd(low);
    const __m512d zero = _mm512_setzero_pd();
    const __m512i evens = _mm512_set_epi64(14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi64(15, 13, 11, 9, 7, 5, 3, 1);
    const __m512i pairSteps = _mm512_set_epi64(7 * kEndPairStep, 6 * kEndPairStep, 5 * kEndPairStep,
        4 * kEndPairStep, 3 * kEndPairStep, 2 * kEndPairStep, kEndPairStep, 0);
    bool below = false;
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const int j = from + k;
        if (right >= j && right + 8 < n) {
            const __m512d at = _mm512_loadu_pd(values + j);
            const __m512d rightTargets = at + windows;
            const __m512d leftTargets = at - windows;
            const __m512d rightValues = _mm512_loadu_pd(values + right + 1);
            const __m512d leftValues = _mm512_loadu_pd(values + left);
            __mmask8 good = _mm512_cmp_pd_mask(rightValues, rightTargets, _CMP_NLT_UQ);
            if (right > j)
                good &= _mm512_cmp_pd_mask(_mm512_loadu_pd(values + right), rightTargets, _CMP_LT_OQ);
            good &= _mm512_cmp_pd_mask(_mm512_loadu_pd(values + left + 1), leftTargets, _CMP_NLT_UQ);
            good &= _mm512_cmp_pd_mask(leftValues, leftTargets, _CMP_LT_OQ);
            if (good == 0xFF) {
                const int64_t pair = int64_t(left) | int64_t(right + 1) << 32;
                _mm512_storeu_si512(ends + 2 * k, _mm512_add_epi64(_mm512_set1_epi64(pair), pairSteps));
                const double* l = &samples[left].m_x;
                const double* r = &samples[right + 1].m_x;
                const __m512d l0 = _mm512_loadu_pd(l), l1 = _mm512_loadu_pd(l + 8);
                const __m512d r0 = _mm512_loadu_pd(r), r1 = _mm512_loadu_pd(r + 8);
                const __m512d dx = _mm512_permutex2var_pd(l0, evens, l1) - _mm512_permutex2var_pd(r0, evens, r1);
                const __m512d dy = _mm512_permutex2var_pd(l0, odds, l1) - _mm512_permutex2var_pd(r0, odds, r1);
                const __m512d length = rightValues - leftValues;
                // (The root through a full mask: the plain intrinsic passes an
                // undefined source, which GCC 12 warns of.)
                const __m512d ratio = _mm512_maskz_sqrt_pd(__mmask8(0xFF), dx * dx + dy * dy) / length;
                const __m512d kept = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(length, zero, _CMP_EQ_OQ), ratio, zero);
                below = below || _mm512_cmp_pd_mask(kept, lows, _CMP_LT_OQ) != 0;
                _mm512_storeu_pd(ratios + k, kept);
                right += 8;
                left += 8;
                continue;
            }
        }
        OrderedWindowEnds(values, window, j, 8, right, left, ends + 2 * k);
        below = StraightnessAvx2(samples, values, ends + 2 * k, ratios + k, 8, low) || below;
    }
    OrderedWindowEnds(values, window, from + k, count - k, right, left, ends + 2 * k);
    return StraightnessAvx2(samples, values, ends + 2 * k, ratios + k, count - k, low) || below;
}

// The widest form of a loop that the processor and the setting allow.
template <class Loop>
Loop Widest(Loop eight, Loop four, Loop one)
{
    return HasAvx512() ? eight : HasAvx2() ? four : one;
}
#endif

// n (b - a) as a point, as GR_Bezier2d::GetDerivative forms its points.
inline GR_Point2d ScaledDifference(double n, const GR_Point2d& b, const GR_Point2d& a)
{
    const GR_Vector2d d = n * (b - a);
    return {d.m_x, d.m_y};
}

// The first index from from on whose value is at or beyond target, n for
// none. Written as "not at or beyond" so that a target that is not a number
// reaches no index.
inline int ScanRight(const double* values, int n, int from, double target)
{
    while (from < n && !(values[from] >= target))
        ++from;
    return from;
}

double DegreesToRadians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

GR_Bezier2d StraightSegment(const GR_Point2d& from, const GR_Point2d& to)
{
    GR_Bezier2d line(1, Closed, Closed);
    line.SetPoint(0, from);
    line.SetPoint(1, to);
    return line;
}

GR_Bezier2d Quadratic(const GR_Point2d& p0, const GR_Point2d& p1, const GR_Point2d& p2)
{
    GR_Bezier2d quadratic(2, Closed, Closed);
    quadratic.SetPoint(0, p0);
    quadratic.SetPoint(1, p1);
    quadratic.SetPoint(2, p2);
    return quadratic;
}

} // namespace

GR_BezierPath2dFitter::GR_BezierPath2dFitter(double tolerance, int unused, Method method,
    Parametrization parametrization, CornerDetection cornerDetection, LinearInterpolation linearInterpolation,
    TangentOptimization tangentOptimization, int iterations, double cornerAngle)
    : m_tolerance(tolerance)
    , m_unused(unused)
    , m_method(method)
    , m_parametrization(parametrization)
    , m_cornerDetection(cornerDetection)
    , m_linearInterpolation(linearInterpolation)
    , m_tangentOptimization(tangentOptimization)
    , m_iterations(iterations)
    , m_cornerAngle(cornerAngle)
    , m_toleranceSq(tolerance * tolerance)
    , m_straightnessWindow(3.0 * tolerance)
{ }

GR_BezierPath2dFitter::~GR_BezierPath2dFitter() = default;

bool GR_BezierPath2dFitter::UsesWideLanes()
{
    return HasAvx2();
}

void GR_BezierPath2dFitter::SetUseWideLanes(bool use)
{
    SetLaneWidth(use ? 8 : 1);
}

int GR_BezierPath2dFitter::LaneWidth()
{
    return LaneWidthFlag().load(std::memory_order_relaxed);
}

void GR_BezierPath2dFitter::SetLaneWidth(int samples)
{
    const int width = samples >= 8 ? 8 : samples >= 4 ? 4 : 1;
    LaneWidthFlag().store(std::min(width, ProcessorLaneWidth()), std::memory_order_relaxed);
}

void GR_BezierPath2dFitter::Fit(const GR_BezierPath2d& input, GR_BezierPath2d& output, bool flag)
{
    m_flag = flag;
    // Everything is read from the input before the output is touched, so
    // the two may be one path.
    Sample(input);
    const int n = m_numSamples;
    m_corners.clear();
    m_output.clear();
    if (n <= 1) {
        output.Clear();
        return;
    }
    if (n <= m_minSpan) {
        const GR_Point2d from = m_samples.front();
        const GR_Point2d to = m_samples.back();
        output.Clear();
        output.Append(from, true);
        output.Append(to, true);
        return;
    }
    PrepareWork();
    ComputeValues();
    if (m_cornerDetection == WithCorners)
        DetectCorners();
    else
        m_corners = {0, n - 1};

    for (size_t k = 0; k + 1 < m_corners.size(); ++k) {
        const int firstNew = int(m_output.size());
        if (m_method == RecursiveSubdivision)
            RecursiveFitCubic(m_corners[k], m_corners[k + 1]);
        else if (m_method == IncrementalGrowth)
            IncrementalFitCubic(m_corners[k], m_corners[k + 1]);
        if (m_tangentOptimization == WithTangentOptimization) {
            const int lastNew = int(m_output.size()) - 1;
            OptimizeTangents(firstNew, lastNew);
            for (int j = firstNew; j <= lastNew; ++j)
                OptimizeCubic(m_output[j]);
        }
    }
    ComputeOutputPath(output);
}

void GR_BezierPath2dFitter::PrepareWork()
{
    const size_t n = m_samples.size();
    // Every value is set by the parametrisation, every error a Newton step
    // reads by the error pass before it. The local parameters are read
    // unset where a span has no length (its cubic keeps what its samples
    // had): they start at zero.
    m_values.resize(n);
    m_local.assign(n, 0.0);
    m_errorX.resize(n);
    m_errorY.resize(n);
}

bool GR_BezierPath2dFitter::SplitAxes()
{
    const int n = int(m_samples.size());
    m_sampleX.resize(n);
    m_sampleY.resize(n);
#if defined(__x86_64__) || defined(__i386__)
    const auto split = HasAvx2() ? SplitAxesAvx2 : SplitAxesBase;
#else
    const auto split = SplitAxesBase;
#endif
    return split(m_samples.data(), m_sampleX.data(), m_sampleY.data(), n);
}

void GR_BezierPath2dFitter::FindCorners(
    const GR_BezierPath2d& input, GR_BezierPath2d& polyline, std::vector<int>& corners)
{
    Sample(input);
    const int n = m_numSamples;
    polyline.Clear();
    for (const GR_Point2d& sample : m_samples)
        polyline.Append(sample, true);
    m_corners.clear();
    if (n > 0) {
        m_values.resize(n);
        ComputeValues();
        DetectCorners();
    }
    corners = m_corners;
}

void GR_BezierPath2dFitter::Sample(const GR_BezierPath2d& input)
{
    std::vector<GR_Point2d> samples;
    const double spacing = 3.0 * m_tolerance;
    const bool resample = m_linearInterpolation == WithResampling;
    if (input.IsEmpty()) {
        // Nothing to sample.
    } else if (input.IsPolyline()) {
        if (resample) {
            GR_BezierPath2dOperator::Interpolate(spacing, input, samples);
        } else {
            for (unsigned i = 0; i < input.GetNumPoints(); ++i)
                samples.push_back(input.GetPoint(i));
        }
    } else {
        // The flattening resolution is the tolerance itself.
        const GR_BezierPathDiscretizer discretizer(m_tolerance, nullptr);
        std::vector<GR_Point2d> flattened;
        discretizer.Discretize(input, flattened);
        if (resample)
            GR_BezierPath2dOperator::Interpolate(spacing, flattened, samples);
        else
            samples = std::move(flattened);
    }
    const auto refuse = [] { throw std::invalid_argument("GR_BezierPath2dFitter: a sample is not a finite point"); };
    // Thinning drops samples by their distances, so every sample is checked
    // before it; otherwise the check comes with splitting the axes.
    if (samples.size() > GR_BezierPath2d::MaxPoints) {
        for (const GR_Point2d& p : samples)
            if (!std::isfinite(p.m_x) || !std::isfinite(p.m_y))
                refuse();
        ThinSamples(samples, m_tolerance);
    }
    m_samples = std::move(samples);
    m_numSamples = int(m_samples.size());
    if (!SplitAxes())
        refuse();
}

void GR_BezierPath2dFitter::ComputeValues()
{
    switch (m_parametrization) {
    case ChordLength:
        ComputeChordLength();
        break;
    case Centripetal:
        ComputeCentripetalLength();
        break;
    case Uniform:
        for (int i = 0; i < m_numSamples; ++i)
            m_values[i] = i;
        break;
    default:
        std::fill(m_values.begin(), m_values.end(), 0.0);
        break;
    }
}

void GR_BezierPath2dFitter::ComputeChordLength()
{
#if defined(__x86_64__) || defined(__i386__)
    if (HasAvx2()) {
        ChordLengthsAvx2(m_samples.data(), m_values.data(), m_numSamples);
        return;
    }
#endif
    // The running length stays in a register: each value is the last plus
    // one step, as stored.
    double total = 0.0;
    m_values[0] = total;
    for (int i = 1; i < m_numSamples; ++i) {
        total += Distance(m_samples[i - 1], m_samples[i]);
        m_values[i] = total;
    }
}

void GR_BezierPath2dFitter::ComputeCentripetalLength()
{
    m_values[0] = 0.0;
    for (int i = 1; i < m_numSamples; ++i)
        m_values[i] = m_values[i - 1] + std::sqrt(Distance(m_samples[i - 1], m_samples[i]));
}

void GR_BezierPath2dFitter::DetectCorners()
{
    const int n = m_numSamples;
    // A bend whose straightness falls below low and climbs back above high
    // (20 degrees of hysteresis) is a corner at its sharpest sample.
    const double low = std::sin(DegreesToRadians(m_cornerAngle / 2.0));
    const double high = std::sin(DegreesToRadians((m_cornerAngle + 20.0) / 2.0));
    m_corners.clear();
    m_corners.push_back(0);
    double minimum = 1.0;
    int candidate = 0;
    // The straightness window moves forward with the sample, and the
    // values never decrease, so both of its ends only move forward: they
    // are carried from sample to sample in place of a search per sample.
    // right is the first index past i not yet known to fall short of the
    // window, left the count of samples before i known to fall short.
    // The windows' ends are found a block of samples at a time, sample by
    // sample, and their straightness then worked out for the whole block;
    // the corner search reads it. Past a corner the search skips samples;
    // as the ends only move forward, those found here for every sample are
    // the ones the carried search finds for the samples it looks at. A
    // sample whose targets are not numbers is searched for on its own.
    const double* values = m_values.data();
    const double window = m_straightnessWindow;
#if defined(__x86_64__) || defined(__i386__)
    const auto straightness = HasAvx2() ? StraightnessAvx2 : StraightnessBase;
    const auto orderedWindows = HasAvx512() ? OrderedWindowsAvx512
        : HasAvx2()                         ? OrderedWindowsAvx2
                                            : OrderedWindowsBase;
#else
    const auto straightness = StraightnessBase;
    const auto orderedWindows = OrderedWindowsBase;
#endif
    constexpr int kBlock = 64;
    int ends[2 * kBlock];
    double ratios[kBlock];
    bool search[kBlock];
    int right = 0;
    int left = 0;
    const bool orderedWindow = std::isfinite(window) && window >= 0.0;
    const int last = n - m_minSpan;
    int i = m_minSpan;
    for (int blockStart = m_minSpan; blockStart < last; blockStart += kBlock) {
        const int count = std::min(kBlock, last - blockStart);
        // The values never decrease and are numbers (sums of lengths of
        // finite steps), so with a finite window that is not negative every
        // target is a number, no left target lies beyond its own sample's
        // value, and when the last sample reaches the block's last right
        // target it reaches them all: both scans then stop inside the
        // samples on their own and run without bounds tests.
        const bool ordered
            = orderedWindow && right < n && values[blockStart + count - 1] + window <= values[n - 1];
        bool below;
        if (ordered) {
            below = orderedWindows(
                m_samples.data(), values, n, window, blockStart, count, right, left, ends, ratios, low);
        } else {
            for (int k = 0; k < count; ++k) {
                const int j = blockStart + k;
                const double rightTarget = values[j] + window;
                const double leftTarget = values[j] - window;
                search[k] = std::isnan(rightTarget) || std::isnan(leftTarget);
                if (search[k]) {
                    // Targets that are not numbers break the order.
                    ends[2 * k] = 0;
                    ends[2 * k + 1] = 0;
                    continue;
                }
                right = ScanRight(values, n, std::max(right, std::min(j + 1, n)), rightTarget);
                while (left < j && values[left] < leftTarget)
                    ++left;
                ends[2 * k] = left == 0 ? 0 : left - 1;
                ends[2 * k + 1] = right == n ? n - 1 : right;
            }
            below = straightness(m_samples.data(), values, ends, ratios, count, low);
        }
        // Until the straightness falls below low no corner can end, and the
        // sample that first falls below it becomes the candidate whatever
        // came before: a block of ordered windows none of which is below low
        // is passed over while the running minimum is not below low either.
        if (ordered && !below && !(minimum < low)) {
            i = std::max(i, blockStart + count);
            continue;
        }
        for (; i < blockStart + count; ++i) {
            const int k = i - blockStart;
            const double ratio = !ordered && search[k] ? Curvature(i) : ratios[k];
            if (ratio < minimum) {
                minimum = ratio;
                candidate = i;
            }
            if (ratio > high && minimum < low) {
                minimum = ratio;
                if (candidate != 0) {
                    m_corners.push_back(candidate);
                    i = std::max(i, candidate + m_minSpan);
                }
            }
        }
    }
    if (n - 1 > 0)
        m_corners.push_back(n - 1);
}

double GR_BezierPath2dFitter::Curvature(int i) const
{
    const int right = GetRightMove(i, m_straightnessWindow);
    const int left = GetLeftMove(i, m_straightnessWindow);
    const double length = m_values[right] - m_values[left];
    if (length == 0.0)
        return 0.0;
    return Distance(m_samples[left], m_samples[right]) / length;
}

int GR_BezierPath2dFitter::GetRightMove(int i, double distance) const
{
    // The values never decrease, so the first sample at or beyond the
    // target is found by halving; a scan would cost as many steps as there
    // are samples when the values stall (duplicates, or steps lost against
    // a huge running length).
    const double target = m_values[i] + distance;
    const auto begin = m_values.begin() + std::min(i + 1, m_numSamples);
    const auto end = m_values.begin() + m_numSamples;
    // Written as "not at or beyond" so that a target that is not a number
    // reaches no sample, as the scan did.
    const auto found = std::partition_point(begin, end, [target](double v) { return !(v >= target); });
    return found == end ? m_numSamples - 1 : int(found - m_values.begin());
}

int GR_BezierPath2dFitter::GetLeftMove(int i, double distance) const
{
    // The last sample before i that lies short of the target, found by
    // halving for the same reason as in GetRightMove.
    const double target = m_values[i] - distance;
    const auto begin = m_values.begin();
    const auto found = std::partition_point(begin, begin + std::max(i, 0), [target](double v) { return v < target; });
    return found == begin ? 0 : int(found - begin) - 1;
}

GR_Vector2d GR_BezierPath2dFitter::ComputeLeftTangent(int i)
{
    const int end = std::min({std::max(i + m_minSpan, GetRightMove(i, m_tangentFactor * m_tolerance)),
        i + kMaxTangentReach, m_numSamples - 1});
    GR_Bezier2d quadratic(2, Closed, Closed);
    ComputeQuadratic(i, end, i, quadratic);
    return quadratic.GetFromTangent().GetNormalizedVector();
}

GR_Vector2d GR_BezierPath2dFitter::ComputeRightTangent(int i)
{
    const int start
        = std::max({std::min(i - m_minSpan, GetLeftMove(i, m_tangentFactor * m_tolerance)), i - kMaxTangentReach, 0});
    GR_Bezier2d quadratic(2, Closed, Closed);
    ComputeQuadratic(start, i, i, quadratic);
    return quadratic.GetToTangent().GetNormalizedVector();
}

GR_Vector2d GR_BezierPath2dFitter::ComputeMiddleTangent(int i)
{
    const double window = m_tangentFactor * m_tolerance;
    const int start = std::max({std::min(i - m_minSpan, GetLeftMove(i, window)), i - kMaxTangentReach, 0});
    const int end
        = std::min({std::max(i + m_minSpan, GetRightMove(i, window)), i + kMaxTangentReach, m_numSamples - 1});
    GR_Bezier2d quadratic(2, Closed, Closed);
    const double q = ComputeQuadratic(start, end, i, quadratic);
    // Read the tangent at q from the longer part of the quadratic.
    if (q >= 0.5) {
        quadratic.TruncateFrom(q);
        return quadratic.GetToTangent().GetNormalizedVector();
    }
    quadratic.TruncateTo(q);
    return quadratic.GetFromTangent().GetNormalizedVector();
}

double GR_BezierPath2dFitter::ComputeQuadratic(int start, int end, int mid, GR_Bezier2d& quadratic) const
{
    const double span = m_values[end] - m_values[start];
    if (end - start < 2 || !(span > 0.0)) {
        quadratic = StraightSegment(m_samples[start], m_samples[end]);
        return 0.0;
    }
    const GR_Vector2d m = m_samples[mid].GetVector();
    // Mode 0: the quadratic starts at M; 2: it ends at M; 1: it passes
    // through M at q.
    int mode = 1;
    double q = 0.0;
    if (mid == start) {
        mode = 0;
    } else if (mid == end) {
        mode = 2;
    } else {
        q = (m_values[mid] - m_values[start]) / span;
        if (q == 0.0)
            mode = 0;
        else if (q == 1.0)
            mode = 2;
    }
    double s11 = 0.0, s12 = 0.0, s22 = 0.0;
    GR_Vector2d r1, r2;
    for (int i = start; i <= end; ++i) {
        const double u = (m_values[i] - m_values[start]) / span;
        const double b0 = (1.0 - u) * (1.0 - u);
        const double b1 = 2.0 * u * (1.0 - u);
        const double b2 = u * u;
        double f1, f2, fixed;
        if (mode == 0) {
            f1 = b1, f2 = b2, fixed = b0;
        } else if (mode == 2) {
            f1 = b0, f2 = b1, fixed = b2;
        } else {
            f1 = b0, f2 = b2, fixed = b1;
        }
        const GR_Vector2d residual = m_samples[i].GetVector() - m * fixed;
        s11 += f1 * f1;
        s12 += f1 * f2;
        s22 += f2 * f2;
        r1 += residual * f1;
        r2 += residual * f2;
    }
    const double det = s11 * s22 - s12 * s12;
    if (det == 0.0) {
        quadratic = StraightSegment(m_samples[start], m_samples[end]);
        return 0.0;
    }
    const GR_Vector2d x1 = (r1 * s22 - r2 * s12) / det;
    const GR_Vector2d x2 = (r2 * s11 - r1 * s12) / det;
    if (mode == 0) {
        quadratic = Quadratic(m.GetPoint(), x1.GetPoint(), x2.GetPoint());
        return 0.0;
    }
    if (mode == 2) {
        quadratic = Quadratic(x1.GetPoint(), x2.GetPoint(), m.GetPoint());
        return 1.0;
    }
    const double c1 = (1.0 - q) / (2.0 * q);
    const double c2 = q / (2.0 * (1.0 - q));
    const double c3 = 1.0 / (2.0 * q * (1.0 - q));
    const GR_Vector2d control = m * c3 - x1 * c1 - x2 * c2;
    quadratic = Quadratic(x1.GetPoint(), control.GetPoint(), x2.GetPoint());
    return q;
}

int GR_BezierPath2dFitter::RecursiveFitCubic(int first, int last)
{
    const GR_Vector2d left = ComputeLeftTangent(first);
    const GR_Vector2d right = ComputeRightTangent(last);
    return RecursiveFitCubic(CubicBezierInfo(first, last, left, right));
}

int GR_BezierPath2dFitter::RecursiveFitCubic(const CubicBezierInfo& record)
{
    // Halves wait on a stack of their own, left half on top, so that the
    // output stays in path order without recursion as deep as the samples
    // are many.
    std::vector<CubicBezierInfo> pending {record};
    int count = 0;
    while (!pending.empty()) {
        CubicBezierInfo current = pending.back();
        pending.pop_back();
        FitSingleCubic(current);
        const int first = current.m_first;
        const int last = current.m_last;
        if (current.m_maxErrorSq <= m_toleranceSq || last - first < 2 * m_minSpan) {
            m_output.push_back(current);
            ++count;
            continue;
        }
        int split = current.m_maxErrorIndex;
        if (split - first < m_minSpan || last - split < m_minSpan)
            split = (first + last) / 2;
        const GR_Vector2d middle = ComputeMiddleTangent(split);
        pending.emplace_back(split, last, middle, current.m_rightTangent);
        pending.emplace_back(first, split, current.m_leftTangent, middle);
    }
    return count;
}

int GR_BezierPath2dFitter::IncrementalFitCubic(int first, int last)
{
    CubicBezierInfo work;
    work.m_leftTangent = ComputeLeftTangent(first);
    CubicBezierInfo best;
    int start = first;
    int end = first;
    bool fresh = true;
    int rejects = 0;
    int count = 0;
    // Every appended cubic ends at least one sample further on, so the loop
    // ends.
    while (start < last) {
        const int grown = last >= end + 2 * m_minSpan ? end + m_minSpan : last;
        work.m_first = start;
        work.m_last = grown;
        work.m_rightTangent = grown == last ? ComputeRightTangent(last) : ComputeMiddleTangent(grown);
        FitSingleCubic(work);
        if (work.m_maxErrorSq <= m_toleranceSq || fresh) {
            best = work;
            rejects = 0;
        } else {
            ++rejects;
        }
        fresh = false;
        end = grown;
        if (rejects > 1 || grown == last) {
            m_output.push_back(best);
            ++count;
            work.m_leftTangent = best.m_rightTangent;
            fresh = true;
            start = end = best.m_last;
        }
    }
    return count;
}

void GR_BezierPath2dFitter::FitSingleCubic(CubicBezierInfo& record)
{
    ComputeParametrization(record);
    ComputeCubicSums(record);
    OptimizeCubic(record);
    // A recursive fit splits a record long enough to split that ends over
    // the tolerance and reads nothing of it but its largest error and worst
    // sample. An error pass whose largest error passes the limit of the
    // check that follows it (no Newton steps tried, or no more of them)
    // decides that its record is split or not kept: past the first sample
    // over that limit, the pass only looks for the worst.
    const bool splits = m_method == RecursiveSubdivision && record.m_last - record.m_first >= 2 * m_minSpan;
    const auto limitBefore = [&](int pass) {
        if (!splits)
            return std::numeric_limits<double>::infinity();
        if (pass >= m_iterations)
            return m_toleranceSq;
        return (pass == 0 ? 9.0 : 2.25) * m_toleranceSq;
    };
    ComputeErrorUntilDecided(record, limitBefore(0));
    CubicBezierInfo work = record;
    for (int pass = 0; pass < m_iterations; ++pass) {
        const double largest = work.m_maxErrorSq;
        if (largest < m_toleranceSq / 2.25)
            break;
        // Newton steps only polish a fit that is already close.
        if (largest > (pass == 0 ? 9.0 : 2.25) * m_toleranceSq)
            break;
        Reparametrize(work);
        ComputeCubicSums(work);
        OptimizeCubic(work);
        ComputeErrorUntilDecided(work, limitBefore(pass + 1));
        if (record.m_maxErrorSq >= work.m_maxErrorSq)
            record = work;
    }
}

void GR_BezierPath2dFitter::ComputeParametrization(const CubicBezierInfo& record)
{
    const int first = record.m_first;
    const int last = record.m_last;
    const double span = m_values[last] - m_values[first];
    if (!(span > 0.0))
        return;
    m_local[first] = 0.0;
    m_local[last] = 1.0;
#if defined(__x86_64__) || defined(__i386__)
    const auto parameters = Widest(LocalParametersAvx512, LocalParametersAvx2, LocalParametersBase);
#else
    const auto parameters = LocalParametersBase;
#endif
    parameters(m_values.data(), m_local.data(), first, last, span);
}

void GR_BezierPath2dFitter::ComputeCubicSums(CubicBezierInfo& record) const
{
#if defined(__x86_64__) || defined(__i386__)
    const auto sumsOf = Widest(SumsAvx512, SumsAvx2, SumsBase);
#else
    const auto sumsOf = SumsBase;
#endif
    const CubicSums sums = sumsOf(Load(m_samples[record.m_first]), Load(m_samples[record.m_last]), m_samples.data(),
        SampleAxes {m_sampleX.data(), m_sampleY.data()}, m_local.data(), record.m_first, record.m_last);
    record.m_c11 = sums.Total(CubicSums::C11);
    record.m_c12 = sums.Total(CubicSums::C12);
    record.m_c22 = sums.Total(CubicSums::C22);
    record.m_x1[0] = sums.Total(CubicSums::X1x);
    record.m_x1[1] = sums.Total(CubicSums::X1y);
    record.m_x2[0] = sums.Total(CubicSums::X2x);
    record.m_x2[1] = sums.Total(CubicSums::X2y);
}

void GR_BezierPath2dFitter::OptimizeCubic(CubicBezierInfo& record) const
{
    if (record.m_last - record.m_first < m_minSpan) {
        SetDefaultCubic(record);
        return;
    }
    const GR_Vector2d& t1 = record.m_leftTangent;
    const GR_Vector2d& t2 = record.m_rightTangent;
    const GR_Vector2d x1(record.m_x1[0], record.m_x1[1]);
    const GR_Vector2d x2(record.m_x2[0], record.m_x2[1]);
    const double a11 = t1.Dot(t1) * record.m_c11;
    const double a12 = t1.Dot(t2) * record.m_c12;
    const double a22 = t2.Dot(t2) * record.m_c22;
    const double det = a11 * a22 - a12 * a12;
    if (det == 0.0) {
        SetDefaultCubic(record);
        return;
    }
    record.m_a1 = (a22 * x1.Dot(t1) - a12 * x2.Dot(t2)) / det;
    record.m_a2 = (a11 * x2.Dot(t2) - a12 * x1.Dot(t1)) / det;
    // Written so that a length that is not a number also gets the default.
    if (!(record.m_a1 >= 0.0) || !(record.m_a2 <= 0.0))
        SetDefaultCubic(record);
}

void GR_BezierPath2dFitter::SetDefaultCubic(CubicBezierInfo& record) const
{
    const double d = Distance(m_samples[record.m_first], m_samples[record.m_last]);
    record.m_a1 = d / 3.0;
    record.m_a2 = -d / 3.0;
}

void GR_BezierPath2dFitter::ComputeError(CubicBezierInfo& record)
{
    ComputeErrorUntilDecided(record, std::numeric_limits<double>::infinity());
}

void GR_BezierPath2dFitter::ComputeErrorUntilDecided(CubicBezierInfo& record, double decidedSq)
{
    GR_Point2d corners[4];
    GetCubicPoints(record, corners);
    const Pair p[4] = {Load(corners[0]), Load(corners[1]), Load(corners[2]), Load(corners[3])};
#if defined(__x86_64__) || defined(__i386__)
    const auto errors = Widest(CubicErrorsAvx512, CubicErrorsAvx2, CubicErrorsBase);
#else
    const auto errors = CubicErrorsBase;
#endif
    const ErrorTally tally
        = errors(p, m_samples.data(), SampleAxes {m_sampleX.data(), m_sampleY.data()}, m_local.data(),
            ErrorAxes {m_errorX.data(), m_errorY.data()}, record.m_first, record.m_last, m_toleranceSq, decidedSq);
    record.m_errorSum = tally.sum;
    record.m_maxErrorSq = tally.maxSq;
    record.m_maxErrorIndex = tally.maxIndex;
    record.m_numOverTolerance = tally.over;
}

void GR_BezierPath2dFitter::Reparametrize(const CubicBezierInfo& record)
{
    GR_Point2d points[4];
    GetCubicPoints(record, points);
    // The derivatives as GR_Bezier2d::GetDerivative forms them.
    const GR_Point2d first[3] = {ScaledDifference(3.0, points[1], points[0]),
        ScaledDifference(3.0, points[2], points[1]), ScaledDifference(3.0, points[3], points[2])};
    const Pair f[3] = {Load(first[0]), Load(first[1]), Load(first[2])};
    const Pair s[2]
        = {Load(ScaledDifference(2.0, first[1], first[0])), Load(ScaledDifference(2.0, first[2], first[1]))};
#if defined(__x86_64__) || defined(__i386__)
    const auto steps = Widest(NewtonStepsAvx512, NewtonStepsAvx2, NewtonStepsBase);
#else
    const auto steps = NewtonStepsBase;
#endif
    steps(f, s, ErrorAxes {m_errorX.data(), m_errorY.data()}, m_local.data(), record.m_first, record.m_last);
}

void GR_BezierPath2dFitter::GetCubicPoints(const CubicBezierInfo& record, GR_Point2d (&points)[4]) const
{
    const GR_Point2d& p0 = m_samples[record.m_first];
    const GR_Point2d& p3 = m_samples[record.m_last];
    points[0] = p0;
    points[1] = p0 + record.m_leftTangent * record.m_a1;
    points[2] = p3 + record.m_rightTangent * record.m_a2;
    points[3] = p3;
}

void GR_BezierPath2dFitter::GetCubicBezier(const CubicBezierInfo& record, GR_Bezier2d& cubic) const
{
    const GR_Point2d& p0 = m_samples[record.m_first];
    const GR_Point2d& p3 = m_samples[record.m_last];
    cubic = GR_Bezier2d(3, Closed, Closed);
    cubic.SetPoint(0, p0);
    cubic.SetPoint(1, p0 + record.m_leftTangent * record.m_a1);
    cubic.SetPoint(2, p3 + record.m_rightTangent * record.m_a2);
    cubic.SetPoint(3, p3);
}

void GR_BezierPath2dFitter::OptimizeTangents(int first, int last)
{
    const int m = last - first + 1;
    if (m < 2)
        return;
    std::vector<double> sub(m + 1, 0.0), diag(m + 1, 0.0), super(m + 1, 0.0);
    std::vector<GR_Vector2d> rhs(m + 1), solution;
    for (int j = 0; j < m; ++j) {
        const CubicBezierInfo& c = m_output[first + j];
        const GR_Vector2d x1(c.m_x1[0], c.m_x1[1]);
        const GR_Vector2d x2(c.m_x2[0], c.m_x2[1]);
        diag[j] += c.m_c11 * c.m_a1 * c.m_a1;
        super[j] += c.m_c12 * c.m_a1 * c.m_a2;
        rhs[j] += x1 * c.m_a1;
        sub[j + 1] += c.m_c12 * c.m_a1 * c.m_a2;
        diag[j + 1] += c.m_c22 * c.m_a2 * c.m_a2;
        rhs[j + 1] += x2 * c.m_a2;
    }
    // A failed elimination leaves zeros from the failing row on; those
    // records get the default lengths in the OptimizeCubic that follows.
    SolveTridiagonal(sub, diag, super, rhs, solution);
    for (int j = 0; j < m; ++j) {
        m_output[first + j].m_leftTangent = solution[j];
        m_output[first + j].m_rightTangent = solution[j + 1];
    }
}

bool GR_BezierPath2dFitter::SolveTridiagonal(const std::vector<double>& sub, const std::vector<double>& diag,
    const std::vector<double>& super, const std::vector<GR_Vector2d>& rhs, std::vector<GR_Vector2d>& solution)
{
    const size_t n = sub.size();
    solution.assign(n, GR_Vector2d());
    if (n == 0 || diag.size() < n || super.size() < n || rhs.size() < n)
        return false;
    std::vector<double> gamma(n, 0.0);
    double bet = diag[0];
    if (bet == 0.0)
        return false;
    solution[0] = rhs[0] / bet;
    for (size_t i = 1; i < n; ++i) {
        gamma[i] = super[i - 1] / bet;
        bet = diag[i] - sub[i] * gamma[i];
        if (bet == 0.0)
            return false;
        solution[i] = (rhs[i] - solution[i - 1] * sub[i]) / bet;
    }
    for (size_t i = n - 1; i-- > 0;)
        solution[i] -= solution[i + 1] * gamma[i + 1];
    return true;
}

int GR_BezierPath2dFitter::ComputeOutputPath(GR_BezierPath2d& path) const
{
    path.Clear();
    GR_Bezier2d cubic(3, Closed, Closed);
    for (const CubicBezierInfo& record : m_output) {
        GetCubicBezier(record, cubic);
        path.Append(cubic);
    }
    return int(m_output.size());
}

void GR_BezierPath2dOperator::SmoothAndFit(
    GR_BezierPath2d& output, const GR_BezierPath2d& input, unsigned int passes, double tolerance)
{
    GR_BezierPath2d polyline;
    if (input.IsPolyline()) {
        polyline = input;
    } else {
        const GR_BezierPathDiscretizer discretizer(tolerance, nullptr);
        std::vector<GR_Point2d> flattened;
        discretizer.Discretize(input, flattened);
        Interpolate(3.0 * tolerance, flattened, polyline);
    }
    Smooth(polyline, int(std::min<unsigned>(passes, unsigned(INT32_MAX))));
    GR_BezierPath2dFitter fitter(tolerance, GR_BezierPath2dFitter::StandardUnused,
        GR_BezierPath2dFitter::RecursiveSubdivision, GR_BezierPath2dFitter::ChordLength,
        GR_BezierPath2dFitter::WithCorners, GR_BezierPath2dFitter::WithResampling,
        GR_BezierPath2dFitter::NoTangentOptimization, GR_BezierPath2dFitter::StandardIterations,
        GR_BezierPath2dFitter::StandardCornerAngle);
    fitter.Fit(polyline, output, false);
}
