#include "SR_MaskLine.h"

#include <cstring>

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
    , m_kind(new uint8_t[std::size_t(m_width)]())
    , m_firstEdges(new std::array<uint8_t, 16>[std::size_t(m_width)]())
{
    m_counted.reserve(std::size_t(m_width));
}

void SR_WideMaskLine::Reset(int row)
{
    for (int p : m_counted) {
        if (m_kind[std::size_t(p)] == kCounters)
            std::memset(&m_masks[std::size_t(p)], 0, sizeof(SR_WideSamplingMask));
        else
            m_firstEdges[std::size_t(p)].fill(0);
        m_kind[std::size_t(p)] = kNone;
    }
    m_counted.clear();
    m_first = INT_MAX;
    m_last = INT_MIN + 1;
    m_row = row;
}

void SR_WideMaskLine::CountFirstEdge(int pixel)
{
    std::array<uint8_t, 16>& rows = m_firstEdges[std::size_t(pixel)];
    int8_t* counters = m_masks[std::size_t(pixel)].m_counters;
    const bool up = m_kind[std::size_t(pixel)] == kFirstEdgeUp;
    for (int c = 0; c < 16; ++c)
        if (rows[std::size_t(c)] != 0)
            AddToColumn(counters + 16 * c, rows[std::size_t(c)], up);
    rows.fill(0);
}

void SR_WideMaskLine::Combine(int pixel, SR_SamplingMask& mask) const
{
    const uint8_t kind = m_kind[std::size_t(pixel)];
    if (kind == kCounters) {
        m_masks[std::size_t(pixel)].CombineWithMask(mask);
        return;
    }
    if (kind == kNone)
        return;
    if (mask.m_state == SR_SamplingMask::kEmpty)
        mask.SetBits(0);
    else if (mask.m_state == SR_SamplingMask::kFull)
        mask.SetBits(0xFFFFFFFFu);
    const uint8_t* rows = m_firstEdges[std::size_t(pixel)].data();
    // Row r of the mask takes the columns whose edge counts more than r
    // sub-rows: set them going up, clear them going down.
    uint32_t words[8];
#if defined(__SSE2__)
    const __m128i counts = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows));
    const __m128i one = _mm_set1_epi8(1);
    __m128i row = _mm_setzero_si128();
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
    if (kind == kFirstEdgeUp)
        for (int w = 0; w < 8; ++w)
            mask.m_words[w] |= words[w];
    else
        for (int w = 0; w < 8; ++w)
            mask.m_words[w] &= ~words[w];
}
