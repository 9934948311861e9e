/*
 * Keeps a ruler strip at the top and a scrolling area of tracks below it in step with each other.
 * The ruler and the tracks share one mapper from frames to cells, one cell width and, after
 * UpdateControlsWidth, one content width, while the strip and the scrolling control share the
 * horizontal position. The parts report to OnNotified, which updates the others and passes on what
 * outside listeners need. Mouse events go down to the parts, with coordinates made relative to the
 * scrolling control or the button. SetImplementation places the parts and OnSizeChanged sizes
 * them.
 */
#include "TL_TracksView.h"

#include "TL_BasicWindowImplementation.h"
#include "TL_Bitmap.h"
#include "TL_Layer.h"
#include "TL_LayerList.h"
#include "UT_LoadString.h"

#include <algorithm>

namespace {
constexpr int kTvButtonWidth = 16;

UT_String tvText(const char* id)
{
    return UT_LoadString(UT_String(id), "TL_Strings");
}
} // namespace

// The ruler and the tracks get the same mapper object, so a change of frames per cell in
// UpdateCellWidth reaches both at once. The ruler's cell width is the starting value for the
// tracks and the bar.
TL_TracksView::TL_TracksView(bool withButton)
{
    m_ruler.SetMapper(&m_mapper);
    m_tracks.SetMapper(&m_mapper);
    m_ruler.SetSize(m_tracks.GetWidth(), m_ruler.GetHeight());
    m_tracks.SetCellWidth(m_ruler.GetCellWidth());
    m_bar.SetCellWidth(m_ruler.GetCellWidth());
    if (withButton)
        m_button = std::make_unique<TL_ImageButton>();
    // Listening starts after the first widths are set, so notifications caused by that setup can't
    // run OnNotified on a half-prepared view.
    m_tracks.AddListener(*this);
    m_ruler.AddListener(*this);
    m_strip.AddListener(*this);
    m_scroll.AddListener(*this);
    m_bar.AddListener(*this);
    if (m_button)
        m_button->AddListener(*this);
    m_strip.SetReference(&m_ruler);
    m_scroll.SetReference(&m_tracks);
}

TL_TracksView::~TL_TracksView() = default;

void TL_TracksView::SetImplementation(TL_WindowImplementation* implementation)
{
    TL_BasicWindow::SetImplementation(implementation);
    m_ruler.SetBasicWindow(this);
    m_strip.SetBasicWindow(this);
    m_tracks.SetBasicWindow(this);
    m_scroll.SetBasicWindow(this);
    m_bar.SetBasicWindow(this);
    // The scrolling control starts right under the ruler. The mouse handlers and OnPaint subtract
    // this position to get its own coordinates.
    m_scroll.SetPosition(0, RulerHeight());
    // One horizontal step is one cell, one vertical step one layer. The lower limit of 1 keeps the
    // step from becoming zero.
    m_scroll.SetXScrollIncrement(std::max(m_tracks.GetCellWidth(), 1));
    m_scroll.SetYScrollIncrement(TL_Layer::GetLayerHeight());
    m_ruler.SetPosition(0, 0);
    m_strip.SetPosition(0, 0);
    if (m_button) {
        m_button->SetBasicWindow(this);
        if (auto* basic = dynamic_cast<TL_BasicWindowImplementation*>(implementation)) {
            // The view owns the bitmap and the button gets a plain pointer to it. With another
            // kind of implementation the cast gives null and no bitmap is set.
            m_buttonBitmap = std::make_unique<TL_Bitmap>(
                basic->CreateBitmapImplementation(TL_BitmapImplementation::kSeparateView));
            m_button->SetBitmap(m_buttonBitmap.get());
        }
    }
}

void TL_TracksView::SetLayerList(TL_LayerList* list)
{
    m_list = list;
    m_tracks.SetLayerList(list);
    m_ruler.SetLastFrame(std::max(list ? list->GetNumberOfFrames(true) : 0, 0));
}

// Without a list there is still one frame, so AskFrame offers the range 1 to 1.
int TL_TracksView::MaxFrames() const
{
    return m_list ? m_list->GetMaxNumberOfFrames() : 1;
}

void TL_TracksView::SetYScrollPosition(int y, bool refresh)
{
    // Stored before the scrolling control moves, so that if it notifies, OnNotified finds both
    // positions equal and doesn't report the move to the listeners.
    m_yScroll = y;
    m_scroll.SetYScrollPosition(y);
    if (refresh)
        m_scroll.RefreshScrollablePortion();
}

// Unlike ChangePlaybackStartFrame, this neither adjusts the other end of the range here nor tells
// the listeners.
void TL_TracksView::SetStartFrameRange(int frame, bool refresh)
{
    m_ruler.SetStartFrameRange(frame);
    UpdateControlsWidth();
    if (refresh)
        m_strip.Refresh();
}

