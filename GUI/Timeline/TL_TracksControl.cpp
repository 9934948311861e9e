/*
 * Draws the rows of a layer list as tracks of cells and turns mouse input on them into selection,
 * bar stretching, handle moves and drag and drop. A press decides the operation and records it in
 * members such as m_edgeOperation, m_rangeSelecting and the anchor; moves and the release read
 * those to carry on and finish. The layer list does the actual editing, while this control works
 * out rows, cells and frames from pixels. Selection lives in two places, the list's selection and
 * a flag on each layer, and the helpers here keep them in step.
 */
#include "TL_TracksControl.h"

#include "AS_CellIteratorObservable.h"
#include "DD_DropMode.h"
#include "PR_Preferences.h"
#include "TL_BasicWindow.h"
#include "TL_DragObject.h"
#include "TL_GraphicToolbox.h"
#include "TL_Layer.h"
#include "TL_LayerList.h"
#include "TL_Selection.h"
#include "UT_TimeUnits.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

TL_TracksControl::TL_TracksControl(TL_VisualControl* parent, int cellWidth)
    : TL_GenericVisualControl(parent)
    , m_cellWidth(cellWidth)
{ }

void TL_TracksControl::SetLayerList(TL_LayerList* list)
{
    m_list = list;
    // Selection notices from the list arrive in OnNotified, which redraws the control.
    if (list)
        list->AddSelectionListener(*this);
}

const TL_IndexMapper& TL_TracksControl::Mapper() const
{
    // With no mapper set the identity mapper stands in, so callers need no null test.
    return m_mapper ? static_cast<const TL_IndexMapper&>(*m_mapper) : m_identity;
}

int TL_TracksControl::FrameOfCell(int cell) const
{
    return Mapper().GetReverseMappedIndex(cell);
}

int TL_TracksControl::CellOfFrame(int frame) const
{
    return Mapper().GetMappedIndex(frame);
}

int TL_TracksControl::RowCount() const
{
    return m_list ? m_list->GetNumberOfLayers() : 0;
}

void TL_TracksControl::SetCellWidth(int width)
{
    m_cellWidth = std::max(width, 1);
    // Counts cells through the last frame: 10 frames at 3 per cell put frame 9 in cell 3, so 4
    // cells, and 48 pixels at width 12.
    const int cells = m_list ? CellOfFrame(m_list->GetNumberOfFrames(true) - 1) + 1 : 0;
    SetSize(int(std::min<int64_t>(int64_t(m_cellWidth) * std::max(cells, 0), INT32_MAX)), GetHeight());
}

int TL_TracksControl::GetMinimalHeight() const
{
    return RowCount() * kRowHeight;
}

int TL_TracksControl::GetMinimalWidth() const
{
    const int last = m_list ? CellOfFrame(m_list->GetNumberOfFrames(true) - 1) + 1 : 0;
    // The current frame may lie past the last one, and its cell has to fit too.
    return int(std::min<int64_t>(int64_t(m_cellWidth) * std::max(last, CellOfFrame(m_currentFrame) + 1), INT32_MAX));
}

void TL_TracksControl::SetCurrentFrame(int frame, bool refresh)
{
    TL_BasicWindow* window = GetBasicWindow();
    // Marks the visible part of one frame's column for redrawing. It uses the window unchecked, so
    // both calls below test it first.
    const auto invalidateColumn = [this, window](int current) {
        const UT_Rect column = UT_RectWithSize(CellOfFrame(current) * m_cellWidth, 0, m_cellWidth, GetHeight());
        const UT_Rect shown = GetBaseVisibleRectangle(column);
        if (!shown.IsEmpty())
            window->Invalidate(shown);
    };
    // The old column has to be marked before m_currentFrame changes, or the old marker would stay
    // on screen.
    if (refresh && window)
        invalidateColumn(m_currentFrame);
    m_currentFrame = frame;
    if (refresh && window)
        invalidateColumn(m_currentFrame);
}

