#pragma once

#include "AS_FramesSelection.h"

#include <cstdint>
#include <vector>

class CPersistentStore;

// The levels a cell iterator selects, as visible indices of one visibility
// group in the order they were added, each with its range of frames, and a
// cursor for walking them in that order.
class AS_LevelsSelection
{
public:
    // Appends the level unless it is there already (its range then stays).
    void AddLevel(int32_t index, const AS_FramesSelection& frames);
    void AddLevel(int32_t index) { AddLevel(index, AS_FramesSelection()); }
    // A removed level under the cursor leaves the cursor on the next one.
    void RemoveLevel(int32_t index);
    void Clear();
    bool IsLevelIncluded(int32_t index) const;
    int32_t GetNumberOfLevels() const { return int32_t(m_levels.size()); }

    // False, with the cursor past the end, when the level is absent.
    bool GotoLevel(int32_t index);
    int32_t GotoFirstLevel();
    // -1 past the end.
    int32_t GotoNextLevel();
    // The range under the cursor; the empty range when the cursor is on no
    // level.
    AS_FramesSelection GetFrames() const
    {
        return m_cursor >= 0 && m_cursor < GetNumberOfLevels() ? m_frames[std::size_t(m_cursor)] : AS_FramesSelection();
    }
    // The level under the cursor, else the first; -1 when empty.
    int32_t GetCurrentLevel() const;
    int32_t GetCursor() const { return m_cursor; }

    int32_t GetMinLevel() const;
    int32_t GetMaxLevel() const;
    // The smallest selected index above `index`; -1 when none.
    int32_t GetNextLevel(int32_t index) const;
    // Smallest start and largest last frame; -1 when empty.
    int32_t GetMinFrame() const;
    int32_t GetMaxFrame() const;
    // The sum of the durations.
    int32_t GetRange() const;

    const std::vector<int32_t>& GetLevels() const { return m_levels; }
    const std::vector<AS_FramesSelection>& GetFrameRanges() const { return m_frames; }

    // Same levels in the same order with the same ranges; the cursor does
    // not count.
    friend bool operator==(const AS_LevelsSelection& a, const AS_LevelsSelection& b)
    {
        return a.m_levels == b.m_levels && a.m_frames == b.m_frames;
    }

    // The level vector, the range vector and the cursor. A record whose
    // counts exceed the bytes left, whose vectors differ in length, that
    // repeats a level or whose cursor lies outside the list is the storage
    // error, and the selection is left as it was.
    void Load(CPersistentStore& store);
    void Store(CPersistentStore& store) const;

private:
    std::vector<int32_t> m_levels;
    std::vector<AS_FramesSelection> m_frames;
    int32_t m_cursor = -1;
};