void TL_TracksView::SetEndFrameRange(int frame, bool refresh)
{
    m_ruler.SetEndFrameRange(frame);
    UpdateControlsWidth();
    if (refresh)
        m_strip.Refresh();
}

void TL_TracksView::SetCurrentFrame(int frame, bool refresh)
{
    m_ruler.SetCurrentFrame(frame, refresh);
    m_tracks.SetCurrentFrame(frame, refresh);
    UpdateControlsWidth();
}

void TL_TracksView::SetPlaybackRangeFree(bool free, bool refresh)
{
    m_rangeFree = free;
    m_ruler.SetPlaybackRangeFree(free);
    if (refresh)
        m_strip.Refresh();
}

void TL_TracksView::PlaybackRangeFree()
{
    SetPlaybackRangeFree(true, true);
    m_strip.Refresh();
    NotifyListeners(0);
}

// Fits the range to the list's effective frames. The end is inclusive: start 10 with 50 frames
// gives end 59. An empty list counts as one frame, so start and end are then equal.
void TL_TracksView::PlaybackRangeAutomaticFit()
{
    m_rangeFree = false;
    if (m_list) {
        const int start = m_list->GetEffectiveStartFrame();
        m_ruler.SetStartFrameRange(start);
        m_ruler.SetEndFrameRange(start + std::max(m_list->GetEffectiveNumberOfFrames(true), 1) - 1);
    }
    m_ruler.SetPlaybackRangeFree(false);
    m_strip.Refresh();
    NotifyListeners(0);
}

// Users see frames counted from 1, the code counts from 0: current frame 11 is offered as 12, and
// an entered 12 comes back as 11. On cancel it returns false and leaves the caller's frame
// untouched.
bool TL_TracksView::AskFrame(const char* title, const char* prompt, int& frame)
{
    int value = GetCurrentFrame() + 1;
    if (!ShowIntegerInputDialog(tvText(title), tvText(prompt), 1, std::max(MaxFrames(), 1), value))
        return false;
    frame = value - 1;
    return true;
}

void TL_TracksView::ChangeCurrentFrame()
{
    int frame = 0;
    if (!AskFrame("IDS_TL_CHANGE_CURRENT_FRAME", "IDS_TL_SET_CURRENT_FRAME", frame))
        return;
    m_tracks.SetCurrentFrame(frame, true);
    m_ruler.SetCurrentFrame(frame, true);
    UpdateControlsWidth();
    NotifyListeners(0);
}

void TL_TracksView::ChangePlaybackStartFrame()
{
    int frame = 0;
    if (!AskFrame("IDS_TL_CHANGE_PLAYBACK_START_FRAME", "IDS_TL_SET_CURRENT_PLAYBACK_START_FRAME", frame))
        return;
    m_ruler.SetStartFrameRange(frame);
    // A start past the end pulls the end along, so the range stays ordered: 0 to 20 with a new
    // start of 30 becomes 30 to 30.
    if (m_ruler.GetEndFrameRange() < frame)
        m_ruler.SetEndFrameRange(frame);
    m_strip.Refresh();
    NotifyListeners(0);
}

void TL_TracksView::ChangePlaybackEndFrame()
{
    int frame = 0;
    if (!AskFrame("IDS_TL_CHANGE_PLAYBACK_END_FRAME", "IDS_TL_SET_CURRENT_PLAYBACK_END_FRAME", frame))
        return;
    m_ruler.SetEndFrameRange(frame);
    if (m_ruler.GetStartFrameRange() > frame)
        m_ruler.SetStartFrameRange(frame);
    UpdateControlsWidth();
    m_strip.Refresh();
    m_scroll.RefreshScrollablePortion();
    NotifyListeners(0);
}

// Rounds the widest need up to whole cells plus a spare one, but not past the cell of the last
// possible frame. With cells of 10 pixels, a need of 205 gives 210, and so does 200, since the
// division drops the remainder before 1 is added. If the last cell is 99, the result stops at
// 1000. The products are 64-bit because a large frame limit times the cell width can overflow an
// int.
int TL_TracksView::GetMaximumControlsWidth() const
{
    const int cell = m_tracks.GetCellWidth();
    const int largest = std::max({m_ruler.GetMinimalWidth(), m_strip.GetWidth(), m_tracks.GetMinimalWidth()});
    if (cell <= 0)
        return largest;
    const int64_t whole = int64_t(cell) * (largest / cell + 1);
    const int lastCell = m_mapper.GetMappedIndex(std::max(MaxFrames() - 1, 0));
    const int64_t cap = int64_t(cell) * (int64_t(lastCell) + 1);
    return int(std::clamp<int64_t>(std::min(whole, cap), 0, INT32_MAX));
}

