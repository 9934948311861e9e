/*
 * Tracks which cell the handle is on while the user drags it. A press inside the control takes the
 * mouse capture; moves and the release count only while this control holds it. They lead to
 * SelectCellAt, which limits the cell and repaints and notifies only on a change.
 */
#include "TL_DragSelector.h"

#include "TL_BasicWindow.h"

#include <algorithm>
#include <cstdint>

TL_DragSelector::TL_DragSelector(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
{ }

bool TL_DragSelector::toSelect(int x, int y) const
{
    // 64 bits keep the product from overflowing for a far cell.
    const int64_t left = int64_t(m_cellWidth) * m_cursor;
    return x >= left && x < left + m_cellWidth && y >= 0 && y < GetHeight();
}

void TL_DragSelector::SetCursorPosition(int cell, bool redraw)
{
    // The old cell must be marked before m_cursor changes, or its marker would stay on screen.
    if (redraw)
        InvalidateCell(m_cursor);
    m_cursor = cell;
    if (redraw)
        InvalidateCell(m_cursor);
}

void TL_DragSelector::InvalidateCell(int cell)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    const UT_Rect own = UT_RectWithSize(0, 0, GetWidth(), GetHeight());
    const UT_Rect rectangle = UT_RectWithSize(m_cellWidth * cell, 0, m_cellWidth, GetHeight()).Intersect(own);
    if (rectangle.IsEmpty())
        return;
    const UT_Rect shown = GetBaseVisibleRectangle(rectangle);
    if (!shown.IsEmpty())
        window->Invalidate(shown);
}

void TL_DragSelector::SelectCellAt(int x)
{
    const int width = std::max(m_cellWidth, 1);
    // With 16 pixel cells and limits 0 to 10, x = 40 gives cell 2 and x = -5 gives 0. A maximum
    // below the minimum is raised to it, as std::clamp needs ordered bounds.
    const int cell = std::clamp(std::max(x, 0) / width, m_minCell, std::max(m_maxCell, m_minCell));
    if (cell == m_cursor)
        return;
    SetCursorPosition(cell, true);
    NotifyListeners(kCellChanged);
}

bool TL_DragSelector::BeginDrag(int x, int y)
{
    if (x < 0 || x >= GetWidth() || y < 0 || y >= GetHeight())
        return false;
    // A cell change is therefore sent before the drag start.
    SelectCellAt(x);
    if (TL_BasicWindow* window = GetBasicWindow())
        window->StartMouseCapture();
    NotifyListeners(kDragStarted);
    return true;
}

void TL_DragSelector::Draw(TL_GraphicToolbox*, int, int, int, int, int, int) { }

TL_VisualControl* TL_DragSelector::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags)
{
    return BeginDrag(x, y) ? this : nullptr;
}

void TL_DragSelector::OnLeftButtonUp(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture != this)
        return;
    NotifyListeners(kDragEnded);
    SelectCellAt(x);
}

void TL_DragSelector::OnMouseMove(int x, int, PL_Keyboard::Flags, TL_VisualControl* capture)
{
    if (capture == this)
        SelectCellAt(x);
}
