/*
 * Inserts cells into the selected levels, optionally fills them with new drawings, and builds the
 * command that takes both away. Execute takes its positions from m_source and recomputes m_target
 * on every run to cover the new cells. The drawings made on the way are gathered in one selection,
 * which decides whether the reverse is a plain cell removal or a pair of commands.
 */
#include "DC_CreateCellsCommand.h"

#include "AS_DopeSheetObservable.h"
#include "AS_NamedCellLevelInterface.h"
#include "CAnimationSetObj.h"
#include "DC_CellLevels.h"
#include "DC_DrawingSelection.h"
#include "DC_RemoveCellsCommand.h"
#include "DC_RemoveDrawingCommand.h"
#include "UT_ComplexCommand.h"

DC_CreateCellsCommand::DC_CreateCellsCommand(CAnimationSetObj* set, bool notify, unsigned count, bool createDrawings,
    const AS_CellIterator& iterator, const DD_DropMode& mode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_source(iterator)
    , m_count(count)
    , m_createDrawings(createDrawings)
    , m_mode(mode)
{ }

UT_Command* DC_CreateCellsCommand::Execute()
{
    const int32_t frame = m_source.GetCurrentFrame();
    const int32_t top = m_source.GetTopFrame();
    // Both ends count: top 4 with m_count 3 selects frames 4 to 6.
    m_target = DC_SelectFrames(m_source, top, top + int32_t(m_count) - 1);
    DC_DrawingSelection drawings;
    DC_ForEachSelectedCellLevel(m_source, [&](AS_CellIterator& at, AS_CellLevelInterface& level) {
        level.CreateCells(frame, true, int(m_count));
        auto* named = dynamic_cast<AS_NamedCellLevelInterface*>(&level);
        // Levels that cannot make drawings keep the empty cells.
        if (!m_createDrawings || !named || !named->CanCreateDrawing())
            return;
        for (unsigned i = 0; i < m_count; ++i) {
            const DopeSheetDrawingId id = named->CreateDrawing();
            // Each new cell gets its own drawing: from frame 4 with m_count 3, they land on 4, 5
            // and 6.
            named->SetCellDrawingId(id, unsigned(frame) + i);
            drawings.AddDrawing(at, int32_t(id));
        }
    });
    if (m_notify)
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
    return DC_CreateRemoveCellsAndDrawingsCommand(
        m_animationSet, m_notify, m_target, DC_Reversed(m_mode), drawings, GetSceneId());
}

void DC_CreateCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_source);
    InitCellIterator(m_target);
}

UT_Command* DC_CreateRemoveCellsAndDrawingsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const DD_DropMode& mode, const DC_DrawingSelection& drawings, const AS_DopeSheetId& scene)
{
    DD_DropMode removal(mode);
    removal.m_velocity = removal.m_motion = removal.m_scaling = false;
    removal.m_rotation = removal.m_skew = removal.m_pivotPath = false;
    removal.m_createKeyFrame = true;
    auto* cells = new DC_RemoveCellsCommand(set, notify, iterator, removal, scene, -1);
    // With no drawings to delete, the cell removal needs no wrapper.
    if (drawings.IsEmpty())
        return cells;
    auto* both = new UT_ComplexCommand;
    // Children run last to first: the cells go, then the drawings.
    both->AddCommand(new DC_RemoveDrawingCommand(set, drawings, notify, iterator, scene));
    both->AddCommand(cells);
    return both;
}
