/*
 * Checks how a manager keeps a brush preset and an eraser preset in step with the current pen of
 * an observable. Control runs both ways: initialising or switching the manager sets the current
 * pen and sends a notice, while notices sent by others make it read the current pen back into its
 * presets. A recording listener on the same observable shows what the manager sends. InitPenStyles
 * has to come first, since switching does nothing before it. Presets are matched to pens by name,
 * and the current pen is a pointer to a preset, so a dying manager must clear it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CPenStyle.h"
#include "GR_PenStyleManager.h"
#include "GR_PenStyleObservable.h"

namespace {

// Records every notice it hears.
struct Listener : GR_PenStyleObserverInterface
{
    void OnUpdatePenstyleEditor(const OB_PenStyleUpdateData& data) override { heard.push_back(data); }
    std::vector<OB_PenStyleUpdateData> heard;
};

struct PenStyleManagerTest : ::testing::Test
{
    PenStyleManagerTest() { observable.AddObserver(&listener); }

    // Names the listener as the sender, so the notice reaches the manager without being recorded
    // in heard.
    void Notify(int32_t kind)
    {
        observable.UpdateAllObserver(
            &listener, OB_PenStyleUpdateData(kind, true, true, OB_PenStyleUpdateData::kSingle, 1));
    }

    // Declared first and so destroyed last: the manager still needs the observable when it goes.
    GR_PenStyleObservable observable;
    Listener listener;
    GR_PenStyleManager manager {observable};
};

TEST_F(PenStyleManagerTest, InitMakesTheDefaultBrushCurrentAndTellsTheOthers)
{
    manager.InitPenStyles();
    ASSERT_EQ(listener.heard.size(), 1u);
    const OB_PenStyleUpdateData& notice = listener.heard[0];
    EXPECT_EQ(notice.m_kind, OB_PenStyleUpdateData::kPenEdited);
    EXPECT_TRUE(notice.m_applyToSelection);
    EXPECT_TRUE(notice.m_applyToText);
    EXPECT_EQ(notice.m_status, OB_PenStyleUpdateData::kSingle);
    EXPECT_EQ(notice.m_value, 1);
    EXPECT_EQ(observable.GetCurrentPen(), &manager.GetBrushStyle());
    EXPECT_EQ(manager.GetBrushStyle().m_minSize, 3u);
    EXPECT_EQ(manager.GetBrushStyle().m_maxSize, 12u);
    EXPECT_EQ(manager.GetEraserStyle().m_name, manager.GetBrushStyle().m_name);
    EXPECT_TRUE(manager.IsBrushMode());

    // Registered once however often it is initialised.
    manager.InitPenStyles();
    // Clears the notices from initialising. Of the two sent next, the first names the listener as
    // sender and passes it by, and the second names nobody, so one is heard.
    listener.heard.clear();
    Notify(OB_PenStyleUpdateData::kColorChanged);
    observable.UpdateAllObserver(nullptr, OB_PenStyleUpdateData());
    EXPECT_EQ(listener.heard.size(), 1u);
}

TEST_F(PenStyleManagerTest, SwitchingNotifiesOnlyOnAChangeOfMode)
{
    manager.switchToEraserStyle();
    EXPECT_TRUE(listener.heard.empty()) << "before InitPenStyles brush mode is off";
    manager.InitPenStyles();
    listener.heard.clear();

    manager.switchToEraserStyle();
    manager.switchToEraserStyle();
    ASSERT_EQ(listener.heard.size(), 1u);
    EXPECT_EQ(listener.heard[0].m_kind, OB_PenStyleUpdateData::kBrushEraserSwitched);
    EXPECT_FALSE(listener.heard[0].m_applyToSelection);
    EXPECT_TRUE(listener.heard[0].m_applyToText);
    EXPECT_EQ(observable.GetCurrentPen(), &manager.GetEraserStyle());
    EXPECT_FALSE(manager.IsBrushMode());

    manager.switchToBrushStyle();
    // The list was not cleared in between: one notice from the switch to the eraser and one from
    // the switch back.
    EXPECT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(observable.GetCurrentPen(), &manager.GetBrushStyle());
}

TEST_F(PenStyleManagerTest, NoticesUpdateThePresets)
{
    manager.InitPenStyles();
    CPenStyle other;
    other.m_name = u"Other";
    other.m_maxSize = 40;
    observable.SetCurrentPen(&other);
    Notify(OB_PenStyleUpdateData::kPenEdited);
    EXPECT_EQ(manager.GetBrushStyle().m_maxSize, 12u) << "a pen of another name is not the brush";

    // A chosen pen that bears the presets' name is copied into both.
    CPenStyle chosen = manager.GetBrushStyle();
    chosen.m_maxSize = 33;
    // The observable keeps the address of this local pen, so the later changes to chosen need just
    // a notice and no further SetCurrentPen.
    observable.SetCurrentPen(&chosen);
    Notify(OB_PenStyleUpdateData::kSelectionOrPressure);
    EXPECT_EQ(manager.GetBrushStyle().m_maxSize, 33u);
    EXPECT_EQ(manager.GetEraserStyle().m_maxSize, 33u);

    chosen.m_colorId = UT_Id(9);
    Notify(OB_PenStyleUpdateData::kColorChanged);
    EXPECT_EQ(manager.GetBrushStyle().m_colorId, UT_Id(9));
    EXPECT_EQ(manager.GetEraserStyle().m_colorId, UT_Id(9));

    chosen.m_name = u"Renamed";
    // By now the pen's name differs from that of the presets. A rename notice must therefore reach
    // them without the match by name that an edit requires.
    Notify(OB_PenStyleUpdateData::kPenRenamed);
    EXPECT_EQ(manager.GetBrushStyle().m_name, UT_String(u"Renamed"));
    EXPECT_EQ(manager.GetEraserStyle().m_name, UT_String(u"Renamed"));
    EXPECT_EQ(manager.GetCurrentStyle().m_name, UT_String(u"Renamed")) << "the current copy follows the mode";
}

TEST_F(PenStyleManagerTest, DeletedPresetIsReplacedByTheOther)
{
    manager.InitPenStyles();
    manager.switchToEraserStyle();
    // The editor changes the eraser preset in place: the presets part.
    CPenStyle* eraser = observable.GetCurrentPen();
    eraser->m_name = u"Eraser";
    eraser->m_maxSize = 50;
    Notify(OB_PenStyleUpdateData::kPenEdited);
    EXPECT_EQ(manager.GetBrushStyle().m_name, UT_String(u"Pen"));
    EXPECT_EQ(manager.GetCurrentStyle().m_maxSize, 50u);

    CPenStyle deleted;
    deleted.m_name = u"Pen";
    // The brush bears the deleted name and takes over the eraser's values, size 50 included. The
    // unknown name further down matches neither preset and changes nothing.
    manager.styleWasDelete(deleted);
    EXPECT_EQ(manager.GetBrushStyle().m_name, UT_String(u"Eraser"));
    EXPECT_EQ(manager.GetBrushStyle().m_maxSize, 50u);

    CPenStyle unknown;
    unknown.m_name = u"Nobody";
    manager.styleWasDelete(unknown);
    EXPECT_EQ(manager.GetEraserStyle().m_name, UT_String(u"Eraser"));
}

TEST(PenStyleManager, DestroyedManagerLeavesNoPointerBehind)
{
    GR_PenStyleObservable observable;
    {
        // The inner block ends the manager before the observable. If its destructor left its
        // registration behind, the last notice would call into a dead object.
        GR_PenStyleManager manager(observable);
        manager.InitPenStyles();
        EXPECT_EQ(observable.GetCurrentPen(), &manager.GetBrushStyle());
    }
    EXPECT_EQ(observable.GetCurrentPen(), nullptr);
    observable.UpdateAllObserver(nullptr, OB_PenStyleUpdateData());
}

TEST(PenStyleManager, GlobalManagerFollowsTheGlobalObservable)
{
    GR_GlobalPenStyleManager.InitPenStyles();
    EXPECT_EQ(GR_GlobalPenStyleObservable.GetCurrentPen(), &GR_GlobalPenStyleManager.GetBrushStyle());
    // Reached through a call, they are the same objects.
    EXPECT_EQ(&GR_GlobalPenStyleManager(), &GR_GlobalPenStyleManager);
    EXPECT_EQ(&GR_GlobalPenStyleObservable(), &GR_GlobalPenStyleObservable);
}

} // namespace
