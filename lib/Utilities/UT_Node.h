#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

// A node of an intrusive tree. A node owns its children (and so its whole
// subtree); sibling and parent links are not owning. The indexes of a
// sibling chain are 0, 1, 2 ... in order after every operation.
//
// Nodes handed to the linking operations are expected to be detached; one
// that is still linked is detached first. A node is never linked into its
// own subtree: such a request (the node itself or an ancestor of this node)
// is ignored, since it would make the tree own itself.
class UT_Node
{
public:
    UT_Node() = default;
    UT_Node(const UT_Node&) = delete;
    UT_Node& operator=(const UT_Node&) = delete;
    // Detaches this node, then deletes its children.
    virtual ~UT_Node();

    // `child` becomes the last child.
    void AppendChild(UT_Node& child);
    // `child` becomes the first child.
    void PreAppendChild(UT_Node& child);
    // `node` becomes the previous sibling of this node.
    void AddBefore(UT_Node& node);
    // `node` becomes the next sibling of this node.
    void AddAfter(UT_Node& node);
    // Unlinks this node (with its subtree) from its parent and siblings.
    void DetachFromGraph();
    // Deletes the children, first child first, each with its subtree.
    void DeleteChildren();

    UT_Node* GetRootnode();
    const UT_Node* GetRootnode() const;
    // The last node of the sibling chain from this node on.
    UT_Node* GetLastNext();
    const UT_Node* GetLastNext() const;
    // Null when there are not that many children.
    UT_Node* GetChildAt(unsigned int n) const;
    uint32_t CountImmediateChildren() const;

    // The first leaf of this node's subtree when it has children; from a
    // leaf, the next leaf in tree order; null at the end.
    UT_Node* GetNextLeaf();
    const UT_Node* GetNextLeaf() const;
    // The mirror image of GetNextLeaf.
    UT_Node* GetPreviousLeaf();
    const UT_Node* GetPreviousLeaf() const;

    // Renumbers this node (previous sibling's index + 1, or 0) and every
    // sibling after it.
    void ReassignIndexes();

    UT_Node* GetParent() const { return m_parent; }
    UT_Node* GetFirstChild() const { return m_firstChild; }
    UT_Node* GetNextSibling() const { return m_next; }
    UT_Node* GetPreviousSibling() const { return m_prev; }
    uint32_t GetIndex() const { return m_index; }

private:
    bool IsSelfOrAncestorOf(const UT_Node& node) const;
    // Detaches `node` if needed; false when it may not be linked here.
    bool PrepareToLink(UT_Node& node);
    void AdoptOnlyChild(UT_Node& child);

    UT_Node* m_parent = nullptr;
    UT_Node* m_firstChild = nullptr; // owned, with its siblings
    UT_Node* m_next = nullptr;
    UT_Node* m_prev = nullptr;
    uint32_t m_index = 0;
};

// A node named by its path of sibling indexes: the root's index (0 for a
// real root), then the index of each ancestor below the root, then the
// node's own index.
class UT_NodePosition
{
public:
    UT_NodePosition() = default;
    // Empty for null.
    explicit UT_NodePosition(const UT_Node* node);
    UT_NodePosition(std::initializer_list<uint32_t> indexes)
        : m_indexes(indexes)
    { }

    void Set(const UT_Node& node);
    void Append(unsigned int index) { m_indexes.push_back(index); }

    // The node the path leads to under `root`, or null when a step finds no
    // node. An empty position gives null.
    UT_Node* GetNode(UT_Node& root) const;
    const UT_Node* GetNode(const UT_Node& root) const;

    // The number of leading indexes both positions share.
    unsigned int EqualityLevel(const UT_NodePosition& other) const;

    bool empty() const { return m_indexes.empty(); }
    std::size_t size() const { return m_indexes.size(); }
    uint32_t operator[](std::size_t i) const { return m_indexes[i]; }
    uint32_t& operator[](std::size_t i) { return m_indexes[i]; }
    const std::vector<uint32_t>& GetIndexes() const { return m_indexes; }

    // Lexicographic order of the indexes; a leading part sorts first.
    friend bool operator==(const UT_NodePosition& a, const UT_NodePosition& b) = default;
    friend std::strong_ordering operator<=>(const UT_NodePosition& a, const UT_NodePosition& b) = default;

private:
    std::vector<uint32_t> m_indexes;
};
