// The wave view with selection: its geometry on the time axis, what a press
// starts where, and drags fed by pulses, on a tree with a widget-less root.
#include "SE_WaveViewWithSel.h"

#include "SE_ClipTestSupport.h"
#include "SE_SoundBufferDragOperation.h"
#include "SE_ViewTestSupport.h"
#include "UT_Rect.h"

#include <gtest/gtest.h>

#include <typeinfo>

using setest::ProbeView;
using setest::TestRoot;

namespace {

// Rebuilt for each test. The root is a member and the data belongs to the base class, so the tree
// is destroyed before the data it displays.
class WaveView : public setest::ClipData
{
protected:
    WaveView()
    {
        // A clip of 3 passes over 1.0 to 2.0 s of a 4-second file.
        Add(0, 12, 1.0f, 2.0f, 4.0f);
        m_data.SetLooping(0, 3);
        m_data.SetSelection(0);
        // The image is wider than the 6240 pixels the wave needs, so presses near its end can be
        // scrolled into the frame.
        m_pane = new ProbeView(&m_root, {0, 0}, {600, 128}, {8000, 128});
        m_wave = new SE_WaveViewWithSel;
        m_wave->SetSuperView(m_pane);
        // Puts the wave 23 pixels down in the pane, which is why the helpers below add 23 to y.
        m_wave->MoveViewBy(0, 23);
        m_wave->SetDisplayData(&m_data);
        // Needs both the super view and the data: the width is the larger of the clip's extent and
        // the pane.
        m_wave->UpdateDisplaySize(106);
    }
    ~WaveView() override { SE_View::sLastViewClicked = nullptr; }

    // A press at a point of the wave view's image, scrolled into the pane.
    const SE_SoundBufferDragOperation* Press(int x, int y)
    {
        // Aims to bring x to the middle of the 600-pixel frame. The scroll is limited to the
        // image, so the next step subtracts the position actually reached instead of assuming 300.
        m_pane->ScrollPinnedImageTo(x - 300, 0);
        SE_View::sClickCount = 1;
        m_root.MouseDown(x - m_pane->GetImagePosition().x, y + 23);
        return m_wave->GetDrag();
    }
    void Release()
    {
        if (SE_View* view = SE_View::sLastViewClicked) {
            // Cleared before the call, so the pointer is already empty while the release is
            // handled. If no view took the press, nothing happens.
            SE_View::sLastViewClicked = nullptr;
            // The point does not matter to an edge drag, which ends where the last pulse put it.
            view->MouseUp(0, 0);
        }
    }
    void PulseAt(int x, int y)
    {
        // Sets what the root reports as the mouse position, then delivers one pulse by hand, so no
        // test depends on a timer.
        m_root.m_mouse = UT_Point(x - m_pane->GetImagePosition().x, y + 23);
        m_wave->OnPulse();
    }

    TestRoot m_root;
    ProbeView* m_pane = nullptr;
    SE_WaveViewWithSel* m_wave = nullptr;
};

using Piece = SE_WaveViewWithSel::WavePiece;

} // namespace