void TL_TracksControl::InvalidateTrack(int row, int firstFrame, int lastFrame)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!window)
        return;
    // Both ends are included: frames 3 to 5 at width 12 give 36 pixels. One cell is counted per
    // frame, so with several frames per cell the area is larger than needed, not smaller.
    const int64_t width = (int64_t(lastFrame) - firstFrame + 1) * m_cellWidth;
    const UT_Rect track = UT_RectWithSize(CellOfFrame(firstFrame) * m_cellWidth, row * kRowHeight,
        int(std::clamp<int64_t>(width, 0, INT32_MAX)), kRowHeight);
    const UT_Rect shown = GetBaseVisibleRectangle(track);
    if (!shown.IsEmpty())
        window->Invalidate(shown);
}

void TL_TracksControl::OnNotified(TL_Notifier*)
{
    Refresh();
}

bool TL_TracksControl::IsOldSelectionMode() const
{
    return PR_Preferences::GetInstance().m_oldTimelineSelection;
}

TL_TracksControl::BarEdges TL_TracksControl::EdgesOf(TL_Layer& layer) const
{
    const TL_Track& track = layer.GetTrack();
    BarEdges edges;
    edges.start = CellOfFrame(track.GetStartFrame()) * m_cellWidth;
    // Right side of the last frame's cell. With one frame per cell and width 10, a bar of 3 frames
    // from frame 4 runs from 40 to 70. An empty bar there gives 40 for both, and the tests below
    // then offer no edge.
    edges.end = (CellOfFrame(track.GetStartFrame() + track.GetNumberOfFrames() - 1) + 1) * m_cellWidth;
    edges.offersEnd = layer.CanStretchBarFromEnd() && edges.start != edges.end;
    edges.offersStart = layer.CanStretchBarFromStart() && edges.start != edges.end;
    return edges;
}

int TL_TracksControl::HandleOf(TL_Layer& layer) const
{
    const int frame = layer.GetHandleFrame();
    if (frame == -1)
        return -1;
    // The handle frame counts from the bar's start, and the handle sits on the left side of that
    // frame. With one frame per cell, start 4, handle 2 and width 10 give 60. The result -1 means
    // there is no handle.
    return (CellOfFrame(layer.GetTrack().GetStartFrame() + frame - 1) + 1) * m_cellWidth;
}

// Drawing.

