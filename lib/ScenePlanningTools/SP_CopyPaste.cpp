/*
 * Collects the levels to act on from the global cell iterator and moves them to and from the
 * clipboard. Copy and Cut both start from GetLayers, which gathers the current and selected levels
 * through GetSubLayers and sorts them, and both act on the current frame alone. Copy stores the
 * levels directly, while Cut runs an undoable command on its own iterator. Paste builds a drop
 * mode, lets the paste work on the global iterator, then puts the old selection back and tells the
 * observers.
 */
#include "SP_CopyPaste.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DB_MemFile.h"
#include "DC_ClipBoardInfo.h"
#include "DC_CopyCommand.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"
#include "TL_PasteSpecialDlgIntr.h"
#include "UT_LoadString.h"
#include "UT_UndoRedoManager.h"

#include <algorithm>
#include <memory>

namespace {

// What the dialog shows the first time, and what Paste Special Again uses
// until a dialog was accepted.
DD_DropMode FirstSpecialMode()
{
    DD_DropMode mode = DD_DropMode::GetSPDefault();
    mode.m_velocity = false;
    mode.m_autoExtendExposure = true;
    return mode;
}

void AddOnce(AS_COVisIdxCol& levels, const AS_COVisIdx& position)
{
    // A linear search keeps the list free of duplicates, which arise when a peg and a drawing
    // under it are both selected: the drawing is found twice.
    if (std::find(levels.begin(), levels.end(), position) == levels.end())
        levels.push_back(position);
}

bool CopyableLevel(const AS_DopeSheetLevelObj* level)
{
    if (!level)
        return false;
    // The kind is a bit mask, so one shared bit with the three accepted kinds is enough.
    const uint32_t kind = AS_CellIterator::convertLevelPtrToSelectionType(level);
    return (kind
               & (AS_CellIterator::kDrawingSelection | AS_CellIterator::kPegSelection
                   | AS_CellIterator::kMediaLinkSelection))
        != 0;
}

} // namespace

SP_CopyPaste::SP_CopyPaste(CAnimationSetObj* set)
    : m_animationSet(set)
    , m_mode(FirstSpecialMode())
{ }

bool SP_CopyPaste::CanCopy() const
{
    return CopyableLevel(AS_GlobalCellIteratorObservable().GetCurrentLevelPtr());
}

bool SP_CopyPaste::CanCut() const
{
    return CanCopy();
}

bool SP_CopyPaste::CanPaste() const
{
    return DC_ClipBoardInfo::IsClipboardDataAvailable();
}

void SP_CopyPaste::GetSubLayers(const AS_SPCompositionOrder* order, const AS_COVisIdx& position, AS_COVisIdxCol& levels)
{
    if (!order || !order->checkVisibilityIndex(position, true))
        return;
    // The level itself goes in first, whatever its kind; the element test below applies to its
    // children.
    AddOnce(levels, position);
    const int p = order->GetIdxFromVisIdx(position);
    const int group = position.GetGroup();
    // Relies on descendants following their ancestor in visible order, so the first level that is
    // not one ends the search. With a peg at 3, its drawing at 4, a second peg under it at 5 with
    // a drawing at 6, and an unrelated level at 7, positions 3 and 4 are added and 7 stops the
    // loop.
    for (int j = position.GetIndex() + 1; j < order->GetVisibleSize(group); ++j) {
        const int i = order->GetIdxFromVisIdx(group, j);
        if (i < 0 || !order->IsAncestorOf(p, i))
            break;
        const AS_DopeSheetLevelObj* level = order->GetLevelPtr(i);
        // Only the elements hanging directly under the level: those of the
        // pegs below it stay where they are.
        if (order->GetParentIdx(i) == p && level && level->AsLevelElement())
            AddOnce(levels, AS_COVisIdx(group, j));
    }
}

