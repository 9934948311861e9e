/*
 * Keeps the position and size of self-drawn controls as plain values, without range checks or
 * repaint requests.
 */
#include "TL_GenericVisualControl.h"

TL_GenericVisualControl::TL_GenericVisualControl(TL_VisualControl* parent)
    : TL_VisualControl(parent)
{ }

TL_GenericVisualControl::~TL_GenericVisualControl() = default;

void TL_GenericVisualControl::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

// Draw methods such as TL_ImageButton's add this position to the origin they are given.
void TL_GenericVisualControl::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

int TL_GenericVisualControl::GetWidth() const
{
    return m_width;
}

int TL_GenericVisualControl::GetHeight() const
{
    return m_height;
}

int TL_GenericVisualControl::GetPositionX() const
{
    return m_x;
}

int TL_GenericVisualControl::GetPositionY() const
{
    return m_y;
}
