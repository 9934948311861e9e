/*
 * Gives each listed drawing column its own copy of the drawing at the current frame and returns a
 * compound command that undoes it. For each column, Execute finds the old exposure, adds a command
 * that puts its cells back, creates a new drawing, exposes it over the rest of the exposure and
 * then copies the content into it. Columns without a drawing level or a drawing at that frame are
 * skipped. If all are skipped, the result is an empty compound command, not null.
 */
#include "DC_DuplicateDrawingCmd.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetDrawingObj.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "AS_SPCompositionOrder.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "DB_CopyObject.h"
#include "DC_AddCellsCommand.h"
#include "DC_CellLevels.h"
#include "DC_RemoveDrawingCommand.h"
#include "DD_DragMode.h"
#include "GR_DrawingObj.h"
#include "UT_ComplexCommand.h"

#include <memory>

DC_DuplicateDrawingCmd::DC_DuplicateDrawingCmd(CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator,
    const AS_DopeSheetId& scene, const AS_COVisIdxCol& levels)
    : DC_Command(set, notify, scene)
    , m_levels(levels)
    , m_target(iterator)
{ }

UT_Command* DC_DuplicateDrawingCmd::Execute()
{
    AS_SPCompositionOrder* order = m_target.GetCompositionOrder();
    if (m_levels.empty() || !order || !m_target.GetDopeSheet())
        return NothingChanged();
    auto inverse = std::make_unique<UT_ComplexCommand>();
    const int frame = m_target.GetCurrentFrame();
    for (const AS_COVisIdx& column : m_levels) {
        auto* level = dynamic_cast<AS_DrawingLevelObj*>(order->GetLevelVisiblePtr(column));
        if (!level || frame < 0)
            continue;
        AS_DopeSheetDrawingObj* old = level->GetDrawing(unsigned(frame));
        if (!old)
            continue;
        int start = frame;
        // The call moves start back to the first frame of the exposure. With a drawing on frames 4
        // to 9 and the current frame 6, start becomes 4 and length 6.
        const int length = level->GetCurrentExposure(start);
        AS_CellIterator copy(m_target);
        copy.SetSelection(start, column, start + length - 1, column);
        copy.SetCurrentPos(start, column);
        // Built before the cells change, and over the whole old exposure (4 to 9 in the example),
        // not just the part the copy takes over.
        inverse->AddCommand(new DC_AddCellsCommand(m_animationSet, m_notify, copy,
            DC_Mode(DD_DropMode::kOverwriteCells, DD_DropMode::kClearCells), DD_DragMode(true), GetSceneId()));
        copy = DC_SelectCell(copy, frame, column);
        GR_DrawingObj* content = old->GetDrawingObj();
        AS_DopeSheetDrawingObj* created = copy.CreateDrawing(nullptr);
        if (!created)
            continue;
        const DopeSheetDrawingId id = created->GetDrawingId();
        // Covers the current frame to the end of the old exposure: 4 + 6 - 6 = 4 cells, frames 6
        // to 9. Frames 4 and 5 keep the old drawing.
        level->SetCellDrawingId(id, unsigned(frame), unsigned(start + length - frame));
        if (content) {
            GR_DrawingObj* duplicate = nullptr;
            DB_CopyObject(content, duplicate, level->GetPalettes(), GetSceneId());
            if (duplicate)
                created->SetDrawingObj(duplicate);
        }
        // The removal is built from the cell, so that it records every cell
        // the copy is exposed on and its reverse (the redo) exposes it there
        // again.
        inverse->AddCommand(new DC_RemoveDrawingCommand(m_animationSet, m_notify, copy, GetSceneId()));
        if (m_notify) {
            // The global selection is set before the notices go out, so observers that read it
            // find this command's cells.
            AS_GlobalCellIteratorObservable().CopySelection(m_target);
            Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
            const AS_DrawingKey key {GetSceneId(), level->GetCommonLevelId(), int32_t(id)};
            Notices().NotifyDrawingLevel(
                nullptr, AS_DopeSheetUpdateData::kDrawingContentSet, key, GetScene(), level, created);
        }
    }
    return inverse.release();
}

void DC_DuplicateDrawingCmd::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
    InitCellIterator(m_work);
}
