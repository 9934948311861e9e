#pragma once

#include "AS_DrawingKey.h"
#include "DD_DragDataStore.h"
#include "DopeSheetLevelId.h"

#include <cstdint>
#include <memory>
#include <vector>

class AS_CellIterator;
class CAnimationSetObj;
class CDopeSheetObj;
class CPersistentStore;

// Drawings of a scene with the cells that show them. A key's level field is
// the id of the drawing data shared by a level and its clones.
class DC_DrawingSelection
{
public:
    struct CellInfo
    {
        DopeSheetLevelId m_level;
        int32_t m_frame = 0;
        bool operator==(const CellInfo& other) const
        {
            return int32_t(m_level) == int32_t(other.m_level) && m_frame == other.m_frame;
        }
    };

    // Move-only: the content to put in place of the drawing has one owner.
    struct DrawingInfo
    {
        AS_DrawingKey m_key;
        std::vector<CellInfo> m_cells;
        std::unique_ptr<DD_DragDataStore> m_data;

        std::vector<CellInfo>::const_iterator BeginCell() const { return m_cells.begin(); }
        std::vector<CellInfo>::const_iterator EndCell() const { return m_cells.end(); }
    };
    using Drawings = std::vector<DrawingInfo>;

    Drawings::const_iterator BeginDrawing() const { return m_drawings.begin(); }
    Drawings::const_iterator EndDrawing() const { return m_drawings.end(); }
    Drawings::iterator BeginDrawing() { return m_drawings.begin(); }
    Drawings::iterator EndDrawing() { return m_drawings.end(); }
    bool IsEmpty() const { return m_drawings.empty(); }
    size_t Size() const { return m_drawings.size(); }
    // The cells of the only drawing; empty unless there is exactly one.
    std::vector<CellInfo>::const_iterator BeginCell() const;
    std::vector<CellInfo>::const_iterator EndCell() const;

    // Append without looking for an equal key.
    void AddDrawing(const AS_DrawingKey& key);
    void AddDrawing(const AS_CellIterator& iterator, int32_t drawingId);
    void AddDrawing(const AS_DrawingKey& key, DD_DragDataStore* data);

    // The drawings shown in the selected cells, each once; with cells, every
    // cell of the scene (clones included) that shows each of them.
    void BuildSelectionFromIterator(const AS_CellIterator& iterator, bool withCells);
    void BuildSelectionFromDrawing(CAnimationSetObj* set, const AS_DrawingKey& key);
    static void BuildSelectionFromDrawing(CDopeSheetObj* scene, DrawingInfo& info);

    // The drawings' data, one registered object (or null) per drawing.
    void StoreDrawings(CPersistentStore& store) const;
    void LoadDrawings(CPersistentStore& store);

    friend CPersistentStore& operator<<(CPersistentStore& store, const DC_DrawingSelection& selection);
    friend CPersistentStore& operator>>(CPersistentStore& store, DC_DrawingSelection& selection);

private:
    Drawings m_drawings;
};
