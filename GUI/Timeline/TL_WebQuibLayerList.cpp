/*
 * Keeps the timeline's rows in step with a composition order and carries the selection between
 * them and a cell iterator. Notices mark the list as out of date; a later Update rebuilds the
 * rows, reusing those whose level is still there. m_layers and m_levelIds run in parallel, and
 * their internal index equals the level's index in the composition order. m_visibleLayers lists
 * the internal indexes of the shown rows; a place in it is the position that callers use.
 * m_selection holds internal indexes, so it can include hidden rows.
 */
#include "TL_WebQuibLayerList.h"

#include "AS_BaseLevelElement.h"
#include "AS_CameraLevelObj.h"
#include "AS_DopeSheetNotifProxy.h"
#include "AS_DrawingLevelObj.h"
#include "AS_EffectLevel.h"
#include "AS_MediaLinkLevelObj.h"
#include "AS_ParamGroupLevel.h"
#include "AS_PegLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "AS_SoundLevel.h"
#include "AS_VectorGraphicLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "PR_UserColorSettings.h"
#include "TL_CameraLayer.h"
#include "TL_EffectLayer.h"
#include "TL_EffectPrmLayer.h"
#include "TL_ElementLayer.h"
#include "TL_FrameTypeChildPegCursor.h"
#include "TL_FrameTypeCursor.h"
#include "TL_KeyFrameSymbol.h"
#include "TL_MediaLayer.h"
#include "TL_PegLayer.h"
#include "TL_SoundLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>

namespace {

// Red lands in the lowest byte, green in the next and blue in the third: red 255, green 128, blue
// 0 gives 255 + 32768 = 33023.
uint32_t wqlPackColour(const PR_UserColorSettings::ColumnSettings& colour)
{
    return uint32_t(colour.m_red) + uint32_t(colour.m_green) * 256u + uint32_t(colour.m_blue) * 65536u;
}

} // namespace

TL_WebQuibLayerList::TL_WebQuibLayerList() = default;

TL_WebQuibLayerList::~TL_WebQuibLayerList()
{
    // An owner that forgot to unbind would leave a dangling observer behind.
    Unbind();
    // m_layers owns its rows through plain pointers, so destroying the vector alone would leak
    // them.
    ClearVector();
}

// Works from what was really registered, m_boundSet and m_boundToIterator, rather than from m_set,
// and resets both. A second call therefore removes nothing, which lets the destructor call it
// after an earlier Unbind. A bound set has to outlive the binding, since its proxy is reached
// through the kept pointer.
void TL_WebQuibLayerList::Unbind()
{
    if (m_boundSet) {
        m_boundSet->GetDopeSheetNotifProxy().RemoveObserver(this);
        m_boundSet = nullptr;
    }
    if (m_boundToIterator) {
        AS_GlobalCellIteratorObservable().RemoveObserver(this);
        m_boundToIterator = false;
    }
}

// The old rows go first, as they describe the old set. The two registrations are tracked apart:
// going from one set to another moves the dope sheet observer and leaves the one on the global
// iterator observable in place. A null set ends both and drops the iterator too.
void TL_WebQuibLayerList::ConnectToDataSet(
    CAnimationSetObj* set, AS_CellIteratorObservable* iterator, SPO_SettingsMgr* settings)
{
    ClearVector();
    m_levelIds.clear();
    m_visibleLayers.clear();
    if (set) {
        if (m_boundSet != set) {
            if (m_boundSet)
                m_boundSet->GetDopeSheetNotifProxy().RemoveObserver(this);
            set->GetDopeSheetNotifProxy().AddObserver(this);
            m_boundSet = set;
        }
        if (!m_boundToIterator) {
            AS_GlobalCellIteratorObservable().AddObserver(this);
            m_boundToIterator = true;
        }
    } else {
        Unbind();
    }
    m_set = set;
    m_iterator = set ? iterator : nullptr;
    m_settings = settings;
    // With the selection emptied first, Update(true) finds nothing to restore and empties the
    // iterator's selection as well. The mark is needed because Update returns at once when neither
    // update flag is set.
    SetInternalSelection(TL_Selection());
    MarkForUpdate(true);
    Update(true);
    if (m_settings)
        NotifySelectionListeners();
}

// With false, the selection is also read back from the iterator right away, while the rows
// themselves wait for Update.
void TL_WebQuibLayerList::MarkForUpdate(bool update)
{
    m_fullUpdate = true;
    if (!update)
        ReflectCellIteratorSelection();
}

// The id -1 stands for no particular level and asks for a full update. Update runs when either
// flag is set and goes through the whole list in both cases.
void TL_WebQuibLayerList::MarkForUpdate(DopeSheetLevelId id)
{
    if (id == DopeSheetLevelId(-1)) {
        m_fullUpdate = true;
        return;
    }
    m_partialUpdate = true;
    m_markedLevels.insert(id);
}

TL_Layer* TL_WebQuibLayerList::GetLayer(int position)
{
    const int index = GetInternalIndex(position);
    return index < 0 ? nullptr : m_layers[size_t(index)];
}

// Turns a position among the shown rows into an internal index. With m_visibleLayers at {0, 3, 4},
// position 1 gives 3 and position 3 gives -1. The second check covers an entry that has no row in
// m_layers.
int TL_WebQuibLayerList::GetInternalIndex(int position) const
{
    if (position < 0 || position >= int(m_visibleLayers.size()))
        return -1;
    const int index = m_visibleLayers[size_t(position)];
    return index >= 0 && index < int(m_layers.size()) ? index : -1;
}

TL_Layer* TL_WebQuibLayerList::GetInternalLayer(int index) const
{
    return index >= 0 && index < int(m_layers.size()) ? m_layers[size_t(index)] : nullptr;
}

// Update uses this after the new ids are in place, to find where a remembered level has moved. -1
// means that the level has no row now.
int TL_WebQuibLayerList::FindInternalLayerIndexFromLevelId(DopeSheetLevelId id) const
{
    for (size_t i = 0; i < m_levelIds.size(); ++i)
        if (m_levelIds[i] == id)
            return int(i);
    return -1;
}

DopeSheetLevelId TL_WebQuibLayerList::GetInternalLayerLevelId(int index) const
{
    return index >= 0 && index < int(m_levelIds.size()) ? m_levelIds[size_t(index)] : DopeSheetLevelId(-1);
}

int TL_WebQuibLayerList::GetInternalIndexForLayer(const TL_Layer& layer) const
{
    for (size_t i = 0; i < m_layers.size(); ++i)
        if (m_layers[i] == &layer)
            return int(i);
    return -1;
}

// Frees the rows but leaves m_levelIds and m_visibleLayers as they are. A caller that goes on
// using the list must clear those too: Update reads m_levelIds by the indexes of m_layers, and
// GetNumberOfFrames follows m_visibleLayers unchecked.
void TL_WebQuibLayerList::ClearVector()
{
    for (TL_Layer* layer : m_layers)
        delete layer;
    m_layers.clear();
}

void TL_WebQuibLayerList::ClearInternalLayers()
{
    ClearVector();
    m_levelIds.clear();
    m_visibleLayers.clear();
    SetInternalSelection(TL_Selection());
}

// A last frame index of 23 counts as 24 frames, hence the + 1. Rows hidden under a collapsed one
// do not count, and without shown rows the answer is 0.
int TL_WebQuibLayerList::GetNumberOfFrames(bool withGhost) const
{
    int frames = 0;
    for (const int index : m_visibleLayers)
        frames = std::max(frames, m_layers[size_t(index)]->GetMaximumFrame(withGhost) + 1);
    return frames;
}

