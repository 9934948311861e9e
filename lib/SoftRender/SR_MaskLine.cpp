#include "SR_MaskLine.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

SR_MaskLine::SR_MaskLine(int width, int row)
    : m_row(row)
    , m_width(width > 0 ? width : 0)
    , m_masks(new SR_SamplingMask[std::size_t(m_width)])
{ }

void SR_MaskLine::Reset(int row)
{
    for (int i = m_first; i <= m_last; ++i)
        m_masks[std::size_t(i)].SetEmpty();
    m_first = INT_MAX;
    m_last = INT_MIN + 1;
    m_row = row;
}

void SR_MaskLine::Add(const SR_MaskLine& other)
{
    if (!other.HasRange())
        return;
    Touch(other.m_first, other.m_last);
    for (int i = other.m_first; i <= other.m_last; ++i)
        m_masks[std::size_t(i)].Add(other.m_masks[std::size_t(i)]);
}

void SR_MaskLine::Threshold(float t)
{
    for (int i = m_first; i <= m_last; ++i)
        m_masks[std::size_t(i)].Threshold(t);
}

bool SR_MaskLine::IsEmpty()
{
    bool empty = true;
    for (int i = m_first; i <= m_last; ++i)
        if (!m_masks[std::size_t(i)].NormalizeEmpty())
            empty = false;
    return empty;
}

SR_WideMaskLine::SR_WideMaskLine(int width, int row)
    : m_row(row)
    , m_width(width > 0 ? width : 0)
    , m_masks(new SR_WideSamplingMask[std::size_t(m_width)]())
    , m_isCounted(new uint8_t[std::size_t(m_width)]())
{
    m_counted.reserve(std::size_t(m_width));
}

void SR_WideMaskLine::Reset(int row)
{
    for (int p : m_counted) {
        std::memset(&m_masks[std::size_t(p)], 0, sizeof(SR_WideSamplingMask));
        m_isCounted[std::size_t(p)] = 0;
    }
    m_counted.clear();
    m_first = INT_MAX;
    m_last = INT_MIN + 1;
    m_row = row;
}

void SR_WideMaskLine::Count(int subColumn, int rows, bool up)
{
    const int pixel = subColumn >> 4;
    if (!m_isCounted[std::size_t(pixel)]) {
        m_isCounted[std::size_t(pixel)] = 1;
        m_counted.push_back(pixel);
    }
    int8_t* counter = m_masks[std::size_t(pixel)].m_counters + 16 * (subColumn & 15);
#if defined(__SSE2__)
    // One saturating add of +1 or -1 to the first `rows` counters.
    static const auto kFirstRows = [] {
        std::array<std::array<int8_t, 16>, 17> table {};
        for (int n = 0; n <= 16; ++n)
            for (int r = 0; r < n; ++r)
                table[std::size_t(n)][std::size_t(r)] = 1;
        return table;
    }();
    const __m128i ones = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kFirstRows[std::size_t(rows)].data()));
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
