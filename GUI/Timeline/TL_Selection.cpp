/*
 * Keeps the selected rows and their frame ranges in two parallel vectors, where one index names a
 * row and its range. AddLayer and AscendOrder change both together, which the lookups by index
 * rely on. A cursor shared by GetFirstLayer, GetNextLayer, GotoLayer and GetCells walks the
 * entries, so nested walks over one object disturb each other; GetLayerAt and GetCellsAt avoid
 * that.
 */
#include "TL_Selection.h"

#include <algorithm>
#include <climits>

TL_Selection::TL_Selection(int layer)
{
    AddLayer(layer);
}

TL_Selection::TL_Selection(const TL_Selection& other)
    : m_layers(other.m_layers)
    , m_cells(other.m_cells)
    , m_current(other.m_current)
{ }

TL_Selection& TL_Selection::operator=(const TL_Selection& other)
{
    // The target's cursor stays where it was and may not fit the new entries, so restart with
    // GetFirstLayer or GotoLayer.
    m_layers = other.m_layers;
    m_cells = other.m_cells;
    m_current = other.m_current;
    return *this;
}

int TL_Selection::GetFirstLayer()
{
    m_cursor = 0;
    return m_layers.empty() ? -1 : m_layers.front();
}

int TL_Selection::GetNextLayer()
{
    // The cursor stops at the size, so further calls after the last row keep returning -1.
    if (m_cursor < int(m_layers.size()))
        ++m_cursor;
    return m_cursor < int(m_layers.size()) ? m_layers[size_t(m_cursor)] : -1;
}

bool TL_Selection::GotoLayer(int layer)
{
    const int index = IndexOf(layer);
    // Check the result before calling GetCells: after a failed search it returns the default
    // range, not one that belongs to the row.
    m_cursor = index < 0 ? int(m_layers.size()) : index;
    return index >= 0;
}

const TL_CellsSelection& TL_Selection::GetCells() const
{
    // A cursor past the end reads a whole-track range rather than memory.
    static const TL_CellsSelection s_none;
    return m_cursor < int(m_cells.size()) ? m_cells[size_t(m_cursor)] : s_none;
}

int TL_Selection::GetMinLayer() const
{
    return m_layers.empty() ? INT_MAX : *std::min_element(m_layers.begin(), m_layers.end());
}

bool TL_Selection::IsLayerIncluded(int layer) const
{
    return IndexOf(layer) >= 0;
}

bool TL_Selection::HasCellSelected() const
{
    return std::any_of(m_cells.begin(), m_cells.end(), [](const TL_CellsSelection& c) { return c.IsCell(); });
}

bool TL_Selection::IsCellIncluded(int layer, int frame) const
{
    const int index = IndexOf(layer);
    if (index < 0)
        return false;
    const TL_CellsSelection& cells = m_cells[size_t(index)];
    return !cells.IsCell() || cells.IsCellIncluded(frame);
}

void TL_Selection::AddLayer(int layer, const TL_CellsSelection& cells)
{
    if (IndexOf(layer) >= 0)
        return;
    m_layers.push_back(layer);
    m_cells.push_back(cells);
}

void TL_Selection::AddLayer(int layer)
{
    AddLayer(layer, TL_CellsSelection());
}

void TL_Selection::AscendOrder()
{
    // A stable sort keeps the first of equal rows first, as taking the first
    // smallest remaining entry each time does.
    std::vector<size_t> order(m_layers.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts indices so that both vectors can be rearranged alike: rows 5, 2, 9 give the order 1,
    // 0, 2 and become 2, 5, 9. The cursor keeps its index and may then stand on another row.
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return m_layers[a] < m_layers[b]; });
    std::vector<int> layers;
    std::vector<TL_CellsSelection> cells;
    for (const size_t i : order) {
        layers.push_back(m_layers[i]);
        cells.push_back(m_cells[i]);
    }
    m_layers.swap(layers);
    m_cells.swap(cells);
}

int TL_Selection::IndexOf(int layer) const
{
    const auto found = std::find(m_layers.begin(), m_layers.end(), layer);
    return found == m_layers.end() ? -1 : int(found - m_layers.begin());
}
