#pragma once

#include "PL_Keyboard.h"
#include "TL_Notifier.h"
#include "UT_String.h"

class DD_DropMode;
class TL_BasicWindow;
class TL_DragObject;
class TL_Layer;
class TL_LayersView;
class TL_Listener;
class TL_Menu;
class TL_Selection;
class TL_TracksView;

// What the timeline's panes, rows and drops know of the project: its rows,
// their selection and every edit they can ask for. The notifier itself tells
// that the rows changed; the selection notifier that the selection did; both
// send code 0. Rows are counted in pane positions (among the shown rows)
// unless an operation says otherwise.
class TL_LayerList : public TL_Notifier
{
public:
    TL_LayerList() = default;
    ~TL_LayerList() override;

    void AddSelectionListener(TL_Listener& listener);
    // The pane position showing `layer`, -1 when no shown row is it.
    int GetIndexForLayer(const TL_Layer& layer);

    TL_LayersView* GetLayersView() const { return m_layersView; }
    void SetLayersView(TL_LayersView* view) { m_layersView = view; }
    TL_TracksView* GetTracksView() const { return m_tracksView; }
    void SetTracksView(TL_TracksView* view) { m_tracksView = view; }

    virtual void MarkForUpdate(bool update) = 0;
    virtual void Update(bool force) = 0;
    virtual int GetNumberOfLayers() const = 0;
    virtual TL_Layer* GetLayer(int position) = 0;
    virtual void CenterOnSelectedLevel() = 0;
    virtual TL_Selection GetSelection() const = 0;
    virtual void SetSelection(const TL_Selection& selection) = 0;
    virtual bool ChildIsSelected(int position) const = 0;
    virtual void SetSelectionWithChilds(const TL_Selection& selection) = 0;
    virtual void MoveSelectionOnLayer(int position, bool after, bool asChild) = 0;
    virtual bool TestMoveSelectionOnLayer(int position, bool after, bool asChild) const = 0;
    virtual void NotifySelectionListeners();
    virtual void DragSelectionBars(int rowOffset, int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual void DropSelectionBars(int rowOffset, int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual bool CanDragSelectionBars(PL_Keyboard::Flags flags) const = 0;
    virtual void DragStretchSelectionFromEnd(int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual void DragStretchSelectionFromStart(int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual void DropStretchSelectionFromEnd(int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual void DropStretchSelectionFromStart(int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual void DragHandle(int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual void DropHandle(int frameOffset, PL_Keyboard::Flags flags) = 0;
    virtual bool CanStretchSelectionFromStart() const = 0;
    virtual bool CanStretchSelectionFromEnd() const = 0;
    virtual void DetachSelection() = 0;
    virtual void DeleteSelection() = 0;
    virtual bool IsSelectionCanBeDeleted() const = 0;
    virtual void CollapseLayer(int position) = 0;
    virtual void ExpandLayer(int position) = 0;
    virtual void ShowChildElements(int position, bool show) = 0;
    virtual void RenameSelection() = 0;
    virtual void DeleteSelectionContent(bool clear) = 0;
    virtual void ShowAll(bool show) = 0;
    virtual bool TestHidedLayer() const = 0;
    virtual bool IsSelectionComplete() const = 0;
    virtual int GetEffectiveStartFrame() const = 0;
    virtual int GetEffectiveNumberOfFrames(bool withChildren) const = 0;
    virtual int GetNumberOfFrames(bool withChildren) const = 0;
    virtual int GetSelectionStartFrame() const = 0;
    virtual int GetSelectionNumberOfFrames() const = 0;
    // Selects the frames between firstFrame and lastFrame (either order) on
    // the rows from firstRow towards lastRow, up to the first row that does
    // no cell selection.
    virtual void SetFramesSelection(int firstRow, int firstFrame, int lastRow, int lastFrame);
    // Does nothing here: the bar moves of the implementation replace it.
    virtual void UpdateBarFirstFrame(int position, int frame);
    virtual void UpdateLayerShowState(int position) = 0;
    virtual TL_DragObject* CreateSelectionDragObject(bool copy, bool withChildren) = 0;
    // Clears the ghost of every selected row.
    virtual void CancelGhostSelection();
    virtual bool TestExternalMoveOnLayer(TL_DragObject& object, DD_DropMode& mode, int position,
        PL_Keyboard::Flags flags, bool after, bool asChild) const = 0;
    virtual bool TestExternalMoveOnTrack(TL_DragObject& object, DD_DropMode& mode, int position,
        PL_Keyboard::Flags flags, int frame, bool insert) const = 0;
    virtual void ExternalMoveOnLayer(
        TL_DragObject& object, DD_DropMode& mode, int position, PL_Keyboard::Flags flags, bool after, bool asChild)
        = 0;
    virtual void ExternalMoveOnTrack(TL_DragObject& object, DD_DropMode& mode, int position, PL_Keyboard::Flags flags,
        int frame, int frameOffset, bool insert)
        = 0;
    virtual void ClearExternalMoveOnLayer() = 0;
    virtual int GetDragObjectNumberOfLayers(TL_DragObject& object) const = 0;
    virtual int GetDragObjectNumberOfFrames(TL_DragObject& object) const = 0;
    virtual void FillMenuForLayerSelection(TL_Menu& menu) = 0;
    virtual void FillMenuForTrackSelection(TL_Menu& menu) = 0;
    virtual void ExecuteMenuCommand(int command, TL_BasicWindow& window) = 0;
    virtual void FillTracksViewMenu(TL_Menu& menu) = 0;
    virtual int GetMaxNumberOfFrames() const = 0;
    virtual int GetMaxNumberOfLayers() const = 0;
    virtual void SetSoloMode(bool solo) = 0;
    virtual bool IsInSoloMode() const = 0;
    virtual void AddPegElement() = 0;
    virtual void AddPegReparent() = 0;
    virtual void AddElement() = 0;
    virtual int GetNumberOfScenes() const = 0;
    virtual UT_String GetSceneName(int scene) const = 0;
    virtual int GetCurrentScene() const = 0;
    virtual void SetCurrentScene(int scene) = 0;

    // What rows draw from the list beyond their own track. The frames of the
    // children of the row at internal index `index`: none (start 0, end -1)
    // unless the list says otherwise.
    virtual int GetChildsStartFrame(int index) const;
    virtual int GetChildsEndFrame(int index) const;
    // The scene's effective exposure range; empty by default.
    virtual int GetEffectiveExposureStartFrame() const;
    virtual int GetEffectiveExposureNumberOfFrames() const;
    // The internal index of `layer`, -1 when the list does not hold it.
    virtual int GetInternalIndexForLayer(const TL_Layer& layer) const;
    // Whether sound rows draw their waveforms.
    virtual bool IsDrawingSoundWaveforms() const;

private:
    TL_Notifier m_selectionNotifier;
    TL_LayersView* m_layersView = nullptr;
    TL_TracksView* m_tracksView = nullptr;
};
