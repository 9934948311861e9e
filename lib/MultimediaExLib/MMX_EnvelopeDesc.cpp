/*
 * Edits a list of timed left and right levels. Adding by time finds the first point not earlier
 * than it and interpolates, and moving holds a point between its neighbours; both count on the
 * list already being in time order, which appending a whole point and the fades do not check. The
 * fades replace the whole list, whatever the maximum.
 */
#include "MMX_EnvelopeDesc.h"

#include <algorithm>
#include <limits>

MMX_EnvelopeDesc::MMX_EnvelopeDesc(uint32_t maxPoints)
    : m_maxPoints(maxPoints)
{ }

bool MMX_EnvelopeDesc::AddPoint(const TimeAndLevels& point)
{
    if (m_points.size() >= m_maxPoints)
        return false;
    m_points.push_back(point);
    return true;
}

bool MMX_EnvelopeDesc::AddPoint(float time)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, is refused
    // along with negative times.
    if (m_points.size() >= m_maxPoints || !(time >= 0.0f))
        return false;
    if (m_points.empty()) {
        m_points.push_back({time, 1.0f, 1.0f});
        return true;
    }
    float previousTime = 0.0f;
    // Ahead of the first point its own levels stand in as the previous ones, so a time before it
    // takes them unchanged.
    float previousLeft = m_points.front().left;
    float previousRight = m_points.front().right;
    for (auto it = m_points.begin(); it != m_points.end(); ++it) {
        if (it->time >= time) {
            const float span = it->time - previousTime;
            TimeAndLevels point {time, it->left, it->right};
            // A zero span (a point at the previous point's time) takes the
            // following point's levels instead of dividing by zero.
            if (span > 0.0f) {
                // Between levels 1.0 at 0 s and 0.0 at 4 s, a point at 1 s gets f = 0.25 and level
                // 0.75.
                const float f = (time - previousTime) / span;
                point.left = previousLeft + (it->left - previousLeft) * f;
                point.right = previousRight + (it->right - previousRight) * f;
            }
            m_points.insert(it, point);
            return true;
        }
        previousTime = it->time;
        previousLeft = it->left;
        previousRight = it->right;
    }
    m_points.push_back({time, m_points.back().left, m_points.back().right});
    return true;
}

void MMX_EnvelopeDesc::RemovePoint(uint32_t index)
{
    if (index < m_points.size())
        m_points.erase(m_points.begin() + index);
}

void MMX_EnvelopeDesc::MovePoint(uint32_t index, float time, float level, bool left)
{
    if (index >= m_points.size())
        return;
    const float lower = index == 0 ? 0.0f : m_points[index - 1].time;
    const float upper = index + 1 < m_points.size() ? m_points[index + 1].time : std::numeric_limits<float>::max();
    TimeAndLevels& point = m_points[index];
    // std::clamp needs its bounds in order, which the inner max ensures even when the neighbours
    // are not.
    point.time = std::clamp(time, lower, std::max(lower, upper));
    (left ? point.left : point.right) = std::clamp(level, 0.0f, 1.0f);
}

void MMX_EnvelopeDesc::FadeIn(float t)
{
    m_points = {{0.0f, 0.0f, 0.0f}, {t, 1.0f, 1.0f}};
}

void MMX_EnvelopeDesc::FadeOut(float t, float end)
{
    m_points = {{t, 1.0f, 1.0f}, {end, 0.0f, 0.0f}};
}

void MMX_EnvelopeDesc::FadeInAndFadeOut(float t1, float t2, float end)
{
    m_points = {{0.0f, 0.0f, 0.0f}, {t1, 1.0f, 1.0f}, {t2, 1.0f, 1.0f}, {end, 0.0f, 0.0f}};
}
