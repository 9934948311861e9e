/*
 * Records what a drop has brought in: cell labels with the drawings they became, and content
 * objects with the shared data that took them and the drag data they came from. The three maps are
 * filled and searched independently of each other.
 */
#include "DD_SharedCellsBank.h"

#include "DD_DragDataStore.h"

DD_SharedCellsBank::DD_SharedCellsBank(int32_t levelId, const UT_String& name, int32_t commonLevelId)
    : m_levelId(levelId)
    , m_commonLevelId(commonLevelId)
    , m_name(name)
{ }

// The level and shared data ids keep their -1 defaults.
DD_SharedCellsBank::DD_SharedCellsBank(const UT_String& name)
    : m_name(name)
{ }

// Defined here, where DD_DragDataStore is a complete type, as the unique_ptr in each cell needs
// that to delete it.
DD_SharedCellsBank::~DD_SharedCellsBank() = default;

void DD_SharedCellsBank::AddCell(
    const UT_String& label, const UT_String& drawingName, int32_t drawingId, DD_DragDataStore* previous)
{
    CellElem& cell = m_cells[label];
    cell.m_drawingName = drawingName;
    cell.m_drawingId = drawingId;
    // Deletes the content an earlier entry of this label held.
    cell.m_data.reset(previous);
}

void DD_SharedCellsBank::AddCell(const UT_String& label, const UT_String& drawingName)
{
    // Also drops any content kept for the label, since null replaces it.
    AddCell(label, drawingName, -1, nullptr);
}

UT_String DD_SharedCellsBank::FindCell(const UT_String& label) const
{
    const auto it = m_cells.find(label);
    return it == m_cells.end() ? UT_String() : it->second.m_drawingName;
}

void DD_SharedCellsBank::AddDrawing(const CPersistentObjBase* content, int32_t commonLevelId)
{
    // A content object has one level at a time; adding it again overwrites the former one.
    m_drawings[content] = commonLevelId;
}

DD_SharedCellsBank::Placement DD_SharedCellsBank::FindDrawingInOtherCommonLevel(
    const CPersistentObjBase* content, int32_t commonLevelId) const
{
    const auto it = m_drawings.find(content);
    if (it == m_drawings.end())
        return kNotPlaced;
    // Content filed under level 5 gives kInThisCommonLevel when asked for 5 and
    // kInOtherCommonLevel when asked for 7.
    return it->second == commonLevelId ? kInThisCommonLevel : kInOtherCommonLevel;
}

void DD_SharedCellsBank::SetContentSource(const CPersistentObjBase* content, DD_DragDataStore* data)
{
    m_sources[content] = data;
}

DD_DragDataStore* DD_SharedCellsBank::GetContentSource(const CPersistentObjBase* content) const
{
    const auto it = m_sources.find(content);
    return it == m_sources.end() ? nullptr : it->second;
}
