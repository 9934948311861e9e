/*
 * Takes one snapshot of the selected cells and loads it repeatedly, as inserted cells, from the
 * frame after the selection. Views are told once, after the global selection is back on the source
 * block. The range for the reverse is worked out from the block's height and the number of copies
 * rather than gathered from the loads.
 */
#include "DC_CycleCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "CPersistentStore.h"
#include "DB_MemFile.h"
#include "DC_CellLevels.h"
#include "DC_RemoveCellsCommand.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"

#include <memory>

DC_CycleCommand::DC_CycleCommand(
    CAnimationSetObj* set, const AS_CellIterator& iterator, const AS_DopeSheetId& scene, int total)
    : DC_Command(set, true, scene)
    , m_extraCopies(total - 1)
    , m_source(iterator)
{ }

UT_Command* DC_CycleCommand::Execute()
{
    // Fewer than two showings add nothing (and would give a removal range
    // that runs backwards).
    if (m_extraCopies < 1 || !m_source.GetDopeSheet() || m_source.IsEmptySelection())
        return NothingChanged();
    const int32_t top = m_source.GetTopFrame();
    const int32_t bottom = m_source.GetBottomFrame();
    const int32_t height = bottom - top + 1;
    // Several columns: the right-most one places the copies.
    const AS_COVisIdx column = m_source.GetRightIdx();
    DD_DropMode mode;
    const std::unique_ptr<DB_MemFile> snapshot(DD_DragUtil::StoreSelection(m_source, DD_DragMode(true), mode));
    if (snapshot->GetLength() == 0)
        return NothingChanged();
    AS_CellIterator work = DC_SelectCell(m_source, bottom + 1, column);
    mode.m_writeKind = DD_DropMode::kInsertCells;
    for (int i = 0; i < m_extraCopies; ++i) {
        // Each copy reads the same snapshot, so it is rewound first.
        snapshot->Reset();
        CPersistentStore store(snapshot.get(), true);
        unsigned width = 0;
        unsigned dropped = 0;
        // What each load returns is dropped, as one removal below covers all the copies.
        delete DD_DragUtil::LoadSelection(true, m_animationSet, work, store, mode, false, false, true, width, dropped);
    }
    // Last frame of the copies: a block on frames 3 to 6 has height 4, so with a total of 3 the
    // two copies fill 7 to 14.
    const int32_t end = bottom + 1 + m_extraCopies * height - 1;
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    global.CopySelection(m_source);
    global.SetCurrentPos(top, m_source.GetLeftIdx());
    Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, work);
    AS_CellIterator copies(work);
    copies.SetSelection(bottom + 1, column, end, column);
    copies.SetCurrentPos(bottom + 1, column);
    DD_DropMode removal = DC_Reversed(mode);
    removal.m_createKeyFrame = true;
    return new DC_RemoveCellsCommand(m_animationSet, true, copies, removal, GetSceneId(), -1);
}
