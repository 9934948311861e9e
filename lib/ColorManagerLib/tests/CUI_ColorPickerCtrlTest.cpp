/*
 * Drives the colour picker controller both as a client that connects listeners and as the platform
 * picker that reports picks, and checks the exact calls it makes in return. The fake picker and
 * the recording listener append to one shared log, so the tests compare the order of calls as well
 * as their content. The working colour and the gradient editor's colour are then read back from
 * the controller. The controller is a singleton that gets its picker from an installed factory, so
 * the fixture installs the factory first and destroys the controller after each test.
 */
#include "CUI_ColorPickerCtrl.h"
#include "CM_TestSupport.h"
#include "CUI_ColorPickerFake.h"
#include "CUI_ColorPickerListener.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

using cmtest::CallLog;
using cmtest::Describe;

struct Marker
{
    double position;
    CM_Rgba colour;
};

// Markers are added in the order given, so ids follow that order while the
// value is kept sorted by position.
CM_SingleVersionColor MakeColour(
    CM_Color::enColorType type, std::initializer_list<Marker> markers, const UT_String& name = UT_String(u"picked"))
{
    CM_SingleVersionColor colour(name, type, -1, false);
    for (const Marker& m : markers)
        colour.GetColor().AddColorMarker(colour.GetStyle(), CM_GradientData(m.position, m.colour));
    return colour;
}

// One marker at 0 comes out as two equal ones: Solid(kRed) is described as "type 0 0:255,0,0,255#1
// 1:255,0,0,255#2". The expected logs below therefore list two markers for a solid.
CM_SingleVersionColor Solid(const CM_Rgba& colour, const UT_String& name = UT_String(u"picked"))
{
    return MakeColour(CM_Color::kSolid, {{0.0, colour}}, name);
}

constexpr CM_Rgba kRed(255, 0, 0, 255);
constexpr CM_Rgba kGreen(0, 255, 0, 255);
constexpr CM_Rgba kBlue(0, 0, 255, 255);
constexpr CM_Rgba kBlack(0, 0, 0, 255);
constexpr CM_Rgba kWhite(255, 255, 255, 255);

class RecordingListener : public CUI_ColorPickerListener
{
public:
    RecordingListener(CallLog& log, std::string name)
        : m_log(log)
        , m_name(std::move(name))
    { }
    void OnColorPickerChange(const CM_SingleVersionColor& colour) override
    {
        // The name prefix tells two listeners apart when they write to the same log.
        m_log.push_back(m_name + ".OnColorPickerChange(" + Describe(colour) + ")");
    }
    void OnColorTypeChange(bool gradient) override
    {
        m_log.push_back(m_name + ".OnColorTypeChange(" + std::to_string(gradient) + ")");
    }

private:
    CallLog& m_log;
    std::string m_name;
};

class ColorPickerCtrl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The factory has to be in place before GetInstance(), because the controller gets its
        // picker when it is created; s_last then points to that picker.
        CUI_ColorPickerFake::Install(m_log);
        m_ctrl = CUI_ColorPickerCtrl::GetInstance();
        m_picker = CUI_ColorPickerFake::s_last;
    }
    void TearDown() override
    {
        CUI_ColorPickerCtrl::Destroy();
        // The factory logs into m_log, which dies with this fixture, so it must not stay
        // registered for later tests.
        CUI_ColorPickerInterf::SetUIFactory(nullptr);
    }

    // The log from here on.
    CallLog Take() { return std::exchange(m_log, {}); }

    cmtest::ColorEnvironment m_environment;
    // The fake picker, its factory and m_listener refer to this very object, so Take() empties it
    // in place and later calls still land here.
    CallLog m_log;
    CUI_ColorPickerCtrl* m_ctrl = nullptr;
    CUI_ColorPickerFake* m_picker = nullptr;
    RecordingListener m_listener {m_log, "L"};
};

