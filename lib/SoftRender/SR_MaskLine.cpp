#include "SR_MaskLine.h"

#include "SR_Shader.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Counters row by row, as sums of the steps from the top row down: above 0
// sets a sub-sample, below 0 clears it (the mask is partial).
void CombineSteps(const int8_t* steps, SR_SamplingMask& mask)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i sum = zero;
#pragma GCC unroll 8
    for (int w = 7; w >= 0; --w) {
        sum = _mm_adds_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 32 * w + 16)));
        const uint32_t setHigh = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(sum, zero)));
        const uint32_t clearHigh = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(zero, sum)));
        sum = _mm_adds_epi8(sum, _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 32 * w)));
        const uint32_t set = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(sum, zero))) | setHigh << 16;
        const uint32_t clear = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(zero, sum))) | clearHigh << 16;
        mask.m_words[w] = (mask.m_words[w] & ~clear) | set;
    }
#else
    int sums[16] = {};
    for (int r = 15; r >= 0; --r) {
        uint32_t set = 0, clear = 0;
        for (int c = 0; c < 16; ++c) {
            sums[c] = std::clamp(sums[c] + steps[16 * r + c], -128, 127);
            set |= uint32_t(sums[c] > 0) << c;
            clear |= uint32_t(sums[c] < 0) << c;
        }
        const int shift = 16 * (r & 1);
        mask.m_words[r >> 1] = (mask.m_words[r >> 1] & ~(clear << shift)) | set << shift;
    }
#endif
}

#if defined(__x86_64__)
// CombineSteps two rows at a time, the sums added in the same order: row
// 2w + 1 into both halves, then row 2w into the low one; each half's
// comparisons with 0 give its row of word w.
[[gnu::target("avx2")]] void CombineStepsAvx2(const int8_t* steps, SR_SamplingMask& mask)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lowHalf = _mm256_setr_epi64x(-1, -1, 0, 0);
    __m256i sum = zero;
#pragma GCC unroll 8
    for (int w = 7; w >= 0; --w) {
        const __m256i rows = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 32 * w))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 32 * w + 16)), 1);
        sum = _mm256_adds_epi8(sum, _mm256_permute4x64_epi64(rows, 0xEE));
        const __m256i sums = _mm256_adds_epi8(sum, _mm256_and_si256(rows, lowHalf));
        const uint32_t set = uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(sums, zero)));
        const uint32_t clear = uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, sums)));
        mask.m_words[w] = (mask.m_words[w] & ~clear) | set;
        sum = _mm256_permute4x64_epi64(sums, 0x44);
    }
}
#endif

// The rows each column counts: bit c of row r (word r / 2, bit 16 (r % 2)
// + c) where column c's count exceeds r.
void CountedRows(const uint8_t* rows, uint32_t words[8])
{
#if defined(__SSE2__)
    const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
    const __m128i one = _mm_set1_epi8(1);
    __m128i row = _mm_setzero_si128();
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w) {
        const uint32_t low = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(counts, row)));
        row = _mm_add_epi8(row, one);
        const uint32_t high = uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(counts, row)));
        row = _mm_add_epi8(row, one);
        words[w] = low | high << 16;
    }
#else
    for (int w = 0; w < 8; ++w) {
        uint32_t bits = 0;
        for (int c = 0; c < 16; ++c)
            bits |= uint32_t(rows[c] > 2 * w) << c | uint32_t(rows[c] > 2 * w + 1) << (c + 16);
        words[w] = bits;
    }
#endif
}

#if defined(__x86_64__)
// CountedRows two rows at a time: the counts in both halves, the low half
// compared with row 2w and the high half with row 2w + 1, give word w in
// one mask.
[[gnu::target("avx2")]] void CountedRowsAvx2(const uint8_t* rows, uint32_t words[8])
{
    const __m256i counts = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows)));
    const __m256i two = _mm256_set1_epi8(2);
    __m256i row = _mm256_setr_epi64x(0, 0, 0x0101010101010101, 0x0101010101010101);
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w) {
        words[w] = uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(counts, row)));
        row = _mm256_add_epi8(row, two);
    }
}
#endif

