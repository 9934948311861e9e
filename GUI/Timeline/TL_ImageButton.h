#pragma once

#include "TL_GenericVisualControl.h"

class TL_Bitmap;

// A framed picture that toggles its state when pressed inside. It looks the
// same in both states: its owner reads the state when its listeners hear
// of the press.
class TL_ImageButton : public TL_GenericVisualControl
{
public:
    explicit TL_ImageButton(TL_VisualControl* parent = nullptr);
    ~TL_ImageButton() override;

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    // Keeps no gesture.
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;

    // Not owned; null draws the frame only.
    void SetBitmap(TL_Bitmap* bitmap) { m_bitmap = bitmap; }
    bool GetState() const { return m_state; }

private:
    bool m_state = false;
    TL_Bitmap* m_bitmap = nullptr;
};
