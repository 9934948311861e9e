/*
 * Blends colours over an opaque packed base and converts between packed RGB and HSV, and from RGB
 * to HLS. Each blend follows one rule: the alpha picks a pair of weights, the two products are
 * truncated separately, and their sums are packed. The batch function reaches the same results by
 * other routes, four at a time on x86-64 and through lookup tables for long runs elsewhere, so a
 * change to the arithmetic in Blend must be repeated in BlendFour and BlendTables. The conversions
 * to hue models share Hue, which needs a colour that is not grey.
 */
#include "UT_ColorConversion.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

uint32_t Channel(uint32_t packed, int shift)
{
    return (packed >> shift) & 0xFFu;
}

uint32_t Pack(uint32_t red, uint32_t green, uint32_t blue)
{
    return (red & 0xFFu) | (green & 0xFFu) << 8 | (blue & 0xFFu) << 16;
}

// Truncation toward zero, kept to 8 bits.
uint32_t ToByte(float v)
{
    return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
}

// Hue in degrees from the maximum channel; red wins ties with green and
// blue, green wins a tie with blue.
float Hue(float r, float g, float b, float max, float delta)
{
    // The caller must rule out a zero delta. The comparisons with max are exact because max is a
    // copy of one of the three channels.
    float h;
    if (r >= max)
        h = (g - b) / delta;
    else if (g >= max)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    float hue = 60.0f * h;
    // Only the red case can go negative, when blue exceeds green: (255, 0, 255) gives h = (0 - 1)
    // / 1 = -1, so -60 degrees, which becomes 300.
    if (hue < 0.0f)
        hue += 360.0f;
    return hue;
}

} // namespace

namespace {

// The weights of the base and of the colour for each alpha, (255 - a) / 255
// and a / 255 in single precision.
struct BlendWeights
{
    std::array<float, 256> m_base {};
    std::array<float, 256> m_colour {};
};

// Computed at compile time, so the table is ready before any static constructor runs.
constexpr BlendWeights kBlendWeights = [] {
    BlendWeights w;
    for (int i = 0; i < 256; ++i) {
        const float a = static_cast<float>(i);
        w.m_base[size_t(i)] = (255.0f - a) / 255.0f;
        w.m_colour[size_t(i)] = a / 255.0f;
    }
    return w;
}();

// Alpha 0 keeps the base's channels and alpha 255 gives the colour's. Separate truncation can lose
// one: channels 10 and 10 at alpha 128 give trunc(4.98) + trunc(5.02) = 4 + 5 = 9, not 10.
uint32_t Blend(uint32_t base, const CM_Rgba& colour)
{
    const float ia = kBlendWeights.m_base[colour.m_alpha];
    const float fa = kBlendWeights.m_colour[colour.m_alpha];
    const auto mix = [&](int shift, uint8_t c) {
        const int32_t under = static_cast<int32_t>(static_cast<float>(Channel(base, shift)) * ia);
        const int32_t over = static_cast<int32_t>(static_cast<float>(c) * fa);
        return static_cast<uint32_t>(under + over) & 0xFFu;
    };
    return Pack(mix(0, colour.m_red), mix(8, colour.m_green), mix(16, colour.m_blue));
}

} // namespace

void BlendColor(const uint32_t& base, const CM_Rgba& colour, uint32_t& result)
{
    // Blend takes the base by value, so `result` may be the same variable as `base`.
    result = Blend(base, colour);
}

namespace {

#if defined(__x86_64__)
// Four blends at a time in single precision: the weights read from the same
// table, each channel multiplied, truncated and summed as Blend does.
size_t BlendFour(uint32_t base, const CM_Rgba* colours, size_t count, uint32_t* results)
{
    const __m128 under[3] = {_mm_set1_ps(float(Channel(base, 0))), _mm_set1_ps(float(Channel(base, 8))),
        _mm_set1_ps(float(Channel(base, 16)))};
    const __m128i byte = _mm_set1_epi32(0xFF);
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i pixels;
        // Loads four colours as they lie in memory, which relies on CM_Rgba being four bytes with
        // red, green and blue in the first three. memcpy also lifts any alignment requirement.
        std::memcpy(&pixels, colours + i, sizeof pixels);
        const uint8_t a0 = colours[i].m_alpha, a1 = colours[i + 1].m_alpha, a2 = colours[i + 2].m_alpha,
                      a3 = colours[i + 3].m_alpha;
        // _mm_set_ps takes the highest lane first, so the reversed order puts colour i in lane 0,
        // matching the loaded pixels.
        const __m128 ia = _mm_set_ps(
            kBlendWeights.m_base[a3], kBlendWeights.m_base[a2], kBlendWeights.m_base[a1], kBlendWeights.m_base[a0]);
        const __m128 fa = _mm_set_ps(kBlendWeights.m_colour[a3], kBlendWeights.m_colour[a2], kBlendWeights.m_colour[a1],
            kBlendWeights.m_colour[a0]);
        const auto channel = [&](int c, __m128i value) {
            // _mm_cvttps_epi32 truncates toward zero like the casts in Blend; the rounding
            // _mm_cvtps_epi32 would give different results for the same colours.
            const __m128i sum = _mm_add_epi32(
                _mm_cvttps_epi32(_mm_mul_ps(under[c], ia)), _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(value), fa)));
            return _mm_and_si128(sum, byte);
        };
        const __m128i red = channel(0, _mm_and_si128(pixels, byte));
        const __m128i green = channel(1, _mm_and_si128(_mm_srli_epi32(pixels, 8), byte));
        const __m128i blue = channel(2, _mm_and_si128(_mm_srli_epi32(pixels, 16), byte));
        const __m128i packed = _mm_or_si128(_mm_or_si128(red, _mm_slli_epi32(green, 8)), _mm_slli_epi32(blue, 16));
        std::memcpy(results + i, &packed, sizeof packed);
    }
    // The number of colours done, a multiple of four: 8 for a count of 10, leaving the last two to
    // the caller.
    return i;
}
#else
// Both truncated products of a blend for every alpha and byte: the base's
// share, trunc(b * (255 - a) / 255), and the colour's, trunc(c * a / 255),
// with the weights above. Each is at most 255.
struct BlendTables
{
    BlendTables()
    {
        for (size_t a = 0; a < 256; ++a)
            for (size_t v = 0; v < 256; ++v) {
                const float f = static_cast<float>(v);
                m_under[a][v] = uint8_t(static_cast<int32_t>(f * kBlendWeights.m_base[a]));
                m_over[a][v] = uint8_t(static_cast<int32_t>(f * kBlendWeights.m_colour[a]));
            }
    }