// Counters row by row, as the sums of E kept edges: edge e counts in the
// columns whose rows exceed the row.
template <int E>
void CombineKept(const std::array<std::array<uint8_t, 16>, 4>& kept, unsigned up, SR_SamplingMask& mask)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi8(1);
    const __m128i minusOne = _mm_set1_epi8(-1);
    __m128i rows[E], directions[E];
#pragma GCC unroll 4
    for (int e = 0; e < E; ++e) {
        rows[e] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept[std::size_t(e)].data()));
        directions[e] = (up >> e) & 1 ? one : minusOne;
    }
    __m128i row = zero;
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w) {
        uint32_t set = 0, clear = 0;
#pragma GCC unroll 2
        for (int half = 0; half < 2; ++half) {
            __m128i sum = zero;
#pragma GCC unroll 4
            for (int e = 0; e < E; ++e)
                sum = _mm_add_epi8(sum, _mm_and_si128(_mm_cmpgt_epi8(rows[e], row), directions[e]));
            row = _mm_add_epi8(row, one);
            set |= uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(sum, zero))) << (16 * half);
            clear |= uint32_t(_mm_movemask_epi8(_mm_cmpgt_epi8(zero, sum))) << (16 * half);
        }
        mask.m_words[w] = (mask.m_words[w] & ~clear) | set;
    }
#else
    for (int r = 0; r < 16; ++r) {
        uint32_t set = 0, clear = 0;
        for (int c = 0; c < 16; ++c) {
            int sum = 0;
            for (int e = 0; e < E; ++e)
                if (kept[std::size_t(e)][std::size_t(c)] > r)
                    sum += (up >> e) & 1 ? 1 : -1;
            set |= uint32_t(sum > 0) << c;
            clear |= uint32_t(sum < 0) << c;
        }
        const int shift = 16 * (r & 1);
        mask.m_words[r >> 1] = (mask.m_words[r >> 1] & ~(clear << shift)) | set << shift;
    }
#endif
}

#if defined(__x86_64__)
// CombineKept two rows at a time: the low half of each register stands for
// row 2w, the high half for row 2w + 1, and one mask gives a word.
template <int E>
[[gnu::target("avx2")]] void CombineKeptAvx2(
    const std::array<std::array<uint8_t, 16>, 4>& kept, unsigned up, SR_SamplingMask& mask)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i two = _mm256_set1_epi8(2);
    __m256i rows[E], directions[E];
#pragma GCC unroll 4
    for (int e = 0; e < E; ++e) {
        rows[e] = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept[std::size_t(e)].data())));
        directions[e] = _mm256_set1_epi8((up >> e) & 1 ? 1 : -1);
    }
    __m256i row = _mm256_setr_epi64x(0, 0, 0x0101010101010101, 0x0101010101010101);
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w) {
        __m256i sum = zero;
#pragma GCC unroll 4
        for (int e = 0; e < E; ++e)
            sum = _mm256_add_epi8(sum, _mm256_and_si256(_mm256_cmpgt_epi8(rows[e], row), directions[e]));
        row = _mm256_add_epi8(row, two);
        const uint32_t set = uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(sum, zero)));
        const uint32_t clear = uint32_t(_mm256_movemask_epi8(_mm256_cmpgt_epi8(zero, sum)));
        mask.m_words[w] = (mask.m_words[w] & ~clear) | set;
    }
}

// Entry 16 (count - 1) + up, for `count` kept edges (1 to 4) whose
// directions are the bits of `up`: the bytes of the upward edges all ones
// (bytes 16 e to 16 e + 15 for edge e), the others 0, then the same of the
// downward ones.
alignas(32) constexpr std::array<std::array<uint8_t, 128>, 64> kEdgeBytes = [] {
    std::array<std::array<uint8_t, 128>, 64> table {};
    for (std::size_t n = 0; n < 64; ++n)
        for (std::size_t e = 0; e <= n / 16; ++e)
            for (std::size_t b = 0; b < 16; ++b)
                table[n][((n >> e) & 1 ? 0 : 64) + 16 * e + b] = 0xFF;
    return table;
}();