void TL_TracksControl::Draw(
    TL_GraphicToolbox* toolbox, int x, int y, int clipX, int clipY, int clipWidth, int clipHeight)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!toolbox || !window)
        return;
    const int ox = x + GetPositionX();
    const int oy = y + GetPositionY();
    // The clip is relative to this control. A part left of or above it is cut from the size as
    // well: x -5 with width 50 becomes 0 with 45.
    if (clipX < 0) {
        clipWidth += clipX;
        clipX = 0;
    }
    if (clipY < 0) {
        clipHeight += clipY;
        clipY = 0;
    }
    const UT_Rect kept = window->GetRectangleMask();
    // Intersected with the mask already set, so drawing cannot spread beyond what the caller
    // allowed.
    window->SetRectangleMask(kept.Intersect(UT_RectWithSize(ox + clipX, oy + clipY, clipWidth, clipHeight)));
    // The mask goes back even when a row fails to draw.
    struct MaskRestorer
    {
        TL_BasicWindow& window;
        UT_Rect mask;
        ~MaskRestorer() { window.SetRectangleMask(mask); }
    } restorer {*window, kept};

    const int n = RowCount();
    const int w = std::max(m_cellWidth, 1);
    // Without rows both limits become -1, and the i >= 0 tests keep the loops from running.
    const int firstRow = std::min(clipY / kRowHeight, n - 1);
    const int lastRow = std::min((clipY + clipHeight - 1) / kRowHeight, n - 1);
    const int firstCell = std::min(clipX / w, GetWidth() / w + 1);
    // The extra 3 cells cover those cut by either side of the clip. The first term stops the count
    // shortly after the control's right end.
    const int cellCount = std::min(GetWidth() / w + 1 - firstCell + 3, clipWidth / w + 3);
    const int rowsHeight = kRowHeight * n;

    // Painted back to front: row backgrounds, tinted columns with their lines, row lines, tracks
    // and finally the frame marker. A different order would hide the earlier layers.
    for (int i = firstRow; i <= lastRow && i >= 0; ++i)
        toolbox->DrawSolidRectangle(
            ox + clipX, oy + kRowHeight * i, clipWidth, kRowHeight, toolbox->GetBackgroundColor());
    const UT_TimeUnits& units = *UT_TimeUnits::GetInstance();
    for (int c = firstCell; c <= firstCell + cellCount; ++c) {
        const int left = ox + c * w;
        // One pixel narrower than the cell, which leaves room for the line at its right.
        if (units.GetCellColorIndex(c) >= 1)
            toolbox->DrawSolidRectangle(left, oy, w - 1, rowsHeight, toolbox->GetAltBackgroundColor());
        toolbox->DrawLine(left + w - 1, oy, left + w - 1, oy + rowsHeight - 1, toolbox->GetLineColor(), 1);
    }
    for (int i = firstRow; i <= lastRow && i >= 0; ++i) {
        const int bottom = oy + kRowHeight * i + kRowHeight - 1;
        toolbox->DrawLine(ox + clipX, bottom, ox + GetWidth(), bottom, toolbox->GetLineColor(), 1);
    }
    if (n > 0 && m_list) {
        // Tracks are told to draw their ghost while an edge is being pulled or an object is being
        // dragged.
        const bool ghost = m_edgeOperation || (window->GetImplementation() && window->GetDragObject());
        TL_Selection selection = m_list->GetSelection();
        for (int i = std::max(firstRow, 0); i <= lastRow; ++i) {
            TL_Layer* layer = m_list->GetLayer(i);
            if (!layer)
                continue;
            // GotoLayer comes first because GetCells reads the cells of the row it moved to.
            const bool selected = selection.GotoLayer(i);
            layer->DrawTrack(toolbox, this, ox, oy + kRowHeight * i, w, selected,
                selected ? selection.GetCells() : TL_CellsSelection(), ghost, firstCell, cellCount, Mapper());
        }
    }
    // Three pixels around the middle of the cell: at width 12 they are offsets 4, 5 and 6.
    const int marker = ox + CellOfFrame(m_currentFrame) * w + (w - 2) / 2;
    for (int dx = -1; dx <= 1; ++dx)
        toolbox->DrawLine(marker + dx, oy, marker + dx, oy + rowsHeight - 1, toolbox->GetFrameMarkerColor(), 1);
}

// Selection helpers.

void TL_TracksControl::DeselectAllRows()
{
    // Clears only the flags on the layers. The list's own selection is replaced separately by the
    // callers.
    for (int p = 0; p < RowCount(); ++p) {
        TL_Layer* layer = m_list->GetLayer(p);
        if (layer && layer->IsSelected()) {
            layer->SetSelectedMode(false);
            layer->Refresh();
        }
    }
}

void TL_TracksControl::MarkSelectedRows()
{
    // Sets the flags from the list's selection, so it has to run after that selection has changed.
    const TL_Selection selection = m_list->GetSelection();
    for (int i = 0; i < selection.GetNumberOfLayers(); ++i) {
        if (TL_Layer* layer = m_list->GetLayer(selection.GetLayerAt(i))) {
            layer->SetSelectedMode(true);
            layer->Refresh();
        }
    }
}

void TL_TracksControl::SelectFrames(int firstRow, int firstFrame, int lastRow, int lastFrame)
{
    // The old flags go before the new selection is set. No notice is sent from here; each caller
    // sends one afterwards.
    DeselectAllRows();
    m_list->SetFramesSelection(firstRow, firstFrame, lastRow, lastFrame);
    MarkSelectedRows();
}

