/*
 * Chooses among three ways to change an exposure by the kind of level and the sign of delta: a new
 * timing for a filled named cell, a peg timing update, or inserting and removing cells. The
 * commands used are local objects that are run at once, so the caller receives only the reverse
 * they return.
 */
#include "DC_AddRemoveExposure.h"

#include "AS_CellIterator.h"
#include "AS_MediaName.h"
#include "AS_NamedCellLevelInterface.h"
#include "AS_PegLevelObj.h"
#include "DC_CellLevels.h"
#include "DC_CreateCellsCommand.h"
#include "DC_PegTiming.h"
#include "DC_RemoveCellsCommand.h"
#include "DC_RestoreTimingCommand.h"

#include <cstdlib>
#include <memory>

UT_Command* DC_AddRemoveExposure(
    CAnimationSetObj* set, bool notify, int delta, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
{
    if (delta == 0 || !iterator.GetDopeSheet())
        return nullptr;
    const int frame = iterator.GetCurrentFrame();
    const AS_COVisIdx column = iterator.GetCurrentVisIdx();
    AS_CellIterator copy(iterator);
    // The selection is inclusive and starts at the current frame for either sign: frame 10 with
    // delta -3 selects 10 to 12.
    copy.SetSelection(frame, column, frame + std::abs(delta) - 1, column);
    copy.SetCurrentPos(frame, column);

    if (delta > 0) {
        if (AS_NamedCellLevelInterface* named = copy.GetNamedCellLevel()) {
            AS_MediaName name;
            named->GetCellName(unsigned(frame), name);
            // A cell with an empty name has no exposure to lengthen, so it falls through to the
            // insertion below.
            if (!name.GetNames().empty() && !name.GetNames().back().empty()) {
                std::vector<int> timing;
                named->GetRangeTiming(frame, frame, timing);
                if (timing.empty() || delta + timing.front() < 0)
                    return nullptr;
                // The new length is the old one plus delta: a timing of 2 with delta 3 gives 5.
                // The old timing goes along as well.
                DC_RestoreTimingCommand command(set, true, false, delta + timing.front(), timing, 1, copy, scene);
                return command.Execute();
            }
        }
    }
    // Pegs are sorted out before the cell level check and take delta with its sign, so this one
    // call both lengthens and shortens.
    if (auto* peg = dynamic_cast<AS_PegLevelObj*>(copy.GetCurrentLevelPtr()))
        return DC_RunPegTimingUpdate(set, scene, peg->GetLevelId(), kDC_AddRemovePegExposure, frame, delta);
    if (!copy.GetCellLevel())
        return nullptr;
    DD_DropMode mode = DC_Mode(DD_DropMode::kInsertCells, DD_DropMode::kRemoveCells);
    mode.m_drawingMode = DD_DropMode::kNewDrawings;
    if (delta > 0) {
        DC_CreateCellsCommand command(set, notify, 1, false, copy, mode, scene);
        return command.Execute();
    }
    mode.m_createKeyFrame = true;
    DC_RemoveCellsCommand command(set, notify, copy, mode, scene, -1);
    return command.Execute();
}
