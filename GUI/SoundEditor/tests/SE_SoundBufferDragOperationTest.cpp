// The wave pane's drags: what they show while the mouse moves and what
// they write on release. At full zoom: 960 pixels a second, 12 frames a
// second, 80 pixels a frame.
#include "SE_SoundBufferDragOperation.h"

#include "SE_ClipTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class WaveDrags : public setest::ClipData
{
protected:
    WaveDrags()
    {
        // Frames 0 to 24 playing 1.0 to 3.0 s of a 5-second sound; the next
        // clip starts at frame 30.
        Add(0, 24, 1.0f, 3.0f, 5.0f);
        Add(30, 40, 0.0f, 1.0f, 1.0f);
    }

    // The looped selection: left lane 8 to 54, right lane 62 to 108.
    const UT_Rect m_lanes {960, 8, 2881, 108};
};

} // namespace

TEST_F(WaveDrags, EdgesAndTheWholeWindowFollowTheMouseAndLandOnRelease)
{
    struct Case
    {
        SE_SoundBufferDragStartStopTime::Drag_Type type;
        float press;
        std::vector<float> moves;
        float start, stop;
    };
    using D = SE_SoundBufferDragStartStopTime;
    const Case cases[] = {
        {D::kStartEdge, 1.0f, {1.5f}, 1.5f, 3.0f},
        {D::kStartEdge, 1.0f, {-1.0f}, 0.0f, 3.0f},
        {D::kStopEdge, 3.0f, {4.0f, 9.0f}, 1.0f, 5.0f},
        // The first movement right makes it the stop edge for good.
        {D::kEitherEdge, 3.0f, {3.5f, 2.0f}, 1.0f, 2.0f},
        {D::kEitherEdge, 3.0f, {2.5f}, 0.5f, 3.0f},
        {D::kEitherEdge, 3.0f, {3.0f}, 1.0f, 3.0f},
        // The whole window pinned at 0, and at the sound's end.
        {D::kWholeSelection, 2.0f, {1.5f, 0.0f}, 0.0f, 2.0f},
        {D::kWholeSelection, 2.0f, {5.0f}, 3.0f, 5.0f},
        {D::kWholeSelection, 2.0f, {2.5f}, 1.5f, 3.5f},
    };
    for (const Case& c : cases) {
        m_data.SetStartTimeStopTime(0, 1.0f, 3.0f);
        SE_SoundBufferDragStartStopTime drag(&m_data, 0, At(c.press), c.type);
        for (float move : c.moves)
            drag.MouseDragged(At(move));
        EXPECT_NEAR(drag.GetCurrentStartTime(), c.start, 1e-3) << c.type << " " << c.moves.back();
        EXPECT_NEAR(drag.GetCurrentStopTime(), c.stop, 1e-3) << c.type << " " << c.moves.back();
        EXPECT_EQ(m_data.GetStopTime(0), 3.0f) << "nothing written before the release";
        drag.MouseUp();
        EXPECT_NEAR(m_data.GetStartTime(0), c.start, 1e-3);
        EXPECT_NEAR(m_data.GetStopTime(0), c.stop, 1e-3);
    }
}

TEST_F(WaveDrags, TheStopFrameRoundsToTheNearestBoundaryThenTheDataLimitsIt)
{
    struct Case
    {
        int x;
        int frame;
    };
    // Frame 5 after the start time (1.0 s) lies at x 960 + 5 x 80 = 1360.
    const Case cases[] = {
        {1360 + 39, 5}, {1360 + 41, 6}, {1360 - 39, 5}, {960 * 5, 30}, // up to the next clip
        {900, 1}, // at least a frame long
    };
    for (const Case& c : cases) {
        SE_SoundBufferDragStopFrame drag(&m_data, 0);
        EXPECT_EQ(drag.GetCurrentStopFrame(), 24);
        drag.MouseDragged(UT_Point(c.x, 50));
        EXPECT_EQ(drag.GetCurrentStopFrame(), c.frame) << c.x;
        EXPECT_EQ(drag.GetCurrentStartTime(), 1.0f);
        EXPECT_EQ(m_data.GetStopFrame(0), 24);
    }
    SE_SoundBufferDragStopFrame drag(&m_data, 0);
    drag.MouseDragged(UT_Point(1360 + 41, 50));
    drag.MouseUp();
    EXPECT_EQ(m_data.GetStopFrame(0), 6);
}