void TL_TracksControl::SelectRowAlone(int row)
{
    DeselectAllRows();
    if (TL_Layer* layer = m_list->GetLayer(row)) {
        layer->SetSelectedMode(true);
        layer->Refresh();
    }
    m_list->SetSelection(TL_Selection(row));
    // Unlike SelectFrames, this sends the notice itself.
    m_list->NotifySelectionListeners();
}

void TL_TracksControl::SetGlobalCurrentFrame(int frame, bool notify)
{
    // Changes the application's shared frame, not m_currentFrame, which only SetCurrentFrame sets.
    AS_GlobalCellIteratorObservable().SetCurrentFrame(frame);
    if (notify)
        m_list->NotifySelectionListeners();
}

void TL_TracksControl::StoreBarDragState(int row, int cell, int frame)
{
    const int lowest = m_list->GetSelection().GetMinLayer();
    // Remembers where inside the selection the press fell. For a selection from frame 10 and row
    // 2, a press on frame 13 in row 4 stores 3 and 2, and a drop subtracts them so that the
    // grabbed cell stays under the pointer.
    m_pressOffset = frame - m_list->GetSelectionStartFrame();
    m_pressCell = cell;
    // INT32_MAX is the lowest row of a selection without rows, where no offset applies.
    m_pressRowOffset = lowest == INT32_MAX ? 0 : row - lowest;
    m_pressRow = row;
    m_anchorRow = row;
    m_anchorCell = cell;
}

void TL_TracksControl::ExtendRange(int x, int)
{
    const int n = RowCount();
    if (n <= 0 || m_anchorRow < 0)
        return;
    const int w = std::max(m_cellWidth, 1);
    const int cell = std::clamp(x, 0, std::max(GetWidth() - 1, 0)) / w;
    // A frame range dragged across rows stays in the row it started in.
    const int row = std::clamp(m_anchorRow, 0, n - 1);
    // During a range m_pressCell holds the last cell reached, so moves inside one cell neither
    // select again nor send notices.
    if (row == m_lastRangeRow && cell == m_pressCell)
        return;
    const int anchorFrame = FrameOfCell(m_anchorCell);
    SelectFrames(m_anchorRow, anchorFrame, row, FrameOfCell(cell));
    // The current frame stays at the cell where the range began, not at its moving end.
    SetGlobalCurrentFrame(anchorFrame, true);
    m_lastRangeRow = row;
    m_pressCell = cell;
}

// Mouse.

