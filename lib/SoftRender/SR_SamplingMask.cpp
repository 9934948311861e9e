/*
 * Works on one pixel's coverage of 16 x 16 sub-samples: counts it, inverts it, thins it to an
 * opacity by dither patterns, and merges signed edge counters into it. A mask's words mean
 * something only in the partial state, so code that edits bits first expands a full or empty mask
 * into words. Dithering picks its row order by one shared counter that wraps at 256, so results
 * depend on the sequence of calls since ResetNewOrder. Counting and dithering each have a portable
 * form and a faster x86 one, chosen by flags set during static initialisation.
 */
#include "SR_SamplingMask.h"

#include "SR_DitherTables.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace {

int g_orderNo = 0;

// DitherOnto by the mask operations, on any processor.
int DitherOntoByMasks(SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha);

// The set bits of the eight words, two words at a time counted in parallel.
int AreaByBitSums(const uint32_t* words)
{
    uint64_t total = 0;
    for (int i = 0; i < 8; i += 2) {
        uint64_t v = uint64_t(words[i]) | uint64_t(words[i + 1]) << 32;
        // Each pair of bits becomes its own count: 11 gives 3 - 1 = 2, 10 gives 2 - 1 = 1.
        v -= (v >> 1) & 0x5555555555555555ull;
        v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
        total += (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    }
    // Bytes of at most 32 into 16-bit lanes of at most 64, then their sum.
    total = (total & 0x00FF00FF00FF00FFull) + ((total >> 8) & 0x00FF00FF00FF00FFull);
    // The multiplication gathers the sum of the four lanes in the top one. A full set of bits
    // counts 256, which would wrap to 0 in a byte but fits a 16-bit lane.
    return int((total * 0x0001000100010001ull) >> 48);
}

#if defined(__x86_64__) || defined(__i386__)
// The same count by the processor's population count instruction.
__attribute__((target("popcnt"))) int AreaByPopcount(const uint32_t* words)
{
    uint64_t v[4];
    std::memcpy(v, words, sizeof v);
    return __builtin_popcountll(v[0]) + __builtin_popcountll(v[1]) + __builtin_popcountll(v[2])
        + __builtin_popcountll(v[3]);
}

// Asked once, before any rendering.
const bool s_hasPopcount = [] {
    // Until this initialiser has run the flag reads false, and Area then takes the bit sums, which
    // give the same count.
    __builtin_cpu_init();
    return __builtin_cpu_supports("popcnt") != 0;
}();
#else
int AreaByPopcount(const uint32_t* words)
{
    return AreaByBitSums(words);
}

constexpr bool s_hasPopcount = false;
#endif

// Row r of the words keeps the bits of row order[r] of the pattern: the
// pattern's rows unpacked once, then gathered two to a word.
void DitherByRows(uint32_t* words, const uint32_t* pattern, const uint8_t* order)
{
    uint32_t rows[16];
    for (int w = 0; w < 8; ++w) {
        rows[2 * w] = pattern[w] & 0xFFFFu;
        rows[2 * w + 1] = pattern[w] >> 16;
    }
    uint8_t sources[16];
    std::memcpy(sources, order, sizeof sources);
    uint32_t kept[8];
    // With sources[0] = 5, row 5, the upper half of pattern[2], lands in the lower half of
    // kept[0]. The & 15 keeps the index inside rows.
    for (int w = 0; w < 8; ++w)
        kept[w] = rows[sources[2 * w] & 15] | rows[sources[2 * w + 1] & 15] << 16;
    for (int w = 0; w < 8; ++w)
        words[w] &= kept[w];
}

#if defined(__x86_64__) || defined(__i386__)
using SR_Detail::GatherBytes;

// DitherByRows by byte shuffles: each 16-bit row picks its two bytes.
[[gnu::target("ssse3")]] void DitherBySsse3(uint32_t* words, const uint32_t* pattern, const uint8_t* order)
{
    const __m128i sources = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(order)), _mm_set1_epi8(15));
    // Row s starts at byte 2s. Unpacking repeats that offset and byteInRow adds 0 and 1 to the
    // pair: row 5 gives 10, 10 and then 10, 11.
    const __m128i twice = _mm_add_epi8(sources, sources);
    const __m128i byteInRow = _mm_set1_epi16(0x0100);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + 4));
    const __m128i first = GatherBytes(low, high, _mm_add_epi8(_mm_unpacklo_epi8(twice, twice), byteInRow));
    const __m128i second = GatherBytes(low, high, _mm_add_epi8(_mm_unpackhi_epi8(twice, twice), byteInRow));
    auto* out = reinterpret_cast<__m128i*>(words);
    _mm_storeu_si128(out, _mm_and_si128(_mm_loadu_si128(out), first));
    _mm_storeu_si128(out + 1, _mm_and_si128(_mm_loadu_si128(out + 1), second));
}

