// The wave pane's top view: the pointer's scrolling modes, ruler clicks and
// scrubbing by the pointer's head, on a tree with a widget-less root.
#include "SE_SingleWaveView.h"

#include "MMX_FakeAudioOutput.h"
#include "MMX_SoundPlayer.h"
#include "MMX_SoundWriter.h"
#include "SE_ClipTestSupport.h"
#include "SE_Ruler.h"
#include "SE_ViewTestSupport.h"
#include "SE_WaveViewWithSel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using setest::TestRoot;

namespace {

class SingleWave : public setest::ClipData
{
protected:
    // The view is sized, bound and initialised before it gets data, and UpdateDisplay() comes last
    // so that the image is laid out for the selected clip.
    SingleWave()
    {
        // Plays 0.5 to 4.5 s of a 5-second sound: an image of 5.5 s.
        Add(0, 48, 0.5f, 4.5f, 5.0f);
        m_data.SetSelection(0);
        m_view = new SE_SingleWaveView(128);
        m_view->SetSuperView(&m_root);
        m_view->ResizeViewTo(600, 128);
        SE_View::BoolRect all;
        all.left = all.top = all.right = all.bottom = true;
        m_view->SetBinding(all);
        m_view->CreateInit();
        m_view->SetDisplayData(&m_data);
        m_view->UpdateDisplay();
    }
    ~SingleWave() override { SE_View::sLastViewClicked = nullptr; }

    // Goes straight to the root, past any host widget that would count clicks, so the count is set
    // here. Positions are those of the 600 pixel pane, not of the scrolled image.
    void Click(int x, int y)
    {
        SE_View::sClickCount = 1;
        m_root.MouseDown(x, y);
    }
    // Forgets the clicked view before calling it, so the static is already clear if MouseUp()
    // throws or looks at it. Without a clicked view it does nothing.
    void Release()
    {
        if (SE_View* view = SE_View::sLastViewClicked) {
            SE_View::sLastViewClicked = nullptr;
            view->MouseUp(0, 0);
        }
    }

    TestRoot m_root {UT_Size(600, 128)};
    SE_SingleWaveView* m_view = nullptr;
};

} // namespace

// The scale is 960 pixels a second, so 5.5 s make an image 5280 wide, and pixel 960 of the ruler
// reads 1 s.
TEST_F(SingleWave, HoldsARulerInSecondsOverTheWaveView)
{
    EXPECT_EQ(m_view->GetViewId(), 0x53576176);
    EXPECT_EQ(m_view->GetImageSize().width, int(5.5 * kPps));
    EXPECT_EQ(m_view->GetRuler()->GetViewSize(), UT_Size(5280, 22));
    EXPECT_EQ(m_view->GetWaveView()->GetViewPosition(), UT_Point(0, 23));
    EXPECT_EQ(m_view->GetWaveView()->GetViewSize(), UT_Size(5280, 106));
    EXPECT_EQ(m_view->GetScrollUnit(), UT_Point(20, 1));
    EXPECT_NEAR(m_view->GetRuler()->CalcValue(960), 1.0f, 1e-4);
    // A time of -1 stands for no pointer: none has been set yet.
    EXPECT_EQ(m_view->GetPointerTime(), -1.0f);
}

// The pane shows 600 pixels. At 0.75 s the pointer, at 720, has left it: page mode scrolls to 720
// and puts it at the left edge, edge mode scrolls to 720 - 600 = 120 and keeps it at the right. At
// 1 s page mode need not move, as 960 is still on the page from 720.
TEST_F(SingleWave, ThePaneFollowsThePointerByPagesOrEdges)
{
    struct Step
    {
        float time;
        // Expected scroll position with kPageJump; the next field is the same for kKeepInView.
        int page;
        int edge;
    };
    // Pointer pixels 480, 600, 720, 960, 1440; 5 s held at the played
    // span's end (4.5 s: 4320), 0.125 s at its start (480).
    const Step steps[] = {
        {0.5f, 0, 0},
        {0.625f, 0, 0},
        {0.75f, 720, 120},
        {1.0f, 720, 360},
        {1.5f, 1440, 840},
        {5.0f, 4320, 3720},
        {0.125f, 480, 480},
    };
    for (SE_SingleWaveView::PointerScrollType mode : {SE_SingleWaveView::kPageJump, SE_SingleWaveView::kKeepInView}) {
        // Each step starts from the scroll the step before it left, so both modes have to begin at
        // the same place.
        m_view->ScrollImageTo(0, 0);
        for (const Step& s : steps) {
            m_view->SetPlaybackPointer(s.time, mode);
            EXPECT_EQ(m_view->GetImagePosition().x, mode == SE_SingleWaveView::kPageJump ? s.page : s.edge)
                << mode << " " << s.time;
        }
    }
}