TL_VisualControl* TL_TracksControl::OnLeftButtonDown(int x, int y, PL_Keyboard::Flags flags)
{
    // The result tells the caller who follows the mouse: this control when a drag, stretch or
    // range may come next, null when the press is already dealt with.
    if (!m_list)
        return nullptr;
    const int n = RowCount();
    const int w = std::max(m_cellWidth, 1);
    const int row = y < 0 ? -1 : y / kRowHeight;
    const int cell = x / w;
    const int frame = FrameOfCell(cell);
    // A press outside the rows or past the last cell clears the selection.
    if (row < 0 || row >= n || x < 0 || x >= GetWidth()) {
        DeselectAllRows();
        m_list->SetSelection(TL_Selection());
        m_list->NotifySelectionListeners();
        return nullptr;
    }
    TL_Layer* layer = m_list->GetLayer(row);
    if (!layer)
        return nullptr;
    TL_Selection selection = m_list->GetSelection();
    const BarEdges edges = EdgesOf(*layer);
    const bool hitEnd = edges.offersEnd && std::abs(x - edges.end) <= kEdgeReach;
    const bool hitStart = edges.offersStart && std::abs(x - edges.start) <= kEdgeReach;
    const bool shift = flags.IsShiftPressed();
    const bool alternate = flags.IsAlternatePressed();

    // A press inside the selection leaves it whole, so that several rows can be dragged together.
    // If no drag follows, OnLeftButtonUp reduces it to what was clicked.
    if (!shift && selection.IsCellIncluded(row, frame) && !hitEnd && !hitStart) {
        if (m_list->CanDragSelectionBars(PL_Keyboard::Flags(false)))
            StoreBarDragState(row, cell, frame);
        return this;
    }

    // In the old mode only the alternate key starts a frame range. In the other mode every press
    // does, except one without shift on a selected row that has no cells selected, or has this one
    // among them.
    bool range = alternate;
    if (!IsOldSelectionMode()) {
        const bool onSelectedRow = selection.IsLayerIncluded(row)
            && (!selection.HasCellSelected()
                || (selection.GotoLayer(row) && selection.GetCells().IsCellIncluded(frame)));
        range = range || !(onSelectedRow && !shift);
    }

    const int handle = HandleOf(*layer);
    // The bar's edges take precedence over the handle. The test for -1 is needed because a missing
    // handle would otherwise count as lying near the left border.
    const bool hitHandle = !hitEnd && !hitStart && handle != -1 && std::abs(x - handle) <= kEdgeReach;
    const bool edge = hitEnd || hitStart || hitHandle;
    TL_BasicWindow* window = GetBasicWindow();
    if (edge) {
        m_anchorRow = row;
        m_anchorCell = cell;
        if (window)
            window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
        m_edgeOperation = true;
        // On a bar so narrow that both edges are within reach, the start wins.
        m_fromStart = hitStart;
        m_handle = hitHandle;
        if (window)
            window->StartMouseCapture();
    }

    // An edge press always comes in here, whatever keys are held. Other presses need neither a
    // range nor shift.
    if ((!range || edge) && (!shift || edge)) {
        const TL_Track& track = layer->GetTrack();
        // The bar covers its start frame up to, but not including, start plus count. The sum is
        // taken in 64 bits so it cannot overflow.
        const bool onBar = track.GetNumberOfFrames() > 0 && frame >= track.GetStartFrame()
            && int64_t(frame) < int64_t(track.GetStartFrame()) + track.GetNumberOfFrames();
        const bool rangeInAnchorRow = selection.HasCellSelected() && selection.IsLayerIncluded(m_anchorRow);
        // A press beside the bar, away from its edges, leaves an existing frame range in the
        // anchor row as it is.
        if (!(rangeInAnchorRow && !edge && !onBar))
            SelectRowAlone(row);
        if (frame != AS_GlobalCellIteratorObservable().GetCurrentFrame())
            SetGlobalCurrentFrame(frame, true);
        if (edge) {
            // The keys held at the press apply to the whole stretch, through every move and the
            // drop.
            m_edgeFlags = flags;
            return this;
        }
        // Beside the bar there is nothing to drag, so the mouse is not followed.
        if (!onBar)
            return nullptr;
        if (m_list->CanDragSelectionBars(PL_Keyboard::Flags(false)))
            StoreBarDragState(row, cell, frame);
        return this;
    }

    if (!range) {
        // Shift extends a row selection from its first row to this one.
        int from = selection.IsEmpty() ? m_anchorRow : selection.GetLayerAt(0);
        if (from < 0 || from >= n)
            from = row;
        DeselectAllRows();
        TL_Selection rows;
        const int step = row >= from ? 1 : -1;
        // Walks towards the pressed row in either direction: from 5 to 2 it adds 5, 4, 3 and 2.
        // Both ends are valid rows, so the loop meets its break.
        for (int r = from;; r += step) {
            rows.AddLayer(r);
            if (TL_Layer* marked = m_list->GetLayer(r)) {
                marked->SetSelectedMode(true);
                marked->Refresh();
            }
            if (r == row)
                break;
        }
        m_list->SetSelection(rows);
        m_list->NotifySelectionListeners();
        // Keeps the release from cutting the extended selection down to one row.
        m_extended = true;
        return nullptr;
    }

    // Shift with an earlier anchor completes the range at once, without following the mouse.
    // ExtendRange keeps it in the anchor's row, whichever row was pressed.
    if (shift && m_anchorRow >= 0) {
        m_rangeSelecting = true;
        ExtendRange(x, y);
        m_rangeSelecting = false;
        return nullptr;
    }
    // A layer may refuse cell selection, and the selection then stays as it was.
    if (!layer->DoCellsSelection())
        return nullptr;
    m_anchorRow = row;
    m_anchorCell = cell;
    SelectFrames(row, frame, row, frame);
    for (int p = 0; p < n; ++p) {
        TL_Layer* shown = m_list->GetLayer(p);
        if (shown && shown->IsChildSelected()) {
            shown->SetChildSelectedMode(false);
            break;
        }
    }
    SetGlobalCurrentFrame(frame, true);
    m_rangeSelecting = true;
    // Records the one-cell range just made, so ExtendRange waits until the pointer reaches another
    // cell.
    m_lastRangeRow = row;
    m_pressCell = cell;
    if (window)
        window->StartMouseCapture();
    return this;
}

