/*
 * Creates levels through DC_CreateLevel, then moves them into place beside the reference level and
 * reports them. Execute of either class ends in ExecuteCmd, which calls the virtual
 * GetReverseCommand, so the reparenting class gets its longer undo from the same path. The order
 * inside matters: reference id, creation, reverse, tree changes, then the current cell and the
 * notice.
 */
#include "DC_CreateLevelCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DC_CreateLevel.h"
#include "DC_RemoveLevelCommand.h"
#include "DC_SwitchLevelCommand.h"
#include "UT_ComplexCommand.h"

#include <memory>

namespace {

// Puts the global current cell on frame 0 of the level's column in the
// group, when the level shows there.
void MoveGlobalCellTo(CDopeSheetObj* scene, AS_COVisIdx::eVisGroup group, DopeSheetLevelId id)
{
    AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // The global cell may be on another scene; its selection is then left alone.
    if (global.GetDopeSheet() != scene || !order)
        return;
    const AS_COVisIdx column = order->GetVisIdxFromLevelId(group, id);
    if (column.GetIndex() < 0)
        return;
    global.SetSelection(0, column, 0, column);
    global.SetCurrentPos(0, column);
}

} // namespace

DC_CreateLevelCommand::DC_CreateLevelCommand(CAnimationSetObj* set, bool notify, unsigned count, const UT_String& name,
    const AS_DopeSheetLevelType& kind, const AS_COVisIdx& reference, int range, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_count(count)
    , m_name(name)
    , m_kind(kind)
    , m_reference(reference)
    , m_range(range)
{ }

UT_Command* DC_CreateLevelCommand::Execute()
{
    return ExecuteCmd(false);
}

UT_Command* DC_CreateLevelCommand::GetReverseCommand(const std::vector<DopeSheetLevelId>& levels)
{
    if (!m_animationSet)
        return nullptr;
    return new DC_RemoveLevelCommand(m_animationSet, m_notify, GetSceneId(), levels);
}

UT_Command* DC_CreateLevelCommand::ExecuteCmd(bool reparent)
{
    DC_WaitCursor wait;
    CDopeSheetObj* scene = GetScene();
    if (!scene || !scene->GetSPCompositionOrder())
        return NothingChanged();
    AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
    // Taken as an id now, since adding and moving levels can shift the column that m_reference
    // names.
    const DopeSheetLevelId referenceId = order->GetVisibleLevelId(m_reference);

    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commonIds;
    // Also ends here for m_count 0, for which DC_CreateLevel returns null, so ids holds at least
    // one entry from here on.
    if (!DC_CreateLevel(scene, m_count, m_name, m_kind, m_range, ids, commonIds))
        return NothingChanged();
    // Built while the reference still has its old parent, before any ChangeParent below.
    std::unique_ptr<UT_Command> reverse(GetReverseCommand(ids));

    const AS_COVisIdx::eVisGroup group = m_reference.GetGroup();
    if (m_kind == kSoundLevel) {
        MoveGlobalCellTo(scene, group, ids.front());
    } else if (referenceId != DopeSheetLevelId()) {
        const int parent = order->GetParentIdx(referenceId);
        // When the reference has no parent, the new levels are not reparented either.
        if (parent != -1) {
            for (DopeSheetLevelId id : ids)
                order->ChangeParent(order->GetIdxFromLevelId(id), order->GetParentIdx(referenceId));
        }
        for (DopeSheetLevelId id : ids) {
            const AS_COVisIdx position = order->GetVisIdxFromLevelId(group, id);
            // The reference column is looked up again for each level because the previous move may
            // have shifted it; new levels A and B before R end up as A, B, R.
            if (position.GetIndex() >= 0)
                order->ReorderVisibleLevel(position, order->GetVisIdxFromLevelId(group, referenceId), true);
        }
    }
    // Runs after the new level took the reference's parent, so P over R becomes P over the new
    // level over R.
    if (reparent && m_count == 1 && referenceId != DopeSheetLevelId())
        order->ChangeParent(order->GetIdxFromLevelId(referenceId), order->GetIdxFromLevelId(ids.front()));

    if (m_notify) {
        MoveGlobalCellTo(scene, group, ids.front());
        Notices().NotifyLevelList(nullptr, AS_DopeSheetUpdateData::kLevelCreated, scene, ids, commonIds);
    }
    return reverse.release();
}

DC_CreateLevelReparentCommand::DC_CreateLevelReparentCommand(CAnimationSetObj* set, bool notify, const UT_String& name,
    const AS_DopeSheetLevelType& kind, const AS_COVisIdx& reference, int range, const AS_CellIterator& iterator,
    const AS_DopeSheetId& scene)
    : DC_CreateLevelCommand(set, notify, 1, name, kind, reference, range, scene)
    , m_iterator(iterator)
{ }

UT_Command* DC_CreateLevelReparentCommand::Execute()
{
    return ExecuteCmd(true);
}

UT_Command* DC_CreateLevelReparentCommand::GetReverseCommand(const std::vector<DopeSheetLevelId>& levels)
{
    auto group = std::make_unique<UT_ComplexCommand>();
    // Children run last to first, so the tree is restored while the new level still exists, and
    // only then is that level removed.
    group->AddCommand(DC_CreateLevelCommand::GetReverseCommand(levels));
    InitCellIterator(m_iterator);
    group->AddCommand(new DC_ReSwitchLevelCommand(m_animationSet, m_notify, m_iterator, GetSceneId()));
    return group.release();
}
