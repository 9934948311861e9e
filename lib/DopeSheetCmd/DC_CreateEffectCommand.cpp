/*
 * Builds each round's effect level first, then a group level for every parameter of that effect,
 * hung under it in the composition order. The add and fail helpers share one id list, filled in
 * creation order, so a failed run can be unwound and a finished one can hand the whole list to the
 * removal command. Views hear of the new levels once, after the last round.
 */
#include "DC_CreateEffectCommand.h"

#include "AS_DopeSheetObservable.h"
#include "AS_EffectLevel.h"
#include "AS_ParamGroupLevel.h"
#include "AS_SPCompositionOrder.h"
#include "CDopeSheetObj.h"
#include "DC_CreateLevel.h"
#include "DC_RemoveLevelCommand.h"
#include "FX_Base.h"
#include "FX_Factory.h"
#include "UT_LoadString.h"
#include "UT_MessageHandler.h"

#include <memory>
#include <vector>

DC_CreateEffectCommand::DC_CreateEffectCommand(CAnimationSetObj* set, bool notify, const UT_String& name, int count,
    int effectType, AS_COVisIdx position, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_name(name)
    , m_effectType(effectType)
    , m_position(position)
    , m_count(count)
{ }

UT_Command* DC_CreateEffectCommand::Execute()
{
    CDopeSheetObj* scene = GetScene();
    if (!scene)
        return NothingChanged();
    std::vector<DopeSheetLevelId> ids;
    std::vector<AS_CommonLevelId> commonIds;
    // Levels of earlier rounds would otherwise stay with nothing to undo them.
    auto fail = [&]() {
        // Newest first, so parameter groups go before the effect level that holds them.
        for (auto it = ids.rbegin(); it != ids.rend(); ++it)
            scene->DeleteLevel(*it, true);
        return NothingChanged();
    };
    auto add = [&](AS_DopeSheetLevelObj* level) {
        ids.push_back(level->GetLevelId());
        commonIds.push_back(level->GetCommonLevelId());
        scene->AddLevel(level);
    };

    for (int round = 0; round < m_count; ++round) {
        const UT_String name = scene->UniqLevelName(m_name);
        if (name.empty()) {
            UT_ErrorMessage(UT_LoadString(UT_String("IDS_DC_CANT_CREATE_LEVEL_WITH_NAME"), "DC_Strings"));
            return fail();
        }
        // The name and the effect are checked before this round adds a level, so a failure here
        // leaves only earlier rounds to undo.
        FX_Base* effect = FX_Factory::GetInstance().BuildEffect(m_effectType);
        if (!effect)
            return fail();
        AS_EffectLevel* level = AS_EffectLevel::BuildLevel(name, DC_NewLevelId(*scene), effect);
        add(level);
        const DopeSheetLevelId effectId = level->GetLevelId();
        for (const UT_String& parameter : level->GetEffect()->GetParamList()) {
            AS_ParamGroupLevel* group = AS_ParamGroupLevel::BuildLevel(parameter, DC_NewLevelId(*scene));
            add(group);
            if (AS_SPCompositionOrder* order = scene->GetSPCompositionOrder()) {
                // The index can only be looked up once the level is added; if it is negative, the
                // group is not reparented.
                const int node = order->GetIdxFromLevelId(group->GetLevelId());
                if (node < 0)
                    continue;
                order->SetSceneVisible(node, true);
                order->ChangeParent(node, order->GetIdxFromLevelId(effectId));
            }
        }
    }
    if (m_notify)
        Notices().NotifyLevelList(nullptr, AS_DopeSheetUpdateData::kLevelCreated, scene, ids, commonIds);
    // One effect with three parameters gives four ids, so two rounds give eight to remove.
    return new DC_RemoveLevelCommand(m_animationSet, m_notify, GetSceneId(), ids);
}
