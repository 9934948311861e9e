#pragma once

#include "TL_CellsSelection.h"

#include <utility>
#include <vector>

// The rows the user selected (by internal row index, in selection order),
// each with its frames, and the current row (-1 for none).
class TL_Selection
{
public:
    using Entry = std::pair<int, TL_CellsSelection>;

    bool IsEmpty() const { return m_rows.empty(); }
    int GetNumberOfLayers() const { return int(m_rows.size()); }
    int GetLayerIndex(int i) const { return m_rows[size_t(i)].first; }
    const TL_CellsSelection& GetCells(int i) const { return m_rows[size_t(i)].second; }
    const std::vector<Entry>& GetEntries() const { return m_rows; }
    void AddLayer(int index, const TL_CellsSelection& cells = TL_CellsSelection())
    {
        m_rows.emplace_back(index, cells);
    }
    bool Contains(int index) const
    {
        for (const Entry& entry : m_rows)
            if (entry.first == index)
                return true;
        return false;
    }
    int GetCurrentLayer() const { return m_current; }
    void SetCurrentLayer(int index) { m_current = index; }

private:
    std::vector<Entry> m_rows;
    int m_current = -1;
};
