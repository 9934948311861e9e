#include "AS_LevelsSelection.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A count read from a record, refused when negative or larger than what
// the bytes left can hold.
uint32_t ReadCount(CPersistentStore& store, uint64_t bytesEach)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
    store.RequireRemaining(uint64_t(count) * bytesEach);
    return uint32_t(count);
}

} // namespace

void AS_FramesSelection::Load(CPersistentStore& store)
{
    store >> m_start >> m_duration;
}

void AS_FramesSelection::Store(CPersistentStore& store) const
{
    store << m_start << m_duration;
}

void AS_LevelsSelection::AddLevel(int32_t index, const AS_FramesSelection& frames)
{
    if (IsLevelIncluded(index))
        return;
    m_levels.push_back(index);
    m_frames.push_back(frames);
}

void AS_LevelsSelection::RemoveLevel(int32_t index)
{
    const auto it = std::find(m_levels.begin(), m_levels.end(), index);
    if (it == m_levels.end())
        return;
    const auto position = it - m_levels.begin();
    m_levels.erase(it);
    m_frames.erase(m_frames.begin() + position);
    if (m_cursor > position)
        --m_cursor;
}

void AS_LevelsSelection::Clear()
{
    m_levels.clear();
    m_frames.clear();
    m_cursor = -1;
}

bool AS_LevelsSelection::IsLevelIncluded(int32_t index) const
{
    return std::find(m_levels.begin(), m_levels.end(), index) != m_levels.end();
}

bool AS_LevelsSelection::GotoLevel(int32_t index)
{
    m_cursor = int32_t(std::find(m_levels.begin(), m_levels.end(), index) - m_levels.begin());
    return m_cursor < GetNumberOfLevels();
}

int32_t AS_LevelsSelection::GotoFirstLevel()
{
    if (m_levels.empty()) {
        m_cursor = -1;
        return -1;
    }
    m_cursor = 0;
    return m_levels.front();
}

int32_t AS_LevelsSelection::GotoNextLevel()
{
    if (m_cursor < GetNumberOfLevels())
        ++m_cursor;
    return m_cursor >= 0 && m_cursor < GetNumberOfLevels() ? m_levels[std::size_t(m_cursor)] : -1;
}

int32_t AS_LevelsSelection::GetCurrentLevel() const
{
    if (m_levels.empty())
        return -1;
    if (m_cursor >= 0 && m_cursor < GetNumberOfLevels())
        return m_levels[std::size_t(m_cursor)];
    return m_levels.front();
}

int32_t AS_LevelsSelection::GetMinLevel() const
{
    return m_levels.empty() ? -1 : *std::min_element(m_levels.begin(), m_levels.end());
}

int32_t AS_LevelsSelection::GetMaxLevel() const
{
    return m_levels.empty() ? -1 : *std::max_element(m_levels.begin(), m_levels.end());
}

int32_t AS_LevelsSelection::GetNextLevel(int32_t index) const
{
    int32_t next = -1;
    for (int32_t level : m_levels) {
        if (level > index && (next == -1 || level < next))
            next = level;
    }
    return next;
}

int32_t AS_LevelsSelection::GetMinFrame() const
{
    if (m_frames.empty())
        return -1;
    int32_t least = m_frames.front().GetMinFrame();
    for (const AS_FramesSelection& frames : m_frames)
        least = std::min(least, frames.GetMinFrame());
    return least;
}

int32_t AS_LevelsSelection::GetMaxFrame() const
{
    if (m_frames.empty())
        return -1;
    int32_t most = m_frames.front().GetMaxFrame();
    for (const AS_FramesSelection& frames : m_frames)
        most = std::max(most, frames.GetMaxFrame());
    return most;
}

int32_t AS_LevelsSelection::GetRange() const
{
    int64_t sum = 0;
    for (const AS_FramesSelection& frames : m_frames)
        sum += frames.GetRangeDuration();
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void AS_LevelsSelection::Load(CPersistentStore& store)
{
    AS_LevelsSelection read;
    const uint32_t levelCount = ReadCount(store, 4);
    read.m_levels.resize(levelCount);
    std::unordered_set<int32_t> seen;
    for (int32_t& level : read.m_levels) {
        store >> level;
        if (!seen.insert(level).second)
            throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
    }
    const uint32_t frameCount = ReadCount(store, 8);
    if (frameCount != levelCount)
        throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
    read.m_frames.resize(frameCount);
    for (AS_FramesSelection& frames : read.m_frames)
        frames.Load(store);
    store >> read.m_cursor;
    if (read.m_cursor < -1 || read.m_cursor > read.GetNumberOfLevels())
        throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
    *this = std::move(read);
}

void AS_LevelsSelection::Store(CPersistentStore& store) const
{
    store << int32_t(m_levels.size());
    for (int32_t level : m_levels)
        store << level;
    store << int32_t(m_frames.size());
    for (const AS_FramesSelection& frames : m_frames)
        frames.Store(store);
    store << m_cursor;
}
