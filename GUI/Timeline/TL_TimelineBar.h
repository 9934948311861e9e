#pragma once

#include "TL_Listener.h"
#include "TL_ScaleFactorSelector.h"

#include <memory>

class TL_Bitmap;

// The zoom bar beside the ruler: a magnifier and the slider that sets the
// width of a frame cell, from 5 to 30 pixels. Sends 0 when the slider
// moves.
class TL_TimelineBar : public TL_GenericVisualControl, public TL_Listener
{
public:
    static constexpr int kSliderX = 21;

    explicit TL_TimelineBar(TL_VisualControl* parent = nullptr);
    ~TL_TimelineBar() override;

    void SetBasicWindow(TL_BasicWindow* window) override;
    int GetCellWidth() const;
    void SetCellWidth(int width);
    int GetFramesPerCell() const { return 1; }
    TL_ScaleFactorSelector& GetSlider() { return m_slider; }

    void SetSize(int width, int height) override;
    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

    using TL_Listener::OnNotified;
    void OnNotified(TL_Notifier* sender, int code) override;

private:
    TL_ScaleFactorSelector m_slider;
    std::unique_ptr<TL_Bitmap> m_magnifier;
};
