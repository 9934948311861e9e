#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetUpdateData.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <string_view>

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetLevelObj;
class AS_PegLevelBase;
class CAnimationSetObj;

// What the scene-planning update commands share: they keep no level, but
// look it up by id in the current scene each time they run.
namespace DC_SceneCommandUtils {

// The level of that id in the set's current scene, or null.
AS_DopeSheetLevelObj* FindLevel(const CAnimationSetObj* set, DopeSheetLevelId id);
AS_PegLevelBase* FindPeg(const CAnimationSetObj* set, DopeSheetLevelId id);
AS_BaseLevelElement* FindElement(const CAnimationSetObj* set, DopeSheetLevelId id);
AS_CameraLevelObj* FindCamera(const CAnimationSetObj* set, DopeSheetLevelId id);

// One scene-planning notice of the kind about the level, heard by every
// observer.
void SendNotice(CAnimationSetObj* set, AS_DopeSheetLevelObj* level, AS_DopeSheetUpdateData::enNotifKind kind);

// The undo label of a string id of the scene-planning commands' table; an
// empty id gives an empty label.
UT_String Label(std::string_view id);

// Whether no level of the current scene's level tree has the name, compared
// ignoring case.
bool ValidName(const CAnimationSetObj* set, const UT_String& name);

// Makes the scene current again, with the current-scene notice, unless it
// already is or the project no longer holds it.
void RestoreScene(CAnimationSetObj* set, const AS_DopeSheetId& scene);

// Values from panels and tools: numbers that are finite, frames and
// durations within what a curve may carry.
bool AllFinite(std::initializer_list<double> values);
inline constexpr int32_t kMaxFrame = 1048576;
// Curves re-time to 16-bit durations.
inline constexpr int32_t kMaxDuration = 32767;
inline bool IsFrame(int32_t frame)
{
    return frame >= -kMaxFrame && frame <= kMaxFrame;
}
inline bool IsDuration(int32_t duration)
{
    return duration >= 0 && duration <= kMaxDuration;
}

} // namespace DC_SceneCommandUtils
