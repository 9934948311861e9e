#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "SR_DitherTables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

// The coverage of one pixel as 16 x 16 sub-samples. Row r (counted from the
// bottom of the pixel) is the r-th 16-bit unit of the words, bit c its column
// c (0 at the left edge). Full and empty masks carry no bit work; the words
// count only in the partial state.
struct SR_SamplingMask
{
    enum State : int32_t
    {
        kFull = 0,
        kEmpty = 1,
        kPartial = 2,
    };

    int32_t m_state = kEmpty;
    uint32_t m_words[8];

    // Columns 0 to n - 1 of both rows of a word; entry 16 is every bit.
    static uint32_t LastColumnMask(int n);

    bool IsFull() const { return m_state == kFull; }
    bool IsEmpty() const { return m_state == kEmpty; }
    bool IsPartial() const { return m_state == kPartial; }

    void SetFull() { m_state = kFull; }
    void SetEmpty() { m_state = kEmpty; }
    void SetBits(uint32_t word)
    {
        m_state = kPartial;
        for (uint32_t& w : m_words)
            w = word;
    }
    // A partial mask with every bit set becomes full; true when full.
    bool NormalizeFull()
    {
        if (m_state == kPartial && AllBitsSet())
            m_state = kFull;
        return m_state == kFull;
    }
    // A partial mask with no bit set becomes empty; true when empty.
    bool NormalizeEmpty()
    {
        if (m_state == kPartial && NoBitSet())
            m_state = kEmpty;
        return m_state == kEmpty;
    }
    // The words, whatever the state.
    bool AllBitsSet() const;
    bool NoBitSet() const;

    // The number of covered sub-samples of a partial mask.
    int Area() const;
    // 1 full, 0 empty, Area() / 256 partial.
    float Coverage() const
    {
        if (m_state == kFull)
            return 1.0f;
        if (m_state == kEmpty)
            return 0.0f;
        return float(Area()) / 256.0f;
    }

    void Add(const SR_SamplingMask& other)
    {
        if (m_state == kFull || other.m_state == kEmpty)
            return;
        if (m_state == kEmpty || other.m_state == kFull) {
            *this = other;
            return;
        }
        Combine(other, [](auto a, auto b) { return a | b; });
    }
    void Intersect(const SR_SamplingMask& other)
    {
        if (m_state == kEmpty || other.m_state == kFull)
            return;
        if (m_state == kFull || other.m_state == kEmpty) {
            *this = other;
            return;
        }
        Combine(other, [](auto a, auto b) { return a & b; });
    }
    void ClipWith(const SR_SamplingMask& other)
    {
        if (m_state == kEmpty || other.m_state == kEmpty)
            return;
        if (other.m_state == kFull) {
            m_state = kEmpty;
            return;
        }
        if (m_state == kFull)
            SetBits(0xFFFFFFFFu);
        Combine(other, [](auto a, auto b) { return a & ~b; });
    }
    void Threshold(float t);
    // Inverts the coverage: full and empty swap, partial bits flip.
    void Invert();

    // The top line's edge pixels, n the columns left of a crossing (clamped
    // to 0..16): columns 0 to n - 1 set, the columns from n on set, added
    // or cleared. Inline and without branches: a row's crossings fall at
    // random columns. Words are written whatever the state they leave (a
    // full or empty mask's words do not count).
    void SetLastColumn(int n);
    void SetLastColumnRight(int n);
    void AddLastColumnRight(int n);
    void ClearLastColumnRight(int n);