// Bit 16 (count - 1) + up set where the kept edges combine as
// CombineKeptAlikeAvx2 does: one or two, or all of one direction.
constexpr uint64_t kAlikeEdges
    = 0xFFFFFFFFu | uint64_t(1) << 32 | uint64_t(1) << (32 + 7) | uint64_t(1) << 48 | uint64_t(1) << 63;

// Entry n of each half (n from 0 to 15): the rows from n up of a column as
// bits, rows 0 to 7 in the low half and 8 to 15 in the high one (bit k for
// row k or 8 + k). An index of n + 0x70, saturating, reads it, and gives
// no row for n = 16 (0x80).
alignas(32) constexpr std::array<uint8_t, 32> kRowsFrom = [] {
    std::array<uint8_t, 32> table {};
    for (int half = 0; half < 2; ++half)
        for (int n = 0; n < 16; ++n)
            for (int k = 0; k < 8; ++k)
                if (8 * half + k >= n)
                    table[std::size_t(16 * half + n)] |= uint8_t(1 << k);
    return table;
}();

// The constants of the AVX2 ways below, read from memory where they are
// used: made in registers, they were made again for every pixel.
struct alignas(32) WordConstants
{
    std::array<uint8_t, 32> rowIndex;
    std::array<uint64_t, 4> transpose[3];
    std::array<uint8_t, 32> interleave;
    std::array<int32_t, 8> partial;
};
constexpr WordConstants kWords = {
    {0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70,
        0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70},
    {{0x00AA00AA00AA00AA, 0x00AA00AA00AA00AA, 0x00AA00AA00AA00AA, 0x00AA00AA00AA00AA},
        {0x0000CCCC0000CCCC, 0x0000CCCC0000CCCC, 0x0000CCCC0000CCCC, 0x0000CCCC0000CCCC},
        {0x00000000F0F0F0F0, 0x00000000F0F0F0F0, 0x00000000F0F0F0F0, 0x00000000F0F0F0F0}},
    {0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15},
    {2, 2, 2, 2, 2, 2, 2, 2},
};
static_assert(SR_SamplingMask::kPartial == 2);

// kWords through a pointer the compiler cannot see through: knowing the
// values, it made each in several instructions at every use rather than
// read it.
inline const WordConstants& Words()
{
    const WordConstants* words = &kWords;
    __asm__("" : "+r"(words));
    return *words;
}

template <typename T, std::size_t N>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i LoadConstant(const std::array<T, N>& constant)
{
    static_assert(sizeof constant == 32);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(constant.data()));
}

// The bits of kRowsFrom's rows n (0 to 16) up of each column.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RowsFromAvx2(__m256i n)
{
    return _mm256_shuffle_epi8(LoadConstant(kRowsFrom), _mm256_adds_epu8(n, LoadConstant(Words().rowIndex)));
}

// Mask words of the rows that `bits` holds as kRowsFrom does (byte c of
// each half for column c). Each eight columns' eight rows are an 8 x 8
// matrix of bits, transposed in place to a byte a row; the rows' bytes of
// columns 0 to 7 and 8 to 15 then interleave into the words.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RowWordsAvx2(__m256i bits)
{
    constexpr int kShifts[3] = {7, 14, 28};
#pragma GCC unroll 3
    for (int s = 0; s < 3; ++s) {
        const __m256i t = _mm256_and_si256(
            _mm256_xor_si256(bits, _mm256_srli_epi64(bits, kShifts[s])), LoadConstant(Words().transpose[s]));
        bits = _mm256_xor_si256(bits, _mm256_xor_si256(t, _mm256_slli_epi64(t, kShifts[s])));
    }
    return _mm256_shuffle_epi8(bits, LoadConstant(Words().interleave));
}

// A full or empty mask's words as all bits or none, a partial one's as they
// are.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i WordsInStateAvx2(const SR_SamplingMask& mask)
{
    const __m256i state = _mm256_set1_epi32(mask.m_state);
    const __m256i keep = _mm256_cmpeq_epi32(state, LoadConstant(Words().partial));
    const __m256i fill = _mm256_cmpeq_epi32(state, _mm256_setzero_si256());
    static_assert(SR_SamplingMask::kFull == 0);
    const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mask.m_words));
    return _mm256_or_si256(_mm256_and_si256(words, keep), fill);
}

