#pragma once

#include "TL_VisualControl.h"

// The base of every control the program draws itself: it keeps its own
// position and size.
class TL_GenericVisualControl : public TL_VisualControl
{
public:
    explicit TL_GenericVisualControl(TL_VisualControl* parent = nullptr);
    ~TL_GenericVisualControl() override;

    void SetSize(int width, int height) override;
    void SetPosition(int x, int y) override;
    int GetWidth() const override;
    int GetHeight() const override;
    int GetPositionX() const override;
    int GetPositionY() const override;

private:
    int m_x = 0;
    int m_y = 0;
    int m_width = 0;
    int m_height = 0;
};
