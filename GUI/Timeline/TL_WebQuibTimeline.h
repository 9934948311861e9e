#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "SPO_SettingsMgr.h"
#include "TL_Timeline.h"
#include "TL_WebQuibLayerList.h"

#include <QObject>

class CAnimationSetObj;
class MMX_FrameTrackDataIterator;
class MMX_SoundPlayer;
class SP_ScenePlanningToolManager;

// The timeline bound to the project: it follows the scene's notices, the
// user's cursor and the playback range, moves the current frame of the
// whole program, and plays the scene's sound with the animation or while
// the current frame is dragged.
class TL_WebQuibTimeline : public QObject,
                           public TL_Timeline,
                           public AS_CellIteratorObserverInterface,
                           public AS_DopeSheetObserverInterface,
                           public SPO_SettingsObserverInterface
{
    Q_OBJECT

public:
    explicit TL_WebQuibTimeline(TL_SplitterWindowImplementation* implementation);
    ~TL_WebQuibTimeline() override;

    // Binds the timeline to its data; all none unbinds it.
    void ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* iterator, SPO_SettingsMgr* settings);
    CAnimationSetObj* GetAnimationSet() const { return m_boundSet; }
    TL_WebQuibLayerList* GetInternalLayerList() { return &m_layers; }
    TL_WebQuibLayerList* GetLayerList() { return &m_layers; }
    void SetSPToolManager(SP_ScenePlanningToolManager* manager);

    void SetPlaybackStartFrame(int frame, bool notify) override;
    void SetPlaybackEndFrame(int frame, bool notify) override;
    void SetPlaybackFreeRange(bool free, bool notify) override;
    void AdjustPlaybackRange(bool notify) override;
    void SetCurrentFrame(int frame, bool notify) override;
    void StartDragCurrentFrame() override;
    void StopDragCurrentFrame() override;
    void FrameChange();

    void OnSoundPlayback() { m_soundPlayback = !m_soundPlayback; }
    void OnSoundScrubbing() { m_soundScrubbing = !m_soundScrubbing; }
    bool GetSoundPlayback() const { return m_soundPlayback; }
    bool GetSoundScrubbing() const { return m_soundScrubbing; }
    void OnPlayForward();
    void OnStopPlayback();
    bool IsPlaying() const { return m_playing; }
    void UpdateScrubPlayer();
    void InvalidateScrubPlayer(bool rebuild);
    int GetFrameRate() const;
    bool HasScrubPlayer() const { return m_scrubPlayer != nullptr; }
    bool HasPlaybackPlayer() const { return m_playbackPlayer != nullptr; }
    bool IsPlaybackPending() const { return m_playbackPending; }

    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateSPSettings(const SPO_SettingsUpdateData& data) override;
    // The current scene changed, or whether a scene or a template is shown.
    void OnSceneModeSwitch();

Q_SIGNALS:
    void PlaybackChanged(bool playing);

private:
    // The scene's sound from the cursor's visible levels; false when there
    // is none or it could not be built.
    bool CollectSound(AS_SoundCol& sounds) const;
    void Unbind();

    TL_WebQuibLayerList m_layers;
    AS_CellIteratorObservable* m_iterator = nullptr;
    SPO_SettingsMgr* m_settings = nullptr;
    bool m_soundPlayback = false;
    bool m_soundScrubbing = true;
    bool m_playbackPending = false;
    bool m_draggingCurrentFrame = false;
    MMX_SoundPlayer* m_playbackPlayer = nullptr;
    MMX_SoundPlayer* m_scrubPlayer = nullptr;
    MMX_FrameTrackDataIterator* m_frameIterator = nullptr;
    CAnimationSetObj* m_boundSet = nullptr;
    bool m_playing = false;
};