    // Keeps about alpha of the sub-samples, by a dither pattern (0 < alpha < 1).
    void SetTransparancy(float alpha);
    // The pattern SetTransparancy takes for alpha (0 < alpha < 1): it has
    // that many sub-samples, so a full mask keeps that many.
    static int DitherLevel(float alpha) { return int(alpha * 256.0f); }
    // A transparent colour's coverage `mask` (full or partial) dithered onto
    // the opaque coverage `covered` (empty or partial) of a pixel, as a
    // sampling adds it: the sub-samples of `mask` outside `covered` keep
    // about alpha of theirs by SetTransparancy (0 < alpha < 1), and those
    // kept join `covered` when there are any. Answers -1 when `mask` has no
    // sub-sample outside `covered` (no dither order is taken), else the
    // number kept: the pattern's level for a full mask over an empty pixel.
    static int DitherOnto(SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha);
    // The way DitherOnto takes on this processor, for a caller that adds
    // many pixels: asked once, it saves a choice a pixel.
    using DitherOntoFunction = int (*)(SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha);
    static DitherOntoFunction DitherOntoWay();
    // Whether this processor has what SR_Detail::DitherOntoInRegisters needs.
    static bool DithersInRegisters();

    // Each word with the other's word through `op`, 128 bits at a time.
    template <class Op> void Combine(const SR_SamplingMask& other, Op op)
    {
#if defined(__SSE2__)
        for (int i = 0; i < 8; i += 4) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_words + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(other.m_words + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_words + i), op(a, b));
        }
#else
        for (int i = 0; i < 8; ++i)
            m_words[i] = op(m_words[i], other.m_words[i]);
#endif
    }

    bool operator==(const SR_SamplingMask& o) const
    {
        return m_state == o.m_state && (m_state != kPartial || std::memcmp(m_words, o.m_words, sizeof m_words) == 0);
    }
};

// The number of set bits of each byte.
inline constexpr std::array<int32_t, 256> _kgArea = [] {
    std::array<int32_t, 256> table {};
    for (int i = 0; i < 256; ++i)
        for (int b = 0; b < 8; ++b)
            table[std::size_t(i)] += (i >> b) & 1;
    return table;
}();

// The dither order counter shared by every mask: advances by one per call,
// wrapping at 256, and returns the new value.
int GetNewOrder();
// Puts the dither order counter back to 0, so that a rendering can be
// repeated bit for bit.
void ResetNewOrder();
// The counter's value, and the counter set to a value (0 to 255): a loop
// that takes many orders counts them in a local and puts the last back.
int LastNewOrder();
void SetLastNewOrder(int order);

#if defined(__x86_64__) || defined(__i386__)
namespace SR_Detail {
// The bytes of the 32-byte pattern named by `index` (0 to 31), a 16-byte half
// at a time: an index into the other half has its top bit set, which gives 0.
[[gnu::target("ssse3"), gnu::always_inline]] inline __m128i GatherBytes(__m128i low, __m128i high, __m128i index)
{
    const __m128i fromLow = _mm_shuffle_epi8(low, _mm_adds_epu8(index, _mm_set1_epi8(0x70)));
    const __m128i fromHigh = _mm_shuffle_epi8(high, _mm_sub_epi8(index, _mm_set1_epi8(16)));
    return _mm_or_si128(fromLow, fromHigh);
}

// DitherOnto by byte shuffles and population counts, in registers: for
// callers compiled for these instructions (SR_SamplingMask::DithersInRegisters).
// `order` is the dither order counter's value, advanced as GetNewOrder does.
// The pattern of one level, loaded once for many pixels.
struct DitherPattern
{
    int level;
    __m128i low, high;
};

[[gnu::target("ssse3"), gnu::always_inline]] inline DitherPattern DitherPatternOf(float alpha)
{
    const int level = SR_SamplingMask::DitherLevel(alpha);
    const uint32_t* pattern = _kMasks[level];
    return {level, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + 4))};
}

// The bits of the pattern that dither order `order` keeps, the words 0 to 3
// in `first` and 4 to 7 in `second`.
[[gnu::target("ssse3"), gnu::always_inline]] inline void DitherPatternAt(
    const DitherPattern& dither, int order, __m128i& first, __m128i& second)
{
    const __m128i sources
        = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(_kOrder[order])), _mm_set1_epi8(15));
    const __m128i twice = _mm_add_epi8(sources, sources);
    const __m128i byteInRow = _mm_set1_epi16(0x0100);
    first = GatherBytes(dither.low, dither.high, _mm_add_epi8(_mm_unpacklo_epi8(twice, twice), byteInRow));
    second = GatherBytes(dither.low, dither.high, _mm_add_epi8(_mm_unpackhi_epi8(twice, twice), byteInRow));
}

