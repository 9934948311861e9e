/*
 * Gives scene commands their lookups, checks, labels and notices. The Find functions build on
 * FindLevel and pass null along when the set, scene or level is absent, so callers test only the
 * final pointer. Lookups and notices both work on the current scene, which RestoreScene can switch
 * back to the one a command was made for.
 */
#include "DC_SceneCommandUtils.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_PegLevelBase.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "UT_LoadString.h"

#include <cmath>
#include <string>

namespace DC_SceneCommandUtils {

AS_DopeSheetLevelObj* FindLevel(const CAnimationSetObj* set, DopeSheetLevelId id)
{
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? scene->GetLevelPtr(id) : nullptr;
}

AS_PegLevelBase* FindPeg(const CAnimationSetObj* set, DopeSheetLevelId id)
{
    AS_DopeSheetLevelObj* level = FindLevel(set, id);
    AS_PegLevelBase* peg = level ? level->AsPegLevel() : nullptr;
    // A peg without its common level counts as not found, so callers may use GetCommonPegLevel()
    // without testing it.
    return peg && peg->GetCommonPegLevel() ? peg : nullptr;
}

AS_BaseLevelElement* FindElement(const CAnimationSetObj* set, DopeSheetLevelId id)
{
    AS_DopeSheetLevelObj* level = FindLevel(set, id);
    AS_BaseLevelElement* element = level ? level->AsLevelElement() : nullptr;
    return element && element->GetCommonPegLevel() ? element : nullptr;
}

AS_CameraLevelObj* FindCamera(const CAnimationSetObj* set, DopeSheetLevelId id)
{
    // The cast gives null both for a null level and for a level of another type.
    return dynamic_cast<AS_CameraLevelObj*>(FindLevel(set, id));
}

void SendNotice(CAnimationSetObj* set, AS_DopeSheetLevelObj* level, AS_DopeSheetUpdateData::enNotifKind kind)
{
    if (!set)
        return;
    AS_DopeSheetUpdateData data;
    data.m_dopeSheet = set->GetCurrentDopeSheet();
    data.m_category = AS_DopeSheetUpdateData::kScenePlanningCategory;
    data.m_kind = kind;
    data.m_level = level;
    set->GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
}

UT_String Label(std::string_view id)
{
    if (id.empty())
        return UT_String();
    static constexpr std::string_view kTable = "SceneCmd_Strings";
    std::string idAndTable;
    idAndTable.reserve(id.size() + kTable.size() + 2);
    idAndTable.append(id).push_back('\0');
    idAndTable.append(kTable).push_back('\0');
    // Id and table travel in one buffer, each ended by a zero: "IDS_SC_ADD_POINT" gives 16 + 1 +
    // 16 + 1 = 34 characters. The view carries the full length; a plain C string would end at the
    // first zero and lose the table.
    return UT_LoadString(std::string_view(idAndTable));
}

bool ValidName(const CAnimationSetObj* set, const UT_String& name)
{
    CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    AS_SPCompositionOrder* order = scene ? scene->GetSPCompositionOrder() : nullptr;
    // Without a level tree the name cannot be checked, so it is refused.
    if (!order)
        return false;
    for (int i = 0; i < order->GetSize(); ++i) {
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
        if (level && UT_CompareNoCase(level->GetLevelName(), name) == 0)
            return false;
    }
    return true;
}

void RestoreScene(CAnimationSetObj* set, const AS_DopeSheetId& id)
{
    if (!set)
        return;
    const CDopeSheetObj* current = set->GetCurrentDopeSheet();
    if (current && current->GetId() == id)
        return;
    CDopeSheetObj* scene = set->GetDopeSheet(id);
    // The scene is looked up before switching, so a deleted one leaves the current scene as it is.
    // The notice follows the switch, so that observers already find the new scene current.
    if (!scene)
        return;
    set->SetCurrentDopeSheet(id);
    set->GetDopeSheetNotifProxy().NotifyDopeSheet(nullptr, AS_DopeSheetUpdateData::kCurrentSceneChanged, scene);
}

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace DC_SceneCommandUtils