TEST_F(ColorPickerCtrl, StartsSolidWithAnEmptyLinearGradientEditorAndItsOwnPicker)
{
    ASSERT_NE(m_picker, nullptr);
    EXPECT_EQ(m_picker->m_controller, m_ctrl);
    EXPECT_EQ(CUI_ColorPickerCtrl::GetInstance(), m_ctrl);
    EXPECT_EQ(m_ctrl->GetColorType(), CM_Color::kSolid);
    EXPECT_EQ(m_ctrl->GetCurrentColor().GetColor().GetName(), UT_String());
    EXPECT_EQ(m_ctrl->GetGradient().GetColor().GetName(), UT_String(u"Gradient editor data"));
    EXPECT_EQ(Describe(m_ctrl->GetGradient()), "type 1");
    // The selection is 1 although the gradient has no marker yet; 1 is also the id that the first
    // added marker gets.
    EXPECT_EQ(m_ctrl->GetSelectedMarkerID(), 1);
    EXPECT_NE(m_ctrl->GetCurrentColor().GetColor().GetColorId(), m_ctrl->GetGradient().GetColor().GetColorId());
    EXPECT_TRUE(Take().empty());
}

TEST_F(ColorPickerCtrl, GradientColourForAListenerWithoutGradientsIsEditedSolid)
{
    const CM_SingleVersionColor gradient = MakeColour(CM_Color::kRadialGradient, {{0.0, kRed}, {1.0, kBlue}});
    m_ctrl->SetListener(&m_listener, gradient, false);

    // The picker is shown the colour as it came, still type 2 with both markers, but with the
    // gradient flag 0. Only the controller's own type becomes solid.
    EXPECT_EQ(Take(),
        (CallLog {"Enable(1)", "EnableGradientAndName(0)",
            "SetCurrentColor(type 2 0:255,0,0,255#1 1:0,0,255,255#2, gradient 0)", "RedrawGradient()"}));
    EXPECT_EQ(m_ctrl->GetColorType(), CM_Color::kSolid);
    // The gradient editor is left alone.
    EXPECT_EQ(Describe(m_ctrl->GetGradient()), "type 1");

    m_ctrl->OnGradient(true);
    EXPECT_TRUE(Take().empty()) << "no switching while gradients are not allowed";
    EXPECT_EQ(m_ctrl->GetColorType(), CM_Color::kSolid);
}

TEST_F(ColorPickerCtrl, SolidColourLoadsTheGradientEditorAsLinearAndSelectsItsFirstMarker)
{
    m_ctrl->SetListener(&m_listener, Solid(kRed), true);

    EXPECT_EQ(Take(),
        (CallLog {"Enable(1)", "EnableGradientAndName(1)",
            "SetCurrentColor(type 0 0:255,0,0,255#1 1:255,0,0,255#2, gradient 0)", "RedrawGradient()"}));
    EXPECT_EQ(m_ctrl->GetColorType(), CM_Color::kSolid);
    // The editor takes over the solid's two markers but has type 1, so a later OnGradient(true)
    // has a gradient to start from.
    EXPECT_EQ(Describe(m_ctrl->GetGradient()), "type 1 0:255,0,0,255#1 1:255,0,0,255#2");
    EXPECT_EQ(m_ctrl->GetSelectedMarkerID(), 1);
}