void TL_TracksControl::OnMouseMove(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder)
{
    if (!m_list)
        return;
    // While something is dragged over the control, each move only tests the drop position.
    if (m_draggingOver) {
        MoveDrop(x, y, flags, holder);
        return;
    }
    TL_BasicWindow* window = GetBasicWindow();
    TL_DragObject* dragObject = window && window->GetImplementation() ? window->GetDragObject() : nullptr;
    const int w = std::max(m_cellWidth, 1);
    // Plain hovering: the cursor changes where a press would catch an edge or the handle, and the
    // row may offer a tooltip.
    if (!holder && !dragObject) {
        const int row = y < 0 ? -1 : y / kRowHeight;
        TL_Layer* layer = row >= 0 && row < RowCount() ? m_list->GetLayer(row) : nullptr;
        if (!layer || !window)
            return;
        if (layer->GetTrack().GetNumberOfFrames() > 0) {
            const BarEdges edges = EdgesOf(*layer);
            const int handle = HandleOf(*layer);
            if ((edges.offersEnd && std::abs(x - edges.end) <= kEdgeReach)
                || (edges.offersStart && std::abs(x - edges.start) <= kEdgeReach)
                || (handle != -1 && std::abs(x - handle) <= kEdgeReach))
                window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
        }
        if (x >= 0 && x < GetWidth()) {
            // Cells past the last frame ask for the last frame's tooltip.
            const int frame = std::clamp(FrameOfCell(x / w), 0, std::max(m_list->GetMaxNumberOfFrames() - 1, 0));
            UT_String text;
            if (layer->GetToolTip(frame, text))
                window->ShowToolTip(&text);
        }
        return;
    }
    if (holder != this)
        return;
    if (dragObject || m_edgeOperation || m_rangeSelecting) {
        // A pointer outside the control counts as being on its first or last cell.
        const int cell = std::clamp(x, 0, std::max(GetWidth() - 1, 0)) / w;
        if (m_edgeOperation) {
            if (window)
                window->ChangeCursor(TL_BasicWindowImplementation::kLeftRightCursor);
            const int frame = FrameOfCell(cell);
            if (m_handle)
                m_list->DragHandle(frame, m_edgeFlags);
            else if (m_fromStart)
                m_list->DragStretchSelectionFromStart(frame, m_edgeFlags);
            else
                m_list->DragStretchSelectionFromEnd(frame, m_edgeFlags);
            NotifyListeners(0);
        } else if (m_rangeSelecting) {
            ExtendRange(x, y);
        }
        // A drag already under way also leaves here, so it cannot start a second one below.
        return;
    }
    // The mouse moved after a plain press, so the selection itself is dragged, provided the list
    // calls it complete.
    if (!window || !m_list->IsSelectionComplete())
        return;
    // Whole rows may be moved if the list allows it; a selection of cells starts without move
    // support.
    const bool moveable
        = !m_list->GetSelection().HasCellSelected() && m_list->CanDragSelectionBars(PL_Keyboard::Flags(false));
    window->SetDragSupport(moveable ? 1 : 0);
    if (TL_DragObject* object = m_list->CreateSelectionDragObject(false, false))
        window->StartDrag(object);
    m_pressOffset = 0;
}

