#include "SR_GradientShader.h"

#include "SR_Lanes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

SR_GradientShader::SR_GradientShader(
    const GR_Matrix2x3& texture, const SR_Matrix& screen, const std::vector<ColourPos>& stops, bool radial)
    : SR_TextureSpaceDependentShader(texture, screen)
    , m_radial(radial)
{
    for (const ColourPos& stop : stops)
        if (stop.m_colour.m_alpha != 1.0f)
            m_mayBeTransparent = true;
}

namespace {

// The gradient parameter of pixel `first` + (i, 0) under an affine pixel to
// texture matrix: the distance from the centre for a radial gradient, the x
// of the texture point for a linear one; 0 where it is not a number.
template <bool radial> inline float AffineParameter(const GR_Matrix2x3& m, const GR_Point2d& first, int i)
{
    const GR_Point2d p = m.Transform(GR_Point2d(first.m_x + i, first.m_y));
    const double t = radial ? std::sqrt(p.m_x * p.m_x + p.m_y * p.m_y) : p.m_x;
    return std::isnan(t) ? 0.0f : float(t);
}

} // namespace

template <class F> inline void SR_GradientShader::ForEachParameter(const GR_Point2d& first, int count, F&& f) const
{
    if (!m_affine) {
        for (int i = 0; i < count; ++i)
            f(i, Parameter({first.m_x + i, first.m_y}));
        return;
    }
    // Stores into the colours may not change these.
    const GR_Matrix2x3 m = m_pixelToTexture;
    auto each = [&](auto radial) __attribute__((always_inline))
    {
        for (int i = 0; i < count; ++i)
            f(i, AffineParameter<decltype(radial)::value>(m, first, i));
    };
    if (m_radial)
        each(std::true_type {});
    else
        each(std::false_type {});
}

#if defined(__SSE2__)
namespace {

// The parameters of four pixels of a row as lanes: what Parameter gives at
// x + k for k from 0 to 3, with the same operations in the same order, two
// pixels at a time. `yx` and `yy` are the row's y times the matrix's y axis.
template <bool Radial>
inline __attribute__((always_inline)) SR_Lanes ParametersOfFour(
    const GR_Matrix2x3& m, __m128d x01, __m128d yx, __m128d yy)
{
    const __m128d two = _mm_set1_pd(2.0);
    auto pair = [&](__m128d x) __attribute__((always_inline))
    {
        const __m128d u
            = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(m.m_xAxis.m_x)), yx), _mm_set1_pd(m.m_origin.m_x));
        __m128d t = u;
        if constexpr (Radial) {
            const __m128d v
                = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(m.m_xAxis.m_y)), yy), _mm_set1_pd(m.m_origin.m_y));
            t = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(u, u), _mm_mul_pd(v, v)));
        }
        // NaN counts as 0.
        return _mm_cvtpd_ps(_mm_andnot_pd(_mm_cmpunord_pd(t, t), t));
    };
    return SR_Lanes(_mm_movelh_ps(pair(x01), pair(_mm_add_pd(x01, two))));
}

// Four colours given as their blue, green, red and alpha lanes, stored.
inline __attribute__((always_inline)) void StoreFour(__m128 b, __m128 g, __m128 r, __m128 a, SR_Colour* colours)
{
    _MM_TRANSPOSE4_PS(b, g, r, a);
    _mm_storeu_ps(&colours[0].m_blue, b);
    _mm_storeu_ps(&colours[1].m_blue, g);
    _mm_storeu_ps(&colours[2].m_blue, r);
    _mm_storeu_ps(&colours[3].m_blue, a);
}

inline __m128 Select(__m128 mask, __m128 yes, __m128 no)
{
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

} // namespace
#endif

#if defined(__x86_64__)
namespace {

// What the parameters of a row under an affine matrix are made of, each
// number in every lane: the matrix's x axis and origin, and the row's y
// times its y axis. Kept in registers, not read from the matrix again after
// each store of colours.
struct RowAvx2
{
    __m256d m_xAxisX, m_xAxisY, m_originX, m_originY, m_yx, m_yy;
};

[[gnu::target("avx2"), gnu::always_inline]] inline RowAvx2 RowOfAvx2(const GR_Matrix2x3& m, const GR_Point2d& first)
{
    return {_mm256_set1_pd(m.m_xAxis.m_x), _mm256_set1_pd(m.m_xAxis.m_y), _mm256_set1_pd(m.m_origin.m_x),
        _mm256_set1_pd(m.m_origin.m_y), _mm256_set1_pd(first.m_y * m.m_yAxis.m_x),
        _mm256_set1_pd(first.m_y * m.m_yAxis.m_y)};
}

// Whether the parameters of `count` pixels of a row from `first` may take
// the plain way: every x a whole number of 2^-20 below 2^31, so that x
// stepped by whole numbers is exact, and every number the row is made of
// finite, so that no parameter is NaN (a product or sum may overflow to
// infinity, but finite numbers make no infinity minus infinity and no zero
// times infinity, and a square root of a sum of squares has no negative).
inline bool PlainRow(const GR_Matrix2x3& m, const GR_Point2d& first, int count, bool radial)
{
    const double scaled = first.m_x * 1048576.0;
    if (!(std::floor(scaled) == scaled && std::abs(first.m_x) + count + 16.0 < 2147483648.0))
        return false;
    const bool u
        = std::isfinite(m.m_xAxis.m_x) && std::isfinite(first.m_y * m.m_yAxis.m_x) && std::isfinite(m.m_origin.m_x);
    return u
        && (!radial
            || (std::isfinite(m.m_xAxis.m_y) && std::isfinite(first.m_y * m.m_yAxis.m_y)
                && std::isfinite(m.m_origin.m_y)));
}

// The parameters of the four pixels at x, each as Parameter gives it: the
// same double operations in the same order. `Plain`: none can be NaN.
template <bool Radial, bool Plain = false>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128 ParametersOfFourAvx2(const RowAvx2& row, __m256d x)
{
    const __m256d u = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, row.m_xAxisX), row.m_yx), row.m_originX);
    __m256d d = u;
    if constexpr (Radial) {
        const __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(x, row.m_xAxisY), row.m_yy), row.m_originY);
        d = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(u, u), _mm256_mul_pd(v, v)));
    }
    if constexpr (Plain)
        return _mm256_cvtpd_ps(d);
    // NaN counts as 0.
    return _mm256_cvtpd_ps(_mm256_andnot_pd(_mm256_cmp_pd(d, d, _CMP_UNORD_Q), d));
}

// The parameters of pixels i to i + 7 of a row from `x0`. `index` holds i
// to i + 3 (whole numbers, exact in a double).
template <bool Radial>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 ParametersOfEightAvx2(
    const RowAvx2& row, __m256d x0, __m256d index)
{
    const __m128 low = ParametersOfFourAvx2<Radial>(row, _mm256_add_pd(x0, index));
    const __m128 high = ParametersOfFourAvx2<Radial>(row, _mm256_add_pd(x0, _mm256_add_pd(index, _mm256_set1_pd(4.0))));
    return _mm256_set_m128(high, low);
}