// DitherOnto with the pattern of alpha's level.
[[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline int DitherOntoInRegisters(
    SR_SamplingMask& covered, const SR_SamplingMask& mask, const DitherPattern& dither, int& order)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i m0 = _mm_set1_epi32(-1), m1 = m0;
    if (!mask.IsFull()) {
        m0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.m_words));
        m1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask.m_words + 4));
    }
    const bool coveredEmpty = covered.IsEmpty();
    __m128i c0 = zero, c1 = zero;
    if (!coveredEmpty) {
        c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covered.m_words));
        c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(covered.m_words + 4));
        m0 = _mm_andnot_si128(c0, m0);
        m1 = _mm_andnot_si128(c1, m1);
    }
    const bool whole = coveredEmpty && mask.IsFull();
    if (!whole && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_or_si128(m0, m1), zero)) == 0xFFFF)
        return -1;
    const int level = dither.level;
    order = (order + 1) & 0xFF;
    __m128i first, second;
    DitherPatternAt(dither, order, first, second);
    m0 = _mm_and_si128(m0, first);
    m1 = _mm_and_si128(m1, second);
    int kept = level;
    if (!whole) {
        uint64_t v[4];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v), m0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(v + 2), m1);
        kept = __builtin_popcountll(v[0]) + __builtin_popcountll(v[1]) + __builtin_popcountll(v[2])
            + __builtin_popcountll(v[3]);
    }
    if (kept > 0) {
        covered.m_state = SR_SamplingMask::kPartial;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(covered.m_words), _mm_or_si128(c0, m0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(covered.m_words + 4), _mm_or_si128(c1, m1));
    }
    return kept;
}

[[gnu::target("ssse3,popcnt"), gnu::always_inline]] inline int DitherOntoInRegisters(
    SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha, int& order)
{
    return DitherOntoInRegisters(covered, mask, DitherPatternOf(alpha), order);
}

} // namespace SR_Detail
#endif

// The partial-edge counters of one pixel, column by column: the counter of
// column c and row r is entry 16c + r. Counters saturate at -127 and 127.
struct SR_WideSamplingMask
{
    int8_t m_counters[256];

    // Counters above 0 set their sub-sample, below 0 clear it, 0 keep it.
    void CombineWithMask(SR_SamplingMask& mask) const;
};

inline bool SR_SamplingMask::AllBitsSet() const
{
#if defined(__SSE2__)
    const __m128i all = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_words)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_words + 4)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(all, _mm_set1_epi32(-1))) == 0xFFFF;
#else
    uint32_t all = 0xFFFFFFFFu;
    for (uint32_t w : m_words)
        all &= w;
    return all == 0xFFFFFFFFu;
#endif
}

inline bool SR_SamplingMask::NoBitSet() const
{
#if defined(__SSE2__)
    const __m128i any = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m_words)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_words + 4)));
    return _mm_movemask_epi8(_mm_cmpeq_epi32(any, _mm_setzero_si128())) == 0xFFFF;
#else
    uint32_t any = 0;
    for (uint32_t w : m_words)
        any |= w;
    return any == 0;
#endif
}

