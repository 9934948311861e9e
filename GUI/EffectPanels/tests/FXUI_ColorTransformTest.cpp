/*
 * Drives the colour transform panel through its real form with mouse and keyboard, then checks the
 * effect's curves, the field texts and the undo history. A test opens the panel at a scene frame,
 * while curves count from the effect's own start, so scene frame kStart + 5 is curve frame 5.
 * Expected numbers rest on the keys the fixture sets: multipliers of 1.5 and offsets of 100 at
 * curve frame 5. Curves are fetched again for each check rather than held across edits and undo.
 */
#include "FXUI_TestWorld.h"

#include "FXUI_ColorTransform.h"

#include <QCheckBox>

namespace {

class ColorTransformPanel : public FXUI_World
{
protected:
    // Host has already run FinishCreate and Refresh when the settings manager is handed over, so
    // it is in place before a test touches a widget. A null panel is passed on for the caller's
    // ASSERT to stop at.
    FXUI_ColorTransform* Open(int frame)
    {
        auto* panel = Host<FXUI_ColorTransform>("FXUI_ColorTransform.ui", kTransform, frame);
        if (panel)
            panel->SetSettingsManager(&m_settings);
        return panel;
    }
};

TEST_F(ColorTransformPanel, KeyButtonsAndFieldsFollowTheFrame)
{
    struct Case
    {
        const char* name;
        int frame;
        bool fields, add, remove;
    };
    // Fields work only on a key, adding only between keys, and removing only on an inner key,
    // because the first and last keys must stay. Frame 0 lies before the effect's start at 2, so
    // there everything is off.
    const Case cases[] = {
        {"first frame, a key", kStart, true, false, false},
        {"last frame, a key", kStart + 19, true, false, false},
        {"a key between", kStart + 5, true, false, true},
        {"between keys", kStart + 3, false, true, false},
        {"before the effect", 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening again replaces the window, so widgets are looked up anew for each case.
        ASSERT_TRUE(Open(c.frame));
        for (const char* name : {"multRed", "multAlpha", "addGreen", "addAlpha"}) {
            EXPECT_EQ(Edit((std::string(name) + "Edit").c_str())->isEnabled(), c.fields) << name;
            EXPECT_EQ(Child<QSlider>((std::string(name) + "Slider").c_str())->isEnabled(), c.fields) << name;
        }
        EXPECT_EQ(Child<QAbstractButton>("addPoint")->isEnabled(), c.add);
        EXPECT_EQ(Child<QAbstractButton>("removePoint")->isEnabled(), c.remove);
    }
}

TEST_F(ColorTransformPanel, AddedKeyCanBeEditedAndRemoved)
{
    FXUI_ColorTransform* panel = Open(kStart + 3);
    ASSERT_TRUE(panel);
    Click(Child<QAbstractButton>("addPoint"));
    EXPECT_EQ(UndoLabel(), "Add Color Key Frame");
    // One click keys all eight channels at curve frame 3, as a single undo step.
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_TRUE(Curve(channel).IsKeyPoint(3)) << channel;
    EXPECT_TRUE(Edit("addBlueEdit")->isEnabled());
    EXPECT_TRUE(Child<QAbstractButton>("removePoint")->isEnabled());

    Type(Edit("addBlueEdit"), "-40", true);
    EXPECT_EQ(UndoLabel(), "Change Color Transform");
    // One step for the key and one for the value: Type sends both Return and a focus loss, yet the
    // edit is recorded once.
    EXPECT_EQ(UndoDepth(), 2);
    EXPECT_DOUBLE_EQ(Curve(FX_ColorTransform::kBlueAdd).ValueAt(3), -40);
    EXPECT_EQ(Text("addBlueEdit"), "-40");

    Click(Child<QAbstractButton>("removePoint"));
    EXPECT_EQ(UndoLabel(), "Remove Color Key Frame");
    EXPECT_FALSE(Curve(FX_ColorTransform::kBlueAdd).IsKeyPoint(3));
    // With the key gone, frame 3 lies between the keys at 0 and 5 again, so its fields are
    // disabled.
    EXPECT_FALSE(Edit("addBlueEdit")->isEnabled());
}

TEST_F(ColorTransformPanel, SliderPositionsMapToMultipliers)
{
    ASSERT_TRUE(Open(kStart + 5));
    auto* slider = Child<QSlider>("multGreenSlider");
    // The slider has 500 positions per 1.0 of multiplier: 1.5 * 500 = 750.
    EXPECT_EQ(slider->value(), 750);
    EXPECT_EQ(Text("multGreenEdit"), "1.5");
    slider->setFocus();
    // Home moves to the lowest position, so the page steps that follow land on 250, 500 and 750.
    QTest::keyClick(slider, Qt::Key_Home);
    struct Step
    {
        int position;
        double multiplier;
        const char* shown;
    };
    for (const Step s : {Step {250, 0.5, "0.5"}, {500, 1.0, "1"}, {750, 1.5, "1.5"}}) {
        QTest::keyClick(slider, Qt::Key_PageUp);
        ASSERT_EQ(slider->value(), s.position);
        EXPECT_DOUBLE_EQ(Curve(FX_ColorTransform::kGreenMul).ValueAt(5), s.multiplier);
        EXPECT_EQ(Text("multGreenEdit"), s.shown);
    }
    EXPECT_EQ(UndoLabel(), "Change Color Transform");

    // A multiplier that falls between positions: the slider is cut to 617.
    Curve(FX_ColorTransform::kRedMul).AddPoint(true, false, 7, 1.2345, false);
    // The key was written straight to the curve, so the panel is opened afresh to read it: 1.2345
    // * 500 = 617.25 gives 617, and the field shows two decimals.
    ASSERT_TRUE(Open(kStart + 7));
    EXPECT_EQ(Child<QSlider>("multRedSlider")->value(), 617);
    EXPECT_EQ(Text("multRedEdit"), "1.23");
}

TEST_F(ColorTransformPanel, DragPreviewsAndCommitsOnceOnRelease)
{
    ASSERT_TRUE(Open(kStart + 5));
    auto* slider = Child<QSlider>("addRedSlider");
    // The handle's place is taken before the press, since it moves with the value.
    const QPoint start = Handle(slider);
    // Cleared after opening so that only notices raised by the drag are counted.
    m_notices.m_effectNotices = 0;
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    QTest::mouseMove(slider, start + QPoint(30, 0));
    QTest::mouseMove(slider, start + QPoint(60, 0));
    // Without real movement the checks after the release would prove nothing.
    ASSERT_GT(slider->value(), 100);
    EXPECT_GT(m_notices.m_effectNotices, 0);
    EXPECT_EQ(UndoDepth(), 0);
    // The preview sends notices but leaves the curve at its key value of 100 until the release.
    EXPECT_DOUBLE_EQ(Curve(FX_ColorTransform::kRedAdd).ValueAt(5), 100);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(60, 0));
    EXPECT_EQ(UndoDepth(), 1);
    EXPECT_EQ(UndoLabel(), "Change Color Transform");
    EXPECT_DOUBLE_EQ(Curve(FX_ColorTransform::kRedAdd).ValueAt(5), slider->value());
    EXPECT_EQ(Text("addRedEdit"), std::to_string(slider->value()));
}

TEST_F(ColorTransformPanel, TypedValuesWithinAThousandthOrRefusedChangeNothing)
{
    FXUI_ColorTransform* panel = Open(kStart);
    ASSERT_TRUE(panel);
    // The field takes three decimals: 1.0004 arrives as 1.000.
    Type(Edit("multRedEdit"), "1.0004", true);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_EQ(Text("multRedEdit"), "1");

    struct Limit
    {
        double value;
        const char* message;
    };
    // Each value lies just outside its bound; 255 itself is accepted below, so the limits are
    // inclusive.
    for (const Limit l :
        {Limit {256, "The value must be at most 255.000000."}, {-255.5, "The value must be at least -255.000000."}}) {
        m_messages.m_texts.clear();
        EXPECT_FALSE(panel->IsValidEntry(l.value, -255, 255));
        ASSERT_EQ(m_messages.m_texts.size(), 1u);
        EXPECT_EQ(m_messages.m_texts[0], l.message);
    }
    m_messages.m_texts.clear();
    EXPECT_TRUE(panel->IsValidEntry(255, -255, 255));
    EXPECT_TRUE(m_messages.m_texts.empty());

    // Typed beyond the limit: refused when the field loses the focus.
    m_messages.m_texts.clear();
    Type(Edit("addGreenEdit"), "256", true);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_DOUBLE_EQ(Curve(FX_ColorTransform::kGreenAdd).ValueAt(0), 0);
    // A single message, although Type presses Return and then leaves the field; the old value is
    // written back.
    ASSERT_EQ(m_messages.m_texts.size(), 1u);
    EXPECT_EQ(m_messages.m_texts[0], "The value must be at most 255.000000.");
    EXPECT_EQ(Text("addGreenEdit"), "0");
}

// Flatten acts on the effect directly, without a command, and works at a frame that has no key.
TEST_F(ColorTransformPanel, FlattenRecordsNothing)
{
    ASSERT_TRUE(Open(kStart + 3));
    ASSERT_FALSE(Transform().IsComposite());
    Click(Child<QCheckBox>("flattenCB"));
    EXPECT_TRUE(Transform().IsComposite());
    EXPECT_EQ(UndoDepth(), 0);
}

TEST_F(ColorTransformPanel, AnotherKindOfLevelLeavesThePanelAlone)
{
    FXUI_ColorTransform* panel = Open(kStart);
    ASSERT_TRUE(panel);
    // The selection changes under an open panel. Refresh finds no colour transform there and
    // leaves the old texts standing.
    Select(kShadow, kStart);
    panel->Refresh();
    EXPECT_EQ(Text("multRedEdit"), "1");
    // The panel now stands for the shadow: its commits do nothing.
    Type(Edit("multRedEdit"), "0.5", true);
    EXPECT_DOUBLE_EQ(Curve(FX_ColorTransform::kRedMul).ValueAt(0), 1);
    EXPECT_EQ(UndoDepth(), 0);

    // A panel that never showed a colour transform commits nothing.
    m_window.reset();
    auto* fresh = Host<FXUI_ColorTransform>("FXUI_ColorTransform.ui", kShadow, 0);
    ASSERT_TRUE(fresh);
    // A value written by the panel would read "1", as above, so "1.00" shows that none was
    // written.
    EXPECT_EQ(Text("multRedEdit"), "1.00");
    Click(Child<QCheckBox>("flattenCB"));
    // Called directly, so the check does not depend on the button being enabled.
    fresh->OnAddKeyFrame();
    Type(Edit("multRedEdit"), "0.25", true);
    EXPECT_EQ(UndoDepth(), 0);
    EXPECT_FALSE(Transform().IsComposite());
}

} // namespace
