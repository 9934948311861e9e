#pragma once

#include "PL_Keyboard.h"
#include "TL_GenericVisualControl.h"
#include "TL_Listener.h"
#include "TL_TimelineMapper.h"

class TL_Layer;
class TL_LayerList;
class TL_Menu;

// The tracks of the timeline's right pane: one 19-pixel track per shown
// row over a grid of frame cells, with the current-frame marker. Presses,
// drags and releases select rows and frame ranges, move the current frame,
// stretch bars, drag duration handles and move the selection by drag and
// drop, all through the layer list. Tells its listeners (the pane) 0 after
// every change of bars, ghosts or menus.
class TL_TracksControl : public TL_GenericVisualControl, public TL_Listener
{
public:
    static constexpr int kRowHeight = 19;
    // How close to a bar's edge or a duration handle a press takes it.
    static constexpr int kEdgeReach = 2;

    TL_TracksControl(TL_VisualControl* parent, int cellWidth);

    // Not owned; the control becomes one of its selection listeners.
    void SetLayerList(TL_LayerList* list);
    TL_LayerList* GetLayerList() const { return m_list; }
    // Not owned; frames map one to one without one.
    void SetMapper(TL_TimelineMapper* mapper) { m_mapper = mapper; }
    // The control becomes as wide as the list's frames at that width.
    void SetCellWidth(int width);
    int GetCellWidth() const { return m_cellWidth; }
    int GetCurrentFrame() const { return m_currentFrame; }
    void SetCurrentFrame(int frame, bool refresh);
    void InvalidateTrack(int row, int firstFrame, int lastFrame);
    int GetMinimalHeight() const;
    int GetMinimalWidth() const;
    // Where the last range selection or edge operation started.
    int GetAnchorRow() const { return m_anchorRow; }
    int GetAnchorCell() const { return m_anchorCell; }

    using TL_Listener::OnNotified;
    // The list's selection changed.
    void OnNotified(TL_Notifier* sender) override;

    void Draw(TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight) override;
    TL_VisualControl* OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder) override;
    void OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder) override;
    void OnRightButtonDown(int x, int y, PL_Keyboard::Flags flags) override;
    void OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder) override;
    void OnPauseMouseOperation(TL_VisualControl* holder) override;
    void FillMenu(TL_Menu& menu, int x, int y) override;
    void ExecuteMenuCommand(int command) override;
    void OnExternalDrop(uint32_t action) override;

private:
    int RowCount() const;
    int FrameOfCell(int cell) const;
    int CellOfFrame(int frame) const;
    const TL_IndexMapper& Mapper() const;
    // The edges of a row's bar in pixels, and whether the row offers them.
    struct BarEdges
    {
        int start = 0;
        int end = 0;
        bool offersStart = false;
        bool offersEnd = false;
    };
    BarEdges EdgesOf(TL_Layer& layer) const;
    // The pixel of a row's duration handle, -1 when it has none.
    int HandleOf(TL_Layer& layer) const;
    bool IsOldSelectionMode() const;

    void DeselectAllRows();
    void MarkSelectedRows();
    void SelectFrames(int firstRow, int firstFrame, int lastRow, int lastFrame);
    void SelectRowAlone(int row);
    void SetGlobalCurrentFrame(int frame, bool notify);
    void StoreBarDragState(int row, int cell, int frame);
    void ExtendRange(int x, int y);
    void MoveDrop(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder);

    int m_currentFrame = 0;
    int m_cellWidth;
    int m_pressCell = 0;
    TL_LayerList* m_list = nullptr;
    TL_TimelineMapper* m_mapper = nullptr;
    TL_TimelineMapper m_identity;
    int m_pressOffset = 0;
    int m_anchorRow = -1;
    int m_anchorCell = -1;
    bool m_rangeSelecting = false;
    int m_lastRangeRow = 0;
    bool m_edgeOperation = false;
    bool m_fromStart = false;
    bool m_handle = false;
    bool m_draggingOver = false;
    bool m_extended = false;
    PL_Keyboard::Flags m_edgeFlags {false};
    int m_pressRowOffset = 0;
    int m_pressRow = 0;
};
