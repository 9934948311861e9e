#pragma once

#include "AS_COVisIdx.h"
#include "AS_DopeSheetLevelType.h"
#include "AS_LevelsSelection.h"
#include "CSelection.h"
#include "DopeSheetLevelId.h"
#include "UT_String.h"

#include <cstdint>

class AS_BaseLevelElement;
class AS_CameraLevelObj;
class AS_DopeSheetDrawingObj;
class AS_DopeSheetObserverInterface;
class AS_DrawingLevelObj;
class AS_EffectLevel;
class AS_PegLevelBase;
class AS_PegLevelObj;
class AS_SoundLevel;
class C3DFunctionPoint;
class AS_CellIteratorObservable;
class AS_CellLevelInterface;
class AS_DopeSheetLevelObj;
class AS_MediaLinkLevelObj;
class AS_NamedCellLevelInterface;
class AS_SPCompositionOrder;
class AS_SoundCol;
class CDopeSheetObj;

// The cursor over one scene: a current cell (a frame of a level) and a
// selection of levels, each with a range of frames, in visible positions of
// one visibility group of the scene's level tree. The user's cursor is the
// global instance (AS_GlobalCellIteratorObservable), whose selection and
// current cell are brought back to the group of all levels after every
// selection change; other instances are copies made for one task.
class AS_CellIterator
{
public:
    // What a selection holds, as bits.
    enum SelectionKind : uint32_t
    {
        kDrawingSelection = 1,
        kPegSelection = 2,
        kCameraSelection = 4,
        kSoundSelection = 8,
        kMediaLinkSelection = 16,
        kEffectSelection = 32,
        kParamGroupSelection = 64,
        // One point of a motion path, or one frame point, of a level with a
        // peg part; replaces the other bits.
        kSplinePointSelection = 128,
        kFramePointSelection = 256,
    };

    // A frame argument that stands for the iterator's current frame.
    static constexpr int32_t CURRENT_FRAME = -2;

    // Unbound.
    AS_CellIterator() = default;
    // The single cell at frame 0 of the first level is selected and current.
    AS_CellIterator(CDopeSheetObj* scene, AS_SPCompositionOrder* order);
    // The rectangle corner1..corner2 selected, corner1 current.
    AS_CellIterator(
        CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& corner1, const CSelection& corner2);
    virtual ~AS_CellIterator() = default;
    AS_CellIterator(const AS_CellIterator& other);
    AS_CellIterator& operator=(const AS_CellIterator& other);

