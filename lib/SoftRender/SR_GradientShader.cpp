#include "SR_GradientShader.h"

#include "SR_Lanes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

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
    if (premultiply)
        run(std::true_type {});
    else
        run(std::false_type {});
#else
    ForEachParameter(first, count, one);
#endif
}
