#pragma once

#include <cstdint>

// The frames selected on one row: `count` frames from `start`, or the whole
// track when the count is 0.
class TL_CellsSelection
{
public:
    TL_CellsSelection() = default;
    TL_CellsSelection(int start, int count)
        : m_start(start)
        , m_count(count)
    { }
    TL_CellsSelection(const TL_CellsSelection&) = default;
    TL_CellsSelection& operator=(const TL_CellsSelection&) = default;
    virtual ~TL_CellsSelection() = default;

    bool IsCell() const { return m_count > 0; }
    bool IsCellIncluded(int frame) const { return frame >= m_start && int64_t(frame) < int64_t(m_start) + m_count; }
    int GetStartCell() const { return m_start; }
    int GetNumberOfCells() const { return m_count; }
    // The last selected frame; before the start for a whole track.
    int GetLastCell() const { return int(int64_t(m_start) + m_count - 1); }

private:
    int32_t m_start = 0;
    int32_t m_count = 0;
};
