#pragma once

#include "TL_LayersView.h"
#include "TL_Listener.h"
#include "TL_SplitterWindow.h"
#include "TL_TracksView.h"

#include <functional>

class TL_LayerList;
class TL_SplitterWindowImplementation;

// The timeline's window: the layers pane, the tracks pane and an extra
// tracks pane side by side, kept in step (vertical scroll, current frame,
// playback range) over one layer list.
class TL_Timeline : public TL_SplitterWindow, public TL_Listener
{
public:
    // The codes the ruler sends while its current-frame handle is dragged.
    static constexpr int kStartDragCurrentFrame = 9898;
    static constexpr int kStopDragCurrentFrame = 9899;

    explicit TL_Timeline(TL_SplitterWindowImplementation* implementation);
    ~TL_Timeline() override;

    // The user level the layers pane is shown at (3); the application tells
    // the timeline its level through this query, 0 without one.
    static void SetPhaseQuery(std::function<int()> query);

    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_list; }
    TL_LayersView* GetLayersView() { return &m_layersView; }
    TL_TracksView* GetTracksView() { return &m_tracksView; }
    TL_TracksView* GetExtraTracksView() { return &m_extraView; }
    bool IsExtraTracksViewShown() const { return m_extraShown; }
    void Update();

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int code) override;
    virtual void SetPlaybackStartFrame(int frame, bool notify);
    virtual void SetPlaybackEndFrame(int frame, bool notify);
    virtual void SetPlaybackFreeRange(bool free, bool notify);
    virtual void AdjustPlaybackRange(bool notify) = 0;
    virtual void SetCurrentFrame(int frame, bool notify);
    virtual void StartDragCurrentFrame() { }
    virtual void StopDragCurrentFrame() { }

private:
    void SyncScroll(int y, TL_TracksView* exceptTracks, bool fromExtra);
    void UpdatePanes(bool layers);
    // Rules shared by both tracks panes once scroll and button agree.
    bool SyncRange(TL_TracksView& from);

    TL_LayersView m_layersView;
    TL_TracksView m_tracksView {false};
    TL_TracksView m_extraView {false};
    bool m_extraShown = false;
    TL_LayerList* m_list = nullptr;
};
