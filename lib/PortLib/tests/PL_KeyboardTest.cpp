/*
 * Checks how a keyboard and mouse state turns into the answers that editing tools ask for. Flags
 * takes the state as one integer, maps it to its own bits and answers questions about key
 * combinations; the tool overrides also depend on the registered UT_Config, which ConfigGuard
 * swaps in for the length of a test. Key codes are checked the same way, as plain numbers. The
 * last test creates a QGuiApplication and sends it key events, while others expect that no
 * application exists, so it needs a process of its own.
 */
#include "PL_Keyboard.h"

#include <memory>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

#include "UT_ConfigKeys.h"

namespace {

// These are the values of Qt's keyboard modifiers, followed by those of its mouse buttons. No two
// share a bit, so one int can hold any mix of them. Flags maps Qt's Control to command and Qt's
// Meta to control, as Qt does for the keys of a Mac.
constexpr int kShift = 0x02000000;
constexpr int kCtrl = 0x04000000; // command
constexpr int kAlt = 0x08000000;
constexpr int kMeta = 0x10000000; // control
constexpr int kLeft = 1, kRight = 2, kMiddle = 4;

using F = PL_Keyboard::Flags;

// A configuration that gives three switches one common value, so a test can run with all of them
// off or all of them on. The product texts are there only because the base class asks for them.
class SwitchConfig : public UT_Config
{
public:
    explicit SwitchConfig(bool value)
        : m_value(value)
    { }
    UT_String BuildProductName() const override { return u"Pellar"; }
    UT_String BuildProductNameText() const override { return u"Pellar"; }
    UT_String GetVersionText() const override { return u"1.0"; }
    UT_String BuildRegistryHeader() const override { return u"Pellar"; }
    UT_String Build_DD_MineType() const override { return u"application/pellar.dd"; }

protected:
    void OverwriteConfigs() override
    {
        for (BoolConfig_t key :
            {UT_ConfigKey::kPickerOverrideKey, UT_ConfigKey::kZoomCommandsDisabled, UT_ConfigKey::kRotateOverrideKey})
            SetConfig(key, m_value);
        CheckConfigs();
    }

private:
    bool m_value;
};

// The registered configuration is shared by the whole process. Registering null at the end of the
// scope keeps the switches of one test from reaching the next, so the guard must outlive the
// questions asked under it.
struct ConfigGuard
{
    explicit ConfigGuard(bool value) { UT_Config::Register(new SwitchConfig(value)); }
    ~ConfigGuard() { UT_Config::Register(nullptr); }
};

} // namespace

TEST(PLKeyboard, EventStateMapsToFlagBits)
{
    const struct
    {
        int state;
        int32_t bits;
    } cases[] = {
        {0, 0},
        {kShift, F::kShift},
        {kCtrl, F::kCommand},
        {kAlt, F::kAlternate},
        {kMeta, F::kControl},
        {kLeft, F::kLeftButton},
        {kRight, F::kRightButton},
        {kMiddle, F::kMiddleButton},
        {kCtrl | kLeft, F::kCommand | F::kLeftButton},
        {kShift | kCtrl | kAlt | kMeta | kLeft | kRight | kMiddle, 127},
    };
    for (const auto& c : cases)
        EXPECT_EQ(F(c.state).GetBits(), c.bits) << std::hex << c.state;
    // A bool has a meaning of its own here. Read as an event state, true would be 1, the left
    // button, and the bits would not be 0.
    EXPECT_EQ(F(false).GetBits(), 0);
    EXPECT_EQ(F(true).GetBits(), 0) << "no GUI application: no live state";
    EXPECT_TRUE(F(kShift) != F(kAlt));
    EXPECT_FALSE(F(kShift) != F(kShift));
}

TEST(PLKeyboard, SelectionAndDragQuestions)
{
    const F commandClick(kCtrl | kLeft);
    EXPECT_TRUE(commandClick.IsLassoKeyPressed());
    EXPECT_TRUE(commandClick.IsDiscontinuousSelection());
    EXPECT_TRUE(commandClick.DragLoopMode());
    EXPECT_FALSE(commandClick.IsDragCopyKeyPressed());

    const F alternate(kAlt);
    EXPECT_TRUE(alternate.IsDragCopyKeyPressed());
    EXPECT_FALSE(alternate.IsDragLinkKeyPressed());
    EXPECT_TRUE(alternate.ContourEditorAddControlPoint());

    // Adding command to the alternate key turns a copy into a link: the two drag questions exclude
    // each other. The question for a copy during a select override accepts the pair all the same.
    const F alternateCommand(kAlt | kCtrl);
    EXPECT_FALSE(alternateCommand.IsDragCopyKeyPressed());
    EXPECT_TRUE(alternateCommand.IsDragLinkKeyPressed());
    EXPECT_TRUE(alternateCommand.IsDragCopyDuringSelectOverrideKeyPressed());
    // The number is an event state, not flag bits: it contains the three buttons but no modifier,
    // since those start at 0x02000000.
    EXPECT_FALSE(F(127).IsDragDropSpecialKeyPressed());
}

