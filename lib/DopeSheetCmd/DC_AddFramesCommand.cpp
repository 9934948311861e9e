/*
 * Inserts cells level by level with a copy of the stored iterator, then announces the changed
 * selection if notices are wanted. The reverse, a removal over the same number of frames, is made
 * before the first level is changed.
 */
#include "DC_AddFramesCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_CellLevelInterface.h"
#include "AS_DopeSheetObservable.h"
#include "DC_CellLevels.h"
#include "DC_RemoveCellsCommand.h"

DC_AddFramesCommand::DC_AddFramesCommand(CAnimationSetObj* set, bool notify, unsigned count, unsigned frame,
    const AS_CellIterator& iterator, bool, DD_DropMode mode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_count(count)
    , m_frame(frame)
    , m_target(iterator)
    , m_mode(mode)
{ }

DC_RemoveCellsCommand* DC_AddFramesCommand::GetReverseCommand()
{
    const int32_t top = m_target.GetTopFrame();
    // The last frame is inclusive, hence the minus one: top 5 and count 3 select frames 5 to 7.
    const AS_CellIterator frames = DC_SelectFrames(m_target, top, top + int32_t(m_count) - 1);
    DD_DropMode mode = DC_Reversed(m_mode);
    mode.m_createKeyFrame = true;
    return new DC_RemoveCellsCommand(m_animationSet, m_notify, frames, mode, GetSceneId(), -1);
}

UT_Command* DC_AddFramesCommand::Execute()
{
    DC_RemoveCellsCommand* reverse = GetReverseCommand();
    AS_CellIterator walk(m_target);
    // The loop body runs before the first NextLevel, so a walk without a sheet or a current level
    // has to be turned away here. Walking on a copy leaves m_target at its starting level for the
    // notice and for a later run.
    if (walk.GetDopeSheet() && walk.GetCurrentLevelPtr()) {
        do {
            std::unique_ptr<AS_CellLevelInterface> holder;
            if (AS_CellLevelInterface* level = DC_CellLevelAt(walk, holder))
                level->CreateCells(int(m_frame), true, int(m_count));
        } while (walk.NextLevel());
    }
    if (m_notify) {
        AS_CellIterator& global = AS_GlobalCellIteratorObservable();
        global.CopySelection(m_target);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, global);
    }
    return reverse;
}

void DC_AddFramesCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