    std::array<std::array<uint8_t, 256>, 256> m_under {};
    std::array<std::array<uint8_t, 256>, 256> m_over {};
};

const BlendTables& Tables()
{
    // Built on the first call, which fills 65,536 entries in each table; the language makes this
    // initialisation happen once even with several threads.
    static const BlendTables tables;
    return tables;
}
#endif

} // namespace

void BlendColors(uint32_t base, const CM_Rgba* colours, size_t count, uint32_t* results)
{
#if defined(__x86_64__)
    const size_t done = BlendFour(base, colours, count, results);
    for (size_t i = done; i < count; ++i)
        results[i] = Blend(base, colours[i]);
#else
    // A run of colours reads the products from the tables: the same sums,
    // without the conversions.
    if (count < 64) {
        // A short run is not worth building the tables for.
        for (size_t i = 0; i < count; ++i)
            results[i] = Blend(base, colours[i]);
        return;
    }
    const BlendTables& t = Tables();
    const uint32_t red = Channel(base, 0), green = Channel(base, 8), blue = Channel(base, 16);
    for (size_t i = 0; i < count; ++i) {
        const CM_Rgba& c = colours[i];
        const std::array<uint8_t, 256>& under = t.m_under[c.m_alpha];
        const std::array<uint8_t, 256>& over = t.m_over[c.m_alpha];
        // The bytes are promoted to int before the addition, so a sum cannot wrap at 8 bits.
        results[i] = Pack(uint32_t(under[red] + over[c.m_red]), uint32_t(under[green] + over[c.m_green]),
            uint32_t(under[blue] + over[c.m_blue]));
    }
#endif
}

void HSVtoRGB(const HSV& hsv, uint32_t& result)
{
    // Just under 256, so that a value of 1 truncates to 255 instead of reaching 256, which ToByte
    // would mask to 0. It also returns a channel to itself: 254 / 255 * K is about 254.99, giving
    // 254.
    constexpr float K = 255.99609375f;
    const float d = hsv.hue / 60.0f;
    // The 60-degree sector, with f the position inside it. Hue 90 at full saturation and value
    // gives d = 1.5, i = 1, f = 0.5, so q truncates to 127 and the result is (127, 255, 0).
    const int32_t i = static_cast<int32_t>(d);
    const float f = d - static_cast<float>(i);
    const float s = hsv.saturation;
    const float v = hsv.value;
    const float V = v * K;
    const float p = (1.0f - s) * v * K;
    const float q = (1.0f - s * f) * v * K;
    const float t = (1.0f - s * (1.0f - f)) * v * K;
    // Sector 6 repeats sector 0, so a hue of exactly 360 gives the same colour as 0.
    switch (i) {
    case 0:
    case 6:
        result = Pack(ToByte(V), ToByte(t), ToByte(p));
        break;
    case 1:
        result = Pack(ToByte(q), ToByte(V), ToByte(p));
        break;
    case 2:
        result = Pack(ToByte(p), ToByte(V), ToByte(t));
        break;
    case 3:
        result = Pack(ToByte(p), ToByte(q), ToByte(V));
        break;
    case 4:
        result = Pack(ToByte(t), ToByte(p), ToByte(V));
        break;
    case 5:
        result = Pack(ToByte(V), ToByte(p), ToByte(q));
        break;
    default:
        result = 0;
        break;
    }
}

void RGBtoHSV(uint32_t colour, HSV& result)
{
    const float r = static_cast<float>(Channel(colour, 0)) / 255.0f;
    const float g = static_cast<float>(Channel(colour, 8)) / 255.0f;
    const float b = static_cast<float>(Channel(colour, 16)) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    result.value = max;
    result.saturation = max > 0.0f ? (max - min) / max : 0.0f;
    // Covers black as well as greys, and keeps a zero delta from reaching Hue.
    if (result.saturation == 0.0f) {
        result.hue = 0.0f;
        return;
    }
    result.hue = Hue(r, g, b, max, max - min);
}

void RGBtoHLS(uint32_t colour, HLS& result)
{
    const float r = static_cast<float>(Channel(colour, 0)) / 255.0f;
    const float g = static_cast<float>(Channel(colour, 8)) / 255.0f;
    const float b = static_cast<float>(Channel(colour, 16)) / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    result.lightness = (max + min) * 0.5f;
    // Black, white and greys end here, so neither the saturation divisors below nor the delta
    // passed to Hue can be zero.
    if (max == min) {
        result.hue = 0.0f;
        result.saturation = 0.0f;
        return;
    }
    const float delta = max - min;
    // The divisor is the largest spread possible at this lightness: (255, 51, 51) has max 1 and
    // min 0.2, so 0.8 / (2 - 1.2) gives a saturation of 1.
    result.saturation = result.lightness <= 0.5f ? delta / (max + min) : delta / (2.0f - (max + min));
    result.hue = Hue(r, g, b, max, delta);
}