// DitherOnto in registers, as one call.
[[gnu::target("ssse3,popcnt")]] int DitherOntoBySsse3(
    SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha)
{
    int order = LastNewOrder();
    const int kept = SR_Detail::DitherOntoInRegisters(covered, mask, alpha, order);
    // When no sub-sample was free the order comes back unchanged, so this store leaves the counter
    // as it was.
    SetLastNewOrder(order);
    return kept;
}

const bool s_hasSsse3 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();
#else
// SetTransparancy names both ways in an ordinary branch, so this one must exist here although the
// flag below is false.
void DitherBySsse3(uint32_t* words, const uint32_t* pattern, const uint8_t* order)
{
    DitherByRows(words, pattern, order);
}

constexpr bool s_hasSsse3 = false;
#endif

#if defined(__SSE2__)
// Lines i and i + 8 interleaved byte by byte into lines 2i and 2i + 1.
inline void __attribute__((always_inline)) Interleave(const __m128i in[16], __m128i out[16])
{
    // The two arrays must differ: out[1] is written before in[1] is read.
    out[0] = _mm_unpacklo_epi8(in[0], in[8]);
    out[1] = _mm_unpackhi_epi8(in[0], in[8]);
    out[2] = _mm_unpacklo_epi8(in[1], in[9]);
    out[3] = _mm_unpackhi_epi8(in[1], in[9]);
    out[4] = _mm_unpacklo_epi8(in[2], in[10]);
    out[5] = _mm_unpackhi_epi8(in[2], in[10]);
    out[6] = _mm_unpacklo_epi8(in[3], in[11]);
    out[7] = _mm_unpackhi_epi8(in[3], in[11]);
    out[8] = _mm_unpacklo_epi8(in[4], in[12]);
    out[9] = _mm_unpackhi_epi8(in[4], in[12]);
    out[10] = _mm_unpacklo_epi8(in[5], in[13]);
    out[11] = _mm_unpackhi_epi8(in[5], in[13]);
    out[12] = _mm_unpacklo_epi8(in[6], in[14]);
    out[13] = _mm_unpackhi_epi8(in[6], in[14]);
    out[14] = _mm_unpacklo_epi8(in[7], in[15]);
    out[15] = _mm_unpackhi_epi8(in[7], in[15]);
}
#endif

} // namespace

int GetNewOrder()
{
    // The first order after a reset is 1; order 0 comes with the 256th call.
    g_orderNo = (g_orderNo + 1) & 0xFF;
    return g_orderNo;
}

void ResetNewOrder()
{
    g_orderNo = 0;
}

int LastNewOrder()
{
    return g_orderNo;
}

void SetLastNewOrder(int order)
{
    g_orderNo = order & 0xFF;
}

uint32_t SR_SamplingMask::LastColumnMask(int n)
{
    // For n = 3 this is 7 * 0x10001 = 0x00070007; n below 0 or above 16 is clamped.
    return SR_MaskColumns::kMasks[SR_MaskColumns::Clamp(n)];
}

int SR_SamplingMask::Area() const
{
    // Counts the words without looking at the state, so the caller must know the mask is partial,
    // as Coverage does.
    return s_hasPopcount ? AreaByPopcount(m_words) : AreaByBitSums(m_words);
}

void SR_SamplingMask::Threshold(float t)
{
    // Equality counts as covered: 128 set bits with t = 0.5 give a full mask.
    m_state = t > Coverage() ? kEmpty : kFull;
}

void SR_SamplingMask::Invert()
{
    if (m_state == kFull)
        m_state = kEmpty;
    else if (m_state == kEmpty)
        m_state = kFull;
    else
        for (uint32_t& w : m_words)
            w = ~w;
}


