/*
 * Tracks a selection of timeline levels and frames together with a current cell that can be
 * stepped through it. Levels are held as indexes within one visible group, and the composition
 * order turns those indexes into levels, so most lookups return null, -1 or false without it. Most
 * setters rebuild the selection, recompute its kind and finish by validating, which renumbers the
 * one global iterator into the group of all levels. Bounded moves stay inside the selection, while
 * the unbounded ones move only the current cell. The selection has a level cursor of its own,
 * which the bounded moves first line up with the current cell.
 */
#include "AS_CellIterator.h"

#include "AS_CameraLevelObj.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_DrawingLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_LevelKinds.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_NamedCellLevelInterface.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundCol.h"
#include "AS_SoundLevel.h"
#include "AS_Strings.h"
#include "C3DFunction.h"
#include "CDopeSheetObj.h"

#include <algorithm>

// Identified by address: ValidateGlobalCellIterator acts only on the object this points to, and
// every other iterator keeps its own group.
AS_CellIterator* AS_CellIterator::ms_global = nullptr;

AS_CellIterator::AS_CellIterator(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
{
    Initialize(scene, order);
}

AS_CellIterator::AS_CellIterator(
    CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& corner1, const CSelection& corner2)
{
    Initialize(scene, order, corner1, corner2, corner1);
}

AS_CellIterator::AS_CellIterator(const AS_CellIterator& other)
    : m_compositionOrder(other.m_compositionOrder)
    , m_selectionGroup(other.m_selectionGroup)
    , m_scene(other.m_scene)
    , m_selectionKind(other.m_selectionKind)
    , m_selection(other.m_selection)
    , m_current(other.m_current)
    , m_wholeLevels(other.m_wholeLevels)
    , m_selectedPoint(other.m_selectedPoint)
{
    ValidateGlobalCellIterator();
}

// The scene and order are shared by pointer, not copied. Assigning into the global iterator can
// renumber what was just copied, so the two may end up with different groups and indexes for the
// same levels.
AS_CellIterator& AS_CellIterator::operator=(const AS_CellIterator& other)
{
    if (this == &other)
        return *this;
    m_compositionOrder = other.m_compositionOrder;
    m_selectionGroup = other.m_selectionGroup;
    m_scene = other.m_scene;
    m_selectionKind = other.m_selectionKind;
    m_selection = other.m_selection;
    m_current = other.m_current;
    m_wholeLevels = other.m_wholeLevels;
    m_selectedPoint = other.m_selectedPoint;
    ValidateGlobalCellIterator();
    return *this;
}

void AS_CellIterator::Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order, const CSelection& corner1,
    const CSelection& corner2, const CSelection& current)
{
    m_scene = scene;
    m_compositionOrder = order;
    // Set before SetSelection, whose validation also converts the current cell when this is the
    // global iterator.
    m_current = current;
    SetSelection(corner1.GetGroup(), corner1.GetFrame(), corner1.GetIndex(), corner2.GetFrame(), corner2.GetIndex());
}

