/*
 * Stands in for the platform's colour picker and turns each call it gets into a line of text in
 * the test's log. Install() registers a factory, which builds a fake whenever a picker is
 * requested. The fake and its controller tell each other when one of them goes away.
 */
#include "CUI_ColorPickerFake.h"

#include "CUI_ColorPickerCtrl.h"

#include <sstream>

namespace cmtest {

std::string Describe(const CM_SingleVersionColor& colour)
{
    const CM_Color& c = colour.GetColor();
    std::ostringstream text;
    text << "type " << c.GetColorType();
    for (auto it = c.Begin(colour.GetStyle()); it != c.End(colour.GetStyle()); ++it)
        text << ' ' << it->m_position << ':' << int(it->m_color.m_red) << ',' << int(it->m_color.m_green) << ','
             << int(it->m_color.m_blue) << ',' << int(it->m_color.m_alpha) << '#' << it->m_markerId;
    return text.str();
}

namespace {
// The factory lambda captures nothing and reads the log from here.
CallLog* s_factoryLog = nullptr;
}

} // namespace cmtest

CUI_ColorPickerFake* CUI_ColorPickerFake::s_last = nullptr;

CUI_ColorPickerFake::CUI_ColorPickerFake(CUI_ColorPickerCtrl* controller, cmtest::CallLog& log)
    : m_controller(controller)
    , m_log(log)
{
    s_last = this;
}

CUI_ColorPickerFake::~CUI_ColorPickerFake()
{
    Record("~picker");
    // Null once ControllerDeleted() has returned normally, so a dying controller is not called
    // back.
    if (m_controller)
        m_controller->InterfaceDeleted();
    if (s_last == this)
        s_last = nullptr;
}

void CUI_ColorPickerFake::ControllerDeleted()
{
    Record("ControllerDeleted()");
    if (m_deleteSelfOnControllerDeleted) {
        // m_controller is still set here, so the destructor calls InterfaceDeleted().
        delete this;
        return;
    }
    m_controller = nullptr;
}

void CUI_ColorPickerFake::SetCurrentColor(const CM_SingleVersionColor& colour, bool gradient)
{
    Record("SetCurrentColor(" + cmtest::Describe(colour) + ", gradient " + std::to_string(gradient) + ")");
    m_shown.push_back(colour);
}

void CUI_ColorPickerFake::Install(cmtest::CallLog& log)
{
    cmtest::s_factoryLog = &log;
    CUI_ColorPickerInterf::SetUIFactory([](CUI_ColorPickerCtrl* controller) -> CUI_ColorPickerInterf* {
        return new CUI_ColorPickerFake(controller, *cmtest::s_factoryLog);
    });
}
