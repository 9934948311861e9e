/*
 * Turns the elements shown by the art-library views back into live objects. An element holds
 * either a node pointer or an animation set with scene, media, level and drawing ids, and its
 * getters look the objects up afresh on each call. They build on one another, drawing through
 * drawing level, level and scene, so a failed step comes out as null at the end. TB_ItemCol keeps
 * copies of the elements in a map under running ids.
 */
#include "TB_ItemCol.h"

#include "AS_DrawingLevelObj.h"
#include "AS_MediaManager.h"
#include "AS_MediaObj.h"
#include "CAnimationSetObj.h"
#include "CDopeSheetObj.h"
#include "TB_CatalogNode.h"

#include <algorithm>

TB_ItemElem TB_ItemCol::sg_emptyElem;

TB_ItemElem::TB_ItemElem(TB_Node* node)
    : m_node(node)
{ }

TB_ItemElem::TB_ItemElem(CAnimationSetObj* set, AS_DopeSheetId scene, AS_CommonLevelId level)
    : m_set(set)
    , m_scene(scene)
    , m_level(level)
{ }

TB_ItemElem::TB_ItemElem(CAnimationSetObj* set, AS_DopeSheetId scene, const UT_Id& mediaId)
    : m_set(set)
    , m_scene(scene)
    , m_mediaId(mediaId)
{ }

// Takes over the set, scene and level of `level`; its node, media id and left-pane item stay
// behind.
TB_ItemElem::TB_ItemElem(const TB_ItemElem& level, DopeSheetDrawingId drawing)
    : m_set(level.m_set)
    , m_scene(level.m_scene)
    , m_level(level.m_level)
    , m_drawing(drawing)
{ }

TB_CatalogNode* TB_ItemElem::GetCatalogNode() const
{
    return dynamic_cast<TB_CatalogNode*>(m_node);
}

UT_Id TB_ItemElem::GetGuid() const
{
    return m_node ? m_node->GetGuid() : UT_Id();
}

AS_MediaObj* TB_ItemElem::GetMediaObj() const
{
    const AS_MediaManager* manager = m_set ? m_set->GetMediaManager() : nullptr;
    return manager ? manager->Find(m_mediaId) : nullptr;
}

CDopeSheetObj* TB_ItemElem::GetDopeSheet() const
{
    if (!m_set)
        return nullptr;
    // A media element finds its scene through the media object, so this test must come before the
    // lookup by scene id.
    if (IsMedia()) {
        const AS_MediaObj* media = GetMediaObj();
        return media ? media->GetDopeSheet() : nullptr;
    }
    return m_set->GetDopeSheet(m_scene);
}

AS_DopeSheetLevelObj* TB_ItemElem::GetLevel() const
{
    const CDopeSheetObj* scene = GetDopeSheet();
    return scene && m_level != -1 ? scene->GetLevelPtrForCommonId(m_level) : nullptr;
}

AS_DrawingLevelObj* TB_ItemElem::GetDrawingLevel() const
{
    // Null also for a level that exists but is no drawing level.
    return dynamic_cast<AS_DrawingLevelObj*>(GetLevel());
}

AS_DopeSheetDrawingObj* TB_ItemElem::GetDrawingObj() const
{
    AS_DrawingLevelObj* level = GetDrawingLevel();
    return level && m_drawing != -1 ? level->GetDrawing(m_drawing) : nullptr;
}

bool TB_ItemElem::IsLocked() const
{
    return !m_node || m_node->IsLocked();
}

bool TB_ItemElem::Equal(const TB_ItemElem& other) const
{
    return m_node == other.m_node && m_set == other.m_set && m_scene == other.m_scene && m_level == other.m_level
        && m_drawing == other.m_drawing;
}

TB_ItemId TB_ItemCol::Add(const TB_ItemElem& element)
{
    // The counter starts at 1 and is raised before use, so the first id is 2 and 0 stays free for
    // "none".
    const TB_ItemId id = ++m_counter;
    m_elements[id] = element;
    return id;
}

TB_ItemElem& TB_ItemCol::At(const TB_ItemId& id)
{
    const auto found = m_elements.find(id);
    return found == m_elements.end() ? sg_emptyElem : found->second;
}

const TB_ItemElem& TB_ItemCol::At(const TB_ItemId& id) const
{
    const auto found = m_elements.find(id);
    return found == m_elements.end() ? sg_emptyElem : found->second;
}

void TB_ItemCol::RemoveItem(const TB_ItemId& id)
{
    m_elements.erase(id);
}

TB_ItemId TB_ItemCol::Find(const UT_Id& nodeId) const
{
    // A linear search; the map runs in ascending id order, which makes the first hit the smallest
    // id.
    const auto found = std::find_if(m_elements.begin(), m_elements.end(), TB_EqualGUID {nodeId});
    return found == m_elements.end() ? 0 : found->first;
}
