/*
 * Reads and writes a selection as frame, index and group. Load checks the group's range before
 * touching the members, so refused data leaves the earlier selection intact.
 */
#include "CSelection.h"

#include "CPersistentStore.h"
#include "DB_Exception.h"

void CSelection::Load(CPersistentStore& store)
{
    int32_t frame = 0;
    int32_t index = 0;
    int32_t group = 0;
    store >> frame >> index >> group;
    if (group < AS_COVisIdx::kSceneGroup || group > AS_COVisIdx::kColumnGroup)
        throw DB_Exception(DB_LoadText("IDS_DB_UNEXPECTED_DATA"));
    m_frame = frame;
    m_visIdx = AS_COVisIdx(group, index);
}

void CSelection::Store(CPersistentStore& store) const
{
    store << m_frame << m_visIdx.GetIndex() << int32_t(m_visIdx.GetGroup());
}