TEST(PLKeyboard, ToolOverridesWithTheProductConfiguration)
{
    // With false, the picker and rotate overrides are switched off and zooming is not disabled.
    // That is why the picker and rotate columns below stay false in every row.
    ConfigGuard config(false);
    struct Case
    {
        int state;
        bool space;
        bool select, paint, picker, zoom, rotate, move;
    };
    // No row expects more than one override. Shift paints only while space is up, and space alone
    // moves only without a modifier. Control with space zooms; adding the alternate key changes
    // nothing, but adding shift ends it.
    const Case cases[] = {
        {kCtrl | kShift, false, true, false, false, false, false, false},
        {kCtrl | kMeta, false, false, false, false, false, false, false},
        {kCtrl, true, false, false, false, false, false, false},
        {kShift, false, false, true, false, false, false, false},
        {kShift, true, false, false, false, false, false, false},
        {kAlt, false, false, false, false, false, false, false},
        {kMeta, true, false, false, false, true, false, false},
        {kMeta | kAlt, true, false, false, false, true, false, false},
        {kMeta | kShift, true, false, false, false, false, false, false},
        {0, true, false, false, false, false, false, true},
        {kShift, true, false, false, false, false, false, false},
        {kMeta | kCtrl, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // The space bar is passed in as an argument and not read live, so the table needs neither
        // a keyboard nor an application.
        const F f(c.state);
        EXPECT_EQ(f.IsSelectOverrideKeyPressed(c.space), c.select) << std::hex << c.state << " " << c.space;
        EXPECT_EQ(f.IsPaintOverrideKeyPressed(c.space), c.paint) << std::hex << c.state << " " << c.space;
        EXPECT_EQ(f.IsPickerOverrideKeyPressed(c.space), c.picker) << std::hex << c.state << " " << c.space;
        EXPECT_EQ(f.IsZoomOverrideKeyPressed(c.space), c.zoom) << std::hex << c.state << " " << c.space;
        EXPECT_EQ(f.IsRotateOverrideKeyPressed(c.space), c.rotate) << std::hex << c.state << " " << c.space;
        EXPECT_EQ(f.IsMoveOverrideKeyPressed(c.space), c.move) << std::hex << c.state << " " << c.space;
    }
}

TEST(PLKeyboard, ConfigurationSwitchesTurnOverridesOnAndOff)
{
    // All three switches are on, which enables the picker and rotate overrides but disables
    // zooming.
    ConfigGuard config(true);
    EXPECT_TRUE(F(kAlt).IsPickerOverrideKeyPressed(false));
    EXPECT_FALSE(F(kAlt | kShift).IsPickerOverrideKeyPressed(false));
    EXPECT_TRUE(F(kMeta | kCtrl).IsRotateOverrideKeyPressed(false));
    EXPECT_FALSE(F(kMeta | kCtrl).IsRotateOverrideKeyPressed(true));
    // This and the next line repeat combinations that zoom and move in the table above; with the
    // switches on, neither does.
    EXPECT_FALSE(F(kMeta).IsZoomOverrideKeyPressed(true));
    EXPECT_FALSE(F(0).IsMoveOverrideKeyPressed(true));
}

TEST(PLKeyboard, KeyQuestions)
{
    using K = PL_Keyboard::Key;
    for (int code : {0x01000020, 0x01000021, 0x01000022, 0x01000023})
        EXPECT_TRUE(K(code).modifierKey()) << std::hex << code;
    EXPECT_FALSE(K(0x01000024).modifierKey()) << "caps lock";
    EXPECT_TRUE(K(0x01000012).leftArrowKey());
    EXPECT_TRUE(K(0x01000013).upArrowKey());
    EXPECT_TRUE(K(0x01000014).rightArrowKey());
    EXPECT_TRUE(K(0x01000015).downArrowKey());
    EXPECT_TRUE(K(0x01000000).escapeKey());
    // Qt has separate codes for Backspace and Delete, and both count as the delete key.
    EXPECT_TRUE(K(0x01000003).deleteKey());
    EXPECT_TRUE(K(0x01000007).deleteKey());
    EXPECT_FALSE(K(0x20).deleteKey());
    EXPECT_FALSE(K(0x01000012).upArrowKey());
    EXPECT_FALSE(PL_Keyboard::IsSpacePressed()) << "no GUI application";
}

TEST(PLKeyboard, SpaceBarIsFollowedThroughTheApplicationsKeyEvents)
{
    // Qt allows one application object at a time, so the test cannot create its own if another is
    // alive.
    if (QCoreApplication::instance())
        GTEST_SKIP() << "needs a process of its own (as ctest runs it)";
    // QGuiApplication keeps references to argc and argv, so both have to stay valid for as long as
    // it exists; static storage sees to that.
    static int argc = 1;
    static char name[] = "PortLib_tests";
    static char* argv[] = {name, nullptr};
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Pellar"));
    QObject target;
    // The events go to a plain object with no window or focus. sendEvent returns after delivery,
    // so the state can be asked for right away.
    auto send = [&](QEvent::Type type, int key, bool repeat) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&target, &event);
    };
    EXPECT_FALSE(PL_Keyboard::IsSpacePressed());
    send(QEvent::KeyPress, Qt::Key_Space, false);
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed());
    send(QEvent::KeyRelease, Qt::Key_Space, true);
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed()) << "auto-repeat releases do not count";
    // Pressing another key must not disturb what is remembered about the space bar.
    send(QEvent::KeyPress, Qt::Key_A, false);
    EXPECT_TRUE(PL_Keyboard::IsSpacePressed());
    send(QEvent::KeyRelease, Qt::Key_Space, false);
    EXPECT_FALSE(PL_Keyboard::IsSpacePressed());
    send(QEvent::KeyPress, Qt::Key_Space, false);
    QEvent deactivate(QEvent::ApplicationDeactivate);
    // Sent to the application itself, not to the target, because losing the focus concerns the
    // program as a whole.
    QCoreApplication::sendEvent(app.get(), &deactivate);
    EXPECT_FALSE(PL_Keyboard::IsSpacePressed()) << "focus lost: the release may never come";
}
