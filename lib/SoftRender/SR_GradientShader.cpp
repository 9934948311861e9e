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
        for (int i = 0; i < count; ++i) {
            const GR_Point2d p = m.Transform(GR_Point2d(first.m_x + i, first.m_y));
            const double t = radial ? std::sqrt(p.m_x * p.m_x + p.m_y * p.m_y) : p.m_x;
            f(i, std::isnan(t) ? 0.0f : float(t));
        }
    };
    if (m_radial)
        each(std::true_type {});
    else
        each(std::false_type {});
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
    ForEachParameter(
        first, count, [&](int i, float t) __attribute__((always_inline)) {
            if (t <= startPosition || t >= endPosition) {
                colours[i] = t <= startPosition ? startColour : endColour;
                return;
            }
            const float f = (t - startPosition) / range;
            const SR_Lanes mixed = start + step * (f >= 0.0f && f <= 1.0f ? f : 0.0f);
            SR_StoreLanes(premultiply ? SR_Premultiplied(mixed) : SR_Opaque(mixed), colours[i]);
        });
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
    ForEachParameter(
        first, count, [&](int i, float t) __attribute__((always_inline)) {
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
        });
}