void SR_SamplingMask::SetTransparancy(float alpha)
{
    // The negated test also catches NaN, which must not reach the integer conversion in
    // DitherLevel.
    if (!(alpha > 0.0f)) {
        m_state = kEmpty;
        return;
    }
    if (alpha >= 1.0f) {
        m_state = kFull;
        return;
    }
    // The dither only clears bits, so the words must hold the real coverage first. The mask stays
    // partial afterwards, even with no bit left.
    if (m_state == kFull)
        SetBits(0xFFFFFFFFu);
    else if (m_state == kEmpty)
        SetBits(0);
    const uint8_t* order = _kOrder[GetNewOrder()];
    // An alpha of 0.3 gives 76.8, so level 76; below 1 the level is at most 255.
    const uint32_t* pattern = _kMasks[DitherLevel(alpha)];
    if (s_hasSsse3)
        DitherBySsse3(m_words, pattern, order);
    else
        DitherByRows(m_words, pattern, order);
}

int SR_SamplingMask::DitherOnto(SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha)
{
    return DitherOntoWay()(covered, mask, alpha);
}

bool SR_SamplingMask::DithersInRegisters()
{
#if defined(__x86_64__) || defined(__i386__)
    return s_hasSsse3 && s_hasPopcount;
#else
    return false;
#endif
}

SR_SamplingMask::DitherOntoFunction SR_SamplingMask::DitherOntoWay()
{
#if defined(__x86_64__) || defined(__i386__)
    // Both flags are needed because the function is compiled for both instruction sets.
    if (s_hasSsse3 && s_hasPopcount)
        return &DitherOntoBySsse3;
#endif
    return &DitherOntoByMasks;
}

namespace {

int DitherOntoByMasks(SR_SamplingMask& covered, const SR_SamplingMask& mask, float alpha)
{
    SR_SamplingMask free = mask;
    free.ClipWith(covered);
    if (free.NormalizeEmpty())
        return -1;
    // Read before SetTransparancy, which turns a full mask partial. Only a full mask over an empty
    // pixel is still full here, and its count is the pattern's level.
    const bool whole = free.IsFull();
    free.SetTransparancy(alpha);
    const int kept = whole ? SR_SamplingMask::DitherLevel(alpha) : free.Area();
    // An alpha under 1/256 gives level 0. Adding then would turn an empty pixel into a partial one
    // without bits.
    if (kept > 0)
        covered.Add(free);
    return kept;
}

} // namespace

void SR_WideSamplingMask::CombineWithMask(SR_SamplingMask& mask) const
{
    // The result is left partial even if its bits end up all set or all clear; NormalizeFull and
    // NormalizeEmpty settle that.
    if (mask.m_state == SR_SamplingMask::kEmpty)
        mask.SetBits(0);
    else if (mask.m_state == SR_SamplingMask::kFull)
        mask.SetBits(0xFFFFFFFFu);
    // Which counters are above and below 0, as rows of columns.
    uint16_t set[16], clear[16];
#if defined(__SSE2__)
    // The counters are stored column by column: interleaving lines i and
    // i + 8 byte by byte rotates each counter's 8-bit index by one, so four
    // rounds turn columns into rows.
    __m128i a[16], b[16];
    for (int c = 0; c < 16; ++c)
        a[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_counters + 16 * c));
    Interleave(a, b);
    Interleave(b, a);
    Interleave(a, b);
    Interleave(b, a);
    const __m128i* lines = a;
    const __m128i zero = _mm_setzero_si128();
    for (int r = 0; r < 16; ++r) {
        // The comparison fills a byte with ones or zeros and movemask takes its top bit, so byte c
        // becomes bit c.
        set[r] = uint16_t(_mm_movemask_epi8(_mm_cmpgt_epi8(lines[r], zero)));
        clear[r] = uint16_t(_mm_movemask_epi8(_mm_cmplt_epi8(lines[r], zero)));
    }
#else
    for (int r = 0; r < 16; ++r) {
        uint16_t up = 0, down = 0;
        for (int c = 0; c < 16; ++c) {
            up = uint16_t(up | (m_counters[16 * c + r] > 0) << c);
            down = uint16_t(down | (m_counters[16 * c + r] < 0) << c);
        }
        set[r] = up;
        clear[r] = down;
    }
#endif
    for (int w = 0; w < 8; ++w) {
        const uint32_t up = uint32_t(set[2 * w]) | uint32_t(set[2 * w + 1]) << 16;
        const uint32_t down = uint32_t(clear[2 * w]) | uint32_t(clear[2 * w + 1]) << 16;
        // A counter of 0 is in neither set: bits 0110 with up 0001 and down 0100 become 0011.
        mask.m_words[w] = (mask.m_words[w] & ~down) | up;
    }
}
