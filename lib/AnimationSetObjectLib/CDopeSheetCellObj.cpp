/*
 * Load has to read the two fields in the order Store writes them.
 */
#include "CDopeSheetCellObj.h"

#include "CPersistentStore.h"

void CDopeSheetCellObj::Load(CPersistentStore& store)
{
    store >> m_drawingId >> m_annotation;
}

void CDopeSheetCellObj::Store(CPersistentStore& store) const
{
    store << m_drawingId << m_annotation;
}
