/*
 * Builds level objects by kind, gives them free names and ids, and adds them to a scene, or takes
 * them all out again when one round fails. DC_CreateLevel relies on BuildLevel for the object and
 * on DC_NewLevelId for the id, which cloning uses too. New ids are collected in lists owned by the
 * caller that may already hold entries, so the rollback works from the lists' starting sizes.
 */
#include "DC_CreateLevel.h"

#include "AS_BitmapLevelObj.h"
#include "AS_CameraLevelObj.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CDopeSheetObj.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <algorithm>

namespace {

// Only pegs and cameras use range. Null means the kind has no builder here.
AS_DopeSheetLevelObj* BuildLevel(
    CDopeSheetObj& scene, const UT_String& name, DopeSheetLevelId id, AS_DopeSheetLevelType kind, int range)
{
    switch (kind) {
    case kVectorDrawingLevel:
        return AS_VectorGraphicLevelObj::BuildLevel(name, id);
    case kBitmapDrawingLevel:
        return AS_BitmapLevelObj::BuildLevel(name, id);
    case kSoundLevel:
        return AS_SoundLevel::BuildLevel(name, id);
    case kPegLevel:
        return AS_PegLevelObj::BuildPeg(name, id, range);
    case kCameraLevel: {
        // A new camera takes its size from the scene's default camera, or 0 by 0 when there is
        // none.
        const AS_CameraLevelObj* camera = scene.GetDefaultCamera();
        const int width = camera ? static_cast<int>(camera->GetWidth()) : 0;
        const int height = camera ? static_cast<int>(camera->GetHeight()) : 0;
        return AS_CameraLevelObj::BuildCamera(name, id, range, width, height);
    }
    case kMediaLinkLevel:
        return AS_MediaLinkLevelObj::BuildLevel(name, id);
    default:
        return nullptr;
    }
}

} // namespace

AS_DopeSheetLevelObj* DC_CreateLevel(CDopeSheetObj* scene, unsigned count, const UT_String& name,
    const AS_DopeSheetLevelType& kind, int range, std::vector<DopeSheetLevelId>& levelIds,
    std::vector<AS_CommonLevelId>& commonIds)
{
    if (!scene)
        return nullptr;
    const size_t firstNew = levelIds.size();
    const size_t firstNewCommon = commonIds.size();
    levelIds.reserve(firstNew + count);
    commonIds.reserve(firstNewCommon + count);
    // A failing round takes the earlier rounds' levels away again: they
    // would otherwise stay in the scene with nothing to undo them.
    auto fail = [&]() -> AS_DopeSheetLevelObj* {
        // Only entries from firstNew on belong to this call: with 2 ids on entry and a failure in
        // the third round, indexes 3 and 2 are deleted and the list shrinks back to 2.
        for (size_t i = levelIds.size(); i > firstNew; --i)
            scene->DeleteLevel(levelIds[i - 1], true);
        levelIds.resize(firstNew);
        commonIds.resize(firstNewCommon);
        return nullptr;
    };

    AS_DopeSheetLevelObj* first = nullptr;
    for (unsigned round = 0; round < count; ++round) {
        const UT_String unique = scene->UniqLevelName(name);
        if (unique.empty()) {
            UT_ErrorMessage(UT_LoadString(UT_String("IDS_DC_CANT_CREATE_LEVEL_WITH_NAME"), "DC_Strings"));
            return fail();
        }
        AS_DopeSheetLevelObj* level = BuildLevel(*scene, unique, DC_NewLevelId(*scene), kind, range);
        if (!level)
            return fail();
        const DopeSheetLevelId id = level->GetLevelId();
        const AS_CommonLevelId common = level->GetCommonLevelId();
        if (!scene->AddLevel(level)) {
            // A refused level is not yet in levelIds, so fail would miss it; it has to be deleted
            // here.
            delete level;
            return fail();
        }
        if (!first)
            first = level;
        levelIds.push_back(id);
        commonIds.push_back(common);
        AS_SPCompositionOrder* order = scene->GetSPCompositionOrder();
        if (kind == kPegLevel && order) {
            const int node = order->GetIdxFromLevelId(id);
            if (node >= 0)
                order->SetSceneVisible(node, false);
        }
    }
    // Still null when count is 0, so callers see that as a failure too.
    return first;
}

DopeSheetLevelId DC_NewLevelId(CDopeSheetObj& scene)
{
    DopeSheetLevelId id = scene.GetNextLevelId();
    while (scene.IsLevelIdExist(id))
        id = scene.GetNextLevelId();
    return id;
}

bool DC_CloneLevel(CDopeSheetObj* scene, const DopeSheetLevelId& source, DopeSheetLevelId& cloneId, bool withContent)
{
    // A null scene gives the default id, which the next line reads as failure.
    cloneId = scene ? scene->CloneLevel(source, DC_NewLevelId(*scene), withContent) : DopeSheetLevelId();
    return cloneId != DopeSheetLevelId();
}

void DC_BuildCommonLevelIds(
    CDopeSheetObj& scene, std::vector<DopeSheetLevelId> levelIds, std::vector<AS_CommonLevelId>& commonIds)
{
    for (DopeSheetLevelId id : levelIds) {
        const AS_DopeSheetLevelObj* level = scene.GetLevelPtr(id);
        if (!level)
            continue;
        const AS_CommonLevelId common = level->GetCommonLevelId();
        // Ids already in the caller's list count as well: two levels sharing data add one entry,
        // or none if it is there.
        if (std::find(commonIds.begin(), commonIds.end(), common) == commonIds.end())
            commonIds.push_back(common);
    }
}
