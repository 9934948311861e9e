#pragma once

#include "SR_SamplingMask.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The masks of one row of pixels with the range of pixels touched since the
// last reset; an empty range is first = INT_MAX, last = INT_MIN + 1.
class SR_MaskLine
{
public:
    SR_MaskLine(int width, int row);

    void Reset(int row);
    // As the least and the greatest rather than tests: the pixels of a row
    // come in no order.
    void Touch(int first, int last)
    {
        m_first = std::min(m_first, first);
        m_last = std::max(m_last, last);
    }
    // Unites the other line's masks over its touched range into this one;
    // partial masks without a sub-sample count as empty and are left out,
    // so that a line written only this way holds none.
    void Add(const SR_MaskLine& other);
    // Add, leaving the other line's masks empty and its range forgotten: its
    // next reset has nothing to clear.
    void AddAndEmpty(SR_MaskLine& other);
    // For a caller that sets masks of the line full itself, as Add of full
    // masks would: AddedCoverage answers true from then on.
    void NoteAddedCoverage() { m_addedCoverage = true; }
    // Whether Add has united a mask with a sub-sample into the line since
    // the last reset: for a line written only by Add, !IsEmpty() without
    // reading the range.
    bool AddedCoverage() const { return m_addedCoverage; }
    void Threshold(float t);
    // Every mask of the touched range empty (partial masks without bits
    // become empty on the way); true for an empty range too.
    bool IsEmpty();

    bool HasRange() const { return m_first <= m_last; }
    // An empty range, for a caller that has emptied every mask of it: the
    // next reset has nothing to clear.
    void ForgetRange()
    {
        m_first = INT_MAX;
        m_last = INT_MIN + 1;
    }
    int First() const { return m_first; }
    int Last() const { return m_last; }
    int Width() const { return m_width; }
    int Row() const { return m_row; }
    SR_SamplingMask& operator[](int i) { return m_masks[std::size_t(i)]; }
    const SR_SamplingMask& operator[](int i) const { return m_masks[std::size_t(i)]; }

    // Wholly covered pixels of the touched range whose masks were left
    // empty, one bit a pixel (64 to a word): a line filled this way is read
    // only by SR_Sampling::AddNoAlphaLine, which clears every bit of the
    // range (a reset leaves them alone).
    uint64_t* InteriorBits() { return m_interior.get(); }
    // The masks of the pixels of the touched range marked in `written` (one
    // bit a pixel) that hold interior bits emptied: such a pixel is full
    // whatever its mask holds. `written` is cleared over the range.
    void EmptyInteriorMasks(uint64_t* written)
    {
        if (m_first > m_last)
            return;
        for (std::size_t word = std::size_t(m_first) >> 6; word <= std::size_t(m_last) >> 6; ++word) {
            for (uint64_t both = written[word] & m_interior[word]; both; both &= both - 1)
                m_masks[(word << 6) + std::size_t(__builtin_ctzll(both))].SetEmpty();
            written[word] = 0;
        }
    }
    // A pixel's interior bit, if set, as a full mask.
    void TakeInterior(int i)
    {
        uint64_t& word = m_interior[std::size_t(i) >> 6];
        const uint64_t bit = uint64_t(1) << (i & 63);
        if (word & bit) {
            word &= ~bit;
            m_masks[std::size_t(i)].SetFull();
        }
    }

private:
    int m_row;
    int m_width;
    std::unique_ptr<SR_SamplingMask[]> m_masks;
    std::unique_ptr<uint64_t[]> m_interior;
    int m_first = INT_MAX;
    int m_last = INT_MIN + 1;
    bool m_addedCoverage = false;
};

// Inline, as the resets of every row are: the lines are mostly left empty.
inline void SR_MaskLine::Reset(int row)
{
    // Through a local: the stores cannot move the masks.
    SR_SamplingMask* const masks = m_masks.get();
    for (int i = m_first; i <= m_last; ++i)
        masks[i].SetEmpty();
    m_first = INT_MAX;
    m_last = INT_MIN + 1;
    m_row = row;
    m_addedCoverage = false;
}

// Marks pixels `first` to `last` (0 or more) in `bits`, one bit a pixel.
inline void SR_MarkPixels(uint64_t* bits, int first, int last)
{
    for (std::size_t word = std::size_t(first) >> 6; word <= std::size_t(last) >> 6; ++word) {
        const int base = int(word << 6);
        uint64_t run = ~uint64_t(0);
        if (base < first)
            run &= ~uint64_t(0) << (first - base);
        if (last - base < 63)
            run &= ~(~uint64_t(0) << (last - base + 1));
        bits[word] |= run;
    }
}

// The partial-edge counters of one row: 256 per pixel.
class SR_WideMaskLine
{
public:
    SR_WideMaskLine(int width, int row);

