/*
 * Stores the selection in a memory file and gives it to the clipboard; the cut does the same and
 * then runs a cell removal at once, whose reverse becomes its own.
 */
#include "DC_CopyCommand.h"

#include "DB_MemFile.h"
#include "DC_ClipBoardInfo.h"
#include "DC_RemoveCellsCommand.h"
#include "DD_DragMode.h"
#include "DD_DragUtil.h"

#include <memory>

DC_CopyCommand::DC_CopyCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const DD_DropMode& mode, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_mode(mode)
{ }

void DC_CopyCommand::CopyToClipboard()
{
    const std::unique_ptr<DB_MemFile> memory(DD_DragUtil::StoreSelection(m_target, DD_DragMode(false), m_mode));
    DC_ClipBoardInfo::SetClipboardData(*memory);
}

UT_Command* DC_CopyCommand::Execute()
{
    CopyToClipboard();
    return nullptr;
}

void DC_CopyCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    // The base call restores the scene first; the stored iterator is then aimed at it.
    InitCellIterator(m_target);
}

DC_CutCommand::DC_CutCommand(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const DD_DropMode& mode, const AS_DopeSheetId& scene)
    : DC_CopyCommand(set, notify, iterator, mode, scene)
{ }

UT_Command* DC_CutCommand::Execute()
{
    // The copy must come first, while the cells still exist.
    CopyToClipboard();
    // Changed on a local copy, so m_mode keeps its own flag.
    DD_DropMode mode(m_mode);
    mode.m_createKeyFrame = true;
    DC_RemoveCellsCommand removal(m_animationSet, m_notify, m_target, mode, GetSceneId(), -1);
    return removal.Execute();
}