// Returns true when the width changed, which callers use to decide on a redraw. The comparison
// looks at the tracks alone, and the ruler is then given the same width.
bool TL_TracksView::UpdateControlsWidth()
{
    const int width = GetMaximumControlsWidth();
    if (width == m_tracks.GetWidth())
        return false;
    m_tracks.SetSize(width, m_tracks.GetHeight());
    m_ruler.SetSize(width, m_ruler.GetHeight());
    m_scroll.UpdateFromContentSize();
    return true;
}

// Applies the bar's new zoom. The old cell, width and position must be read before the mapper
// changes, because afterwards the current frame's old pixel can no longer be worked out.
void TL_TracksView::UpdateCellWidth()
{
    const int oldCell = m_mapper.GetMappedIndex(GetCurrentFrame());
    const int oldWidth = m_tracks.GetCellWidth();
    const int oldPosition = m_strip.GetXPortionPosition();
    m_mapper.SetFramesPerCell(m_bar.GetFramesPerCell());
    const int width = m_bar.GetCellWidth();
    m_ruler.SetCellWidth(width);
    m_tracks.SetCellWidth(width);
    const int controls = GetMaximumControlsWidth();
    m_tracks.SetSize(controls, m_tracks.GetHeight());
    m_ruler.SetSize(controls, m_ruler.GetHeight());
    // The current frame stays where it was on screen.
    const int64_t wanted
        = int64_t(m_mapper.GetMappedIndex(GetCurrentFrame())) * width - (int64_t(oldCell) * oldWidth - oldPosition);
    // For example, cell 20 at 10 pixels with position 150 lies 50 pixels into the strip. If it is
    // still cell 20 at 20 pixels, it moves to 400, so the position becomes 350. The limits keep
    // the strip within the ruler, which is why the ruler is resized first. Near either end the
    // frame may therefore shift on screen.
    const int position = int(std::clamp<int64_t>(wanted, 0, std::max(m_ruler.GetWidth() - m_strip.GetWidth(), 0)));
    m_strip.SetXPortionPosition(position);
    m_strip.Refresh();
    m_scroll.UpdateFromContentSize();
    m_scroll.SetXScrollPosition(position);
    m_scroll.RefreshScrollablePortion();
    m_scroll.SetXScrollIncrement(std::max(width, 1));
}

// Chooses the reaction by the sender. Changes of the tracks and presses reported by the button
// reach outside listeners as 0, whereas the ruler's code is passed on unchanged. Bar and strip
// changes are handled here without notifying outside listeners directly.
void TL_TracksView::OnNotified(TL_Notifier* sender, int code)
{
    if (sender == &m_tracks) {
        if (UpdateControlsWidth())
            m_strip.Refresh();
        m_scroll.RefreshScrollablePortion();
        NotifyListeners(0);
    } else if (sender == &m_bar) {
        UpdateCellWidth();
    } else if (sender == &m_ruler) {
        // For other codes the width isn't recalculated, because the code is tested first.
        if (code == 2 && UpdateControlsWidth()) {
            m_strip.Refresh();
            m_scroll.RefreshScrollablePortion();
        }
        NotifyListeners(code);
    } else if (sender == &m_strip) {
        m_scroll.SetXScrollPosition(m_strip.GetXPortionPosition());
        UpdateControlsWidth();
        m_tracks.Refresh();
    } else if (sender == &m_scroll) {
        // The strip also sets the scrolling control's position, so this comparison stops the two
        // from updating each other in a circle.
        if (m_strip.GetXPortionPosition() != m_scroll.GetXScrollPosition()) {
            m_strip.SetXPortionPosition(m_scroll.GetXScrollPosition());
            m_strip.Refresh();
        }
        if (m_scroll.IsInAutomaticScroll()) {
            UpdateControlsWidth();
            m_strip.Refresh();
        }
        // Outside listeners hear of vertical moves only when the position differs from the last
        // one known here, so purely horizontal scrolling doesn't reach them.
        if (m_scroll.GetYScrollPosition() != m_yScroll) {
            m_yScroll = m_scroll.GetYScrollPosition();
            NotifyListeners(0);
        }
    } else if (m_button && sender == m_button.get()) {
        NotifyListeners(0);
    }
}

