#pragma once

#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"

#include <cstdint>
#include <vector>

class AS_DopeSheetLevelObj;
class CDopeSheetObj;

// The level tree of a scene: the nodes in pre-order, each with its depth
// and flags.
class AS_CompositionOrder : public CPersistentObjBase
{
public:
    struct Node
    {
        DopeSheetLevelId m_levelId;
        bool m_visible = true;
        bool m_timelineVisible = false;
        int32_t m_depth = 1;
        bool m_collapsed = false;
        bool m_showChildElements = true;
        bool m_reserved = false;
        bool m_sceneVisible = true;
        bool m_considered = true;
        bool m_includeChildGroups = true;
    };

    explicit AS_CompositionOrder(CDopeSheetObj* scene = nullptr)
        : m_dopeSheet(scene)
    { }

    // Appends the stored nodes; a list that is not well formed (first depth
    // 1, steps of at most +1) is the storage error.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    // Inserts a new top-level node at index 0.
    virtual void AddLevel(const DopeSheetLevelId& id, bool visible);

    void SetDopeSheet(CDopeSheetObj* scene) { m_dopeSheet = scene; }
    CDopeSheetObj* GetDopeSheet() const { return m_dopeSheet; }
    int GetSize() const { return static_cast<int>(m_nodes.size()); }
    DopeSheetLevelId GetLevelId(int i) const { return m_nodes[i].m_levelId; }
    int GetLevelDepth(int i) const { return m_nodes[i].m_depth; }
    AS_DopeSheetLevelObj* GetLevelPtr(int i) const;
    int GetIdxFromLevelId(const DopeSheetLevelId& id) const;
    bool IsSceneVisible(int i) const { return m_nodes[i].m_sceneVisible; }
    void SetSceneVisible(int i, bool visible) { m_nodes[i].m_sceneVisible = visible; }
    // -1 when no node has the id, else 0 once its branch is removed.
    int DeleteLevel(const DopeSheetLevelId& id);
    // Moves node src with its subtree to stand right before node dst.
    void ReorderLevel(int src, int dst, bool before);

    void GetFrameRange(int& first, int& last);
    void InvalidateFrameRange() { m_frameRangeStale = true; }
    bool IsFrameRangeStale() const { return m_frameRangeStale; }

protected:
    int BranchEnd(int i) const;

    CDopeSheetObj* m_dopeSheet;
    std::vector<Node> m_nodes;
    bool m_frameRangeStale = true;
    int32_t m_firstFrame = -1;
    int32_t m_lastFrame = -1;
};

// The one level tree of every scene.
class AS_SPCompositionOrder : public AS_CompositionOrder
{
public:
    explicit AS_SPCompositionOrder(CDopeSheetObj* scene = nullptr)
        : AS_CompositionOrder(scene)
    { }
};

// The second order that scenes of files before version 53 stored; read and
// dropped.
class AS_DSCompositionOrder : public AS_CompositionOrder
{
public:
    explicit AS_DSCompositionOrder(CDopeSheetObj* scene = nullptr)
        : AS_CompositionOrder(scene)
    { }
};
