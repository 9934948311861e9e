#pragma once

#include "TL_BasicWindow.h"
#include "TL_ImageButton.h"
#include "TL_Listener.h"
#include "TL_Notifier.h"
#include "TL_PortionVisualControl.h"
#include "TL_ScrollVisualControl.h"
#include "TL_TimelineBar.h"
#include "TL_TimelineMapper.h"
#include "TL_TimelineRuler.h"
#include "TL_TracksControl.h"

#include <memory>

class TL_Bitmap;
class TL_LayerList;

// The timeline's right pane: the ruler with the current frame and the
// playback range on top, the tracks scrolled below it, both as wide and as
// far scrolled as each other. Tells its listeners code 1 when it starts
// painting, 0 after a change of the tracks, a scroll, the range or the
// current frame, and passes the ruler's own codes on.
class TL_TracksView : public TL_BasicWindow, public TL_Notifier, public TL_Listener
{
public:
    explicit TL_TracksView(bool withButton);
    ~TL_TracksView() override;

    void SetImplementation(TL_WindowImplementation* implementation) override;
    void SetLayerList(TL_LayerList* list);

    void SetYScrollPosition(int y, bool refresh);
    int GetYScrollPosition() const { return m_scroll.GetYScrollPosition(); }
    int GetStartFrameRange() const { return m_ruler.GetStartFrameRange(); }
    int GetEndFrameRange() const { return m_ruler.GetEndFrameRange(); }
    int GetCurrentFrame() const { return m_ruler.GetCurrentFrame(); }
    bool IsPlaybackRangeFree() const { return m_ruler.IsPlaybackRangeFree(); }
    void SetStartFrameRange(int frame, bool refresh);
    void SetEndFrameRange(int frame, bool refresh);
    void SetCurrentFrame(int frame, bool refresh);
    void SetPlaybackRangeFree(bool free, bool refresh);
    void PlaybackRangeFree();
    void PlaybackRangeAutomaticFit();
    bool IsAutomaticFitChecked() const { return !m_rangeFree; }

    // Number prompts; frames are shown counted from 1.
    void ChangeCurrentFrame();
    void ChangePlaybackStartFrame();
    void ChangePlaybackEndFrame();

    bool GetExtraTracksViewButtonState() const { return m_button && m_button->GetState(); }
    void UpdateCellWidth();
    bool UpdateControlsWidth();
    int GetMaximumControlsWidth() const;

    TL_TimelineRuler& GetRuler() { return m_ruler; }
    TL_TracksControl& GetTracks() { return m_tracks; }
    TL_ScrollVisualControl& GetScroll() { return m_scroll; }
    TL_PortionVisualControl& GetRulerStrip() { return m_strip; }
    TL_TimelineBar& GetFrameBar() { return m_bar; }
    TL_ImageButton* GetButton() const { return m_button.get(); }

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int code) override;

    void OnSizeChanged() override;
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& rectangle) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    void FillMenu(TL_Menu&, int, int) override { }
    void ExecuteMenuCommand(int command) override;
    void OnExternalDrop(uint32_t action) override;

private:
    int RulerHeight() const { return m_ruler.GetHeight(); }
    int MaxFrames() const;
    // The prompt of the three number commands; false when cancelled.
    bool AskFrame(const char* title, const char* prompt, int& frame);

    TL_TimelineMapper m_mapper;
    TL_TimelineRuler m_ruler;
    TL_PortionVisualControl m_strip;
    TL_TracksControl m_tracks {nullptr, 0};
    TL_ScrollVisualControl m_scroll;
    TL_TimelineBar m_bar;
    std::unique_ptr<TL_ImageButton> m_button;
    std::unique_ptr<TL_Bitmap> m_buttonBitmap;
    TL_LayerList* m_list = nullptr;
    bool m_rangeFree = false;
    int m_yScroll = 0;
};