// The order matters: the content width depends on the strip's width and the tracks' height on the
// scrolling control's visible portion, so both are sized before the tracks.
void TL_TracksView::OnSizeChanged()
{
    TL_BasicWindow::OnSizeChanged();
    const int below = GetHeight() - RulerHeight();
    m_scroll.SetSize(GetWidth(), std::max(below, 0));
    m_strip.SetSize(std::max(GetWidth() - (m_button ? kTvButtonWidth : 0), 0), RulerHeight());
    m_tracks.SetSize(
        GetMaximumControlsWidth() + 32, std::max(m_tracks.GetMinimalHeight(), m_scroll.GetPortionHeight()));
    // Once all rows fit, an old scroll offset would leave the first rows out of sight, so the view
    // goes back to the top.
    if (m_tracks.GetHeight() <= below && m_scroll.GetYScrollPosition() != 0)
        SetYScrollPosition(0, true);
    m_scroll.UpdateFromContentSize();
    m_ruler.SetSize(GetMaximumControlsWidth(), RulerHeight());
    if (m_button) {
        m_button->SetPosition(m_strip.GetWidth(), 0);
        m_button->SetSize(kTvButtonWidth, RulerHeight());
    }
}

void TL_TracksView::OnPaint(TL_GraphicToolbox* toolbox, const UT_Rect& rectangle)
{
    // Sent before anything is drawn, so listeners can bring their state up to date for this paint.
    NotifyListeners(1);
    TL_BasicWindow::OnPaint(toolbox, rectangle);
    const int ruler = RulerHeight();
    const int width = rectangle.right - rectangle.left;
    // The dirty rectangle is split at the ruler's lower edge. With a ruler height of 20, a
    // rectangle from 10 to 100 gives the scrolling control 80 pixels from its own top and the
    // strip 10 pixels from y 10.
    if (rectangle.bottom > ruler) {
        const int top = std::max(rectangle.top, ruler);
        m_scroll.Draw(toolbox, 0, 0, rectangle.left - m_scroll.GetPositionX(), top - m_scroll.GetPositionY(), width,
            rectangle.bottom - top);
    }
    if (rectangle.top < ruler) {
        m_strip.Draw(
            toolbox, 0, 0, rectangle.left, rectangle.top, width, std::min(rectangle.bottom, ruler) - rectangle.top);
        if (m_button && rectangle.right > m_strip.GetWidth())
            m_button->Draw(toolbox, 0, 0, 0, 0, m_button->GetWidth(), m_button->GetHeight());
    }
}

// Returns the control that took the press, or null. In the ruler's row the strip is asked first
// and the button gets the press only if the strip declines it.
TL_VisualControl* TL_TracksView::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (y >= RulerHeight())
        return m_scroll.OnLeftButtonDown(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
    if (TL_VisualControl* taken = m_strip.OnLeftButtonDown(x, y, flags))
        return taken;
    if (m_button)
        return m_button->OnLeftButtonDown(x - m_button->GetPositionX(), y - m_button->GetPositionY(), flags);
    return nullptr;
}

void TL_TracksView::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    m_strip.OnRightButtonDown(x, y, flags);
    if (m_button)
        m_button->OnRightButtonDown(x - m_button->GetPositionX(), y - m_button->GetPositionY(), flags);
    // The scrolling control hands the press to the tracks in their own
    // coordinates; a press on the ruler has no track under it.
    if (y >= RulerHeight())
        m_scroll.OnRightButtonDown(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
}

// Both parts get the release wherever it happens, since a drag may end outside the part it began
// in. The capture argument lets each see who holds the mouse.
void TL_TracksView::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_strip.OnLeftButtonUp(x, y, flags, capture);
    m_scroll.OnLeftButtonUp(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    if (y >= RulerHeight()) {
        m_scroll.OnLeftDoubleClick(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags);
        return;
    }
    m_strip.OnLeftDoubleClick(x, y, flags);
    if (m_button)
        m_button->OnLeftDoubleClick(x - m_button->GetPositionX(), y - m_button->GetPositionY(), flags);
}

void TL_TracksView::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    // The tip belongs to the area right of the strip in the ruler's row, which is the button's
    // place, and is held back during a capture or a drag.
    if (!capture && !GetDragObject() && x >= m_strip.GetWidth() && y < RulerHeight()) {
        const UT_String tip = tvText("IDS_TL_SPLIT");
        ShowToolTip(&tip);
    }
    m_strip.OnMouseMove(x, y, flags, capture);
    m_scroll.OnMouseMove(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_strip.OnMouseTimer(x, y, flags, capture);
    m_scroll.OnMouseTimer(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    m_scroll.OnContinueMouseOperation(x - m_scroll.GetPositionX(), y - m_scroll.GetPositionY(), flags, capture);
}

void TL_TracksView::OnPauseMouseOperation(TL_VisualControl* capture)
{
    m_scroll.OnPauseMouseOperation(capture);
}

void TL_TracksView::ExecuteMenuCommand(int command)
{
    m_scroll.ExecuteMenuCommand(command);
}

void TL_TracksView::OnExternalDrop(uint32_t action)
{
    m_scroll.OnExternalDrop(action);
}