// At 960 pixels per second the selection from 1.0 to 2.0 s runs from 960 to 1921, the right border
// being one past. Three passes end at 4.0 s, or 3841. The two extra passes stretch the 4-second
// file to 6 s, and half a second of margin makes the view 6.5 * 960 = 6240 wide.
TEST_F(WaveView, ALoopedTrimmedClipLiesOnTheTimeAxis)
{
    UT_Rect selection, looped;
    m_wave->CalcSelRect(selection, looped, kPps);
    EXPECT_EQ(selection.left, 960);
    EXPECT_EQ(selection.right, 1921);
    EXPECT_EQ(selection.top, 8);
    EXPECT_EQ(selection.bottom, 99);
    EXPECT_EQ(looped.right, 1 + 4 * 960);
    EXPECT_FLOAT_EQ(m_wave->GetNbOfSecondWidth(), 6.0f);
    EXPECT_EQ(m_wave->GetViewSize(), UT_Size(6240, 106));

    // The pieces cover the axis without gaps: the file up to the end of the first pass, two grey
    // repeats, then the rest of the file moved right by two seconds. Asking up to 10000 adds
    // nothing after 5760.
    const auto pieces = m_wave->CalcWavePieces(0, 10000);
    const Piece want[] = {
        {0, 1920, 0.0f, 2.0f, 0},
        {1920, 2880, 1.0f, 2.0f, 0x969696},
        {2880, 3840, 1.0f, 2.0f, 0x969696},
        {3840, 5760, 2.0f, 4.0f, 0},
    };
    ASSERT_EQ(pieces.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pieces[i].fromX, want[i].fromX) << i;
        EXPECT_EQ(pieces[i].toX, want[i].toX) << i;
        EXPECT_FLOAT_EQ(pieces[i].fromTime, want[i].fromTime) << i;
        EXPECT_FLOAT_EQ(pieces[i].toTime, want[i].toTime) << i;
        EXPECT_EQ(pieces[i].colour, want[i].colour) << i;
    }
    // Drawn from the clip's left inside a piece, its time shifted alike.
    const auto shown = m_wave->CalcWavePieces(2400, 3000);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].fromX, 2400);
    EXPECT_FLOAT_EQ(shown[0].fromTime, 1.5f);
    EXPECT_EQ(shown[1].fromX, 2880);

    // A pane wider than the clip keeps its own width.
    m_pane->ResizeViewTo(7000, 128);
    m_wave->UpdateDisplaySize(106);
    EXPECT_EQ(m_wave->GetViewSize().width, 7000);
}

// Without a selected clip the width is zero and there are no pieces, and a press starts no drag.
// The same press must also cope with a view that has no data at all.
TEST_F(WaveView, NothingWithoutASelectedClipOrWithAZeroLengthWindow)
{
    m_data.SetSelection(-1);
    EXPECT_EQ(m_wave->GetNbOfSecondWidth(), 0.0f);
    EXPECT_TRUE(m_wave->CalcWavePieces(0, 1000).empty());
    EXPECT_EQ(Press(1000, 30), nullptr);
    m_wave->SetDisplayData(nullptr);
    EXPECT_EQ(Press(1000, 30), nullptr);
}

// An edge is caught up to 7 pixels to either side: 953 to 967 around the start. At 968 the press
// takes the whole selection, and at 952 it hits nothing. Envelope handles and lines come before
// the edges and the selection, so (962, 10) yields an envelope drag although it is 2 pixels from
// the start edge.
TEST_F(WaveView, APressStartsTheDragOfWhatLiesUnderIt)
{
    const int stopFrameX = m_wave->StopFrameX();
    struct Case
    {
        int x, y;
        const std::type_info* kind; // null: nothing
        int edge; // start-and-stop type, or the envelope lane (1 left)
    };
    using T = SE_SoundBufferDragStartStopTime;
    const Case cases[] = {
        {960 + 7, 30, &typeid(T), T::kStartEdge},
        {960 - 7, 30, &typeid(T), T::kStartEdge},
        {960 + 8, 30, &typeid(T), T::kWholeSelection},
        {960 - 8, 30, nullptr, 0},
        {1921 - 7, 30, &typeid(T), T::kStopEdge},
        {1921 + 8, 30, nullptr, 0},
        {1500, 10, &typeid(SE_SoundBufferDragEnvelopePoint), 1}, // the left full-level line
        {1500, 60, &typeid(SE_SoundBufferDragEnvelopePoint), 0}, // the right one
        {962, 10, &typeid(SE_SoundBufferDragEnvelopePoint), 1}, // the default left handle
        {stopFrameX + 7, 95, &typeid(SE_SoundBufferDragStopFrame), 0},
    };
    for (const Case& c : cases) {
        const SE_SoundBufferDragOperation* drag = Press(c.x, c.y);
        if (!c.kind) {
            EXPECT_EQ(drag, nullptr) << c.x << "," << c.y;
            EXPECT_TRUE(m_root.m_pulsing.empty());
            // Needed even without a drag, because the press may still have left a last clicked
            // view behind.
            Release();
            continue;
        }
        ASSERT_NE(drag, nullptr) << c.x << "," << c.y;
        // Compares the exact class of the object behind the base pointer, so a class derived from
        // the expected one would not pass.
        EXPECT_EQ(typeid(*drag), *c.kind) << c.x << "," << c.y;
        if (auto* edge = dynamic_cast<const T*>(drag))
            EXPECT_EQ(edge->GetDragType(), c.edge) << c.x;
        EXPECT_EQ(m_root.m_pulsing.count(m_wave), 1u);
        Release();
        EXPECT_EQ(m_wave->GetDrag(), nullptr);
        EXPECT_TRUE(m_root.m_pulsing.empty());
        // A press on a full-level line adds a point, and a release can write new times. Both are
        // put back so that the next case meets the same clip.
        m_data.SetEnvelope(0, MMX_EnvelopeDesc());
        m_data.SetStartTimeStopTime(0, 1.0f, 2.0f);
    }
}