TEST_F(WaveDrags, APressOnTheFullLevelLineAddsAPointThatFollowsTheMouse)
{
    SE_SoundBufferDragEnvelopePoint drag(&m_data, 0, At(1.5f, 8), -1, true, m_lanes);
    ASSERT_EQ(drag.GetPoint(), 0);
    drag.MouseDragged(At(2.0f, 31)); // half way down the left lane
    MMX_EnvelopeDesc shown;
    ASSERT_TRUE(drag.GetCurrentEnvelope(shown));
    ASSERT_EQ(shown.GetPoints().size(), 1u);
    EXPECT_NEAR(shown.GetPoints()[0].time, 1.0f, 1e-3);
    EXPECT_NEAR(shown.GetPoints()[0].left, 0.5f, 1e-3);
    EXPECT_EQ(shown.GetPoints()[0].right, 1.0f);
    EXPECT_TRUE(Stored().empty());
    drag.MouseUp();
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_NEAR(Stored()[0].left, 0.5f, 1e-3);

    // The right lane: 62 at the top, 108 at the bottom.
    SE_SoundBufferDragEnvelopePoint right(&m_data, 0, At(2.0f, 62), 0, false, m_lanes);
    right.MouseDragged(At(2.0f, 108));
    right.MouseUp();
    EXPECT_NEAR(Stored()[0].right, 0.0f, 1e-3);
    EXPECT_NEAR(Stored()[0].left, 0.5f, 1e-3);
}

TEST_F(WaveDrags, APointDraggedMoreThanFortyPixelsAwayIsRemovedUnlessItComesBack)
{
    struct Case
    {
        std::vector<int> ys;
        size_t kept;
    };
    // The lane rectangle spans y 8 to 108.
    const Case cases[] = {
        {{149}, 0},
        {{148}, 1},
        {{-33}, 0},
        {{-32}, 1},
        {{149, 100}, 1},
    };
    for (const Case& c : cases) {
        MMX_EnvelopeDesc one;
        one.AddPoint(MMX_EnvelopeDesc::TimeAndLevels {0.5f, 1.0f, 1.0f});
        m_data.SetEnvelope(0, one);
        SE_SoundBufferDragEnvelopePoint drag(&m_data, 0, At(1.5f, 8), 0, true, m_lanes);
        for (int y : c.ys)
            drag.MouseDragged(At(1.5f, y));
        MMX_EnvelopeDesc shown;
        EXPECT_EQ(drag.GetCurrentEnvelope(shown), c.kept == 1) << c.ys.back();
        drag.MouseUp();
        EXPECT_EQ(Stored().size(), c.kept) << c.ys.back();
    }
}

TEST_F(WaveDrags, EightPointsRefuseANinthAndTheDragDoesNothing)
{
    MMX_EnvelopeDesc full;
    for (int i = 0; i < 8; ++i)
        full.AddPoint(MMX_EnvelopeDesc::TimeAndLevels {0.2f * float(i), 1.0f, 1.0f});
    m_data.SetEnvelope(0, full);
    SE_SoundBufferDragEnvelopePoint drag(&m_data, 0, At(2.7f, 8), -1, true, m_lanes);
    EXPECT_EQ(drag.GetPoint(), -1);
    drag.MouseDragged(At(2.9f, 100));
    MMX_EnvelopeDesc shown;
    drag.GetCurrentEnvelope(shown);
    EXPECT_EQ(shown.GetPoints(), full.GetPoints());
    drag.MouseUp();
    EXPECT_EQ(Stored(), full.GetPoints());

    // A point index the envelope does not hold is no drag either.
    SE_SoundBufferDragEnvelopePoint stray(&m_data, 0, At(2.7f, 8), 12, true, m_lanes);
    EXPECT_EQ(stray.GetPoint(), -1);
    stray.MouseDragged(At(2.9f, 200));
    stray.MouseUp();
    EXPECT_EQ(Stored(), full.GetPoints());
}