// Selection.

bool TL_WebQuibLayerList::IsShownInternal(int index) const
{
    // The binary search needs m_visibleLayers in rising order. Update provides it by appending a
    // row counter that grows as it goes.
    return std::binary_search(m_visibleLayers.begin(), m_visibleLayers.end(), index);
}

// A missing row reads as 0, which cannot be told from a real depth of 0, so the loops that walk
// down the rows test the end of m_layers themselves.
int TL_WebQuibLayerList::GetInternalDepth(int index) const
{
    const TL_Layer* layer = GetInternalLayer(index);
    return layer ? layer->GetDepth() : 0;
}

// Translates m_selection from internal indexes to positions. With m_visibleLayers at {0, 3, 4},
// internal row 3 becomes position 1, while row 2 is hidden and left out. A hidden current row
// comes out as -1, so the result can be empty although m_selection is not.
TL_Selection TL_WebQuibLayerList::GetSelection() const
{
    TL_Selection selection;
    for (int i = 0; i < m_selection.GetNumberOfLayers(); ++i) {
        const auto shown = std::lower_bound(m_visibleLayers.begin(), m_visibleLayers.end(), m_selection.GetLayerAt(i));
        if (shown != m_visibleLayers.end() && *shown == m_selection.GetLayerAt(i))
            selection.AddLayer(int(shown - m_visibleLayers.begin()), m_selection.GetCellsAt(i));
    }
    const int current = m_selection.GetCurrentSelectedLayer();
    const auto shown = std::lower_bound(m_visibleLayers.begin(), m_visibleLayers.end(), current);
    selection.SetCurrentSelectedLayer(
        shown != m_visibleLayers.end() && *shown == current ? int(shown - m_visibleLayers.begin()) : -1);
    return selection;
}

// Translates positions to internal indexes and makes the first entry the current row; the
// argument's own current row is not used. The rows get their marks but no selection notice goes
// out, which is why StepLevel calls NotifySelectionListeners afterwards.
void TL_WebQuibLayerList::SetSelection(const TL_Selection& selection)
{
    TL_Selection internal;
    for (int i = 0; i < selection.GetNumberOfLayers(); ++i) {
        // A position kept from before a rebuild may have no row any more.
        const int index = GetInternalIndex(selection.GetLayerAt(i));
        if (index >= 0)
            internal.AddLayer(index, selection.GetCellsAt(i));
    }
    internal.SetCurrentSelectedLayer(internal.IsEmpty() ? -1 : internal.GetLayerAt(0));
    SetInternalSelection(internal);
}

// Sets the current and selected marks on the rows, repaints those whose selected mark changes,
// then stores the selection. An index past the end of m_layers marks nothing but stays in
// m_selection.
void TL_WebQuibLayerList::SetInternalSelection(const TL_Selection& selection)
{
    for (size_t i = 0; i < m_layers.size(); ++i) {
        TL_Layer* layer = m_layers[i];
        layer->SetCurrentMode(int(i) == selection.GetCurrentSelectedLayer());
        const bool selected = selection.IsLayerIncluded(int(i));
        if (layer->IsSelected() != selected) {
            layer->SetSelectedMode(selected);
            layer->Refresh();
        }
    }
    m_selection = selection;
}

void TL_WebQuibLayerList::SetSelectionWithChilds(const TL_Selection& selection)
{
    SetSelection(selection);
    // Works on m_selection in internal indexes, because hidden children have no position that
    // SetSelection could take.
    AddChildsToSelection(m_selection);
}

// Rows lie in tree order, so a row's descendants are the deeper rows directly after it. With
// depths 0, 1, 2, 1, 0, a selected row 0 adds rows 1, 2 and 3 and stops at row 4. The count is
// read before rows are added, so the loop does not grow with its own additions.
void TL_WebQuibLayerList::AddChildsToSelection(TL_Selection& selection) const
{
    const int count = selection.GetNumberOfLayers();
    for (int i = 0; i < count; ++i) {
        const int row = selection.GetLayerAt(i);
        const int depth = GetInternalDepth(row);
        for (int k = row + 1; k < int(m_layers.size()) && GetInternalDepth(k) > depth; ++k)
            selection.AddLayer(k);
    }
}

// Looks for selected descendants that are hidden, so a caller can tell that a shown row has a
// selection out of sight below it. A selected child with a shown row of its own does not count.
bool TL_WebQuibLayerList::ChildIsSelected(int position) const
{
    const int row = GetInternalIndex(position);
    if (row < 0)
        return false;
    const int depth = GetInternalDepth(row);
    for (int k = row + 1; k < int(m_layers.size()) && GetInternalDepth(k) > depth; ++k)
        if (!IsShownInternal(k) && m_selection.IsLayerIncluded(k))
            return true;
    return false;
}

// The selection is stored first because NotifySelectionListeners hands m_selection to the
// iterator. Code 0 then goes to this list's own listeners.
void TL_WebQuibLayerList::StoreAndAnnounce(const TL_Selection& selection)
{
    m_selection = selection;
    NotifySelectionListeners();
    NotifyListeners(0);
}

// Takes the rows from the composition order's drawing group, so levels hidden under collapsed rows
// are selected as well. The row numbers there match the internal indexes, which is why they need
// no translation.
void TL_WebQuibLayerList::SelectAll()
{
    TL_Selection selection;
    const AS_SPCompositionOrder* order = m_iterator ? m_iterator->GetCompositionOrder() : nullptr;
    const int size = order ? order->GetVisibleSize(AS_COVisIdx::kDrawingGroup) : 0;
    for (int row = 0; row < size; ++row)
        selection.AddLayer(row);
    selection.SetCurrentSelectedLayer(0);
    StoreAndAnnounce(selection);
}

void TL_WebQuibLayerList::DeselectAll()
{
    StoreAndAnnounce(TL_Selection());
}

void TL_WebQuibLayerList::SelectChildren()
{
    TL_Selection selection = m_selection;
    AddChildsToSelection(selection);
    StoreAndAnnounce(selection);
}

// Needs exactly one selected row with a deeper row right after it: depths 1, 2 allow it, depths 1,
// 1 do not.
bool TL_WebQuibLayerList::IsSelectChildrenPossible() const
{
    if (m_selection.GetNumberOfLayers() != 1)
        return false;
    const int row = m_selection.GetLayerAt(0);
    return row >= 0 && row + 1 < int(m_layers.size()) && GetInternalDepth(row + 1) > GetInternalDepth(row);
}

bool TL_WebQuibLayerList::IsOneCellSelected() const
{
    return !m_selection.IsEmpty() && m_selection.GetCellsAt(0).GetNumberOfCells() <= 1;
}

// Takes in hidden children and falls back on the iterator's current level when nothing is
// selected. GetSelectedLayerRange returns true only with an iterator and a composition order at
// hand, so neither is tested again below.
bool TL_WebQuibLayerList::HasAtLeastOneLevelSelectedOfType(
    AS_DopeSheetLevelType t1, AS_DopeSheetLevelType t2, AS_DopeSheetLevelType t3) const
{
    AS_COVisIdxCol range;
    if (!GetSelectedLayerRange(range, true, true, false))
        return false;
    const AS_SPCompositionOrder* order = m_iterator->GetCompositionOrder();
    for (const AS_COVisIdx& row : range) {
        const AS_DopeSheetLevelObj* level = order->GetLevelVisiblePtr(row);
        if (level && (level->GetLevelType() == t1 || level->GetLevelType() == t2 || level->GetLevelType() == t3))
            return true;
    }
    return false;
}