TEST_F(ColorPickerCtrl, GradientColourTurnsGradientModeOnKeepingItsTypeAndNameAndSelectsTheLowestMarker)
{
    // Ids by insertion: 0.5 -> 1, 1.0 -> 2, 0.0 -> 3; the lowest position is id 3.
    const CM_SingleVersionColor gradient
        = MakeColour(CM_Color::kRadialGradient, {{0.5, kGreen}, {1.0, kBlue}, {0.0, kRed}}, UT_String(u"Sunset"));
    m_ctrl->SetListener(&m_listener, gradient, true);

    // Entry 2 is the SetCurrentColor call, after the two Enable calls. Markers are listed by
    // position, so it carries "type 2 0:255,0,0,255#3 0.5:0,255,0,255#1 1:0,0,255,255#2".
    const CallLog log = Take();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "SetCurrentColor(" + Describe(gradient) + ", gradient 1)");
    EXPECT_EQ(m_ctrl->GetColorType(), CM_Color::kRadialGradient);
    EXPECT_EQ(m_ctrl->GetCurrentColor().GetColor().GetName(), UT_String(u"Sunset"));
    EXPECT_EQ(Describe(m_ctrl->GetGradient()), Describe(gradient));
    EXPECT_EQ(m_ctrl->GetSelectedMarkerID(), 3);
    CM_GradientData selected;
    m_ctrl->GetSelectedGradientData(selected);
    EXPECT_EQ(selected.m_color, kRed);
    EXPECT_EQ(selected.m_position, 0.0);
}

TEST_F(ColorPickerCtrl, PickInGradientModeRecoloursOnlyTheSelectedMarker)
{
    m_ctrl->SetListener(&m_listener, MakeColour(CM_Color::kLinearGradient, {{0.0, kBlack}, {1.0, kWhite}}), true);
    m_ctrl->SetSelectedMarker(2);
    Take();

    m_ctrl->OnColorChange(Solid(kGreen, UT_String(u"Leaf")));

    // The listener receives the picked solid itself, not the edited gradient. Marker 2 turns from
    // white to green in both the gradient editor and the working colour, while marker 1 stays
    // black.
    EXPECT_EQ(Take(), (CallLog {"RedrawGradient()", "L.OnColorPickerChange(type 0 0:0,255,0,255#1 1:0,255,0,255#2)"}));
    EXPECT_EQ(Describe(m_ctrl->GetGradient()), "type 1 0:0,0,0,255#1 1:0,255,0,255#2");
    EXPECT_EQ(Describe(m_ctrl->GetCurrentColor()), "type 1 0:0,0,0,255#1 1:0,255,0,255#2");
    EXPECT_EQ(m_ctrl->GetCurrentColor().GetColor().GetName(), UT_String(u"Leaf"));
}

TEST_F(ColorPickerCtrl, PickInSolidModeBecomesTheWorkingColour)
{
    m_ctrl->SetListener(&m_listener, Solid(kRed), true);
    Take();

    m_ctrl->OnColorChange(Solid(CM_Rgba(1, 2, 3, 4), UT_String(u"Ink")));

    // There is no RedrawGradient() in solid mode: the gradient editor is not touched and still
    // holds the red loaded by SetListener().
    EXPECT_EQ(Take(), (CallLog {"L.OnColorPickerChange(type 0 0:1,2,3,4#1 1:1,2,3,4#2)"}));
    EXPECT_EQ(Describe(m_ctrl->GetCurrentColor()), "type 0 0:1,2,3,4#1 1:1,2,3,4#2");
    EXPECT_EQ(m_ctrl->GetCurrentColor().GetColor().GetName(), UT_String(u"Ink"));
    EXPECT_EQ(Describe(m_ctrl->GetGradient()), "type 1 0:255,0,0,255#1 1:255,0,0,255#2");
}

TEST_F(ColorPickerCtrl, SelectingAMarkerShowsItsColourAsASolidWithTheWorkingName)
{
    m_ctrl->SetListener(
        &m_listener, MakeColour(CM_Color::kLinearGradient, {{0.0, kBlack}, {1.0, kWhite}}, UT_String(u"Grey")), true);
    Take();

    m_ctrl->SetSelectedMarker(2);

    // Marker 2 is white, so the picker gets a white solid, while the flag 1 says that gradient
    // mode is still on. The listener is not told, since selecting changes no colour.
    ASSERT_EQ(Take(), (CallLog {"SetCurrentColor(type 0 0:255,255,255,255#1 1:255,255,255,255#2, gradient 1)"}));
    EXPECT_EQ(m_picker->m_shown.back().GetColor().GetName(), UT_String(u"Grey"));
    EXPECT_EQ(m_ctrl->GetSelectedMarkerID(), 2);
}

