// The ruler's divisions, its labels and the drag of the playback range's
// markers, on a tree with a widget-less root.
#include "SE_Ruler.h"
#include "SE_ViewTestSupport.h"

#include "GUT_TestApp.h"
#include "PL_DeviceContext.h"
#include "SE_SoundLevelDlgData.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using setest::ProbeView;
using setest::TestRoot;

TEST(SE_Ruler, DivisionsFollowTheUnitsThatFitInFortyPixels)
{
    struct Case
    {
        float scale;
        float unit;
        float step;
        float valueStep;
        int subdivisions;
    };
    const Case cases[] = {
        {27, 1, 27, 1, 2}, // frames at 27 px: n 2
        {0.5f, 0.001f, 12.5f, 0.025f, 4}, // 0.5 px a ms: n 80
        {40, 1, 40, 1, 1}, // n 1
        {14, 1, 14, 1, 4}, // n 3
        {10, 1, 10, 1, 4}, // n 4
        {5, 1, 5, 1, 10}, // n 8
        {3, 1, 15, 5, 4}, // n 14
        {1, 1, 10, 10, 5}, // n 40
        {0.2f, 1, 10, 50, 10}, // n 200
        {0.05f, 1, 12.5f, 250, 4}, // n 800
        {0.01f, 1, 25, 2500, 4}, // n 4000
        {0, 1, 0, 2500, 4}, // no scale: every unit fits
    };
    for (const Case& c : cases) {
        SE_Ruler ruler(nullptr);
        ruler.SetRulerData(0, 100, c.scale, c.unit, 0);
        float step = -1, valueStep = -1;
        int32_t subdivisions = -1;
        ruler.CalcRulerDivision(step, valueStep, subdivisions);
        EXPECT_FLOAT_EQ(step, c.step) << c.scale;
        EXPECT_FLOAT_EQ(valueStep, c.valueStep) << c.scale;
        EXPECT_EQ(subdivisions, c.subdivisions) << c.scale;
    }
}

TEST(SE_Ruler, ConvertsBetweenPixelsAndValues)
{
    SE_Ruler ruler(nullptr);
    ruler.SetRulerData(2, 100, 20, 1, 0);
    EXPECT_EQ(ruler.GetValuePosition(7.99f), 119);
    EXPECT_EQ(ruler.GetValuePosition(1.5f), -10);
    EXPECT_FLOAT_EQ(ruler.CalcValue(130), 8.5f);
    ruler.SetRulerData(0, 100, 0.5f, 0.001f, 3);
    EXPECT_NEAR(ruler.CalcValue(250), 0.5f, 1e-6);
    ruler.SetRulerData(0, 100, 0, 0, 0);
    EXPECT_EQ(ruler.GetValuePosition(5), 0);
    EXPECT_EQ(ruler.CalcValue(5), 0);
}

namespace {

class RulerPane : public guttest::GuiTest
{
protected:
    RulerPane()
    {
        m_pane = new ProbeView(&m_root, {0, 0}, {600, 128}, {2000, 128});
        m_pane->SetScrollUnit(UT_Point(30, 0));
        m_ruler = new SE_Ruler(&m_data);
        m_ruler->SetSuperView(m_pane);
        m_pane->CreateInit();
        // 20 px a frame; the range stops at frame 60 at most.
        m_ruler->SetRulerData(0, 60, 20, 1, 0);
        m_ruler->EnableRange(true);
        m_data.SetRange(5, 10);
    }
    ~RulerPane() override { SE_View::sLastViewClicked = nullptr; }

    void Press(int x, int y, int clicks = 1)
    {
        SE_View::sClickCount = clicks;
        m_root.MouseDown(x, y);
    }
    void PulseAt(int x)
    {
        m_root.m_mouse = UT_Point(x, 10);
        for (SE_View* view : std::set<SE_View*>(m_root.m_pulsing))
            view->OnPulse();
    }
    float Start() const
    {
        float start = 0, stop = 0;
        m_data.GetRange(start, stop);
        return start;
    }
    float Stop() const
    {
        float start = 0, stop = 0;
        m_data.GetRange(start, stop);
        return stop;
    }

    SE_SoundLevelDlgData m_data;
    TestRoot m_root;
    ProbeView* m_pane = nullptr;
    SE_Ruler* m_ruler = nullptr;
};

} // namespace

TEST_F(RulerPane, SitsAtTheTopAsWideAsThePaneImage)
{
    EXPECT_EQ(m_ruler->GetViewPosition(), UT_Point(0, 0));
    EXPECT_EQ(m_ruler->GetViewSize(), UT_Size(2000, 22));
    EXPECT_EQ(m_ruler->GetViewId(), 0x52756C72);
}