bool SP_CopyPaste::GetLayers(AS_COVisIdxCol& levels) const
{
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const AS_SPCompositionOrder* order = global.GetCompositionOrder();
    if (!order || !global.GetCurrentLevelPtr())
        return false;
    GetSubLayers(order, global.GetCurrentLevelIdx(AS_COVisIdx::kAllGroup), levels);
    if (levels.empty())
        return false;
    // The current level sets the group, and the selected levels are looked up in that same group
    // so that their indices can be compared.
    const AS_COVisIdx::eVisGroup group = levels.front().GetGroup();
    // Walks a copy, because stepping through the levels would move the global iterator.
    AS_CellIterator walk(global);
    for (bool more = walk.FirstLevel(); more; more = walk.NextLevel())
        GetSubLayers(order, walk.GetCurrentLevelIdx(group), levels);
    // The levels were added in walking order. Cut depends on the sort, as it takes the front one
    // as its current position.
    std::sort(levels.begin(), levels.end(), [](const AS_COVisIdx& a, const AS_COVisIdx& b) {
        return a.GetGroup() != b.GetGroup() ? a.GetGroup() < b.GetGroup() : a.GetIndex() < b.GetIndex();
    });
    return true;
}

void SP_CopyPaste::Copy()
{
    AS_COVisIdxCol levels;
    if (!m_animationSet || !GetLayers(levels))
        return;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    const CDopeSheetObj* scene = global.GetDopeSheet();
    const AS_SPCompositionOrder* order = global.GetCompositionOrder();
    if (!scene || !order)
        return;
    const int frame = global.GetCurrentFrame();
    // First and last frame are the same, so one column is stored. The pointer owns the file and
    // frees it after the clipboard call; a null file leaves the clipboard as it was.
    const std::unique_ptr<DB_MemFile> file(DD_DragUtil::StoreSelection(
        *scene, *order, levels, frame, frame, DD_DragMode(), DD_DropMode::GetClipBoardDefault()));
    if (file)
        DC_ClipBoardInfo::SetClipboardData(*file);
}

void SP_CopyPaste::Cut()
{
    AS_COVisIdxCol levels;
    if (!m_animationSet || !GetLayers(levels))
        return;
    const AS_CellIterator& global = AS_GlobalCellIteratorObservable();
    CDopeSheetObj* scene = m_animationSet->GetCurrentDopeSheet();
    UT_UndoRedoManager* undo = m_animationSet->GetUndoRedoManager();
    if (!scene || !undo)
        return;
    const int frame = global.GetCurrentFrame();
    // The command gets its own iterator set to the gathered levels, so the children of a peg are
    // cut too without changing the global selection here.
    AS_CellIterator cells(global);
    cells.SetSelection(levels, frame, frame);
    // GetLayers returned true, so the list has a front element.
    cells.SetCurrentPos(frame, levels.front());
    DC_CutCommand cut(m_animationSet, true, cells, DD_DropMode::GetClipBoardDefault(), scene->GetId());
    undo->ExecuteCommand(&cut, UT_LoadString(UT_String("IDS_EDIT_CUT"), "DS_Strings"));
}

void SP_CopyPaste::Paste(bool special, TL_PasteSpecialDlgIntr* dialog, bool drawings)
{
    if (!m_animationSet)
        return;
    DD_DropMode mode;
    if (special) {
        if (dialog) {
            dialog->SetDropMode(m_mode);
            if (dialog->Exec() == 0)
                return;
            // TODO(Timeline): the timeline's dialog has no choices of its own
            // yet and gives back the mode it was shown.
            m_mode = dialog->GetDropMode();
            // Reached only after an accepted dialog, since a cancel returns before the mode is
            // replaced.
            m_remembered = true;
        }
        // Paste Special Again before any dialog was accepted pastes with the
        // mode the dialog would show first.
        mode = m_mode;
    }
    // These two settings are forced after the dialog and on the local copy, so they override what
    // it gave back and do not change the remembered mode.
    mode.m_writeKind = DD_DropMode::kOverwriteCells;
    mode.m_drawingMode = drawings ? 0 : DD_DropMode::kNewDrawings;
    AS_CellIteratorObservable& global = AS_GlobalCellIteratorObservable();
    // The paste works on the global iterator itself, so its selection is saved first and restored
    // before the observers are told.
    const AS_CellIterator saved(global);
    unsigned height = 0;
    unsigned width = 0;
    DC_ClipBoardInfo::PasteFromClipboard(m_animationSet, global, mode, true, height, width);
    global.CopySelection(saved);
    AS_CellIteratorObserverData data;
    data.m_kind = AS_CellIteratorObserverData::kSelectionChanged;
    data.m_value = -1;
    global.UpdateAllObserver(nullptr, data);
}