// The same on a plain row (PlainRow): `low` and `high` hold the x of
// pixels i to i + 3 and i + 4 to i + 7.
template <bool Radial>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 PlainParametersOfEightAvx2(
    const RowAvx2& row, __m256d low, __m256d high)
{
    return _mm256_set_m128(ParametersOfFourAvx2<Radial, true>(row, high), ParametersOfFourAvx2<Radial, true>(row, low));
}

// Eight colours given as their blue, green, red and alpha lanes, stored.
[[gnu::target("avx2"), gnu::always_inline]] inline void StoreEightAvx2(
    __m256 b, __m256 g, __m256 r, __m256 a, SR_Colour* colours)
{
    const __m256 bg0 = _mm256_unpacklo_ps(b, g), bg1 = _mm256_unpackhi_ps(b, g);
    const __m256 ra0 = _mm256_unpacklo_ps(r, a), ra1 = _mm256_unpackhi_ps(r, a);
    // Pixels 0 and 4, 1 and 5, 2 and 6, 3 and 7.
    const __m256 p04 = _mm256_shuffle_ps(bg0, ra0, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 p15 = _mm256_shuffle_ps(bg0, ra0, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 p26 = _mm256_shuffle_ps(bg1, ra1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 p37 = _mm256_shuffle_ps(bg1, ra1, _MM_SHUFFLE(3, 2, 3, 2));
    _mm256_storeu_ps(&colours[0].m_blue, _mm256_permute2f128_ps(p04, p15, 0x20));
    _mm256_storeu_ps(&colours[2].m_blue, _mm256_permute2f128_ps(p26, p37, 0x20));
    _mm256_storeu_ps(&colours[4].m_blue, _mm256_permute2f128_ps(p04, p15, 0x31));
    _mm256_storeu_ps(&colours[6].m_blue, _mm256_permute2f128_ps(p26, p37, 0x31));
}

// Two opaque colours start + step x f, f of pixel 0 or 1 of the eight
// chosen by `which` for each channel.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 MixTwoAvx2(__m256 start, __m256 step, __m256 f, __m256i which)
{
    return _mm256_add_ps(start, _mm256_mul_ps(step, _mm256_permutevar8x32_ps(f, which)));
}

// Eight colours of stops without transparency, start + step x f, worked out
// a pixel's four channels at a time (`start` and `step` hold a colour's
// channels twice): the same operations on each channel as the channel by
// channel way, and no transposition. The alpha comes out 1 + 0 x f = 1.
[[gnu::target("avx2"), gnu::always_inline]] inline void MixOpaqueEightAvx2(
    __m256 start, __m256 step, __m256 f, SR_Colour* colours)
{
    _mm256_storeu_ps(&colours[0].m_blue, MixTwoAvx2(start, step, f, _mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1)));
    _mm256_storeu_ps(&colours[2].m_blue, MixTwoAvx2(start, step, f, _mm256_setr_epi32(2, 2, 2, 2, 3, 3, 3, 3)));
    _mm256_storeu_ps(&colours[4].m_blue, MixTwoAvx2(start, step, f, _mm256_setr_epi32(4, 4, 4, 4, 5, 5, 5, 5)));
    _mm256_storeu_ps(&colours[6].m_blue, MixTwoAvx2(start, step, f, _mm256_setr_epi32(6, 6, 6, 6, 7, 7, 7, 7)));
}

// A colour's channels twice.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 TwiceAvx2(const SR_Lanes& lanes)
{
    const __m128 once = __m128(lanes);
    return _mm256_set_m128(once, once);
}

// Eight pixels of one colour.
[[gnu::target("avx2"), gnu::always_inline]] inline void FillEightAvx2(const SR_Colour& colour, SR_Colour* colours)
{
    const __m256 two = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(&colour.m_blue));
    _mm256_storeu_ps(&colours[0].m_blue, two);
    _mm256_storeu_ps(&colours[2].m_blue, two);
    _mm256_storeu_ps(&colours[4].m_blue, two);
    _mm256_storeu_ps(&colours[6].m_blue, two);
}

// The two stops of a gradient without a colour transform, as lanes.
struct DualStops
{
    float m_startPosition, m_endPosition, m_range;
    SR_Lanes m_start, m_step;
    SR_Colour m_startColour, m_endColour;
};

// The colours of the pixels of a two-stop gradient's row under an affine
// matrix, eight a step: the same operations on each lane as the pixel by
// pixel way on its pixel. Answers the number of pixels done, a multiple of
// eight. `Plain`: the row is plain (PlainRow) and the range between the
// stops finite, so a fraction strictly between them lies within 0 to 1
// (t - start rounds to at most the rounded range).
template <bool Radial, bool Premultiplied, bool Plain>
[[gnu::target("avx2")]] int DualEightsAvx2(
    const GR_Matrix2x3& m, const GR_Point2d& first, int count, const DualStops& stops, SR_Colour* colours)
{
    const RowAvx2 row = RowOfAvx2(m, first);
    const __m256 startAt = _mm256_set1_ps(stops.m_startPosition), endAt = _mm256_set1_ps(stops.m_endPosition);
    const __m256 range = _mm256_set1_ps(stops.m_range), zero = _mm256_setzero_ps(), unit = _mm256_set1_ps(1.0f);
    const __m256 b0 = _mm256_set1_ps(stops.m_start[0]), g0 = _mm256_set1_ps(stops.m_start[1]),
                 r0 = _mm256_set1_ps(stops.m_start[2]), a0 = _mm256_set1_ps(stops.m_start[3]);
    const __m256 db = _mm256_set1_ps(stops.m_step[0]), dg = _mm256_set1_ps(stops.m_step[1]),
                 dr = _mm256_set1_ps(stops.m_step[2]), da = _mm256_set1_ps(stops.m_step[3]);
    const SR_Colour& s = stops.m_startColour;
    const SR_Colour& e = stops.m_endColour;
    const __m256 sb = _mm256_set1_ps(s.m_blue), sg = _mm256_set1_ps(s.m_green), sr = _mm256_set1_ps(s.m_red),
                 sa = _mm256_set1_ps(s.m_alpha);
    const __m256 eb = _mm256_set1_ps(e.m_blue), eg = _mm256_set1_ps(e.m_green), er = _mm256_set1_ps(e.m_red),
                 ea = _mm256_set1_ps(e.m_alpha);
    const __m256 start2 = TwiceAvx2(stops.m_start), step2 = TwiceAvx2(stops.m_step);
    const __m256d x0 = _mm256_set1_pd(first.m_x), eight = _mm256_set1_pd(8.0);
    __m256d index = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    __m256d xLow = _mm256_add_pd(x0, index), xHigh = _mm256_add_pd(xLow, _mm256_set1_pd(4.0));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 t;
        if constexpr (Plain) {
            t = PlainParametersOfEightAvx2<Radial>(row, xLow, xHigh);
            xLow = _mm256_add_pd(xLow, eight);
            xHigh = _mm256_add_pd(xHigh, eight);
        } else {
            t = ParametersOfEightAvx2<Radial>(row, x0, index);
            index = _mm256_add_pd(index, eight);
        }
        const __m256 before = _mm256_cmp_ps(t, startAt, _CMP_LE_OS);
        const __m256 beyond = _mm256_cmp_ps(t, endAt, _CMP_GE_OS);
        const int ends = _mm256_movemask_ps(_mm256_or_ps(before, beyond));
        if (ends == 255) {
            // Every pixel at or beyond an end: one end's colour, or each
            // pixel's own end.
            const int starts = _mm256_movemask_ps(before);
            if (starts == 0 || starts == 255)
                FillEightAvx2(starts ? s : e, colours + i);
            else
                StoreEightAvx2(_mm256_blendv_ps(eb, sb, before), _mm256_blendv_ps(eg, sg, before),
                    _mm256_blendv_ps(er, sr, before), _mm256_blendv_ps(ea, sa, before), colours + i);
            continue;
        }
        __m256 f = _mm256_div_ps(_mm256_sub_ps(t, startAt), range);
        if constexpr (!Plain)
            f = _mm256_and_ps(f, _mm256_and_ps(_mm256_cmp_ps(f, zero, _CMP_GE_OS), _mm256_cmp_ps(f, unit, _CMP_LE_OS)));
        if (!Premultiplied && !ends) {
            MixOpaqueEightAvx2(start2, step2, f, colours + i);
            continue;
        }
        __m256 a = Premultiplied ? _mm256_add_ps(a0, _mm256_mul_ps(da, f)) : unit;
        __m256 b = _mm256_add_ps(b0, _mm256_mul_ps(db, f));
        __m256 g = _mm256_add_ps(g0, _mm256_mul_ps(dg, f));
        __m256 r = _mm256_add_ps(r0, _mm256_mul_ps(dr, f));
        if constexpr (Premultiplied) {
            b = _mm256_mul_ps(b, a);
            g = _mm256_mul_ps(g, a);
            r = _mm256_mul_ps(r, a);
        }
        if (ends) {
            b = _mm256_blendv_ps(_mm256_blendv_ps(b, eb, beyond), sb, before);
            g = _mm256_blendv_ps(_mm256_blendv_ps(g, eg, beyond), sg, before);
            r = _mm256_blendv_ps(_mm256_blendv_ps(r, er, beyond), sr, before);
            a = _mm256_blendv_ps(_mm256_blendv_ps(a, ea, beyond), sa, before);
        }
        StoreEightAvx2(b, g, r, a, colours + i);
    }
    return i;
}

