#pragma once

#include "AS_DopeSheetId.h"

#include <cstdint>
#include <functional>

class CAnimationSetObj;

// The playback range of the scene-planning views. Unless the user chose a
// free range it is the frame range of the animation set's current scene,
// read on every call.
class SPO_Settings
{
public:
    // Gives the frame range of the set's current scene; false when there is
    // none. The scene model installs it: this library sits below it.
    using SceneFrameRange = std::function<bool(CAnimationSetObj* set, int32_t& start, int32_t& end)>;
    static void SetSceneFrameRangeProvider(SceneFrameRange provider);

    SPO_Settings(CAnimationSetObj* set, const AS_DopeSheetId& scene);
    virtual ~SPO_Settings();

    void SetPlaybackStartFrame(int32_t frame) { m_startFrame = frame; }
    void SetPlaybackEndFrame(int32_t frame) { m_endFrame = frame; }
    int32_t GetPlaybackStartFrame() const;
    int32_t GetPlaybackEndFrame() const;
    bool IsPlaybackFreeRange() const { return m_freeRange; }
    // Stores the flag and copies the scene's range into the stored frames,
    // so a free range starts out equal to the scene's.
    void SetPlaybackFreeRange(bool free);

private:
    // The current scene's range; (0, 0) without a scene or a provider.
    void SceneRange(int32_t& start, int32_t& end) const;

    CAnimationSetObj* m_set = nullptr;
    AS_DopeSheetId m_scene;
    int32_t m_startFrame = 0;
    int32_t m_endFrame = 0;
    bool m_freeRange = false;
};
