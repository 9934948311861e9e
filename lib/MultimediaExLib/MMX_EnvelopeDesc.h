#pragma once

#include <cstdint>
#include <vector>

// The volume envelope of a sound use: points of a time (seconds from the
// start of the clip's playback, every repetition counted) and a level per
// channel, kept in increasing time by the operations that insert and move
// them.
class MMX_EnvelopeDesc
{
public:
    struct TimeAndLevels
    {
        float time = 0.0f;
        float left = 1.0f;
        float right = 1.0f;

        friend bool operator==(const TimeAndLevels&, const TimeAndLevels&) = default;
    };
    using Points = std::vector<TimeAndLevels>;

    // Every envelope of the program holds at most this many points.
    static constexpr uint32_t kDefaultMaxPoints = 8;

    explicit MMX_EnvelopeDesc(uint32_t maxPoints = kDefaultMaxPoints);

    // Appends the point as given while fewer than the maximum are held.
    bool AddPoint(const TimeAndLevels& point);
    // Inserts a point at `time` in time order with the levels interpolated
    // between its neighbours; false at the maximum or for a negative time.
    bool AddPoint(float time);
    void RemovePoint(uint32_t index);
    void MovePoint(uint32_t index, float time, float level, bool left);
    void FadeIn(float t);
    void FadeOut(float t, float end);
    void FadeInAndFadeOut(float t1, float t2, float end);

    const Points& GetPoints() const { return m_points; }
    Points& GetPoints() { return m_points; }
    uint32_t GetMaxPoints() const { return m_maxPoints; }

private:
    Points m_points;
    uint32_t m_maxPoints;
};
