#pragma once

#include "TL_WebQuibLayerList.h"

#include <QObject>

class AS_CellIteratorObservable;
class CAnimationSetObj;
class TL_TimelineCommandHandlerQT;

// The timeline of the current scene: its layers and its playback.
// TODO(Timeline): handing its layer list the scene's notices, sound
// playback and the scene-planning tools' settings.
class TL_WebQuibTimeline : public QObject
{
    Q_OBJECT

public:
    explicit TL_WebQuibTimeline(TL_TimelineCommandHandlerQT* handler);

    // Binds the timeline to its data; all none unbinds it.
    void ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* iterator);
    CAnimationSetObj* GetAnimationSet() const { return m_set; }
    // The current scene changed, or whether a scene or a template is shown.
    void OnSceneModeSwitch();
    TL_WebQuibLayerList* GetInternalLayerList() { return &m_layers; }
    TL_WebQuibLayerList* GetLayerList() { return &m_layers; }

    void OnPlayForward();
    void OnStopPlayback();
    bool IsPlaying() const { return m_playing; }

Q_SIGNALS:
    void PlaybackChanged(bool playing);

private:
    TL_TimelineCommandHandlerQT* m_handler;
    CAnimationSetObj* m_set = nullptr;
    AS_CellIteratorObservable* m_iterator = nullptr;
    TL_WebQuibLayerList m_layers;
    bool m_playing = false;
};
