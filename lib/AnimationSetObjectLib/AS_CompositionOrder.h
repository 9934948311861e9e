#pragma once

#include "AS_COVisIdx.h"
#include "CPersistentObjBase.h"
#include "DopeSheetLevelId.h"

#include <cstdint>
#include <vector>

class AS_DopeSheetLevelObj;
class CDopeSheetObj;
class ChildScannerBase;

// Whether a level is one of the backgrounds the exposure sheet extends with
// the scene. The dope sheet's background auto-extension answers it once the
// program has installed it (DS_InstallBkgAutoExtention); until then no level
// is.
using AS_BkgAutoExtentionQuery = bool (*)(DopeSheetLevelId id);
void AS_SetBkgAutoExtentionQuery(AS_BkgAutoExtentionQuery query);

// A scene's level tree: one list of nodes in pre-order (a node is followed
// by its whole subtree) with a depth per node, the visibility flags of every
// level and the cached lists of the levels the exposure sheet and the
// timeline show. Levels are addressed by node index, by level id or by a
// visible index {group, index}.
//
// The list is well formed when the first node has depth 1 and every node is
// at most one deeper than the one before it. Loading refuses anything else;
// every operation keeps that form.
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

    // The adjustment of a branch that MoveBranch carries.
    class BaseModifChilds
    {
    public:
        virtual ~BaseModifChilds() = default;
        // Where the branch goes in the list without it.
        virtual int operator()(int src, int dst, int count);
        virtual void UpdateVect(std::vector<Node>& branch);

        // The list without the branch, while MoveBranch runs.
        const std::vector<Node>* m_nodes = nullptr;
    };

    // Puts the branch one level below the node it is moved to.
    class ReparentFunc : public BaseModifChilds
    {
    public:
        int operator()(int src, int dst, int count) override;
        void UpdateVect(std::vector<Node>& branch) override;

        int32_t m_parentDepth = 0;
        int32_t m_shift = 1;
    };

    // Drops the branch, or only its root with the rest raised one level.
    class DeleteFunc : public BaseModifChilds
    {
    public:
        explicit DeleteFunc(bool withChildren)
            : m_withChildren(withChildren)
        { }
        int operator()(int src, int dst, int count) override;
        void UpdateVect(std::vector<Node>& branch) override;

        bool m_withChildren;
    };

    // Deepest node a stored tree may hold.
    static constexpr int32_t kMaxLevelDepth = 256;

    explicit AS_CompositionOrder(CDopeSheetObj* dopeSheet = nullptr);
    AS_CompositionOrder(const AS_CompositionOrder&) = default;
    AS_CompositionOrder& operator=(const AS_CompositionOrder&) = default;
    ~AS_CompositionOrder() override;

    // Appends the nodes of the record to those present. A count beyond the
    // bytes left, a malformed tree or, once the scene is known, a node naming
    // no level of it is the storage error, and nothing is appended.
    void Load(CPersistentStore& store) override;
    void Store(CPersistentStore& store) const override;
    // A new top-level node at index 0.
    virtual void AddLevel(const DopeSheetLevelId& id, bool visible);

    void SetDopeSheet(CDopeSheetObj* dopeSheet);
    CDopeSheetObj* GetDopeSheet() const { return m_dopeSheet; }
    // Restores a snapshot of the tree.
    void Update(CPersistentStore& store);
    // The storage error when a node names no level of the scene.
    void CheckLevelIds() const;

    int GetSize() const { return static_cast<int>(m_nodes.size()); }
    const std::vector<Node>& GetNodes() const { return m_nodes; }
    DopeSheetLevelId GetLevelId(int i) const { return m_nodes[i].m_levelId; }
    int GetLevelDepth(int i) const { return m_nodes[i].m_depth; }
    AS_DopeSheetLevelObj* GetLevelPtr(int i) const;
    bool IsLevelVisible(int i) const { return m_nodes[i].m_visible; }
    bool IsTimelineVisible(int i) const { return m_nodes[i].m_timelineVisible; }
    bool IsCollapsed(int i) const { return m_nodes[i].m_collapsed; }
    bool IsShowChildElements(int i) const { return m_nodes[i].m_showChildElements; }
    bool IsSceneVisible(int i) const { return m_nodes[i].m_sceneVisible; }
    bool IsConsidered(int i) const { return m_nodes[i].m_considered; }
    bool IncludeChildGroups(int i) const { return m_nodes[i].m_includeChildGroups; }
    void SetTimelineVisible(int i, bool b) { m_nodes[i].m_timelineVisible = b; }
    void SetCollapsed(int i, bool b) { m_nodes[i].m_collapsed = b; }
    void SetShowChildElements(int i, bool b) { m_nodes[i].m_showChildElements = b; }
    void SetConsidered(int i, bool b) { m_nodes[i].m_considered = b; }
    void SetIncludeChildGroups(int i, bool b) { m_nodes[i].m_includeChildGroups = b; }
    int GetIdxFromLevelId(DopeSheetLevelId id) const;

    bool IsSupportVisible(int group, DopeSheetLevelId id) const;
    bool IsVisible(int group, int i) const;
    // Group 0 sets one node's scene-visible flag; group 3 shows or hides a
    // node with its whole subtree.
    void SetVisible(int group, int i, bool b);
    void SetSceneVisible(int i, bool b) { SetVisible(AS_COVisIdx::kSceneGroup, i, b); }
    void SetLevelVisible(int i, bool b) { SetVisible(AS_COVisIdx::kColumnGroup, i, b); }
    void UpdateVisibleLevels();

    int GetVisibleSize(int group) const;
    bool checkVisibilityIndex(const AS_COVisIdx& visIdx, bool strict) const;
    int GetIdxFromVisIdx(const AS_COVisIdx& visIdx) const;
    int GetIdxFromVisIdx(int group, int index) const { return GetIdxFromVisIdx(AS_COVisIdx(group, index)); }
    AS_COVisIdx GetVisIdxFromIdx(int group, int i) const;
    AS_COVisIdx GetVisIdxFromLevelId(int group, DopeSheetLevelId id) const;
    AS_DopeSheetLevelObj* GetLevelVisiblePtr(const AS_COVisIdx& visIdx) const;
    AS_DopeSheetLevelObj* GetLevelVisiblePtr(int group, int index) const;
    // -1 for a position outside the group.
    DopeSheetLevelId GetVisibleLevelId(const AS_COVisIdx& visIdx) const;
    DopeSheetLevelId GetVisibleLevelId(int group, int index) const;
    bool IsCollapsedVisible(const AS_COVisIdx& visIdx) const;
    void SetCollapsedVisible(const AS_COVisIdx& visIdx, bool b);
    bool IsVisibleSceneVisible(const AS_COVisIdx& visIdx) const;

    int GetParentIdx(int i) const;
    int GetParentIdx(DopeSheetLevelId id) const;
    bool IsParentOf(int a, int b) const;
    bool IsAncestorOf(int a, int b) const;
    bool IsAncestorOfVisible(const AS_COVisIdx& a, const AS_COVisIdx& b) const;
    AS_DopeSheetLevelObj* GetParent(const AS_DopeSheetLevelObj* level) const;
    // The nearest ancestor that is a peg level, or null.
    AS_DopeSheetLevelObj* GetNextPegParent(DopeSheetLevelId id) const;
    // The n-th descendant (from 0) of node `parent` (-1: the root), or -2.
    int GetChildIndex(int parent, int n, bool immediateOnly);
    int GetChildIndex(DopeSheetLevelId id, int n, bool immediateOnly);
    int GetNextChild(ChildScannerBase& scanner) const;

    // Moves a node with its subtree among its siblings; depths stay.
    void ReorderLevel(int src, int dst, bool before);
    void ReorderVisibleLevel(const AS_COVisIdx& src, const AS_COVisIdx& dst, bool before);
    // Makes node i with its subtree the last child of `parent` (-1: the last
    // top-level node). False when the move is impossible (an index out of
    // range or a parent inside the branch).
    bool ChangeParent(int i, int parent);
    bool ChangeVisibleParent(const AS_COVisIdx& vi, const AS_COVisIdx& vparent);
    void DeleteLevel(int i, bool withChildren);
    // -1 when no node has the id, else 0.
    int DeleteLevel(DopeSheetLevelId id);
    // The branch move under every restructuring. False, with nothing
    // changed, when src is no node, dst is neither -1 nor a node, dst lies
    // inside the branch (other than a deletion in place), or the tree would
    // not stay well formed.
    bool MoveBranch(int src, int dst, bool before, BaseModifChilds& functor, bool reparent);

    void GetFrameRange(int& first, int& last);
    void RecalculateFrameRange();
    void InvalidateFrameRange() { m_frameRangeStale = true; }
    // Whether the next GetFrameRange recalculates.
    bool IsFrameRangeStale() const { return m_frameRangeStale; }
    int CalculateCellRange() const;

