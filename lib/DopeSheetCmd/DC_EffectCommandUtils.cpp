/*
 * Helpers with which effect commands find their level, save and put back the functions of its
 * colour transform, convert frames and send notices. A command looks up the level, takes the
 * transform from it and keeps a Snapshot; RestoreFunctions later passes copies of that snapshot
 * through HandFunction. The lookups accept null and return null, so they can be chained and tested
 * once at the end.
 */
#include "DC_EffectCommandUtils.h"

#include "AS_EffectLevel.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CFunctionBase.h"
#include "CInterpolation.h"
#include "SPO_SettingsMgr.h"

#include <cmath>
#include <limits>

namespace DC_EffectCommandUtils {

AS_EffectLevel* FindEffectLevel(const CAnimationSetObj* set, DopeSheetLevelId id)
{
    const CDopeSheetObj* scene = set ? set->GetCurrentDopeSheet() : nullptr;
    return scene ? dynamic_cast<AS_EffectLevel*>(scene->GetLevelPtr(id)) : nullptr;
}

FX_ColorTransform* GetColorTransform(const AS_EffectLevel* level)
{
    return level ? dynamic_cast<FX_ColorTransform*>(level->GetEffect()) : nullptr;
}

DC_ColorTransformFunctions Snapshot(const FX_ColorTransform& transform)
{
    DC_ColorTransformFunctions functions;
    // A channel without a function leaves a null entry, which RestoreFunctions skips; a snapshot
    // therefore cannot clear a channel that has gained a function since.
    for (int c = 0; c < FX_ColorTransform::kChannelCount; ++c)
        if (const CFunctionBase* function = transform.GetFunction(static_cast<FX_ColorTransform::Channel>(c)))
            functions[c].reset(function->Duplicate(true));
    return functions;
}

void HandFunction(FX_ColorTransform& transform, int channel, std::unique_ptr<CFunctionBase> function)
{
    using Update = void (FX_ColorTransform::*)(CFunctionBase*);
    // Indexed by channel, so the order must match FX_ColorTransform::Channel: entries 0 to 3 are
    // the multipliers, 4 to 7 the addends. Channel 4, for example, calls UpdateRedAdditive.
    static constexpr Update kUpdates[FX_ColorTransform::kChannelCount] = {
        &FX_ColorTransform::UpdateRedMultiplicative,
        &FX_ColorTransform::UpdateGreenMultiplicative,
        &FX_ColorTransform::UpdateBlueMultiplicative,
        &FX_ColorTransform::UpdateAlphaMultiplicative,
        &FX_ColorTransform::UpdateRedAdditive,
        &FX_ColorTransform::UpdateGreenAdditive,
        &FX_ColorTransform::UpdateBlueAdditive,
        &FX_ColorTransform::UpdateAlphaAdditive,
    };
    if (!function || channel < 0 || channel >= FX_ColorTransform::kChannelCount)
        return;
    (transform.*kUpdates[channel])(function.get());
    // The transform ignores functions of another kind; those stay ours.
    if (transform.GetFunction(static_cast<FX_ColorTransform::Channel>(channel)) == function.get())
        function.release();
}

void RestoreFunctions(FX_ColorTransform& transform, const DC_ColorTransformFunctions& functions)
{
    // Copies are handed over, so the snapshot keeps its own functions and can be restored again.
    for (int c = 0; c < FX_ColorTransform::kChannelCount; ++c)
        if (functions[c])
            HandFunction(transform, c, std::unique_ptr<CFunctionBase>(functions[c]->Duplicate(true)));
}

int32_t TruncatedFrame(double frame)
{
    // A NaN fails both range tests below and would reach the cast, which is undefined for it and
    // for values out of range. Examples: 12.9 gives 12, -0.5 gives 0 and 3e9 gives 2147483647.
    if (std::isnan(frame))
        return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    if (frame <= lowest)
        return std::numeric_limits<int32_t>::min();
    if (frame >= highest)
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(frame);
}

void SendNotice(
    CAnimationSetObj* set, int32_t category, AS_DopeSheetUpdateData::enNotifKind kind, AS_DopeSheetLevelObj* level)
{
    if (!set)
        return;
    AS_DopeSheetUpdateData data;
    data.m_category = category;
    data.m_kind = kind;
    data.m_level = level;
    set->GetDopeSheetNotifProxy().UpdateAllObserver(nullptr, data);
}

void SendKeyFrameNotices(SPO_SettingsMgr* settings, CAnimationSetObj* set, AS_EffectLevel* level)
{
    // Without settings only the effect notice is sent.
    if (settings)
        settings->UpdateAllObserver(nullptr, kKeyFrameSettingsUpdate);
    SendNotice(
        set, AS_DopeSheetUpdateData::kEffectCategory, AS_DopeSheetUpdateData::kColorTransformPointChanged, level);
}

} // namespace DC_EffectCommandUtils