bool TL_WebQuibLayerList::HasAtLeastOneDrawingSelected() const
{
    // Three types are expected, so the first one is repeated to fill the last place.
    return HasAtLeastOneLevelSelectedOfType(
        AS_DopeSheetLevelType(0), AS_DopeSheetLevelType(1), AS_DopeSheetLevelType(0));
}

// The iterator has to hold the new selection before its observers are told, as they may read it
// back. The selection notice goes out ahead of the cell notice, and m_notifying is up during the
// second one. Without an iterator, the change stops at the base class's listeners.
void TL_WebQuibLayerList::NotifySelectionListeners()
{
    TL_LayerList::NotifySelectionListeners();
    if (!m_iterator)
        return;
    SetSelectionOnIterator(m_selection, *m_iterator, false, true, false);
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(this, data);
    data.m_kind = AS_CellIteratorObserverData::kCurrentCellMoved;
    m_notifying = true;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(this, data);
    m_notifying = false;
}

// With fromRows false, the rows come from m_selection through GetSelectedLayerRange, hidden
// children included, while the argument supplies the cells and the current row. The argument must
// therefore equal m_selection, as it does in both calls here. With fromRows true, the rows are
// those of the argument itself and share one frame range.
void TL_WebQuibLayerList::SetSelectionOnIterator(const TL_Selection& selection, AS_CellIterator& iterator,
    bool rangesFromRows, bool fromRows, bool fromFrameZero) const
{
    if (selection.IsEmpty()) {
        iterator.SetEmptySelection();
        return;
    }
    const AS_COVisIdx current(AS_COVisIdx::kDrawingGroup, selection.GetCurrentSelectedLayer());
    AS_COVisIdxCol rows;
    const auto byIndex = [](const AS_COVisIdx& a, const AS_COVisIdx& b) { return a.GetIndex() < b.GetIndex(); };
    if (!fromRows) {
        if (!GetSelectedLayerRange(rows, true, false, false))
            return;
        const TL_CellsSelection& cells = selection.GetCellsAt(0);
        const int start = fromFrameZero ? 0 : cells.GetStartCell();
        std::sort(rows.begin(), rows.end(), byIndex);
        // No cell count means whole levels, so the rows go without a range. Otherwise both ends
        // are inclusive: start 5 with 3 cells selects frames 5 to 7. The sum is made in 64 bits,
        // so it cannot overflow before the cast.
        if (cells.GetNumberOfCells() <= 0)
            iterator.SetSelection(rows);
        else
            iterator.SetSelection(rows, start, int32_t(int64_t(start) + cells.GetNumberOfCells() - 1));
        // The current frame stays as it was; the current level moves to the selection's current
        // row.
        iterator.SetCurrentPos(iterator.GetCurrentFrame(), current);
        return;
    }
    int64_t top = iterator.GetCurrentFrame();
    int64_t bottom = top;
    bool wholeLevels = true;
    if (selection.GetCellsAt(0).IsCell() || rangesFromRows) {
        // Starting values for the minimum and maximum below, replaced by the first row that
        // exists. Rows covering 3 to 5 and 10 to 12 end up as the single range 3 to 12.
        top = INT32_MAX;
        bottom = INT32_MIN;
        for (int i = 0; i < selection.GetNumberOfLayers(); ++i) {
            // An index kept across a rebuild may have lost its row.
            const TL_Layer* layer = GetInternalLayer(selection.GetLayerAt(i));
            if (!layer)
                continue;
            rows.push_back(AS_COVisIdx(AS_COVisIdx::kDrawingGroup, selection.GetLayerAt(i)));
            const TL_CellsSelection& cells = selection.GetCellsAt(i);
            wholeLevels = !cells.IsCell();
            const int64_t first = wholeLevels ? layer->GetTrack().GetStartFrame() : cells.GetStartCell();
            const int64_t count = wholeLevels ? layer->GetTrack().GetNumberOfFrames() : cells.GetNumberOfCells();
            top = std::min(top, first);
            bottom = std::max(bottom, first + count - 1);
        }
        // The indexes may all have lost their rows. Going on would pass the starting values above
        // to the iterator as frames.
        if (rows.empty()) {
            iterator.SetEmptySelection();
            return;
        }
    } else {
        for (int i = 0; i < selection.GetNumberOfLayers(); ++i)
            rows.push_back(AS_COVisIdx(AS_COVisIdx::kDrawingGroup, selection.GetLayerAt(i)));
    }
    std::sort(rows.begin(), rows.end(), byIndex);
    if (fromFrameZero)
        top = 0;
    // The bottom is a 64-bit sum of a start and a length, which can pass the 32-bit range, so it
    // is limited before the cast.
    iterator.SetSelection(rows, int32_t(top), int32_t(std::clamp<int64_t>(bottom, INT32_MIN, INT32_MAX)));
    iterator.SetWholeLevelsSelection(wholeLevels);
    iterator.SetCurrentPos(iterator.GetCurrentFrame(), current);
}

// Replaces m_selection by what the iterator holds, the reverse of SetSelectionOnIterator. It sends
// no notice and does not write to m_iterator, so the observer callbacks can use it without setting
// off another round. Selection type 0 or a null iterator leaves an empty selection.
void TL_WebQuibLayerList::ReflectCellIteratorSelection()
{
    TL_Selection selection;
    if (m_iterator && m_iterator->GetSelectionType() != 0) {
        // The walk from level to level runs on a copy, so that m_iterator keeps its own current
        // level, which is read after the loop.
        AS_CellIterator walk(*m_iterator);
        const int32_t top = walk.GetTopFrame();
        const int32_t bottom = walk.GetBottomFrame();
        const bool wholeLevels = walk.IsWholeLevelsSelection();
        for (bool more = walk.FirstLevel(); more; more = walk.NextLevel()) {
            // Group 2 leaves the auto-extended backgrounds out: they have no
            // position there.
            const int row = walk.GetCurrentLevelIdx(AS_COVisIdx::kDrawingGroup).GetIndex();
            if (row < 0)
                continue;
            // Both frames are inclusive, so 4 to 9 becomes a start of 4 and a count of 6. A
            // whole-level selection carries no cells.
            if (wholeLevels)
                selection.AddLayer(row);
            else
                selection.AddLayer(row, TL_CellsSelection(top, int(int64_t(bottom) - top + 1)));
        }
        selection.SetCurrentSelectedLayer(m_iterator->GetCurrentLevelIdx(AS_COVisIdx::kDrawingGroup).GetIndex());
    }
    m_selection = selection;
}

