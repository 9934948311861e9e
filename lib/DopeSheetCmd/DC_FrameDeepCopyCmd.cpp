/*
 * Adds one frame to the exposure at the current frame of each listed column, then runs
 * DC_DuplicateDrawingCmd on the following frame so that it no longer shares its drawing. The
 * reverses of both steps go into one compound command.
 */
#include "DC_FrameDeepCopyCmd.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"
#include "DC_AddRemoveExposure.h"
#include "DC_CellLevels.h"
#include "DC_DuplicateDrawingCmd.h"
#include "UT_ComplexCommand.h"

#include <memory>

DC_FrameDeepCopyCmd::DC_FrameDeepCopyCmd(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const AS_DopeSheetId& scene, const AS_COVisIdxCol& levels)
    : DC_Command(set, notify, scene)
    , m_levels(levels)
    , m_target(iterator)
    , m_work(iterator)
{ }

UT_Command* DC_FrameDeepCopyCmd::Execute()
{
    AS_SPCompositionOrder* order = m_target.GetCompositionOrder();
    if (m_levels.empty() || !order)
        return NothingChanged();
    auto inverse = std::make_unique<UT_ComplexCommand>();
    // Read before the loop, which overwrites m_target for each column.
    const int frame = m_target.GetCurrentFrame();
    for (const AS_COVisIdx& column : m_levels) {
        m_target = DC_SelectCell(m_target, frame, column);
        // The lengthening has to come first. With a drawing on frames 4 to 6 and the current frame
        // 6, the exposure grows to 7, and the copy made at frame 7 then covers that frame alone.
        if (UT_Command* shorter = DC_AddRemoveExposure(m_animationSet, m_notify, 1, m_target, GetSceneId()))
            inverse->AddCommand(shorter);
        const DopeSheetLevelId id = order->GetVisibleLevelId(column);
        const AS_COVisIdx all = order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, id);
        m_work = DC_SelectCell(m_target, frame + 1, all);
        DC_DuplicateDrawingCmd duplicate(m_animationSet, m_notify, m_work, GetSceneId(), AS_COVisIdxCol {all});
        if (UT_Command* undo = duplicate.Execute())
            inverse->AddCommand(undo);
    }
    if (m_notify) {
        // The list is not empty here, so m_work stands on the new frame of the last column, and
        // that becomes the global selection.
        AS_GlobalCellIteratorObservable().CopySelection(m_work);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kFramesDeepCopied, m_work);
    }
    return inverse.release();
}

void DC_FrameDeepCopyCmd::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
    InitCellIterator(m_work);
}
