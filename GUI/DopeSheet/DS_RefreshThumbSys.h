#pragma once

#include "DopeSheetLevelId.h"

#include <cstddef>
#include <list>
#include <map>

class AS_CompositionOrder;

// The grid cells whose thumbnails wait for a refresh: a work list processed
// from its front, and per known cell whether it is queued or current (true)
// or stale and not queued (false).
class DS_RefreshThumbSys
{
public:
    // A grid cell: a frame of a level, ordered by level, then frame.
    struct ColRow
    {
        long m_row = 0;
        DopeSheetLevelId m_levelId;

        friend bool operator<(const ColRow& a, const ColRow& b)
        {
            if (int32_t(a.m_levelId) != int32_t(b.m_levelId))
                return int32_t(a.m_levelId) < int32_t(b.m_levelId);
            return a.m_row < b.m_row;
        }
        friend bool operator==(const ColRow& a, const ColRow& b)
        {
            return int32_t(a.m_levelId) == int32_t(b.m_levelId) && a.m_row == b.m_row;
        }
    };

    void UpdateGlobal(const DopeSheetLevelId& level, long frame, bool flag);
    // Queues the cell, at the front or the back. A known cell already
    // queued stays put when `skipIfQueued`; an unknown cell is queued (at
    // the back, without becoming known) only when not `skipIfQueued`.
    void UpdateCurrent(const DopeSheetLevelId& level, long frame, bool skipIfQueued, bool atFront);
    // Queues every stale cell, in cell order.
    void MakeAllunSynchCurrent();
    // The first queued cell, left queued; false when none or `out` is null.
    bool GetCurrent(ColRow* out) const;
    // Takes the first occurrence of the cell off the queue and marks it stale.
    void SkipCurrent(const ColRow& cell);
    // Marks the cell current and takes every occurrence off the queue.
    void RemoveCurrent(const DopeSheetLevelId& level, long frame);
    // Marks every queued cell stale and empties the queue.
    void ResetCurrent();
    void ClearAll();
    // The cell's level in the composition order; -1 when absent.
    static int GetIdxFromRow(const ColRow& cell, AS_CompositionOrder* order);

    std::size_t QueuedCount() const { return m_work.size(); }

private:
    std::map<ColRow, bool> m_cells;
    std::list<ColRow> m_work;
};