// Lists the drawing-group rows that the selection stands for, in rising order, filling in rows
// under collapsed ones. With topOnly it keeps instead the entries that have no selected ancestor.
// Rows are appended to range, which is not cleared first; when the answer is false, nothing has
// been added.
bool TL_WebQuibLayerList::GetSelectedLayerRange(
    AS_COVisIdxCol& range, bool addHiddenChildren, bool currentWhenEmpty, bool topOnly) const
{
    const AS_SPCompositionOrder* order = m_iterator ? m_iterator->GetCompositionOrder() : nullptr;
    if (!order)
        return false;
    const int groupSize = order->GetVisibleSize(AS_COVisIdx::kDrawingGroup);
    std::vector<int> input;
    for (int i = 0; i < m_selection.GetNumberOfLayers(); ++i)
        if (m_selection.GetLayerAt(i) >= 0 && m_selection.GetLayerAt(i) < groupSize)
            input.push_back(m_selection.GetLayerAt(i));
    if (input.empty() && currentWhenEmpty) {
        const int current = m_iterator->GetCurrentLevelIdx(AS_COVisIdx::kDrawingGroup).GetIndex();
        if (current >= 0)
            input.push_back(current);
    }
    if (input.empty())
        return false;
    std::sort(input.begin(), input.end());
    const auto row = [](int index) { return AS_COVisIdx(AS_COVisIdx::kDrawingGroup, index); };
    // The size test comes first, so the loops at the end can step past the last row and stop
    // without asking the order about it.
    const auto below = [&](int ancestor, int index) {
        return index < groupSize && order->IsAncestorOfVisible(row(ancestor), row(index));
    };
    for (size_t k = 0; k < input.size(); ++k) {
        const int entry = input[k];
        range.push_back(row(entry));
        if (topOnly) {
            // Sorting puts selected descendants directly after their ancestor, so they can be
            // skipped as one run. With row 3 below row 2 and row 6 elsewhere, {2, 3, 6} gives 2
            // and 6.
            while (k + 1 < input.size() && below(entry, input[k + 1]))
                ++k;
        } else if (order->IsCollapsedVisible(row(entry))) {
            // Fills in the rows under a collapsed entry, as far as the last selected row. A
            // filled-in row that is itself selected moves k on, so that it is not listed twice:
            // with 3 and 4 below a collapsed 2, {2, 4} gives 2, 3, 4.
            for (int d = entry + 1; d <= input.back() && below(entry, d); ++d) {
                range.push_back(row(d));
                if (std::binary_search(input.begin(), input.end(), d))
                    ++k;
            }
        }
    }
    if (topOnly)
        return true;
    // The loop above does not go beyond the last selected row, so what lies under that row is
    // added here. A lone selected row 2 that is collapsed, with 3 and 4 below it, gets both at
    // this point.
    const int last = input.back();
    if (order->IsCollapsedVisible(row(last))) {
        for (int d = last + 1; below(last, d); ++d)
            range.push_back(row(d));
    } else if (addHiddenChildren) {
        // The last row is not collapsed, yet a direct child may still be off the timeline, such as
        // a parameter group that Update hid. The flag read here is the one Update sets with
        // SetTimelineVisible.
        const int lastNode = order->GetIdxFromVisIdx(row(last));
        for (int d = last + 1; below(last, d); ++d) {
            const int node = order->GetIdxFromVisIdx(row(d));
            if (order->IsParentOf(lastNode, node) && !order->IsTimelineVisible(node))
                range.push_back(row(d));
        }
    }
    return true;
}

// The iterator takes a first and a last level, so the result covers the first unbroken run of
// rows: 2, 3, 4, 7 gives 2 to 4. The frames are those of m_iterator. The output is assigned at the
// end and keeps its value when the answer is false.
bool TL_WebQuibLayerList::GetSelectedIterator(AS_CellIterator& iterator) const
{
    AS_COVisIdxCol range;
    if (!GetSelectedLayerRange(range, true, false, false))
        return false;
    size_t end = 1;
    while (end < range.size() && range[end].GetIndex() - range[end - 1].GetIndex() <= 1)
        ++end;
    AS_CellIterator copy(*m_iterator);
    copy.SetSelection(copy.GetTopFrame(), range.front(), copy.GetBottomFrame(), range[end - 1]);
    iterator = copy;
    return true;
}

void TL_WebQuibLayerList::NextLevel()
{
    StepLevel(1);
}

void TL_WebQuibLayerList::PreviousLevel()
{
    StepLevel(-1);
}

// Works in positions, so hidden rows are stepped over. Without a shown selected row, a forward
// step takes the first row and a backward step the last; an empty list gives -1 and stops there.
// With several rows selected, target stays -1 and nothing moves. Neither end wraps round.
void TL_WebQuibLayerList::StepLevel(int step)
{
    const TL_Selection selection = GetSelection();
    const int count = GetNumberOfLayers();
    int target = -1;
    if (selection.IsEmpty())
        target = step > 0 ? (count > 0 ? 0 : -1) : count - 1;
    else if (selection.GetNumberOfLayers() == 1)
        target = selection.GetCurrentSelectedLayer() + step;
    if (target < 0 || target >= count)
        return;
    SetSelection(TL_Selection(target));
    NotifySelectionListeners();
}

// The index counts in the composition order. It also serves as an internal index, because Update
// builds rows only as long as the two numbers agree.
void TL_WebQuibLayerList::SelectTreeRow(int index)
{
    TL_Selection selection(index);
    selection.SetCurrentSelectedLayer(index);
    StoreAndAnnounce(selection);
}

// Tree moves start from the iterator's current level, not from m_selection. The id is written only
// when an order is returned.
AS_SPCompositionOrder* TL_WebQuibLayerList::GetCurrentTreeLevel(DopeSheetLevelId& id) const
{
    AS_SPCompositionOrder* order = m_iterator ? m_iterator->GetCompositionOrder() : nullptr;
    const AS_DopeSheetLevelObj* level = m_iterator ? m_iterator->GetCurrentLevelPtr() : nullptr;
    if (!order || !level)
        return nullptr;
    id = level->GetLevelId();
    return order;
}

void TL_WebQuibLayerList::SelectParent()
{
    DopeSheetLevelId id(-1);
    AS_SPCompositionOrder* order = GetCurrentTreeLevel(id);
    const int parent = order ? order->GetParentIdx(id) : -1;
    if (parent < 0)
        return;
    // Remembered by level id, since an index can change when the rows are rebuilt. SelectChild
    // uses the entry to go back down to the child the user came from.
    m_rememberedChildren[order->GetLevelId(parent)] = id;
    SelectTreeRow(parent);
}

void TL_WebQuibLayerList::SelectChild()
{
    DopeSheetLevelId id(-1);
    AS_SPCompositionOrder* order = GetCurrentTreeLevel(id);
    if (!order)
        return;
    const int self = order->GetIdxFromLevelId(id);
    const auto remembered = m_rememberedChildren.find(id);
    if (remembered != m_rememberedChildren.end()) {
        const int child = order->GetIdxFromLevelId(remembered->second);
        // The remembered level may have been removed or moved to another branch since, so it must
        // still lie below the current one. If it does not, the first child is taken.
        if (child >= 0 && child != self && order->IsAncestorOf(self, child)) {
            SelectTreeRow(child);
            return;
        }
    }
    const int child = order->GetChildIndex(id, 0, true);
    if (child >= 0)
        SelectTreeRow(child);
}

void TL_WebQuibLayerList::SelectNextChild()
{
    SelectSibling(1);
}

void TL_WebQuibLayerList::SelectPreviousChild()
{
    SelectSibling(-1);
}

// Collects the siblings by asking for child 0, 1, 2 and so on until the answer is negative, then
// moves by step from the current level's place among them. A step beyond the first or last sibling
// leaves the selection as it is.
void TL_WebQuibLayerList::SelectSibling(int step)
{
    DopeSheetLevelId id(-1);
    AS_SPCompositionOrder* order = GetCurrentTreeLevel(id);
    if (!order)
        return;
    const int self = order->GetIdxFromLevelId(id);
    const int parent = order->GetParentIdx(id);
    std::vector<int> children;
    for (int child = order->GetChildIndex(parent, 0, true); child >= 0;
         child = order->GetChildIndex(parent, int(children.size()), true))
        children.push_back(child);
    const auto found = std::find(children.begin(), children.end(), self);
    if (found == children.end())
        return;
    const int64_t next = int64_t(found - children.begin()) + step;
    if (next >= 0 && next < int64_t(children.size()))
        SelectTreeRow(children[size_t(next)]);
}

