/*
 * Writes the whole lip-sync table into one column and returns an undo made of up to two commands.
 * Execute prepares a replace command over the frames it will touch, walks the table, and embeds a
 * removal command for any drawings that had to be created on the way. Observers are told once,
 * after the loop.
 */
#include "DC_ApplyLipsync.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_NamedCellLevelInterface.h"
#include "DC_CellLevels.h"
#include "DC_DrawingSelection.h"
#include "DC_NameLookup.h"
#include "DC_RemoveDrawingCommand.h"
#include "DC_ReplaceCellsCommand.h"

// The table is copied into the command, so the caller's vector stays as it was.
DC_ApplyLipsync::DC_ApplyLipsync(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    std::vector<std::pair<bool, UT_String>>& frames, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_frames(frames)
{ }

UT_Command* DC_ApplyLipsync::Execute()
{
    AS_NamedCellLevelInterface* level = m_target.GetDopeSheet() ? m_target.GetNamedCellLevel() : nullptr;
    if (!level)
        return NothingChanged();
    const AS_COVisIdx column = m_target.GetCurrentVisIdx();
    AS_CellIterator copy(m_target);
    // A table of 24 pairs gives last = 23; an empty one gives 0, which keeps the selection a valid
    // single cell.
    const int last = m_frames.empty() ? 0 : int(m_frames.size()) - 1;
    copy.SetSelection(0, column, last, column);
    copy.SetCurrentPos(0, column);
    // Has to be built before the loop, while the cells still hold what undo must bring back.
    auto* reverse = new DC_ReplaceCellsCommand(
        m_animationSet, m_notify, copy, DC_Mode(DD_DropMode::kOverwriteCells, DD_DropMode::kClearCells), GetSceneId());
    DC_DrawingSelection created;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        if (!m_frames[i].first)
            continue;
        if (m_frames[i].second.empty())
            level->DeleteCells(int(i), 1, DD_DropMode());
        else
            DC_ExposeNamedDrawing(*level, copy, int(i), m_frames[i].second, created);
    }
    // Undoing the cells alone would leave the drawings made during the loop behind in the level.
    if (!created.IsEmpty())
        reverse->SetEmbeddedCommand(new DC_RemoveDrawingCommand(m_animationSet, created, m_notify, copy, GetSceneId()));
    if (m_notify) {
        AS_GlobalCellIteratorObservable().CopySelection(m_target);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
    }
    return reverse;
}

uint32_t DC_ApplyLipsync::GetSize()
{
    uint32_t size = 104;
    for (const auto& frame : m_frames)
        size += uint32_t(frame.second.size()) + 8;
    return size;
}

void DC_ApplyLipsync::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