TEST_F(SingleWave, OnlyThePointerStripIsRepaintedUnlessThePaneScrolls)
{
    m_view->SetPlaybackPointer(0.5f, SE_SingleWaveView::kPageJump);
    // Placing the pointer for the first time may refresh too, so counting starts after it.
    m_root.m_fullRefreshes = m_root.m_partRefreshes = 0;
    m_view->SetPlaybackPointer(0.55f, SE_SingleWaveView::kPageJump);
    // 0.55 s is pixel 528, still inside the 600 visible ones, so no scroll and no full refresh is
    // needed.
    EXPECT_EQ(m_root.m_partRefreshes, 1);
    EXPECT_EQ(m_root.m_fullRefreshes, 0);
    m_view->SetPlaybackPointer(0.55f, SE_SingleWaveView::kPageJump);
    // The same time again adds nothing: the sum is still the one refresh from before.
    EXPECT_EQ(m_root.m_partRefreshes + m_root.m_fullRefreshes, 1);
    // Pixel 1920 is off the page, so the pane scrolls there and everything must be redrawn.
    m_view->SetPlaybackPointer(2.0f, SE_SingleWaveView::kPageJump);
    EXPECT_EQ(m_root.m_fullRefreshes, 1);

    // Mode 0 keeps the pointer's place on screen.
    m_view->SetPlaybackPointer(2.125f, SE_SingleWaveView::kFollowPointer);
    // 0.125 s is 120 pixels, and the scroll moves on by just as much.
    EXPECT_EQ(m_view->GetImagePosition().x, 1920 + 120);
}

// The head can be grabbed up to 11 pixels to either side of the pointer. From 12 pixels on, a
// click places the pointer instead, but not before the in point: 12 to the left would be 0.4875 s
// and gives 0.5 s.
TEST_F(SingleWave, RulerClicksPlaceThePointerAndItsHeadScrubs)
{
    struct Case
    {
        int x;
        bool scrubs;
        float pointer;
    };
    // The pointer at 0.5 s, at the ruler's pixel for it.
    const int p = m_view->GetRuler()->GetValuePosition(0.5f);
    const Case cases[] = {
        {100, false, 0.5f}, // left of the in point: at the in point
        {p + 12, false, m_view->GetRuler()->CalcValue(p + 12)},
        {p - 12, false, 0.5f},
        {p + 11, true, 0.5f},
        {p - 11, true, 0.5f},
    };
    for (const Case& c : cases) {
        // The case before may have moved the pointer or the scroll, and the click positions hold
        // only for a pointer at 0.5 s in an unscrolled pane.
        m_view->ScrollImageTo(0, 0);
        m_view->SetPlaybackPointer(0.5f, SE_SingleWaveView::kKeepInView);
        Click(c.x, 10);
        EXPECT_EQ(m_view->IsScrubbing(), c.scrubs) << c.x;
        EXPECT_NEAR(m_view->GetPointerTime(), c.pointer, 1e-4) << c.x;
        // The view asks for pulses only while the head is held; each pulse reads the mouse
        // position anew.
        EXPECT_EQ(m_root.m_pulsing.count(m_view), c.scrubs ? 1u : 0u);
        if (c.scrubs) {
            // Scrubbing is off in the data: the pointer follows silently.
            m_root.m_mouse = UT_Point(700, 10);
            m_view->OnPulse();
            EXPECT_NEAR(m_view->GetPointerTime(), 700 / 960.0f, 1e-3);
        }
        Release();
        EXPECT_FALSE(m_view->IsScrubbing());
        EXPECT_TRUE(m_root.m_pulsing.empty());
    }
}

TEST_F(SingleWave, PressesBelowTheRulerReachTheWaveView)
{
    m_view->ScrollImageTo(240, 0);
    // Pixel 487 of the image is at 247 in a pane scrolled by 240. The wave view begins at y 23, so
    // the press lands 30 rows into it.
    Click(480 + 7 - 240, 23 + 30); // 7 px right of the in point's edge
    ASSERT_NE(m_view->GetWaveView()->GetDrag(), nullptr);
    Release();
    EXPECT_EQ(m_view->GetWaveView()->GetDrag(), nullptr);
}