void TL_WebQuibLayerList::ExecuteMenuCommand(int, TL_BasicWindow&) { }

// Does nothing unless a mark was set. With shouldRestoreSelection, the selection is remembered by
// level, put back on the new rows and written to the iterator. Without it, the iterator's own
// selection is taken over.
void TL_WebQuibLayerList::Update(bool shouldRestoreSelection)
{
    if (!m_fullUpdate && !m_partialUpdate)
        return;
    // Cleared before the rebuild, so a mark made while it runs, for example by a notice it sends,
    // is kept for the next call.
    m_markedLevels.clear();
    m_fullUpdate = false;
    m_partialUpdate = false;
    if (!m_iterator) {
        SetInternalSelection(TL_Selection());
        return;
    }
    AS_SPCompositionOrder* order = m_iterator->GetCompositionOrder();
    CDopeSheetObj* scene = m_iterator->GetDopeSheet();

    // Rows may move, appear or go during the rebuild, so the selection is kept by level id rather
    // than by index.
    std::vector<std::pair<DopeSheetLevelId, TL_CellsSelection>> rememberedSelection;
    DopeSheetLevelId rememberedCurrent(-1);
    bool hadCurrent = false;
    const bool hadSelection = !m_selection.IsEmpty();
    if (shouldRestoreSelection) {
        for (int i = 0; i < m_selection.GetNumberOfLayers(); ++i)
            rememberedSelection.emplace_back(
                GetInternalLayerLevelId(m_selection.GetLayerAt(i)), m_selection.GetCellsAt(i));
        if (m_selection.GetCurrentSelectedLayer() >= 0) {
            rememberedCurrent = GetInternalLayerLevelId(m_selection.GetCurrentSelectedLayer());
            hadCurrent = true;
        }
        if (scene)
            scene->InvalidateFrameRange();
    }

    PR_UserColorSettings* colours = m_set ? m_set->GetTimelineSettings() : nullptr;
    if (colours)
        TL_Track::SetDefaultBackgroundColor(wqlPackColour(colours->GetTimelineDefaultBackgroundColor()));

    // The old rows by level id, ready for reuse; m_layers and m_levelIds must match in length and
    // order here. A row that is taken leaves the map, so what remains after the loop belongs to
    // levels that no longer get a row.
    std::unordered_map<int32_t, TL_Layer*> previous;
    previous.reserve(m_layers.size());
    for (size_t i = 0; i < m_layers.size(); ++i)
        previous.emplace(int32_t(m_levelIds[i]), m_layers[i]);

    std::vector<TL_Layer*> layers;
    std::vector<DopeSheetLevelId> ids;
    m_visibleLayers.clear();
    bool hiding = false;
    int hidingDepth = 1;
    bool includeGroups = true;
    const int size = order ? std::min(order->GetSize(), kMaxNumberOfLayers) : 0;
    for (int j = 0; j < size; ++j) {
        // Only the leading run of group 2 gets rows: the counter of rows
        // built equals j until the first level that is not there.
        const int counter = int(layers.size());
        if (order->GetIdxFromVisIdx(AS_COVisIdx::kDrawingGroup, counter) != j)
            break;
        AS_DopeSheetLevelObj* level = order->GetLevelPtr(j);
        if (!level)
            break;
        const int depth = order->GetLevelDepth(j);
        const bool hasChildren = j + 1 < order->GetSize() && order->GetLevelDepth(j + 1) > depth;
        // Searches the subtree for an element level exactly one step deeper. Deeper descendants
        // are passed over, and the scan ends at the first match or at the first level that is no
        // deeper than this one.
        bool hasElementChildren = false;
        for (int k = j + 1; k < order->GetSize() && order->GetLevelDepth(k) > depth && !hasElementChildren; ++k)
            hasElementChildren
                = order->GetLevelDepth(k) == depth + 1 && dynamic_cast<AS_BaseLevelElement*>(order->GetLevelPtr(k));

        TL_Layer* existing = nullptr;
        const auto found = previous.find(int32_t(level->GetLevelId()));
        if (found != previous.end()) {
            existing = found->second;
            previous.erase(found);
        }
        TL_Layer* layer = BuildLayer(level, j, *order, existing, hasChildren);
        // BuildLayer returns either the old row or a new one and does not free the old one itself.
        if (existing && existing != layer)
            delete existing;
        layer->SetHasChildsAndCollapsed(hasChildren, order->IsCollapsed(j), hasElementChildren, true);
        // Applies to the parameter groups that follow, until the next effect row sets it anew.
        // BuildLayer has already copied the value from the composition order into the row.
        if (auto* effect = dynamic_cast<TL_EffectLayer*>(layer))
            includeGroups = effect->IncludeChildGroups();

        // hidingDepth is the depth of the row whose subtree is being hidden. With depths 0, 1, 2,
        // 0 and only the first row collapsed, rows 1 and 2 are hidden and row 3 ends the hiding,
        // which leaves m_visibleLayers at {0, 3}. A collapsed row inside a hidden subtree takes
        // the first branch, so it does not change hidingDepth.
        bool shown = true;
        if (hiding && depth > hidingDepth) {
            shown = false;
        } else if (dynamic_cast<AS_ParamGroupLevel*>(level) && !includeGroups) {
            shown = false;
            hiding = true;
            hidingDepth = depth;
        } else {
            m_visibleLayers.push_back(counter);
            hiding = order->IsCollapsed(j);
            hidingDepth = depth;
        }
        order->SetTimelineVisible(j, shown);
        layers.push_back(layer);
        ids.push_back(level->GetLevelId());
    }
    for (auto& [id, layer] : previous)
        delete layer;
    // Until this swap m_layers still holds the old pointers, some of which may be freed above, so
    // nothing called during the loop may reach the rows through it.
    m_layers.swap(layers);
    m_levelIds.swap(ids);

    if (!shouldRestoreSelection) {
        ReflectCellIteratorSelection();
        return;
    }
    // An empty selection is restored on both sides: whatever the iterator had selected is dropped
    // too.
    if (!hadSelection) {
        SetInternalSelection(TL_Selection());
        m_iterator->SetEmptySelection();
        return;
    }
    TL_Selection selection;
    // When the current row's level is gone, the whole selection is dropped and the iterator gets
    // an empty one. Otherwise the remembered rows come back wherever their levels now stand, and
    // those whose level has no row are left out.
    const int current = hadCurrent ? FindInternalLayerIndexFromLevelId(rememberedCurrent) : -1;
    if (current >= 0) {
        selection.SetCurrentSelectedLayer(current);
        for (const auto& entry : rememberedSelection) {
            const int index = FindInternalLayerIndexFromLevelId(entry.first);
            if (index >= 0)
                selection.AddLayer(index, entry.second.IsCell() ? entry.second : TL_CellsSelection());
        }
    }
    SetInternalSelection(selection);
    SetSelectionOnIterator(m_selection, *m_iterator, false, true, false);
    // Sends the cell notice alone. NotifySelectionListeners is not called, so a rebuild is not
    // announced as a new selection.
    m_notifying = true;
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kCurrentCellMoved;
    data.m_value = -1;
    AS_GlobalCellIteratorObservable().UpdateAllObserver(this, data);
    m_notifying = false;
}

