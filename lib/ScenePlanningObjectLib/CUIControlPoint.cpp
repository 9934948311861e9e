/*
 * Saves and restores a handle as its position followed by its id; Load must keep the order Store
 * writes.
 */
#include "CUIControlPoint.h"

#include "CPersistentStore.h"
#include "SP_AnimationRevision.h"

CUIControlPoint::~CUIControlPoint() = default;

void CUIControlPoint::Load(CPersistentStore& store)
{
    SP_AnimationRevision::Raise();
    m_point.Load(store);
    store >> m_id;
}

void CUIControlPoint::Store(CPersistentStore& store) const
{
    m_point.Store(store);
    store << m_id;
}
