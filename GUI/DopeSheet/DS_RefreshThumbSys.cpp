/*
 * Keeps a work queue of cells and a map with a flag per known cell in step. GetCurrent only peeks,
 * so whoever processes the front cell must then call RemoveCurrent or SkipCurrent, or the same
 * cell comes up again.
 */
#include "DS_RefreshThumbSys.h"

#include "AS_CompositionOrder.h"

#include <algorithm>

void DS_RefreshThumbSys::UpdateGlobal(const DopeSheetLevelId& level, long frame, bool flag)
{
    // Only the flag changes; the queue is left alone.
    m_cells[ColRow {frame, level}] = flag;
}

void DS_RefreshThumbSys::UpdateCurrent(const DopeSheetLevelId& level, long frame, bool skipIfQueued, bool atFront)
{
    const ColRow cell {frame, level};
    const auto known = m_cells.find(cell);
    if (known == m_cells.end()) {
        if (!skipIfQueued)
            m_work.push_back(cell);
        return;
    }
    if (known->second && skipIfQueued)
        return;
    // Without `skipIfQueued` a cell already queued gets a second entry, which is why RemoveCurrent
    // takes off every match.
    if (atFront)
        m_work.push_front(cell);
    else
        m_work.push_back(cell);
    known->second = true;
}

void DS_RefreshThumbSys::MakeAllunSynchCurrent()
{
    for (auto& [cell, queued] : m_cells) {
        if (queued)
            continue;
        m_work.push_back(cell);
        queued = true;
    }
}

bool DS_RefreshThumbSys::GetCurrent(ColRow* out) const
{
    if (!out || m_work.empty())
        return false;
    *out = m_work.front();
    return true;
}

void DS_RefreshThumbSys::SkipCurrent(const ColRow& cell)
{
    const auto found = std::find(m_work.begin(), m_work.end(), cell);
    if (found != m_work.end())
        m_work.erase(found);
    // Indexing the map also makes a cell known if it was not.
    m_cells[cell] = false;
}

void DS_RefreshThumbSys::RemoveCurrent(const DopeSheetLevelId& level, long frame)
{
    const ColRow cell {frame, level};
    m_cells[cell] = true;
    m_work.remove(cell);
}

void DS_RefreshThumbSys::ResetCurrent()
{
    // The flags go first: true can also mean current, so only the queue tells which cells are
    // still waiting.
    for (const ColRow& cell : m_work)
        m_cells[cell] = false;
    m_work.clear();
}

void DS_RefreshThumbSys::ClearAll()
{
    m_cells.clear();
    m_work.clear();
}

int DS_RefreshThumbSys::GetIdxFromRow(const ColRow& cell, AS_CompositionOrder* order)
{
    return order ? order->GetIdxFromLevelId(cell.m_levelId) : -1;
}
