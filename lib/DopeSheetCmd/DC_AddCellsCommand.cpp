/*
 * Stores a cell selection in a memory stream at construction and drops it back at the same
 * iterator when run. The command must therefore be built while the cells still exist. Each run
 * reads the stream from its start and returns the reverse that the drop built.
 */
#include "DC_AddCellsCommand.h"

#include "CPersistentStore.h"
#include "DD_DragUtil.h"

namespace {

DD_DropMode Prepared(DD_DropMode mode)
{
    mode.m_drawingMode = DD_DropMode::kNewDrawings;
    mode.m_autoExtendExposure = false;
    return mode;
}

} // namespace

DC_AddCellsCommand::DC_AddCellsCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const DD_DropMode& mode, const DD_DragMode& dragMode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_mode(Prepared(mode))
{
    // Done in the body because m_snapshot is declared before m_mode and would be initialised
    // first, while StoreSelection needs the prepared mode.
    m_snapshot.reset(DD_DragUtil::StoreSelection(iterator, dragMode, m_mode));
}

UT_Command* DC_AddCellsCommand::Execute()
{
    if (m_snapshot->GetLength() == 0)
        return NothingChanged();
    // Rewound before and after the load, so that the command can be run again from the same bytes.
    m_snapshot->Reset();
    CPersistentStore store(m_snapshot.get(), true);
    unsigned width = 0;
    unsigned height = 0;
    // The drop always builds its reverse (a silent command is undone and
    // redone like any other); it then also sends its notices.
    UT_Command* reverse
        = DD_DragUtil::LoadSelection(true, m_animationSet, m_target, store, m_mode, true, true, true, width, height);
    m_snapshot->Reset();
    return reverse ? reverse : NothingChanged();
}

uint32_t DC_AddCellsCommand::GetSize()
{
    return 144 + m_snapshot->GetLength();
}

void DC_AddCellsCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
