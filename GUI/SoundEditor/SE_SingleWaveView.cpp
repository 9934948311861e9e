/*
 * Shows and moves the playback pointer over a ruler and a wave view, which OnCreateInit creates
 * and stacks. Pointer times are seconds from the start of the sound file; times pixels per second,
 * they give an image pixel, and -1 means no pointer. A ruler press near the pointer starts
 * scrubbing: each pulse reads the mouse, DoScrub passes the time to the sound player and moves the
 * pointer, and the release stops both.
 */
#include "SE_SingleWaveView.h"

#include "MMX_SoundBufferDataIterator.h"
#include "MMX_SoundPlayer.h"
#include "PL_DeviceContext.h"
#include "SE_Ruler.h"
#include "SE_SoundLevelDlgData.h"
#include "SE_WaveViewWithSel.h"
#include "UT_MessageHandler.h"
#include "UT_String.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace {

// Truncates toward zero and limits to the int32_t range: 12.9 gives 12 and 1e12 gives 2147483647.
// NaN is caught first because clamp would let it through to the cast.
int32_t seSingleWhole(double value)
{
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp<double>(
        value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

} // namespace

SE_SingleWaveView::SE_SingleWaveView(int32_t height)
    : m_waveHeight(height)
{
    m_viewId = kId;
}

SE_SingleWaveView::~SE_SingleWaveView()
{
    StopScrubbing();
    m_data = nullptr;
}

bool SE_SingleWaveView::HasClip() const
{
    return m_data && m_data->HasClip(m_data->GetSelection());
}

float SE_SingleWaveView::Pps() const
{
    return m_data ? m_data->GetPixelPerSecond() : 0.0f;
}

void SE_SingleWaveView::OnCreateInit()
{
    m_ruler = new SE_Ruler(nullptr);
    m_ruler->SetSuperView(this);
    m_ruler->CreateInit();
    m_waveView = new SE_WaveViewWithSel;
    m_waveView->SetSuperView(this);
    m_waveView->CreateInit();
    m_waveView->MoveViewBy(0, 23);
    m_waveView->SetDisplayData(nullptr);
    // The ruler's share is taken off once: a height of 128 leaves 106 for the wave view. Running
    // this twice would take it off again.
    m_waveHeight -= 22;
    m_waveView->UpdateDisplaySize(m_waveHeight);
    SetScrollUnit(UT_Point(20, 0));
}

// The data is not owned. The ruler's scale and the image width stay as they are until
// UpdateDisplay.
void SE_SingleWaveView::SetDisplayData(SE_SoundLevelDlgData* data)
{
    m_pointerTime = -1;
    m_data = data;
    if (m_waveView) {
        m_waveView->SetDisplayData(data);
        m_waveView->UpdateDisplaySize(m_waveHeight);
    }
    ScrollImageTo(0, 0);
}

void SE_SingleWaveView::UpdateDisplay()
{
    if (m_data && m_ruler && m_waveView) {
        const float pps = Pps();
        m_ruler->SetRulerData(0, float(m_data->GetLastStopFrame()) + 100, pps / 1000, 0.001f, 3);
        // Leaves half a second of room on the right: 100 pixels per second and a second width of 3
        // give 350 pixels.
        ResizeImageTo(
            seSingleWhole(double(pps) * (double(m_waveView->GetNbOfSecondWidth()) + 0.5)), m_imageSize.height);
    }
    if (m_waveView)
        m_waveView->UpdateDisplaySize(m_waveHeight);
}

void SE_SingleWaveView::ResizeImageBy(int32_t dw, int32_t dh)
{
    SE_View::ResizeImageBy(dw, dh);
    if (m_ruler)
        m_ruler->ResizeViewBy(dw, 0);
}

void SE_SingleWaveView::SetPlaybackPointer(float time, PointerScrollType mode)
{
    if (time == -1 || !HasClip()) {
        m_pointerTime = -1;
        Refresh(true);
        return;
    }
    const int selection = m_data->GetSelection();
    const float start = m_data->GetStartTime(selection);
    const float stop = m_data->GetStopTime(selection);
    // A looping clip lets the pointer run past its stop: start 1, stop 3 and looping 4 give an end
    // of 9. The max below keeps the limits in order when the end lies before the start.
    const float end = start + (stop - start) * float(m_data->GetLooping(selection));
    time = std::min(std::max(time, start), std::max(start, end));
    const float pps = Pps();
    const int32_t p = seSingleWhole(double(time) * pps);
    bool scrolled = false;
    if (mode == kFollowPointer) {
        // Scrolling by the pointer's own movement keeps it at the same screen pixel: from 120 to
        // 135 the image scrolls by 15.
        const int32_t old = seSingleWhole(double(m_pointerTime) * pps);
        if (p != old) {
            ScrollPinnedImageBy(seSingleWhole(double(p) - old), 0);
            scrolled = true;
        }
    } else if (p < m_imagePosition.x) {
        ScrollPinnedImageTo(p, 0);
        scrolled = true;
    } else if (int64_t(p) > int64_t(m_imagePosition.x) + m_viewSize.width) {
        // With the image at 100, a view 800 wide and the pointer at 950, kKeepInView scrolls to
        // 150 and puts the pointer on the right edge; kPageJump scrolls to 950 and puts it on the
        // left edge.
        ScrollPinnedImageTo(mode == kKeepInView ? seSingleWhole(double(p) - m_viewSize.width) : p, 0);
        scrolled = true;
    } else {
        AutoScrollImage(UT_Point(p - m_imagePosition.x, 0));
    }
    if (time != m_pointerTime) {
        m_pointerTime = time;
        // A scroll moves the whole picture and needs a full repaint; otherwise an incremental one
        // is enough.
        Refresh(scrolled);
    } else if (scrolled) {
        Refresh(true);
    }
}

void SE_SingleWaveView::Draw(PL_DeviceContext& dc, bool incremental)
{
    if (!incremental)
        SE_View::Draw(dc, false);
    // Like every view's drawing, a failure stays here.
    try {
        if (IsVisible() && m_pointerTime >= 0 && m_data) {
            FocusDraw(dc);
            m_pointerDisplay.DrawPointer(
                dc, 1, m_viewSize.height - 1, seSingleWhole(double(m_pointerTime) * Pps()), incremental);
        }
    } catch (...) { }
}

void SE_SingleWaveView::MouseDown(int32_t x, int32_t y)
{
    if (!m_data || m_data->GetSelection() == -1 || !m_ruler)
        return;
    const int32_t ix = seSingleWhole(double(x) + m_imagePosition.x);
    const int32_t iy = seSingleWhole(double(y) + m_imagePosition.y);
    if (FindEnabledView(ix, iy) != m_ruler) {
        SE_View::MouseDown(x, y);
        return;
    }
    // With the pointer at pixel 100, presses from 89 to 111 take its head; others on the ruler
    // place the pointer.
    if (std::llabs(int64_t(ix) - m_ruler->GetValuePosition(m_pointerTime)) < kHeadReach) {
        m_scrubbing = true;
        m_pressX = ix;
        // The player counts from the clip's start: a pointer at 5 seconds in a clip starting at 2
        // gives 3.
        StartScrubbing(m_pointerTime - m_data->GetStartTime(m_data->GetSelection()));
        StartPulse();
    } else {
        SetPlaybackPointer(m_ruler->CalcValue(ix), kKeepInView);
    }
    // Makes the scroller send the release here, which ends the scrubbing.
    sLastViewClicked = this;
}

void SE_SingleWaveView::OnPulse()
{
    if (!m_scrubbing || !m_ruler) {
        StopPulse();
        m_scrubbing = false;
        StopScrubbing();
        return;
    }
    UT_Point mouse;
    GetCursorPosition(mouse);
    CWnd2ViewPoint(mouse);
    DoScrub(m_ruler->CalcValue(mouse.x));
}

void SE_SingleWaveView::DoScrub(float time)
{
    // Without a player the pointer still moves, and SetPlaybackPointer limits it to the clip.
    if (m_scrubPlayer && HasClip())
        m_scrubPlayer->DoScrubbing(time - m_data->GetStartTime(m_data->GetSelection()));
    SetPlaybackPointer(time, kKeepInView);
}

void SE_SingleWaveView::StartScrubbing(float time)
{
    if (!HasClip() || !m_data->ScrubbingEnabled())
        return;
    StopScrubbing();
    try {
        // The player owns the iterator, also when it fails.
        auto* iterator = new MMX_SoundBufferDataIterator(m_data->GetSoundBuffer(m_data->GetSelection()), -1);
        m_scrubPlayer.reset(MMX_SoundPlayer::CreateSoundPlayer(iterator));
        m_scrubPlayer->StartScrubbing(time, 2.0f);
    } catch (const std::exception& error) {
        // No sound to scrub; the pointer still follows the mouse.
        m_scrubPlayer.reset();
        UT_ErrorMessage(UT_String(error.what()));
    }
}

void SE_SingleWaveView::StopScrubbing()
{
    if (!m_scrubPlayer)
        return;
    // The player is told to stop before it is destroyed.
    m_scrubPlayer->StopScrubbing();
    m_scrubPlayer.reset();
}

void SE_SingleWaveView::OnMouseUp(int32_t, int32_t)
{
    m_scrubbing = false;
    StopPulse();
    StopScrubbing();
}
