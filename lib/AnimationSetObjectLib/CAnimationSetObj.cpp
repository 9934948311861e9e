#include "CAnimationSetObj.h"

#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "CPersistentType.h"
#include "DB_ClassIds.h"
#include "DB_CurrentScene.h"
#include "UT_UndoRedoManager.h"

template <> const uint16_t CPersistentType<CAnimationSetObj>::s_id = DB_ClassId::CAnimationSetObj;
static CPersistentType<CAnimationSetObj> s_animationSetType(DB_ClassName::CAnimationSetObj);

CAnimationSetObj* CAnimationSetObj::s_pAS = nullptr;

namespace {

AS_DopeSheetId CurrentSceneOfCurrentSet()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId();
}

// The storage layer learns the current scene through its hook as soon as
// this library is loaded.
const bool s_providerInstalled = (DB_SetCurrentSceneProvider(&CurrentSceneOfCurrentSet), true);

// Bitmap records read from streams take project files only below the open
// project's folder.
PL_FileSpec RootOfCurrentSet()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? set->GetRootDirectory() : PL_FileSpec();
}
const bool s_rootProviderInstalled = (CDatabaseManager::SetProjectRootProvider(&RootOfCurrentSet), true);

} // namespace

CAnimationSetObj::CAnimationSetObj()
    : m_undoRedoManager(std::make_unique<UT_UndoRedoManager>())
{ }

CAnimationSetObj::~CAnimationSetObj()
{
    if (s_pAS == this)
        s_pAS = nullptr;
}

CDopeSheetObj* CAnimationSetObj::GetDopeSheet(const AS_DopeSheetId& id) const
{
    const auto it = m_dopeSheets.find(id);
    return it == m_dopeSheets.end() ? nullptr : it->second.get();
}

CDopeSheetObj* CAnimationSetObj::AddDopeSheet(const AS_DopeSheetId& id)
{
    auto& slot = m_dopeSheets[id];
    if (!slot)
        slot = std::make_unique<CDopeSheetObj>(id);
    return slot.get();
}

void CAnimationSetObj::Load(CPersistentStore& store)
{
    store >> m_name;
}

void CAnimationSetObj::Store(CPersistentStore& store) const
{
    store << m_name;
}
