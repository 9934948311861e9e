#pragma once

#include "AS_COVisIdx.h"
#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelType.h"
#include "AS_DopeSheetUpdateData.h"
#include "DopeSheetLevelId.h"
#include "TL_LayerList.h"
#include "TL_Selection.h"

#include <QObject>

#include <map>
#include <set>
#include <vector>

class AS_CompositionOrder;
class AS_SPCompositionOrder;
class AS_DopeSheetLevelObj;
class CAnimationSetObj;
class SPO_SettingsMgr;
class TL_Track;

// The timeline's rows bound to the project: one row for each level of the
// leading run of the current scene's drawing levels (visibility group 2),
// rebuilt lazily after scene and cell-iterator notices and reused by level
// id, so a row keeps its controls across rebuilds.
//
// Rows are addressed three ways: the internal row index (the position in
// the rows, equal to the level's position in the composition order and in
// group 2), the pane position (an index into the rows the panes show) and
// the level id.
class TL_WebQuibLayerList : public QObject,
                            public TL_LayerList,
                            public AS_CellIteratorObserverInterface,
                            public AS_DopeSheetObserverInterface
{
    Q_OBJECT

public:
    static constexpr int kMaxNumberOfFrames = 16000;
    static constexpr int kMaxNumberOfLayers = 10000;

    TL_WebQuibLayerList();
    // Leaves the notice proxy and the global cell iterator when still bound.
    ~TL_WebQuibLayerList() override;

    // Binds the list to a project (none unbinds it) and rebuilds the rows.
    // Registers with the set's notice proxy and the global cell iterator.
    void ConnectToDataSet(CAnimationSetObj* set, AS_CellIteratorObservable* iterator, SPO_SettingsMgr* settings);
    CAnimationSetObj* GetAnimationSet() const { return m_set; }

    // Requests a full rebuild; false also copies the cell iterator's
    // selection at once. Nothing is rebuilt until Update.
    void MarkForUpdate(bool update) override;
    // Requests a rebuild for a level; -1 requests a full one.
    void MarkForUpdate(DopeSheetLevelId id);
    bool IsMarkedForUpdate() const { return m_fullUpdate || m_partialUpdate; }

    int GetNumberOfLayers() const override { return int(m_visibleLayers.size()); }
    // Null for a position outside the shown rows (a position kept from
    // before a rebuild).
    TL_Layer* GetLayer(int position) override;
    int GetNumberOfInternalLayers() const { return int(m_layers.size()); }
    TL_Layer* GetInternalLayer(int index) const;
    int FindInternalLayerIndexFromLevelId(DopeSheetLevelId id) const;
    DopeSheetLevelId GetInternalLayerLevelId(int index) const;
    int GetInternalIndexForLayer(const TL_Layer& layer) const override;
    // The internal index of the row at a pane position, -1 outside.
    int GetInternalIndex(int position) const;
    void ClearVector();
    void ClearInternalLayers();

    int GetNumberOfFrames(bool withGhost) const override;
    int GetMaxNumberOfFrames() const override { return kMaxNumberOfFrames; }
    int GetMaxNumberOfLayers() const override { return kMaxNumberOfLayers; }

    // The selection in pane positions: rows that are not shown are left
    // out, and so is the current row when it is not shown.
    TL_Selection GetSelection() const override;
    // Takes pane positions (positions without a row are left out); the first
    // listed row becomes the current row.
    void SetSelection(const TL_Selection& selection) override;
    // Internal indices. The only operation that updates the rows' marks.
    void SetInternalSelection(const TL_Selection& selection);
    TL_Selection GetInternalSelection() const { return m_selection; }
    void SetSelectionWithChilds(const TL_Selection& selection) override;
    // Internal indices: every selected row gains the rows of its subtree.
    void AddChildsToSelection(TL_Selection& selection) const;
    bool ChildIsSelected(int position) const override;
    void SelectAll();
    void DeselectAll();
    void SelectChildren();
    bool IsSelectChildrenPossible() const;
    bool IsOneCellSelected() const;
    bool HasAtLeastOneLevelSelectedOfType(
        AS_DopeSheetLevelType t1, AS_DopeSheetLevelType t2, AS_DopeSheetLevelType t3) const;
    bool HasAtLeastOneDrawingSelected() const;
    // Tells the panes, writes the selection to the cell iterator and tells
    // the iterator's other observers.
    void NotifySelectionListeners() override;
    // Writes `selection` (internal indices) to `iterator` as group-2 rows:
    // with `fromRows` over the rows' ranges or tracks, else over the
    // selected range of levels.
    void SetSelectionOnIterator(const TL_Selection& selection, AS_CellIterator& iterator, bool rangesFromRows,
        bool fromRows, bool fromFrameZero) const;
    // Copies the cell iterator's selection of group-2 levels; the rows'
    // marks stay as they are.
    void ReflectCellIteratorSelection();
    // The selected rows as group-2 indices, widened over collapsed and
    // hidden children; false when there are none.
    bool GetSelectedLayerRange(
        AS_COVisIdxCol& range, bool addHiddenChildren, bool currentWhenEmpty, bool topOnly) const;
    // The cell iterator over the first run of consecutive selected rows.
    bool GetSelectedIterator(AS_CellIterator& iterator) const;
    bool IsNotifyingCellIterator() const { return m_notifying; }
    // Move the selection by one shown row.
    void NextLevel();
    void PreviousLevel();
    // Move the selection through the scene's level tree from the cell
    // iterator's current level.
    void SelectParent();
    void SelectChild();
    void SelectNextChild();
    void SelectPreviousChild();
    void ExecuteMenuCommand(int command, TL_BasicWindow& window) override;
    void SetSoloMode(bool solo) override { m_solo = solo; }
    bool IsInSoloMode() const override { return m_solo; }
    bool IsDrawingSoundWaveforms() const override { return m_showSoundWaveforms; }

    // Scene notices, as the timeline window hands them on.
    void OnUpdateDopeSheet(const AS_DopeSheetUpdateData& data);
    // The notice proxy's own call: a level-tree change requests a rebuild.
    void OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data) override;
    void OnUpdateCellIterator(const AS_CellIteratorObserverData& data) override;
    void OnSceneModeSwitch();
    void ForgetChildren() { m_rememberedChildren.clear(); }

    // Shows or hides the layers at these positions of the scene's level
    // tree (group 1).
    void ShowHideLayers(const std::vector<int>& layers, bool show);
    bool IsLayerHidden(int layer) const { return m_hidden.count(layer) != 0; }

    // TODO(Timeline): what follows comes with the display states, the edits,
    // the drops and the menus; until then it does nothing.
    void CenterOnSelectedLevel() override;
    void MoveSelectionOnLayer(int position, bool after, bool asChild) override;
    bool TestMoveSelectionOnLayer(int position, bool after, bool asChild) const override;
    void DragSelectionBars(int rowOffset, int frameOffset, PL_Keyboard::Flags flags) override;
    void DropSelectionBars(int rowOffset, int frameOffset, PL_Keyboard::Flags flags) override;
    bool CanDragSelectionBars(PL_Keyboard::Flags flags) const override;
    void DragStretchSelectionFromEnd(int frameOffset, PL_Keyboard::Flags flags) override;
    void DragStretchSelectionFromStart(int frameOffset, PL_Keyboard::Flags flags) override;
    void DropStretchSelectionFromEnd(int frameOffset, PL_Keyboard::Flags flags) override;
    void DropStretchSelectionFromStart(int frameOffset, PL_Keyboard::Flags flags) override;
    void DragHandle(int frameOffset, PL_Keyboard::Flags flags) override;
    void DropHandle(int frameOffset, PL_Keyboard::Flags flags) override;
    bool CanStretchSelectionFromStart() const override;
    bool CanStretchSelectionFromEnd() const override;
    void DetachSelection() override;
    void DeleteSelection() override;
    bool IsSelectionCanBeDeleted() const override;
    void CollapseLayer(int position) override;
    void ExpandLayer(int position) override;
    void ShowChildElements(int position, bool show) override;
    void RenameSelection() override;
    void DeleteSelectionContent(bool clear) override;
    void ShowAll(bool show) override;
    bool TestHidedLayer() const override;
    bool IsSelectionComplete() const override;
    int GetEffectiveStartFrame() const override;
    int GetEffectiveNumberOfFrames(bool withChildren) const override;
    int GetSelectionStartFrame() const override;
    int GetSelectionNumberOfFrames() const override;
    void UpdateLayerShowState(int position) override;
    TL_DragObject* CreateSelectionDragObject(bool copy, bool withChildren) override;
    bool TestExternalMoveOnLayer(TL_DragObject& object, DD_DropMode& mode, int position, PL_Keyboard::Flags flags,
        bool after, bool asChild) const override;
    bool TestExternalMoveOnTrack(TL_DragObject& object, DD_DropMode& mode, int position, PL_Keyboard::Flags flags,
        int frame, bool insert) const override;
    void ExternalMoveOnLayer(TL_DragObject& object, DD_DropMode& mode, int position, PL_Keyboard::Flags flags,
        bool after, bool asChild) override;
    void ExternalMoveOnTrack(TL_DragObject& object, DD_DropMode& mode, int position, PL_Keyboard::Flags flags,
        int frame, int frameOffset, bool insert) override;
    void ClearExternalMoveOnLayer() override;
    int GetDragObjectNumberOfLayers(TL_DragObject& object) const override;
    int GetDragObjectNumberOfFrames(TL_DragObject& object) const override;
    void FillMenuForLayerSelection(TL_Menu& menu) override;
    void FillMenuForTrackSelection(TL_Menu& menu) override;
    void FillTracksViewMenu(TL_Menu& menu) override;
    void AddPegElement() override;
    void AddPegReparent() override;
    void AddElement() override;
    int GetNumberOfScenes() const override;
    UT_String GetSceneName(int scene) const override;
    int GetCurrentScene() const override;
    void SetCurrentScene(int scene) override;