// Brings the existing row up to date if its type still suits the level, or makes a new one. The
// caller owns the result and has to free the existing row when a different one comes back. The
// track is filled at the end for reused and new rows alike.
TL_Layer* TL_WebQuibLayerList::BuildLayer(
    AS_DopeSheetLevelObj* level, int position, const AS_CompositionOrder& order, TL_Layer* existing, bool hasChildren)
{
    const UT_String name = level->GetDecoratedLevelName();
    const int depth = order.GetLevelDepth(position);
    const bool collapsed = order.IsCollapsed(position);
    const bool visible = order.IsSceneVisible(position);
    const bool excluded = !order.IsConsidered(position);
    // A negative range counts as 0 and a long one is cut at kMaxNumberOfFrames, which also bounds
    // the loops over frames below. An empty level starts at 0 without being asked for its first
    // frame.
    const int length = std::clamp(level->Range(), 0, kMaxNumberOfFrames);
    const int start = length != 0 ? level->FirstFrame() : 0;
    const UT_String annotation = level->GetAnnotation();
    PR_UserColorSettings* colours = m_set ? m_set->GetTimelineSettings() : nullptr;
    // Without settings the bar is grey: C0, or 192, for each of red, green and blue in the layout
    // of wqlPackColour.
    const uint32_t bar = colours ? wqlPackColour(colours->GetSettingForLevelObj(*level)) : 0x00C0C0C0;
    const bool hasBackground = colours && colours->HasBackgroundColorForLevelObj(*level);
    const uint32_t background = hasBackground ? wqlPackColour(colours->GetBackgroundColorForLevelObj(*level)) : 0;

    auto* drawing = dynamic_cast<AS_DrawingLevelObj*>(level);
    auto* peg = dynamic_cast<AS_PegLevelObj*>(level);
    auto* camera = dynamic_cast<AS_CameraLevelObj*>(level);
    auto* sound = dynamic_cast<AS_SoundLevel*>(level);
    auto* media = dynamic_cast<AS_MediaLinkLevelObj*>(level);
    auto* effect = dynamic_cast<AS_EffectLevel*>(level);
    auto* group = dynamic_cast<AS_ParamGroupLevel*>(level);
    CDopeSheetObj* scene = m_iterator ? m_iterator->GetDopeSheet() : nullptr;
    const bool currentCamera = camera && scene && scene->GetCurrentCamera() == camera;

    // A row whose level changed kind is made anew.
    const bool sameKind = existing
        && ((drawing && dynamic_cast<TL_ElementLayer*>(existing)) || (peg && dynamic_cast<TL_PegLayer*>(existing))
            || (camera && dynamic_cast<TL_CameraLayer*>(existing)) || (sound && dynamic_cast<TL_SoundLayer*>(existing))
            || (media && dynamic_cast<TL_MediaLayer*>(existing)) || (effect && dynamic_cast<TL_EffectLayer*>(existing))
            || (group && dynamic_cast<TL_EffectPrmLayer*>(existing)));
    TL_Layer* layer = sameKind ? existing : nullptr;
    if (layer) {
        layer->SetName(name);
        layer->SetDepth(depth);
        layer->SetVisibility(visible);
        // The third value is a placeholder for a reused row; Update knows about element children
        // and sets it right after this method returns.
        layer->SetHasChildsAndCollapsed(hasChildren, collapsed, false, true);
        layer->SetAnnotation(annotation);
        layer->SetExcluded(excluded);
        TL_Track& track = layer->GetTrack();
        track.SetStartFrame(start, true);
        track.SetNumberOfFrames(length, true);
        track.SetBarColor(bar);
        if (hasBackground)
            track.SetBackgroundColor(background);
        else
            track.ResetBackgroundColor();
        // The same three kinds receive the lock through their constructors when the row is new.
        if (drawing || media || peg)
            layer->SetLock(level->IsScenePlanningLocked());
    } else if (drawing) {
        layer = new TL_ElementLayer(nullptr, drawing, name, depth, visible, hasChildren, collapsed, true, start, length,
            0, bar, hasBackground, background, excluded, !dynamic_cast<AS_VectorGraphicLevelObj*>(drawing),
            level->IsScenePlanningLocked(), annotation);
    } else if (peg) {
        layer = new TL_PegLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, start, length, 0, bar,
            hasBackground, background, annotation, excluded, level->IsScenePlanningLocked(), peg->GetPegDuration(),
            this);
    } else if (camera) {
        layer = new TL_CameraLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, start, length, 0, bar,
            hasBackground, background, annotation, currentCamera, excluded, this);
    } else if (sound) {
        layer = new TL_SoundLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, start, length, 0, bar,
            hasBackground, background, annotation, excluded, sound, this);
    } else if (media) {
        layer = new TL_MediaLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, start, length, 0, bar,
            hasBackground, background, annotation, excluded, level->IsScenePlanningLocked());
    } else if (effect) {
        layer = new TL_EffectLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, start, length, 0, bar,
            hasBackground, background, annotation, excluded, this, effect->GetFunctionDuration(),
            effect->HasParameters(), effect->IsEffectDynamic());
    } else {
        // Parameter groups arrive here, and so does a level that matched none of the casts. For
        // such a level sameKind cannot be true, so its row is made anew on each rebuild.
        const bool nextIsGroup = position + 1 < order.GetSize()
            && dynamic_cast<AS_ParamGroupLevel*>(order.GetLevelPtr(position + 1)) != nullptr;
        layer = new TL_EffectPrmLayer(nullptr, name, depth, visible, hasChildren, collapsed, true, start, length, 0,
            bar, hasBackground, background, annotation, excluded, nextIsGroup, this);
    }

    TL_Track& track = layer->GetTrack();
    if (drawing || media) {
        // Sets the track's start and length a second time, because the bar of a drawing or media
        // level can reach beyond its exposure to take in its peg.
        FillDrawingTrack(track, level, start, length, order, drawing != nullptr);
        // FillDrawingTrack adds boxes for drawings alone, so a media level gets a single box over
        // its whole exposure.
        if (media && length > 0)
            track.AddBackgroundBox(start, length);
    } else if (peg) {
        auto* pegLayer = static_cast<TL_PegLayer*>(layer);
        pegLayer->SetPegDuration(peg->GetPegDuration());
        TL_FrameTypeCursor3D motion(peg->GetPegMotionPath(), 0);
        TL_FrameTypeCursor2D rotation(peg->GetPegRotationAngle(), 0);
        TL_FrameTypeCursor2D skew(peg->GetPegSkewingAngle(), 0);
        TL_FrameTypeCursor2D scaleEW(peg->GetPegScaleEW(), 0);
        TL_FrameTypeCursor2D scaleNS(peg->GetPegScaleNS(), 0);
        TL_FrameTypeChildPegCursor children(const_cast<AS_CompositionOrder*>(&order), level);
        // Each cursor hands out its symbols in sequence, so all six must be read exactly once per
        // turn to stay in line with p. Rotation and skew are merged into one value, as are the two
        // scales, with the larger symbol winning.
        for (int p = 0; p < length; ++p) {
            const int m = motion.NextSymbol();
            const int rs = std::max<int>(rotation.NextSymbol(), skew.NextSymbol());
            const int sc = std::max<int>(scaleEW.NextSymbol(), scaleNS.NextSymbol());
            track.SetFrameSymbol(p, TL_PegLayer::GetKeyFrameSymbol(m, rs, sc, children.NextSymbol()));
        }
    } else if (camera) {
        layer->SetSpecialFlag(currentCamera);
    } else if (effect) {
        auto* effectLayer = static_cast<TL_EffectLayer*>(layer);
        effectLayer->SetEffectDuration(effect->GetFunctionDuration());
        // IsKeyFrame is asked with a frame of the scene, while SetFrameSymbol takes a place in the
        // track: with start 10, a key at frame 12 is set at 2.
        for (int i = 0; i < length; ++i)
            if (effect->IsKeyFrame(start + i))
                track.SetFrameSymbol(i, TL_EffectLayer::GetKeyFrameSymbol());
        // Update reads this back as soon as the row is built, to decide whether the parameter
        // groups after it are shown.
        effectLayer->SetIncludeChildGroups(order.IncludeChildGroups(position));
    }
    return layer;
}

