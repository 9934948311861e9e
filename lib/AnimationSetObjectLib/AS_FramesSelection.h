#pragma once

#include <cstdint>

class CPersistentStore;

// The frames selected on one level: a start and a number of frames. A
// whole-level selection carries the empty range (duration 0).
class AS_FramesSelection
{
public:
    AS_FramesSelection() = default;
    AS_FramesSelection(int32_t start, int32_t duration)
        : m_start(start)
        , m_duration(duration)
    { }

    friend bool operator==(const AS_FramesSelection&, const AS_FramesSelection&) = default;

    int32_t GetRangePos() const { return m_start; }
    int32_t GetMinFrame() const { return m_start; }
    // May lie before the start: a range of -1 frames ends one before it.
    int32_t GetMaxFrame() const { return int32_t(int64_t(m_start) + m_duration - 1); }
    int32_t GetRangeDuration() const { return m_duration; }
    // -1 for the empty range.
    int32_t GetFirstRange() const { return m_duration == 0 ? -1 : m_start; }
    // A level has exactly one range.
    int32_t GetNextRange() const { return -1; }
    int32_t GotoRangeIncludingFrame(int32_t frame) const
    {
        return m_start <= frame && int64_t(frame) < int64_t(m_start) + m_duration ? m_start : -1;
    }

    // Start, then duration.
    void Load(CPersistentStore& store);
    void Store(CPersistentStore& store) const;

private:
    int32_t m_start = 0;
    int32_t m_duration = 0;
};
