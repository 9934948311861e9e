/*
 * Draws a check box at the style's size hint and flips its state on each left press. The state
 * changes before listeners are told with code 0, so a listener that reads it gets the new value.
 */
#include "TL_RadioButton.h"

#include "TL_GraphicToolbox.h"
#include "UI_ZarvexStyle.h"

TL_RadioButton::TL_RadioButton(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{
    const QSize hint = UI_ZarvexStyle::CheckBoxSizeHint();
    SetSize(hint.width(), hint.height());
}

TL_RadioButton::~TL_RadioButton() = default;

void TL_RadioButton::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int, int, int, int)
{
    toolbox->DrawCheckBox(originX + GetPositionX(), originY + GetPositionY(), GetWidth(), GetHeight(), true, m_state);
}

TL_VisualControl* TL_RadioButton::OnLeftButtonDown(int, int, PL_Keyboard::Flags)
{
    m_state = !m_state;
    Refresh();
    NotifyListeners(0);
    return nullptr;
}
