/*
 * Connects the lower libraries to the open project by handing them function pointers and one
 * access object. The scene and folder providers look up the current animation set afresh at each
 * call, so nothing has to be installed again when another project opens. The answers fall back to
 * a default id, an empty path, false or -1 when there is no set or scene to ask.
 */
#include "AS_SceneModelHooks.h"

#include "AS_DopeSheetLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDatabaseManager.h"
#include "CDopeSheetObj.h"
#include "DB_CurrentScene.h"
#include "DD_PersistentClasses.h"
#include "PR_SceneModelAccess.h"
#include "SPO_Settings.h"

namespace {

// Checks the set and then its scene; if either is null, the caller gets a default-built id.
AS_DopeSheetId CurrentSceneOfCurrentSet()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetId() : AS_DopeSheetId();
}

// Bitmap records read from streams take project files only below the open
// project's folder.
PL_FileSpec RootOfCurrentSet()
{
    const CAnimationSetObj* set = CAnimationSetObj::s_pAS;
    return set ? set->GetRootDirectory() : PL_FileSpec();
}

// Returns false and leaves start and end as they were when there is no set, scene or tree.
bool CurrentSceneFrameRange(CAnimationSetObj* set, int32_t& start, int32_t& end)
{
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    if (!order)
        return false;
    int first = -1;
    int last = -1;
    order->GetFrameRange(first, last);
    start = first;
    end = last;
    return true;
}

// What the column settings know of levels and scenes.
class ColumnSettingsAccess final : public PR_SceneModelAccess
{
public:
    int32_t LevelId(const AS_DopeSheetLevelObj& level) const override { return level.GetLevelId(); }
    PR_LevelKind LevelKind(const AS_DopeSheetLevelObj& level) const override
    {
        // There is no default label: a level type without a case here drops out of the switch and
        // is reported as kOther.
        switch (level.GetLevelType()) {
        case kVectorDrawingLevel:
            return PR_LevelKind::kVectorDrawing;
        case kBitmapDrawingLevel:
            return PR_LevelKind::kBitmapDrawing;
        case kSoundLevel:
            return PR_LevelKind::kSound;
        case kPegLevel:
            return PR_LevelKind::kPeg;
        case kCameraLevel:
            return PR_LevelKind::kCamera;
        case kMediaLinkLevel:
            return PR_LevelKind::kMediaLink;
        case kEffectLevel:
            return PR_LevelKind::kEffect;
        case kParamGroupLevel:
            return PR_LevelKind::kParamGroup;
        }
        return PR_LevelKind::kOther;
    }
    int32_t CurrentSceneId(const CAnimationSetObj& set) const override
    {
        const CDopeSheetObj* scene = set.GetCurrentDopeSheet();
        // -1 stands for no current scene.
        return scene ? int32_t(scene->GetId()) : -1;
    }
    bool LevelExists(const CAnimationSetObj& set, int32_t sceneId, int32_t levelId) const override
    {
        // A scene id the set does not know gives false, the same as a missing level.
        const CDopeSheetObj* scene = set.GetDopeSheet(sceneId);
        return scene && scene->IsLevelIdExist(levelId);
    }
};

} // namespace

void AS_InstallSceneModelHooks()
{
    // Static because its address is handed to Install at the end: a plain local would be gone when
    // this function returns.
    static ColumnSettingsAccess columnSettingsAccess;
    DB_SetCurrentSceneProvider(&CurrentSceneOfCurrentSet);
    CDatabaseManager::SetProjectRootProvider(&RootOfCurrentSet);
    AS_InstallColorModelLink();
    DD_InstallPersistentClasses();
    SPO_Settings::SetSceneFrameRangeProvider(&CurrentSceneFrameRange);
    PR_SceneModelAccess::Install(&columnSettingsAccess);
}