    void Reset(int row);
    // Counts one edge crossing above the bottom `rows` sub-rows of sub-column
    // `subColumn` of the row: up for a direction of 0 or more, down below 0;
    // saturating at -127 and 127.
    void Count(int subColumn, int rows, bool up)
    {
        AddToColumn(CountersOf(subColumn >> 4) + 16 * (subColumn & 15), rows, up);
    }
    // The counters of a pixel, column after column, the pixel counted (the
    // edges AddEdge kept are counted into them first).
    int8_t* CountersOf(int pixel)
    {
        const std::size_t p = std::size_t(pixel);
        const unsigned state = m_state[p];
        if (state != kCounters) {
            if (state == kNone)
                m_counted[m_countedSize++] = pixel;
            if (state != kSteps)
                m_tabled.push_back(pixel);
            if (state != kNone)
                CountKeptEdges(pixel);
            m_state[p] = kCounters;
        }
        return m_masks[p].m_counters;
    }
    // Counts one edge into a pixel: column c's bottom rows[c] sub-rows (0
    // for none), up or down. A pixel's first kEdges edges are kept as they
    // are: most pixels an edge crosses hold one or a few, and those turn into
    // mask rows directly. Further edges go into a table of where each
    // column's count changes (row-major, entry 16 (rows - 1) + c), whose sums
    // from the top row down are the counters row by row: no transposition.
    void AddEdge(int pixel, const uint8_t rows[16], bool up) { AddEdgeOf(pixel, rows, up); }
    // The mask words of one edge counted into a pixel alone: bit c of row
    // r where column c counts more than r sub-rows (what Combine sets or
    // clears for a pixel with that edge alone).
    void EdgeRows(const uint8_t rows[16], uint32_t words[8]) const { CountRows(rows, words); }
    // Whether CountRows takes AVX2.
    bool UsesAvx2() const { return m_avx2; }
    // Whether the pixel holds counts since the last reset.
    bool IsCounted(int pixel) const { return m_state[std::size_t(pixel)] != kNone; }
    // CombineWithMask of the pixel's counts into `mask`.
    void Combine(int pixel, SR_SamplingMask& mask) const;
    // For every counted pixel in turn: `line` touches it, takes its interior
    // bit where `interior` (SR_MaskLine::TakeInterior) and combines its counts
    // into its mask (Combine). The pixels are forgotten on the way, as a
    // reset forgets them (their counters and steps are left for it to
    // clear): none is counted afterwards.
    void CombineCounted(SR_MaskLine& line, bool interior)
    {
        // Inline: each row's call goes straight to the way it takes.
#if defined(__x86_64__)
        if (m_avx2) {
            CombineCountedAvx2(line, interior);
            return;
        }
#endif
        CombineCountedEach(line, interior);
    }
    // Adds 1 (up) or -1 to the first `rows` counters of a column, saturating.
    static void AddToColumn(int8_t* counter, int rows, bool up);
    // The pixels whose counters were counted since the last reset, in the
    // order first counted: only they can change a mask.
    std::span<const int> Counted() const
    {
        return {m_counted.get(), m_countedSize};
    }

    int Width() const
    {
        return m_width;
    }
    int Row() const
    {
        return m_row;
    }
    const SR_WideSamplingMask& operator[](int i) const
    {
        return m_masks[std::size_t(i)];
    }

private:
    int m_row;
    int m_width;
    // What a pixel holds, in one byte: nothing (0), 1 to kEdges kept edges
    // (KeptState: 16 times their number plus their directions, bit e for
    // edge e up), counters or steps. Counting an edge, forgetting a pixel or
    // telling its way are one load or store.
    enum Kind : uint8_t
    {
        kNone = 0,
        kKept = 16,
        kCounters = 0x80,
        kSteps = 0x90,
    };
    static constexpr int kEdges = 4;
    static constexpr unsigned KeptState(unsigned count, unsigned up)
    {
        return 16 * count + up;
    }
    static constexpr bool IsKept(unsigned state)
    {
        return state - kKept < KeptState(kEdges, 0);
    }
    static_assert(16 * (kEdges + 1) <= kCounters);
    using KeptEdges = std::array<std::array<uint8_t, 16>, kEdges>;

