/*
 * Reorders the level tree by node index and undoes this with a stored copy of the tree instead of
 * reversing the moves one by one. DC_SwitchLevelCommand::Execute first makes a
 * DC_ReSwitchLevelCommand, whose constructor writes the composition order into a memory file.
 * Running that one stores the present tree in a further command of the same class before it reads
 * its own back, so redo works the same way as undo.
 */
#include "DC_SwitchLevelCommand.h"

#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"
#include "CPersistentStore.h"

DC_SwitchLevelCommand::DC_SwitchLevelCommand(CAnimationSetObj* set, bool notify, AS_CellIterator& iterator,
    std::vector<DopeSheetLevelId>& levels, int source, int target, AS_DopeSheetObserverInterface* sender,
    const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_sender(sender)
    , m_levels(levels)
    , m_source(source)
    , m_target(target)
    , m_iterator(iterator)
{ }

UT_Command* DC_SwitchLevelCommand::Execute()
{
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    if (!order || m_levels.empty())
        return NothingChanged();
    auto reverse = std::make_unique<DC_ReSwitchLevelCommand>(m_animationSet, m_notify, m_iterator, GetSceneId());
    const bool down = m_target > m_source;
    // The ids themselves are not read: their number gives the rounds, and each round moves the
    // node now at m_source.
    for (size_t round = m_levels.size(); round > 0; --round) {
        if (down) {
            order->ReorderLevel(m_source, m_target, false);
            // With single nodes, source 2 and target 5, taking out node 2 shifts the target node
            // to 4, so the next round aims there.
            --m_target;
        } else {
            order->ReorderLevel(m_source, m_target, true);
        }
    }
    if (m_notify)
        Notices().NotifyCompositionOrder(
            m_sender, AS_DopeSheetUpdateData::kCompositionOrderChanged, m_iterator.GetDopeSheet());
    return reverse.release();
}

void DC_SwitchLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}

DC_ReSwitchLevelCommand::DC_ReSwitchLevelCommand(
    CAnimationSetObj* set, bool notify, AS_CellIterator iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_iterator(iterator)
    , m_snapshot(std::make_unique<DB_MemFile>())
{
    // Without a composition order the snapshot stays empty, which Execute takes as nothing to put
    // back.
    if (const AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder()) {
        CPersistentStore store(m_snapshot.get(), true);
        order->Store(store);
    }
    m_snapshot->Reset();
}

UT_Command* DC_ReSwitchLevelCommand::Execute()
{
    AS_SPCompositionOrder* order = m_iterator.GetCompositionOrder();
    if (!order || m_snapshot->GetLength() == 0)
        return NothingChanged();
    auto reverse = std::make_unique<DC_ReSwitchLevelCommand>(m_animationSet, m_notify, m_iterator, GetSceneId());
    {
        // The inner block ends the store before the file it works on is reset.
        CPersistentStore store(m_snapshot.get(), true);
        order->Update(store);
    }
    m_snapshot->Reset();
    if (m_notify)
        Notices().NotifyCompositionOrder(
            nullptr, AS_DopeSheetUpdateData::kCompositionOrderChanged, m_iterator.GetDopeSheet());
    return reverse.release();
}

uint32_t DC_ReSwitchLevelCommand::GetSize()
{
    return m_snapshot->GetLength() + 96;
}

void DC_ReSwitchLevelCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_iterator);
}
