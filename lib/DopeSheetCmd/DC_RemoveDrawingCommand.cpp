/*
 * Removes drawings together with the cells that show them, and brings them back. Both commands
 * keep their data serialized in a memory file instead of holding pointers, and find scenes and
 * levels again by id when run. The removal returns an un-remove command, which records the state
 * before the change; from then on un-remove commands produce each other, since one can record a
 * drawing's absence as well as its contents. Whatever is written to a snapshot must be read back
 * in exactly the same order.
 */
#include "DC_RemoveDrawingCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DC_StoreColorContext.h"
#include "DD_DropMode.h"

#include <QtGlobal>

namespace {

// Null for a missing scene, a missing level or a level that holds no drawings. Keys name the
// common level id, while the listed cells have level ids of their own.
AS_DrawingLevelObj* FindLevel(CDopeSheetObj* scene, const AS_DrawingKey& key)
{
    return scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtrForCommonId(key.m_levelId)) : nullptr;
}

// Deletes the drawing from its level (or gives it the entry's data) and
// empties every listed cell.
void RemoveDrawing(CAnimationSetObj* set, bool notify, CDopeSheetObj& scene, AS_DrawingLevelObj& level,
    const DC_DrawingSelection::DrawingInfo& info)
{
    AS_DopeSheetObservable& notices = set->GetDopeSheetNotifProxy();
    const DopeSheetDrawingId id(info.m_key.m_drawingId);
    // Both advance notices go out before the change, while the drawing can still be looked up and
    // handed to observers.
    if (notify) {
        AS_DopeSheetDrawingObj* drawing = level.GetDrawing(id);
        notices.NotifyDrawingLevel(
            nullptr, AS_DopeSheetUpdateData::kDrawingAboutToBeRemoved, info.m_key, &scene, &level, drawing);
        notices.NotifyDrawingLevel(
            nullptr, AS_DopeSheetUpdateData::kDrawingAboutToBeDeleted, info.m_key, &scene, &level, drawing);
    }
    // An entry with stored data puts that data in the drawing in place of deleting it; the listed
    // cells are emptied either way.
    if (info.m_data)
        level.SetDrawingFromDataStore(id, info.m_data.get(), scene.GetId());
    else
        level.DeleteDrawing(id);
    for (const DC_DrawingSelection::CellInfo& cell : info.m_cells)
        DC_EmptyDrawingCell(scene, cell.m_level, cell.m_frame);
    // The drawing argument is null because the pointer fetched earlier may no longer be valid.
    if (notify)
        notices.NotifyDrawingLevel(
            nullptr, AS_DopeSheetUpdateData::kDrawingsDeleted, info.m_key, &scene, &level, nullptr);
}

} // namespace

void DC_EmptyDrawingCell(CDopeSheetObj& scene, DopeSheetLevelId level, int32_t frame)
{
    auto* cells = dynamic_cast<AS_DrawingLevelObj*>(scene.GetLevelPtr(level));
    if (!cells || frame < 0)
        return;
    DD_DropMode mode;
    mode.m_eraseKind = DD_DropMode::kClearCells;
    // The motion flags are switched off so that the request covers the drawing cell and not the
    // motion data.
    mode.m_velocity = mode.m_motion = mode.m_scaling = mode.m_rotation = mode.m_skew = mode.m_pivotPath = false;
    cells->DeleteCells(frame, 1, mode);
}

DC_RemoveDrawingCommand::DC_RemoveDrawingCommand(
    CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_snapshot(std::make_unique<DB_MemFile>())
{
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(iterator, true);
    Snapshot(selection);
}

DC_RemoveDrawingCommand::DC_RemoveDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection,
    bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_snapshot(std::make_unique<DB_MemFile>())
{
    Snapshot(selection);
}

// Writes the selection first and the drawings after it, the order in which Execute reads them. The
// inner block closes the store before the file is reset for reading.
void DC_RemoveDrawingCommand::Snapshot(const DC_DrawingSelection& selection)
{
    {
        CPersistentStore store(m_snapshot.get(), true);
        store << selection;
        selection.StoreDrawings(store);
    }
    m_snapshot->Reset();
}

UT_Command* DC_RemoveDrawingCommand::Execute()
{
    DC_DrawingSelection selection;
    {
        CPersistentStore store(m_snapshot.get(), true);
        store >> selection;
        selection.LoadDrawings(store);
    }
    // Reset again after reading, so that the same command can be run another time.
    m_snapshot->Reset();
    // One surviving drawing is enough to go on; only when none of the listed ones exists does the
    // run report that nothing changed.
    bool found = false;
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing() && !found; ++it) {
        CDopeSheetObj* scene = m_animationSet->GetDopeSheet(it->m_key.m_sceneId);
        AS_DrawingLevelObj* level = FindLevel(scene, it->m_key);
        found = level && level->GetDrawing(DopeSheetDrawingId(it->m_key.m_drawingId));
    }
    if (!found)
        return NothingChanged();

    // The constructor stores the drawings and cells as they are now, so it must run before the
    // loop below deletes them.
    auto reverse
        = std::make_unique<DC_UnRemoveDrawingCommand>(m_animationSet, selection, m_notify, m_target, GetSceneId());
    if (m_notify)
        AS_GlobalCellIteratorObservable().CopySelection(m_target);
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        CDopeSheetObj* scene = m_animationSet->GetDopeSheet(it->m_key.m_sceneId);
        // Entries whose level has gone are passed over, and the rest are still removed.
        if (AS_DrawingLevelObj* level = FindLevel(scene, it->m_key))
            RemoveDrawing(m_animationSet, m_notify, *scene, *level, *it);
    }
    if (m_notify)
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
    return reverse.release();
}