// The kept edges (`edges`: 16 (count - 1) + up, as kEdgeBytes takes them)
// by direction: each of `low` (edges 0 and 1) and `high` (2 and 3) with the
// other direction's and the missing edges' rows masked to 0.
[[gnu::target("avx2"), gnu::always_inline]] inline void KeptByDirectionAvx2(
    const std::array<std::array<uint8_t, 16>, 4>& kept, unsigned edges, __m256i& upLow, __m256i& upHigh,
    __m256i& downLow, __m256i& downHigh)
{
    const uint8_t* const upward = kEdgeBytes[edges].data();
    const uint8_t* const downward = upward + 64;
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept[0].data()));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept[2].data()));
    upLow = _mm256_and_si256(low, _mm256_load_si256(reinterpret_cast<const __m256i*>(upward)));
    upHigh = _mm256_and_si256(high, _mm256_load_si256(reinterpret_cast<const __m256i*>(upward + 32)));
    downLow = _mm256_and_si256(low, _mm256_load_si256(reinterpret_cast<const __m256i*>(downward)));
    downHigh = _mm256_and_si256(high, _mm256_load_si256(reinterpret_cast<const __m256i*>(downward + 32)));
}

// The kept edges (`edges`: 16 (count - 1) + up, as kEdgeBytes takes them)
// into `mask` (whatever its state) where their
// sums cannot exceed one either way: no more than two edges, or edges of one
// direction. A row of a column is set where an upward edge counts more
// sub-rows than the row and no downward one does, cleared the other way
// round (with one direction, where any edge counts more). The edges of
// each direction are taken by their greatest rows, chosen from all four by
// masks rather than by branches.
[[gnu::target("avx2"), gnu::always_inline]] inline void CombineKeptAlikeAvx2(
    const std::array<std::array<uint8_t, 16>, 4>& kept, unsigned edges, SR_SamplingMask& mask)
{
    __m256i upLow, upHigh, downLow, downHigh;
    KeptByDirectionAvx2(kept, edges, upLow, upHigh, downLow, downHigh);
    __m256i ups = _mm256_max_epu8(upLow, upHigh);
    __m256i downs = _mm256_max_epu8(downLow, downHigh);
    // Both halves the greatest of all four edges.
    ups = _mm256_max_epu8(ups, _mm256_permute2x128_si256(ups, ups, 0x01));
    downs = _mm256_max_epu8(downs, _mm256_permute2x128_si256(downs, downs, 0x01));
    // Exactly one direction counts a row of a column from the lesser count
    // up to the greater (the rows from one count up but not from the
    // other), and it is the upward one where that counts more. Both halves
    // alike, the mask of the upward columns is that of both rows of a word.
    const __m256i oneWay = _mm256_xor_si256(RowsFromAvx2(ups), RowsFromAvx2(downs));
    const __m256i upColumns = _mm256_set1_epi32(_mm256_movemask_epi8(_mm256_cmpgt_epi8(ups, downs)));
    const __m256i changed = RowWordsAvx2(oneWay);
    const __m256i words = WordsInStateAvx2(mask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask.m_words),
        _mm256_xor_si256(words, _mm256_and_si256(_mm256_xor_si256(words, upColumns), changed)));
    mask.m_state = SR_SamplingMask::kPartial;
}

// The rows of one direction's kept edges, column by column, greatest first
// (`low` edges 0 and 1, `high` 2 and 3, each masked to 0 where it is of the
// other direction or missing), in both halves: a sorting network. The
// fourth is left out: no direction holds four edges of a mixed pixel.
[[gnu::target("avx2"), gnu::always_inline]] inline void SortedRowsAvx2(
    __m256i low, __m256i high, __m256i& first, __m256i& second, __m256i& third)
{
    const __m256i greater = _mm256_max_epu8(low, high), lesser = _mm256_min_epu8(low, high);
    const __m256i greaterSwapped = _mm256_permute2x128_si256(greater, greater, 0x01);
    const __m256i lesserSwapped = _mm256_permute2x128_si256(lesser, lesser, 0x01);
    first = _mm256_max_epu8(greater, greaterSwapped);
    const __m256i upper = _mm256_min_epu8(greater, greaterSwapped), lower = _mm256_max_epu8(lesser, lesserSwapped);
    second = _mm256_max_epu8(upper, lower);
    third = _mm256_min_epu8(upper, lower);
}

