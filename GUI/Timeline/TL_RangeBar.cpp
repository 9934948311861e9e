/*
 * Turns mouse positions into cell indices for the two ends of a range, and draws that range as a
 * box with a diamond at each end. A press on a handle records which one it is and returns the
 * control as the capture. Captured moves and the release then go through DragHandleTo to the
 * setter for that end, which holds it against the other end, repaints and notifies.
 */
#include "TL_RangeBar.h"

#include "TL_BasicWindow.h"
#include "TL_GraphicToolbox.h"

#include <algorithm>
#include <cstdint>

TL_RangeBar::TL_RangeBar(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{
    SetSize(0, kHeight);
}

TL_RangeBar::Handle TL_RangeBar::GetHandleAt(int x, int y) const
{
    if (m_locked || y < 0 || y >= GetHeight())
        return kNoHandle;
    const int w = m_cellWidth;
    // The reach is at most half a cell, so the two zones of a one-cell range meet without
    // overlapping. With w = 6 and cell 0, r is 3: the start takes x from -3 to 2 and the end 3 to
    // 8.
    const int64_t r = std::min(w / 2, 4);
    // The end handle sits on the right edge of the last cell, hence the + 1; the 64-bit product
    // cannot overflow for a large index.
    const int64_t end = int64_t(w) * (int64_t(m_end) + 1);
    if (x >= end - r && x < end + r)
        return kEndHandle;
    const int64_t start = int64_t(w) * m_start;
    if (x >= start - r && x < start + r)
        return kStartHandle;
    return kNoHandle;
}

void TL_RangeBar::SetStartRangePos(int cell)
{
    if (cell < 0)
        return;
    m_start = std::min(cell, m_end);
    Refresh();
    NotifyListeners(0);
}

void TL_RangeBar::SetEndRangePos(int cell)
{
    if (cell == m_end)
        return;
    m_end = std::max(cell, m_start);
    Refresh();
    NotifyListeners(0);
}

void TL_RangeBar::ShowLeftRightCursor()
{
    if (TL_BasicWindow* window = GetBasicWindow())
        window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
}

void TL_RangeBar::DragHandleTo(int x)
{
    // Keeps the division below valid when the cell width is zero.
    const int w = std::max(m_cellWidth, 1);
    // Each end is limited on its outer side here and by the other end in its setter. With 16-pixel
    // cells and a width of 160, x = 500 becomes 159 and gives cell 9, the last one.
    if (m_handle == kEndHandle)
        SetEndRangePos(std::min(x, GetWidth() - 1) / w);
    else
        SetStartRangePos(std::max(x, 0) / w);
}

TL_VisualControl* TL_RangeBar::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    const Handle handle = GetHandleAt(x, y);
    if (handle == kNoHandle)
        return nullptr;
    ShowLeftRightCursor();
    m_handle = handle;
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartMouseCapture();
    return this;
}

void TL_RangeBar::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        DragHandleTo(x);
}

void TL_RangeBar::OnMouseMove(int x, int y, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this) {
        ShowLeftRightCursor();
        DragHandleTo(x);
    } else if (!capture && TestIfOverSelector(x, y)) {
        ShowLeftRightCursor();
    }
}

void TL_RangeBar::Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int, int clipWidth, int)
{
    if (!toolbox)
        return;
    const int x0 = originX + GetPositionX();
    const int y0 = originY + GetPositionY();
    const int height = GetHeight();
    const int visible = std::min(GetWidth(), clipX + clipWidth);
    const uint32_t background = toolbox->GetBackgroundColor();
    const uint32_t line = toolbox->GetLineColor();
    toolbox->DrawSolidRectangle(x0, y0 + 1, visible, height - 3, background);
    toolbox->DrawLine(x0, y0 + height - 1, x0 + visible, y0 + height - 1, line, 1);
    toolbox->DrawLine(x0, y0 + height - 2, x0 + visible, y0 + height - 2, line, 1);

    int textWidth = 0;
    int h = 0;
    toolbox->ComputeTextDimensions(12, QStringLiteral("A"), textWidth, h, 0);
    const int w = m_cellWidth;
    const int64_t boxLeft = int64_t(w) * m_start;
    const int64_t boxRight = boxLeft + int64_t(w) * (int64_t(m_end) - m_start + 1);
    // The box is cut to the visible part, while the diamonds below use the uncut edges. Cells 2 to
    // 4 at 16 pixels give a box from 32 to 80.
    const int left = int(std::max<int64_t>(boxLeft, 0));
    const int right = int(std::min<int64_t>(boxRight, visible));
    if (right > left)
        toolbox->DrawBox(
            x0 + left, y0 + height - h - 7, right - left, h, line, background, line, true, true, true, true, 0);
    if (m_locked)
        return;
    const int q = h / 4;
    const int top = y0 + height - 7 - int(0.75 * h);
    for (const int64_t edge : {boxLeft, boxRight}) {
        // The clamp keeps a far edge within int before the narrowing cast.
        const int x = x0 + int(std::clamp<int64_t>(edge, -100000, 100000));
        const int points[] = {x, top, x - q, top + q, x, top + h / 2, x + q, top + q};
        toolbox->DrawSolidPolygon(points, 4, 0x00000000);
    }
}
