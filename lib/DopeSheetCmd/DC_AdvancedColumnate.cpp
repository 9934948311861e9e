/*
 * Fills a run of frames on one named level by stepping through a list of media names from a start
 * to an end, then starting over or, with pingPong, turning back. The reverse must be built before
 * the first write, because it depends on how many cells the level holds and on what they contain.
 * One notice for the whole run follows the last write. The helpers choose the reverse by where the
 * run lies relative to the level's end.
 */
#include "DC_AdvancedColumnate.h"

#include "AS_CellIterator.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_NamedCellLevelInterface.h"
#include "CAnimationSetObj.h"
#include "DC_AddCellsCommand.h"
#include "DC_CellLevels.h"
#include "DC_RemoveCellsCommand.h"
#include "DD_DragMode.h"
#include "GUT_CommandContext.h"
#include "UT_ComplexCommand.h"

#include <algorithm>
#include <climits>

namespace {

// How many cells the level's record holds; past them for a level that does
// not keep cells.
int HeldCells(AS_NamedCellLevelInterface* level, int past)
{
    auto* drawings = dynamic_cast<AS_DrawingLevelObj*>(level);
    // Each caller picks `past` so that a level without a cell record counts as reaching beyond the
    // run, which leaves no tail to remove.
    return drawings ? int(std::min<size_t>(drawings->GetCells().size(), size_t(INT_MAX))) : past;
}

// The removal of cells that are cells only: the level's peg keeps its keys.
DC_RemoveCellsCommand* RemoveCellsOnly(
    CAnimationSetObj* set, const AS_CellIterator& cells, int first, int last, const AS_DopeSheetId& scene)
{
    DD_DropMode removal = DC_Mode(DD_DropMode::kInsertCells, DD_DropMode::kRemoveCells);
    removal.m_velocity = removal.m_motion = removal.m_scaling = false;
    removal.m_rotation = removal.m_skew = removal.m_pivotPath = false;
    return new DC_RemoveCellsCommand(set, true, DC_SelectFrames(cells, first, last), removal, scene, -1);
}

// The reverse of inserting `frames` cells at `origin`: they go, and so do
// the empty cells that led up to them past the level's end.
UT_Command* InsertReverse(CAnimationSetObj* set, const AS_CellIterator& cells, AS_NamedCellLevelInterface* level,
    int origin, const AS_DopeSheetId& scene)
{
    auto* inserted = new DC_RemoveCellsCommand(
        set, true, cells, DC_Mode(DD_DropMode::kInsertCells, DD_DropMode::kRemoveCells), scene, -1);
    const int held = HeldCells(level, origin);
    // With 5 held cells and an insertion at frame 8, frames 5 to 7 become part of the record too
    // and have to go as well. Were they removed first, the inserted cells would slide down to
    // frame 5 and the second removal would miss them.
    if (origin <= held)
        return inserted;
    auto* both = new UT_ComplexCommand;
    // Children run last to first: the inserted cells go first.
    both->AddCommand(RemoveCellsOnly(set, cells, held, origin - 1, scene));
    both->AddCommand(inserted);
    return both;
}

// The reverse of writing `frames` cells from `origin` on: the cells the
// level holds there come back, and the cells the write adds past the
// level's end go again, so that the level's record is as it was.
UT_Command* OverwriteReverse(CAnimationSetObj* set, const AS_CellIterator& cells, AS_NamedCellLevelInterface* level,
    int origin, int frames, const AS_DopeSheetId& scene)
{
    const int end = origin + frames - 1;
    const int held = HeldCells(level, end + 1);
    // The run lies wholly inside the record, so restoring the old cells is enough.
    if (end < held)
        return new DC_AddCellsCommand(set, true, cells, DC_Mode(DD_DropMode::kOverwriteCells, DD_DropMode::kClearCells),
            DD_DragMode(true), scene);
    // With 6 held cells, origin 4 and 5 frames, the run ends at 8: the tail covers 6 to 8 and the
    // restored part 4 to 5.
    DC_RemoveCellsCommand* tail = RemoveCellsOnly(set, cells, held, end, scene);
    // A run that starts past the end has no old cells to bring back. The tail starts at the
    // level's end, not at origin, so it also takes the gap: with 4 held cells and origin 8 it
    // begins at 4.
    if (origin >= held)
        return tail;
    auto* both = new UT_ComplexCommand;
    // DC_AddCellsCommand stores the cells in its constructor, so creating it here, ahead of the
    // write, is what saves the old content.
    both->AddCommand(new DC_AddCellsCommand(set, true, DC_SelectFrames(cells, origin, held - 1),
        DC_Mode(DD_DropMode::kOverwriteCells, DD_DropMode::kClearCells), DD_DragMode(true), scene));
    both->AddCommand(tail);
    return both;
}

} // namespace