TEST_F(ColorPickerCtrl, SwitchingGradientOffGivesTheSelectedMarkerAsSolidAndOnRestoresTheGradient)
{
    const CM_SingleVersionColor gradient = MakeColour(CM_Color::kLinearGradient, {{0.0, kBlack}, {1.0, kWhite}});
    m_ctrl->SetListener(&m_listener, gradient, true);
    m_ctrl->SetSelectedMarker(2);
    Take();

    m_ctrl->OnGradient(false);
    EXPECT_EQ(m_ctrl->GetColorType(), CM_Color::kSolid);
    EXPECT_EQ(Describe(m_ctrl->GetCurrentColor()), "type 0 0:255,255,255,255#1 1:255,255,255,255#2");

    m_ctrl->OnGradient(true);
    // The gradient returns with its marker ids, because switching off changed the working colour
    // but left the gradient editor's markers as they were.
    EXPECT_EQ(Describe(m_ctrl->GetCurrentColor()), Describe(gradient));
    EXPECT_EQ(Take(), (CallLog {"L.OnColorTypeChange(0)", "L.OnColorTypeChange(1)"}));

    // Gradient mode is on again: a pick goes to the selected marker.
    m_ctrl->OnColorChange(Solid(kRed));
    EXPECT_EQ(Describe(m_ctrl->GetCurrentColor()), "type 1 0:0,0,0,255#1 1:255,0,0,255#2");
}

TEST_F(ColorPickerCtrl, OnlyTheLastConnectedListenerHearsAndANullListenerDisablesThePicker)
{
    RecordingListener other(m_log, "M");
    m_ctrl->SetListener(&m_listener, Solid(kRed), true);
    m_ctrl->SetListener(&other, Solid(kBlue), true);
    m_ctrl->OnColorChange(Solid(kGreen));
    m_ctrl->OnGradient(true);
    m_ctrl->SetListener(nullptr, false);
    m_ctrl->OnColorChange(Solid(kWhite));

    const CallLog log = Take();
    // The two connecting SetListener() calls log four entries each, so the first 8 are skipped and
    // the rest starts with the green pick.
    const CallLog heard(log.begin() + 8, log.end());
    // The green pick changed only the working colour, so OnGradient(true) brings back the blue
    // that the second SetListener() loaded into the gradient editor, now as type 1. The picker is
    // shown that colour on disconnecting, with the gradient flag 0. The white pick afterwards
    // leaves no entry.
    EXPECT_EQ(heard,
        (CallLog {"M.OnColorPickerChange(type 0 0:0,255,0,255#1 1:0,255,0,255#2)", "M.OnColorTypeChange(1)",
            "Enable(0)", "EnableGradientAndName(0)",
            "SetCurrentColor(type 1 0:0,0,255,255#1 1:0,0,255,255#2, gradient 0)", "RedrawGradient()"}));
}

TEST_F(ColorPickerCtrl, ReconnectingWithoutAColourShowsTheWorkingColour)
{
    m_ctrl->SetListener(&m_listener, Solid(kRed), true);
    m_ctrl->OnColorChange(Solid(kBlue, UT_String(u"Sky")));
    Take();

    m_ctrl->SetListener(&m_listener, true);

    const CallLog log = Take();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[2], "SetCurrentColor(" + Describe(m_ctrl->GetCurrentColor()) + ", gradient 0)");
    EXPECT_EQ(m_picker->m_shown.back().GetColor().GetName(), UT_String(u"Sky"));
}

