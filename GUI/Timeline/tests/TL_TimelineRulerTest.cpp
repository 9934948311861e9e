/*
 * Drives the ruler, its range handles, the zoom slider and the tick drawing by pixel positions and
 * checks the frames, values and codes that result. The common thread is the step from pixels to
 * cells: a position divided by the cell width gives a cell, which is then held inside the allowed
 * range. Mouse tests go through a PaneHost, which takes pane coordinates, while direct calls use
 * the control's own. Drawing tests count pixels on a Canvas.
 */
#include "TL_TimelineRuler.h"
#include "TL_ControlPane.h"
#include "TL_RangeBar.h"
#include "TL_Ruler.h"
#include "TL_ScaleFactorSelector.h"
#include "TL_TestCanvas.h"
#include "TL_TimelineBar.h"
#include "TL_TimelineMapper.h"

#include <gtest/gtest.h>

namespace {

using tltest::CodeRecorder;
using tltest::PaneHost;

// A ruler of ten 16-pixel cells at x = 40 of its pane.
class RulerTest : public guttest::GuiTest
{
protected:
    void SetUp() override
    {
        guttest::GuiTest::SetUp();
        m_ruler.SetMapper(&m_mapper);
        // The ruler sits 40 pixels into the pane, so a mix-up of pane and ruler coordinates would
        // shift results by more than two cells.
        m_ruler.SetPosition(40, 0);
        m_ruler.SetSize(160, TL_TimelineRuler::kHeight);
        m_ruler.AddListener(m_codes);
        m_host = std::make_unique<PaneHost>(m_ruler, 300, 40);
    }
    // In the pane's coordinates.
    int At(int x) const { return x + 40; }

    TL_TimelineMapper m_mapper;
    TL_TimelineRuler m_ruler;
    CodeRecorder m_codes;
    std::unique_ptr<PaneHost> m_host;
};

} // namespace

TEST_F(RulerTest, AClickMovesTheCurrentFrameAndTheDragStaysOnTheCells)
{
    m_host->Press(At(37), 10);
    EXPECT_EQ(m_ruler.GetCurrentFrame(), 2);
    EXPECT_EQ(m_codes.m_codes, (std::vector<int> {2, 9898, 2}));
    m_host->Move(At(-30), 10);
    EXPECT_EQ(m_ruler.GetCurrentFrame(), 0) << "left of the first cell";
    // By division alone 250 would be cell 15. Ten cells of 16 pixels end at 160, so the frame is
    // held at 9.
    m_host->Move(At(250), 10);
    EXPECT_EQ(m_ruler.GetCurrentFrame(), 9) << "past the last cell shown";
    m_codes.m_codes.clear();
    m_host->Release(At(250), 10);
    EXPECT_EQ(m_codes.m_codes, (std::vector<int> {9899}));
    EXPECT_EQ(m_ruler.GetCurrentFrameSelector().GetCursorPosition(), 9);
}

TEST_F(RulerTest, RangeHandlesStopOnEachOtherAndALockedBarIgnoresThem)
{
    m_ruler.SetStartFrameRange(2);
    m_ruler.SetEndFrameRange(5);
    m_ruler.SetPlaybackRangeFree(true);
    // The start handle sits on the left edge of cell 2, the end handle on
    // the right edge of cell 5.
    m_host->Press(At(32), 10);
    // Position 120 would be cell 7, beyond the end cell 5, so the start is held at 5.
    m_host->Move(At(120), 10);
    m_host->Release(At(120), 10);
    EXPECT_EQ(m_ruler.GetStartFrameRange(), 5) << "the start stops at the end";
    EXPECT_EQ(m_ruler.GetEndFrameRange(), 5);
    EXPECT_EQ(m_ruler.GetCurrentFrame(), 0) << "the current frame stays";
    EXPECT_EQ(m_codes.m_codes.back(), 0);

    // The range is now 5 to 5, with its end edge at 6 * 16 = 96. Position 10 would be cell 0, and
    // the start cell 5 holds it back.
    m_host->Press(At(96), 10);
    m_host->Move(At(10), 10);
    m_host->Release(At(10), 10);
    EXPECT_EQ(m_ruler.GetEndFrameRange(), 5) << "the end stops at the start";

    m_ruler.SetStartFrameRange(2);
    m_ruler.SetPlaybackRangeFree(false);
    m_host->Click(At(32), 10);
    EXPECT_EQ(m_ruler.GetStartFrameRange(), 2);
    EXPECT_EQ(m_ruler.GetCurrentFrame(), 2) << "a locked bar leaves the press to the current frame";
}

