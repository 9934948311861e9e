/*
 * Swaps the contents of a cell range between two states, which serves undo and redo of cell edits.
 * The constructor saves the range, and Execute first builds its reverse, which saves the present
 * cells in the same way, then erases, runs the embedded command, writes the saved cells and trims
 * level ends. Building the reverse must stay first, because each later step alters what it has to
 * record.
 */
#include "DC_ReplaceCellsCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_CellLevelInterface.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "CPersistentStore.h"
#include "DC_CellLevels.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"

DC_ReplaceCellsCommand::DC_ReplaceCellsCommand(
    CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_globalSelection(AS_GlobalCellIteratorObservable())
    , m_mode(mode)
{
    m_mode.m_drawingMode = DD_DropMode::kNewDrawings;
    // The erase kind follows from the write kind, replacing the one the caller passed: 1 gives 2,
    // 2 gives 1, 3 gives 0 and 4 gives 3. Other write kinds keep the caller's erase kind.
    switch (m_mode.m_writeKind) {
    case 1:
        m_mode.m_eraseKind = 2;
        break;
    case 2:
        m_mode.m_eraseKind = 1;
        break;
    case 3:
        m_mode.m_eraseKind = 0;
        break;
    case 4:
        m_mode.m_eraseKind = 3;
        break;
    default:
        break;
    }
    if (m_mode.m_writeKind != DD_DropMode::kDrawingsOnly)
        m_snapshot.reset(DD_DragUtil::StoreSelection(iterator, DD_DragMode(true), m_mode));
}

UT_Command* DC_ReplaceCellsCommand::Execute()
{
    auto* reverse = new DC_ReplaceCellsCommand(m_animationSet, m_notify, m_target, DC_Reversed(m_mode), GetSceneId());
    // The levels end now where the reverse's own reverse leaves them.
    if (m_reverseKeepsEnds)
        reverse->KeepLevelEnds();
    // The two flags alternate along the undo chain: a command that keeps ends marks its reverse,
    // and when that reverse runs, it calls KeepLevelEnds on the command it returns, before
    // touching any cell.
    if (m_keepsEnds)
        reverse->m_reverseKeepsEnds = true;
    if (m_limited) {
        DD_DropMode erase(m_mode);
        erase.m_drawingMode = DD_DropMode::kNewDrawings;
        std::unique_ptr<AS_CellLevelInterface> holder;
        for (const Rows& rows : m_rows) {
            const AS_CellIterator at = DC_SelectCell(m_target, rows.m_first, rows.m_column);
            if (AS_CellLevelInterface* level = rows.m_count > 0 ? DC_CellLevelAt(at, holder) : nullptr)
                level->DeleteCells(rows.m_first, rows.m_count, erase);
        }
    } else if (m_mode.m_eraseKind != DD_DropMode::kKeepCells) {
        // Both frames are inclusive, so a range from frame 5 to frame 8 deletes 4 cells per level.
        const int32_t top = m_target.GetTopFrame();
        const int n = m_target.GetBottomFrame() - top + 1;
        DD_DropMode erase(m_mode);
        erase.m_drawingMode = DD_DropMode::kNewDrawings;
        DC_ForEachSelectedCellLevel(
            m_target, [&](AS_CellIterator&, AS_CellLevelInterface& level) { level.DeleteCells(top, n, erase); });
    }
    // The embedded command's own reverse moves into this command's reverse, so undoing also runs
    // it between erasing and writing.
    if (m_embedded)
        reverse->SetEmbeddedCommand(m_embedded->Execute());
    // A snapshot that exists but is empty takes neither branch: nothing is written and the target
    // range stays as it is.
    if (m_snapshot && m_snapshot->GetLength() > 0) {
        m_snapshot->Reset();
        CPersistentStore store(m_snapshot.get(), true);
        unsigned width = 0;
        unsigned height = 0;
        delete DD_DragUtil::LoadSelection(
            true, m_animationSet, m_target, store, m_mode, false, false, true, width, height);
        m_snapshot->Reset();
    } else if (!m_snapshot) {
        // With nothing to write back, the target shrinks to its top left cell. The reverse was
        // built earlier and keeps the full range.
        const CSelection corner = m_target.GetTopLeft();
        m_target.SetSelection(corner.GetFrame(), corner.GetVisIdx(), corner.GetFrame(), corner.GetVisIdx());
    }
    if (m_keepsEnds) {
        // The added cells are cells only: the level's peg keeps its keys.
        DD_DropMode removal = DC_Mode(DD_DropMode::kInsertCells, DD_DropMode::kRemoveCells);
        removal.m_velocity = removal.m_motion = removal.m_scaling = false;
        removal.m_rotation = removal.m_skew = removal.m_pivotPath = false;
        // Runs after the write, which is what may have lengthened the levels. A level recorded
        // with 10 cells that now has 13 loses 3 cells starting at index 10; one that did not grow
        // is left alone.
        for (const auto& [column, held] : m_ends) {
            const AS_CellIterator at = DC_SelectCell(m_target, 0, column);
            auto* level = dynamic_cast<AS_DrawingLevelObj*>(at.GetCurrentLevelPtr());
            if (level && level->GetCells().size() > held)
                level->DeleteCells(int(held), int(level->GetCells().size() - held), removal);
        }
    }
    if (m_notify) {
        // The global selection goes back to the one captured at construction before the views hear
        // of the change.
        AS_GlobalCellIteratorObservable().CopySelection(m_globalSelection);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
    }
    return reverse;
}

void DC_ReplaceCellsCommand::KeepLevelEnds()
{
    m_keepsEnds = true;
    m_ends.clear();
    DC_ForEachSelectedCellLevel(m_target, [&](AS_CellIterator& at, AS_CellLevelInterface&) {
        if (auto* level = dynamic_cast<AS_DrawingLevelObj*>(at.GetCurrentLevelPtr()))
            m_ends.emplace_back(at.GetCurrentVisIdx(), level->GetCells().size());
    });
}

bool DC_ReplaceCellsCommand::RemovesRows() const
{
    return !m_snapshot && m_mode.m_eraseKind == DD_DropMode::kRemoveCells;
}

// A base of 160 plus the snapshot's length and the embedded command's size: a 1000 byte snapshot
// with no embedded command gives 1160.
uint32_t DC_ReplaceCellsCommand::GetSize()
{
    return 160 + (m_snapshot ? m_snapshot->GetLength() : 0) + (m_embedded ? m_embedded->GetSize() : 0);
}

void DC_ReplaceCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
    if (m_embedded)
        m_embedded->RestoreContext();
}