TEST_F(RulerPane, MarkersDragWithinTheirLimits)
{
    struct Case
    {
        int pressX;
        int pressY;
        int clicks;
        int dragX;
        float start;
        float stop;
    };
    // Start marker at pixel 100, stop marker at 200; 20 px a frame.
    const Case cases[] = {
        {100, 8, 1, 150, 8, 10}, // start to frame 8
        {111, 8, 1, 500, 9, 10}, // start past the stop: one before it
        {89, 8, 1, 150, 8, 10}, // 11 px away: still taken
        {88, 8, 1, 150, 5, 10}, // 12 px away: not taken
        {100, 16, 1, 150, 5, 10}, // below the bar: not the start marker
        {100, 8, 2, 150, 5, 10}, // a double click takes nothing
        {200, 8, 1, 260, 5, 14}, // stop to frame 14
        {200, 18, 1, 260, 5, 14}, // the stop marker at any height
        {200, 8, 1, 590, 5, 30}, // beyond the pane: follows the scrolled image
        {200, 8, 1, 40, 5, 6}, // stop before the start: one after it
        {100, 8, 1, -30, 1, 10}, // start before 0: frame 1
    };
    for (const Case& c : cases) {
        m_data.SetRange(5, 10);
        m_pane->ScrollImageTo(0, 0);
        Press(c.pressX, c.pressY, c.clicks);
        PulseAt(c.dragX);
        m_root.MouseDown(0, 0);
        SE_View::sLastViewClicked = m_ruler;
        m_ruler->MouseUp(c.dragX, 10);
        EXPECT_FLOAT_EQ(Start(), c.start) << c.pressX << "," << c.pressY << " to " << c.dragX;
        EXPECT_FLOAT_EQ(Stop(), c.stop) << c.pressX << "," << c.pressY << " to " << c.dragX;
        EXPECT_TRUE(m_root.m_pulsing.empty());
    }
}

TEST_F(RulerPane, HoldingAMarkerBeyondTheEdgeScrollsAUnitEachPulseUpToTheMaximum)
{
    Press(200, 8);
    ASSERT_EQ(m_ruler->RangeDrag(), 2);
    PulseAt(650);
    EXPECT_EQ(m_pane->GetImagePosition().x, 30);
    EXPECT_FLOAT_EQ(Stop(), 33); // 650 / 20 + 1, read before the scroll
    const int before = m_root.m_fullRefreshes;
    PulseAt(650);
    EXPECT_EQ(m_pane->GetImagePosition().x, 60);
    EXPECT_FLOAT_EQ(Stop(), 35);
    EXPECT_GT(m_root.m_fullRefreshes, before);
    for (int i = 0; i < 100; ++i)
        PulseAt(650);
    EXPECT_FLOAT_EQ(Stop(), 59); // the ruler's maximum less one
    EXPECT_EQ(m_pane->GetImagePosition().x, 1400);
}

TEST_F(RulerPane, LabelsAreSkippedNearTheEndAndTicksFollowTheDivision)
{
    auto* tail = new SE_Ruler(nullptr);
    ProbeView narrow(&m_root, {0, 0}, {0, 0}, {253, 22});
    tail->SetSuperView(&narrow);
    narrow.CreateInit();
    tail->SetRulerData(0, 100, 0.5f, 0.001f, 3);
    QImage image(253, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        PL_DeviceContext dc(&painter);
        dc.SetOrigin(UT_Point(0, 0));
        tail->Draw(dc, false);
    }
    auto dark = [&image](int x, int y) { return qGray(image.pixel(x, y)) < 100; };
    // Major ticks every 50 px run the full height, minor ones every 12.5 px
    // only the bottom quarter.
    EXPECT_TRUE(dark(50, 2));
    EXPECT_TRUE(dark(12, 18));
    EXPECT_FALSE(dark(12, 2));
    // Labels "0.000" ... "0.400" start 2 px right of their tick; none for the
    // tick at 250 (within 5 px of the end at 253).
    auto inkRight = [&](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 6; y < 14; ++y)
                if (dark(x, y))
                    return true;
        return false;
    };
    EXPECT_TRUE(inkRight(52, 70));
    EXPECT_TRUE(inkRight(152, 170));
    EXPECT_TRUE(inkRight(202, 220));
    EXPECT_TRUE(dark(250, 2));
    EXPECT_FALSE(inkRight(251, 253));
}
