#pragma once

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetUpdateData.h"
#include "CM_GlobalColorEditorObservable.h"
#include "CUI_ColorPickerListener.h"
#include "DS_WebQuibGridObservable.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <memory>
#include <utility>
#include <vector>

class AS_CellIterator;
class AS_DopeSheetLevelObj;
class AS_SPCompositionOrder;
class CAnimationSetObj;
class CDopeSheetView;
class CDopeSheetObj;
class CM_SingleVersionColor;
class CQYRListBox;
class CThumbnailDrawingMgr;
class DS_DopeSheetGrid;
class DS_RefreshThumbSys;
class DD_DropMode;
class QSplitter;
class QStyle;
class QTimer;

// The controller behind the exposure-sheet window: it builds the window's
// panes, keeps the grid and the element list in step with the current
// scene, the global cell iterator and the display switches, and turns what
// the grid and the list report into selection changes and commands. It has
// no signals or slots; the window calls it and the model notifies it.
class DS_DopeSheetViewImpl : public CM_ColorEditorObserverInterface,
                             public AS_DopeSheetObserverInterface,
                             public AS_CellIteratorObserverInterface,
                             public DS_WebQuibGridObserverInterface,
                             public CUI_ColorPickerListener
{
public:
    // The application's user level (1 to 3); the grid only grows at level 3
    // when scenes have no fixed length.
    using PhaseQuery = int (*)();
    // Why a thumbnail refresh list is rebuilt; only a colour change queues
    // cells again that are already queued.
    enum refreshThumbType : int
    {
        kRefreshSwitched = 0,
        kRefreshModelChanged = 1,
        kRefreshGridAsked = 2,
        kRefreshColourChanged = 4
    };
    // A grid cell: its level's line (visibility group 3) and its frame.
    struct RefreshCell
    {
        int m_position = 0;
        long m_frame = 0;
        friend bool operator==(const RefreshCell& a, const RefreshCell& b)
        {
            return a.m_position == b.m_position && a.m_frame == b.m_frame;
        }
    };
    // The cells of the area (frames and lines, both inclusive) in the order
    // their thumbnails are refreshed: the start cell first, then lines in
    // pairs spreading out from it, alternating sides, each from the start
    // frame outwards.
    static std::vector<RefreshCell> RefreshOrder(
        int firstFrame, int firstPosition, int lastFrame, int lastPosition, int frame, int position);

    static void SetPhaseQuery(PhaseQuery query);
    // The user level the query answers; 3 without one.
    static int GetPhase();

    DS_DopeSheetViewImpl();
    virtual ~DS_DopeSheetViewImpl();
    DS_DopeSheetViewImpl(const DS_DopeSheetViewImpl&) = delete;
    DS_DopeSheetViewImpl& operator=(const DS_DopeSheetViewImpl&) = delete;

    void SetView(CDopeSheetView* view) { m_view = view; }
    CDopeSheetView* GetView() const { return m_view; }
    // Builds the grid and the element list in the window and registers.
    void CreateDopeSheetView();
    void Register();
    void UnRegister();
    bool IsRegistered() const { return m_registered; }
    void setGridStyle(QStyle* style);

    void OnUpdateColorEditor(const CM_ColorUpdateData& data) override;
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnUpdateWebQuibGrid(const DS_WebQuibGridUpdateData& data) override;
    void OnColorPickerChange(const CM_SingleVersionColor& colour) override;
    void OnColorTypeChange(bool) override { }

    // Full rebuild: line count, frame count, every line, thumbnails.
    void InternalUpdate();
    // The frame count the scene's length asks for.
    void UpdateGrid();
    void AddMissingFrames();
    void UpdateOneElement(AS_DopeSheetLevelObj* level);
    void UpdateAllElement(const AS_CellIterator& iterator);
    void ReloadListBox();
    // Model to grid.
    void UpdateSelection(bool scrollIntoView);
    // Grid to model.
    void SelectionChange();
    void UpdateRefreshList(refreshThumbType type, CM_ColorId_t colour);
    void AddToRefreshListTail(
        const AS_COVisIdx& position, long frame, AS_CellIterator* cursor, refreshThumbType type, CM_ColorId_t colour);
    // One tick of the refresh timer: the current cell when stale, then at
    // most one queued cell.
    void UpdateRandomThumbnail();
    // Renders the cell's thumbnail when stale and repaints every cell of
    // its exposure; `forceStale` renders it even when it looks current.
    void UpdateCurrentThumbnail(int levelPosition, int frame, bool forceStale);
    // Renders every stale thumbnail at once.
    void UpdateAllunSynchronizedThumbnails();
    // Drops and renders again the thumbnails of one line.
    void ResetThumbnails(int levelPosition);
    // Runs the refresh timer (one second) while `on` and thumbnails show.
    void SetEnableRefreshThumb(bool on);

    void DopeSheetShowLevelName();
    void DopeSheetExposureWithText();
    // Toggles the thumbnails and stores the switch.
    void DopeSheetShowBmp();
    void DopeSheetShowBmp(bool show);
    bool IsShowingThumbnails() const { return m_showThumbnails; }
    CThumbnailDrawingMgr* GetThumbnailDrawingManager() const { return m_thumbnails.get(); }

    bool IsSelection() const { return true; }
    bool OnlyOneCellSelected() const;
    bool IsCellLevelColumn() const;
    bool IsVectorColumn() const;
    bool IsBitmapColumn() const;
    bool IsSoundColumn() const;
    bool IsMediaColumn() const;
    bool IsClonable() const;
    bool IsLastElement() const;
    int GetVisibleNumber() const;
    int GetNumberOfElements() const;
    bool SelectionWithCells() const;
    bool HasDrawing() const;
    bool IsEditable() const;
    bool SelectionIsEditable() const;
    bool IsEmpty() const;
    bool IsDoDrag() const { return m_dragRunning; }

    // Cell edits on the global selection; each change is one undo step.
    void Copy();
    void Cut();
    bool Paste(bool asNewObject);
    void DopeSheetDeleteCell(bool fromSelection, const DD_DropMode& mode);
    void DopeSheetClearDrawing();
    // Empty frames at `frame` across every line of the grid.
    void DopeSheetAddFrame(unsigned count, int frame, bool flag);
    // Cells at the current cell, or after it unless `atCurrent`; named ones
    // get new drawings of their own.
    void DopeSheetCreateNamedCell(const DD_DropMode& mode, unsigned count, bool atCurrent);
    void DopeSheetAddEmptyCell(const DD_DropMode& mode, unsigned count, bool atCurrent);

    // Cell names and notes through their dialogs.
    void DopeSheetRenameCell();
    UT_String GetCellAnnotation(int levelPosition, int frame) const;
    void InsertCellAnnotation();

    // A copy of the current frame's drawings on the next frame.
    void FrameDeepCopy();
    bool IsFrameDeepCopyEnabled() const;

    // Exposures of the current named-cell level.
    int GetCurrentExposure();
    int GetCurrentExposure(int levelPosition, int frame, int& firstFrame);
    void AddExposure();
    void RemoveExposure();
    // Sets every selected exposure to `frames` frames; below 0 asks.
    void DopeSheetAddExposure(int frames);
    // Extends the exposure at the selection's top to its bottom, or to the
    // frame the dialog asks for when one cell is selected.
    void SetExposureTo();
    void UpdateSetExposureTo(bool& enabled, bool& withDialog) const;
    void CreateCycle(int count);
    // Lengthens the media sequence under the selected frames.
    void MediaExtend();
    bool CanExtendMedia() const;

    void DragExposureCallBack(int levelPosition, long firstFrame, int targetLevelPosition, long lastFrame);

    // The grid's in-place rename of the current cell.
    void RenameCell(const UT_String& text, bool wholeExposure);
    // Whether the selected drawings share one lock state, which `locked`
    // receives from the first drawing met.
    bool CheckLockSelection(bool& locked) const;
    void LockDrawing();

    // Whole levels.
    void DopeSheetAddLevel(unsigned count, const UT_String& name, int kind, int extra);
    void DopeSheetAddFxLevel(unsigned count, const UT_String& name, int effectKind, int);
    void BuildNextLevelName(UT_String& name) const;
    void DopeSheetDeleteElement();
    void DopeSheetRenameLevel();
    void CloneColumn();
    UT_String GetLevelAnnotation() const;
    void InsertLevelAnnotation();

    // Level order, by composition index or, for ElementSendTo, by line.
    void DopeSheetGridReorder(const char* labelId, int from, int to);
    void DopeSheetListReorder(int from, int to);
    void ElementSendTo(const char* labelId, int from, int to);
    // Named after the direction the levels' drawing order takes, which is
    // the opposite of the commands that call them.
    void ElementSendBackward();
    void ElementBringForward();
    void ElementSendToBack();
    void ElementBringToFront();

    // Line widths and colours: display settings, not undone.
    void ChangeColWidth(unsigned position, unsigned width);
    void ResetWidth();
    void DefaultElementColor();
    void ChangeColorUI();

    // Showing and hiding whole levels; `label` is already translated.
    void HideShowColumn(const std::vector<DopeSheetLevelId>& levels, bool show, const UT_String& label);
    void HideCurrent();
    void ShowAll();
    void HideAllOthers();

    bool IsElementListShown() const { return m_showElementList; }
    void SetElementListShown(bool shown) { m_showElementList = shown; }
    bool IsLightTableShown() const { return m_showLightTable; }
    void SetLightTableShown(bool shown) { m_showLightTable = shown; }

    DS_DopeSheetGrid* GetGrid() const { return m_grid; }
    CQYRListBox* GetElementList() const { return m_elementList; }
    QSplitter* GetVerticalSplitter() const { return m_verticalSplitter; }
    QSplitter* GetHorizontalSplitter() const { return m_horizontalSplitter; }
    QTimer* GetRefreshTimer() const { return m_refreshTimer.get(); }
    DS_RefreshThumbSys* GetRefreshThumbSys() const { return m_refresh.get(); }

private:
    static CDopeSheetObj* CurrentScene();
    static AS_SPCompositionOrder* CurrentOrder();
    // The number of exposure-sheet lines of the current scene.
    static int LineCount();
    // The line of the level at a visible index of any group; -1 when it has
    // none.
    static int LineOf(const AS_COVisIdx& index);
    void ScrollToLevel(int compositionIndex);
    void RepaintCell(int frame, int position);
    void RepaintGrid();
    void StoreDisplaySwitches();

    std::unique_ptr<CThumbnailDrawingMgr> m_thumbnails;
    std::unique_ptr<DS_RefreshThumbSys> m_refresh;
    CDopeSheetView* m_view = nullptr;
    bool m_showThumbnails = false;
    bool m_showElementList = false;
    bool m_showLightTable = false;
    bool m_showTimingAsBar = true;
    bool m_showLevelName = true;
    bool m_showNotes = true;
    QSplitter* m_verticalSplitter = nullptr;
    QSplitter* m_horizontalSplitter = nullptr;
    DS_DopeSheetGrid* m_grid = nullptr;
    CQYRListBox* m_elementList = nullptr;
    std::unique_ptr<QTimer> m_refreshTimer;
    bool m_registered = false;
    // The animation set whose notices are followed, to leave the same one.
    CAnimationSetObj* m_registeredSet = nullptr;
    bool m_dragRunning = false;
};
