#include "AS_VectorGraphicLevelObj.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<AS_VectorGraphicLevelObj>::s_id = DB_ClassId::AS_VectorGraphicLevelObj;
static CPersistentType<AS_VectorGraphicLevelObj> s_vectorLevelType(DB_ClassName::AS_VectorGraphicLevelObj);

AS_VectorGraphicLevelObj* AS_VectorGraphicLevelObj::BuildLevel(const UT_String& name, const DopeSheetLevelId& id)
{
    auto* level = new AS_VectorGraphicLevelObj;
    level->SetLevelId(id);
    level->m_name = name;
    return level;
}

void AS_VectorGraphicLevelObj::Load(CPersistentStore& store)
{
    AS_PlaceholderLevel::Load(store);
    store >> m_name >> m_elementType;
}

void AS_VectorGraphicLevelObj::Store(CPersistentStore& store) const
{
    AS_PlaceholderLevel::Store(store);
    store << m_name << m_elementType;
}
