/*
 * Runs the timeline's command handler against a scene with added levels, once through the buttons
 * of a dock and once through the select-all commands. Both tests point the global cell iterator at
 * the scene before they act and empty it again at the end. The first also connects a timeline to
 * the data; the second has none, so its commands work on the iterator's selection alone.
 */
#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_CmdUI.h"
#include "GUT_TestApp.h"
#include "TL_SplitterWindowQT.h"
#include "TL_TimelineCommandHandlerQT.h"
#include "TL_TimelineDockFrame.h"
#include "TL_WebQuibTimeline.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

class TimelineDock : public guttest::GuiTest
{
};

TEST_F(TimelineDock, ButtonsSelectLayersAndPlayUntilUnbound)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    for (const char16_t* name : {u"Walk", u"Run"})
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId()));
    TL_TimelineCommandHandlerQT handler;
    // The handler and the timeline need each other: the window takes the handler when it is built,
    // and the handler gets the timeline afterwards.
    TL_WebQuibTimeline timeline(new TL_SplitterWindowQT(&handler));
    handler.SetTimeline(&timeline);
    TL_TimelineDockFrame dock(&handler, nullptr, nullptr);
    AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
    iterator.Initialize(scene, scene->GetSPCompositionOrder());
    timeline.ConnectToDataSet(&set, &AS_GlobalCellIteratorObservable(), nullptr);
    dock.show();
    ASSERT_GE(timeline.GetLayerList()->GetNumberOfLayers(), 2);
    const auto current = [&timeline] { return timeline.GetLayerList()->GetSelection().GetCurrentSelectedLayer(); };
    const auto click = [&dock](const char* name) {
        auto* button = dock.findChild<QPushButton*>(QString::fromLatin1(name));
        // A failed assertion leaves just this lambda and not the test, and it needs the lambda to
        // return void.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click("nextLevel");
    click("nextLevel");
    EXPECT_EQ(current(), 1);
    click("previousLevel");
    EXPECT_EQ(current(), 0);
    click("play");
    EXPECT_TRUE(timeline.IsPlaying());
    click("stop");
    EXPECT_FALSE(timeline.IsPlaying());
    // Playback is started again so that the disconnect has something to stop.
    click("play");
    timeline.ConnectToDataSet(nullptr, nullptr, nullptr);
    EXPECT_FALSE(timeline.IsPlaying()) << "unbinding stops playback";
    click("play");
    EXPECT_FALSE(timeline.IsPlaying()) << "nothing plays without data";
    // The iterator is global while the scene comes from the local set, so it is emptied before the
    // set is destroyed.
    iterator.Initialize(nullptr, nullptr);
}

// The scene views' select all and deselect, handed to the timeline.
TEST_F(TimelineDock, SelectAllTakesEveryLevelAndDeselectEmpties)
{
    CAnimationSetObj set;
    set.InitializeEmptyAnim(UT_String(u"Strip"));
    CDopeSheetObj* scene = set.GetCurrentDopeSheet();
    for (const char16_t* name : {u"Walk", u"Run"})
        scene->AddLevel(AS_VectorGraphicLevelObj::BuildLevel(UT_String(name), scene->GetNextLevelId()));
    AS_CellIterator& iterator = AS_GlobalCellIteratorObservable();
    iterator.Initialize(scene, scene->GetSPCompositionOrder());
    TL_TimelineCommandHandlerQT handler;
    TL_TimelineCommHandlerQTIntr& commands = handler;
    GUT_CmdUI update;
    commands.OnSelectAll();
    // The expected count comes from the composition order, so levels the scene may have had before
    // the two were added are counted too.
    EXPECT_EQ(iterator.GetAbsoluteSelection().GetNumberOfLevels(),
        scene->GetSPCompositionOrder()->GetVisibleSize(AS_COVisIdx::kAllGroup));
    EXPECT_TRUE(iterator.IsWholeLevelsSelection());
    commands.OnUpdateDeselectAll(&update);
    EXPECT_TRUE(update.IsEnabled());
    commands.OnDeselectAll();
    EXPECT_TRUE(iterator.IsEmptySelection());
    // The same update object is used again, so the handler has to switch it off as well as on.
    commands.OnUpdateDeselectAll(&update);
    EXPECT_FALSE(update.IsEnabled());
    EXPECT_FALSE(commands.IsDeletePossible());
    iterator.Initialize(nullptr, nullptr);
}
