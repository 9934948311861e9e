/*
 * Rewrites a run of cells in a named cell level so that they show another name, or nothing.
 * Execute settles the frame range, builds the reverse, then edits cell by cell by one of three
 * routes: clearing, exposing a drawing found or created by name, or setting the media name
 * directly. Drawings created on the way are collected so that the reverse can delete them too.
 */
#include "DC_ReLabelCellCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_NamedCellLevelInterface.h"
#include "DC_CellLevels.h"
#include "DC_DrawingSelection.h"
#include "DC_NameLookup.h"
#include "DC_RemoveDrawingCommand.h"
#include "DC_ReplaceCellsCommand.h"

#include <memory>

DC_ReLabelCellCommand::DC_ReLabelCellCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const AS_MediaName& name, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_byExposure(false)
    , m_target(iterator)
    , m_name(name)
{ }

DC_ReLabelCellCommand::DC_ReLabelCellCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const UT_String& name, const AS_DopeSheetId& scene, bool byExposure)
    : DC_Command(set, notify, scene)
    , m_byExposure(byExposure)
    , m_target(iterator)
{
    m_name.AddName(name);
}

UT_Command* DC_ReLabelCellCommand::Execute()
{
    AS_NamedCellLevelInterface* level = m_target.GetDopeSheet() ? m_target.GetNamedCellLevel() : nullptr;
    if (!level)
        return NothingChanged();
    AS_CellIterator copy(m_target);
    int first = 0;
    int count = 0;
    if (m_byExposure) {
        first = m_target.GetCurrentFrame();
        int start = first;
        const int length = level->GetCurrentExposure(start);
        // Counts from the current frame to the end of the exposure. If start comes back as 3 with
        // length 6 while first is 5, the count is 6 + 3 - 5 = 4, frames 5 to 8. The minimum of 1
        // keeps the current cell in range.
        count = std::max(1, length + start - first);
        const AS_COVisIdx column = m_target.GetCurrentVisIdx();
        copy.SetSelection(first, column, first + count - 1, column);
        copy.SetCurrentPos(first, column);
    } else {
        first = m_target.GetTopFrame();
        count = m_target.GetBottomFrame() - first + 1;
    }
    // Built while the cells still hold their old contents, so it must stay ahead of the loop.
    auto* reverse = new DC_ReplaceCellsCommand(
        m_animationSet, m_notify, copy, DC_Mode(DD_DropMode::kOverwriteCells, DD_DropMode::kClearCells), GetSceneId());
    DC_DrawingSelection created;
    // The conditional yields a temporary, which the const reference keeps alive to the end of the
    // function.
    const UT_String& name = m_name.GetNames().empty() ? UT_String() : m_name.GetNames().front();
    for (int k = first; k < first + count; ++k) {
        if (name.empty()) {
            DD_DropMode empty = DC_Mode(DD_DropMode::kInsertCells, DD_DropMode::kClearCells);
            empty.m_velocity = empty.m_motion = empty.m_scaling = false;
            empty.m_rotation = empty.m_skew = empty.m_pivotPath = false;
            level->DeleteCells(k, 1, empty);
        } else if (level->CanCreateDrawing()) {
            DC_ExposeNamedDrawing(*level, copy, k, name, created);
        } else {
            level->SetCellName(m_name, 0, unsigned(k), 1);
        }
    }
    // The removal command snapshots the drawings on construction, so it can be made only once the
    // loop has created them.
    if (!created.IsEmpty())
        reverse->SetEmbeddedCommand(new DC_RemoveDrawingCommand(m_animationSet, created, m_notify, copy, GetSceneId()));
    if (m_notify) {
        AS_GlobalCellIteratorObservable().CopySelection(m_target);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, copy);
    }
    return reverse;
}

uint32_t DC_ReLabelCellCommand::GetSize()
{
    // An estimate: two names give 116 + 20 = 136.
    return 116 + 10 * uint32_t(m_name.GetNames().size());
}

void DC_ReLabelCellCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