TEST_F(RulerTest, ANewCellWidthKeepsTheFramesOfTheHandles)
{
    m_ruler.SetCurrentFrame(7, false);
    m_ruler.SetStartFrameRange(3);
    m_ruler.SetEndFrameRange(8);
    m_ruler.SetCellWidth(10);
    // The 160 pixels from SetUp don't carry over: 1000 pixels are 100 cells of 10, which makes 99
    // the last index.
    EXPECT_EQ(m_ruler.GetWidth(), 1000);
    EXPECT_EQ(m_ruler.GetHeight(), 23);
    EXPECT_EQ(m_ruler.GetCurrentFrameSelector().GetCursorPosition(), 7);
    EXPECT_EQ(m_ruler.GetRangeBar().GetMinCellIndex(), 3);
    EXPECT_EQ(m_ruler.GetRangeBar().GetMaxCellIndex(), 8);
    EXPECT_EQ(m_ruler.GetCurrentFrameSelector().GetMaxCellIndex(), 99);
    EXPECT_EQ(m_ruler.GetMinimalWidth(), 81);
}

TEST(TimelineRangeBar, HandleZonesAreHalfACellButAtMostFourPixels)
{
    struct Case
    {
        int cellWidth;
        int x;
        TL_RangeBar::Handle handle;
    };
    // Range cells 2 to 3: the start edge at 2w, the end edge at 4w.
    const Case cases[] = {
        {4, 6, TL_RangeBar::kStartHandle},
        {4, 9, TL_RangeBar::kStartHandle},
        {4, 5, TL_RangeBar::kNoHandle},
        {4, 10, TL_RangeBar::kNoHandle},
        {4, 14, TL_RangeBar::kEndHandle},
        {4, 18, TL_RangeBar::kNoHandle},
        {20, 36, TL_RangeBar::kStartHandle},
        {20, 35, TL_RangeBar::kNoHandle},
        {20, 83, TL_RangeBar::kEndHandle},
        {20, 84, TL_RangeBar::kNoHandle},
    };
    // A zone takes in its left bound and leaves out its right. At width 4 half a cell is 2, so the
    // start edge at 8 is caught from 6 to 9. At width 20 the half would be 10 and is capped at 4,
    // so the zone of the edge at 40 begins at 36 and that of the edge at 80 ends at 83.
    for (const Case& c : cases) {
        TL_RangeBar bar;
        bar.SetSize(400, TL_RangeBar::kHeight);
        bar.SetCellWidth(c.cellWidth);
        bar.SetMinCellIndex(2);
        bar.SetMaxCellIndex(3);
        bar.SetLocked(false);
        EXPECT_EQ(bar.GetHandleAt(c.x, 5), c.handle) << c.cellWidth << " @" << c.x;
        bar.SetLocked(true);
        EXPECT_EQ(bar.GetHandleAt(c.x, 5), TL_RangeBar::kNoHandle);
    }
}

TEST(TimelineScaleFactor, PositionsGiveValuesBetweenTheSteps)
{
    struct Case
    {
        std::vector<int> steps;
        bool continuous;
        int position;
        int value;
    };
    const Case cases[] = {
        {{0, 100}, true, 0, 0},
        {{0, 100}, true, 24, 50},
        {{0, 100}, true, 48, 100},
        {{0, 100}, true, -7, 0},
        {{0, 100}, true, 60, 100},
        {{0, 10, 100}, false, 12, 5},
        {{0, 10, 100}, false, 36, 55},
        {{0, 10, 100}, false, 48, 100},
    };
    // The track is 48 pixels long and the steps are spread evenly over it, whatever their values.
    // With three steps a gap is 24 pixels, so position 12 is halfway from 0 to 10 and gives 5, and
    // 36 is halfway from 10 to 100 and gives 55. Positions off the track are held at its ends.
    for (const Case& c : cases) {
        TL_ScaleFactorSelector slider;
        slider.SetNumberOfSteps(int(c.steps.size()));
        for (size_t i = 0; i < c.steps.size(); ++i)
            slider.SetStepValue(int(i), c.steps[i]);
        slider.SetContinuousMode(c.continuous);
        CodeRecorder codes;
        slider.AddListener(codes);
        EXPECT_TRUE(slider.SetNewVisualPos(c.position));
        EXPECT_EQ(slider.GetCurrentValue(), c.value) << c.position;
        EXPECT_EQ(codes.m_codes, std::vector<int> {0});
    }
}

TEST(TimelineScaleFactor, SteppedValuesRoundDownAtHalfWay)
{
    TL_ScaleFactorSelector slider;
    slider.SetNumberOfSteps(3);
    slider.SetStepValue(0, 0);
    slider.SetStepValue(1, 10);
    slider.SetStepValue(2, 100);
    slider.SetContinuousMode(false);
    const std::pair<int, int> cases[] = {{5, 0}, {6, 10}, {55, 10}, {56, 100}, {100, 100}, {-3, 100}};
    // The middle itself still belongs to the lower step: 5 goes to 0 and 6 to 10, and between 10
    // and 100 the turn comes after 55.
    for (const auto& [value, stepped] : cases) {
        slider.SetCurrentValue(value);
        EXPECT_EQ(slider.GetSteppedCurrentValue(), stepped) << value;
    }
    slider.SetContinuousMode(true);
    slider.SetCurrentValue(6);
    EXPECT_EQ(slider.GetSteppedCurrentValue(), 6);
    slider.SetNumberOfSteps(0);
    EXPECT_EQ(slider.GetNumberOfSteps(), 1);
    slider.SetStepValue(1, 7);
    slider.SetStepValue(0, 4);
    slider.SetContinuousMode(false);
    // Sixty steps leave 59 gaps on 48 pixels, which is zero whole pixels per gap, so that width
    // can't serve as a divisor.
    slider.SetNumberOfSteps(60);
    EXPECT_TRUE(slider.SetNewVisualPos(48)) << "more steps than pixels divides by nothing";
}

