#pragma once

#include "CM_SingleVersionColor.h"

#include <cstdint>
#include <memory>

class CUI_ColorPickerInterf;
class CUI_ColorPickerListener;

// The one controller between the shared platform colour picker and the
// client that currently edits a colour through it. It keeps a working copy
// of the client's colour and, when the client allows gradients, a gradient
// working copy whose markers the picker edits one at a time. It changes no
// palette: the listener decides what a pick means.
class CUI_ColorPickerCtrl
{
public:
    // Made on first use; it then creates its picker.
    static CUI_ColorPickerCtrl* GetInstance();
    // At application shutdown.
    static void Destroy();
    // The picker when one was made; never makes one.
    static CUI_ColorPickerCtrl* FindInstance() { return s_instance; }
    CUI_ColorPickerListener* GetListener() const { return m_listener; }

    virtual ~CUI_ColorPickerCtrl();
    CUI_ColorPickerCtrl(const CUI_ColorPickerCtrl&) = delete;
    CUI_ColorPickerCtrl& operator=(const CUI_ColorPickerCtrl&) = delete;

    // The picker reports that it is being destroyed.
    void InterfaceDeleted();

    void Show();
    void Hide();

    // Connects a client (null when the client goes away, which disables the
    // picker) and loads `colour`. The previous listener is not told.
    void SetListener(CUI_ColorPickerListener* listener, const CM_SingleVersionColor& colour, bool allowGradient);
    // The same with the current working colour.
    void SetListener(CUI_ColorPickerListener* listener, bool allowGradient);
    void SetCurrentColor(const CM_SingleVersionColor& colour);

    // Called by the picker: a pick, the solid/gradient switch, a marker of
    // the gradient bar selected.
    void OnColorChange(const CM_SingleVersionColor& colour);
    void OnGradient(bool on);
    void SetSelectedMarker(int32_t markerId);

    // The selected marker takes `colour`; position and id stay.
    void SetMarkerColor(const CM_Rgba& colour);
    int32_t GetSelectedMarkerID() const { return m_selectedMarker; }
    void GetSelectedGradientData(CM_GradientData& marker) const;
    CM_SingleVersionColor& GetGradient() { return m_gradient; }
    const CM_SingleVersionColor& GetGradient() const { return m_gradient; }
    CM_Color::enColorType GetColorType() const { return m_current.GetColor().GetColorType(); }

    // The working colour handed back to clients that reconnect without one.
    const CM_SingleVersionColor& GetCurrentColor() const { return m_current; }

private:
    CUI_ColorPickerCtrl();

    CM_Rgba SelectedMarkerColor() const;

    std::unique_ptr<CUI_ColorPickerInterf> m_picker;
    bool m_gradientAllowed = true;
    bool m_gradientMode = false;
    CM_SingleVersionColor m_current;
    int32_t m_selectedMarker = 1;
    CM_SingleVersionColor m_gradient;
    CUI_ColorPickerListener* m_listener = nullptr;

    static CUI_ColorPickerCtrl* s_instance;
};
