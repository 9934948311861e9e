/*
 * Stacks three child controls of equal size and translates between the frames its callers use and
 * the cells the children use. Setters store the frame and hand its cell to a child; a drag runs
 * the other way, from the child's cell through OnNotified into the stored frame and on to the
 * listeners. The stored frames are what SetCellWidth places the children from again. Mouse input
 * goes to the handle or the range bar, depending on the position and on which of them holds the
 * capture.
 */
#include "TL_TimelineRuler.h"

#include "TL_TimelineMapper.h"

#include <algorithm>
#include <cstdint>

TL_TimelineRuler::TL_TimelineRuler(TL_VisualControl* parent)
    : TL_GenericVisualControl(parent)
    , m_ruler(this)
    , m_rangeBar(this)
    , m_handle(this)
{
    m_rangeBar.AddListener(*this);
    m_handle.AddListener(*this);
    // Brings the other two children to the ruler's initial width and gives the control its first
    // size.
    SetCellWidth(m_ruler.GetCellWidth());
}

void TL_TimelineRuler::SetBasicWindow(TL_BasicWindow* window)
{
    TL_GenericVisualControl::SetBasicWindow(window);
    m_ruler.SetBasicWindow(window);
    m_rangeBar.SetBasicWindow(window);
    m_handle.SetBasicWindow(window);
}

int TL_TimelineRuler::CellOf(int frame) const
{
    const TL_IndexMapper* mapper = m_ruler.GetCellMapper();
    return mapper ? mapper->GetMappedIndex(frame) : frame;
}

int TL_TimelineRuler::FrameOf(int cell) const
{
    const TL_IndexMapper* mapper = m_ruler.GetCellMapper();
    // Gives the first frame of the cell. At 3 frames per cell, frame 7 lies in cell 2 and cell 2
    // gives back 6, so a drag reports frames in whole cells.
    return mapper ? mapper->GetReverseMappedIndex(cell) : cell;
}

void TL_TimelineRuler::SetCurrentFrame(int frame, bool redraw)
{
    // The exact frame is kept even when several frames share the cell the handle shows.
    m_currentFrame = frame;
    m_handle.SetCursorPosition(CellOf(frame), redraw);
}

void TL_TimelineRuler::SetStartFrameRange(int frame)
{
    m_startFrame = frame;
    m_rangeBar.SetMinCellIndex(CellOf(frame));
    m_rangeBar.Refresh();
}

void TL_TimelineRuler::SetEndFrameRange(int frame)
{
    m_endFrame = frame;
    m_rangeBar.SetMaxCellIndex(CellOf(frame));
    m_rangeBar.Refresh();
}

void TL_TimelineRuler::SetPlaybackRangeFree(bool free)
{
    m_rangeBar.SetLocked(!free);
    m_rangeBar.Refresh();
}

void TL_TimelineRuler::SetLastFrame(int frame)
{
    m_lastFrame = frame;
    m_rangeBar.SetLastCell(CellOf(frame));
}

void TL_TimelineRuler::SetMapper(TL_TimelineMapper* mapper)
{
    // Only the mapper changes here. The cells held by the range bar and the handle are computed
    // again by the frame setters or by SetCellWidth.
    m_ruler.SetCellMapper(mapper);
}

void TL_TimelineRuler::SetCellWidth(int width)
{
    // The children learn the width first: the handle's last cell is
    // counted in it.
    m_ruler.SetCellWidth(width);
    m_rangeBar.SetCellWidth(width);
    m_handle.SetCellWidth(width);
    // Computed in 64 bits, as the product may pass the int range. A width of 12 with 100 cells
    // gives 1200.
    SetSize(int(std::clamp<int64_t>(int64_t(width) * m_cellsShown, 0, INT32_MAX)), kHeight);
    SetCurrentFrame(m_currentFrame, false);
    SetStartFrameRange(m_startFrame);
    SetEndFrameRange(m_endFrame);
    SetLastFrame(m_lastFrame);
}

void TL_TimelineRuler::SetSize(int width, int height)
{
    TL_GenericVisualControl::SetSize(width, height);
    m_ruler.SetSize(width, height);
    m_rangeBar.SetSize(width, height);
    m_handle.SetSize(width, height);
    // Last whole cell that fits: 1200 / 12 - 1 = 99. The lower bound of 1 keeps a zero cell width
    // from dividing.
    m_handle.SetMaxCellIndex(width / std::max(GetCellWidth(), 1) - 1);
}

int TL_TimelineRuler::GetMinimalWidth() const
{
    const int cell
        = std::max({m_rangeBar.GetMinCellIndex(), m_rangeBar.GetMaxCellIndex(), m_handle.GetCursorPosition()});
    // Reaches one pixel into the furthest cell in use: cell 40 at width 12 needs 481.
    return GetCellWidth() * cell + 1;
}

void TL_TimelineRuler::Draw(
    TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth, int clipHeight)
{
    const int x = originX + GetPositionX();
    const int y = originY + GetPositionY();
    // Back to front: the range bar lies under the ticks, and the handle covers both.
    m_rangeBar.Draw(toolbox, x, y, clipX, clipY, clipWidth, clipHeight);
    m_ruler.Draw(toolbox, x, y, clipX, clipY, clipWidth, clipHeight);
    m_handle.Draw(toolbox, x, y, clipX, clipY, clipWidth, clipHeight);
}

TL_VisualControl* TL_TimelineRuler::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // Where the two overlap the handle wins. A press on neither goes to the handle as well.
    if (m_rangeBar.TestIfOverSelector(x, y) && !m_handle.toSelect(x, y))
        return m_rangeBar.OnLeftButtonDown(x, y, flags);
    return m_handle.OnLeftButtonDown(x, y, flags);
}

void TL_TimelineRuler::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (capture == &m_handle)
        m_handle.OnLeftButtonUp(x, y, flags, capture);
    else if (capture == &m_rangeBar)
        m_rangeBar.OnLeftButtonUp(x, y, flags, capture);
}

void TL_TimelineRuler::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (capture == &m_handle)
        m_handle.OnMouseMove(x, y, flags, capture);
    else if (capture != &m_rangeBar && m_handle.toSelect(x, y))
        return;
    else
        m_rangeBar.OnMouseMove(x, y, flags, capture);
}

void TL_TimelineRuler::OnMouseTimer(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture)
{
    if (capture == &m_handle)
        m_handle.OnMouseTimer(x, y, flags, capture);
}

void TL_TimelineRuler::OnNotified(TL_Notifier* sender, int code)
{
    if (sender == &m_handle) {
        // Other codes from the handle leave the frame alone and are only passed on.
        if (code == TL_DragSelector::kCellChanged)
            m_currentFrame = FrameOf(m_handle.GetCursorPosition());
    } else if (sender == &m_rangeBar) {
        m_startFrame = FrameOf(m_rangeBar.GetMinCellIndex());
        m_endFrame = FrameOf(m_rangeBar.GetMaxCellIndex());
    }
    // Sent after the stored frames are updated, so a listener that asks for them gets the new
    // ones.
    NotifyListeners(code);
}