// The colours of `count` pixels, a multiple of eight, of a plain linear row
// (PlainRow) of a two-stop gradient with a finite range, every one strictly
// between the stops: as DualEightsAvx2 without its tests of the ends.
template <bool Premultiplied>
[[gnu::target("avx2")]] void DualInsideEightsAvx2(
    const GR_Matrix2x3& m, const GR_Point2d& first, int count, const DualStops& stops, SR_Colour* colours)
{
    const RowAvx2 row = RowOfAvx2(m, first);
    const __m256 startAt = _mm256_set1_ps(stops.m_startPosition), range = _mm256_set1_ps(stops.m_range);
    const __m256 start2 = TwiceAvx2(stops.m_start), step2 = TwiceAvx2(stops.m_step);
    const __m256 b0 = _mm256_set1_ps(stops.m_start[0]), g0 = _mm256_set1_ps(stops.m_start[1]),
                 r0 = _mm256_set1_ps(stops.m_start[2]), a0 = _mm256_set1_ps(stops.m_start[3]);
    const __m256 db = _mm256_set1_ps(stops.m_step[0]), dg = _mm256_set1_ps(stops.m_step[1]),
                 dr = _mm256_set1_ps(stops.m_step[2]), da = _mm256_set1_ps(stops.m_step[3]);
    const __m256d eight = _mm256_set1_pd(8.0);
    __m256d xLow = _mm256_add_pd(_mm256_set1_pd(first.m_x), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    __m256d xHigh = _mm256_add_pd(xLow, _mm256_set1_pd(4.0));
    for (int i = 0; i < count; i += 8) {
        const __m256 t = PlainParametersOfEightAvx2<false>(row, xLow, xHigh);
        xLow = _mm256_add_pd(xLow, eight);
        xHigh = _mm256_add_pd(xHigh, eight);
        const __m256 f = _mm256_div_ps(_mm256_sub_ps(t, startAt), range);
        if constexpr (Premultiplied) {
            const __m256 a = _mm256_add_ps(a0, _mm256_mul_ps(da, f));
            StoreEightAvx2(_mm256_mul_ps(_mm256_add_ps(b0, _mm256_mul_ps(db, f)), a),
                _mm256_mul_ps(_mm256_add_ps(g0, _mm256_mul_ps(dg, f)), a),
                _mm256_mul_ps(_mm256_add_ps(r0, _mm256_mul_ps(dr, f)), a), a, colours + i);
        } else {
            MixOpaqueEightAvx2(start2, step2, f, colours + i);
        }
    }
}

// The first i from 0 to count at which `reached(i)` holds, for a test that
// holds at every i after one where it holds.
template <class F> int FirstWhere(int count, F&& reached)
{
    int low = 0, high = count;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (reached(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

// The pixels from `inside` to `after` - 1 of a plain linear row (PlainRow)
// are those whose parameters lie strictly between `start` and `end`: along
// such a row the parameter only rises or only falls (x is exact, and each
// rounded operation keeps the order of its operand), so they lie together.
struct PixelsBetween
{
    int m_inside, m_after;
};

inline PixelsBetween PixelsBetweenOf(const GR_Matrix2x3& m, const GR_Point2d& first, int count, float start, float end)
{
    const auto t = [&](int i) { return AffineParameter<false>(m, first, i); };
    if (m.m_xAxis.m_x >= 0.0)
        return {FirstWhere(count, [&](int i) { return t(i) > start; }),
            FirstWhere(count, [&](int i) { return !(t(i) < end); })};
    return {FirstWhere(count, [&](int i) { return t(i) < end; }),
        FirstWhere(count, [&](int i) { return !(t(i) > start); })};
}

// The parameters of pixels start to start + n - 1 of a row from `first`
// under an affine matrix, each as Parameter gives it. `Plain`: the row is
// (PlainRow).
template <bool Radial, bool Plain>
[[gnu::target("avx2")]] void ParametersAvx2(const GR_Matrix2x3& m, const GR_Point2d& first, int start, int n, float* ts)
{
    const RowAvx2 row = RowOfAvx2(m, first);
    const __m256d x0 = _mm256_set1_pd(first.m_x), eight = _mm256_set1_pd(8.0);
    __m256d index = _mm256_add_pd(_mm256_set1_pd(start), _mm256_setr_pd(0.0, 1.0, 2.0, 3.0));
    __m256d xLow = _mm256_add_pd(x0, index), xHigh = _mm256_add_pd(xLow, _mm256_set1_pd(4.0));
    int k = 0;
    for (; k + 8 <= n; k += 8)
        if constexpr (Plain) {
            _mm256_storeu_ps(ts + k, PlainParametersOfEightAvx2<Radial>(row, xLow, xHigh));
            xLow = _mm256_add_pd(xLow, eight);
            xHigh = _mm256_add_pd(xHigh, eight);
        } else {
            _mm256_storeu_ps(ts + k, ParametersOfEightAvx2<Radial>(row, x0, index));
            index = _mm256_add_pd(index, eight);
        }
    for (; k < n; ++k)
        ts[k] = AffineParameter<Radial>(m, first, start + k);
}

// The pair of neighbouring stops last found for a multi-stop gradient
// without a colour transform, and its ends, as lanes.
struct StopPair
{
    bool m_found;
    float m_lowPosition, m_highPosition;
    SR_Lanes m_low, m_step;
    float m_firstPosition, m_lastPosition;
    SR_Colour m_firstColour, m_lastColour;
};

// The colours at the parameters ts[i] of a multi-stop gradient, eight a
// step while all eight lie strictly inside the pair, each fraction within 0
// to 1, or all eight beyond one end: the same operations on each lane as
// the pixel by pixel way on its pixel. Answers where it stopped, a multiple
// of eight; where that leaves eight undone, `covered` has a bit for each of
// them inside the pair or beyond an end. `Bounded`: the pair's range is
// finite, so a fraction strictly inside it lies within 0 to 1. `Ordered`:
// the parameters only rise or only fall (a plain linear row), so those
// inside the pair from the first on lie together and go without tests.
template <bool Premultiplied, bool Bounded, bool Ordered>
[[gnu::target("avx2")]] int MultipleEightsAvx2(
    const float* ts, int count, const StopPair& pair, SR_Colour* colours, int& covered)
{
    const __m256 zero = _mm256_setzero_ps(), unit = _mm256_set1_ps(1.0f);
    const __m256 firstAt = _mm256_set1_ps(pair.m_firstPosition), lastAt = _mm256_set1_ps(pair.m_lastPosition);
    const __m256 lowAt = _mm256_set1_ps(pair.m_lowPosition), highAt = _mm256_set1_ps(pair.m_highPosition);
    const __m256 width = _mm256_set1_ps(pair.m_highPosition - pair.m_lowPosition);
    const __m256 lb = _mm256_set1_ps(pair.m_low[0]), lg = _mm256_set1_ps(pair.m_low[1]),
                 lr = _mm256_set1_ps(pair.m_low[2]), la = _mm256_set1_ps(pair.m_low[3]);
    const __m256 db = _mm256_set1_ps(pair.m_step[0]), dg = _mm256_set1_ps(pair.m_step[1]),
                 dr = _mm256_set1_ps(pair.m_step[2]), da = _mm256_set1_ps(pair.m_step[3]);
    const __m256 low2 = TwiceAvx2(pair.m_low), step2 = TwiceAvx2(pair.m_step);
    // Stores into the colours may not change it.
    const bool found = pair.m_found;
    int i = 0;
    const float lowPosition = pair.m_lowPosition, highPosition = pair.m_highPosition;
    const auto inPair = [&](float t) { return t > lowPosition && t < highPosition; };
    if (Ordered && Bounded && found && count >= 8 && inPair(ts[0])) {
        const int inside = FirstWhere(count, [&](int k) { return !inPair(ts[k]); });
        for (; i + 8 <= inside; i += 8) {
            const __m256 f = _mm256_div_ps(_mm256_sub_ps(_mm256_loadu_ps(ts + i), lowAt), width);
            if constexpr (Premultiplied) {
                const __m256 a = _mm256_add_ps(la, _mm256_mul_ps(da, f));
                StoreEightAvx2(_mm256_mul_ps(_mm256_add_ps(lb, _mm256_mul_ps(db, f)), a),
                    _mm256_mul_ps(_mm256_add_ps(lg, _mm256_mul_ps(dg, f)), a),
                    _mm256_mul_ps(_mm256_add_ps(lr, _mm256_mul_ps(dr, f)), a), a, colours + i);
            } else {
                MixOpaqueEightAvx2(low2, step2, f, colours + i);
            }
        }
    }
    for (; i + 8 <= count; i += 8) {
        const __m256 t = _mm256_loadu_ps(ts + i);
        int usableLanes = 0;
        if (found) {
            const __m256 inside
                = _mm256_and_ps(_mm256_cmp_ps(t, lowAt, _CMP_GT_OS), _mm256_cmp_ps(t, highAt, _CMP_LT_OS));
            const __m256 f = _mm256_div_ps(_mm256_sub_ps(t, lowAt), width);
            usableLanes = _mm256_movemask_ps(Bounded
                    ? inside
                    : _mm256_and_ps(
                        inside, _mm256_and_ps(_mm256_cmp_ps(f, zero, _CMP_GE_OS), _mm256_cmp_ps(f, unit, _CMP_LE_OS))));
            if (usableLanes == 255 && !Premultiplied) {
                MixOpaqueEightAvx2(low2, step2, f, colours + i);
                continue;
            }
            if (usableLanes == 255) {
                const __m256 a = _mm256_add_ps(la, _mm256_mul_ps(da, f));
                __m256 b = _mm256_add_ps(lb, _mm256_mul_ps(db, f));
                __m256 g = _mm256_add_ps(lg, _mm256_mul_ps(dg, f));
                __m256 r = _mm256_add_ps(lr, _mm256_mul_ps(dr, f));
                if constexpr (Premultiplied) {
                    b = _mm256_mul_ps(b, a);
                    g = _mm256_mul_ps(g, a);
                    r = _mm256_mul_ps(r, a);
                }
                StoreEightAvx2(b, g, r, a, colours + i);
                continue;
            }
        }
        const int afterLanes = _mm256_movemask_ps(_mm256_cmp_ps(t, lastAt, _CMP_GT_OS));
        if (afterLanes == 255) {
            FillEightAvx2(pair.m_lastColour, colours + i);
            continue;
        }
        const int beforeLanes = _mm256_movemask_ps(_mm256_cmp_ps(t, firstAt, _CMP_LT_OS));
        if (beforeLanes != 255) {
            covered = usableLanes | afterLanes | beforeLanes;
            return i;
        }
        FillEightAvx2(pair.m_firstColour, colours + i);
    }
    return i;
}

// The lanes of `t` strictly inside the pair with their fractions within 0
// to 1, and those fractions.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 InPairAvx2(__m256 t, const StopPair& pair, __m256& f)
{
    const __m256 zero = _mm256_setzero_ps(), unit = _mm256_set1_ps(1.0f);
    if (!pair.m_found) {
        f = zero;
        return zero;
    }
    const __m256 lowAt = _mm256_set1_ps(pair.m_lowPosition), highAt = _mm256_set1_ps(pair.m_highPosition);
    const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(t, lowAt, _CMP_GT_OS), _mm256_cmp_ps(t, highAt, _CMP_LT_OS));
    f = _mm256_div_ps(_mm256_sub_ps(t, lowAt), _mm256_set1_ps(pair.m_highPosition - pair.m_lowPosition));
    return _mm256_and_ps(inside, _mm256_and_ps(_mm256_cmp_ps(f, zero, _CMP_GE_OS), _mm256_cmp_ps(f, unit, _CMP_LE_OS)));
}

// Channel c of `a` where `b` is not chosen, of `b` where it is.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256 ChannelAvx2(
    const SR_Lanes& a, const SR_Lanes& b, int c, __m256 chooseB)
{
    return _mm256_blendv_ps(_mm256_set1_ps(a[c]), _mm256_set1_ps(b[c]), chooseB);
}

// The colours of eight parameters of a multi-stop gradient that fall in two
// pairs of stops, or in one and beyond the ends: each lane strictly inside
// `a` or `b` with its fraction within 0 to 1 mixed in its own pair, each
// lane beyond an end that end's colour, with the same operations on each
// lane as the pixel by pixel way on its pixel. All eight are stored;
// answers a bit for each lane so made, the others to be shaded again.
template <bool Premultiplied>
[[gnu::target("avx2")]] int PairsEightAvx2(const float* ts, const StopPair& a, const StopPair& b, SR_Colour* colours)
{
    const __m256 t = _mm256_loadu_ps(ts);
    __m256 fa, fb;
    const __m256 inA = InPairAvx2(t, a, fa);
    const __m256 inB = InPairAvx2(t, b, fb);
    // Each lane's own pair: its start colour, step and fraction.
    const __m256 f = _mm256_blendv_ps(fa, fb, inB);
    const __m256 lb = ChannelAvx2(a.m_low, b.m_low, 0, inB), db = ChannelAvx2(a.m_step, b.m_step, 0, inB);
    const __m256 lg = ChannelAvx2(a.m_low, b.m_low, 1, inB), dg = ChannelAvx2(a.m_step, b.m_step, 1, inB);
    const __m256 lr = ChannelAvx2(a.m_low, b.m_low, 2, inB), dr = ChannelAvx2(a.m_step, b.m_step, 2, inB);
    const __m256 la = ChannelAvx2(a.m_low, b.m_low, 3, inB), da = ChannelAvx2(a.m_step, b.m_step, 3, inB);
    __m256 alpha = _mm256_add_ps(la, _mm256_mul_ps(da, f));
    __m256 blue = _mm256_add_ps(lb, _mm256_mul_ps(db, f));
    __m256 green = _mm256_add_ps(lg, _mm256_mul_ps(dg, f));
    __m256 red = _mm256_add_ps(lr, _mm256_mul_ps(dr, f));
    if constexpr (Premultiplied) {
        blue = _mm256_mul_ps(blue, alpha);
        green = _mm256_mul_ps(green, alpha);
        red = _mm256_mul_ps(red, alpha);
    }
    const __m256 before = _mm256_cmp_ps(t, _mm256_set1_ps(a.m_firstPosition), _CMP_LT_OS);
    const __m256 after = _mm256_cmp_ps(t, _mm256_set1_ps(a.m_lastPosition), _CMP_GT_OS);
    const SR_Colour& s = a.m_firstColour;
    const SR_Colour& e = a.m_lastColour;
    blue = _mm256_blendv_ps(_mm256_blendv_ps(blue, _mm256_set1_ps(e.m_blue), after), _mm256_set1_ps(s.m_blue), before);
    green = _mm256_blendv_ps(
        _mm256_blendv_ps(green, _mm256_set1_ps(e.m_green), after), _mm256_set1_ps(s.m_green), before);
    red = _mm256_blendv_ps(_mm256_blendv_ps(red, _mm256_set1_ps(e.m_red), after), _mm256_set1_ps(s.m_red), before);
    alpha = _mm256_blendv_ps(
        _mm256_blendv_ps(alpha, _mm256_set1_ps(e.m_alpha), after), _mm256_set1_ps(s.m_alpha), before);
    StoreEightAvx2(blue, green, red, alpha, colours);
    return _mm256_movemask_ps(_mm256_or_ps(_mm256_or_ps(inA, inB), _mm256_or_ps(before, after)));
}

} // namespace
#endif

template <class F4, class F>
inline void SR_GradientShader::ForEachParameterByFour(const GR_Point2d& first, int count, F4&& four, F&& f) const
{
#if defined(__SSE2__)
    if (m_affine && count >= 4) {
        const GR_Matrix2x3 m = m_pixelToTexture;
        auto each = [&](auto radial) __attribute__((always_inline))
        {
            // first.m_x + i, with i exact in a double.
            const __m128d x0 = _mm_set1_pd(first.m_x);
            __m128d index = _mm_set_pd(1.0, 0.0);
            const __m128d yx = _mm_set1_pd(first.m_y * m.m_yAxis.m_x);
            const __m128d yy = _mm_set1_pd(first.m_y * m.m_yAxis.m_y);
            int i = 0;
            for (; i + 4 <= count; i += 4) {
                four(i, ParametersOfFour<decltype(radial)::value>(m, _mm_add_pd(x0, index), yx, yy));
                index = _mm_add_pd(index, _mm_set1_pd(4.0));
            }
            for (; i < count; ++i)
                f(i, AffineParameter<decltype(radial)::value>(m, first, i));
        };
        if (m_radial)
            each(std::true_type {});
        else
            each(std::false_type {});
        return;
    }
#endif
    ForEachParameter(first, count, f);
}

void SR_GradientShader::Finish(const SR_ColourNonPreMul& colour, SR_Colour& out) const
{
    if (m_colourTransform)
        Transform(colour, out);
    else if (m_mayBeTransparent)
        out = SR_Colour(colour);
    else
        out = SR_Colour(colour.m_red, colour.m_green, colour.m_blue, 1.0f);
}

void SR_GradientShader::MixStops(const ColourPos& l, const ColourPos& h, float t, SR_ColourNonPreMul& out)
{
    const float f = (t - l.m_position) / (h.m_position - l.m_position);
    // A zero or infinite range gives no usable fraction.
    if (!(f >= 0.0f && f <= 1.0f)) {
        out = f < 0.0f ? l.m_colour : h.m_colour;
        return;
    }
    Mix(l.m_colour, h.m_colour, f, out);
}

SR_GradientShaderDual::SR_GradientShaderDual(
    const GR_Matrix2x3& texture, const SR_Matrix& screen, const std::vector<ColourPos>& stops, bool radial)
    : SR_GradientShader(texture, screen, stops, radial)
{
    if (stops.empty())
        return;
    const ColourPos& first = stops.front();
    const ColourPos& second = stops.size() > 1 ? stops[1] : stops.front();
    // With equal positions the second is the start.
    const bool firstStarts = first.m_position < second.m_position;
    const ColourPos& start = firstStarts ? first : second;
    const ColourPos& end = firstStarts ? second : first;
    m_startPosition = start.m_position;
    m_endPosition = end.m_position;
    m_range = m_endPosition - m_startPosition;
    m_startColour = start.m_colour;
    m_endColour = end.m_colour;
}

inline void SR_GradientShaderDual::ShadeAt(float t, SR_Colour& colour) const
{
    if (t <= m_startPosition || t >= m_endPosition) {
        const SR_ColourNonPreMul& stop = t <= m_startPosition ? m_startColour : m_endColour;
        if (m_colourTransform)
            Transform(stop, colour);
        else
            colour = SR_Colour(stop);
        return;
    }
    // Strictly between the two stops, so the range is above 0; an infinite
    // range gives f = 0 or NaN, which takes the start colour.
    const float f = (t - m_startPosition) / m_range;
    SR_ColourNonPreMul mixed;
    Mix(m_startColour, m_endColour, f >= 0.0f && f <= 1.0f ? f : 0.0f, mixed);
    Finish(mixed, colour);
}

void SR_GradientShaderDual::Shade(const GR_Point2d& pixel, SR_Colour& colour) const
{
    ShadeAt(Parameter(pixel), colour);
}

void SR_GradientShaderDual::ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const
{
    if (m_colourTransform) {
        for (int i = 0; i < count; ++i)
            ShadeAt(Parameter({first.m_x + i, first.m_y}), colours[i]);
        return;
    }
    // The colours at and beyond the ends, and the mix between them with
    // every channel at once.
    const SR_Colour startColour(m_startColour);
    const SR_Colour endColour(m_endColour);
    const SR_Lanes start = SR_LanesOf(m_startColour);
    const SR_Lanes step = SR_LanesOf(m_endColour) - start;
    const float startPosition = m_startPosition;
    const float endPosition = m_endPosition;
    const float range = m_range;
    const bool premultiply = m_mayBeTransparent;
    const auto one = [&](int i, float t) __attribute__((always_inline))
    {
        if (t <= startPosition || t >= endPosition) {
            colours[i] = t <= startPosition ? startColour : endColour;
            return;
        }
        const float f = (t - startPosition) / range;
        const SR_Lanes mixed = start + step * (f >= 0.0f && f <= 1.0f ? f : 0.0f);
        SR_StoreLanes(premultiply ? SR_Premultiplied(mixed) : SR_Opaque(mixed), colours[i]);
    };
#if defined(__SSE2__)
    // Four pixels a channel at a time: the same operations on each lane as
    // `one` on its pixel.
    const __m128 startAt = _mm_set1_ps(startPosition), endAt = _mm_set1_ps(endPosition);
    const __m128 rangeOf = _mm_set1_ps(range), zero = _mm_setzero_ps(), unit = _mm_set1_ps(1.0f);
    const __m128 b0 = _mm_set1_ps(start[0]), g0 = _mm_set1_ps(start[1]), r0 = _mm_set1_ps(start[2]),
                 a0 = _mm_set1_ps(start[3]);
    const __m128 db = _mm_set1_ps(step[0]), dg = _mm_set1_ps(step[1]), dr = _mm_set1_ps(step[2]),
                 da = _mm_set1_ps(step[3]);
    const __m128 sb = _mm_set1_ps(startColour.m_blue), sg = _mm_set1_ps(startColour.m_green),
                 sr = _mm_set1_ps(startColour.m_red), sa = _mm_set1_ps(startColour.m_alpha);
    const __m128 eb = _mm_set1_ps(endColour.m_blue), eg = _mm_set1_ps(endColour.m_green),
                 er = _mm_set1_ps(endColour.m_red), ea = _mm_set1_ps(endColour.m_alpha);
    const auto run = [&](auto premultiplied) __attribute__((always_inline))
    {
        ForEachParameterByFour(
            first, count,
            [&](int i, SR_Lanes lanes) __attribute__((always_inline)) {
                const __m128 t = __m128(lanes);
                const __m128 before = _mm_cmple_ps(t, startAt);
                const __m128 beyond = _mm_cmpge_ps(t, endAt);
                const int ends = _mm_movemask_ps(_mm_or_ps(before, beyond));
                if (ends == 15) {
                    const int starts = _mm_movemask_ps(before);
                    for (int k = 0; k < 4; ++k)
                        colours[i + k] = starts >> k & 1 ? startColour : endColour;
                    return;
                }
                __m128 f = _mm_div_ps(_mm_sub_ps(t, startAt), rangeOf);
                f = _mm_and_ps(f, _mm_and_ps(_mm_cmpge_ps(f, zero), _mm_cmple_ps(f, unit)));
                __m128 a = premultiplied ? _mm_add_ps(a0, _mm_mul_ps(da, f)) : unit;
                __m128 b = _mm_add_ps(b0, _mm_mul_ps(db, f));
                __m128 g = _mm_add_ps(g0, _mm_mul_ps(dg, f));
                __m128 r = _mm_add_ps(r0, _mm_mul_ps(dr, f));
                if constexpr (premultiplied) {
                    b = _mm_mul_ps(b, a);
                    g = _mm_mul_ps(g, a);
                    r = _mm_mul_ps(r, a);
                }
                if (ends) {
                    b = Select(before, sb, Select(beyond, eb, b));
                    g = Select(before, sg, Select(beyond, eg, g));
                    r = Select(before, sr, Select(beyond, er, r));
                    a = Select(before, sa, Select(beyond, ea, a));
                }
                StoreFour(b, g, r, a, colours + i);
            },
            one);
    };
#if defined(__x86_64__)
    if (m_affine && count >= 8 && SR_UseAvx2()) {
        const DualStops stops {startPosition, endPosition, range, start, step, startColour, endColour};
        const GR_Matrix2x3& m = m_pixelToTexture;
        const auto eights = [&](auto radial, auto premultiplied) {
            constexpr bool r = decltype(radial)::value, p = decltype(premultiplied)::value;
            if (!PlainRow(m, first, count, r) || !std::isfinite(range))
                return DualEightsAvx2<r, p, false>(m, first, count, stops, colours);
            if constexpr (!r) {
                // The row's whole eights between the stops go without
                // tests of the ends; the row's own eights, so the same
                // pixels are left over at its end.
                const PixelsBetween between = PixelsBetweenOf(m, first, count, startPosition, endPosition);
                const int from = (between.m_inside + 7) / 8 * 8;
                const int to = between.m_after - from >= 8 ? from + (between.m_after - from) / 8 * 8 : from;
                if (to > from) {
                    DualEightsAvx2<r, p, true>(m, first, from, stops, colours);
                    DualInsideEightsAvx2<p>(m, {first.m_x + from, first.m_y}, to - from, stops, colours + from);
                    return to
                        + DualEightsAvx2<r, p, true>(m, {first.m_x + to, first.m_y}, count - to, stops, colours + to);
                }
            }
            return DualEightsAvx2<r, p, true>(m, first, count, stops, colours);
        };
        int i = 0;
        if (m_radial)
            i = premultiply ? eights(std::true_type {}, std::true_type {})
                            : eights(std::true_type {}, std::false_type {});
        else
            i = premultiply ? eights(std::false_type {}, std::true_type {})
                            : eights(std::false_type {}, std::false_type {});
        for (; i < count; ++i)
            one(i, m_radial ? AffineParameter<true>(m, first, i) : AffineParameter<false>(m, first, i));
        return;
    }
#endif
    if (premultiply)
        run(std::true_type {});
    else
        run(std::false_type {});
#else
    ForEachParameter(first, count, one);
#endif
}

std::unique_ptr<SR_GradientShaderMultiple::ColourTree> SR_GradientShaderMultiple::ColourTree::Build(
    const std::vector<ColourPos>& stops, std::size_t a, std::size_t b)
{
    const std::size_t m = a + (b - a + 1) / 2;
    auto node = std::make_unique<ColourTree>();
    node->m_stop = stops[m];
    if (a < m) {
        node->m_left = Build(stops, a, m - 1);
        node->m_predecessor = node->m_left->Last();
    }
    if (m < b) {
        node->m_right = Build(stops, m + 1, b);
        node->m_successor = node->m_right->First();
    }
    return node;
}

const SR_GradientShaderMultiple::ColourTree* SR_GradientShaderMultiple::ColourTree::First() const
{
    const ColourTree* node = this;
    while (node->m_left)
        node = node->m_left.get();
    return node;
}

const SR_GradientShaderMultiple::ColourTree* SR_GradientShaderMultiple::ColourTree::Last() const
{
    const ColourTree* node = this;
    while (node->m_right)
        node = node->m_right.get();
    return node;
}

SR_GradientShaderMultiple::SR_GradientShaderMultiple(
    const GR_Matrix2x3& texture, const SR_Matrix& screen, const std::vector<ColourPos>& stops, bool radial)
    : SR_GradientShader(texture, screen, stops, radial)
{
    // The search needs ascending positions; a stop without a position has
    // no place among them.
    std::vector<ColourPos> sorted;
    sorted.reserve(stops.size());
    for (const ColourPos& stop : stops)
        if (!std::isnan(stop.m_position))
            sorted.push_back(stop);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const ColourPos& a, const ColourPos& b) { return a.m_position < b.m_position; });
    if (!sorted.empty())
        m_root = ColourTree::Build(sorted, 0, sorted.size() - 1);
}

