#pragma once

#include "OB_Observable.h"

#include <cstdint>
#include <memory>

class CAnimationSetObj;
class SPO_Settings;

// A notice about the scene-planning switches; the sender chooses the value.
using SPO_SettingsUpdateData = int32_t;

class SPO_SettingsObserverInterface
{
public:
    virtual ~SPO_SettingsObserverInterface() = default;
    virtual void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) = 0;
};

// The switches of the scene-planning views that are not part of the project
// (which pegs and helpers are drawn, effects, peg-only mode, playback
// range). One per animation set, never stored. Setting a switch sends no
// notice: the code that changes it calls UpdateAllObserver, naming itself.
class SPO_SettingsMgr : public OB_Observable<SPO_SettingsObserverInterface, SPO_SettingsUpdateData,
                            &SPO_SettingsObserverInterface::OnUpdateSPSettings>
{
public:
    explicit SPO_SettingsMgr(CAnimationSetObj* set);
    ~SPO_SettingsMgr() override;
    SPO_SettingsMgr(const SPO_SettingsMgr&) = delete;
    SPO_SettingsMgr& operator=(const SPO_SettingsMgr&) = delete;

    void SetDisplayAllPegs(bool on) { m_displayAllPegs = on; }
    bool DisplayAllPegs() const { return m_displayAllPegs; }
    void SetDisplayPegGhosts(bool on) { m_displayPegGhosts = on; }
    bool DisplayPegGhosts() const { return m_displayPegGhosts; }
    void SetDisplayPegTicks(bool on) { m_displayPegTicks = on; }
    bool DisplayPegTicks() const { return m_displayPegTicks; }
    void SetShowElementArms(bool on) { m_showElementArms = on; }
    bool ShowElementArms() const { return m_showElementArms; }
    void SetDisplayPivotPath(bool on) { m_displayPivotPath = on; }
    bool DisplayPivotPath() const { return m_displayPivotPath; }
    void SetDisableAllEffects(bool on) { m_disableAllEffects = on; }
    bool DisableAllEffects() const { return m_disableAllEffects; }
    void SetPegOnlyMode(bool on) { m_pegOnlyMode = on; }
    bool IsPegOnlyMode() const { return m_pegOnlyMode; }

    void SetPlaybackStartFrame(int32_t frame);
    void SetPlaybackEndFrame(int32_t frame);
    int32_t GetPlaybackStartFrame() const;
    int32_t GetPlaybackEndFrame() const;
    bool IsPlaybackFreeRange() const;
    void SetPlaybackFreeRange(bool free);

private:
    std::unique_ptr<SPO_Settings> m_settings;
    bool m_displayAllPegs = false;
    bool m_displayPegGhosts = false;
    bool m_displayPegTicks = true;
    bool m_showElementArms = false;
    bool m_displayPivotPath = false;
    bool m_disableAllEffects = false;
    bool m_pegOnlyMode = false;
};
