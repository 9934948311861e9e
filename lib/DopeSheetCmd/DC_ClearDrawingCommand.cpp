/*
 * Clears drawings and gives them back their content through two commands that create each other.
 * Both keep their data serialized in a memory file: the clearing one stores just the selection,
 * the restoring one the selection followed by the content of each drawing. Drawings are looked up
 * by key on every run instead of being held by pointer, so entries that no longer exist are
 * skipped. The file is rewound around each read, which lets one command run repeatedly.
 */
#include "DC_ClearDrawingCommand.h"

#include "AS_CellIteratorObservable.h"
#include "AS_DopeSheetObservable.h"
#include "AS_DrawingLevelObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"
#include "DC_StoreColorContext.h"
#include "GR_DrawingObj.h"

namespace {

AS_DrawingLevelObj* FindLevel(CDopeSheetObj* scene, const AS_DrawingKey& key)
{
    // A missing scene, an unknown id and a level that is not a drawing level all come out as null,
    // which FindDrawing accepts in turn.
    return scene ? dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtrForCommonId(key.m_levelId)) : nullptr;
}

AS_DopeSheetDrawingObj* FindDrawing(AS_DrawingLevelObj* level, const AS_DrawingKey& key)
{
    return level ? level->GetDrawing(DopeSheetDrawingId(key.m_drawingId)) : nullptr;
}

void WriteSelection(DB_MemFile& file, const DC_DrawingSelection& selection)
{
    CPersistentStore store(&file, true);
    store << selection;
}

} // namespace

DC_ClearDrawingCommand::DC_ClearDrawingCommand(
    CAnimationSetObj* set, bool notify, const AS_CellIterator& iterator, AS_DopeSheetId scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_snapshot(std::make_unique<DB_MemFile>())
{
    DC_DrawingSelection selection;
    selection.BuildSelectionFromIterator(iterator, false);
    WriteSelection(*m_snapshot, selection);
}

DC_ClearDrawingCommand::DC_ClearDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection, bool notify,
    const AS_CellIterator& iterator, AS_DopeSheetId scene)
    : DC_Command(set, notify, scene)
    , m_target(iterator)
    , m_snapshot(std::make_unique<DB_MemFile>())
{
    WriteSelection(*m_snapshot, selection);
}

UT_Command* DC_ClearDrawingCommand::Execute()
{
    // The constructor left the file positioned after the written selection; reading has to start
    // at the beginning.
    m_snapshot->Reset();
    DC_DrawingSelection selection;
    {
        CPersistentStore store(m_snapshot.get(), true);
        store >> selection;
    }
    // Rewound again so that a later Execute finds the selection once more; the store was closed by
    // the scope above.
    m_snapshot->Reset();
    CDopeSheetObj* scene = m_target.GetDopeSheet();
    bool found = false;
    // Looks for a single existing drawing before anything is built or changed; one hit is enough
    // to go on.
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing() && !found; ++it)
        found = FindDrawing(FindLevel(scene, it->m_key), it->m_key) != nullptr;
    if (!found)
        return NothingChanged();

    // The constructor of the reverse serializes the drawings' content, so it must run before the
    // first DeleteDrawing. Held by unique_ptr until the end, so an exception in the loop does not
    // leak it.
    auto reverse
        = std::make_unique<DC_UnClearDrawingCommand>(m_animationSet, selection, m_notify, m_target, GetSceneId());
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        AS_DrawingLevelObj* level = FindLevel(scene, it->m_key);
        AS_DopeSheetDrawingObj* drawing = FindDrawing(level, it->m_key);
        if (!drawing)
            continue;
        // Sent before the deletion, while observers can still look at the content of the drawing
        // passed along.
        if (m_notify)
            Notices().NotifyDrawingLevel(
                nullptr, AS_DopeSheetUpdateData::kDrawingAboutToBeDeleted, it->m_key, scene, level, drawing);
        drawing->DeleteDrawing();
    }
    // One closing notice with an empty key covers the whole batch, after the notices for the
    // single drawings.
    if (m_notify) {
        AS_GlobalCellIteratorObservable().CopySelection(m_target);
        Notices().NotifyDrawingLevel(
            nullptr, AS_DopeSheetUpdateData::kDrawingsDeleted, AS_DrawingKey(), scene, nullptr, nullptr);
    }
    return reverse.release();
}