// Fills the track in two passes: exposure symbols and boxes for runs of the same drawing, then key
// symbols from the peg. Boxes are given in scene frames but symbols as places counted from
// barStart, so the two must not be mixed. Media levels come without exposure runs and skip the
// first pass.
void TL_WebQuibLayerList::FillDrawingTrack(TL_Track& track, AS_DopeSheetLevelObj* level, int exposureStart,
    int exposureLength, const AS_CompositionOrder& order, bool withExposureRuns)
{
    AS_PegLevelBase* peg = level->AsPegLevel();
    const int pegStart = peg ? peg->GetStartFrame() : 0;
    const int pegDuration = peg ? std::clamp(peg->GetPegDuration(), 0, kMaxNumberOfFrames) : 0;
    int barStart = 0;
    int barLength = 0;
    // The bar covers both ranges and any gap between them. Exposure 5 to 14 with a peg from 0
    // lasting 8 frames gives start 0 and length 15. barStart lies at or before the start of
    // whichever ranges are present, so the places computed from it below are not negative.
    if (pegDuration > 0 && exposureLength > 0) {
        barStart = std::min(exposureStart, pegStart);
        barLength = std::max(exposureStart + exposureLength, pegStart + pegDuration) - barStart;
    } else if (pegDuration > 0) {
        barStart = pegStart;
        barLength = pegDuration;
    } else if (exposureLength > 0) {
        barStart = exposureStart;
        barLength = exposureLength;
    }
    track.SetStartFrame(barStart, false);
    track.SetNumberOfFrames(barLength, false);
    track.SetExposureStartFrame(exposureStart);
    track.SetExposureNumberOfFrames(exposureLength);

    auto* drawing = withExposureRuns ? dynamic_cast<AS_DrawingLevelObj*>(level) : nullptr;
    if (drawing) {
        int runStart = 0;
        int runLength = 0;
        DopeSheetDrawingId runDrawing = -1;
        // Ends the open run with a box over its frames and symbol 3 on its last one. A runLength
        // of 0 means that no run is open, so a call before the first drawing or after an empty
        // cell does nothing.
        auto closeRun = [&] {
            if (runLength == 0)
                return;
            track.AddBackgroundBox(runStart, runLength);
            track.SetExposureSymbol(runStart + runLength - 1 - barStart, TL_ElementLayer::GetExposureSymbol(3));
            runLength = 0;
        };
        // Ids 7, 7, 7, -1, 9 from frame 0, with barStart 0, set symbols 2, 1, 1, 0, 2. At the -1,
        // closeRun adds a box of 3 frames from 0 and sets 3 at place 2. After the loop it adds a
        // box of 1 frame from 4 and sets 3 there.
        for (int i = 0; i < exposureLength; ++i) {
            const int frame = exposureStart + i;
            const int position = frame - barStart;
            // A negative frame counts as an empty cell; cast to unsigned, it would turn into a
            // huge frame number.
            const DopeSheetDrawingId id = frame >= 0 ? drawing->GetCellDrawingId(unsigned(frame)) : -1;
            if (id == -1) {
                closeRun();
                track.SetExposureSymbol(position, TL_ElementLayer::GetExposureSymbol(0));
            } else if (runLength > 0 && id == runDrawing) {
                track.SetExposureSymbol(position, TL_ElementLayer::GetExposureSymbol(1));
                ++runLength;
            } else {
                // The old run has to be closed before runStart and runLength are overwritten, or
                // its box would be lost.
                closeRun();
                track.SetExposureSymbol(position, TL_ElementLayer::GetExposureSymbol(2));
                runStart = frame;
                runLength = 1;
                runDrawing = id;
            }
        }
        // A run that lasts to the end of the exposure meets no change of drawing inside the loop,
        // so it is closed here.
        closeRun();
    }

    // A positive pegDuration also shows that peg is not null, as it stays 0 without one.
    if (pegDuration > 0) {
        TL_FrameTypeCursor3D motion(peg->GetPegMotionPath(), 0);
        TL_FrameTypeCursor2D rotation(peg->GetPegRotationAngle(), 0);
        TL_FrameTypeCursor2D skew(peg->GetPegSkewingAngle(), 0);
        TL_FrameTypeCursor2D scaleEW(peg->GetPegScaleEW(), 0);
        TL_FrameTypeCursor2D scaleNS(peg->GetPegScaleNS(), 0);
        TL_FrameTypeChildPegCursor children(const_cast<AS_CompositionOrder*>(&order), level);
        // The first symbol read is placed where the peg starts within the bar: a bar from 5 with a
        // peg from 8 begins at p 3. The loop goes on to the end of the bar, which may lie past the
        // end of the peg.
        for (int p = std::max(pegStart - barStart, 0); p < barLength; ++p) {
            const int m = motion.NextSymbol();
            const int rs = std::max<int>(rotation.NextSymbol(), skew.NextSymbol());
            const int sc = std::max<int>(scaleEW.NextSymbol(), scaleNS.NextSymbol());
            track.SetFrameSymbol(p, TL_PegLayer::GetKeyFrameSymbol(m, rs, sc, children.NextSymbol()));
        }
    }
}

// Notices.

void TL_WebQuibLayerList::OnUpdateDopeSheet(const AS_DopeSheetUpdateData& data)
{
    using D = AS_DopeSheetUpdateData;
    // These notices mark rows, and the rebuild waits for Update. ForgetChildren goes with changes
    // after which levels may be gone or have another parent, since the children remembered by
    // SelectParent may then be out of date.
    switch (data.m_category) {
    case D::kSceneCategory:
        MarkForUpdate(true);
        if (data.m_kind == D::kCurrentSceneChanged)
            ForgetChildren();
        break;
    case D::kLevelCategory:
        if (data.m_kind == D::kLevelRemoved) {
            MarkForUpdate(true);
            ForgetChildren();
        } else if (data.m_level) {
            MarkForUpdate(data.m_level->GetLevelId());
        } else {
            for (const DopeSheetLevelId id : data.m_levelIds)
                MarkForUpdate(id);
        }
        break;
    case D::kDrawingCategory:
        if (data.m_level)
            MarkForUpdate(data.m_level->GetLevelId());
        else
            MarkForUpdate(true);
        if (data.m_kind == D::kDrawingAboutToBeRemoved)
            ForgetChildren();
        break;
    case D::kTimingCategory:
        // Marks the rows whose level is selected in the notice's own iterator; if none is, nothing
        // is marked. MarkForUpdate adds to m_markedLevels and leaves m_levelIds alone, so the loop
        // stays valid.
        for (const DopeSheetLevelId id : m_levelIds)
            if (data.m_iterator.IsLevelSelected(id))
                MarkForUpdate(id);
        break;
    case D::kCompositionOrderCategory:
        MarkForUpdate(true);
        if (data.m_kind == D::kCompositionOrderChanged)
            ForgetChildren();
        break;
    case D::kScenePlanningCategory:
        if (data.m_level)
            MarkForUpdate(data.m_level->GetLevelId());
        else
            MarkForUpdate(true);
        break;
    default:
        // A category not handled above could concern any row, so the whole list is marked.
        MarkForUpdate(true);
        break;
    }
}

