/*
 * Gathers drawings of a scene by key, optionally with the frames on which a level and its clones
 * show them, and saves and loads the result. Building from a cell iterator walks the selected
 * cells and skips keys already present, then a second pass over the scene's levels fills in the
 * cells. The stream operators carry keys and cells only. The replacement content travels through
 * StoreDrawings and LoadDrawings, so a reader runs operator>> first, and LoadDrawings then fills
 * the entries it made.
 */
#include "DC_DrawingSelection.h"

#include "AS_DopeSheetCellIterator.h"
#include "AS_DrawingLevelObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "CPersistentStore.h"

#include <algorithm>

namespace {

// Two iterators can be compared only when they come from the same container, so BeginCell and
// EndCell both fall back to this one empty vector.
const std::vector<DC_DrawingSelection::CellInfo> kNoCells;

// Least size of one stored drawing: three 4-byte key fields and the 4-byte cell count, 16 bytes. A
// drawing without cells takes no more.
constexpr uint64_t kKeyBytes = 3 * 4 + 4;
constexpr uint64_t kCellBytes = 2 * 4;

} // namespace

std::vector<DC_DrawingSelection::CellInfo>::const_iterator DC_DrawingSelection::BeginCell() const
{
    return m_drawings.size() == 1 ? m_drawings.front().m_cells.begin() : kNoCells.begin();
}

std::vector<DC_DrawingSelection::CellInfo>::const_iterator DC_DrawingSelection::EndCell() const
{
    return m_drawings.size() == 1 ? m_drawings.front().m_cells.end() : kNoCells.end();
}

void DC_DrawingSelection::AddDrawing(const AS_DrawingKey& key)
{
    m_drawings.push_back(DrawingInfo {key, {}, nullptr});
}

void DC_DrawingSelection::AddDrawing(const AS_CellIterator& iterator, int32_t drawingId)
{
    const CDopeSheetObj* scene = iterator.GetDopeSheet();
    AddDrawing(AS_DrawingKey {scene ? scene->GetId() : AS_DopeSheetId(), iterator.GetCommonLevelId(), drawingId});
}

void DC_DrawingSelection::AddDrawing(const AS_DrawingKey& key, DD_DragDataStore* data)
{
    // Takes ownership of data; the caller must not delete it afterwards.
    m_drawings.push_back(DrawingInfo {key, {}, std::unique_ptr<DD_DragDataStore>(data)});
}

void DC_DrawingSelection::BuildSelectionFromIterator(const AS_CellIterator& iterator, bool withCells)
{
    CDopeSheetObj* scene = iterator.GetDopeSheet();
    if (!scene)
        return;
    AS_DopeSheetCellIterator cells(iterator);
    if (!cells.TopLeft())
        return;
    do {
        do {
            const AS_DopeSheetDrawingObj* drawing = cells.GetDrawing();
            // In a do-while loop, continue still evaluates the condition, so a skipped cell moves
            // on to the next frame.
            if (!drawing)
                continue;
            const AS_DrawingKey key {scene->GetId(), cells.GetCommonLevelId(), drawing->GetDrawingId()};
            // Entries added before this call are searched too, so building onto a filled selection
            // adds no key twice.
            const bool known = std::any_of(
                m_drawings.begin(), m_drawings.end(), [&key](const DrawingInfo& info) { return info.m_key == key; });
            if (known)
                continue;
            AddDrawing(key);
            if (withCells)
                BuildSelectionFromDrawing(scene, m_drawings.back());
        } while (cells.NextFrame());
    } while (cells.NextTopLevel());
}

void DC_DrawingSelection::BuildSelectionFromDrawing(CAnimationSetObj* set, const AS_DrawingKey& key)
{
    CDopeSheetObj* scene = set ? set->GetDopeSheet(key.m_sceneId) : nullptr;
    if (!scene)
        return;
    AddDrawing(key);
    BuildSelectionFromDrawing(scene, m_drawings.back());
}

void DC_DrawingSelection::BuildSelectionFromDrawing(CDopeSheetObj* scene, DrawingInfo& info)
{
    auto* level = dynamic_cast<AS_DrawingLevelObj*>(scene->GetLevelPtrForCommonId(info.m_key.m_levelId));
    // The entry was appended before this test, so a key without a drawing level stays in the
    // selection with no cells.
    if (!level)
        return;
    for (const CDopeSheetObj::LevelListElem& elem : scene->GetLevelList()) {
        auto* clone = dynamic_cast<AS_DrawingLevelObj*>(elem.m_level);
        if (elem.m_removed || !clone || !level->IsCloneBrotherLevel(clone))
            continue;
        // LastFrame is included. If frames 0 to 3 show drawings 7, 7, 8 and 7, drawing 7 gets
        // cells for frames 0, 1 and 3.
        for (int frame = 0; frame <= clone->LastFrame(); ++frame)
            if (clone->GetCellDrawingId(unsigned(frame)) == info.m_key.m_drawingId)
                info.m_cells.push_back(CellInfo {clone->GetLevelId(), frame});
    }
}

void DC_DrawingSelection::StoreDrawings(CPersistentStore& store) const
{
    for (const DrawingInfo& info : m_drawings)
        store.StoreRegisteredObj(info.m_data.get());
}

void DC_DrawingSelection::LoadDrawings(CPersistentStore& store)
{
    for (DrawingInfo& info : m_drawings) {
        // One object is read per entry, in the order StoreDrawings wrote them. An object of
        // another type is deleted here and the entry keeps the data it had.
        std::unique_ptr<CPersistentObjBase> object(store.LoadRegisteredObj());
        if (auto* data = dynamic_cast<DD_DragDataStore*>(object.get())) {
            object.release();
            info.m_data.reset(data);
        }
    }
}

CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection& selection)
{
    store << uint32_t(selection.m_drawings.size());
    for (const DC_DrawingSelection::DrawingInfo& info : selection.m_drawings) {
        store << info.m_key.m_sceneId << int32_t(info.m_key.m_levelId) << info.m_key.m_drawingId;
        store << uint32_t(info.m_cells.size());
        for (const DC_DrawingSelection::CellInfo& cell : info.m_cells)
            store << int32_t(cell.m_level) << cell.m_frame;
    }
    return store;
}

CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection& selection)
{
    int32_t count = 0;
    store >> count;
    if (count < 0)
        store.ThrowUnexpectedData();
    // Checked before the vector is sized, so that a false count does not lead to a huge
    // allocation: 1000 drawings need at least 16000 bytes. The 64-bit product cannot overflow for
    // a 32-bit count.
    store.RequireRemaining(uint64_t(count) * kKeyBytes);
    DC_DrawingSelection::Drawings drawings(static_cast<size_t>(count));
    for (DC_DrawingSelection::DrawingInfo& info : drawings) {
        int32_t level = -1;
        store >> info.m_key.m_sceneId >> level >> info.m_key.m_drawingId;
        info.m_key.m_levelId = level;
        int32_t cells = 0;
        store >> cells;
        if (cells < 0)
            store.ThrowUnexpectedData();
        store.RequireRemaining(uint64_t(cells) * kCellBytes);
        info.m_cells.resize(static_cast<size_t>(cells));
        for (DC_DrawingSelection::CellInfo& cell : info.m_cells) {
            int32_t id = -1;
            store >> id >> cell.m_frame;
            cell.m_level = id;
        }
    }
    // Replaced only once everything has been read; an exception on the way leaves the selection as
    // it was.
    selection.m_drawings = std::move(drawings);
    return store;
}
