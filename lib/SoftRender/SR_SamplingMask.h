#pragma once

#include <array>
#include <cstdint>
#include <cstring>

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
    bool NormalizeFull();
    // A partial mask with no bit set becomes empty; true when empty.
    bool NormalizeEmpty();

    // The number of covered sub-samples of a partial mask.
    int Area() const;
    // 1 full, 0 empty, Area() / 256 partial.
    float Coverage() const;

    void Add(const SR_SamplingMask& other);
    void Intersect(const SR_SamplingMask& other);
    void ClipWith(const SR_SamplingMask& other);
    void Threshold(float t);
    // Inverts the coverage: full and empty swap, partial bits flip.
    void Invert();

    void SetLastColumn(int n);
    void SetLastColumnRight(int n);
    void AddLastColumnRight(int n);
    void ClearLastColumnRight(int n);

    // Keeps about alpha of the sub-samples, by a dither pattern (0 < alpha < 1).
    void SetTransparancy(float alpha);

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

// The partial-edge counters of one pixel, column by column: the counter of
// column c and row r is entry 16c + r. Counters saturate at -127 and 127.
struct SR_WideSamplingMask
{
    int8_t m_counters[256];

    // Counters above 0 set their sub-sample, below 0 clear it, 0 keep it.
    void CombineWithMask(SR_SamplingMask& mask) const;
};