// The kept edges of a pixel with edges of both directions (three or four)
// into `mask` (whatever its state): a row of a column is set where the
// upward edges that count more sub-rows than the row outnumber the
// downward ones, cleared where they are fewer. With each direction's rows
// in order, k upward edges against fewer downward ones count a row where
// the k-th greatest upward rows exceed it and the k-th greatest downward
// ones do not: the rows from the one up but not from the other.
[[gnu::target("avx2"), gnu::always_inline]] inline void CombineKeptMixedAvx2(
    const std::array<std::array<uint8_t, 16>, 4>& kept, unsigned edges, SR_SamplingMask& mask)
{
    __m256i upLow, upHigh, downLow, downHigh;
    KeptByDirectionAvx2(kept, edges, upLow, upHigh, downLow, downHigh);
    __m256i ups[3], downs[3];
    SortedRowsAvx2(upLow, upHigh, ups[0], ups[1], ups[2]);
    SortedRowsAvx2(downLow, downHigh, downs[0], downs[1], downs[2]);
    __m256i set = _mm256_setzero_si256(), clear = _mm256_setzero_si256();
#pragma GCC unroll 3
    for (int k = 0; k < 3; ++k) {
        const __m256i fromUp = RowsFromAvx2(ups[k]), fromDown = RowsFromAvx2(downs[k]);
        set = _mm256_or_si256(set, _mm256_andnot_si256(fromUp, fromDown));
        clear = _mm256_or_si256(clear, _mm256_andnot_si256(fromDown, fromUp));
    }
    const __m256i words = WordsInStateAvx2(mask);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mask.m_words),
        _mm256_or_si256(_mm256_andnot_si256(RowWordsAvx2(clear), words), RowWordsAvx2(set)));
    mask.m_state = SR_SamplingMask::kPartial;
}

// CombineKeptAlikeAvx2 for callers built without AVX2.
[[gnu::target("avx2")]] void CombineKeptAlikeAvx2Apart(
    const std::array<std::array<uint8_t, 16>, 4>& kept, unsigned edges, SR_SamplingMask& mask)
{
    CombineKeptAlikeAvx2(kept, edges, mask);
}
#endif

} // namespace

SR_MaskLine::SR_MaskLine(int width, int row)
    : m_row(row)
    , m_width(width > 0 ? width : 0)
    , m_masks(new SR_SamplingMask[std::size_t(m_width)])
    , m_interior(new uint64_t[(std::size_t(m_width) + 63) / 64]())
{ }

void SR_MaskLine::Add(const SR_MaskLine& other)
{
    if (!other.HasRange())
        return;
    Touch(other.m_first, other.m_last);
    SR_SamplingMask* const masks = m_masks.get();
    const SR_SamplingMask* const others = other.m_masks.get();
    bool added = false;
    for (int i = other.m_first, last = other.m_last; i <= last; ++i) {
        const SR_SamplingMask& mask = others[i];
        if (mask.IsEmpty() || (mask.IsPartial() && mask.NoBitSet()))
            continue;
        masks[i].Add(mask);
        added = true;
    }
    m_addedCoverage = m_addedCoverage || added;
}

void SR_MaskLine::AddAndEmpty(SR_MaskLine& other)
{
    if (!other.HasRange())
        return;
    Touch(other.m_first, other.m_last);
    SR_SamplingMask* const masks = m_masks.get();
    SR_SamplingMask* const others = other.m_masks.get();
    bool added = false;
    for (int i = other.m_first, last = other.m_last; i <= last; ++i) {
        SR_SamplingMask& mask = others[i];
        if (mask.IsEmpty())
            continue;
        if (!mask.IsPartial() || !mask.NoBitSet()) {
            masks[i].Add(mask);
            added = true;
        }
        mask.SetEmpty();
    }
    other.ForgetRange();
    m_addedCoverage = m_addedCoverage || added;
}

