/*
 * Rebuilds a cell iterator's selection in exposure-sheet columns and answers two questions about
 * it. The converting constructor goes through the assignment operator, which copies a column
 * selection as it is and translates one made in another group level by level. The queries read the
 * selection and current cell left there.
 */
#include "AS_DopeSheetCellIterator.h"

#include "AS_DopeSheetLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_Strings.h"

AS_DopeSheetCellIterator::AS_DopeSheetCellIterator(const AS_CellIterator& other)
{
    *this = other;
}

AS_DopeSheetCellIterator& AS_DopeSheetCellIterator::operator=(const AS_CellIterator& other)
{
    if (this == &other)
        return *this;
    InitializeOnlyCompOrder(other.m_scene, other.m_compositionOrder);
    if (other.m_selectionGroup == AS_COVisIdx::kColumnGroup) {
        m_selectionGroup = AS_COVisIdx::kColumnGroup;
        m_selectionKind = other.m_selectionKind;
        m_selection = other.m_selection;
        m_current = other.m_current;
        m_wholeLevels = other.m_wholeLevels;
        m_selectedPoint = other.GetSelectedSplinePointIndex();
        return *this;
    }
    resetSelection();
    m_selectionGroup = AS_COVisIdx::kColumnGroup;
    // Level k and frame range k belong together, so a level with no column loses its range with
    // it. The selection kind is worked out afresh below, as levels may have been dropped.
    const auto& levels = other.m_selection.GetLevels();
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const AS_COVisIdx column
            = ConvertVisIdx(AS_COVisIdx(AS_COVisIdx::kAllGroup, levels[k]), AS_COVisIdx::kColumnGroup);
        if (column.GetIndex() >= 0)
            m_selection.AddLevel(column.GetIndex(), other.m_selection.GetFrameRanges()[k]);
    }
    m_current
        = CSelection(other.m_current.GetFrame(), ConvertVisIdx(other.m_current.GetVisIdx(), AS_COVisIdx::kColumnGroup));
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    m_wholeLevels = other.m_wholeLevels;
    return *this;
}

UT_String AS_DopeSheetCellIterator::GetCellName() const
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || GetCurrentFrame() < 0)
        return AS_LoadString("IDS_AS_NOLEVEL");
    return level->GetCellName(unsigned(GetCurrentFrame()));
}

bool AS_DopeSheetCellIterator::SelectionWithCells() const
{
    // The walk moves a copy, so the current cell of this iterator stays put.
    AS_DopeSheetCellIterator walk(*this);
    if (!walk.TopLeft())
        return false;
    const int32_t top = GetTopFrame();
    const int32_t bottom = GetBottomFrame();
    do {
        if (AS_DopeSheetLevelObj* level = walk.GetCurrentLevelPtr(); level && !level->IsEmpty(top, bottom))
            return true;
    } while (walk.NextTopLevel());
    return false;
}