    void Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& corner1,
        const CSelection& corner2, const CSelection& current);
    void Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order);
    void InitializeOnlyCompOrder(CDopeSheetObj* scene, AS_SPCompositionOrder* order);
    // The selection, the current cell, the group and the whole-levels flag.
    void CopySelection(const AS_CellIterator& other);

    CDopeSheetObj* GetDopeSheet() const { return m_scene; }
    AS_SPCompositionOrder* GetCompositionOrder() const { return m_compositionOrder; }
    const AS_LevelsSelection& GetAbsoluteSelection() const { return m_selection; }
    AS_COVisIdx::eVisGroup GetSelectionGroup() const { return m_selectionGroup; }
    uint32_t GetSelectionType() const { return m_selectionKind; }
    bool IsWholeLevelsSelection() const { return m_wholeLevels; }
    // Marks the selection as whole levels or as frame ranges, its levels and
    // ranges kept: a timeline selection may mix both and the last row decides.
    void SetWholeLevelsSelection(bool whole) { m_wholeLevels = whole; }
    const CSelection& GetCurrentPos() const { return m_current; }
    int32_t GetCurrentFrame() const { return m_current.GetFrame(); }
    AS_COVisIdx GetCurrentVisIdx() const { return m_current.GetVisIdx(); }

    // Setting the selection. "Reset" clears the levels and sets group 1,
    // kind 0, no selected point and whole levels.
    void resetSelection();
    void SetEmptySelection() { resetSelection(); }
    // Cell mode: every level from firstLevel to lastLevel with the frames
    // firstFrame to lastFrame (a last frame before the first gives a range
    // of that many frames less than one). The current cell stays.
    void SetSelection(
        AS_COVisIdx::eVisGroup group, int32_t firstFrame, int32_t firstLevel, int32_t lastFrame, int32_t lastLevel);
    void SetSelection(int32_t frame1, const AS_COVisIdx& a, int32_t frame2, const AS_COVisIdx& b);
    void SetSelectionToCurrentPos();
    void SetSelection(const AS_COVisIdxCol& levels, int32_t firstFrame, int32_t lastFrame);
    // Whole levels.
    void SetSelection(const AS_COVisIdxCol& levels);
    // One whole level, which becomes the current level.
    void SetSelection(const AS_COVisIdx& level);
    void SetSelection(AS_DopeSheetLevelObj* level);
    // Group, mode and current cell stay; nothing is validated.
    void SetAbsoluteSelection(const AS_LevelsSelection& selection);
    void SelectSplinePoint(AS_DopeSheetLevelObj* level, int32_t point);
    void SelectFramePoint(AS_DopeSheetLevelObj* level, int32_t point);
    void AddToSelection(const AS_COVisIdx& level);
    void RemoveFromSelection(const AS_COVisIdx& level);

    bool IsEmptySelection() const { return m_selection.GetNumberOfLevels() == 0; }
    bool IsOneLevelSelection() const { return m_selection.GetNumberOfLevels() == 1; }
    bool IsOneCellSelection() const;
    bool IsLevelSelected(const AS_COVisIdx& level) const;
    bool IsLevelSelected(DopeSheetLevelId id) const;
    AS_COVisIdx GetLeftIdx() const;
    AS_COVisIdx GetRightIdx() const;
    int32_t GetTopFrame() const;
    int32_t GetBottomFrame() const;
    CSelection GetTopLeft() const;
    CSelection GetBottomRight() const;
    int32_t GetSelectedSplinePointIndex() const;
    // The selected point of the current level's motion path; null unless a
    // motion-path point is selected.
    C3DFunctionPoint* GetSelectedSplinePoint() const;
    int32_t GetSelectedFramePoint() const;
    // Whether an ancestor of the level that moves it (a level with a peg
    // part, or an effect level with a drop shadow) is selected.
    bool HasSelectedParent(const AS_COVisIdx& level) const;
    // Whether the level has element or peg children; `childSelected` tells
    // whether the one the scan stopped at is selected, and a selected one is
    // taken out of the selection when `removeSelected` is true.
    bool HasChildren(const AS_COVisIdx& level, bool& childSelected, bool removeSelected);
    uint32_t computeSelectionTypeFromLevelsSelection() const;
    static uint32_t convertLevelPtrToSelectionType(const AS_DopeSheetLevelObj* level);

    // Brings the global iterator's selection and current cell to the group
    // of all levels; nothing for any other instance.
    void ValidateGlobalCellIterator();

    // Moves that ignore the selection.
    bool NextFrameUnbounded();
    bool PreviousFrameUnbounded();
    bool NextLevelUnbounded();
    bool PreviousLevelUnbounded();
    bool FirstLevelUnBounded();
    void SetCurrentPos(int32_t frame, const AS_COVisIdx& level);
    // Whether the current level is selected.
    bool SetCurrentFrame(int32_t frame);

    // Moves inside the selection.
    bool TopLeft();
    bool BottomRight();
    bool NextFrame();
    bool FirstFrame();
    bool NextLevel();
    bool NextTopLevel();
    bool FirstLevel();
    bool IsAtTopLeft() const;

    // Every level of the selection group over the frames up to the last
    // one any of them shows.
    bool BeginFullIteration(bool topLeft);
    // Moves to the next frame that shows another drawing of the current
    // drawing level, up to the bottom of the selection (unbounded: the
    // level's last frame); false when there is none.
    bool NextDrawing();
    bool NextDrawingUnbounded();
    // Moves to the first frame of the previous drawing's exposure.
    bool PreviousDrawing();

    bool BeginVisibleFullIteration(bool topLeft);
    int32_t GetMaxVisibleRange() const;
    bool IsLastDrawableFrame() const;

    // The current level; null when there is none.
    AS_DopeSheetLevelObj* GetCurrentLevelPtr() const;
    DopeSheetLevelId GetCurrentLevelId() const;
    AS_CommonLevelId GetCommonLevelId() const;
    AS_COVisIdx GetCurrentLevelIdx(AS_COVisIdx::eVisGroup group) const;
    AS_BaseLevelElement* GetCurrentBaseLevelElementPtr() const;
    AS_PegLevelObj* GetCurrentPegLevelPtr() const;
    // The peg part of a peg or an element.
    AS_PegLevelBase* GetCurrentPegLevelBasePtr() const;
    AS_CameraLevelObj* GetCurrentCameraLevelPtr() const;
    AS_SoundLevel* GetCurrentSoundLevelPtr() const;
    AS_EffectLevel* GetCurrentEffectLevelPtr() const;
    AS_DrawingLevelObj* GetCurrentDrawingLevelPtr() const;
    AS_CellLevelInterface* GetCellLevel() const;
    AS_NamedCellLevelInterface* GetNamedCellLevel() const;
    UT_String GetCurrentLevelName() const;
    uint32_t GetCurrentLevelSelectionType() const;
    // The drawing in the current cell of a drawing level; null otherwise.
    AS_DopeSheetDrawingObj* GetDrawing() const;
    // A new drawing exposed for one frame in the current cell of a drawing
    // level; null for other levels. The caller sends the notice.
    AS_DopeSheetDrawingObj* CreateDrawing(AS_DopeSheetObserverInterface* sender);

    AS_MediaLinkLevelObj* GetCurrentMediaLinkLevelPtr() const;

private:
    friend AS_CellIteratorObservable& AS_GlobalCellIteratorObservable();
    friend class AS_DopeSheetCellIterator;

    // The global instance, known once it exists.
    static AS_CellIterator* ms_global;

    void SetCell(int32_t frame, int32_t index);
    void SelectPoint(AS_DopeSheetLevelObj* level, int32_t point, SelectionKind kind);
    // The first and last frame of the selected whole levels; false when
    // none occupies a frame.
    bool GetWholeLevelsSpan(int32_t& top, int32_t& bottom) const;
    bool MoveToNextDrawing(int32_t lastFrame);
    // The current cell's index expressed in another group.
    AS_COVisIdx ConvertVisIdx(const AS_COVisIdx& from, AS_COVisIdx::eVisGroup group) const;

    AS_SPCompositionOrder* m_compositionOrder = nullptr;
    AS_COVisIdx::eVisGroup m_selectionGroup = AS_COVisIdx::kAllGroup;
    CDopeSheetObj* m_scene = nullptr;
    uint32_t m_selectionKind = 0;
    AS_LevelsSelection m_selection;
    CSelection m_current;
    bool m_wholeLevels = false;
    int32_t m_selectedPoint = -1;
};

// Appends the sound of the levels the cursor visits, from its current level
// on to the last NextLevel() reaches (the caller begins the iteration, with
// BeginVisibleFullIteration(true) say), leaving out levels hidden from the
// scene: one entry per clip of a sound level (streamed ones only when
// `onlyStreamed`) and, with `withMedia`, the sounds of the animations that
// media-link levels show; every entry moved by `offset`.
void AS_CollectSound(AS_CellIterator& cursor, bool onlyStreamed, bool withMedia, AS_SoundCol& column, int offset);
