/*
 * Keeps trees of nodes linked by parent, first-child and sibling pointers, and names a node by its
 * path of indexes. Linking goes through PrepareToLink, which refuses cycles and detaches the node;
 * then the pointers are set and the chain is renumbered from the changed place on. There is no
 * last-child pointer and no child count, so appending, reaching the last leaf and counting walk
 * the sibling chain. UT_NodePosition stores only indexes, so a path taken before an edit may lead
 * to another node or to none afterwards.
 */
#include "UT_Node.h"

#include <algorithm>

namespace {

template <class Node> Node* DescendFirst(Node* node)
{
    while (node->GetFirstChild())
        node = node->GetFirstChild();
    return node;
}

template <class Node> Node* DescendLast(Node* node)
{
    while (node->GetFirstChild())
        node = node->GetFirstChild()->GetLastNext();
    return node;
}

// From a leaf, climbs until a node has a next sibling and goes down to that sibling's first leaf.
// Parents passed on the way up are not returned, as they are not leaves.
template <class Node> Node* NextLeaf(Node* node)
{
    if (node->GetFirstChild())
        return DescendFirst(node->GetFirstChild());
    for (Node* n = node; n; n = n->GetParent()) {
        if (n->GetNextSibling())
            return DescendFirst(n->GetNextSibling());
    }
    return nullptr;
}

// From a node with children this gives the last leaf of its own subtree, not the leaf before it.
template <class Node> Node* PreviousLeaf(Node* node)
{
    if (node->GetFirstChild())
        return DescendLast(node);
    for (Node* n = node; n; n = n->GetParent()) {
        if (n->GetPreviousSibling())
            return DescendLast(n->GetPreviousSibling());
    }
    return nullptr;
}

} // namespace

UT_Node::~UT_Node()
{
    DetachFromGraph();
    DeleteChildren();
}

bool UT_Node::IsSelfOrAncestorOf(const UT_Node& node) const
{
    for (const UT_Node* n = &node; n; n = n->m_parent) {
        if (n == this)
            return true;
    }
    return false;
}

bool UT_Node::PrepareToLink(UT_Node& node)
{
    if (node.IsSelfOrAncestorOf(*this))
        return false;
    node.DetachFromGraph();
    return true;
}

void UT_Node::AppendChild(UT_Node& child)
{
    // Appending the node that is already last asks it to follow itself, which PrepareToLink
    // refuses, so it stays in place.
    if (m_firstChild)
        m_firstChild->GetLastNext()->AddAfter(child);
    else if (PrepareToLink(child))
        AdoptOnlyChild(child);
}

void UT_Node::PreAppendChild(UT_Node& child)
{
    if (m_firstChild)
        m_firstChild->AddBefore(child);
    else if (PrepareToLink(child))
        AdoptOnlyChild(child);
}

void UT_Node::AdoptOnlyChild(UT_Node& child)
{
    m_firstChild = &child;
    child.m_parent = this;
    child.m_index = 0;
}

void UT_Node::AddBefore(UT_Node& node)
{
    if (!PrepareToLink(node))
        return;
    // Our links may be read only after PrepareToLink: if the node was our neighbour, detaching it
    // has just changed them.
    node.m_parent = m_parent;
    node.m_next = this;
    node.m_prev = m_prev;
    // Without a previous sibling this node was the first child, so the parent must now start at
    // the new one; a root has no parent to update.
    if (m_prev)
        m_prev->m_next = &node;
    else if (m_parent)
        m_parent->m_firstChild = &node;
    m_prev = &node;
    node.ReassignIndexes();
}

void UT_Node::AddAfter(UT_Node& node)
{
    if (!PrepareToLink(node))
        return;
    node.m_parent = m_parent;
    node.m_prev = this;
    node.m_next = m_next;
    if (m_next)
        m_next->m_prev = &node;
    m_next = &node;
    node.ReassignIndexes();
}