uint32_t DC_RemoveDrawingCommand::GetSize()
{
    // The snapshot dominates the size: 4000 stored bytes count as 4096.
    return 96 + m_snapshot->GetLength();
}

void DC_RemoveDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}

// Writes the selection, then one record per drawing, led by a tag. The tags for a missing level or
// a missing drawing stand alone; the drawing tag is followed by the drawing and then its listed
// cells in selection order. Execute relies on this layout, so a change to one needs the same
// change in the other.
DC_UnRemoveDrawingCommand::DC_UnRemoveDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection,
    bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_snapshot(std::make_unique<DB_MemFile>())
    , m_target(iterator)
{
    {
        CPersistentStore store(m_snapshot.get(), true);
        store << selection;
        for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
            CDopeSheetObj* owner = set->GetDopeSheet(it->m_key.m_sceneId);
            AS_DrawingLevelObj* level = FindLevel(owner, it->m_key);
            if (!level) {
                store << uint16_t(kNoLevel);
                continue;
            }
            const DopeSheetDrawingId id(it->m_key.m_drawingId);
            if (!level->GetDrawing(id)) {
                store << uint16_t(kNoDrawing);
                continue;
            }
            store << uint16_t(kDrawing);
            // Lives for one record only; reading sets up the same context around the matching
            // data.
            DC_StoreColorContext context(store, *owner);
            level->StoreDrawing(store, id);
            for (const DC_DrawingSelection::CellInfo& cell : it->m_cells) {
                auto* cells = dynamic_cast<AS_DrawingLevelObj*>(owner->GetLevelPtr(cell.m_level));
                Q_ASSERT(cells);
                cells->StoreCell(store, unsigned(cell.m_frame));
            }
        }
    }
    m_snapshot->Reset();
}

// Puts each drawing back into its recorded state. After a removal, the first run finds a stored
// drawing and loads it, while the reverse it builds beforehand records that the drawing is absent;
// running that reverse therefore takes the drawing out again.
UT_Command* DC_UnRemoveDrawingCommand::Execute()
{
    CPersistentStore store(m_snapshot.get(), true);
    DC_DrawingSelection selection;
    store >> selection;
    if (m_notify)
        AS_GlobalCellIteratorObservable().CopySelection(m_target);
    // Has to record the current state before the loop changes it.
    auto reverse
        = std::make_unique<DC_UnRemoveDrawingCommand>(m_animationSet, selection, m_notify, m_target, GetSceneId());

    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        uint16_t tag = kNoLevel;
        store >> tag;
        // Nothing follows this tag, so the store already stands at the next record.
        if (tag == kNoLevel)
            continue;
        CDopeSheetObj* scene = m_animationSet->GetDopeSheet(it->m_key.m_sceneId);
        AS_DrawingLevelObj* level = FindLevel(scene, it->m_key);
        // The records were taken in the state this command runs on.
        Q_ASSERT(level);
        if (tag == kNoDrawing) {
            // The recorded state had no such drawing, so going back to it means removing the one
            // there now and emptying its cells.
            RemoveDrawing(m_animationSet, m_notify, *scene, *level, *it);
            continue;
        }
        DC_StoreColorContext context(store, *scene);
        const DopeSheetDrawingId id = level->LoadDrawing(store);
        // The cells are walked in the order they were written, and only after the drawing they
        // show has been loaded.
        for (const DC_DrawingSelection::CellInfo& cell : it->m_cells) {
            auto* cells = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtr(cell.m_level));
            Q_ASSERT(cells);
            cells->LoadCell(store, unsigned(cell.m_frame));
        }
        if (m_notify)
            Notices().NotifyDrawingLevel(
                nullptr, AS_DopeSheetUpdateData::kDrawingContentSet, it->m_key, scene, level, level->GetDrawing(id));
    }
    m_snapshot->Reset();
    if (m_notify) {
        // The selection is set a second time, after the edits and just before the closing notice
        // about the cells.
        AS_GlobalCellIteratorObservable().CopySelection(m_target);
        Notices().NotifyTiming(nullptr, AS_DopeSheetUpdateData::kCellsChanged, m_target);
    }
    return reverse.release();
}

uint32_t DC_UnRemoveDrawingCommand::GetSize()
{
    return 96 + m_snapshot->GetLength();
}

void DC_UnRemoveDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