TEST_F(ColorPickerCtrl, PickWithAnUnknownSelectedMarkerLeavesTheGradientAlone)
{
    // Markers read from a file may carry id 0, the id of a default marker.
    CM_SingleVersionColor gradient(UT_String(u"old"), CM_Color::kLinearGradient, -1, false);
    CM_GradientData first(0.0, kBlack);
    CM_GradientData last(1.0, kWhite);
    last.m_markerId = 7;
    gradient.GetColor().ModifyVersion(gradient.GetStyle(), {first, last});
    m_ctrl->SetListener(&m_listener, gradient, true);
    // The id 99 matches neither 0 nor 7, so the pick finds no marker to recolour.
    m_ctrl->SetSelectedMarker(99);

    m_ctrl->OnColorChange(Solid(kGreen));

    EXPECT_EQ(Describe(m_ctrl->GetGradient()), "type 1 0:0,0,0,255#0 1:255,255,255,255#7");
}

TEST_F(ColorPickerCtrl, ShowAndHideReachThePicker)
{
    m_ctrl->Show();
    m_ctrl->Hide();
    EXPECT_EQ(Take(), (CallLog {"Show()", "Hide()"}));
}

// The two ways the controller and its picker part.
TEST_F(ColorPickerCtrl, DestroyingTheControllerTellsThePickerThenDeletesItOnce)
{
    // With false, the fake forgets the controller and waits to be deleted by it. With true, the
    // fake deletes itself inside ControllerDeleted() and reports this through InterfaceDeleted(),
    // so the controller must not delete it again. The log is the same both ways, and a second
    // "~picker" entry would reveal a double deletion.
    for (const bool pickerDeletesItself : {false, true}) {
        SCOPED_TRACE(pickerDeletesItself);
        // The second pass works on the picker made at the end of the first, which s_last follows
        // and m_picker does not.
        CUI_ColorPickerFake::s_last->m_deleteSelfOnControllerDeleted = pickerDeletesItself;
        Take();
        CUI_ColorPickerCtrl::Destroy();
        EXPECT_EQ(Take(), (CallLog {"ControllerDeleted()", "~picker"}));
        EXPECT_EQ(CUI_ColorPickerFake::s_last, nullptr);
        // The next use makes a new controller with a new picker.
        m_ctrl = CUI_ColorPickerCtrl::GetInstance();
        ASSERT_NE(CUI_ColorPickerFake::s_last, nullptr);
        EXPECT_EQ(CUI_ColorPickerFake::s_last->m_controller, m_ctrl);
    }
}

TEST_F(ColorPickerCtrl, ControllerOutlivesItsPickerAndKeepsServingItsListener)
{
    // The fake's destructor calls InterfaceDeleted(), after which the controller must do without a
    // picker. That is why the last check finds only the listener's entry.
    delete m_picker;
    EXPECT_EQ(Take(), (CallLog {"~picker"}));

    m_ctrl->SetListener(&m_listener, Solid(kRed), true);
    m_ctrl->Show();
    m_ctrl->SetSelectedMarker(1);
    m_ctrl->OnColorChange(Solid(kBlue));
    CUI_ColorPickerCtrl::Destroy();

    EXPECT_EQ(Take(), (CallLog {"L.OnColorPickerChange(type 0 0:0,0,255,255#1 1:0,0,255,255#2)"}));
}

TEST(ColorPickerCtrlWithoutPlatform, WorksWithoutAPicker)
{
    cmtest::ColorEnvironment environment;
    CUI_ColorPickerInterf::SetUIFactory(nullptr);
    EXPECT_EQ(CUI_ColorPickerInterf::CreateUI(nullptr), nullptr);

    CallLog log;
    RecordingListener listener(log, "L");
    CUI_ColorPickerCtrl* ctrl = CUI_ColorPickerCtrl::GetInstance();
    ctrl->SetListener(&listener, Solid(kRed), true);
    ctrl->Show();
    ctrl->OnGradient(true);
    // The solid red was loaded into the gradient editor as linear, so turning gradients on gives
    // the linear type even with no picker.
    EXPECT_EQ(ctrl->GetColorType(), CM_Color::kLinearGradient);
    CUI_ColorPickerCtrl::Destroy();
    EXPECT_EQ(log, (CallLog {"L.OnColorTypeChange(1)"}));
}

} // namespace
