#pragma once

#include "GUT_PasteStrategyInterface.h"

// moc cannot parse the standard headers the light-table interface pulls in.
#ifndef Q_MOC_RUN
#include "DS_BkgAutoExtention.h"
#endif

#include <QMainWindow>

#include <memory>

class DS_DopeSheetGrid;
class DS_DopeSheetViewImpl;
class GUT_CmdUI;
class QMenu;

// The exposure-sheet window: the grid of the current scene's levels and
// cells with the element list beside it. The controller does the work; the
// window keeps the two pane switches, defers selection refreshes to the
// next turn of the event loop, switches scenes, and takes the commands
// that reach it by slot name.
// TODO(DopeSheet): the static light table strip, the clipboard, sound and
// import commands and their states, drags and drops and lip-sync.
class CDopeSheetView : public QMainWindow, public DC_STLComponent, public GUT_PasteStrategyInterface
{
    Q_OBJECT

public:
    explicit CDopeSheetView(QWidget* parent);
    ~CDopeSheetView() override;

    void setInternalStyle(QStyle* style);
    DS_DopeSheetViewImpl* GetImpl() const { return m_impl.get(); }
    DS_DopeSheetGrid* GetGrid() const;

    void Add2Slt(const AS_DrawingKey& key) override;
    void RemoveFromSlt(const AS_DrawingKey& key) override;
    bool IsDoDrag() const;

    // Asks for one selection refresh on the next turn of the event loop;
    // a burst of requests gives one refresh, a full one if any asked.
    void UpdateSelection_deferred(bool full);
    bool IsSelectionUpdatePending() const { return m_selectionUpdatePending; }

    // Scenes in the project's order.
    int GetNumberOfScenes() const;
    QString GetSceneName(int index) const;
    // The number of scenes when the current one is not among them.
    int GetCurrentScene() const;
    void SetCurrentScene(int index);
    // The scene pop-up's menu, built each time it runs; for its tests.
    QMenu* BuildSceneMenu();

    bool updatePasteStrategy(GUT_CmdUI* state) override;
    void pasteStrategy() override;

    // Inserts `count` empty frames across every line at the grid's current
    // frame, or after it.
    void OnDopeSheetAddFrame(unsigned count, bool after);

public Q_SLOTS:
    void DoUpdateSelection_deferred();
    void OnTimer();
    void OnShowContextMenu();
    void OnShowSceneList();
    void OnHideQYRListBox();
    void OnUpdateHideQYRListBox(GUT_CmdUI* state);
    void OnHideStaticLigthTable();
    void OnUpdateHideStaticLigthTable(GUT_CmdUI* state);
    void updatePaste(GUT_CmdUI* state);
    void paste();

    // Elements.
    void OnDopeSheetAddElement();
    void OnAddVectorElement();
    void OnAddImageElement();
    void OnAddSoundElement();
    void OnAddPegElement();
    void OnAddCameraElement();
    void OnAddMediaElement();
    void OnAddColorFxElement();
    void OnAddClipFxElement();
    void OnDopeSheetRenameElement();
    void OnUpdateDopeSheetRenameElement(GUT_CmdUI* state);
    void OnInsertLevelAnnotation();
    void OnUpdateInsertLevelAnnotation(GUT_CmdUI* state);
    void OnChangeElementColor();
    void OnDefaultElementColor();
    void OnResetWidth();
    void OnElementBringToFront();
    void OnUpdateElementBringToFront(GUT_CmdUI* state);
    void OnElementBringForward();
    void OnUpdateElementBringForward(GUT_CmdUI* state);
    void OnElementSendToBack();
    void OnUpdateElementSendToBack(GUT_CmdUI* state);
    void OnElementSendBackward();
    void OnUpdateElementSendBackward(GUT_CmdUI* state);

    // Cells.
    void OnInsertCells();
    void OnUpdateInsertCells(GUT_CmdUI* state);
    void OnDopeSheetAddUnNamedCell();
    void OnUpdateDopeSheetAddUnNamedCell(GUT_CmdUI* state);
    void OnDopeSheetRenameCell();
    void OnUpdateDopeSheetRenameCell(GUT_CmdUI* state);
    void OnInsertCellAnnotation();
    void OnUpdateInsertCellAnnotation(GUT_CmdUI* state);
    void OnFrameDeepCopy();
    void OnUpdateFrameDeepCopy(GUT_CmdUI* state);

    // Exposures.
    void OnSetExposureTo1();
    void OnUpdateSetExposureTo1(GUT_CmdUI* state);
    void OnSetExposureTo2();
    void OnUpdateSetExposureTo2(GUT_CmdUI* state);
    void OnSetExposureTo3();
    void OnUpdateSetExposureTo3(GUT_CmdUI* state);
    void OnSetExposure();
    void OnUpdateSetExposure(GUT_CmdUI* state);
    void OnExtendExposure();
    void OnUpdateExtendExposure(GUT_CmdUI* state);
    void OnCreateCycle();
    void OnUpdateCreateCycle(GUT_CmdUI* state);
    void OnMediaExtend();
    void OnUpdateMediaExtend(GUT_CmdUI* state);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<DS_DopeSheetViewImpl> m_impl;
    bool m_selectionUpdatePending = false;
    bool m_pendingUpdateIsFull = false;
};
