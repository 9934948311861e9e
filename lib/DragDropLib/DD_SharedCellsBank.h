#pragma once

#include "UT_String.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

class CPersistentObjBase;
class DD_DragDataStore;

// What one drop operation brought into one level's shared drawing data:
// the drawing each dropped cell label became, with the content that drawing
// had before (kept for undo), and, in the operation's global bank, which
// shared drawing data took each dropped content object. Later cells of the
// same drop reuse what earlier ones brought in.
//
// Level ids, shared data ids and drawing ids are the scene model's 32-bit
// ids.
class DD_SharedCellsBank
{
public:
    struct CellElem
    {
        UT_String m_drawingName;
        int32_t m_drawingId = -1;
        // The drawing's content before the drop replaced it; may be null.
        std::unique_ptr<DD_DragDataStore> m_data;
    };

    // Where FindDrawingInOtherCommonLevel found a content object.
    enum Placement : int32_t
    {
        kNotPlaced = 0,
        kInOtherCommonLevel = 1,
        kInThisCommonLevel = 2,
    };

    DD_SharedCellsBank(int32_t levelId, const UT_String& name, int32_t commonLevelId);
    explicit DD_SharedCellsBank(const UT_String& name);
    ~DD_SharedCellsBank();
    DD_SharedCellsBank(const DD_SharedCellsBank&) = delete;
    DD_SharedCellsBank& operator=(const DD_SharedCellsBank&) = delete;

    const UT_String& GetDropBankName() const { return m_name; }
    int32_t GetLevelId() const { return m_levelId; }
    int32_t GetCommonLevelId() const { return m_commonLevelId; }

    // Replaces an entry of the same label; the bank takes `previous`.
    void AddCell(const UT_String& label, const UT_String& drawingName, int32_t drawingId, DD_DragDataStore* previous);
    void AddCell(const UT_String& label, const UT_String& drawingName);
    // The drawing name the label became, or "" when it was not mapped.
    UT_String FindCell(const UT_String& label) const;
    const std::map<UT_String, CellElem>& GetCells() const { return m_cells; }

    void AddDrawing(const CPersistentObjBase* content, int32_t commonLevelId);
    Placement FindDrawingInOtherCommonLevel(const CPersistentObjBase* content, int32_t commonLevelId) const;

    // The drag data a content object of the operation was read from: levels
    // read further copies from it rather than copying the object, which the
    // first level that takes it owns from then on. The data stays the drag
    // object's.
    void SetContentSource(const CPersistentObjBase* content, DD_DragDataStore* data);
    // Null for content read elsewhere.
    DD_DragDataStore* GetContentSource(const CPersistentObjBase* content) const;

private:
    int32_t m_levelId = -1;
    int32_t m_commonLevelId = -1;
    UT_String m_name;
    std::map<UT_String, CellElem> m_cells;
    // Looked up only, never walked: no order is taken from addresses.
    std::unordered_map<const CPersistentObjBase*, int32_t> m_drawings;
    std::unordered_map<const CPersistentObjBase*, DD_DragDataStore*> m_sources;
};
