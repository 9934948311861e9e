#pragma once

#include "SR_Colour.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The four channels of a colour, in the colours' own order (blue, green,
// red, alpha), as one value: a sum or product of lanes rounds every channel
// exactly as the same operation on that channel alone, so the colour loops
// of the shaders can work a whole pixel at a time.
using SR_Lanes = float __attribute__((vector_size(16)));

static_assert(sizeof(SR_ColourNonPreMul) == sizeof(SR_Lanes) && sizeof(SR_Colour) == sizeof(SR_Lanes));

template <class Colour> inline SR_Lanes SR_LanesOf(const Colour& colour)
{
    SR_Lanes lanes;
    std::memcpy(&lanes, &colour, sizeof lanes);
    return lanes;
}

template <class Colour> inline void SR_StoreLanes(const SR_Lanes& lanes, Colour& colour)
{
    std::memcpy(static_cast<void*>(&colour), &lanes, sizeof lanes);
}

// Four bytes as lanes, each byte a whole number from 0 to 255.
inline SR_Lanes SR_LanesOfBytes(const unsigned char* bytes)
{
#if defined(__SSE2__)
    int32_t word;
    std::memcpy(&word, bytes, sizeof word);
    const __m128i zero = _mm_setzero_si128();
    const __m128i wide = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
    return SR_Lanes(_mm_cvtepi32_ps(wide));
#else
    return SR_Lanes {float(bytes[0]), float(bytes[1]), float(bytes[2]), float(bytes[3])};
#endif
}

// A plain colour premultiplied, as SR_Colour(const SR_ColourNonPreMul&).
inline SR_Lanes SR_Premultiplied(const SR_Lanes& plain)
{
    return plain * SR_Lanes {plain[3], plain[3], plain[3], 1.0f};
}

// The channels with alpha 1.
inline SR_Lanes SR_Opaque(SR_Lanes lanes)
{
    lanes[3] = 1.0f;
    return lanes;
}