void SR_MaskLine::Threshold(float t)
{
    for (int i = m_first; i <= m_last; ++i)
        m_masks[std::size_t(i)].Threshold(t);
}

bool SR_MaskLine::IsEmpty()
{
    bool empty = true;
    SR_SamplingMask* const masks = m_masks.get();
    for (int i = m_first, last = m_last; i <= last; ++i)
        if (!masks[i].NormalizeEmpty())
            empty = false;
    return empty;
}

SR_WideMaskLine::SR_WideMaskLine(int width, int row)
    : m_row(row)
    , m_width(width > 0 ? width : 0)
    , m_masks(new SR_WideSamplingMask[std::size_t(m_width)]())
    , m_state(new uint8_t[std::size_t(m_width)]())
    , m_kept(new KeptEdges[std::size_t(m_width)]())
#if defined(__x86_64__)
    , m_avx2(SR_UseAvx2())
#else
    , m_avx2(false)
#endif
{
    m_counted.reset(new int[std::size_t(m_width) + 1]);
    m_tabled.reserve(std::size_t(m_width));
}

void SR_WideMaskLine::AddToSteps(int8_t* steps, const uint8_t rows[16], bool up)
{
#if defined(__SSE2__)
    // Row r of the table takes the columns whose edge counts r + 1 rows.
    const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
    const __m128i one = _mm_set1_epi8(1);
    __m128i level = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int r = 0; r < 16; ++r) {
        level = _mm_add_epi8(level, one);
        const __m128i change = _mm_and_si128(_mm_cmpeq_epi8(counts, level), one);
        auto* line = reinterpret_cast<__m128i*>(steps + 16 * r);
        const __m128i old = _mm_loadu_si128(line);
        _mm_storeu_si128(line, up ? _mm_adds_epi8(old, change) : _mm_subs_epi8(old, change));
    }
#else
    for (int c = 0; c < 16; ++c)
        if (rows[c] != 0) {
            int8_t& step = steps[16 * (rows[c] - 1) + c];
            if (up ? step < 127 : step > -128)
                step = int8_t(step + (up ? 1 : -1));
        }
#endif
}

#if defined(__x86_64__)
namespace {

// AddToSteps of one edge into the table's rows held two a register (row 2w
// in the low half of register w, 2w + 1 in the high one).
[[gnu::target("avx2"), gnu::always_inline]] inline void AddToStepsAvx2(__m256i table[8], const uint8_t* rows, bool up)
{
    const __m256i counts = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows)));
    // Saturating, as AddToSteps: adding -1 is taking 1 away.
    const __m256i step = _mm256_set1_epi8(up ? 1 : -1);
    const __m256i two = _mm256_set1_epi8(2);
    __m256i level = _mm256_setr_epi64x(0x0101010101010101, 0x0101010101010101, 0x0202020202020202, 0x0202020202020202);
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w) {
        table[w] = _mm256_adds_epi8(table[w], _mm256_and_si256(_mm256_cmpeq_epi8(counts, level), step));
        level = _mm256_add_epi8(level, two);
    }
}

// The table's rows into registers as AddToStepsAvx2 takes them, and back.
// By halves: the compiler split whole unaligned loads itself, through the
// stack.
[[gnu::target("avx2"), gnu::always_inline]] inline void LoadStepsAvx2(const int8_t* steps, __m256i table[8])
{
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w)
        table[w] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 32 * w))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(steps + 32 * w + 16)), 1);
}

[[gnu::target("avx2"), gnu::always_inline]] inline void StoreStepsAvx2(const __m256i table[8], int8_t* steps)
{
#pragma GCC unroll 8
    for (int w = 0; w < 8; ++w) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + 32 * w), _mm256_castsi256_si128(table[w]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(steps + 32 * w + 16), _mm256_extracti128_si256(table[w], 1));
    }
}

} // namespace