// Without data the pointer stays unset, a ruler click leaves no clicked view behind and a press on
// the wave starts no drag.
TEST_F(SingleWave, NothingWithoutASelectedClip)
{
    m_view->SetDisplayData(nullptr);
    m_view->SetPlaybackPointer(1.0f, SE_SingleWaveView::kKeepInView);
    EXPECT_EQ(m_view->GetPointerTime(), -1.0f);
    Click(100, 10);
    EXPECT_EQ(SE_View::sLastViewClicked, nullptr);
    EXPECT_EQ(m_view->GetPointerTime(), -1.0f);
    Click(480, 50);
    EXPECT_EQ(m_view->GetWaveView()->GetDrag(), nullptr);
}

namespace {

// A clip of one second of a real tone, played through the in-process fake
// device while the pointer's head is dragged.
class ScrubbedWave : public SingleWave
{
protected:
    // The samples form a sawtooth of 50 steps from -10000 to 9600, which at 22050 Hz is a 441 Hz
    // tone.
    ScrubbedWave()
    {
        std::vector<int16_t> samples(22050);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<int16_t>((i % 50) * 400 - 10000);
        MMX_SoundWriter writer(false, 22050, 16, 1);
        writer.AddSamples(
            reinterpret_cast<const unsigned char*>(samples.data()), static_cast<uint32_t>(samples.size()));
        uint32_t length = 0;
        const unsigned char* bytes = writer.GetData(length);
        UT_SharedPtr<MMX_SoundData> sound(new MMX_SoundData);
        // Kept in a member and checked by the test, because gtest's ASSERT macros cannot be used
        // in a constructor.
        m_imported = sound->ImportFile_priv(bytes, length, UT_String("tone.wav"));
        auto* buffer = new MMX_SoundBuffer(sound);
        // Twelve frames at 12 a second match the one second of sound, and frame 60 lies clear of
        // the base fixture's clip, which ends at 48. This clip becomes index 1.
        buffer->m_startFrame = 60;
        buffer->m_endFrame = 72;
        buffer->m_inPoint = 0;
        buffer->m_outPoint = 1.0f;
        m_clips.emplace_back(buffer);
        MMX_SoundPlayer::SetAudioOutputFactory([this] {
            auto device = std::make_unique<MMX_FakeAudioOutput>();
            // The player gets ownership of the device; the fixture keeps only a plain pointer to
            // advance it and read what was played.
            m_device = device.get();
            return device;
        });
        m_data.SetSelection(1);
        m_data.SetScrubbing(true);
        m_view->SetDisplayData(&m_data);
        m_view->UpdateDisplay();
        m_view->SetPlaybackPointer(0.25f, SE_SingleWaveView::kKeepInView);
    }
    // The factory captures this fixture, so it must not stay installed after it is gone.
    ~ScrubbedWave() override { MMX_SoundPlayer::SetAudioOutputFactory(nullptr); }

    bool m_imported = false;
    MMX_FakeAudioOutput* m_device = nullptr;
};

} // namespace

TEST_F(ScrubbedWave, DraggingThePointersHeadPlaysTheSoundUnderIt)
{
    ASSERT_TRUE(m_imported);
    const int p = m_view->GetRuler()->GetValuePosition(0.25f);
    // 11 pixels is the farthest distance that still grabs the head.
    Click(p + 11, 10);
    ASSERT_TRUE(m_view->IsScrubbing());
    ASSERT_NE(m_device, nullptr) << "a scrub player opened the device";
    m_device->Advance(MMX_FakeAudioOutput::Duration(4096));
    const std::vector<int16_t> played = m_device->Played();
    // The tone passes through zero itself, so one sample other than zero is enough to tell it from
    // silence.
    EXPECT_TRUE(std::any_of(played.begin(), played.end(), [](int16_t s) { return s != 0; }));
    m_root.m_mouse = UT_Point(p + 200, 10);
    m_view->OnPulse();
    EXPECT_NEAR(m_view->GetPointerTime(), m_view->GetRuler()->CalcValue(p + 200), 1e-3);
    Release();
    EXPECT_FALSE(m_view->IsScrubbing());
}
