/*
 * Ties each command to its scene through a stored id, not a pointer: GetScene looks the scene up
 * again on every call, and InitCellIterator uses that lookup to re-aim iterators kept between
 * runs.
 */
#include "DC_Command.h"

#include "AS_CellIterator.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_WaitCursorInterface.h"
#include "RM_CursorManagerInterface.h"

DC_Command::DC_Command(CAnimationSetObj* set, bool notify, const AS_DopeSheetId& scene)
    : m_animationSet(set)
    , m_notify(notify)
    , m_context(scene)
{ }

void DC_Command::RestoreContext()
{
    m_context.Restore();
}

void DC_Command::InitCellIterator(AS_CellIterator& iterator) const
{
    CDopeSheetObj* scene = GetScene();
    iterator.InitializeOnlyCompOrder(scene, scene ? scene->GetSPCompositionOrder() : nullptr);
}

CDopeSheetObj* DC_Command::GetScene() const
{
    return m_animationSet ? m_animationSet->GetDopeSheet(m_context.GetSceneId()) : nullptr;
}

AS_DopeSheetObservable& DC_Command::Notices() const
{
    // Needs a project: unlike GetScene, there is no null check here.
    return m_animationSet->GetDopeSheetNotifProxy();
}

DC_WaitCursor::DC_WaitCursor()
{
    if (RM_CursorManagerInterface::m_instance)
        m_cursor = RM_CursorManagerInterface::m_instance->SetWaitCursor();
}

DC_WaitCursor::~DC_WaitCursor() = default;