UT_Command* DC_AdvancedColumnate(CAnimationSetObj* set, const AS_CellIterator& iterator,
    const std::vector<AS_MediaName>& names, unsigned fromMedia, unsigned fromName, unsigned toMedia, unsigned toName,
    unsigned exposeEach, unsigned exposeLast, unsigned frames, unsigned pingPong, bool insert,
    const GUT_CommandContext& context)
{
    AS_NamedCellLevelInterface* level = iterator.GetDopeSheet() ? iterator.GetNamedCellLevel() : nullptr;
    if (!level || fromMedia >= names.size() || toMedia >= names.size() || frames == 0)
        return nullptr;
    // A count of 0 would write nothing and never end.
    exposeEach = std::max(1u, exposeEach);
    exposeLast = std::max(1u, exposeLast);
    const int origin = iterator.GetCurrentFrame();
    const AS_COVisIdx column = iterator.GetCurrentVisIdx();
    AS_CellIterator copy(iterator);
    copy.SetSelection(origin, column, origin + int(frames) - 1, column);
    copy.SetCurrentPos(origin, column);
    UT_Command* reverse = nullptr;
    if (insert) {
        // Must precede CreateCells, which would change the held count that decides whether a gap
        // has to be removed.
        reverse = InsertReverse(set, copy, level, origin, context.GetSceneId());
        level->CreateCells(origin, true, int(frames));
    } else {
        reverse = OverwriteReverse(set, copy, level, origin, int(frames), context.GetSceneId());
    }

    // The direction follows the media indexes, and the name indexes only within one medium. When
    // start and end are the same name there is nothing to turn between, so pingPong is switched
    // off.
    bool forward = fromMedia < toMedia;
    if (fromMedia == toMedia) {
        forward = fromName <= toName;
        if (fromName == toName)
            pingPong = 0;
    }
    const bool startsForward = forward;
    auto lastIndex = [&](unsigned media) {
        // A medium without names yields 0; subtracting 1 from an unsigned size of 0 would wrap to
        // a huge index.
        return names[media].GetNames().empty() ? 0u : unsigned(names[media].GetNames().size() - 1);
    };
    unsigned media = fromMedia;
    unsigned name = fromName;
    bool firstPass = true;
    unsigned pos = unsigned(origin);
    unsigned left = frames;
    while (left > 0) {
        const bool atEnd = media == toMedia && name == toName;
        // Cut to the frames left, so the run never writes past its end. Names 0 to 2 with
        // exposeEach 2, exposeLast 3 and 8 frames give 0 0 1 1 2 2 2 0; with pingPong the last
        // frame is 1.
        const unsigned count = std::min(left, atEnd ? exposeLast : exposeEach);
        level->SetCellName(names[media], int(name), pos, count);
        pos += count;
        left -= count;
        if (left == 0)
            break;
        // firstPass is true on the way from start to end and false on the way back. The step below
        // follows a turn at once, so the end names are not doubled: 0 1 2 1 0 1 for names 0 to 2
        // with single exposures.
        if (firstPass && atEnd) {
            if (!pingPong) {
                media = fromMedia;
                name = fromName;
                continue;
            }
            forward = !forward;
            firstPass = false;
        } else if (!firstPass && media == fromMedia && name == fromName) {
            forward = !forward;
            firstPass = true;
        }
        if (forward) {
            if (name < lastIndex(media)) {
                // Leaving a medium's last name enters the next medium at its first. Running off
                // the list, as happens when toName is greater than the last medium's final index,
                // restarts the whole sequence instead of indexing out of range.
                ++name;
            } else if (media + 1 < names.size()) {
                ++media;
                name = 0;
            } else {
                media = fromMedia;
                name = fromName;
                forward = startsForward;
                firstPass = true;
            }
        } else {
            // The mirror of the forward step: the previous medium is entered at its last name, and
            // passing the front of the list restarts with the original direction.
            if (name > 0) {
                --name;
            } else if (media > 0) {
                --media;
                name = lastIndex(media);
            } else {
                media = fromMedia;
                name = fromName;
                forward = startsForward;
                firstPass = true;
            }
        }
    }
    // A null set only drops the notice; the cells are written and the reverse is returned all the
    // same.
    if (set)
        set->GetDopeSheetNotifProxy().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, copy);
    return reverse;
}
