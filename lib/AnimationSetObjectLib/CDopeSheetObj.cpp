#include "CDopeSheetObj.h"

#include "AS_DopeSheetLevelObj.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<CDopeSheetObj>::s_id = DB_ClassId::CDopeSheetObj;
static CPersistentType<CDopeSheetObj> s_dopeSheetType(DB_ClassName::CDopeSheetObj);

CDopeSheetObj::CDopeSheetObj() = default;

CDopeSheetObj::CDopeSheetObj(const AS_DopeSheetId& id)
    : m_id(id)
{ }

CDopeSheetObj::~CDopeSheetObj() = default;

bool CDopeSheetObj::AddLevel(AS_DopeSheetLevelObj* level)
{
    if (!level)
        return true;
    const int32_t id = level->GetLevelId();
    m_levels[id].reset(level);
    m_levelIds.insert(id);
    return true;
}

AS_DopeSheetLevelObj* CDopeSheetObj::GetLevelPtr(DopeSheetLevelId id) const
{
    const auto it = m_levels.find(id);
    return it == m_levels.end() ? nullptr : it->second.get();
}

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