uint32_t DC_ClearDrawingCommand::GetSize()
{
    return 96 + m_snapshot->GetLength();
}

void DC_ClearDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}

DC_UnClearDrawingCommand::DC_UnClearDrawingCommand(CAnimationSetObj* set, const DC_DrawingSelection& selection,
    bool notify, const AS_CellIterator& iterator, const AS_DopeSheetId& scene)
    : DC_Command(set, notify, scene)
    , m_snapshot(std::make_unique<DB_MemFile>())
    , m_target(iterator)
{
    CDopeSheetObj* owner = m_target.GetDopeSheet();
    CPersistentStore store(m_snapshot.get(), true);
    // Layout: the selection, then for each drawing in selection order a flag, followed by the
    // object if the flag is 1. Three drawings of which the second has no content give: selection,
    // 1, object, 0, 1, object. Execute reads in exactly this order, so both must change together.
    store << selection;
    for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
        AS_DopeSheetDrawingObj* drawing = FindDrawing(FindLevel(owner, it->m_key), it->m_key);
        GR_DrawingObj* content = drawing ? drawing->GetDrawingObj() : nullptr;
        if (!content) {
            store << int32_t(0);
            continue;
        }
        store << int32_t(1);
        // Dereferencing `owner` is fine here: without a scene no drawing is found, and the branch
        // above has already moved on.
        DC_StoreColorContext context(store, *owner);
        store.StoreObject(content);
    }
    m_snapshot->Reset();
}

UT_Command* DC_UnClearDrawingCommand::Execute()
{
    CDopeSheetObj* scene = m_target.GetDopeSheet();
    if (!scene)
        return NothingChanged();
    DC_DrawingSelection selection;
    {
        CPersistentStore store(m_snapshot.get(), true);
        DC_StoreColorContext context(store, *scene);
        store >> selection;
        for (auto it = selection.BeginDrawing(); it != selection.EndDrawing(); ++it) {
            int32_t flag = 0;
            store >> flag;
            // A 0 flag has no object behind it, so nothing more may be read for this drawing.
            if (flag != 1)
                continue;
            // Loaded even if the drawing has since disappeared, because the read position must
            // move past the object to reach the next flag. In that case the unique_ptr destroys
            // it.
            std::unique_ptr<CPersistentObjBase> object(store.LoadDynamic());
            auto* content = dynamic_cast<GR_DrawingObj*>(object.get());
            AS_DrawingLevelObj* level = FindLevel(scene, it->m_key);
            AS_DopeSheetDrawingObj* drawing = FindDrawing(level, it->m_key);
            if (!content || !drawing)
                continue;
            // Ownership passes to the drawing, so the unique_ptr must let go first.
            object.release();
            drawing->SetDrawingObj(content);
            if (m_notify)
                Notices().NotifyDrawingLevel(
                    nullptr, AS_DopeSheetUpdateData::kDrawingContentSet, it->m_key, scene, level, nullptr);
        }
    }
    m_snapshot->Reset();
    if (m_notify)
        Notices().NotifyDrawingLevel(
            nullptr, AS_DopeSheetUpdateData::kDrawingsRestored, AS_DrawingKey(), scene, nullptr, nullptr);
    // Built from the selection just read, so redo addresses the same drawings, including those
    // that had no content.
    return new DC_ClearDrawingCommand(m_animationSet, selection, m_notify, m_target, GetSceneId());
}

uint32_t DC_UnClearDrawingCommand::GetSize()
{
    return 96 + m_snapshot->GetLength();
}

void DC_UnClearDrawingCommand::RestoreContext()
{
    DC_Command::RestoreContext();
    InitCellIterator(m_target);
}
