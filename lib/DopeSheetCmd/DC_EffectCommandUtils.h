#pragma once

#include "AS_DopeSheetUpdateData.h"
#include "DC_ColorTransformFunctions.h"
#include "DopeSheetLevelId.h"
#include "FX_ColorTransform.h"

#include <cstdint>
#include <memory>

class AS_EffectLevel;
class CAnimationSetObj;
class CFunctionBase;
class SPO_SettingsMgr;

static_assert(std::tuple_size_v<DC_ColorTransformFunctions> == FX_ColorTransform::kChannelCount);

// What the effect commands share: they never keep a level, but look it up in
// the current scene each time they run or build their reverse.
namespace DC_EffectCommandUtils {

// The effect level of that id in the set's current scene; null when there is
// no set, no current scene or no effect level of that id.
AS_EffectLevel* FindEffectLevel(const CAnimationSetObj* set, DopeSheetLevelId id);
// The level's effect when it is a colour transform.
FX_ColorTransform* GetColorTransform(const AS_EffectLevel* level);

// Copies of the transform's eight functions with their keys.
DC_ColorTransformFunctions Snapshot(const FX_ColorTransform& transform);
// Hands the function to the transform's update operation of the channel. A
// function the transform does not take is deleted.
void HandFunction(FX_ColorTransform& transform, int channel, std::unique_ptr<CFunctionBase> function);
// Gives the transform copies of the functions; a null entry leaves its
// channel as it is.
void RestoreFunctions(FX_ColorTransform& transform, const DC_ColorTransformFunctions& functions);

// A frame given as a double, truncated; values beyond the 32-bit range are
// held at its ends, and a value that is no number gives 0.
int32_t TruncatedFrame(double frame);

// Sends a notice of the category and kind, with no scene and no sender,
// through the set's notice proxy.
void SendNotice(CAnimationSetObj* set, int32_t category, AS_DopeSheetUpdateData::enNotifKind kind,
    AS_DopeSheetLevelObj* level = nullptr);

// What adding or removing a key of a colour transform tells the
// scene-planning settings' observers.
inline constexpr int32_t kKeyFrameSettingsUpdate = 0;

// The notices of a key added to or removed from the level's colour
// transform: the settings' observers are told, then every view hears of the
// level through an effect notice.
void SendKeyFrameNotices(SPO_SettingsMgr* settings, CAnimationSetObj* set, AS_EffectLevel* level);

} // namespace DC_EffectCommandUtils
