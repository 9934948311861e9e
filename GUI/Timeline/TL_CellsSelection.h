#pragma once

// The frames selected on one row: a cell selection when it holds at least
// one cell, otherwise the whole row is meant.
class TL_CellsSelection
{
public:
    TL_CellsSelection() = default;
    // [first, last], in timeline frames; last below first holds no cell.
    TL_CellsSelection(int firstFrame, int lastFrame)
        : m_first(firstFrame)
        , m_last(lastFrame)
    { }

    bool IsCell() const { return m_last >= m_first; }
    int GetNumberOfCells() const { return IsCell() ? m_last - m_first + 1 : 0; }
    int GetStartFrame() const { return m_first; }
    int GetEndFrame() const { return m_last; }
    bool Contains(int frame) const { return IsCell() && frame >= m_first && frame <= m_last; }

private:
    int m_first = 0;
    int m_last = -1;
};
