#include "AS_CameraLevelObj.h"

#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"

template <> const uint16_t CPersistentType<AS_CameraLevelObj>::s_id = DB_ClassId::AS_CameraLevelObj;
static CPersistentType<AS_CameraLevelObj> s_cameraType(DB_ClassName::AS_CameraLevelObj);

AS_CameraLevelObj* AS_CameraLevelObj::BuildCamera(
    const UT_String& name, const DopeSheetLevelId& id, int range, int width, int height)
{
    auto* camera = new AS_CameraLevelObj;
    camera->SetLevelId(id);
    camera->m_name = name;
    camera->m_range = range;
    camera->m_width = width;
    camera->m_height = height;
    return camera;
}

void AS_CameraLevelObj::Load(CPersistentStore& store)
{
    AS_PlaceholderLevel::Load(store);
    store >> m_name;
}

void AS_CameraLevelObj::Store(CPersistentStore& store) const
{
    AS_PlaceholderLevel::Store(store);
    store << m_name;
}
