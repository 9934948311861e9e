#include "DC_RestoreTimingCommand.h"

#include "AS_DopeSheetObservable.h"
#include "AS_NamedCellLevelInterface.h"

#include <limits>

DC_RestoreTimingCommand::DC_RestoreTimingCommand(CAnimationSetObj* set, bool notify, bool oneFrame, int length,
    std::vector<int>& timing, int count, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_oneFrame(oneFrame)
    , m_length(length)
    , m_timing(timing)
    , m_count(count)
    , m_target(iterator)
{ }

UT_Command* DC_RestoreTimingCommand::Execute()
{
    AS_NamedCellLevelInterface* level = m_target.GetDopeSheet() ? m_target.GetNamedCellLevel() : nullptr;
    if (!level)
        return NothingChanged();
    const int top = m_target.GetTopFrame();
    // The lengths change from the top frame on, and a list replayed from
    // there may reach past the selection: keep every exposure from the top
    // to the level's end so that the reverse puts each one back. Replaying
    // an untouched exposure's own length changes nothing.
    const int bottom = m_oneFrame ? top : std::numeric_limits<int>::max();
    std::vector<int> saved;
    level->GetRangeTiming(top, bottom, saved);
    int first = -1;
    int last = -1;
    if (m_length >= 0) {
        level->SetTiming(unsigned(top), m_count, m_length, first, last);
    } else {
        int frame = top;
        bool firstCall = true;
        for (int length : m_timing) {
            int changedFirst = -1;
            int changedLast = -1;
            level->SetTiming(unsigned(frame), 1, length, changedFirst, changedLast);
            if (firstCall)
                first = changedFirst;
            firstCall = false;
            last = changedLast;
            frame += length;
        }
    }
    const int count = last - first;
    if (first != -1 && last != -1 && last != 0 && m_notify)
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
    return new DC_RestoreTimingCommand(m_animationSet, m_notify, false, -1, saved, count, m_target, GetSceneId());
}

void DC_RestoreTimingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