    // A pixel without counts again (its counters or steps aside).
    void Forget(std::size_t p)
    {
        m_state[p] = kNone;
    }
    // An edge into a pixel that holds counters, steps or kEdges kept edges.
    void AddFurtherEdge(int pixel, const uint8_t rows[16], bool up);
    void AddFurtherEdgeOf(int pixel, const uint8_t* rows, bool up)
    {
        AddFurtherEdge(pixel, rows, up);
    }
    static void KeepRows(uint8_t* to, const uint8_t* rows)
    {
        std::memcpy(to, rows, 16);
    }
    // AddEdge of rows in memory or in a register.
    template <typename Rows> [[gnu::always_inline]] void AddEdgeOf(int pixel, Rows rows, bool up)
    {
        const std::size_t p = std::size_t(pixel);
        // In a local: the byte store below could otherwise change it.
        uint8_t* const states = m_state.get();
        const std::size_t listed = m_countedSize;
        // A pixel's first edge takes the way of its next few, without a
        // branch on which it is (pixels with one edge and with several come
        // at random): a pixel without counts is one that keeps no edge.
        // It is listed too: its slot in the list is written either way and
        // counted only for a first edge.
        const unsigned state = states[p];
        if (state >= KeptState(kEdges, 0)) {
            AddFurtherEdgeOf(pixel, rows, up);
            return;
        }
        const unsigned kept = state >> 4;
        KeepRows(m_kept[p][kept].data(), rows);
        states[p] = uint8_t(state + KeptState(1, unsigned(up) << kept));
        m_counted[listed] = pixel;
        m_countedSize = listed + std::size_t(state == kNone);
    }
    // The kept edges into the counters.
    void CountKeptEdges(int pixel);
    // CombineCounted's AVX2 build, and the general one, pixel by pixel.
    void CombineCountedAvx2(SR_MaskLine& line, bool interior);
    void CombineCountedEach(SR_MaskLine& line, bool interior);
    // The rows each column of `rows` counts, as mask words: bit c of row r
    // where column c counts more than r rows (AVX2 where it is used).
    void CountRows(const uint8_t* rows, uint32_t words[8]) const;
    // One edge into a table of steps, saturating.
    static void AddToSteps(int8_t* steps, const uint8_t rows[16], bool up);
    // AddToSteps of the kept edges (directions `keptUp`, bit e for edge e)
    // and then of `rows`, with AVX2.
    static void AddKeptToStepsAvx2(
        int8_t* steps, const KeptEdges& kept, unsigned keptUp, const uint8_t rows[16], bool up);
    // AddToSteps with AVX2.
    static void AddEdgeToStepsAvx2(int8_t* steps, const uint8_t rows[16], bool up);

    std::unique_ptr<SR_WideSamplingMask[]> m_masks;
    // Each pixel's Kind.
    std::unique_ptr<uint8_t[]> m_state;
    // The kept edges' rows (as many as the state tells).
    std::unique_ptr<KeptEdges[]> m_kept;
    // Room for every pixel and one more: AddEdge writes the slot after the
    // last whether or not it lists a pixel there.
    std::unique_ptr<int[]> m_counted;
    std::size_t m_countedSize = 0;
    // Those of them that hold counters or steps, which a reset clears.
    std::vector<int> m_tabled;
    // Whether CountRows and Combine take AVX2, from SR_UseAvx2 when the line
    // is made.
    bool m_avx2;

#if defined(__SSE2__)
public:
    // AddEdge of rows held in a register: a walk that counts them there
    // stores them only where the pixel already keeps kEdges edges.
    void AddEdge(int pixel, __m128i rows, bool up)
    {
        AddEdgeOf(pixel, rows, up);
    }

private:
    void AddFurtherEdgeOf(int pixel, __m128i rows, bool up)
    {
        alignas(16) uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes), rows);
        AddFurtherEdge(pixel, bytes, up);
    }
    static void KeepRows(uint8_t* to, __m128i rows)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), rows);
    }
#endif
};

inline void SR_WideMaskLine::Reset(int row)
{
    // Kept edges are written whole before they are read: only counters and
    // steps need clearing.
    for (std::size_t n = 0; n < m_countedSize; ++n)
        Forget(std::size_t(m_counted[n]));
    for (int p : m_tabled)
        std::memset(&m_masks[std::size_t(p)], 0, sizeof(SR_WideSamplingMask));
    m_countedSize = 0;
    m_tabled.clear();
    m_row = row;
}

namespace SR_Detail {
// Entry n: 1 in the first n bytes, 0 in the others.
alignas(16) inline constexpr std::array<std::array<int8_t, 16>, 17> kFirstRows = [] {
    std::array<std::array<int8_t, 16>, 17> table {};
    for (int n = 0; n <= 16; ++n)
        for (int r = 0; r < n; ++r)
            table[std::size_t(n)][std::size_t(r)] = 1;
    return table;
}();
} // namespace SR_Detail

inline void SR_WideMaskLine::AddToColumn(int8_t* counter, int rows, bool up)
{
#if defined(__SSE2__)
    // One saturating add of +1 or -1 to the first `rows` counters.
    const __m128i ones
        = _mm_load_si128(reinterpret_cast<const __m128i*>(SR_Detail::kFirstRows[std::size_t(rows)].data()));
    __m128i counters = _mm_loadu_si128(reinterpret_cast<const __m128i*>(counter));
    if (up) {
        counters = _mm_adds_epi8(counters, ones);
    } else {
        counters = _mm_subs_epi8(counters, ones);
        // Down to -127, as up to 127: a -128 is lifted by one.
        counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(counters, _mm_set1_epi8(-128)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(counter), counters);
#else
    if (up) {
        for (int r = 0; r < rows; ++r)
            if (counter[r] < 127)
                ++counter[r];
    } else {
        for (int r = 0; r < rows; ++r)
            if (counter[r] > -127)
                --counter[r];
    }
#endif
}