SR_GradientShaderMultiple::~SR_GradientShaderMultiple() = default;

void SR_GradientShaderMultiple::Search(
    float t, SR_ColourNonPreMul& result, const ColourPos*& low, const ColourPos*& high) const
{
    for (const ColourTree* node = m_root.get(); node;) {
        const ColourTree* l = node;
        const ColourTree* h = node;
        if (t < node->m_stop.m_position) {
            l = node->m_predecessor;
            if (!l) {
                result = node->m_stop.m_colour;
                return;
            }
            if (t < l->m_stop.m_position && node->m_left) {
                node = node->m_left.get();
                continue;
            }
        } else {
            h = node->m_successor;
            if (!h) {
                result = node->m_stop.m_colour;
                return;
            }
            if (t > h->m_stop.m_position && node->m_right) {
                node = node->m_right.get();
                continue;
            }
        }
        low = &l->m_stop;
        high = &h->m_stop;
        MixStops(*low, *high, t, result);
        return;
    }
}

inline void SR_GradientShaderMultiple::Finish(const SR_ColourNonPreMul& result, SR_Colour& colour) const
{
    if (m_colourTransform)
        Transform(result, colour);
    else if (m_mayBeTransparent)
        colour = SR_Colour(result);
    else
        colour = SR_Colour(result.m_red, result.m_green, result.m_blue, result.m_alpha);
}