// The kept edges and one more into the pixel's steps, in order, the table
// in registers throughout rather than read and written back for each edge.
[[gnu::target("avx2")]] void SR_WideMaskLine::AddKeptToStepsAvx2(
    int8_t* steps, const KeptEdges& kept, unsigned keptUp, const uint8_t rows[16], bool up)
{
    __m256i table[8];
    LoadStepsAvx2(steps, table);
#pragma GCC unroll 4
    for (int e = 0; e < kEdges; ++e)
        AddToStepsAvx2(table, kept[std::size_t(e)].data(), (keptUp >> e) & 1);
    AddToStepsAvx2(table, rows, up);
    StoreStepsAvx2(table, steps);
}

[[gnu::target("avx2")]] void SR_WideMaskLine::AddEdgeToStepsAvx2(int8_t* steps, const uint8_t rows[16], bool up)
{
    __m256i table[8];
    LoadStepsAvx2(steps, table);
    AddToStepsAvx2(table, rows, up);
    StoreStepsAvx2(table, steps);
}
#endif

void SR_WideMaskLine::AddFurtherEdge(int pixel, const uint8_t rows[16], bool up)
{
    const std::size_t p = std::size_t(pixel);
    int8_t* table = m_masks[p].m_counters;
    const unsigned state = m_state[p];
    if (state == kCounters) {
        for (int c = 0; c < 16; ++c)
            if (rows[c] != 0)
                AddToColumn(table + 16 * c, rows[c], up);
        return;
    }
    if (IsKept(state)) {
        // kEdges of them: they go into the steps with this one.
        const unsigned keptUp = state & 15;
        m_state[p] = kSteps;
        m_tabled.push_back(pixel);
#if defined(__x86_64__)
        if (m_avx2) {
            AddKeptToStepsAvx2(table, m_kept[p], keptUp, rows, up);
            return;
        }
#endif
        for (int e = 0; e < kEdges; ++e)
            AddToSteps(table, m_kept[p][std::size_t(e)].data(), (keptUp >> e) & 1);
    }
#if defined(__x86_64__)
    if (m_avx2) {
        AddEdgeToStepsAvx2(table, rows, up);
        return;
    }
#endif
    AddToSteps(table, rows, up);
}

void SR_WideMaskLine::CountKeptEdges(int pixel)
{
    const std::size_t p = std::size_t(pixel);
    int8_t* counters = m_masks[p].m_counters;
    const unsigned state = m_state[p];
    if (state == kSteps) {
        // Each column's sums from the top row down, saturating as counting does.
        int8_t steps[256];
        std::memcpy(steps, counters, sizeof steps);
        for (int c = 0; c < 16; ++c) {
            int sum = 0;
            for (int r = 15; r >= 0; --r) {
                sum = std::clamp(sum + steps[16 * r + c], -127, 127);
                counters[16 * c + r] = int8_t(sum);
            }
        }
        return;
    }
    for (unsigned e = 0; e < state >> 4; ++e) {
        const std::array<uint8_t, 16>& rows = m_kept[p][e];
        for (int c = 0; c < 16; ++c)
            if (rows[std::size_t(c)] != 0)
                AddToColumn(counters + 16 * c, rows[std::size_t(c)], (state >> e) & 1);
    }
}

void SR_WideMaskLine::CountRows(const uint8_t* rows, uint32_t words[8]) const
{
#if defined(__x86_64__)
    if (m_avx2) {
        CountedRowsAvx2(rows, words);
        return;
    }
#endif
    CountedRows(rows, words);
}