void TL_TracksControl::OnContinueMouseOperation(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder)
{
    // From here until a pause or a release, the mouse handlers treat moves and the release as
    // those of a drop.
    m_draggingOver = true;
    if (holder != this) {
        // A drag from elsewhere carries no offsets of a press here.
        m_pressOffset = 0;
        m_pressRowOffset = 0;
        m_pressCell = 0;
    }
    MoveDrop(x, y, flags, holder);
}

void TL_TracksControl::MoveDrop(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!m_list || !window || !window->GetImplementation())
        return;
    TL_DragObject* object = window->GetDragObject();
    DD_DropMode* mode = window->GetDropMode();
    const int n = RowCount();
    const int w = std::max(m_cellWidth, 1);
    // A drag that began here keeps the row of its press, so it shifts in time and not between
    // rows.
    const int row = holder == this ? m_pressRow : (y < 0 ? -1 : y / kRowHeight);
    const int cell = x < 0 ? -1 : x / w;
    if (object)
        m_list->GetDragObjectNumberOfFrames(*object);
    const int maxFrames = m_list->GetMaxNumberOfFrames();
    if (object && mode && row >= 0 && row < n && cell >= 0 && cell < GetWidth() / w - 1 && maxFrames >= 0) {
        // Takes the press offsets back out: with an offset of 3, pointing at frame 20 aims at 17.
        // Both results are clamped to existing rows and frames.
        const int targetRow = std::clamp(row - m_pressRowOffset, 0, n - 1);
        const int targetFrame = std::clamp(FrameOfCell(cell) - m_pressOffset, 0, std::max(maxFrames - 1, 0));
        if (m_list->TestExternalMoveOnTrack(*object, *mode, targetRow, flags, targetFrame, holder == this)) {
            NotifyListeners(0);
            // Reports 1 for a move, 4 for a link and 2 when the mode is neither.
            window->SetDragSupport(mode->m_move ? 1 : mode->m_link ? 4 : 2);
            return;
        }
    }
    // Reached when the position is unusable or the list refuses it. The earlier target is cleared
    // and no drop is offered.
    m_list->ClearExternalMoveOnLayer();
    NotifyListeners(0);
    window->SetDragSupport(0);
}

void TL_TracksControl::OnPauseMouseOperation(TL_VisualControl*)
{
    if (m_list)
        m_list->ClearExternalMoveOnLayer();
    NotifyListeners(0);
    // The drag is no longer over this control, so a later release must not count as a drop.
    m_draggingOver = false;
}