// Changes of other categories are ignored here. The listeners are told at once, while the rows
// stay the old ones until Update runs.
void TL_WebQuibLayerList::OnUpdateDopeSheetObj(const AS_DopeSheetUpdateData& data)
{
    if (data.m_category != AS_DopeSheetUpdateData::kCompositionOrderCategory)
        return;
    MarkForUpdate(true);
    NotifyListeners(0);
}

void TL_WebQuibLayerList::OnUpdateCellIterator(const AS_CellIteratorObserverData& data)
{
    if (data.m_kind == AS_CellIteratorObserverData::kSelectionChanged) {
        // Selected spline or frame points do not stand for rows, so they empty m_selection, as
        // does a missing iterator or current level. Other selections are read back from the
        // iterator.
        const uint32_t pointBits = AS_CellIterator::kSplinePointSelection | AS_CellIterator::kFramePointSelection;
        if (!m_iterator || !m_iterator->GetCurrentLevelPtr() || (m_iterator->GetSelectionType() & pointBits) != 0)
            m_selection = TL_Selection();
        else
            ReflectCellIteratorSelection();
    } else if (data.m_kind == AS_CellIteratorObserverData::kCurrentCellMoved) {
        MarkForUpdate(true);
    }
    // A moved cell marks the list above and playback does not even do that, so neither is passed
    // on to the listeners. Other kinds are, and for a selection change m_selection is already up
    // to date by then.
    if (data.m_kind != AS_CellIteratorObserverData::kCurrentCellMoved
        && data.m_kind != AS_CellIteratorObserverData::kPlaybackAdvanced)
        NotifyListeners(0);
}

void TL_WebQuibLayerList::OnSceneModeSwitch()
{
    // TODO(Timeline): recompute the sound waveforms when they are shown.
}

// Records the numbers in m_hidden and does no more: no row is marked or repainted here, and no
// listener is told.
void TL_WebQuibLayerList::ShowHideLayers(const std::vector<int>& layers, bool show)
{
    for (const int layer : layers) {
        if (show)
            m_hidden.erase(layer);
        else
            m_hidden.insert(layer);
    }
}

// Not built yet.

void TL_WebQuibLayerList::CenterOnSelectedLevel() { }

void TL_WebQuibLayerList::MoveSelectionOnLayer(int, bool, bool) { }

bool TL_WebQuibLayerList::TestMoveSelectionOnLayer(int, bool, bool) const
{
    return false;
}

void TL_WebQuibLayerList::DragSelectionBars(int, int, PL_Keyboard::Flags) { }

void TL_WebQuibLayerList::DropSelectionBars(int, int, PL_Keyboard::Flags) { }

bool TL_WebQuibLayerList::CanDragSelectionBars(PL_Keyboard::Flags) const
{
    return false;
}

void TL_WebQuibLayerList::DragStretchSelectionFromEnd(int, PL_Keyboard::Flags) { }

void TL_WebQuibLayerList::DragStretchSelectionFromStart(int, PL_Keyboard::Flags) { }

void TL_WebQuibLayerList::DropStretchSelectionFromEnd(int, PL_Keyboard::Flags) { }

void TL_WebQuibLayerList::DropStretchSelectionFromStart(int, PL_Keyboard::Flags) { }

void TL_WebQuibLayerList::DragHandle(int, PL_Keyboard::Flags) { }

void TL_WebQuibLayerList::DropHandle(int, PL_Keyboard::Flags) { }

bool TL_WebQuibLayerList::CanStretchSelectionFromStart() const
{
    return false;
}

bool TL_WebQuibLayerList::CanStretchSelectionFromEnd() const
{
    return false;
}

void TL_WebQuibLayerList::DetachSelection() { }

void TL_WebQuibLayerList::DeleteSelection() { }

bool TL_WebQuibLayerList::IsSelectionCanBeDeleted() const
{
    return false;
}

void TL_WebQuibLayerList::CollapseLayer(int) { }

void TL_WebQuibLayerList::ExpandLayer(int) { }

void TL_WebQuibLayerList::ShowChildElements(int, bool) { }

void TL_WebQuibLayerList::RenameSelection() { }

void TL_WebQuibLayerList::DeleteSelectionContent(bool) { }

void TL_WebQuibLayerList::ShowAll(bool) { }

bool TL_WebQuibLayerList::TestHidedLayer() const
{
    return false;
}

bool TL_WebQuibLayerList::IsSelectionComplete() const
{
    return false;
}

int TL_WebQuibLayerList::GetEffectiveStartFrame() const
{
    return 0;
}

// Zero frames, together with the start of 0 above, describe an empty range.
int TL_WebQuibLayerList::GetEffectiveNumberOfFrames(bool) const
{
    return 0;
}

int TL_WebQuibLayerList::GetSelectionStartFrame() const
{
    return 0;
}

int TL_WebQuibLayerList::GetSelectionNumberOfFrames() const
{
    return 0;
}

void TL_WebQuibLayerList::UpdateLayerShowState(int) { }

// Callers have to expect null, which means that there is no object to drag.
TL_DragObject* TL_WebQuibLayerList::CreateSelectionDragObject(bool, bool)
{
    return nullptr;
}

bool TL_WebQuibLayerList::TestExternalMoveOnLayer(
    TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, bool, bool) const
{
    return false;
}

bool TL_WebQuibLayerList::TestExternalMoveOnTrack(
    TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, bool) const
{
    return false;
}

void TL_WebQuibLayerList::ExternalMoveOnLayer(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, bool, bool) { }

void TL_WebQuibLayerList::ExternalMoveOnTrack(TL_DragObject&, DD_DropMode&, int, PL_Keyboard::Flags, int, int, bool) { }

void TL_WebQuibLayerList::ClearExternalMoveOnLayer() { }

int TL_WebQuibLayerList::GetDragObjectNumberOfLayers(TL_DragObject&) const
{
    return 0;
}

int TL_WebQuibLayerList::GetDragObjectNumberOfFrames(TL_DragObject&) const
{
    return 0;
}

void TL_WebQuibLayerList::FillMenuForLayerSelection(TL_Menu&) { }

void TL_WebQuibLayerList::FillMenuForTrackSelection(TL_Menu&) { }

void TL_WebQuibLayerList::FillTracksViewMenu(TL_Menu&) { }

void TL_WebQuibLayerList::AddPegElement() { }

void TL_WebQuibLayerList::AddPegReparent() { }

void TL_WebQuibLayerList::AddElement() { }

int TL_WebQuibLayerList::GetNumberOfScenes() const
{
    return 0;
}

UT_String TL_WebQuibLayerList::GetSceneName(int) const
{
    return UT_String();
}

// Goes with the count of 0 from GetNumberOfScenes, under which no index is valid.
int TL_WebQuibLayerList::GetCurrentScene() const
{
    return -1;
}

void TL_WebQuibLayerList::SetCurrentScene(int) { }
