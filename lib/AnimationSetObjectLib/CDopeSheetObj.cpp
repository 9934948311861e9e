#include "CDopeSheetObj.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<CDopeSheetObj>::s_id = DB_ClassId::CDopeSheetObj;
static CPersistentType<CDopeSheetObj> s_dopeSheetType(DB_ClassName::CDopeSheetObj);

void CDopeSheetObj::Load(CPersistentStore& store)
{
    store >> m_id;
}

void CDopeSheetObj::Store(CPersistentStore& store) const
{
    store << m_id;
}

CPersistentStore& operator<<(CPersistentStore& store, const DopeSheetLevelId& id)
{
    return store << static_cast<int32_t>(id);
}

CPersistentStore& operator>>(CPersistentStore& store, DopeSheetLevelId& id)
{
    int32_t value = -1;
    store >> value;
    id = DopeSheetLevelId(value);
    return store;
}