private:
    // The list of group 2 or 3; null for the others.
    const std::vector<int32_t>* GroupList(int group) const;
    // The end of the subtree of node i (one past its last descendant).
    int SubtreeEnd(int i) const;

    CDopeSheetObj* m_dopeSheet = nullptr;
    std::vector<Node> m_nodes;
    std::vector<int32_t> m_group3;
    std::vector<int32_t> m_group2;
    uint32_t m_groupMasks[4] = {253, 253, 1, 49};
    bool m_frameRangeStale = true;
    int32_t m_firstFrame = -1;
    int32_t m_lastFrame = -1;
};

// A walk over the descendants of one node of a level tree.
class ChildScannerBase
{
public:
    ChildScannerBase(AS_CompositionOrder* order, int parent);
    virtual ~ChildScannerBase() = default;
    virtual bool ShouldScanInside(int node) = 0;
    virtual bool ShouldReturnChild() = 0;

    void Reset();
    void NextChild();
    bool IsScanComplete() const { return m_complete; }
    int GetCurrent() const { return m_current; }
    int GetChildDepth() const { return m_childDepth; }
    void Complete()
    {
        m_current = -1;
        m_complete = true;
    }

protected:
    AS_CompositionOrder* m_order;
    bool m_complete = false;
    int32_t m_parent;
    int32_t m_current = -1;
    int32_t m_childDepth = 0;
};

// Every node of the subtree.
class AllChildScanner : public ChildScannerBase
{
public:
    using ChildScannerBase::ChildScannerBase;
    bool ShouldScanInside(int) override { return true; }
    bool ShouldReturnChild() override { return true; }
};

// The direct children only.
class ImmediateChildScanner : public ChildScannerBase
{
public:
    using ChildScannerBase::ChildScannerBase;
    bool ShouldScanInside(int) override { return false; }
    bool ShouldReturnChild() override { return true; }
};

// The subtree without the descendants of pegs and parameter groups, which
// carry their own children.
class NoPegRecursionChildScanner : public ChildScannerBase
{
public:
    using ChildScannerBase::ChildScannerBase;
    bool ShouldScanInside(int node) override;
    bool ShouldReturnChild() override { return true; }
};
