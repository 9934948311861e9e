#pragma once

#include "TL_DragSelector.h"

// The current-frame handle of the timeline ruler: a marker drawn over its
// cell that follows the pointer while the button is held, also on the
// window's mouse timer ticks.
class TL_CurrentFrameSelector : public TL_DragSelector
{
public:
    using TL_DragSelector::TL_DragSelector;

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
};