void SR_WideMaskLine::Combine(int pixel, SR_SamplingMask& mask) const
{
    const std::size_t p = std::size_t(pixel);
    const unsigned state = m_state[p];
#if defined(__x86_64__)
    if (IsKept(state) && m_avx2 && ((kAlikeEdges >> (state - kKept)) & 1)) {
        CombineKeptAlikeAvx2Apart(m_kept[p], state - kKept, mask);
        return;
    }
#endif
    if (state == kCounters) {
        m_masks[p].CombineWithMask(mask);
        return;
    }
    if (state == kNone)
        return;
    if (mask.m_state == SR_SamplingMask::kEmpty)
        mask.SetBits(0);
    else if (mask.m_state == SR_SamplingMask::kFull)
        mask.SetBits(0xFFFFFFFFu);
    if (state == kSteps) {
#if defined(__x86_64__)
        if (m_avx2) {
            CombineStepsAvx2(m_masks[p].m_counters, mask);
            return;
        }
#endif
        CombineSteps(m_masks[p].m_counters, mask);
        return;
    }
    const unsigned count = state >> 4;
    const unsigned up = state & 15;
    const unsigned all = (1u << count) - 1;
    const auto& kept = m_kept[p];
    if (up != 0 && up != all) {
        // Edges of both directions: two of them set the rows one counts
        // beyond the other and clear the rows the other counts beyond it.
        if (count == 2) {
            uint32_t first[8], second[8];
            CountRows(kept[0].data(), first);
            CountRows(kept[1].data(), second);
            const uint32_t* const upward = up & 1 ? first : second;
            const uint32_t* const downward = up & 1 ? second : first;
            for (int w = 0; w < 8; ++w)
                mask.m_words[w] = (mask.m_words[w] & ~(downward[w] & ~upward[w])) | (upward[w] & ~downward[w]);
            return;
        }
#if defined(__x86_64__)
        if (m_avx2) {
            if (count == 3)
                CombineKeptAvx2<3>(kept, up, mask);
            else
                CombineKeptAvx2<4>(kept, up, mask);
            return;
        }
#endif
        if (count == 3)
            CombineKept<3>(kept, up, mask);
        else
            CombineKept<4>(kept, up, mask);
        return;
    }
    // Edges of one direction: a row of a column takes the direction where
    // any of them counts more sub-rows than the row.
    alignas(16) uint8_t rows[16];
    std::memcpy(rows, kept[0].data(), 16);
    for (unsigned e = 1; e < count; ++e)
        for (int c = 0; c < 16; ++c)
            rows[c] = std::max(rows[c], kept[e][std::size_t(c)]);
    uint32_t words[8];
    CountRows(rows, words);
    if (up != 0)
        for (int w = 0; w < 8; ++w)
            mask.m_words[w] |= words[w];
    else
        for (int w = 0; w < 8; ++w)
            mask.m_words[w] &= ~words[w];
}

void SR_WideMaskLine::CombineCountedEach(SR_MaskLine& line, bool interior)
{
    for (std::size_t n = 0; n < m_countedSize; ++n) {
        const int p = m_counted[n];
        line.Touch(p, p);
        if (interior)
            line.TakeInterior(p);
        Combine(p, line[p]);
        Forget(std::size_t(p));
    }
    m_countedSize = 0;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void SR_WideMaskLine::CombineCountedAvx2(SR_MaskLine& line, bool interior)
{
    uint64_t* const interiorBits = line.InteriorBits();
    const uint64_t taken = interior ? 1 : 0;
    // The range touched once, at the end.
    int first = INT_MAX, last = INT_MIN + 1;
    for (std::size_t n = 0; n < m_countedSize; ++n) {
        const int p = m_counted[n];
        first = std::min(first, p);
        last = std::max(last, p);
        SR_SamplingMask& mask = line[p];
        // TakeInterior without a branch a pixel: a pixel wholly inside the
        // top line becomes full before its edges combine.
        uint64_t& word = interiorBits[std::size_t(p) >> 6];
        const uint64_t full = (word >> (p & 63)) & taken;
        word ^= full << (p & 63);
        static_assert(SR_SamplingMask::kFull == 0);
        mask.m_state = mask.m_state & int32_t(full - 1);
        const std::size_t i = std::size_t(p);
        uint8_t* const states = m_state.get();
        const unsigned state = states[i];
        if (IsKept(state)) {
            // Forgotten before combining, by pointers read before: after a
            // byte store the compiler reads every member again.
            const KeptEdges& kept = m_kept[i];
            states[i] = kNone;
            // Both ways straight here: through Combine they went by a call
            // and its branches.
            const unsigned edges = state - kKept;
            if ((kAlikeEdges >> edges) & 1)
                CombineKeptAlikeAvx2(kept, edges, mask);
            else
                CombineKeptMixedAvx2(kept, edges, mask);
        } else {
            Combine(p, mask);
            Forget(i);
        }
    }
    line.Touch(first, last);
    m_countedSize = 0;
}
#endif