namespace SR_MaskColumns {
// Columns 0 to n - 1 of both rows of a word; entry 16 is every bit.
inline constexpr std::array<uint32_t, 17> kMasks = [] {
    std::array<uint32_t, 17> table {};
    for (int n = 0; n < 16; ++n)
        table[std::size_t(n)] = ((1u << n) - 1u) * 0x10001u;
    table[16] = 0xFFFFFFFFu;
    return table;
}();
// The state each operation leaves, by the state before (row) and n.
using StateTable = std::array<std::array<int32_t, 17>, 3>;
inline constexpr StateTable MakeStates(int32_t (*rule)(int32_t state, int n))
{
    StateTable table {};
    for (int32_t state = 0; state < 3; ++state)
        for (int n = 0; n <= 16; ++n)
            table[std::size_t(state)][std::size_t(n)] = rule(state, n);
    return table;
}
// The state a mask set to columns 0 to n - 1 (`left`) or to the columns
// from n on is in, whatever it was before.
inline constexpr std::array<int32_t, 17> MakeSetStates(bool left)
{
    std::array<int32_t, 17> table {};
    for (int n = 0; n <= 16; ++n)
        table[std::size_t(n)] = n == 0 ? (left ? SR_SamplingMask::kEmpty : SR_SamplingMask::kFull)
            : n == 16                  ? (left ? SR_SamplingMask::kFull : SR_SamplingMask::kEmpty)
                                       : SR_SamplingMask::kPartial;
    return table;
}
inline constexpr std::array<int32_t, 17> kSetStates = MakeSetStates(true);
inline constexpr std::array<int32_t, 17> kSetRightStates = MakeSetStates(false);
// Over an empty mask as SetLastColumnRight; a full one stays; a partial one
// becomes full for n = 0 and stays partial otherwise.
inline constexpr StateTable kAddRightStates = MakeStates([](int32_t state, int n) -> int32_t {
    if (state == SR_SamplingMask::kEmpty)
        return kSetRightStates[std::size_t(n)];
    if (state == SR_SamplingMask::kFull || n == 0)
        return SR_SamplingMask::kFull;
    return SR_SamplingMask::kPartial;
});
// An empty mask stays; n = 0 empties any; a full one stays full for n = 16
// and becomes partial otherwise, as a partial one stays.
inline constexpr StateTable kClearRightStates = MakeStates([](int32_t state, int n) -> int32_t {
    if (state == SR_SamplingMask::kEmpty || n == 0)
        return SR_SamplingMask::kEmpty;
    if (state == SR_SamplingMask::kFull && n == 16)
        return SR_SamplingMask::kFull;
    return SR_SamplingMask::kPartial;
});
inline std::size_t Clamp(int n)
{
    return std::size_t(n < 0 ? 0 : (n > 16 ? 16 : n));
}
} // namespace SR_MaskColumns

inline void SR_SamplingMask::SetLastColumn(int n)
{
    const std::size_t c = SR_MaskColumns::Clamp(n);
    const uint32_t word = SR_MaskColumns::kMasks[c];
    for (uint32_t& w : m_words)
        w = word;
    m_state = SR_MaskColumns::kSetStates[c];
}

inline void SR_SamplingMask::SetLastColumnRight(int n)
{
    const std::size_t c = SR_MaskColumns::Clamp(n);
    const uint32_t word = ~SR_MaskColumns::kMasks[c];
    for (uint32_t& w : m_words)
        w = word;
    m_state = SR_MaskColumns::kSetRightStates[c];
}

inline void SR_SamplingMask::AddLastColumnRight(int n)
{
    const std::size_t c = SR_MaskColumns::Clamp(n);
    const uint32_t right = ~SR_MaskColumns::kMasks[c];
    const std::size_t state = std::size_t(m_state);
    // The words of the state, then the columns added.
    const uint32_t keep = 0u - uint32_t(state == kPartial), fill = 0u - uint32_t(state == kFull);
    for (uint32_t& w : m_words)
        w = (w & keep) | fill | right;
    m_state = SR_MaskColumns::kAddRightStates[state][c];
}

inline void SR_SamplingMask::ClearLastColumnRight(int n)
{
    const std::size_t c = SR_MaskColumns::Clamp(n);
    const uint32_t left = SR_MaskColumns::kMasks[c];
    const std::size_t state = std::size_t(m_state);
    const uint32_t keep = 0u - uint32_t(state == kPartial), fill = 0u - uint32_t(state == kFull);
    for (uint32_t& w : m_words)
        w = ((w & keep) | fill) & left;
    m_state = SR_MaskColumns::kClearRightStates[state][c];
}