void SR_GradientShaderMultiple::Shade(const GR_Point2d& pixel, SR_Colour& colour) const
{
    SR_ColourNonPreMul result(0.0f, 0.0f, 0.0f, 1.0f);
    const ColourPos* low = nullptr;
    const ColourPos* high = nullptr;
    Search(Parameter(pixel), result, low, high);
    Finish(result, colour);
}

void SR_GradientShaderMultiple::ShadeSpan(const GR_Point2d& first, int count, SR_Colour* colours) const
{
    // Strictly between two neighbouring stops the search can find no other
    // pair; at a stop's own position it may, so that position searches.
    const ColourPos* low = nullptr;
    const ColourPos* high = nullptr;
    SR_Lanes lowLanes {}, step {};
    float lowPosition = 0.0f, highPosition = 0.0f;
    const bool lanes = !m_colourTransform;
    const bool premultiply = m_mayBeTransparent;
    // Strictly before the first stop or after the last the search ends at
    // that stop: its colour, finished once.
    const float inf = std::numeric_limits<float>::infinity();
    float firstPosition = -inf, lastPosition = inf;
    SR_Colour firstColour, lastColour;
    if (m_root) {
        firstPosition = m_root->First()->m_stop.m_position;
        lastPosition = m_root->Last()->m_stop.m_position;
        Finish(m_root->First()->m_stop.m_colour, firstColour);
        Finish(m_root->Last()->m_stop.m_colour, lastColour);
    }
    const auto one = [&](int i, float t) __attribute__((always_inline))
    {
        if (low && t > lowPosition && t < highPosition && lanes) {
            // As MixStops.
            const float f = (t - lowPosition) / (highPosition - lowPosition);
            if (f >= 0.0f && f <= 1.0f) {
                const SR_Lanes mixed = lowLanes + step * f;
                SR_StoreLanes(premultiply ? SR_Premultiplied(mixed) : mixed, colours[i]);
                return;
            }
        }
        if (t < firstPosition || t > lastPosition) {
            colours[i] = t < firstPosition ? firstColour : lastColour;
            return;
        }
        SR_ColourNonPreMul result(0.0f, 0.0f, 0.0f, 1.0f);
        const ColourPos* was = low;
        if (low && t > low->m_position && t < high->m_position)
            MixStops(*low, *high, t, result);
        else
            Search(t, result, low, high);
        if (low != was) {
            lowLanes = SR_LanesOf(low->m_colour);
            step = SR_LanesOf(high->m_colour) - lowLanes;
            lowPosition = low->m_position;
            highPosition = high->m_position;
        }
        Finish(result, colours[i]);
    };
#if defined(__SSE2__)
    // Four pixels strictly between the pair of stops found last, each
    // fraction within 0 to 1, are mixed a channel at a time: the same
    // operations on each lane as `one` on its pixel. Others go one by one.
    const __m128 zero = _mm_setzero_ps(), unit = _mm_set1_ps(1.0f);
    const __m128 firstAt = _mm_set1_ps(firstPosition), lastAt = _mm_set1_ps(lastPosition);
    // The pair's positions and colours as lanes, for the pair `vectorsOf`.
    const ColourPos* vectorsOf = nullptr;
    __m128 lowAt = zero, highAt = zero, width = zero, lb = zero, lg = zero, lr = zero, la = zero, db = zero, dg = zero,
           dr = zero, da = zero;
    const auto run = [&](auto premultiplied) __attribute__((always_inline))
    {
        ForEachParameterByFour(
            first, count,
            [&](int i, SR_Lanes parameters) __attribute__((always_inline)) {
                const __m128 t = __m128(parameters);
                if (low && lanes) {
                    if (vectorsOf != low) {
                        vectorsOf = low;
                        lowAt = _mm_set1_ps(lowPosition);
                        highAt = _mm_set1_ps(highPosition);
                        width = _mm_set1_ps(highPosition - lowPosition);
                        lb = _mm_set1_ps(lowLanes[0]);
                        lg = _mm_set1_ps(lowLanes[1]);
                        lr = _mm_set1_ps(lowLanes[2]);
                        la = _mm_set1_ps(lowLanes[3]);
                        db = _mm_set1_ps(step[0]);
                        dg = _mm_set1_ps(step[1]);
                        dr = _mm_set1_ps(step[2]);
                        da = _mm_set1_ps(step[3]);
                    }
                    const __m128 inside = _mm_and_ps(_mm_cmpgt_ps(t, lowAt), _mm_cmplt_ps(t, highAt));
                    const __m128 f = _mm_div_ps(_mm_sub_ps(t, lowAt), width);
                    const __m128 usable = _mm_and_ps(inside, _mm_and_ps(_mm_cmpge_ps(f, zero), _mm_cmple_ps(f, unit)));
                    if (_mm_movemask_ps(usable) == 15) {
                        const __m128 a = _mm_add_ps(la, _mm_mul_ps(da, f));
                        __m128 b = _mm_add_ps(lb, _mm_mul_ps(db, f));
                        __m128 g = _mm_add_ps(lg, _mm_mul_ps(dg, f));
                        __m128 r = _mm_add_ps(lr, _mm_mul_ps(dr, f));
                        if constexpr (premultiplied) {
                            b = _mm_mul_ps(b, a);
                            g = _mm_mul_ps(g, a);
                            r = _mm_mul_ps(r, a);
                        }
                        StoreFour(b, g, r, a, colours + i);
                        return;
                    }
                }
                // All four beyond one end take that end's colour.
                const int after = _mm_movemask_ps(_mm_cmpgt_ps(t, lastAt));
                if (after == 15 || _mm_movemask_ps(_mm_cmplt_ps(t, firstAt)) == 15) {
                    const SR_Colour& end = after == 15 ? lastColour : firstColour;
                    for (int k = 0; k < 4; ++k)
                        colours[i + k] = end;
                    return;
                }
                alignas(16) float ts[4];
                _mm_store_ps(ts, t);
                for (int k = 0; k < 4; ++k)
                    one(i + k, ts[k]);
            },
            one);
    };
#if defined(__x86_64__)
    if (m_affine && count >= 8 && SR_UseAvx2()) {
        // The parameters of a block first, then its colours: runs of eight
        // inside one pair or beyond one end together, the others one by one.
        constexpr int kBlock = 512;
        float ts[kBlock];
        const GR_Matrix2x3& m = m_pixelToTexture;
        StopPair pair {false, 0.0f, 0.0f, {}, {}, firstPosition, lastPosition, firstColour, lastColour};
        const bool plain = PlainRow(m, first, count, m_radial);
        const bool ordered = plain && !m_radial;
        for (int start = 0; start < count; start += kBlock) {
            const int n = std::min(kBlock, count - start);
            if (m_radial)
                plain ? ParametersAvx2<true, true>(m, first, start, n, ts)
                      : ParametersAvx2<true, false>(m, first, start, n, ts);
            else
                plain ? ParametersAvx2<false, true>(m, first, start, n, ts)
                      : ParametersAvx2<false, false>(m, first, start, n, ts);
            for (int i = 0; i < n;) {
                if (n - i < 8) {
                    one(start + i, ts[i]);
                    ++i;
                    continue;
                }
                const auto found = [&](StopPair& pair) {
                    pair.m_found = low && lanes;
                    pair.m_lowPosition = lowPosition;
                    pair.m_highPosition = highPosition;
                    pair.m_low = lowLanes;
                    pair.m_step = step;
                };
                found(pair);
                int covered = 0;
                const bool bounded = std::isfinite(pair.m_highPosition - pair.m_lowPosition);
                const auto eights = [&](auto premultiplied, auto bounded) {
                    constexpr bool p = decltype(premultiplied)::value, b = decltype(bounded)::value;
                    return ordered ? MultipleEightsAvx2<p, b, b>(ts + i, n - i, pair, colours + start + i, covered)
                                   : MultipleEightsAvx2<p, b, false>(ts + i, n - i, pair, colours + start + i, covered);
                };
                if (premultiply)
                    i += bounded ? eights(std::true_type {}, std::true_type {})
                                 : eights(std::true_type {}, std::false_type {});
                else
                    i += bounded ? eights(std::false_type {}, std::true_type {})
                                 : eights(std::false_type {}, std::false_type {});
                if (n - i < 8)
                    continue;
                // An eight across a stop or an end: the first lane outside
                // the pair searches for the next pair, then the eight is
                // mixed in the two pairs together; lanes in neither, at a
                // stop's own position say, go one by one.
                StopPair next = pair;
                if (covered != 255) {
                    const int k = __builtin_ctz(unsigned(~covered));
                    one(start + i + k, ts[i + k]);
                    found(next);
                }
                const int made = premultiply ? PairsEightAvx2<true>(ts + i, pair, next, colours + start + i)
                                             : PairsEightAvx2<false>(ts + i, pair, next, colours + start + i);
                for (unsigned rest = ~unsigned(made) & 255u; rest; rest &= rest - 1) {
                    const int k = __builtin_ctz(rest);
                    one(start + i + k, ts[i + k]);
                }
                i += 8;
            }
        }
        return;
    }
#endif
    if (premultiply)
        run(std::true_type {});
    else
        run(std::false_type {});
#else
    ForEachParameter(first, count, one);
#endif
}
