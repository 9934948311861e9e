#pragma once

#include "TL_CellsSelection.h"

#include <cstddef>
#include <vector>

// The rows the user selected, in the order they were added and each once,
// with one frame range per row, and the current row (-1 for none). The
// rows carry no index space of their own: the layer list stores internal
// row indices, its pane operations take and give pane positions.
class TL_Selection
{
public:
    TL_Selection() = default;
    // That row as a whole track, no current row.
    explicit TL_Selection(int layer);
    // The iteration cursor is not copied: an iteration starts with
    // GetFirstLayer.
    TL_Selection(const TL_Selection& other);
    TL_Selection& operator=(const TL_Selection& other);
    virtual ~TL_Selection() = default;

    int GetCurrentSelectedLayer() const { return m_current; }
    void SetCurrentSelectedLayer(int layer) { m_current = layer; }
    int GetNumberOfLayers() const { return int(m_layers.size()); }
    bool IsEmpty() const { return m_layers.empty(); }

    // -1 past the end.
    int GetFirstLayer();
    int GetNextLayer();
    // Puts the cursor on the entry of `layer`; false (cursor at the end)
    // when the row is not selected.
    bool GotoLayer(int layer);
    // The range at the cursor.
    const TL_CellsSelection& GetCells() const;
    // The i-th entry, for walks that need no cursor.
    int GetLayerAt(int i) const { return m_layers[std::size_t(i)]; }
    const TL_CellsSelection& GetCellsAt(int i) const { return m_cells[std::size_t(i)]; }

    // The largest int when empty.
    int GetMinLayer() const;
    bool IsLayerIncluded(int layer) const;
    bool HasCellSelected() const;
    // The row is selected and its range is the whole track or holds `frame`.
    bool IsCellIncluded(int layer, int frame) const;
    // Appends the row unless it is already selected (its first range stays).
    void AddLayer(int layer, const TL_CellsSelection& cells);
    void AddLayer(int layer);
    // Entries by ascending row, ranges moving with their rows; the current
    // row stays.
    void AscendOrder();

private:
    int IndexOf(int layer) const;

    std::vector<int> m_layers;
    std::vector<TL_CellsSelection> m_cells;
    int m_cursor = 0;
    int m_current = -1;
};
