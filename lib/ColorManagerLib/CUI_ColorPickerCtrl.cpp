/*
 * Mediates between the colour picker window and the listener whose colour is being edited. The
 * controller is a single instance that owns a picker made by a registered factory, and works
 * without one if none is there. It keeps two working colours: m_current, the colour as edited, and
 * m_gradient, whose selected marker receives picked colours in gradient mode. SetListener loads
 * both; the picker then reports through OnColorChange and OnGradient, which update them before
 * telling the listener.
 */
#include "CUI_ColorPickerCtrl.h"

#include "CUI_ColorPickerInterf.h"
#include "CUI_ColorPickerListener.h"

#include <utility>

namespace {

CUI_ColorPickerInterf::Factory s_uiFactory = nullptr;

// A solid colour: `colour` at 0.0 and 1.0.
CM_SingleVersionColor MakeSolid(const UT_String& name, const CM_Rgba& colour)
{
    CM_SingleVersionColor solid(name, CM_Color::kSolid, -1, false);
    solid.GetColor().AddColorMarker(solid.GetStyle(), CM_GradientData(0.0, colour));
    return solid;
}

} // namespace

CUI_ColorPickerInterf* CUI_ColorPickerInterf::CreateUI(CUI_ColorPickerCtrl* controller)
{
    return s_uiFactory ? s_uiFactory(controller) : nullptr;
}

CUI_ColorPickerInterf::Factory CUI_ColorPickerInterf::SetUIFactory(Factory factory)
{
    // Returns the former factory so that a caller can put it back. A picker already made is not
    // replaced.
    return std::exchange(s_uiFactory, factory);
}

CUI_ColorPickerCtrl* CUI_ColorPickerCtrl::s_instance = nullptr;

CUI_ColorPickerCtrl* CUI_ColorPickerCtrl::GetInstance()
{
    // The picker is made only together with the controller. Once it has gone, later calls run
    // without one until Destroy is called and a new instance is made.
    if (!s_instance) {
        s_instance = new CUI_ColorPickerCtrl;
        // Only now: the picker may call back into the controller at once.
        s_instance->m_picker.reset(CUI_ColorPickerInterf::CreateUI(s_instance));
    }
    return s_instance;
}

void CUI_ColorPickerCtrl::Destroy()
{
    // The destructor clears s_instance, so the next GetInstance starts afresh. Without an instance
    // this does nothing.
    delete s_instance;
}

CUI_ColorPickerCtrl::CUI_ColorPickerCtrl()
    : m_current(UT_String(), CM_Color::kSolid, -1, false)
    , m_gradient(UT_String(u"Gradient editor data"), CM_Color::kLinearGradient, -1, false)
{ }

CUI_ColorPickerCtrl::~CUI_ColorPickerCtrl()
{
    if (s_instance == this)
        s_instance = nullptr;
    if (m_picker)
        m_picker->ControllerDeleted();
    // ControllerDeleted may have made the picker go away (reporting it
    // through InterfaceDeleted); take it out before deleting so that a
    // report from its destructor finds nothing to forget twice.
    std::unique_ptr<CUI_ColorPickerInterf> picker = std::move(m_picker);
}

void CUI_ColorPickerCtrl::InterfaceDeleted()
{
    // The picker is deleting itself: give up ownership without deleting.
    (void)m_picker.release();
}

void CUI_ColorPickerCtrl::Show()
{
    if (m_picker)
        m_picker->Show();
}

void CUI_ColorPickerCtrl::Hide()
{
    if (m_picker)
        m_picker->Hide();
}

void CUI_ColorPickerCtrl::SetListener(
    CUI_ColorPickerListener* listener, const CM_SingleVersionColor& colour, bool allowGradient)
{
    m_gradientAllowed = allowGradient;
    if (m_picker)
        m_picker->Enable(listener != nullptr);
    if (!allowGradient) {
        m_gradientMode = false;
        m_current.GetColor().ChangeColorType(CM_Color::kSolid);
    }
    if (m_picker)
        m_picker->EnableGradientAndName(allowGradient);
    SetCurrentColor(colour);
    // Set last, so changes the picker reports while the colour is being loaded do not go to the
    // new listener.
    m_listener = listener;
}

void CUI_ColorPickerCtrl::SetListener(CUI_ColorPickerListener* listener, bool allowGradient)
{
    // A copy: loading the working colour into itself must not read what it
    // is overwriting.
    const CM_SingleVersionColor current = m_current;
    SetListener(listener, current, allowGradient);
}

