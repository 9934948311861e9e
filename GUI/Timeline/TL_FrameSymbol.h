#pragma once

#include "TL_GenericVisualControl.h"

// What a track draws in one frame cell (a drawing mark, a key mark). The
// symbols are shared: one instance serves every cell that looks the same,
// drawn at the cell's place.
class TL_FrameSymbol : public TL_GenericVisualControl
{
public:
    TL_FrameSymbol() = default;
    ~TL_FrameSymbol() override;

    // Draws into the cell whose top-left corner is the symbol's position
    // plus (x, y) and whose size is width by height; the clip is not used.
    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipLeft, int clipTop, int width, int height) override = 0;

    void SetSelectMode(bool selected) { m_selected = selected; }
    void SetEnabledMode(bool enabled) { m_enabled = enabled; }
    bool IsSelected() const { return m_selected; }
    bool IsEnabled() const { return m_enabled; }

private:
    bool m_selected = false;
    bool m_enabled = true;
};
