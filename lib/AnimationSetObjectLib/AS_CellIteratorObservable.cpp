/*
 * Keeps an iterator's selection inside its scene and holds the one global iterator. A level notice
 * leads to UpdateSel(), which falls back to a single cell when the current or rightmost selected
 * level is past the visible ones.
 */
#include "AS_CellIteratorObservable.h"

#include "AS_SPCompositionOrder.h"

void AS_CommonCellIteratorOb::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_category == AS_DopeSheetUpdateData::kLevelCategory)
        UpdateSel();
}

void AS_CommonCellIteratorOb::UpdateSel()
{
    const AS_SPCompositionOrder* order = GetCompositionOrder();
    if (!order)
        return;
    const AS_COVisIdx::eVisGroup group = GetSelectionGroup();
    const int32_t n = order->GetVisibleSize(group);
    if (GetCurrentVisIdx().GetIndex() < n && GetRightIdx().GetIndex() < n)
        return;
    // Read before SetEmptySelection() clears the levels. With 5 visible levels, a left index of 7
    // becomes 4, while 2 stays 2.
    int32_t index = GetLeftIdx().GetIndex();
    if (index == -1 || index >= n)
        index = n - 1;
    SetEmptySelection();
    const AS_COVisIdx cell(group, index);
    // A scene without levels has no cell to select.
    if (index >= 0)
        SetSelection(0, cell, 0, cell);
    SetCurrentPos(0, cell);
}

void AS_CellIteratorObservable::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    AS_CommonCellIteratorOb::OnUpdateDopeSheetObj(data);
}

AS_CellIteratorObservable& AS_GlobalCellIteratorObservable()
{
    static AS_CellIteratorObservable global;
    AS_CellIterator::ms_global = &global;
    return global;
}
