/*
 * Carries out select all and deselect on the global cell iterator and then tells its observers
 * that the selection changed. The commands work on that shared iterator and not on the timeline
 * pointer the handler holds.
 */
#include "TL_TimelineCommandHandlerQT.h"

#include "AS_COVisIdx.h"
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "GUT_CmdUI.h"

namespace {

void NotifySelection()
{
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(nullptr, data);
}

} // namespace

void TL_TimelineCommandHandlerQT::OnDelete() { }

bool TL_TimelineCommandHandlerQT::IsDeletePossible()
{
    return false;
}

void TL_TimelineCommandHandlerQT::OnSelectAll()
{
    AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
    AS_SPCompositionOrder* order = iterator.GetCompositionOrder();
    // With no composition order, or no visible level below, the old selection stays and no notice
    // goes out.
    if (!order)
        return;
    AS_COVisIdxCol levels;
    for (int i = 0; i < order->GetVisibleSize(AS_COVisIdx::kAllGroup); ++i)
        levels.push_back(AS_COVisIdx(AS_COVisIdx::kAllGroup, i));
    if (levels.empty())
        return;
    // Read before SetSelection and put back after it, so that selecting everything leaves the
    // current frame where it was. The notice comes last, when both are settled.
    const int frame = iterator.GetCurrentFrame();
    iterator.SetSelection(levels);
    iterator.SetCurrentFrame(frame);
    NotifySelection();
}

void TL_TimelineCommandHandlerQT::OnDeselectAll()
{
    AS_GlobalCellIteratorObservable().SetEmptySelection();
    NotifySelection();
}

void TL_TimelineCommandHandlerQT::OnUpdateDeselectAll(GUT_CmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->SetEnabled(!AS_GlobalCellIteratorObservable().IsEmptySelection());
}