void TL_TracksControl::OnLeftButtonUp(int x, int y, PL_Keyboard::Flags flags, TL_VisualControl* holder)
{
    // Ends whichever operation the press or drag began: a drop, an edge or handle change, a range,
    // or a plain click.
    if (!m_list)
        return;
    TL_BasicWindow* window = GetBasicWindow();
    const int n = RowCount();
    const int w = std::max(m_cellWidth, 1);
    if (m_draggingOver) {
        m_draggingOver = false;
        TL_DragObject* object = window && window->GetImplementation() ? window->GetDragObject() : nullptr;
        DD_DropMode* mode = object ? window->GetDropMode() : nullptr;
        const int row = holder == this ? m_pressRow : (y < 0 ? -1 : y / kRowHeight);
        const int cell = x < 0 ? -1 : x / w;
        const int count = object ? m_list->GetDragObjectNumberOfFrames(*object) : 0;
        const int maxFrames = m_list->GetMaxNumberOfFrames();
        // An object with more frames than the list allows is not dropped.
        if (object && mode && cell >= 0 && cell < GetWidth() / w && row >= 0 && row < n && count <= maxFrames) {
            const int targetRow = std::clamp(row - m_pressRowOffset, 0, n - 1);
            // A drop beyond the list's frames lands on its last frame.
            const int targetFrame = std::clamp(FrameOfCell(cell) - m_pressOffset, 0, std::max(maxFrames - 1, 0));
            // Passes both the target and the distance moved: a selection from frame 10 dropped at
            // 17 gives 7.
            m_list->ExternalMoveOnTrack(*object, *mode, targetRow, flags, targetFrame,
                targetFrame - m_list->GetSelectionStartFrame(), holder == this);
            m_list->MarkForUpdate(true);
            InvalidateTrack(targetRow, targetFrame, targetFrame + count);
        }
        // Runs whether or not the drop took place, so no target mark is left behind.
        m_list->ClearExternalMoveOnLayer();
    } else if (holder == this) {
        if (m_edgeOperation) {
            const int frame = FrameOfCell(x / w);
            if (m_handle)
                m_list->DropHandle(frame, m_edgeFlags);
            else if (m_fromStart)
                m_list->DropStretchSelectionFromStart(frame, m_edgeFlags);
            else
                m_list->DropStretchSelectionFromEnd(frame, m_edgeFlags);
            // Cleared before the notice, so a redraw it causes no longer asks for ghosts.
            m_edgeOperation = false;
            NotifyListeners(0);
        } else if (m_rangeSelecting) {
            const int row = std::clamp(y < 0 ? 0 : y / kRowHeight, 0, std::max(n - 1, 0));
            const int cell = std::clamp(x, 0, std::max(GetWidth() - 1, 0)) / w;
            // Picks up a release in a cell that no move had reported. The range still ends in the
            // row it was kept to.
            if (row != m_lastRangeRow || cell != m_pressCell) {
                SelectFrames(m_anchorRow, FrameOfCell(m_anchorCell), m_lastRangeRow, FrameOfCell(cell));
                m_list->NotifySelectionListeners();
            }
            m_rangeSelecting = false;
        } else if (!(window && window->GetImplementation() && window->GetDragObject())) {
            const int row = y < 0 ? -1 : y / kRowHeight;
            const int cell = x / w;
            const int frame = FrameOfCell(cell);
            if (row >= 0 && row < n && !m_extended && !flags.IsShiftPressed()) {
                if (IsOldSelectionMode()) {
                    SelectRowAlone(row);
                } else if (!flags.IsAlternatePressed()) {
                    SelectFrames(row, frame, row, frame);
                    SetGlobalCurrentFrame(frame, true);
                    m_lastRangeRow = row;
                    m_pressCell = cell;
                }
            }
        }
    }
    // Holds for one press only, so it is reset on every path.
    m_extended = false;
}

void TL_TracksControl::OnRightButtonDown(int x, int y, PL_Keyboard::Flags)
{
    if (!m_list)
        return;
    const int row = y < 0 ? -1 : y / kRowHeight;
    if (row >= 0 && row < RowCount()) {
        // A row already selected keeps the whole selection, so the menu applies to all of it.
        // Another row is selected alone first.
        if (!m_list->GetSelection().IsLayerIncluded(row))
            SelectRowAlone(row);
        return;
    }
    DeselectAllRows();
    m_list->SetSelection(TL_Selection());
    m_list->NotifySelectionListeners();
}

void TL_TracksControl::FillMenu(TL_Menu& menu, int, int)
{
    if (m_list)
        m_list->FillMenuForTrackSelection(menu);
}

void TL_TracksControl::ExecuteMenuCommand(int command)
{
    TL_BasicWindow* window = GetBasicWindow();
    if (!m_list || !window)
        return;
    m_list->ExecuteMenuCommand(command, *window);
    NotifyListeners(0);
}

void TL_TracksControl::OnExternalDrop(uint32_t action)
{
    TL_BasicWindow* window = GetBasicWindow();
    // Content is removed at the source only for action 1, the number MoveDrop gives for a move,
    // and only while this control holds the capture.
    if (m_list && action == 1 && window && window->GetImplementation() && window->GetCaptureControl() == this)
        m_list->DeleteSelectionContent(false);
}
