/*
 * Shows part of a larger control through a clipping mask and passes mouse events to it, with both
 * scroll offsets added so that the content gets points in its own coordinates. The window's timer
 * drives automatic scrolling: moves near the border start it, a tick in OnMouseTimer shifts the
 * offsets by one step, and returning to the inner area or ending the gesture stops it. Outside a
 * gesture, left-button and move events that miss the portion are dropped.
 */
#include "TL_PortionVisualControl.h"

#include "TL_BasicWindow.h"

#include <algorithm>

namespace {

// One step of automatic scrolling along one axis: towards 0 in the low
// band, towards the content's end in the high band, never outside
// [0, content - portion] (content smaller than the portion stays at 0).
int tlpAutoScrollOffset(int offset, int point, int portionSize, int contentSize)
{
    const int last = std::max(contentSize - portionSize, 0);
    // Points beyond the edges count as in the band, so a gesture dragged outside keeps scrolling.
    // With a portion of 200 and content of 500, an offset of 290 and a point at 190 give 320,
    // which is cut to 300. The low band is tested first and wins where a small portion makes the
    // bands overlap.
    if (point < TL_PortionVisualControl::kBorderBand)
        offset -= TL_PortionVisualControl::kBorderBand;
    else if (point >= portionSize - TL_PortionVisualControl::kBorderBand)
        offset += TL_PortionVisualControl::kBorderBand;
    return std::clamp(offset, 0, last);
}

} // namespace

TL_PortionVisualControl::TL_PortionVisualControl(TL_VisualControl* parent)
    : TL_ReferenceVisualControl(parent)
{ }

TL_PortionVisualControl::~TL_PortionVisualControl() = default;

void TL_PortionVisualControl::SetSize(int width, int height)
{
    // Names TL_GenericVisualControl to go past the direct base, so whatever
    // TL_ReferenceVisualControl does with a new size is skipped.
    TL_GenericVisualControl::SetSize(width, height);
}

void TL_PortionVisualControl::SetPosition(int x, int y)
{
    TL_GenericVisualControl::SetPosition(x, y);
}

UT_Rect TL_PortionVisualControl::GetVisibleRectangle(const UT_Rect& r) const
{
    const int width = std::min(GetWidth(), r.left + (r.right - r.left));
    const int height = std::min(GetHeight(), r.top + (r.bottom - r.top));
    return UT_RectWithSize(std::max(r.left - m_xOffset, 0), std::max(r.top - m_yOffset, 0), width, height);
}

void TL_PortionVisualControl::Draw(
    TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int, int clipHeight)
{
    TL_VisualControl* content = GetReference();
    TL_BasicWindow* window = GetBasicWindow();
    if (!content || !window)
        return;
    const UT_Rect kept = window->GetRectangleMask();
    const int left = originX + GetPositionX();
    const int top = originY + GetPositionY();
    // The mask is only narrowed, never widened: the intersection keeps the clipping set by an
    // outer control. Right and bottom are the last pixels inside, hence the minus one.
    window->SetRectangleMask(kept.Intersect(UT_Rect(left, top, left + GetWidth() - 1, top + GetHeight() - 1)));
    // The mask goes back even when the content fails to draw.
    struct MaskRestorer
    {
        TL_BasicWindow& window;
        UT_Rect mask;
        ~MaskRestorer() { window.SetRectangleMask(mask); }
    } restorer {*window, kept};
    // The content's origin moves back by the offsets and the clip origin forward by them: with a
    // left of 10 and an offset of 50, the content starts at -40 and a clipX of 0 becomes 50.
    content->Draw(
        toolbox, left - m_xOffset, top - m_yOffset, clipX + m_xOffset, clipY + m_yOffset, GetWidth(), clipHeight);
}

bool TL_PortionVisualControl::IsGestureInside(TL_VisualControl* capture) const
{
    // A captured control settles the question by ancestry alone; a drag object counts only when no
    // control holds the gesture.
    if (capture)
        return IsAncestorOf(*capture);
    TL_BasicWindow* window = GetBasicWindow();
    return window && window->GetImplementation() && window->GetDragObject();
}

bool TL_PortionVisualControl::Contains(int x, int y) const
{
    return x >= 0 && x < GetWidth() && y >= 0 && y < GetHeight();
}

bool TL_PortionVisualControl::IsInInnerArea(int x, int y) const
{
    return x >= kBorderBand && x < GetWidth() - kBorderBand && y >= kBorderBand && y < GetHeight() - kBorderBand;
}

void TL_PortionVisualControl::StartTimer()
{
    if (TL_BasicWindow* window = GetBasicWindow(); window && window->GetImplementation())
        window->StartTimer();
}

void TL_PortionVisualControl::StopTimer()
{
    if (TL_BasicWindow* window = GetBasicWindow(); window && window->GetImplementation())
        window->StopTimer();
}

TL_VisualControl* TL_PortionVisualControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (!GetReference() || !Contains(x, y))
        return nullptr;
    return GetReference()->OnLeftButtonDown(x + m_xOffset, y + m_yOffset, flags);
}

void TL_PortionVisualControl::OnLeftDoubleClick(int x, int y, PL_Keyboard::Flags flags)
{
    if (GetReference() && Contains(x, y))
        GetReference()->OnLeftDoubleClick(x + m_xOffset, y + m_yOffset, flags);
}

void TL_PortionVisualControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    if (GetReference())
        GetReference()->OnRightButtonDown(x + m_xOffset, y + m_yOffset, flags);
}

void TL_PortionVisualControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (!GetReference())
        return;
    if (IsGestureInside(capture)) {
        // A gesture's points are passed on even outside the portion, where the timer runs as it
        // does in the border band.
        if (IsInInnerArea(x, y))
            StopTimer();
        else
            StartTimer();
    } else if (!Contains(x, y)) {
        return;
    }
    GetReference()->OnMouseMove(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::OnContinueMouseOperation(
    int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (!GetReference())
        return;
    if (IsGestureInside(capture)) {
        if (!IsInInnerArea(x, y))
            StartTimer();
    } else if (!Contains(x, y)) {
        return;
    }
    GetReference()->OnContinueMouseOperation(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (!GetReference())
        return;
    if (IsGestureInside(capture))
        StopTimer();
    else if (!Contains(x, y))
        return;
    GetReference()->OnLeftButtonUp(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::OnPauseMouseOperation(TL_VisualControl* capture)
{
    StopTimer();
    if (GetReference())
        GetReference()->OnPauseMouseOperation(capture);
}

void TL_PortionVisualControl::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    TL_VisualControl* content = GetReference();
    if (!content || !IsGestureInside(capture))
        return;
    if (IsInInnerArea(x, y)) {
        StopTimer();
        return;
    }
    const int xOffset = tlpAutoScrollOffset(m_xOffset, x, GetWidth(), content->GetWidth());
    const int yOffset = tlpAutoScrollOffset(m_yOffset, y, GetHeight(), content->GetHeight());
    if (xOffset != m_xOffset || yOffset != m_yOffset) {
        m_xOffset = xOffset;
        m_yOffset = yOffset;
        Refresh();
        NotifyListeners(0);
    }
    // Uses the new offsets, so the content is told what now lies under a mouse that has not moved:
    // at x 195, a scroll from 100 to 130 turns 295 into 325.
    content->OnMouseTimer(x + m_xOffset, y + m_yOffset, flags, capture);
}

void TL_PortionVisualControl::FillMenu(TL_Menu&, int, int) { }

void TL_PortionVisualControl::OnNotified(TL_Notifier*) { }