void UT_Node::DetachFromGraph()
{
    if (m_parent && m_parent->m_firstChild == this)
        m_parent->m_firstChild = m_next;
    if (m_prev)
        m_prev->m_next = m_next;
    if (m_next) {
        m_next->m_prev = m_prev;
        // The successor already points at our predecessor, so numbering starts at the right value:
        // removing index 1 from 0, 1, 2, 3 turns 2, 3 into 1, 2.
        m_next->ReassignIndexes();
    }
    m_parent = nullptr;
    m_next = nullptr;
    m_prev = nullptr;
    m_index = 0;
}

void UT_Node::DeleteChildren()
{
    // Unlink each child before deleting it, so that its destructor does not
    // renumber the siblings still waiting.
    while (UT_Node* child = m_firstChild) {
        m_firstChild = child->m_next;
        if (m_firstChild)
            m_firstChild->m_prev = nullptr;
        child->m_parent = nullptr;
        child->m_next = nullptr;
        child->m_index = 0;
        delete child;
    }
}

UT_Node* UT_Node::GetRootnode()
{
    UT_Node* n = this;
    while (n->m_parent)
        n = n->m_parent;
    return n;
}

const UT_Node* UT_Node::GetRootnode() const
{
    return const_cast<UT_Node*>(this)->GetRootnode();
}

UT_Node* UT_Node::GetLastNext()
{
    UT_Node* n = this;
    while (n->m_next)
        n = n->m_next;
    return n;
}

const UT_Node* UT_Node::GetLastNext() const
{
    return const_cast<UT_Node*>(this)->GetLastNext();
}

UT_Node* UT_Node::GetChildAt(unsigned int n) const
{
    UT_Node* child = m_firstChild;
    for (; child && n > 0; --n)
        child = child->m_next;
    return child;
}

uint32_t UT_Node::CountImmediateChildren() const
{
    uint32_t count = 0;
    for (const UT_Node* child = m_firstChild; child; child = child->m_next)
        ++count;
    return count;
}

UT_Node* UT_Node::GetNextLeaf()
{
    return NextLeaf(this);
}

const UT_Node* UT_Node::GetNextLeaf() const
{
    return NextLeaf(this);
}

UT_Node* UT_Node::GetPreviousLeaf()
{
    return PreviousLeaf(this);
}

const UT_Node* UT_Node::GetPreviousLeaf() const
{
    return PreviousLeaf(this);
}

void UT_Node::ReassignIndexes()
{
    uint32_t index = m_prev ? m_prev->m_index + 1 : 0;
    for (UT_Node* n = this; n; n = n->m_next)
        n->m_index = index++;
}

UT_NodePosition::UT_NodePosition(const UT_Node* node)
{
    if (node)
        Set(*node);
}

void UT_NodePosition::Set(const UT_Node& node)
{
    m_indexes.clear();
    for (const UT_Node* n = &node; n; n = n->GetParent())
        m_indexes.push_back(n->GetIndex());
    // Collected from the node up to the root, while a path reads from the root down.
    std::reverse(m_indexes.begin(), m_indexes.end());
}

const UT_Node* UT_NodePosition::GetNode(const UT_Node& root) const
{
    if (m_indexes.empty())
        return nullptr;
    const UT_Node* node = &root;
    for (std::size_t level = 0; level < m_indexes.size(); ++level) {
        // Level 0 steps along the root's own siblings, later levels along children: {0, 2, 1}
        // leads to the second child of the root's third child.
        if (level > 0)
            node = node->GetFirstChild();
        for (uint32_t steps = m_indexes[level]; node && steps > 0; --steps)
            node = node->GetNextSibling();
        if (!node)
            return nullptr;
    }
    return node;
}

UT_Node* UT_NodePosition::GetNode(UT_Node& root) const
{
    return const_cast<UT_Node*>(GetNode(static_cast<const UT_Node&>(root)));
}

unsigned int UT_NodePosition::EqualityLevel(const UT_NodePosition& other) const
{
    // Stops at the end of the shorter path at the latest: {0, 2, 1} and {0, 2, 5, 3} give 2.
    const auto mismatch
        = std::mismatch(m_indexes.begin(), m_indexes.end(), other.m_indexes.begin(), other.m_indexes.end());
    return static_cast<unsigned int>(mismatch.first - m_indexes.begin());
}
