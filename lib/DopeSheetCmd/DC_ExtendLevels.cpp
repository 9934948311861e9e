/*
 * Lengthens exposures and pegs to one target frame, and serves as its own undo and redo. A first
 * run asks for the target in the dialog, then changes the levels one by one and collects the
 * commands that undo each change in a new DC_ExtendLevels. An empty m_recorded marks a first run;
 * a filled one makes Execute replay the recorded commands instead, without the dialog. The global
 * cell iterator supplies the current frame and the order in which the listed columns are looked
 * up.
 */
#include "DC_ExtendLevels.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_NamedCellLevelInterface.h"
#include "AS_PegLevelBase.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DC_CellLevels.h"
#include "DC_PegTiming.h"
#include "DC_RestoreTimingCommand.h"
#include "DS_ExtendExposureDlgInterface.h"

namespace {

DC_ExtendLevels::BeepHook s_beep = nullptr;

} // namespace

void DC_ExtendLevels::SetBeepHook(BeepHook hook)
{
    s_beep = hook;
}

DC_ExtendLevels::DC_ExtendLevels(CAnimationSetObj* set, const AS_COVisIdxCol& levels, const AS_CellIterator& iterator)
    : m_levels(levels)
    , m_animationSet(set)
    , m_target(iterator)
{ }

UT_Command* DC_ExtendLevels::ExtendExposure(AS_DopeSheetLevelObj& level, int target)
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_SPCompositionOrder* order = m_target.GetCompositionOrder();
    const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, level.GetLevelId());
    AS_CellIterator copy = DC_SelectCell(m_target, global.GetCurrentFrame(), column);
    AS_NamedCellLevelInterface* named = copy.GetNamedCellLevel();
    if (!named)
        return nullptr;
    const int bottom = copy.GetBottomFrame();
    int first = copy.GetTopFrame();
    // With nothing in the selected range, the last filled cell before it is extended. If frames 4
    // to 7 hold a drawing and the range is the empty frame 9, first goes back to 7; reaching an
    // empty frame 0 means there is nothing to extend.
    if (level.IsEmpty(first, bottom)) {
        while (level.IsEmpty(first, first)) {
            if (first == 0)
                return nullptr;
            --first;
        }
    }
    // Called for its effect on first, which moves to the start of the exposure, from 7 to 4 in the
    // example. The returned length is not needed.
    named->GetCurrentExposure(first);
    copy.SetSelection(first, column, bottom, column);
    copy.SetCurrentPos(first, column);
    std::vector<int> timing;
    named->GetRangeTiming(first, first, timing);
    CDopeSheetObj* scene = m_animationSet->GetCurrentDopeSheet();
    // The new length counts both ends: from frame 4 to target 14 it is 11 frames. The command
    // itself is local; only the reverse it returns is kept.
    DC_RestoreTimingCommand command(
        m_animationSet, false, true, target - first + 1, timing, 1, copy, scene ? scene->GetId() : AS_DopeSheetId());
    return command.Execute();
}

UT_Command* DC_ExtendLevels::ExtendPeg(AS_DopeSheetLevelObj& level, int target)
{
    AS_PegLevelBase* peg = level.AsPegLevel();
    // A peg shorter than two frames is left alone without a beep.
    if (!peg || peg->GetPegDuration() < 2)
        return nullptr;
    const int start = peg->GetStartFrame();
    // The new length must be at least 2, so the target has to lie after the start. For a peg
    // starting at 5, target 9 gives 5 frames, while target 5 gives 1 and beeps.
    if (target - start + 1 > 1) {
        CDopeSheetObj* scene = m_animationSet->GetCurrentDopeSheet();
        return DC_RunPegTimingUpdate(m_animationSet, scene ? scene->GetId() : AS_DopeSheetId(), level.GetLevelId(),
            kDC_ExtendPeg, start, target - start + 1);
    }
    if (s_beep)
        s_beep();
    return nullptr;
}

UT_Command* DC_ExtendLevels::Execute()
{
    auto reverse = std::make_unique<DC_ExtendLevels>(m_animationSet, m_levels, m_target);
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_SPCompositionOrder* order = global.GetCompositionOrder();
    if (!m_recorded.empty()) {
        // Last change first, since later changes were made on top of earlier ones. Recorded A, B,
        // C run as C, B, A; their reverses are stored in that order, so the next run starts with
        // A's.
        for (auto it = m_recorded.rbegin(); it != m_recorded.rend(); ++it) {
            if (UT_Command* undone = (*it)->Execute())
                reverse->m_recorded.emplace_back(undone);
        }
    } else {
        if (!order || !m_target.GetCompositionOrder())
            return NothingChanged();
        int target = global.GetCurrentFrame();
        auto* dialog = dynamic_cast<DS_ExtendExposureDlgInterface*>(getDialog());
        const int current = m_target.GetCurrentFrame();
        // Asking is a pass of its own before any change, so cancelling at any level leaves all of
        // them untouched. Each answer replaces target, and the last one holds for every level.
        for (const AS_COVisIdx& index : m_levels) {
            AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(index);
            if (!level)
                continue;
            AS_PegLevelObj* pegLevel = dynamic_cast<AS_PegLevelObj*>(level);
            bool asked = false;
            if (pegLevel) {
                const int start = pegLevel->GetStartFrame();
                const int duration = pegLevel->GetPegDuration();
                // Both ends count: a peg starting at 5 with a duration of 10 covers frames 5 to
                // 14.
                if (start <= current && current <= start + duration - 1 && dialog) {
                    dialog->setFirstFrame(start);
                    dialog->SetFrame(current + 1);
                    asked = true;
                }
            } else {
                const AS_COVisIdx column = order->GetVisIdxFromLevelId(AS_COVisIdx::kAllGroup, level->GetLevelId());
                AS_CellIterator cell = DC_SelectCell(m_target, target, column);
                if (cell.GetNamedCellLevel() && !level->IsEmpty(target, target) && dialog) {
                    dialog->setFirstFrame(target);
                    dialog->SetFrame(target + 1);
                    asked = true;
                }
            }
            if (asked) {
                // A cancelled dialog extends nothing.
                if (dialog->Exec() != 1)
                    return NothingChanged();
                // The dialog counts frames from 1 and target from 0, so frame 9 is offered as 10
                // and an answer of 15 becomes 14.
                target = dialog->GetFrame() - 1;
            }
        }
        for (const AS_COVisIdx& index : m_levels) {
            AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(index);
            if (!level)
                continue;
            if (!dynamic_cast<AS_PegLevelObj*>(level)) {
                if (UT_Command* done = ExtendExposure(*level, target))
                    reverse->m_recorded.emplace_back(done);
            }
            // Not an else branch: a level that is no AS_PegLevelObj but still has a peg interface
            // gets both extensions.
            if (level->AsPegLevel()) {
                if (UT_Command* done = ExtendPeg(*level, target))
                    reverse->m_recorded.emplace_back(done);
            }
        }
    }
    // One notice spans the first to the last listed column. It is sent after a replay too, and
    // even when no level changed.
    if (!m_levels.empty() && m_animationSet) {
        AS_CellIterator notice(m_target);
        notice.SetSelection(global.GetCurrentFrame(), m_levels.front(), notice.GetBottomFrame(), m_levels.back());
        m_animationSet->GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, notice);
    }
    // A reverse with nothing recorded must not be returned: executed, it would count as a first
    // run and open the dialog.
    if (reverse->m_recorded.empty())
        return NothingChanged();
    return reverse.release();
}