TEST_F(WaveView, APressOnTheFullLevelLineAddsAPointAtThePressTime)
{
    ASSERT_NE(Press(1500, 10), nullptr);
    Release();
    ASSERT_EQ(Stored().size(), 1u);
    // Point times count from the clip's start: 1500 / 960 = 1.5625 s on the axis, less 1.0 s,
    // gives 0.5625 s.
    EXPECT_NEAR(Stored()[0].time, 1500.0f / kPps - 1.0f, 1e-4);
    EXPECT_EQ(Stored()[0].left, 1.0f);
    EXPECT_EQ(Stored()[0].right, 1.0f);
}

TEST_F(WaveView, AnEdgeDraggedByPulsesIsWrittenOnReleaseAndPastTheFrameScrolls)
{
    m_pane->SetScrollUnit(UT_Point(20, 0));
    // Three pixels left of the stop edge at 1921, so within reach. The pane scrolls to 1918 - 300
    // = 1618.
    ASSERT_NE(Press(1918, 30), nullptr);
    ASSERT_EQ(m_pane->GetImagePosition().x, 1618);
    // The mouse is 396 pixels right of the press, at window x 2314 - 1618 = 696. That is beyond
    // the frame, so this one pulse both moves the stop by 396 / 960 = 0.4125 s and scrolls one
    // unit of 20. The time follows the distance from the press, so the 3 pixels by which the press
    // missed the edge do not shift it.
    PulseAt(1918 + 96 + 300, 30);
    EXPECT_NEAR(m_wave->GetSelectionStopTime(), 2.0f + 396.0f / kPps, 1e-3);
    EXPECT_EQ(m_data.GetStopTime(0), 2.0f);
    EXPECT_EQ(m_pane->GetImagePosition().x, 1618 + 20) << "the mouse lies beyond the 600-pixel frame";
    Release();
    EXPECT_NEAR(m_data.GetStopTime(0), 2.0f + 396.0f / kPps, 1e-3);
    EXPECT_TRUE(m_root.m_pulsing.empty());
}

// The cursor has to agree with what a press would start: the same 7-pixel reach around the edges,
// and handles taking priority where they overlap one.
TEST_F(WaveView, EdgesAndTheStopFrameShowTheResizeCursorButHandlesDoNot)
{
    const int stopFrameX = m_wave->StopFrameX();
    struct Case
    {
        int x, y;
        bool resize;
    };
    const Case cases[] = {
        {960 + 7, 30, true}, // the in edge
        {962, 10, false}, // the default left handle on it
        {962, 60, false}, // the default right handle on it
        {1921 - 7, 30, true}, // the out edge
        {stopFrameX - 7, 30, true}, // the stop frame
        {1400, 30, false}, // inside the selection
        {960 + 8, 30, false},
    };
    for (const Case& c : cases) {
        m_pane->ScrollPinnedImageTo(c.x - 300, 0);
        // Cleared for each case, so that zero afterwards proves no cursor was set.
        m_root.m_cursorSet = 0;
        const bool set = m_root.AdjustCursor(c.x - m_pane->GetImagePosition().x, c.y + 23);
        EXPECT_EQ(set, c.resize) << c.x << "," << c.y;
        EXPECT_EQ(m_root.m_cursorSet, c.resize ? 7 : 0) << c.x << "," << c.y;
    }
    // None while a drag runs.
    ASSERT_NE(Press(1400, 30), nullptr);
    EXPECT_FALSE(m_root.AdjustCursor(960 + 7 - m_pane->GetImagePosition().x, 30 + 23));
    Release();
}
