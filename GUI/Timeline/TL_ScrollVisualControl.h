#pragma once

#include "TL_PortionVisualControl.h"
#include "TL_ScrollBar.h"

// A scrolled view of a larger control: a portion of it and a horizontal and
// a vertical scroll bar, kept in step both ways. The scroll bars of the Qt
// back end are hidden and 0 thick; the wheel and automatic scrolling move
// the content. Its listeners hear of every scroll the user made (so a pane
// can bring the other panes along), not of positions set by program.
class TL_ScrollVisualControl : public TL_ReferenceVisualControl
{
public:
    explicit TL_ScrollVisualControl(TL_VisualControl* parent = nullptr);
    ~TL_ScrollVisualControl() override;

    // Also gives each bar a scroll-bar implementation of the window.
    void SetBasicWindow(TL_BasicWindow* window) override;
    void SetSize(int width, int height) override;
    // Its own position only.
    void SetPosition(int x, int y) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnPauseMouseOperation(TL_VisualControl* capture) override;
    // The content scrolled: it becomes the portion's reference.
    void SetReference(TL_VisualControl* content) override;
    using TL_ReferenceVisualControl::OnNotified;
    void OnNotified(TL_Notifier* sender) override;

    // The bars' ranges become the content's size.
    void UpdateFromContentSize();
    // The portion follows the bar, which keeps the position in its range.
    void SetXScrollPosition(int position);
    void SetYScrollPosition(int position);
    int GetXScrollPosition() const { return m_horizontal.GetScrollPosition(); }
    int GetYScrollPosition() const { return m_vertical.GetScrollPosition(); }
    void SetXScrollIncrement(int increment) { m_horizontal.SetScrollIncrement(increment); }
    void SetYScrollIncrement(int increment) { m_vertical.SetScrollIncrement(increment); }
    void RefreshScrollablePortion() { m_portion.Refresh(); }
    // The content x at the portion's right edge.
    int GetPortionWidth() const { return m_portion.GetWidth() + m_portion.GetXPortionPosition(); }
    int GetPortionHeight() const { return m_portion.GetHeight(); }
    bool IsInAutomaticScroll() const { return m_portion.IsInAutomaticScroll(); }

    TL_PortionVisualControl& GetPortion() { return m_portion; }
    TL_ScrollBar& GetHorizontalScrollBar() { return m_horizontal; }
    TL_ScrollBar& GetVerticalScrollBar() { return m_vertical; }

private:
    // Below the horizontal bar.
    bool IsOverHorizontalBar(int y) const;

    TL_ScrollBar m_horizontal;
    TL_ScrollBar m_vertical;
    TL_PortionVisualControl m_portion;
};
