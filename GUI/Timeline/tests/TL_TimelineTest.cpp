#include "AS_CellIteratorObservable.h"
#include "AS_SPCompositionOrder.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "GUT_CmdUI.h"
#include "GUT_TestApp.h"
#include "TL_TimelineCommandHandlerQT.h"
#include "TL_TimelineDockFrame.h"
#include "TL_WebQuibTimeline.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(TimelineLayerList, NextAndPreviousStartAtTheFirstAndStopAtTheEnds)
{
    struct Case
    {
        int count;
        int from;
        bool next;
        int expected;
    };
    const Case cases[] = {
        {3, -1, true, 0},
        {3, -1, false, 0},
        {3, 0, true, 1},
        {3, 2, true, 2},
        {3, 1, false, 0},
        {3, 0, false, 0},
        {0, -1, true, -1},
        {0, -1, false, -1},
    };
    for (const Case& c : cases) {
        TL_WebQuibLayerList layers;
        layers.SetLayerCount(c.count);
        for (int i = 0; i <= c.from; ++i)
            layers.NextLevel();
        ASSERT_EQ(layers.GetSelectedLayer(), c.from);
        c.next ? layers.NextLevel() : layers.PreviousLevel();
        EXPECT_EQ(layers.GetSelectedLayer(), c.expected) << c.count << " " << c.from << " " << c.next;
    }
}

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
    TL_WebQuibTimeline timeline(&handler);
    handler.SetTimeline(&timeline);
    TL_TimelineDockFrame dock(&handler, nullptr, nullptr);
    timeline.ConnectToDataSet(&set, nullptr);
    dock.show();
    ASSERT_GT(timeline.GetLayerList()->GetLayerCount(), 2);
    const auto click = [&dock](const char* name) {
        auto* button = dock.findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click("nextLevel");
    click("nextLevel");
    EXPECT_EQ(timeline.GetLayerList()->GetSelectedLayer(), 1);
    click("previousLevel");
    EXPECT_EQ(timeline.GetLayerList()->GetSelectedLayer(), 0);
    click("play");
    EXPECT_TRUE(timeline.IsPlaying());
    click("stop");
    EXPECT_FALSE(timeline.IsPlaying());
    click("play");
    timeline.ConnectToDataSet(nullptr, nullptr);
    EXPECT_FALSE(timeline.IsPlaying()) << "unbinding stops playback";
    click("play");
    EXPECT_FALSE(timeline.IsPlaying()) << "nothing plays without data";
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
    EXPECT_EQ(iterator.GetAbsoluteSelection().GetNumberOfLevels(),
        scene->GetSPCompositionOrder()->GetVisibleSize(AS_COVisIdx::kAllGroup));
    EXPECT_TRUE(iterator.IsWholeLevelsSelection());
    commands.OnUpdateDeselectAll(&update);
    EXPECT_TRUE(update.IsEnabled());
    commands.OnDeselectAll();
    EXPECT_TRUE(iterator.IsEmptySelection());
    commands.OnUpdateDeselectAll(&update);
    EXPECT_FALSE(update.IsEnabled());
    EXPECT_FALSE(commands.IsDeletePossible());
    iterator.Initialize(nullptr, nullptr);
}
