#pragma once

#include "TL_BasicWindow.h"
#include "TL_LayersControl.h"
#include "TL_Listener.h"
#include "TL_Notifier.h"

class TL_LayerList;

// The timeline's left pane: a header as high as the tracks pane's ruler,
// then the rows' name areas, so that row n of both panes lines up. Tells its
// listeners code 1 when it starts painting and code 0 when its control or
// the list's selection changed.
class TL_LayersView : public TL_BasicWindow, public TL_Notifier, public TL_Listener
{
public:
    TL_LayersView();

    static int GetHeaderHeight();

    void SetImplementation(TL_WindowImplementation* implementation) override;
    void SetLayerList(TL_LayerList* list);
    void UpdateData(bool refresh) { m_control.UpdateData(refresh); }
    TL_LayersControl& GetLayersControl() { return m_control; }

    void SetCurrentFrame(int frame, bool refresh);
    int GetCurrentFrame() const { return m_currentFrame; }
    // The pane does not scroll by itself: the timeline moves it with the
    // tracks pane, so that its rows stay beside their tracks.
    void SetYScrollPosition(int y, bool refresh);
    int GetYScrollPosition() const { return m_yScroll; }

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender) override;

    void OnSizeChanged() override;
    void OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& rectangle) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnExternalDrop(uint32_t) override { }

private:
    TL_LayersControl m_control;
    int m_currentFrame = 0;
    int m_yScroll = 0;
};
