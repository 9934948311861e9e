/*
 * Saves and restores the start offset as one plain value.
 */
#include "DD_DragOffset.h"

#include "CPersistentStore.h"

void DD_DragOffset::Load(CPersistentStore& store)
{
    store >> m_startOffset;
}

void DD_DragOffset::Store(CPersistentStore& store) const
{
    store << m_startOffset;
}
