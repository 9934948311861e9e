#include "DC_CellLevels.h"

#include "AS_CellLevelInterface.h"

void DC_ForEachSelectedCellLevel(
    const AS_CellIterator& iterator, const std::function<void(AS_CellIterator&, AS_CellLevelInterface&)>& visit)
{
    AS_CellIterator walk(iterator);
    if (!walk.GetDopeSheet() || iterator.IsEmptySelection() || !walk.TopLeft())
        return;
    do {
        if (AS_CellLevelInterface* level = walk.GetCellLevel())
            visit(walk, *level);
    } while (walk.NextTopLevel());
}

AS_CellIterator DC_SelectFrames(const AS_CellIterator& iterator, int32_t first, int32_t last)
{
    AS_CellIterator copy(iterator);
    const AS_COVisIdx left = iterator.GetLeftIdx();
    copy.SetSelection(first, left, last, iterator.GetRightIdx());
    copy.SetCurrentPos(first, left);
    return copy;
}

AS_CellIterator DC_SelectCell(const AS_CellIterator& iterator, int32_t frame, const AS_COVisIdx& column)
{
    AS_CellIterator copy(iterator);
    copy.SetSelection(frame, column, frame, column);
    copy.SetCurrentPos(frame, column);
    return copy;
}

DD_DropMode DC_Reversed(const DD_DropMode& mode)
{
    DD_DropMode reversed;
    mode.Reverse(reversed);
    return reversed;
}

DD_DropMode DC_Mode(int32_t writeKind, int32_t eraseKind)
{
    DD_DropMode mode;
    mode.m_writeKind = writeKind;
    mode.m_eraseKind = eraseKind;
    return mode;
}