void AS_CellIterator::Initialize(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
{
    Initialize(scene, order, CSelection(), CSelection(), CSelection());
}

// Selection, kind and current cell stay untouched; their indexes are looked up in the new order
// from here on.
void AS_CellIterator::InitializeOnlyCompOrder(CDopeSheetObj* scene, AS_SPCompositionOrder* order)
{
    m_scene = scene;
    m_compositionOrder = order;
}

void AS_CellIterator::CopySelection(const AS_CellIterator& other)
{
    m_selection = other.m_selection;
    m_current = other.m_current;
    m_selectionGroup = other.m_selectionGroup;
    m_wholeLevels = other.m_wholeLevels;
    ValidateGlobalCellIterator();
}

// Leaves m_current alone, so callers that need the current cell moved must do it themselves. An
// empty selection counts as whole levels until a setter supplies frames.
void AS_CellIterator::resetSelection()
{
    m_selection.Clear();
    m_selectionGroup = AS_COVisIdx::kAllGroup;
    m_selectionKind = 0;
    m_selectedPoint = -1;
    m_wholeLevels = true;
}

void AS_CellIterator::SetSelection(
    AS_COVisIdx::eVisGroup group, int32_t firstFrame, int32_t firstLevel, int32_t lastFrame, int32_t lastLevel)
{
    resetSelection();
    m_wholeLevels = false;
    // Both ends are included, so frames 3 to 7 make a count of 5. The subtraction is done in 64
    // bits to avoid overflow between distant frames.
    const AS_FramesSelection frames(firstFrame, int32_t(int64_t(lastFrame) - firstFrame + 1));
    // The 64-bit index lets the loop end even when lastLevel is the largest 32-bit value. If
    // lastLevel is below firstLevel, no level is added.
    for (int64_t index = firstLevel; index <= lastLevel; ++index)
        m_selection.AddLevel(int32_t(index), frames);
    // The group must be in place before the kind is computed, because that lookup reads the levels
    // through m_selectionGroup.
    m_selectionGroup = group;
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

void AS_CellIterator::SetSelection(int32_t frame1, const AS_COVisIdx& a, int32_t frame2, const AS_COVisIdx& b)
{
    SetSelection(a.GetGroup(), frame1, a.GetIndex(), frame2, b.GetIndex());
}

void AS_CellIterator::SetSelectionToCurrentPos()
{
    SetSelection(
        m_current.GetGroup(), m_current.GetFrame(), m_current.GetIndex(), m_current.GetFrame(), m_current.GetIndex());
}

// One group serves the whole selection and comes from the first entry. The other entries
// contribute only their indexes, so the list has to come from a single group.
void AS_CellIterator::SetSelection(const AS_COVisIdxCol& levels, int32_t firstFrame, int32_t lastFrame)
{
    resetSelection();
    m_wholeLevels = false;
    if (!levels.empty())
        m_selectionGroup = levels.front().GetGroup();
    const AS_FramesSelection frames(firstFrame, int32_t(int64_t(lastFrame) - firstFrame + 1));
    for (const AS_COVisIdx& level : levels)
        m_selection.AddLevel(level.GetIndex(), frames);
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

void AS_CellIterator::SetSelection(const AS_COVisIdxCol& levels)
{
    // The reset leaves m_wholeLevels true, and it stays so here: no frames are given, and the top
    // and bottom are worked out from the levels when asked for.
    resetSelection();
    if (!levels.empty())
        m_selectionGroup = levels.front().GetGroup();
    for (const AS_COVisIdx& level : levels)
        m_selection.AddLevel(level.GetIndex());
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

void AS_CellIterator::SetSelection(const AS_COVisIdx& level)
{
    resetSelection();
    m_selectionGroup = level.GetGroup();
    m_selection.AddLevel(level.GetIndex());
    // Besides selecting the level, this moves the current cell onto it and keeps the frame. It
    // precedes validation so that a global iterator converts both together.
    m_current.SetVisIdx(level);
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    ValidateGlobalCellIterator();
}

void AS_CellIterator::SetSelection(AS_DopeSheetLevelObj* level)
{
    // A null level or a missing order passes index -1 on to the overload below. The group is the
    // one in force before that overload resets it.
    AS_COVisIdx visIdx(m_selectionGroup, -1);
    if (level && m_compositionOrder)
        visIdx = m_compositionOrder->GetVisIdxFromLevelId(m_selectionGroup, level->GetLevelId());
    SetSelection(visIdx);
}

// Takes over levels and frames only. The group, the whole-levels flag and the current cell stay,
// so the indexes must belong to the present group.
void AS_CellIterator::SetAbsoluteSelection(const AS_LevelsSelection& selection)
{
    m_selection = selection;
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
}

// A point can be selected only on a level with a peg part; for others the selection is cleared.
void AS_CellIterator::SelectPoint(AS_DopeSheetLevelObj* level, int32_t point, SelectionKind kind)
{
    if (!AS_HasPegPart(level)) {
        resetSelection();
        return;
    }
    // This must come first: it resets the selected point to -1 and computes a kind from the level
    // type, both of which are replaced below.
    SetSelection(level);
    m_selectedPoint = point;
    m_selectionKind = kind;
}

void AS_CellIterator::SelectSplinePoint(AS_DopeSheetLevelObj* level, int32_t point)
{
    SelectPoint(level, point, kSplinePointSelection);
}

void AS_CellIterator::SelectFramePoint(AS_DopeSheetLevelObj* level, int32_t point)
{
    SelectPoint(level, point, kFramePointSelection);
}

void AS_CellIterator::AddToSelection(const AS_COVisIdx& level)
{
    // The first level goes through SetSelection so that it also sets the group and the current
    // cell. Later ones add just their index and are taken to be in the same group.
    if (IsEmptySelection()) {
        SetSelection(level);
        return;
    }
    m_selection.AddLevel(level.GetIndex());
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
}

void AS_CellIterator::RemoveFromSelection(const AS_COVisIdx& level)
{
    if (IsEmptySelection())
        return;
    // Removing the sole selected level clears everything, including the group and the point.
    // Naming a different level changes nothing.
    if (IsOneLevelSelection()) {
        if (m_selection.GetLevels().front() == level.GetIndex())
            resetSelection();
        return;
    }
    m_selection.RemoveLevel(level.GetIndex());
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    // The current cell must not stay on a level that has left the selection, so it moves to the
    // lowest remaining index.
    if (m_current.GetIndex() == level.GetIndex())
        m_current.SetVisIdx(AS_COVisIdx(m_current.GetGroup(), m_selection.GetMinLevel()));
}

bool AS_CellIterator::IsOneCellSelection() const
{
    // A whole-level selection is not a single cell, even if its level spans just one frame.
    return IsOneLevelSelection() && !m_wholeLevels && m_selection.GetRange() == 1;
}

bool AS_CellIterator::IsLevelSelected(const AS_COVisIdx& level) const
{
    return level.GetGroup() == m_selectionGroup && m_selection.IsLevelIncluded(level.GetIndex());
}

bool AS_CellIterator::IsLevelSelected(DopeSheetLevelId id) const
{
    if (!m_compositionOrder)
        return false;
    const AS_COVisIdx visIdx = m_compositionOrder->GetVisIdxFromLevelId(m_selectionGroup, id);
    // An index of -1 means the level is not visible in this group, so it is ruled out before the
    // selection is asked.
    return visIdx.GetIndex() >= 0 && m_selection.IsLevelIncluded(visIdx.GetIndex());
}

AS_COVisIdx AS_CellIterator::GetLeftIdx() const
{
    return AS_COVisIdx(m_selectionGroup, m_selection.GetMinLevel());
}

AS_COVisIdx AS_CellIterator::GetRightIdx() const
{
    return AS_COVisIdx(m_selectionGroup, m_selection.GetMaxLevel());
}

// Joins the spans of the selected levels, skipping those that are missing or have none. Spans 5 to
// 20 and 2 to 9 give 2 and 20. On false, top and bottom have not been written, so callers must not
// use them.
bool AS_CellIterator::GetWholeLevelsSpan(int32_t& top, int32_t& bottom) const
{
    bool counted = false;
    for (int32_t index : m_selection.GetLevels()) {
        const AS_DopeSheetLevelObj* level
            = m_compositionOrder ? m_compositionOrder->GetLevelVisiblePtr(m_selectionGroup, index) : nullptr;
        AS_FrameSpan span;
        if (!level || !AS_GetLevelSpan(*level, span))
            continue;
        top = counted ? std::min(top, span.m_first) : span.m_first;
        bottom = counted ? std::max(bottom, span.m_last) : span.m_last;
        counted = true;
    }
    return counted;
}

int32_t AS_CellIterator::GetTopFrame() const
{
    // Explicit frames may start before the scene, so they are held to 0. A whole-level selection
    // takes its top from the levels instead, or 0 if none has a span.
    if (!m_wholeLevels)
        return std::max(0, m_selection.GetMinFrame());
    int32_t top = 0;
    int32_t bottom = 0;
    return GetWholeLevelsSpan(top, bottom) ? top : 0;
}

int32_t AS_CellIterator::GetBottomFrame() const
{
    if (!m_wholeLevels)
        return std::max(0, m_selection.GetMaxFrame());
    int32_t top = 0;
    int32_t bottom = 0;
    return GetWholeLevelsSpan(top, bottom) ? bottom : 0;
}

CSelection AS_CellIterator::GetTopLeft() const
{
    return CSelection(GetTopFrame(), GetLeftIdx());
}

CSelection AS_CellIterator::GetBottomRight() const
{
    return CSelection(GetBottomFrame(), GetRightIdx());
}

int32_t AS_CellIterator::GetSelectedSplinePointIndex() const
{
    return m_selectionKind == kSplinePointSelection ? m_selectedPoint : -1;
}

int32_t AS_CellIterator::GetSelectedFramePoint() const
{
    return m_selectionKind == kFramePointSelection ? m_selectedPoint : -1;
}

// Climbs the parent chain one node at a time, so a selected ancestor at any height counts, not
// just the direct parent.
bool AS_CellIterator::HasSelectedParent(const AS_COVisIdx& level) const
{
    if (!m_compositionOrder)
        return false;
    const AS_SPCompositionOrder& order = *m_compositionOrder;
    int node = order.GetIdxFromVisIdx(level);
    if (node < 0)
        return false;
    while ((node = order.GetParentIdx(node)) >= 0) {
        const AS_DopeSheetLevelObj* parent = order.GetLevelPtr(node);
        // Parents of other kinds are not tested themselves, but the climb goes on past them, since
        // continue runs the loop condition again.
        if (!AS_HasPegPart(parent) && !AS_IsDropShadowEffect(parent))
            continue;
        // The ancestor is looked up in the group of the given level. IsLevelSelected then needs
        // that group to match the selection's, so a level from another group gives false.
        const AS_COVisIdx visIdx = order.GetVisIdxFromIdx(level.GetGroup(), node);
        if (IsLevelSelected(visIdx))
            return true;
    }
    return false;
}

// Looks at direct children only and counts elements and pegs. The search ends at the first
// selected child, so at most one is removed per call. childSelected is written only when a counted
// child is met; callers should set it beforehand.
bool AS_CellIterator::HasChildren(const AS_COVisIdx& level, bool& childSelected, bool removeSelected)
{
    if (!m_compositionOrder)
        return false;
    AS_SPCompositionOrder& order = *m_compositionOrder;
    const int node = order.GetIdxFromVisIdx(level);
    if (node < 0)
        return false;
    bool has = false;
    for (int i = 0;; ++i) {
        const int child = order.GetChildIndex(node, i, false);
        if (child < 0)
            break;
        const AS_DopeSheetLevelObj* level = order.GetLevelPtr(child);
        if (!AS_IsElement(level) && !AS_IsPeg(level))
            continue;
        has = true;
        const AS_COVisIdx visIdx = order.GetVisIdxFromIdx(m_selectionGroup, child);
        // A child hidden in the selection's group has index -1 and counts as unselected, though it
        // still makes the result true.
        childSelected = visIdx.GetIndex() >= 0 && IsLevelSelected(visIdx);
        if (childSelected) {
            if (removeSelected)
                RemoveFromSelection(visIdx);
            break;
        }
    }
    return has;
}

// Combines the kinds of all selected levels, so a drawing and a peg selected together give both.
// Indexes with no level behind them add nothing.
uint32_t AS_CellIterator::computeSelectionTypeFromLevelsSelection() const
{
    uint32_t kind = 0;
    if (!m_compositionOrder)
        return kind;
    for (int32_t index : m_selection.GetLevels())
        kind |= convertLevelPtrToSelectionType(m_compositionOrder->GetLevelVisiblePtr(m_selectionGroup, index));
    return kind;
}

uint32_t AS_CellIterator::convertLevelPtrToSelectionType(const AS_DopeSheetLevelObj* level)
{
    if (!level)
        return 0;
    switch (level->GetLevelType()) {
    case kVectorDrawingLevel:
    case kBitmapDrawingLevel:
        return kDrawingSelection;
    case kPegLevel:
        return kPegSelection;
    case kCameraLevel:
        return kCameraSelection;
    case kSoundLevel:
        return kSoundSelection;
    case kMediaLinkLevel:
        return kMediaLinkSelection;
    case kEffectLevel:
        return kEffectSelection;
    case kParamGroupLevel:
        return kParamGroupSelection;
    }
    return 0;
}

AS_COVisIdx AS_CellIterator::ConvertVisIdx(const AS_COVisIdx& from, AS_COVisIdx::eVisGroup group) const
{
    if (from.GetGroup() == group)
        return from;
    if (!m_compositionOrder)
        return AS_COVisIdx(group, -1);
    // The node index is common to all groups, so it serves as the bridge between two visible
    // numberings. The result has index -1 when the level is unknown on the way.
    const int node = m_compositionOrder->GetIdxFromVisIdx(from);
    return node < 0 ? AS_COVisIdx(group, -1) : m_compositionOrder->GetVisIdxFromIdx(group, node);
}

// Keeps the global iterator numbered in the group of all levels, whatever group a setter was
// given. For other iterators it does nothing.
void AS_CellIterator::ValidateGlobalCellIterator()
{
    if (this != ms_global)
        return;
    const CSelection current = m_current;
    if (m_selectionGroup != AS_COVisIdx::kAllGroup) {
        // Copies are needed because resetSelection clears the levels, switches the group to
        // kAllGroup and sets m_wholeLevels to true. The flag is put back at the end.
        const AS_LevelsSelection copy = m_selection;
        const AS_COVisIdx::eVisGroup group = m_selectionGroup;
        const bool wholeLevels = m_wholeLevels;
        resetSelection();
        const auto& levels = copy.GetLevels();
        for (std::size_t k = 0; k < levels.size(); ++k) {
            // Levels and frame ranges are parallel lists, so entry k of one belongs to entry k of
            // the other. Only the index changes; each level keeps its frames.
            const AS_COVisIdx converted = ConvertVisIdx(AS_COVisIdx(group, levels[k]), AS_COVisIdx::kAllGroup);
            m_selection.AddLevel(converted.GetIndex(), copy.GetFrameRanges()[k]);
        }
        m_selectionKind = computeSelectionTypeFromLevelsSelection();
        m_wholeLevels = wholeLevels;
    }
    m_current = current;
    // Done even if the selection was already in the right group, since the current cell carries a
    // group of its own.
    m_current.SetVisIdx(ConvertVisIdx(m_current.GetVisIdx(), AS_COVisIdx::kAllGroup));
}

// There is no last frame here and the result is true every time, so a loop over this needs its own
// stopping test.
bool AS_CellIterator::NextFrameUnbounded()
{
    m_current.SetFrame(m_current.GetFrame() + 1);
    return true;
}

bool AS_CellIterator::PreviousFrameUnbounded()
{
    if (m_current.GetFrame() <= 0)
        return false;
    m_current.SetFrame(m_current.GetFrame() - 1);
    return true;
}

bool AS_CellIterator::NextLevelUnbounded()
{
    // The limit is the size of the current cell's group, which may differ from the selection's
    // group.
    const int32_t next = m_current.GetIndex() + 1;
    if (!m_compositionOrder || next >= m_compositionOrder->GetVisibleSize(m_current.GetGroup()))
        return false;
    m_current.SetVisIdx(AS_COVisIdx(m_current.GetGroup(), next));
    return true;
}

bool AS_CellIterator::PreviousLevelUnbounded()
{
    if (m_current.GetIndex() <= 0)
        return false;
    m_current.SetVisIdx(AS_COVisIdx(m_current.GetGroup(), m_current.GetIndex() - 1));
    return true;
}

bool AS_CellIterator::FirstLevelUnBounded()
{
    m_current.SetVisIdx(AS_COVisIdx(m_current.GetGroup(), 0));
    return true;
}

void AS_CellIterator::SetCurrentPos(int32_t frame, const AS_COVisIdx& level)
{
    m_current = CSelection(frame, level);
    // Lines up the selection's own level cursor with the new cell. The selected levels and frames
    // stay as they are, and the cell may lie outside them.
    m_selection.GotoLevel(level.GetIndex());
    ValidateGlobalCellIterator();
}

bool AS_CellIterator::SetCurrentFrame(int32_t frame)
{
    m_current.SetFrame(frame);
    return m_selection.GotoLevel(m_current.GetIndex());
}

// Unlike SetCurrentPos, this reads the index in the selection's group and skips validation,
// because the bounded moves already work in that group.
void AS_CellIterator::SetCell(int32_t frame, int32_t index)
{
    m_current = CSelection(frame, AS_COVisIdx(m_selectionGroup, index));
    m_selection.GotoLevel(index);
}

// The starting point for a walk through the selection; false means there is nothing to walk. The
// current cell then stays where it was.
bool AS_CellIterator::TopLeft()
{
    m_selection.GotoLevel(m_current.GetIndex());
    if (IsEmptySelection())
        return false;
    SetCell(GetTopFrame(), GetLeftIdx().GetIndex());
    return true;
}

bool AS_CellIterator::BottomRight()
{
    m_selection.GotoLevel(m_current.GetIndex());
    if (IsEmptySelection())
        return false;
    SetCell(GetBottomFrame(), GetRightIdx().GetIndex());
    return true;
}

bool AS_CellIterator::NextFrame()
{
    if (!m_selection.GotoLevel(m_current.GetIndex()))
        return false;
    // Compared in 64 bits so that the largest frame number cannot wrap. The limit is this level's
    // own last selected frame, which can differ from that of its neighbours.
    if (int64_t(m_current.GetFrame()) + 1 > m_selection.GetFrames().GetMaxFrame())
        return false;
    m_current.SetFrame(m_current.GetFrame() + 1);
    return true;
}

bool AS_CellIterator::FirstFrame()
{
    if (!m_selection.GotoLevel(m_current.GetIndex()))
        return false;
    const int32_t first = m_selection.GetFrames().GetFirstRange();
    // False also means that the cell is already on the first frame, so it does not by itself
    // signal a failure.
    if (first == m_current.GetFrame())
        return false;
    m_current.SetFrame(first);
    return true;
}

bool AS_CellIterator::NextLevel()
{
    // The step starts from the level of the current cell, not from wherever the selection's cursor
    // was left. The frame does not change.
    if (!m_selection.GotoLevel(m_current.GetIndex()))
        return false;
    const int32_t next = m_selection.GotoNextLevel();
    if (next < 0)
        return false;
    m_current.SetVisIdx(AS_COVisIdx(m_selectionGroup, next));
    return true;
}

// Together with NextFrame this walks the selection level by level. With levels 2 and 4 and frames
// 3 to 5, it visits level 2 at 3, 4 and 5, then starts level 4 at 3.
bool AS_CellIterator::NextTopLevel()
{
    if (!NextLevel())
        return false;
    // The result is ignored because false is normal when the frame is already the first one.
    FirstFrame();
    return true;
}

bool AS_CellIterator::FirstLevel()
{
    m_selection.GotoLevel(m_current.GetIndex());
    const int32_t first = m_selection.GotoFirstLevel();
    if (first < 0)
        return false;
    m_current.SetVisIdx(AS_COVisIdx(m_selectionGroup, first));
    return true;
}

bool AS_CellIterator::IsAtTopLeft() const
{
    return m_current == GetTopLeft();
}

// Replaces the selection instead of walking beside it, so a caller that still needs the old one
// must save it first. With no visible levels the new selection is empty and the result is false.
bool AS_CellIterator::BeginFullIteration(bool topLeft)
{
    const int n = m_compositionOrder ? m_compositionOrder->GetVisibleSize(m_selectionGroup) : 0;
    int32_t last = 0;
    for (int i = 0; i < n && m_compositionOrder && i < m_compositionOrder->GetVisibleSize(AS_COVisIdx::kAllGroup);
         ++i) {
        if (const AS_DopeSheetLevelObj* level = m_compositionOrder->GetLevelVisiblePtr(AS_COVisIdx::kAllGroup, i))
            last = std::max(last, int32_t(level->LastFrame()));
    }
    SetSelection(m_selectionGroup, 0, 0, last, n - 1);
    return topLeft ? TopLeft() : BottomRight();
}

bool AS_CellIterator::BeginVisibleFullIteration(bool topLeft)
{
    AS_LevelsSelection all;
    const int n = m_compositionOrder ? m_compositionOrder->GetVisibleSize(m_selectionGroup) : 0;
    // The count is one more than the last frame: if the longest level can be drawn up to frame 23,
    // 24 frames are selected.
    const AS_FramesSelection frames(0, GetMaxVisibleRange() + 1);
    for (int i = 0; i < n; ++i)
        all.AddLevel(i, frames);
    m_selection = all;
    m_selectionKind = computeSelectionTypeFromLevelsSelection();
    return topLeft ? TopLeft() : BottomRight();
}

int32_t AS_CellIterator::GetMaxVisibleRange() const
{
    const int n = m_compositionOrder ? m_compositionOrder->GetVisibleSize(m_selectionGroup) : 0;
    bool counted = false;
    int32_t most = 0;
    for (int i = 0; i < n; ++i) {
        const AS_DopeSheetLevelObj* level = m_compositionOrder->GetLevelVisiblePtr(m_selectionGroup, i);
        if (!level)
            continue;
        const int32_t last = level->LastDrawableFrame();
        // The first level sets the value instead of being compared with 0, so a negative last
        // frame survives. If every level reports -1 the result is -1; with no levels it is 0.
        most = counted ? std::max(most, last) : last;
        counted = true;
    }
    return most;
}

bool AS_CellIterator::IsLastDrawableFrame() const
{
    return m_current.GetFrame() == GetMaxVisibleRange();
}

AS_DopeSheetLevelObj* AS_CellIterator::GetCurrentLevelPtr() const
{
    if (!m_compositionOrder || m_current.GetIndex() < 0)
        return nullptr;
    return m_compositionOrder->GetLevelVisiblePtr(m_current.GetVisIdx());
}

DopeSheetLevelId AS_CellIterator::GetCurrentLevelId() const
{
    const AS_DopeSheetLevelObj* level = GetCurrentLevelPtr();
    return level ? level->GetLevelId() : DopeSheetLevelId();
}

AS_CommonLevelId AS_CellIterator::GetCommonLevelId() const
{
    const AS_DopeSheetLevelObj* level = GetCurrentLevelPtr();
    // -1 stands for no common level.
    return level ? level->GetCommonLevelId() : AS_CommonLevelId(-1);
}

AS_COVisIdx AS_CellIterator::GetCurrentLevelIdx(AS_COVisIdx::eVisGroup group) const
{
    if (m_current.GetGroup() == group)
        return m_current.GetVisIdx();
    return ConvertVisIdx(m_current.GetVisIdx(), group);
}

AS_BaseLevelElement* AS_CellIterator::GetCurrentBaseLevelElementPtr() const
{
    // Here and in the similar getters below, a cast of null gives null, so one check covers both
    // no current level and a level of another type.
    return dynamic_cast<AS_BaseLevelElement*>(GetCurrentLevelPtr());
}

AS_PegLevelObj* AS_CellIterator::GetCurrentPegLevelPtr() const
{
    return dynamic_cast<AS_PegLevelObj*>(GetCurrentLevelPtr());
}

AS_PegLevelBase* AS_CellIterator::GetCurrentPegLevelBasePtr() const
{
    return dynamic_cast<AS_PegLevelBase*>(GetCurrentLevelPtr());
}

AS_SoundLevel* AS_CellIterator::GetCurrentSoundLevelPtr() const
{
    return dynamic_cast<AS_SoundLevel*>(GetCurrentLevelPtr());
}

AS_EffectLevel* AS_CellIterator::GetCurrentEffectLevelPtr() const
{
    return dynamic_cast<AS_EffectLevel*>(GetCurrentLevelPtr());
}

AS_DrawingLevelObj* AS_CellIterator::GetCurrentDrawingLevelPtr() const
{
    return dynamic_cast<AS_DrawingLevelObj*>(GetCurrentLevelPtr());
}

C3DFunctionPoint* AS_CellIterator::GetSelectedSplinePoint() const
{
    // The kind must be exactly the spline point kind. The upper bound protects the narrowing
    // below, as function points are numbered in 16 bits.
    if (m_selectionKind != kSplinePointSelection || m_selectedPoint < 0 || m_selectedPoint > INT16_MAX)
        return nullptr;
    AS_PegLevelBase* peg = GetCurrentPegLevelBasePtr();
    C3DFunction* path = peg ? peg->GetPegMotionPath() : nullptr;
    return path ? path->GetFunctionPoint(int16_t(m_selectedPoint)) : nullptr;
}

AS_DopeSheetDrawingObj* AS_CellIterator::GetDrawing() const
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    // A negative frame would become a huge unsigned number, so it is refused before the
    // conversion.
    return level && m_current.GetFrame() >= 0 ? level->GetDrawing(unsigned(m_current.GetFrame())) : nullptr;
}

AS_DopeSheetDrawingObj* AS_CellIterator::CreateDrawing(AS_DopeSheetObserverInterface*)
{
    AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_current.GetFrame() < 0)
        return nullptr;
    level->SetCellDrawingId(level->CreateDrawing(), unsigned(m_current.GetFrame()), 1);
    // Reads the cell back rather than returning the new id, so the caller gets the object that the
    // cell now shows.
    return GetDrawing();
}

// Finds the next cell whose drawing differs from the one shown now, passing over empty cells,
// which hold -1. With cells 7, 7, -1, 7, 9 and the cursor on frame 0, it stops at frame 4. When
// nothing is found the cursor does not move.
bool AS_CellIterator::MoveToNextDrawing(int32_t lastFrame)
{
    const AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_current.GetFrame() < 0)
        return false;
    const DopeSheetDrawingId shown = level->GetCellDrawingId(unsigned(m_current.GetFrame()));
    for (int64_t frame = int64_t(m_current.GetFrame()) + 1; frame <= lastFrame; ++frame) {
        const DopeSheetDrawingId id = level->GetCellDrawingId(unsigned(frame));
        if (id != -1 && id != shown) {
            SetCurrentPos(int32_t(frame), m_current.GetVisIdx());
            return true;
        }
    }
    return false;
}

bool AS_CellIterator::NextDrawing()
{
    // Stops at the bottom of the selection, where NextDrawingUnbounded goes on to the last frame
    // of the level.
    return MoveToNextDrawing(GetBottomFrame());
}

bool AS_CellIterator::NextDrawingUnbounded()
{
    const AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    return level && MoveToNextDrawing(level->LastFrame());
}

// Searches upwards for a different drawing, then goes back to where its exposure begins. With
// cells 3, 3, 5, 5 and the cursor on frame 3, frame 1 is the first to differ and the cursor lands
// on frame 0.
bool AS_CellIterator::PreviousDrawing()
{
    const AS_DrawingLevelObj* level = GetCurrentDrawingLevelPtr();
    if (!level || m_current.GetFrame() < 0)
        return false;
    const DopeSheetDrawingId shown = level->GetCellDrawingId(unsigned(m_current.GetFrame()));
    const int32_t top = GetTopFrame();
    // The selection's top limits only the search for another drawing, not the step back to its
    // start.
    for (int32_t frame = m_current.GetFrame() - 1; frame >= top && frame >= 0; --frame) {
        const DopeSheetDrawingId id = level->GetCellDrawingId(unsigned(frame));
        if (id == -1 || id == shown)
            continue;
        // The start of that drawing's exposure may lie above the selection.
        while (frame > 0 && level->GetCellDrawingId(unsigned(frame - 1)) == id)
            --frame;
        SetCurrentPos(frame, m_current.GetVisIdx());
        return true;
    }
    return false;
}

AS_CameraLevelObj* AS_CellIterator::GetCurrentCameraLevelPtr() const
{
    return dynamic_cast<AS_CameraLevelObj*>(GetCurrentLevelPtr());
}

AS_CellLevelInterface* AS_CellIterator::GetCellLevel() const
{
    return dynamic_cast<AS_CellLevelInterface*>(GetCurrentLevelPtr());
}

AS_NamedCellLevelInterface* AS_CellIterator::GetNamedCellLevel() const
{
    return dynamic_cast<AS_NamedCellLevelInterface*>(GetCurrentLevelPtr());
}

UT_String AS_CellIterator::GetCurrentLevelName() const
{
    if (const AS_DopeSheetLevelObj* level = GetCurrentLevelPtr())
        return level->GetLevelName();
    // Loaded the first time no level is current, then reused for the rest of the run.
    static const UT_String noLevel = AS_LoadString("IDS_AS_NOLEVEL");
    return noLevel;
}

uint32_t AS_CellIterator::GetCurrentLevelSelectionType() const
{
    // Depends on the type of the current level alone, so it does not report a point selection.
    return convertLevelPtrToSelectionType(GetCurrentLevelPtr());
}

AS_MediaLinkLevelObj* AS_CellIterator::GetCurrentMediaLinkLevelPtr() const
{
    return dynamic_cast<AS_MediaLinkLevelObj*>(GetCurrentLevelPtr());
}

// Gathers sound from the cursor's current level and from the selected levels after it; levels
// before it are not visited, so callers place the cursor first. The cursor is moved, not copied,
// and ends on the last level reached.
void AS_CollectSound(AS_CellIterator& cursor, bool onlyStreamed, bool withMedia, AS_SoundCol& column, int offset)
{
    const AS_SPCompositionOrder* order = cursor.GetCompositionOrder();
    if (!order)
        return;
    do {
        const int node = order->GetIdxFromVisIdx(cursor.GetCurrentVisIdx());
        // Skips levels that are hidden or not in the order. In a do loop, continue still evaluates
        // the condition, so NextLevel runs and the walk goes on.
        if (node < 0 || node >= order->GetSize() || !order->IsSceneVisible(node))
            continue;
        AS_CollectLevelSound(cursor.GetCurrentLevelPtr(), onlyStreamed, withMedia, column, offset);
    } while (cursor.NextLevel());
}
