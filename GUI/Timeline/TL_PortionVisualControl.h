#pragma once

#include "TL_ReferenceVisualControl.h"

// Shows a window-sized portion of a larger control (the reference) from a
// scroll offset, and scrolls it by itself while a gesture or a drag that
// belongs to it lingers within 30 pixels of its border. Points it passes on
// are in the content's coordinates. Its listeners hear of every automatic
// scroll.
class TL_PortionVisualControl : public TL_ReferenceVisualControl
{
public:
    // Width of the band along each side that scrolls automatically.
    static constexpr int kBorderBand = 30;

    explicit TL_PortionVisualControl(TL_VisualControl* parent = nullptr);
    ~TL_PortionVisualControl() override;

    // Its own size and position only: the content keeps its own.
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    UT_Rect GetVisibleRectangle(const UT_Rect& rectangle) const override;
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
    void FillMenu(TL_Menu& menu, int x, int y) override;
    using TL_ReferenceVisualControl::OnNotified;
    void OnNotified(TL_Notifier* sender) override;

    // Plain setters: nothing is repainted.
    void SetXPortionPosition(int offset) { m_xOffset = offset; }
    int GetXPortionPosition() const { return m_xOffset; }
    void SetYPortionPosition(int offset) { m_yOffset = offset; }
    int GetYPortionPosition() const { return m_yOffset; }

    void SetInAutomaticScroll(bool on) { m_inAutomaticScroll = on; }
    bool IsInAutomaticScroll() const { return m_inAutomaticScroll; }

private:
    // The gesture's control lies in the content, or a drag hovers the
    // window with no gesture of its own.
    bool IsGestureInside(TL_VisualControl* capture) const;
    bool Contains(int x, int y) const;
    bool IsInInnerArea(int x, int y) const;
    void StartTimer();
    void StopTimer();

    int m_xOffset = 0;
    int m_yOffset = 0;
    bool m_inAutomaticScroll = false;
};