namespace {

class ZoomBarTest : public guttest::GuiTest
{
};

} // namespace

TEST_F(ZoomBarTest, TheSliderSetsCellsFromFiveToThirtyPixels)
{
    TL_TimelineBar bar;
    CodeRecorder codes;
    bar.AddListener(codes);
    PaneHost host(bar, 200, 30);
    const int sy = bar.GetSlider().GetPositionY() + 5;
    struct Case
    {
        int x;
        int value;
        int cellWidth;
    };
    // The slider's track starts 5 pixels into the slider, 21 into the bar.
    const Case cases[] = {{26, 0, 5}, {50, 50, 17}, {74, 100, 30}, {0, 100, 30}};
    // Position 50 is 24 pixels into the 48-pixel track, so the value is 50 and the width 5 + 25 *
    // 50 / 100 = 17 in whole pixels. The click at 0 misses the slider and must leave the 100 of
    // the click before it, so the order of the cases counts.
    for (const Case& c : cases) {
        host.Click(c.x, sy);
        EXPECT_EQ(bar.GetSlider().GetCurrentValue(), c.value) << c.x;
        EXPECT_EQ(bar.GetCellWidth(), c.cellWidth) << c.x;
    }
    EXPECT_EQ(codes.m_codes, (std::vector<int> {0, 0, 0, 0, 0, 0})) << "press and release of the three on the slider";
    host.Press(40, sy);
    host.Move(26, sy);
    host.Release(26, sy);
    EXPECT_EQ(bar.GetCellWidth(), 5) << "dragged back to the start";
    bar.SetCellWidth(5);
    EXPECT_EQ(bar.GetSlider().GetCurrentValue(), 0);
    bar.SetCellWidth(30);
    EXPECT_EQ(bar.GetCellWidth(), 30);
    // These calls take the slider's own coordinates. Heights 0 and 13 are off the area that
    // reacts, so no control is returned to keep the gesture.
    EXPECT_EQ(bar.GetSlider().OnLeftButtonDown(10, 0, PL_Keyboard::Flags(false)), nullptr);
    EXPECT_EQ(bar.GetSlider().OnLeftButtonDown(10, 13, PL_Keyboard::Flags(false)), nullptr);
}

TEST(TimelineTickRuler, LabelsEveryTenthCellAndDrawsCellsTheClipCuts)
{
    guttest::Application();
    TL_TimelineMapper mapper;
    TL_Ruler ruler;
    ruler.SetCellMapper(&mapper);
    ruler.SetSize(16 * 12, TL_Ruler::kHeight);
    const auto inked = [](tltest::Canvas& canvas, int left, int right, int top, int bottom) {
        int count = 0;
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                count += canvas.At(x, y) != 0x00FFFFFF;
        return count;
    };
    tltest::Canvas whole(16 * 12, 23);
    ruler.Draw(&whole.Toolbox(), 0, 0, 0, 0, 16 * 12, 23);
    EXPECT_GT(inked(whole, 144, 159, 0, 15), 0) << "the label of cell 9";
    EXPECT_EQ(inked(whole, 0, 143, 0, 15), 0) << "no label before it";
    EXPECT_GT(inked(whole, 15, 16, 17, 21), 0) << "a tick at each cell's right edge";

    tltest::Canvas cut(16 * 12, 23);
    // The clip covers columns 150 to 153, inside cell 9 at 144 to 159. Drawing has to start from
    // the cell's left edge, since the label and the tick at 159 belong to a cell the clip only
    // touches.
    ruler.Draw(&cut.Toolbox(), 0, 0, 150, 0, 4, 23);
    EXPECT_GT(inked(cut, 144, 159, 0, 15), 0) << "a clip starting inside cell 9 still labels it";
    EXPECT_GT(inked(cut, 159, 160, 17, 21), 0);
}

TEST(TimelineRangeBar, OnlyAnUnlockedBarDrawsItsHandles)
{
    guttest::Application();
    const auto dark = [](bool locked) {
        TL_RangeBar bar;
        bar.SetSize(200, TL_RangeBar::kHeight);
        bar.SetMinCellIndex(2);
        bar.SetMaxCellIndex(5);
        bar.SetLocked(locked);
        tltest::Canvas canvas(200, TL_RangeBar::kHeight);
        bar.Draw(&canvas.Toolbox(), 0, 0, 0, 0, 200, TL_RangeBar::kHeight);
        int count = 0;
        // Around the range's start edge, above the bar's bottom lines.
        for (int x = 24; x < 40; ++x)
            for (int y = 0; y < TL_RangeBar::kHeight - 3; ++y)
                count += canvas.At(x, y) == 0;
        return count;
    };
    // The counts are compared rather than fixed, so black pixels that both bars draw don't matter.
    EXPECT_GT(dark(false), dark(true));
}
