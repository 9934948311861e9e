#pragma once

class CM_SingleVersionColor;
class CUI_ColorPickerCtrl;

// The platform colour picker the controller drives. The window itself lives
// in the GUI layer, above this library, so it cannot be named here: the GUI
// layer installs a factory with SetUIFactory at start-up and CreateUI makes
// the picker through it.
//
// Deletion handshake: the controller owns its picker. Before deleting it, the
// controller calls ControllerDeleted(), after which the picker must not call
// the controller again. A picker that goes away on its own (its window
// destroyed) calls the controller's InterfaceDeleted() from its destructor
// while it still knows the controller.
class CUI_ColorPickerInterf
{
public:
    using Factory = CUI_ColorPickerInterf* (*)(CUI_ColorPickerCtrl* controller);

    virtual ~CUI_ColorPickerInterf() = default;

    virtual void ControllerDeleted() = 0;
    // Show this colour; `gradient` tells whether it is edited as a gradient.
    virtual void SetCurrentColor(const CM_SingleVersionColor& colour, bool gradient) = 0;
    virtual void Enable(bool enable) = 0;
    virtual void EnableGradientAndName(bool enable) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Redraw the gradient bar from the controller's gradient.
    virtual void RedrawGradient() = 0;

    // The picker for `controller`, owned by the caller; null while no factory
    // is installed (headless programs and tests of other code), in which case
    // the controller keeps its state and has nothing to show.
    static CUI_ColorPickerInterf* CreateUI(CUI_ColorPickerCtrl* controller);
    // Returns the factory installed before; null removes it.
    static Factory SetUIFactory(Factory factory);

protected:
    CUI_ColorPickerInterf() = default;
    CUI_ColorPickerInterf(const CUI_ColorPickerInterf&) = delete;
    CUI_ColorPickerInterf& operator=(const CUI_ColorPickerInterf&) = delete;
};
