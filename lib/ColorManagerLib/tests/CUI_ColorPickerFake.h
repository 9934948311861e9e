#pragma once

#include "CM_SingleVersionColor.h"
#include "CUI_ColorPickerInterf.h"

#include <string>
#include <vector>

class CUI_ColorPickerCtrl;

namespace cmtest {

// What a call carried, short enough to compare whole sequences:
// "Enable(1)", "SetCurrentColor(type 1, gradient 1)", "~picker".
using CallLog = std::vector<std::string>;

// Describes a colour's value for the logs: type, then each marker as
// "position:r,g,b,a#id".
std::string Describe(const CM_SingleVersionColor& colour);

} // namespace cmtest

// A platform picker that records every call, in order, into a log shared
// with the test (the picker may be deleted before the test reads it).
class CUI_ColorPickerFake : public CUI_ColorPickerInterf
{
public:
    CUI_ColorPickerFake(CUI_ColorPickerCtrl* controller, cmtest::CallLog& log);
    ~CUI_ColorPickerFake() override;

    void ControllerDeleted() override;
    void SetCurrentColor(const CM_SingleVersionColor& colour, bool gradient) override;
    void Enable(bool enable) override { Record("Enable(" + std::to_string(enable) + ")"); }
    void EnableGradientAndName(bool enable) override
    {
        Record("EnableGradientAndName(" + std::to_string(enable) + ")");
    }
    void Show() override { Record("Show()"); }
    void Hide() override { Record("Hide()"); }
    void RedrawGradient() override { Record("RedrawGradient()"); }

    // Installs a factory making fakes that log into `log`; the last one made
    // is s_last until it is deleted.
    static void Install(cmtest::CallLog& log);
    static CUI_ColorPickerFake* s_last;

    CUI_ColorPickerCtrl* m_controller;
    // Like a window closed from within: reports its end and deletes itself
    // when the controller announces its deletion.
    bool m_deleteSelfOnControllerDeleted = false;
    // The colours shown, in order.
    std::vector<CM_SingleVersionColor> m_shown;

private:
    void Record(const std::string& call) { m_log.push_back(call); }

    cmtest::CallLog& m_log;
};
