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
