/*
 * Records pen pressure along a stroke as pairs of pressure and position, smooths the pressures,
 * and interpolates between the pairs. Append builds the map, Smooth changes pressures but not
 * positions, and GetPressureAt expects the positions in ascending order.
 */
#include "CPressureMap.h"

#include <algorithm>
#include <cstdint>

void CPressureMap::Append(float pressure, float position)
{
    if (m_elements.empty() || position != m_lastPosition) {
        m_elements.push_back({pressure, position});
        m_lastPosition = position;
        // A first sample of exactly 1 takes over a lower second one: 1 then 0.3 starts the map at
        // 0.3.
        if (pressure < 1.0f && m_elements.size() == 2 && m_elements[0].m_pressure == 1.0f)
            m_elements[0].m_pressure = pressure;
        return;
    }
    // A repeated position adds no element; the higher pressure wins.
    m_elements.back().m_pressure = std::max(m_elements.back().m_pressure, pressure);
}

void CPressureMap::Smooth(int passes, int radius)
{
    const std::size_t n = m_elements.size();
    // This end correction happens even when no pass is run.
    if (n > 1)
        m_elements[0].m_pressure = m_elements[1].m_pressure;
    else if (n == 1 && m_elements[0].m_pressure == 0.0f)
        m_elements[0].m_pressure = 1.0f;
    if (n == 0 || radius <= 0)
        return;

    // Window sums from prefix sums, so that a wide radius costs no more
    // than a narrow one; indices outside the map read the end values.
    const int64_t r = radius;
    // In 64 bits, i - r and i + r cannot overflow, however large the radius.
    const int64_t last = int64_t(n) - 1;
    const double width = double(2 * r + 1);
    std::vector<double> prefix(n + 1);
    for (int pass = 0; pass < passes; ++pass) {
        prefix[0] = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            prefix[i + 1] = prefix[i] + m_elements[i].m_pressure;
        const double first = m_elements.front().m_pressure;
        const double lastValue = m_elements.back().m_pressure;
        std::vector<float> smoothed(n);
        for (int64_t i = 0; i <= last; ++i) {
            const int64_t lo = i - r;
            const int64_t hi = i + r;
            const int64_t below = std::max<int64_t>(0, -lo);
            const int64_t above = std::max<int64_t>(0, hi - last);
            const double inside
                = prefix[std::size_t(std::min(hi, last)) + 1] - prefix[std::size_t(std::max<int64_t>(lo, 0))];
            // Places outside the map count as copies of the end values. With radius 1 and
            // pressures 0.2, 0.2, 0.8, the last becomes (0.2 + 0.8 + 0.8) / 3 = 0.6.
            smoothed[std::size_t(i)] = float((double(below) * first + inside + double(above) * lastValue) / width);
        }
        for (std::size_t i = 0; i < n; ++i)
            m_elements[i].m_pressure = smoothed[i];
    }
}

// `hint` carries the segment from call to call, so a walk along the stroke tests just that segment
// and the next before falling back to a scan from the start. An empty map gives full pressure, 1.
float CPressureMap::GetPressureAt(float position, int& hint) const
{
    const int n = int(m_elements.size());
    if (n == 0)
        return 1.0f;
    const auto inSegment = [&](int k) {
        return m_elements[std::size_t(k)].m_position <= position
            && position < m_elements[std::size_t(k) + 1].m_position;
    };
    int segment = -1;
    if (hint >= 0 && hint <= n - 2) {
        if (inSegment(hint)) {
            segment = hint;
        } else if (hint + 2 < n && inSegment(hint + 1)) {
            segment = ++hint;
        }
    }
    if (segment < 0) {
        if (position < 0.0f)
            return m_elements.front().m_pressure;
        int i = 0;
        while (i + 1 < n && m_elements[std::size_t(i) + 1].m_position <= position)
            ++i;
        // Past the last element this stores n - 1, which is no valid segment, so the next call
        // scans again.
        hint = i;
        if (i == n - 1)
            return m_elements.back().m_pressure;
        segment = i;
    }
    const CPressureMapElement& a = m_elements[std::size_t(segment)];
    const CPressureMapElement& b = m_elements[std::size_t(segment) + 1];
    if (b.m_position == a.m_position || b.m_pressure == a.m_pressure)
        return a.m_pressure;
    // Between 0.2 at 10 and 0.6 at 20, position 15 gives 0.4. The test above keeps the divisor
    // from being zero.
    return a.m_pressure + (b.m_pressure - a.m_pressure) * (position - a.m_position) / (b.m_position - a.m_position);
}

float CPressureMap::GetPressureAt(float position) const
{
    int hint = -1;
    return GetPressureAt(position, hint);
}
