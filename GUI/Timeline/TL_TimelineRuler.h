#pragma once

#include "TL_CurrentFrameSelector.h"
#include "TL_Listener.h"
#include "TL_RangeBar.h"
#include "TL_Ruler.h"

class TL_TimelineMapper;

// The ruler above the tracks: frame ticks, the playback range and the
// current-frame handle drawn over one another. It knows frames, its
// children know cells; it passes every child notice on with its code
// (2 current frame, 9898 and 9899 handle drag, 0 playback range).
class TL_TimelineRuler : public TL_GenericVisualControl, public TL_Listener
{
public:
    static constexpr int kHeight = 23;

    explicit TL_TimelineRuler(TL_VisualControl* parent = nullptr);

    void SetBasicWindow(TL_BasicWindow* window) override;
    int GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int frame, bool redraw);
    int GetStartFrameRange() const { return m_startFrame; }
    void SetStartFrameRange(int frame);
    int GetEndFrameRange() const { return m_endFrame; }
    void SetEndFrameRange(int frame);
    bool IsPlaybackRangeFree() const { return !m_rangeBar.IsLocked(); }
    void SetPlaybackRangeFree(bool free);
    int GetLastFrame() const { return m_lastFrame; }
    void SetLastFrame(int frame);
    // Not owned; frames map to cells one to one without one.
    void SetMapper(TL_TimelineMapper* mapper);
    int GetCellWidth() const { return m_ruler.GetCellWidth(); }
    // The ruler becomes width x cells shown wide; the handles keep their
    // frames at the new scale.
    void SetCellWidth(int width);
    int GetNumberOfCellsShown() const { return m_cellsShown; }
    int GetMinimalWidth() const;

    TL_CurrentFrameSelector& GetCurrentFrameSelector() { return m_handle; }
    TL_RangeBar& GetRangeBar() { return m_rangeBar; }

    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int code) override;

private:
    int CellOf(int frame) const;
    int FrameOf(int cell) const;

    TL_Ruler m_ruler;
    TL_RangeBar m_rangeBar;
    TL_CurrentFrameSelector m_handle;
    int m_cellsShown = 100;
    int m_currentFrame = 0;
    int m_startFrame = 0;
    int m_endFrame = 0;
    int m_lastFrame = 0;
};
