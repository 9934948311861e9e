#pragma once

#include "TL_GenericVisualControl.h"

// A handle over a row of cells that the user drags from cell to cell. It
// sends 9898 when the press takes it, 2 whenever its cell changes and 9899
// at the release; it draws nothing itself.
class TL_DragSelector : public TL_GenericVisualControl
{
public:
    static constexpr int kDragStarted = 9898;
    static constexpr int kDragEnded = 9899;
    static constexpr int kCellChanged = 2;

    explicit TL_DragSelector(TL_VisualControl* parent = nullptr);

    // Whether (x, y) lies on the handle's cell.
    virtual bool toSelect(int x, int y) const;
    virtual int GetCursorPosition() const { return m_cursor; }
    // With redraw the old and the new cell are repainted.
    virtual void SetCursorPosition(int cell, bool redraw);
    virtual void SetCellWidth(int width) { m_cellWidth = width; }
    virtual void SetMinCellIndex(int cell) { m_minCell = cell; }
    virtual void SetMaxCellIndex(int cell) { m_maxCell = cell; }
    virtual int GetMinCellIndex() const { return m_minCell; }
    virtual int GetMaxCellIndex() const { return m_maxCell; }
    bool TestIfOverSelector(int x, int y) const { return toSelect(x, y); }
    int GetCellWidth() const { return m_cellWidth; }

    void Draw(TL_GraphicToolbox* toolbox, int originX, int originY, int clipX, int clipY, int clipWidth,
        int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* capture) override;

protected:
    // Moves the handle to the cell under x (within the limits) and sends 2
    // when the cell changed.
    void SelectCellAt(int x);
    // Takes the press when it lies inside the control.
    bool BeginDrag(int x, int y);

private:
    void InvalidateCell(int cell);

    int m_cellWidth = 16;
    int m_cursor = 0;
    int m_minCell = 0;
    int m_maxCell = 0;
};
