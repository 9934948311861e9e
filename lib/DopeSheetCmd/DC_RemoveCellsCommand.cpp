/*
 * Deletes the selected frame range from the selected cell levels, with an add-cells command as the
 * reverse. The reverse takes its snapshot on construction, so Execute asks for it before touching
 * any level.
 */
#include "DC_RemoveCellsCommand.h"

#include "AS_CellLevelInterface.h"
#include "AS_DopeSheetObservable.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "DC_AddCellsCommand.h"
#include "DC_CellLevels.h"
#include "DD_DragMode.h"

#include <algorithm>
#include <set>

DC_RemoveCellsCommand::DC_RemoveCellsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const DD_DropMode& mode, const AS_DopeSheetId& scene, int frameLimit)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_mode(mode)
    , m_frameLimit(frameLimit)
{
    // The drawing mode passed in is overridden, and the reverse derives its own mode from this
    // one.
    m_mode.m_drawingMode = DD_DropMode::kNewDrawings;
}

DC_AddCellsCommand* DC_RemoveCellsCommand::GetReverseCommand()
{
    const int32_t top = m_target.GetTopFrame();
    const int n = m_target.GetBottomFrame() - top + 1;
    int removed = 0;
    DC_ForEachSelectedCellLevel(m_target, [&](AS_CellIterator&, AS_CellLevelInterface& level) {
        // Levels may lose different numbers of frames, so the widest range is kept: with top 10
        // and levels losing 2 and 4, frames 10 to 13 are saved.
        removed = std::max(removed, level.ComputeDeleteCellsRange(top, n, m_mode, m_frameLimit));
    });
    const AS_CellIterator cells = DC_SelectFrames(m_target, top, top + removed - 1);
    return new DC_AddCellsCommand(
        m_animationSet, m_notify, cells, DC_Reversed(m_mode), DD_DragMode(true), GetSceneId());
}

UT_Command* DC_RemoveCellsCommand::Execute()
{
    DC_AddCellsCommand* reverse = GetReverseCommand();
    // Keeping the cells means there is nothing to delete or notify, yet the caller still gets a
    // reverse.
    if (m_mode.m_eraseKind == DD_DropMode::kKeepCells)
        return reverse;
    const int32_t top = m_target.GetTopFrame();
    const int n = m_target.GetBottomFrame() - top + 1;
    std::set<const void*> pegs;
    DC_ForEachSelectedCellLevel(m_target, [&](AS_CellIterator& at, AS_CellLevelInterface& level) {
        if (auto* peg = dynamic_cast<AS_PegLevelObj*>(at.GetCurrentLevelPtr())) {
            // Clones of one peg share its data: edit it once.
            if (!pegs.insert(peg->GetCommonPegLevel()).second)
                return;
        }
        // Uses the same range, mode and limit as the computation in GetReverseCommand, so the
        // saved frames match the deleted ones.
        level.DeleteCells(top, n, m_mode, m_frameLimit);
    });
    if (m_notify)
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsRemoved, m_target);
    return reverse;
}

void DC_RemoveCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
