#pragma once

#include "AS_DopeSheetId.h"
#include "AS_DopeSheetLevelType.h"
#include "TB_ItemId.h"
#include "UT_Id.h"

#include <cstdint>
#include <map>

class AS_DopeSheetLevelObj;
class AS_DrawingLevelObj;
class AS_DopeSheetDrawingObj;
class AS_MediaObj;
class CAnimationSetObj;
class CDopeSheetObj;
class TB_CatalogNode;
class TB_LeftTreeCtrlItemIntr;
class TB_Node;

// One thing the art-library views show: a library node, or a scene, linked
// media, level or drawing of the open animation. A plain value; the views
// keep only its id.
class TB_ItemElem
{
public:
    TB_ItemElem() = default;
    explicit TB_ItemElem(TB_Node* node);
    TB_ItemElem(CAnimationSetObj* set, AS_DopeSheetId scene, AS_CommonLevelId level);
    TB_ItemElem(CAnimationSetObj* set, AS_DopeSheetId scene, const UT_Id& mediaId);
    // A drawing of the level element's level.
    TB_ItemElem(const TB_ItemElem& level, DopeSheetDrawingId drawing);

    bool IsDrawing() const { return m_drawing != -1; }
    bool IsLevel() const { return m_level != -1 && !IsDrawing(); }
    bool IsMedia() const { return m_mediaId != UT_Id(0); }
    bool IsDopeSheet() const { return m_scene != -1 && m_level == -1 && !IsMedia(); }

    TB_Node* GetNode() const { return m_node; }
    CAnimationSetObj* GetAnimationSet() const { return m_set; }
    AS_DopeSheetId GetDopeSheetId() const { return m_scene; }
    const UT_Id& GetMediaId() const { return m_mediaId; }
    AS_CommonLevelId GetLevelId() const { return m_level; }
    DopeSheetDrawingId GetDrawingId() const { return m_drawing; }

    // The node as a catalogue root or folder, else null.
    TB_CatalogNode* GetCatalogNode() const;
    // The node's id; without a node a fresh id, which equals no other.
    UT_Id GetGuid() const;
    AS_MediaObj* GetMediaObj() const;
    CDopeSheetObj* GetDopeSheet() const;
    AS_DopeSheetLevelObj* GetLevel() const;
    AS_DrawingLevelObj* GetDrawingLevel() const;
    AS_DopeSheetDrawingObj* GetDrawingObj() const;
    // Elements of the animation, and no element at all, count as locked.
    bool IsLocked() const;

    TB_LeftTreeCtrlItemIntr* GetTreeItem() const { return m_treeItem; }
    void SetTreeItem(TB_LeftTreeCtrlItemIntr* item) { m_treeItem = item; }
    // Same node, set, scene, level and drawing; the media id and the
    // left-pane item are not compared.
    bool Equal(const TB_ItemElem& other) const;

private:
    TB_Node* m_node = nullptr;
    CAnimationSetObj* m_set = nullptr;
    AS_DopeSheetId m_scene {-1};
    UT_Id m_mediaId {0};
    AS_CommonLevelId m_level = -1;
    DopeSheetDrawingId m_drawing = -1;
    TB_LeftTreeCtrlItemIntr* m_treeItem = nullptr;
};

// The art-library panel's elements by id, shared by its views. Ids count up
// from 2 and a removed id leaves a gap: a view item's id stays valid while
// its element is stored, and a stale id reads as the empty element.
class TB_ItemCol
{
public:
    using Map = std::map<TB_ItemId, TB_ItemElem>;

    // Stores a copy and answers its new id.
    TB_ItemId Add(const TB_ItemElem& element);
    // The stored element; the shared empty element (only to be read) for an
    // id not stored.
    TB_ItemElem& At(const TB_ItemId& id);
    const TB_ItemElem& At(const TB_ItemId& id) const;
    void RemoveItem(const TB_ItemId& id);
    // The smallest id whose element has the node id, or 0.
    TB_ItemId Find(const UT_Id& nodeId) const;
    Map::const_iterator Begin() const { return m_elements.begin(); }
    Map::const_iterator End() const { return m_elements.end(); }
    std::size_t GetCount() const { return m_elements.size(); }

    static TB_ItemElem sg_emptyElem;

private:
    Map m_elements;
    int32_t m_counter = 1;
};

// Predicates over the collection's (id, element) pairs.
struct TB_EqualGUID
{
    UT_Id m_id;
    bool operator()(const TB_ItemCol::Map::value_type& entry) const { return entry.second.GetGuid() == m_id; }
};

struct TB_EqualAllId
{
    TB_ItemElem m_element;
    bool operator()(const TB_ItemCol::Map::value_type& entry) const { return entry.second.Equal(m_element); }
};