public Q_SLOTS:
    void Update() { Update(true); }
    void UpdateNoRestoreSelection() { Update(false); }
    // Rebuilds the rows when a rebuild was requested.
    void Update(bool shouldRestoreSelection) override;

private:
    void Unbind();
    TL_Layer* BuildLayer(AS_DopeSheetLevelObj* level, int position, const AS_CompositionOrder& order,
        TL_Layer* existing, bool hasChildren);
    void FillDrawingTrack(TL_Track& track, AS_DopeSheetLevelObj* level, int exposureStart, int exposureLength,
        const AS_CompositionOrder& order, bool withExposureRuns);
    // Stores a selection of one whole row that is also the current row and
    // announces it.
    void SelectTreeRow(int index);
    // The tree navigation's order and its current level; null without one.
    AS_SPCompositionOrder* GetCurrentTreeLevel(DopeSheetLevelId& id) const;
    void SelectSibling(int step);
    void StepLevel(int step);
    void StoreAndAnnounce(const TL_Selection& selection);
    bool IsShownInternal(int index) const;
    int GetInternalDepth(int index) const;

    AS_CellIteratorObservable* m_iterator = nullptr;
    CAnimationSetObj* m_set = nullptr;
    // The set whose notice proxy the list is registered with.
    CAnimationSetObj* m_boundSet = nullptr;
    bool m_boundToIterator = false;
    std::vector<DopeSheetLevelId> m_levelIds;
    std::vector<TL_Layer*> m_layers;
    std::vector<int> m_visibleLayers;
    TL_Selection m_selection;
    bool m_solo = false;
    bool m_notifying = false;
    bool m_fullUpdate = false;
    bool m_partialUpdate = false;
    std::set<DopeSheetLevelId> m_markedLevels;
    SPO_SettingsMgr* m_settings = nullptr;
    std::map<DopeSheetLevelId, DopeSheetLevelId> m_rememberedChildren;
    bool m_showSoundWaveforms = false;
    std::set<int> m_hidden;
};