void CUI_ColorPickerCtrl::SetCurrentColor(const CM_SingleVersionColor& colour)
{
    const UT_String name = colour.GetColor().GetName();
    m_current.ModifyColor(colour);
    m_current.GetColor().SetName(name);
    if (m_gradientAllowed) {
        // The gradient is loaded even from a solid colour, then made linear, so that switching to
        // gradient mode starts from the colour just set. Any type other than solid is kept and
        // turns gradient mode on.
        m_gradient.ModifyColor(colour);
        const CM_Color::enColorType type = m_current.GetColor().GetColorType();
        m_gradientMode = type != CM_Color::kSolid;
        m_gradient.GetColor().ChangeColorType(m_gradientMode ? type : CM_Color::kLinearGradient);
    } else {
        m_current.GetColor().ChangeColorType(CM_Color::kSolid);
        m_gradientMode = false;
    }
    if (m_picker) {
        m_picker->SetCurrentColor(colour, m_gradientMode);
        // Tested again because the call above may have led the picker to delete itself and report
        // InterfaceDeleted.
        if (m_picker)
            m_picker->RedrawGradient();
    }
    const CM_Color& gradient = m_gradient.GetColor();
    // Selects the first marker; with no markers the former selection stays.
    if (gradient.Size(m_gradient.GetStyle()) > 0)
        m_selectedMarker = gradient.Begin(m_gradient.GetStyle())->m_markerId;
}

void CUI_ColorPickerCtrl::OnColorChange(const CM_SingleVersionColor& colour)
{
    // In gradient mode the picked colour recolours only the selected marker, and m_current then
    // takes the whole gradient. Otherwise the picked colour replaces m_current directly.
    if (m_gradientMode) {
        const CM_Rgba picked = colour.GetColor().GetColor(colour.GetStyle());
        SetMarkerColor(picked);
        m_current.ModifyColor(m_gradient);
        m_current.GetColor().SetName(colour.GetColor().GetName());
        if (m_picker)
            m_picker->RedrawGradient();
    } else {
        m_current.ModifyColor(colour);
        m_current.GetColor().SetName(colour.GetColor().GetName());
    }
    if (m_listener)
        m_listener->OnColorPickerChange(colour);
}

void CUI_ColorPickerCtrl::OnGradient(bool on)
{
    if (!m_gradientAllowed)
        return;
    m_gradientMode = on;
    // Switching off leaves m_gradient untouched, so switching on again brings its markers back.
    // The solid colour is that of the selected marker.
    if (on)
        m_current.ModifyColor(m_gradient);
    else
        m_current.ModifyColor(MakeSolid(UT_String(), SelectedMarkerColor()));
    if (m_listener)
        m_listener->OnColorTypeChange(m_gradientMode);
}

void CUI_ColorPickerCtrl::SetSelectedMarker(int32_t markerId)
{
    m_selectedMarker = markerId;
    // Shows the marker's colour in the picker only; m_current does not change and the listener is
    // not told.
    if (m_picker)
        m_picker->SetCurrentColor(MakeSolid(m_current.GetColor().GetName(), SelectedMarkerColor()), m_gradientMode);
}

void CUI_ColorPickerCtrl::SetMarkerColor(const CM_Rgba& colour)
{
    CM_Color& gradient = m_gradient.GetColor();
    const CM_StyleId& style = m_gradient.GetStyle();
    // Looked up rather than taken from GetColorMarker, whose stand-in for a
    // missing id (id 0) could recolour a marker read from a file with id 0.
    for (auto it = gradient.Begin(style); it != gradient.End(style); ++it) {
        if (it->m_markerId == m_selectedMarker) {
            CM_GradientData marker = *it;
            marker.m_color = colour;
            // The marker is an edited copy, so its id and position stay. Returning at once means
            // the iterator is not used after the change. An id that matches no marker changes
            // nothing.
            gradient.ModifyColorMarker(style, marker);
            return;
        }
    }
}

void CUI_ColorPickerCtrl::GetSelectedGradientData(CM_GradientData& marker) const
{
    marker = m_gradient.GetColor().GetColorMarker(m_gradient.GetStyle(), m_selectedMarker);
}

CM_Rgba CUI_ColorPickerCtrl::SelectedMarkerColor() const
{
    return m_gradient.GetColor().GetColorMarker(m_gradient.GetStyle(), m_selectedMarker).m_color;
}
