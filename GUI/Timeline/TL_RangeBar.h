#pragma once

#include "TL_GenericVisualControl.h"

// The playback range over the ruler's cells, with a handle at each end that
// the user drags while the bar is unlocked. The range never inverts: a
// handle dragged past the other stops on its cell. Sends 0 on every drag
// step.
class TL_RangeBar : public TL_GenericVisualControl
{
public:
    static constexpr int kHeight = 23;
    enum Handle : int
    {
        kNoHandle = -1,
        kStartHandle = 0,
        kEndHandle = 1,
    };

    explicit TL_RangeBar(TL_VisualControl* parent = nullptr);

    void SetCellWidth(int width) { m_cellWidth = width; }
    int GetCellWidth() const { return m_cellWidth; }
    // The range's first and last cells, set as given (no notice).
    int GetMinCellIndex() const { return m_start; }
    int GetMaxCellIndex() const { return m_end; }
    void SetMinCellIndex(int cell) { m_start = cell; }
    void SetMaxCellIndex(int cell) { m_end = cell; }
    // A negative cell is ignored; the start stops at the end. Repaints and
    // sends 0 even when nothing changed.
    void SetStartRangePos(int cell);
    // The end stops at the start; nothing happens when the cell is the end.
    void SetEndRangePos(int cell);
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }
    // Kept for the owner; it does not limit a drag.
    void SetLastCell(int cell) { m_lastCell = cell; }
    int GetLastCell() const { return m_lastCell; }
    // The handle under (x, y); none on a locked bar.
    Handle GetHandleAt(int x, int y) const;
    bool TestIfOverSelector(int x, int y) const { return GetHandleAt(x, y) != kNoHandle; }

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

private:
    void DragHandleTo(int x);
    void ShowLeftRightCursor();

    int m_cellWidth = 16;
    int m_start = 0;
    int m_end = 0;
    Handle m_handle = kStartHandle;
    bool m_locked = true;
    int m_lastCell = 0;
};
