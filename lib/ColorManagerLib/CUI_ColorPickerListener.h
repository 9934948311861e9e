#pragma once

class CM_SingleVersionColor;

// A client of the shared colour picker: the colour editor, the colour labels
// of dialogs, the exposure sheet, the timeline. It connects itself through
// CUI_ColorPickerCtrl::SetListener and hears of every pick and every switch
// between solid and gradient.
class CUI_ColorPickerListener
{
public:
    // The user picked a colour. In gradient mode the edited gradient is
    // CUI_ColorPickerCtrl::GetGradient().
    virtual void OnColorPickerChange(const CM_SingleVersionColor& colour) = 0;
    virtual void OnColorTypeChange(bool gradient) = 0;

protected:
    // The controller never owns its listener.
    ~CUI_ColorPickerListener() = default;
};
