/*
 * Gives the commands one way to reach cells and to derive iterators and drop modes. Levels that
 * have no cell interface of their own but are pegs get wrapped in a small forwarding adapter, so
 * callers can treat both alike. The selection helpers work on copies and leave the caller's
 * iterator where it was.
 */
#include "DC_CellLevels.h"

#include "AS_CellLevelInterface.h"
#include "AS_PegLevelObj.h"

namespace {

// A peg's frames seen as cells.
class PegCells : public AS_CellLevelInterface
{
public:
    explicit PegCells(AS_PegLevelObj& peg)
        : m_peg(peg)
    { }
    void CreateCells(int frame, bool insert, int count) override { m_peg.CreateCells(frame, insert, count); }
    void DeleteCells(int first, int count, const DD_DropMode& mode) override { m_peg.DeleteCells(first, count, mode); }
    void DeleteCells(int first, int count, const DD_DropMode& mode, int limit) override
    {
        m_peg.DeleteCells(first, count, mode, limit);
    }

private:
    // A plain reference, so the peg must outlive the view.
    AS_PegLevelObj& m_peg;
};

} // namespace

AS_CellLevelInterface* DC_CellLevelAt(const AS_CellIterator& at, std::unique_ptr<AS_CellLevelInterface>& holder)
{
    // The holder stays untouched here, because the level owns this interface; it is filled for
    // pegs alone, and then the returned pointer is valid only as long as the holder is.
    if (AS_CellLevelInterface* level = at.GetCellLevel())
        return level;
    if (auto* peg = dynamic_cast<AS_PegLevelObj*>(at.GetCurrentLevelPtr())) {
        holder = std::make_unique<PegCells>(*peg);
        return holder.get();
    }
    return nullptr;
}

void DC_ForEachSelectedCellLevel(
    const AS_CellIterator& iterator, const std::function<void(AS_CellIterator&, AS_CellLevelInterface&)>& visit)
{
    AS_CellIterator walk(iterator);
    // TopLeft also moves the copy to the starting cell, so it must succeed before the first visit.
    if (!walk.GetDopeSheet() || iterator.IsEmptySelection() || !walk.TopLeft())
        return;
    do {
        // A fresh holder for each level: a peg's view is destroyed at the end of the pass, so
        // `visit` must not keep the reference.
        std::unique_ptr<AS_CellLevelInterface> holder;
        if (AS_CellLevelInterface* level = DC_CellLevelAt(walk, holder))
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
