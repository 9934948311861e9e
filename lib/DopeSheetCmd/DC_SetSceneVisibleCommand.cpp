/*
 * Sets the scene visibility of one node in the composition order and returns a command holding the
 * earlier value. The node is known only by its position, so a run affects whichever level sits
 * there at that moment. The observable is held by pointer and must outlive the command and its
 * reverses.
 */
#include "DC_SetSceneVisibleCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_SPCompositionOrder.h"

DC_SetSceneVisibleCommand::DC_SetSceneVisibleCommand(CAnimationSetObj* set, bool notify,
    AS_CellIteratorObservable& iterator, int treePosition, bool visible, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_position(treePosition)
    , m_visible(visible)
    , m_iterator(&iterator)
{ }

UT_Command* DC_SetSceneVisibleCommand::Execute()
{
    AS_SPCompositionOrder* order = m_iterator->GetCompositionOrder();
    // An unknown position is refused here: the tree indexes its nodes
    // without a bound check.
    if (!order || m_position < 0 || m_position >= order->GetSize())
        return NothingChanged();
    // The old visibility has to be read before the write below, or undo would set the new value
    // again.
    auto reverse = std::make_unique<DC_SetSceneVisibleCommand>(
        m_animationSet, m_notify, *m_iterator, m_position, order->IsSceneVisible(m_position), GetSceneId());
    order->SetSceneVisible(m_position, m_visible);
    if (m_notify)
        Notices().NotifyLevel(
            nullptr, AS_DopeSheetUpdateData::kLevelSceneVisibilityChanged, GetScene(), order->GetLevelPtr(m_position));
    return reverse.release();
}
