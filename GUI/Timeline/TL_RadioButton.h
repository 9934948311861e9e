#pragma once

#include "TL_GenericVisualControl.h"

// A check box the pane draws itself, the size of the style's check box. It
// toggles on every press it receives; the selected flag is kept for its
// owner and not drawn.
class TL_RadioButton : public TL_GenericVisualControl
{
public:
    explicit TL_RadioButton(TL_VisualControl* parent = nullptr);
    ~TL_RadioButton() override;

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    // Keeps no gesture.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;

    void SetState(bool state) { m_state = state; }
    bool GetState() const { return m_state; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsSelected() const { return m_selected; }

private:
    bool m_state = false;
    bool m_selected = false;
};
