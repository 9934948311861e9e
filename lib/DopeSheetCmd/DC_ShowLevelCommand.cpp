/*
 * Flips the visibility of the listed levels in the global cell iterator's composition order, then
 * moves the global selection to one cell of a column near the change. Execute keeps a fixed order:
 * it leaves out levels that need no switch, builds the reverse from the rest, notes a column
 * before hiding or after showing, and sends the notice once the cell is set. The iterator given to
 * the constructor serves the reverse and the search for the neighbouring column.
 */
#include "DC_ShowLevelCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"

#include <algorithm>

DC_ShowLevelCommand::DC_ShowLevelCommand(CAnimationSetObj* set, bool notify,
    const std::vector<DopeSheetLevelId>& levels, bool show, AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_levels(levels)
    , m_show(show)
{ }

UT_Command* DC_ShowLevelCommand::Execute()
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_SPCompositionOrder* order = global.GetCompositionOrder();
    if (!order)
        return NothingChanged();
    // The reverse switches back only the columns this run switches: a
    // column that already had the asked visibility keeps it on undo.
    std::vector<DopeSheetLevelId> switched;
    for (DopeSheetLevelId id : m_levels) {
        const int node = order->GetIdxFromLevelId(id);
        if (node >= 0 && order->IsLevelVisible(node) != m_show)
            switched.push_back(id);
    }
    if (switched.empty())
        return NothingChanged();
    auto reverse
        = std::make_unique<DC_ShowLevelCommand>(m_animationSet, m_notify, switched, !m_show, m_iterator, GetSceneId());

    constexpr auto kColumns = AS_COVisIdx::kColumnGroup;
    AS_COVisIdx target(kColumns, -1);
    // A hidden level has no column to ask for, so the position is noted before the switch: one to
    // the left of the first listed level, but at least 0. Column 3 gives 2 and column 0 gives 0.
    if (!m_show && !m_levels.empty()) {
        const int32_t first = order->GetVisIdxFromLevelId(kColumns, m_levels.front()).GetIndex();
        target.SetIndex(std::max(first - 1, 0));
    }
    for (DopeSheetLevelId id : m_levels) {
        const int node = order->GetIdxFromLevelId(id);
        if (node >= 0)
            order->SetLevelVisible(node, m_show);
    }
    // A level to be shown gets its column with the switch, so the index is looked up afterwards.
    if (m_show && !m_levels.empty())
        target = order->GetVisIdxFromLevelId(kColumns, m_levels.front());

    // The current cell changes column, never frame: the user stays on the
    // panel they were working on.
    const int frame = std::max(global.GetCurrentFrame(), 0);
    AS_COVisIdx cell(kColumns, 0);
    if (order->GetVisibleSize(kColumns) != 1) {
        if (m_show) {
            cell = target;
        } else {
            // The step runs on a copy, so m_iterator stays where it was; without a previous level
            // the cell stays on column 0.
            AS_CellIterator step(m_iterator);
            step.InitializeOnlyCompOrder(global.GetDopeSheet(), order);
            step.SetCurrentPos(frame, target);
            if (step.PreviousLevelUnbounded())
                cell = step.GetCurrentVisIdx();
        }
    }
    global.SetSelection(frame, cell, frame, cell);
    global.SetCurrentPos(frame, cell);
    Notices().NotifyCompositionOrder(nullptr, AS_DopeSheetUpdateData::kCompositionOrderChanged, global.GetDopeSheet());
    return reverse.release();
}
